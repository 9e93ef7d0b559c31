//! The compiler's side of the token bridge to the C++ engine.
//!
//! Input tokens are flattened into one byte buffer (the wire format is
//! described in `platform/bridge.h`) with every span replaced by a number;
//! the engine answers with a buffer whose spans are descriptors over those
//! numbers, which are resolved back into real spans here.
//!
//! Nothing may reach the compiler as a panic: both directions walk the tokens
//! with an explicit stack (user input can nest groups arbitrarily deep), the
//! engine's answer is validated before anything is built from it, and any
//! failure left over becomes a `compile_error!` at the call site.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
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

const VERSION: u8 = 1;
const FLAG_CAN_JOIN: u8 = 1;

const TAG_IDENT: u8 = 0;
const TAG_PUNCT: u8 = 1;
const TAG_LITERAL: u8 = 2;
const TAG_OPEN: u8 = 3;
const TAG_CLOSE: u8 = 4;

const SPAN_BASE: u8 = 0;
const SPAN_LOCATED_AT: u8 = 1;
const SPAN_JOIN: u8 = 2;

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
    let (encoded, spans) = encode(input)?;
    // SAFETY: the engine reads exactly `len` bytes of a live buffer and
    // returns a buffer that it owns until `zorvex_free`.
    let output = EngineOutput(unsafe { zorvex_derive_error(encoded.as_ptr(), encoded.len()) });
    decode(output.bytes()?, &spans)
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

/// Flattens the input. Spans are numbered 1, 2, ... in the order they are
/// met, a group taking three numbers (whole, open, close); the returned list
/// maps number i to `spans[i - 1]`.
fn encode(input: TokenStream) -> Result<(Vec<u8>, Vec<Span>), String> {
    let flags = if cfg!(zorvex_span_join) {
        FLAG_CAN_JOIN
    } else {
        0
    };
    let mut out = vec![VERSION, flags];
    let mut spans = Vec::new();
    let mut stack = vec![input.into_iter()];
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.push(TAG_CLOSE);
            }
            continue;
        };
        match tree {
            TokenTree::Group(group) => {
                out.push(TAG_OPEN);
                put_span(&mut out, &mut spans, group.span())?;
                put_span(&mut out, &mut spans, group.span_open())?;
                put_span(&mut out, &mut spans, group.span_close())?;
                out.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                stack.push(group.stream().into_iter());
            }
            TokenTree::Ident(ident) => {
                out.push(TAG_IDENT);
                put_span(&mut out, &mut spans, ident.span())?;
                put_text(&mut out, &ident.to_string())?;
            }
            TokenTree::Punct(punct) => {
                out.push(TAG_PUNCT);
                put_span(&mut out, &mut spans, punct.span())?;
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
                put_span(&mut out, &mut spans, literal.span())?;
                put_text(&mut out, &literal.to_string())?;
            }
        }
    }
    Ok((out, spans))
}

fn put_span(out: &mut Vec<u8>, spans: &mut Vec<Span>, span: Span) -> Result<(), String> {
    spans.push(span);
    let id = u32::try_from(spans.len()).map_err(|_| "too many tokens in the input".to_string())?;
    out.extend_from_slice(&id.to_le_bytes());
    Ok(())
}

fn put_text(out: &mut Vec<u8>, text: &str) -> Result<(), String> {
    let len = u32::try_from(text.len()).map_err(|_| "token text too long".to_string())?;
    out.extend_from_slice(&len.to_le_bytes());
    out.extend_from_slice(text.as_bytes());
    Ok(())
}

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn at_end(&self) -> bool {
        self.pos == self.bytes.len()
    }

    fn take(&mut self, n: usize) -> Result<&'a [u8], String> {
        let end = self
            .pos
            .checked_add(n)
            .filter(|&end| end <= self.bytes.len());
        let Some(end) = end else {
            return Err(format!("engine output truncated at byte {}", self.pos));
        };
        let bytes = &self.bytes[self.pos..end];
        self.pos = end;
        Ok(bytes)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let b = self.take(4)?;
        Ok(u32::from_le_bytes([b[0], b[1], b[2], b[3]]))
    }

    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()? as usize;
        let at = self.pos;
        std::str::from_utf8(self.take(len)?)
            .map_err(|_| format!("engine output has invalid UTF-8 at byte {at}"))
    }

    fn span(&mut self, spans: &[Span]) -> Result<Span, String> {
        let kind = self.u8()?;
        let a = base_span(spans, self.u32()?)?;
        let b = self.u32()?;
        let c = self.u32()?;
        match kind {
            SPAN_BASE => Ok(a),
            // `x.located_at(y)` resolves as `x` and points where `y` points;
            // the descriptor's `a` is where it points, `b` how it resolves.
            SPAN_LOCATED_AT => Ok(base_span(spans, b)?.located_at(a)),
            SPAN_JOIN => Ok(join(a, base_span(spans, b)?, base_span(spans, c)?)),
            _ => Err(format!("unknown span kind {kind}")),
        }
    }
}

fn base_span(spans: &[Span], id: u32) -> Result<Span, String> {
    if id == 0 {
        return Ok(Span::call_site());
    }
    spans
        .get(id as usize - 1)
        .copied()
        .ok_or_else(|| format!("span {id} out of range (the input has {})", spans.len()))
}

#[cfg(zorvex_span_join)]
fn join(first: Span, last: Span, fallback: Span) -> Span {
    first.join(last).unwrap_or(fallback)
}

#[cfg(not(zorvex_span_join))]
fn join(_first: Span, _last: Span, fallback: Span) -> Span {
    fallback
}

struct Frame {
    delimiter: Delimiter,
    span: Span,
    trees: Vec<TokenTree>,
}

fn decode(bytes: &[u8], spans: &[Span]) -> Result<TokenStream, String> {
    let mut reader = Reader { bytes, pos: 0 };
    // The bottom frame is the output itself; its delimiter and span are unused.
    let mut frames = vec![Frame {
        delimiter: Delimiter::None,
        span: Span::call_site(),
        trees: Vec::new(),
    }];
    while !reader.at_end() {
        let tag = reader.u8()?;
        let tree = match tag {
            TAG_IDENT => {
                let span = reader.span(spans)?;
                TokenTree::Ident(make_ident(reader.text()?, span)?)
            }
            TAG_PUNCT => {
                let span = reader.span(spans)?;
                let ch = char::from(reader.u8()?);
                let spacing = match reader.u8()? {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    other => return Err(format!("unknown spacing {other}")),
                };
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
                let mut literal =
                    Literal::from_str(text).map_err(|_| format!("invalid literal {text:?}"))?;
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            TAG_OPEN => {
                let span = reader.span(spans)?;
                let delimiter = match reader.u8()? {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    other => return Err(format!("unknown delimiter {other}")),
                };
                frames.push(Frame {
                    delimiter,
                    span,
                    trees: Vec::new(),
                });
                continue;
            }
            TAG_CLOSE => {
                if frames.len() == 1 {
                    return Err("engine output closes a group it never opened".into());
                }
                let frame = frames.pop().expect("checked above");
                let mut group = Group::new(frame.delimiter, frame.trees.into_iter().collect());
                group.set_span(frame.span);
                TokenTree::Group(group)
            }
            other => return Err(format!("unknown token tag {other}")),
        };
        frames
            .last_mut()
            .expect("the bottom frame is never popped")
            .trees
            .push(tree);
    }
    if frames.len() != 1 {
        return Err("engine output leaves a group open".into());
    }
    Ok(frames.pop().expect("one frame").trees.into_iter().collect())
}

fn make_ident(text: &str, span: Span) -> Result<Ident, String> {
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
