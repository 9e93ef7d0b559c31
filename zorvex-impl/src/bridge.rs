//! The compiler's side of the token bridge to the C++ engine.
//!
//! Input tokens are flattened into one byte buffer (the wire format is
//! described in `platform/bridge.h`) with every span replaced by a number;
//! the engine answers with a buffer whose spans are descriptors over those
//! numbers, which are resolved back into real spans here.
//!
//! Every token built here is a call into the compiler, and this crate runs
//! unoptimized in a user's dev profile, so the answer is built with as few
//! calls as possible: the engine sends runs of call-site tokens as text, lexed
//! here in one call each, names unchanged input tokens by number so the tree
//! the compiler handed in is reused, and each group's contents are collected
//! once.
//!
//! Nothing may reach the compiler as a panic: both directions walk the tokens
//! with an explicit stack (user input can nest groups arbitrarily deep), the
//! engine's answer is validated before anything is built from it, and any
//! failure left over becomes a `compile_error!` at the call site.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::io::Write;
use std::panic::{self, AssertUnwindSafe};
use std::str::FromStr;

#[repr(C)]
struct Buffer {
    data: *mut u8,
    len: usize,
}

extern "C" {
    fn zorvex_derive_error(data: *const u8, len: usize) -> Buffer;
    fn zorvex_free(buffer: Buffer);
}

const VERSION: u8 = 2;
const FLAG_CAN_JOIN: u8 = 1;

const TAG_IDENT: u8 = 0;
const TAG_PUNCT: u8 = 1;
const TAG_LITERAL: u8 = 2;
const TAG_OPEN: u8 = 3;
const TAG_CLOSE: u8 = 4;
const TAG_TEXT: u8 = 5;
const TAG_COPY: u8 = 6;

const SPAN_BASE: u8 = 0;
const SPAN_LOCATED_AT: u8 = 1;
const SPAN_JOIN: u8 = 2;
const SPAN_REPEAT: u8 = 3;

pub fn derive_error(input: TokenStream) -> TokenStream {
    let why = match panic::catch_unwind(AssertUnwindSafe(|| expand(input))) {
        Ok(Ok(output)) => return output,
        Ok(Err(why)) => why,
        Err(payload) => {
            let text = payload
                .downcast_ref::<&str>()
                .copied()
                .or_else(|| payload.downcast_ref::<String>().map(String::as_str))
                .unwrap_or("unknown cause");
            format!("panic in the token bridge: {text}")
        }
    };
    // Building the error is plain token construction and does not fail, but
    // it runs inside the compiler too, so it gets the same protection.
    panic::catch_unwind(|| internal_error(&why)).unwrap_or_default()
}

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let (encoded, numbered) = encode(input)?;
    // SAFETY: the engine reads exactly `len` bytes of a live buffer and
    // returns a buffer that it owns until `zorvex_free`.
    let output = EngineOutput(unsafe { zorvex_derive_error(encoded.as_ptr(), encoded.len()) });
    decode(output.bytes()?, &numbered)
}

/// The engine's answer, released with `zorvex_free` whatever happens to it.
struct EngineOutput(Buffer);

impl EngineOutput {
    fn bytes(&self) -> Result<&[u8], String> {
        if self.0.data.is_null() {
            return Err("the engine returned no output".into());
        }
        if self.0.len > isize::MAX as usize {
            return Err("the engine returned an oversized buffer".into());
        }
        // SAFETY: non-null, and the engine hands over `len` initialized bytes
        // that stay valid until the buffer is freed in `drop`.
        Ok(unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) })
    }
}

impl Drop for EngineOutput {
    fn drop(&mut self) {
        let buffer = Buffer {
            data: self.0.data,
            len: self.0.len,
        };
        // SAFETY: the buffer came from `zorvex_derive_error` and is freed once.
        unsafe { zorvex_free(buffer) }
    }
}

/// What an input span number names: a leaf token, kept whole so that the
/// engine can ask for it back unchanged, or one of a group's three spans.
enum Numbered {
    Leaf(TokenTree),
    Span(Span),
}

impl Numbered {
    fn span(&self) -> Span {
        match self {
            Numbered::Leaf(tree) => tree.span(),
            Numbered::Span(span) => *span,
        }
    }
}

/// Flattens the input. Spans are numbered 1, 2, ... in the order they are
/// met, a group taking three numbers (whole, open, close); the returned list
/// maps number i to entry i - 1.
fn encode(input: TokenStream) -> Result<(Vec<u8>, Vec<Numbered>), String> {
    let flags = if cfg!(zorvex_span_join) {
        FLAG_CAN_JOIN
    } else {
        0
    };
    let mut out = vec![VERSION, flags];
    let mut numbered = Vec::new();
    let mut stack = vec![input.into_iter()];
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.push(TAG_CLOSE);
            }
            continue;
        };
        match &tree {
            TokenTree::Group(group) => {
                out.push(TAG_OPEN);
                for span in [group.span(), group.span_open(), group.span_close()] {
                    numbered.push(Numbered::Span(span));
                    put_number(&mut out, numbered.len());
                }
                out.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                stack.push(group.stream().into_iter());
                continue;
            }
            TokenTree::Ident(ident) => {
                out.push(TAG_IDENT);
                put_number(&mut out, numbered.len() + 1);
                put_display(&mut out, ident)?;
            }
            TokenTree::Punct(punct) => {
                out.push(TAG_PUNCT);
                put_number(&mut out, numbered.len() + 1);
                let ch = u8::try_from(u32::from(punct.as_char()))
                    .map_err(|_| "non-ASCII punctuation in the input".to_string())?;
                out.push(ch);
                out.push(match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                });
            }
            TokenTree::Literal(literal) => {
                out.push(TAG_LITERAL);
                put_number(&mut out, numbered.len() + 1);
                put_display(&mut out, literal)?;
            }
        }
        numbered.push(Numbered::Leaf(tree));
    }
    if u32::try_from(numbered.len()).is_err() {
        return Err("too many tokens in the input".into());
    }
    Ok((out, numbered))
}

/// Writes a span number; one past `u32::MAX` is caught once, by `encode`.
fn put_number(out: &mut Vec<u8>, number: usize) {
    let n = number as u32;
    out.push(n as u8);
    out.push((n >> 8) as u8);
    out.push((n >> 16) as u8);
    out.push((n >> 24) as u8);
}

/// A token's text, formatted straight into the buffer after its length.
fn put_display(out: &mut Vec<u8>, token: &dyn std::fmt::Display) -> Result<(), String> {
    let at = out.len();
    out.extend_from_slice(&[0; 4]);
    write!(out, "{token}").map_err(|_| "unprintable token in the input".to_string())?;
    let len = u32::try_from(out.len() - at - 4).map_err(|_| "token text too long".to_string())?;
    out[at..at + 4].copy_from_slice(&len.to_le_bytes());
    Ok(())
}

/// Reads the engine's answer. A read past the end gives zeros and marks the
/// reader truncated, which each record checks before anything is built from
/// it: the hot loop then carries no `Result` per byte, which costs calls in
/// an unoptimized build.
struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
    truncated: bool,
    /// The span of the last descriptor, which a repeat stands for.
    last_span: Option<Span>,
}

impl<'a> Reader<'a> {
    fn u8(&mut self) -> u8 {
        if self.pos < self.bytes.len() {
            self.pos += 1;
            return self.bytes[self.pos - 1];
        }
        self.truncated = true;
        0
    }

    fn u32(&mut self) -> u32 {
        let p = self.pos;
        if self.bytes.len() - p < 4 {
            self.truncated = true;
            self.pos = self.bytes.len();
            return 0;
        }
        self.pos = p + 4;
        let b = self.bytes;
        u32::from(b[p])
            | u32::from(b[p + 1]) << 8
            | u32::from(b[p + 2]) << 16
            | u32::from(b[p + 3]) << 24
    }

    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32() as usize;
        let at = self.pos;
        if self.bytes.len() - at < len {
            self.truncated = true;
            self.pos = self.bytes.len();
            return Ok("");
        }
        self.pos = at + len;
        std::str::from_utf8(&self.bytes[at..at + len])
            .map_err(|_| format!("engine output has invalid UTF-8 at byte {at}"))
    }

    /// The end of a record: whether all of it was there.
    fn check(&self) -> Result<(), String> {
        if self.truncated {
            return Err("engine output truncated".into());
        }
        Ok(())
    }

    fn span(&mut self, spans: &[Numbered]) -> Result<Span, String> {
        let span = match self.u8() {
            SPAN_REPEAT => {
                return self
                    .last_span
                    .ok_or_else(|| "engine output repeats a span it never gave".to_string())
            }
            SPAN_BASE => base_span(spans, self.u32())?,
            // `x.located_at(y)` resolves as `x` and points where `y` points;
            // the descriptor's `a` is where it points, `b` how it resolves.
            SPAN_LOCATED_AT => {
                let at = base_span(spans, self.u32())?;
                base_span(spans, self.u32())?.located_at(at)
            }
            SPAN_JOIN => {
                let first = base_span(spans, self.u32())?;
                let last = base_span(spans, self.u32())?;
                join(first, last, base_span(spans, self.u32())?)
            }
            kind => return Err(format!("unknown span kind {kind}")),
        };
        self.last_span = Some(span);
        Ok(span)
    }
}

/// Span number `id` of the input; 0 is the call site. A read past the end
/// of the answer gives 0 too, which the record's check then rejects.
fn base_span(spans: &[Numbered], id: u32) -> Result<Span, String> {
    let id = id as usize;
    if id == 0 {
        return Ok(Span::call_site());
    }
    if id > spans.len() {
        return Err(format!(
            "span {id} out of range (the input has {})",
            spans.len()
        ));
    }
    Ok(spans[id - 1].span())
}

#[cfg(zorvex_span_join)]
fn join(first: Span, last: Span, fallback: Span) -> Span {
    first.join(last).unwrap_or(fallback)
}

#[cfg(not(zorvex_span_join))]
fn join(_first: Span, _last: Span, fallback: Span) -> Span {
    fallback
}

/// A group being built, or at the bottom the output itself. Its contents
/// are gathered as trees and, where text runs break them up, as finished
/// streams in order; each goes to the compiler in one call at the end.
struct Frame {
    delimiter: Delimiter,
    span: Span,
    trees: Vec<TokenTree>,
    parts: Vec<TokenStream>,
}

impl Frame {
    fn new(delimiter: Delimiter, span: Span) -> Frame {
        Frame {
            delimiter,
            span,
            trees: Vec::new(),
            parts: Vec::new(),
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            let trees = std::mem::take(&mut self.trees);
            self.parts.push(trees.into_iter().collect());
        }
        self.parts.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.parts.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.parts.push(self.trees.into_iter().collect());
        }
        if self.parts.len() == 1 {
            return self.parts.pop().unwrap_or_default();
        }
        self.parts.into_iter().collect()
    }
}

fn decode(bytes: &[u8], spans: &[Numbered]) -> Result<TokenStream, String> {
    let mut reader = Reader {
        bytes,
        pos: 0,
        truncated: false,
        last_span: None,
    };
    // `top` is the innermost group being built, `outer` the ones around it;
    // at the bottom is the output itself, whose delimiter and span are unused.
    let mut top = Frame::new(Delimiter::None, Span::call_site());
    let mut outer: Vec<Frame> = Vec::new();
    while reader.pos < bytes.len() {
        let tree = match reader.u8() {
            TAG_TEXT => {
                let text = reader.text()?;
                reader.check()?;
                let stream = TokenStream::from_str(text)
                    .map_err(|_| format!("engine output has unlexable text {text:?}"))?;
                top.push_stream(stream);
                continue;
            }
            TAG_COPY => {
                let id = reader.u32() as usize;
                reader.check()?;
                match spans.get(id.wrapping_sub(1)) {
                    Some(Numbered::Leaf(tree)) => tree.clone(),
                    _ => {
                        return Err(format!(
                            "engine output copies {id}, which is no input token"
                        ))
                    }
                }
            }
            TAG_IDENT => {
                let span = reader.span(spans)?;
                let text = reader.text()?;
                reader.check()?;
                TokenTree::Ident(make_ident(text, span)?)
            }
            TAG_PUNCT => {
                let span = reader.span(spans)?;
                let ch = char::from(reader.u8());
                let spacing = match reader.u8() {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    other => return Err(format!("unknown spacing {other}")),
                };
                reader.check()?;
                if !is_punct(ch) {
                    return Err(format!("invalid punctuation {ch:?}"));
                }
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                let span = reader.span(spans)?;
                let text = reader.text()?;
                reader.check()?;
                let mut literal =
                    Literal::from_str(text).map_err(|_| format!("invalid literal {text:?}"))?;
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            TAG_OPEN => {
                let span = reader.span(spans)?;
                let delimiter = match reader.u8() {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    other => return Err(format!("unknown delimiter {other}")),
                };
                reader.check()?;
                outer.push(std::mem::replace(&mut top, Frame::new(delimiter, span)));
                continue;
            }
            TAG_CLOSE => {
                let Some(enclosing) = outer.pop() else {
                    return Err("engine output closes a group it never opened".into());
                };
                let done = std::mem::replace(&mut top, enclosing);
                let (delimiter, span) = (done.delimiter, done.span);
                let mut group = Group::new(delimiter, done.finish());
                group.set_span(span);
                TokenTree::Group(group)
            }
            other => return Err(format!("unknown token tag {other}")),
        };
        top.trees.push(tree);
    }
    if !outer.is_empty() {
        return Err("engine output leaves a group open".into());
    }
    Ok(top.finish())
}

fn make_ident(text: &str, span: Span) -> Result<Ident, String> {
    if is_ascii_ident(text.as_bytes()) {
        return Ok(Ident::new(text, span));
    }
    if let Some(name) = text.strip_prefix("r#") {
        // These cannot be raw identifiers; `Ident::new_raw` would panic.
        if !is_ident(name) || matches!(name, "_" | "crate" | "self" | "super" | "Self") {
            return Err(format!("invalid raw identifier {text:?}"));
        }
        return Ok(Ident::new_raw(name, span));
    }
    if !is_ident(text) {
        return Err(format!("invalid identifier {text:?}"));
    }
    Ok(Ident::new(text, span))
}

/// The common case, checked without decoding characters.
fn is_ascii_ident(text: &[u8]) -> bool {
    let Some((&first, rest)) = text.split_first() else {
        return false;
    };
    if !(first == b'_' || first.is_ascii_alphabetic()) {
        return false;
    }
    let mut i = 0;
    while i < rest.len() {
        if !(rest[i] == b'_' || rest[i].is_ascii_alphanumeric()) {
            return false;
        }
        i += 1;
    }
    true
}

// An approximation of XID_Start/XID_Continue from the standard library's
// classes. It agrees on everything the engine writes (ASCII names and names
// copied from the input); an exotic mismatch still ends as a caught panic.
fn is_ident(text: &str) -> bool {
    let mut chars = text.chars();
    match chars.next() {
        Some(first) if first == '_' || first.is_alphabetic() => {}
        _ => return false,
    }
    chars.all(|c| c == '_' || c.is_alphanumeric())
}

fn is_punct(ch: char) -> bool {
    matches!(
        ch,
        '=' | '<'
            | '>'
            | '!'
            | '~'
            | '+'
            | '-'
            | '*'
            | '/'
            | '%'
            | '^'
            | '&'
            | '|'
            | '@'
            | '.'
            | ','
            | ';'
            | ':'
            | '#'
            | '$'
            | '?'
            | '\''
    )
}

/// `::core::compile_error! { "zorvex: internal error: …" }` at the call site.
fn internal_error(why: &str) -> TokenStream {
    let span = Span::call_site();
    let punct = |ch, spacing| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut message = Literal::string(&format!("zorvex: internal error: {why}"));
    message.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(message).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}
