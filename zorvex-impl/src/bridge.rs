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
//! here in one call each and once for a text that comes again, names
//! unchanged input tokens by number so the tree the compiler handed in is
//! reused, and each group's contents grow in one stream.
//!
//! Unoptimized code also pays for every helper, iterator adapter, `?` and
//! generic instantiation, both when it runs and when it is compiled, so the
//! two passes are plain loops over the bytes with explicit indices, failures
//! are static strings made into one message on the way out, and the token
//! containers are one `Vec` of each kind shared by all open groups. The few
//! helpers called for every record are `#[inline(always)]`, which holds even
//! unoptimized; the largest, reading a span, is called from one place, since
//! every copy of it costs compile time.
//!
//! Nothing may reach the compiler as a panic: both directions walk the tokens
//! with an explicit stack (user input can nest groups arbitrarily deep), the
//! engine's answer is checked as it is read (an identifier by `Ident::new`
//! itself, whose refusal is a panic caught here), and any failure left over
//! becomes a `compile_error!` at the call site.

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};
use std::any::Any;
use std::fmt;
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
const TAG_TEXT_KEEP: u8 = 7;
const TAG_TEXT_AGAIN: u8 = 8;
const TAG_TEXT_LAST: u8 = 9;

const SPAN_BASE: u8 = 0;
const SPAN_LOCATED_AT: u8 = 1;
const SPAN_JOIN: u8 = 2;
const SPAN_REPEAT: u8 = 3;

pub fn derive_error(input: TokenStream) -> TokenStream {
    let mut input = Some(input);
    let payload = match protected(&mut || {
        let input = match input.take() {
            Some(input) => input,
            None => TokenStream::new(),
        };
        match expand(input) {
            Ok(output) => output,
            Err(failure) => internal_error(&failure.message()),
        }
    }) {
        Ok(output) => return output,
        Err(payload) => payload,
    };
    let text = match payload.downcast_ref::<&str>() {
        Some(text) => text,
        None => match payload.downcast_ref::<String>() {
            Some(text) => text.as_str(),
            None => "unknown cause",
        },
    };
    let why = format!("panic in the token bridge: {text}");
    // Building the error is plain token construction and does not fail, but
    // it runs inside the compiler too, so it gets the same protection.
    match protected(&mut || internal_error(&why)) {
        Ok(output) => output,
        Err(_) => TokenStream::new(),
    }
}

/// `catch_unwind` behind one closure type, so that it is instantiated once.
fn protected(run: &mut dyn FnMut() -> TokenStream) -> Result<TokenStream, Box<dyn Any + Send>> {
    panic::catch_unwind(AssertUnwindSafe(run))
}

/// Why the bridge gave up, and where in the engine's answer if it was there.
struct Failure {
    what: &'static str,
    at: Option<usize>,
}

impl Failure {
    fn new(what: &'static str) -> Failure {
        Failure { what, at: None }
    }

    fn message(&self) -> String {
        match self.at {
            Some(at) => format!("malformed engine output at byte {at}: {}", self.what),
            None => String::from(self.what),
        }
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, Failure> {
    let mut numbered: Vec<Numbered> = Vec::with_capacity(256);
    let encoded = encode(input, &mut numbered)?;
    // SAFETY: the engine reads exactly `len` bytes of a live buffer and
    // returns a buffer that it owns until `zorvex_free`.
    let output = EngineOutput(unsafe { zorvex_derive_error(encoded.as_ptr(), encoded.len()) });
    decode(output.bytes()?, &numbered)
}

/// The engine's answer, released with `zorvex_free` whatever happens to it.
struct EngineOutput(Buffer);

impl EngineOutput {
    fn bytes(&self) -> Result<&[u8], Failure> {
        if self.0.data.is_null() {
            return Err(Failure::new("the engine returned no output"));
        }
        if self.0.len > isize::MAX as usize {
            return Err(Failure::new("the engine returned an oversized buffer"));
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

/// Flattens the input. Spans are numbered 1, 2, ... in the order they are
/// met, a group taking three numbers (whole, open, close); number i names
/// entry i - 1 of `numbered`.
///
/// The buffer is sized ahead and written by index, `w` being its used
/// length: a push or an extend is a call per field in an unoptimized build.
fn encode(input: TokenStream, numbered: &mut Vec<Numbered>) -> Result<Vec<u8>, Failure> {
    let mut out: Vec<u8> = vec![0; 4096];
    out[0] = VERSION;
    out[1] = if cfg!(zorvex_span_join) {
        FLAG_CAN_JOIN
    } else {
        0
    };
    let mut w = 2;
    let mut stack: Vec<token_stream::IntoIter> = Vec::with_capacity(16);
    stack.push(input.into_iter());
    while let Some(iter) = stack.last_mut() {
        // Room for the longest record but for its text, which `put_display`
        // makes room for itself.
        if out.len() - w < MAX_RECORD {
            out.resize(out.len() * 2, 0);
        }
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out[w] = TAG_CLOSE;
                w += 1;
            }
            continue;
        };
        // Wraps past `u32::MAX`, which is caught once, after the loop.
        let n = (numbered.len() as u32).wrapping_add(1);
        // Every record's number follows its tag.
        put_u32(&mut out, w + 1, n);
        match &tree {
            TokenTree::Group(group) => {
                out[w] = TAG_OPEN;
                put_u32(&mut out, w + 5, n.wrapping_add(1));
                put_u32(&mut out, w + 9, n.wrapping_add(2));
                out[w + 13] = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                w += 14;
                numbered.push(Numbered::Span(group.span()));
                numbered.push(Numbered::Span(group.span_open()));
                numbered.push(Numbered::Span(group.span_close()));
                stack.push(group.stream().into_iter());
                continue;
            }
            TokenTree::Ident(ident) => {
                out[w] = TAG_IDENT;
                w = put_display(&mut out, w + 5, ident)?;
            }
            TokenTree::Punct(punct) => {
                let ch = punct.as_char();
                if !ch.is_ascii() {
                    return Err(Failure::new("non-ASCII punctuation in the input"));
                }
                out[w] = TAG_PUNCT;
                out[w + 5] = ch as u8;
                out[w + 6] = match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                };
                w += 7;
            }
            TokenTree::Literal(literal) => {
                out[w] = TAG_LITERAL;
                w = put_display(&mut out, w + 5, literal)?;
            }
        }
        numbered.push(Numbered::Leaf(tree));
    }
    if numbered.len() > u32::MAX as usize {
        return Err(Failure::new("too many tokens in the input"));
    }
    out.truncate(w);
    Ok(out)
}

/// The longest input record without its text: an Open.
const MAX_RECORD: usize = 14;

#[inline(always)]
fn put_u32(out: &mut [u8], at: usize, v: u32) {
    out[at] = v as u8;
    out[at + 1] = (v >> 8) as u8;
    out[at + 2] = (v >> 16) as u8;
    out[at + 3] = (v >> 24) as u8;
}

/// Writes what a token's `Display` writes at `out[w..]`, growing `out` as
/// needed.
struct ByteSink<'a> {
    out: &'a mut Vec<u8>,
    w: usize,
}

impl fmt::Write for ByteSink<'_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        let end = self.w + text.len();
        if end > self.out.len() {
            self.out.resize(2 * end, 0);
        }
        self.out[self.w..end].copy_from_slice(text.as_bytes());
        self.w = end;
        Ok(())
    }
}

/// A token's length and text at `out[at..]`, formatted straight into the
/// buffer; returns the end of what it wrote.
fn put_display(out: &mut Vec<u8>, at: usize, token: &dyn fmt::Display) -> Result<usize, Failure> {
    let mut sink = ByteSink { out, w: at + 4 };
    if fmt::write(&mut sink, format_args!("{token}")).is_err() {
        return Err(Failure::new("unprintable token in the input"));
    }
    let end = sink.w;
    let len = end - at - 4;
    if len > u32::MAX as usize {
        return Err(Failure::new("token text too long"));
    }
    put_u32(out, at, len as u32);
    Ok(end)
}

/// The little-endian `u32` at `b[p..p + 4]`, which the caller has checked
/// is there.
#[inline(always)]
fn u32_at(b: &[u8], p: usize) -> u32 {
    b[p] as u32 | (b[p + 1] as u32) << 8 | (b[p + 2] as u32) << 16 | (b[p + 3] as u32) << 24
}

/// Resolves the answer's span descriptors over the input's numbers.
struct Spans<'a> {
    numbered: &'a [Numbered],
    call_site: Span,
    /// The span of the last descriptor, which a repeat stands for.
    last: Option<Span>,
}

impl Spans<'_> {
    /// Span number `id` of the input; 0 is the call site.
    #[inline(always)]
    fn base(&self, id: u32) -> Result<Span, &'static str> {
        let id = id as usize;
        if id == 0 {
            return Ok(self.call_site);
        }
        if id > self.numbered.len() {
            return Err("span number out of range");
        }
        match &self.numbered[id - 1] {
            Numbered::Leaf(tree) => Ok(tree.span()),
            Numbered::Span(span) => Ok(*span),
        }
    }

    /// Reads the descriptor at `b[*p..]` and moves `*p` past it.
    #[inline(always)]
    fn read(&mut self, b: &[u8], p: &mut usize) -> Result<Span, &'static str> {
        let at = *p;
        if at >= b.len() {
            return Err("truncated span");
        }
        let kind = b[at];
        if kind == SPAN_REPEAT {
            *p = at + 1;
            return match self.last {
                Some(span) => Ok(span),
                None => Err("repeat of a span never given"),
            };
        }
        let words = match kind {
            SPAN_BASE => 1,
            SPAN_LOCATED_AT => 2,
            SPAN_JOIN => 3,
            _ => return Err("unknown span kind"),
        };
        if b.len() - at - 1 < 4 * words {
            return Err("truncated span");
        }
        *p = at + 1 + 4 * words;
        let a = self.base(u32_at(b, at + 1))?;
        let span = if kind == SPAN_BASE {
            a
        } else if kind == SPAN_LOCATED_AT {
            // `x.located_at(y)` resolves as `x` and points where `y` points;
            // the descriptor's `a` is where it points, `b` how it resolves.
            self.base(u32_at(b, at + 5))?.located_at(a)
        } else {
            let last = self.base(u32_at(b, at + 5))?;
            join(a, last, self.base(u32_at(b, at + 9))?)
        };
        self.last = Some(span);
        Ok(span)
    }
}

/// The bytes of a length-prefixed text at `b[*p..]`, moving `*p` past it.
#[inline(always)]
fn read_text<'a>(b: &'a [u8], p: &mut usize) -> Result<&'a [u8], &'static str> {
    let at = *p;
    if b.len() - at < 4 {
        return Err("truncated text");
    }
    let len = u32_at(b, at) as usize;
    if b.len() - at - 4 < len {
        return Err("truncated text");
    }
    *p = at + 4 + len;
    Ok(&b[at + 4..at + 4 + len])
}

fn utf8(bytes: &[u8]) -> Result<&str, &'static str> {
    match std::str::from_utf8(bytes) {
        Ok(text) => Ok(text),
        Err(_) => Err("invalid UTF-8"),
    }
}

#[cfg(zorvex_span_join)]
fn join(first: Span, last: Span, fallback: Span) -> Span {
    match first.join(last) {
        Some(span) => span,
        None => fallback,
    }
}

#[cfg(not(zorvex_span_join))]
fn join(_first: Span, _last: Span, fallback: Span) -> Span {
    fallback
}

/// A group being built, or at the bottom the output itself. Its contents are
/// the trees from `trees` on in the shared tree list and, once a text run
/// has come, the stream at `parts` in the shared stream list, which the
/// trees before each run and the run itself extend: the compiler then grows
/// one vector in place instead of copying every piece into a new one when
/// the group closes.
#[derive(Clone, Copy)]
struct Frame {
    delimiter: Delimiter,
    span: Span,
    trees: usize,
    parts: usize,
    /// Where its contents start in the engine's answer.
    start: usize,
}

/// Moves the trees gathered since `from` onto the frame's stream, the one
/// at `parts[own]`, starting it if there is none yet.
fn flush(trees: &mut Vec<TokenTree>, from: usize, parts: &mut Vec<TokenStream>, own: usize) {
    if trees.len() > from {
        if parts.len() > own {
            parts[own].extend(trees.drain(from..));
        } else {
            parts.push(TokenStream::from_iter(trees.drain(from..)));
        }
    }
}

/// Appends a lexed run to the frame's stream, or starts it with the run.
fn push_run(stream: TokenStream, parts: &mut Vec<TokenStream>, own: usize) {
    if parts.len() > own {
        parts[own].extend(std::iter::once(stream));
    } else {
        parts.push(stream);
    }
}

/// The contents of `frame`, taken off the shared lists; they end at byte
/// `end` of the engine's answer.
///
/// The compiler grows a stream's vector by doubling, up to half of it
/// unused, and the memory the output's vectors took while the compiler held
/// them is not all reused later, which raised its peak memory (see
/// bench/log.md). So the contents of the larger groups are copied into a
/// vector of exactly their length: the compiler reserves exactly when a
/// single stream is appended to an empty one, and frees the grown vector at
/// once. `blank` is an empty stream that is not `TokenStream::new()`, which
/// the copy would skip; it is lexed once per answer.
fn finish(
    trees: &mut Vec<TokenTree>,
    parts: &mut Vec<TokenStream>,
    frame: &Frame,
    end: usize,
    blank: &mut Option<TokenStream>,
) -> TokenStream {
    let stream = if parts.len() == frame.parts {
        TokenStream::from_iter(trees.drain(frame.trees..))
    } else {
        flush(trees, frame.trees, parts, frame.parts);
        match parts.pop() {
            Some(stream) => stream,
            None => TokenStream::new(),
        }
    };
    if end - frame.start < COPY_FROM {
        return stream;
    }
    let empty = match blank {
        Some(empty) => empty.clone(),
        None => match TokenStream::from_str("") {
            Ok(empty) => {
                *blank = Some(empty.clone());
                empty
            }
            Err(_) => return stream,
        },
    };
    let mut copy = TokenStream::new();
    copy.extend([stream, empty]);
    copy
}

/// The encoded length from which a group's contents are copied, some 20 to
/// 35 tokens. Below it the room saved is small against what the copy costs:
/// two calls into the compiler and a clone of every token.
const COPY_FROM: usize = 192;

fn decode(b: &[u8], numbered: &[Numbered]) -> Result<TokenStream, Failure> {
    let call_site = Span::call_site();
    let mut spans = Spans {
        numbered,
        call_site,
        last: None,
    };
    let mut trees: Vec<TokenTree> = Vec::with_capacity(b.len() / 8 + 16);
    let mut parts: Vec<TokenStream> = Vec::with_capacity(64);
    // `top` is the innermost group being built, `outer` the ones around it;
    // at the bottom is the output itself, whose delimiter and span are unused.
    let mut top = Frame {
        delimiter: Delimiter::None,
        span: call_site,
        trees: 0,
        parts: 0,
        start: 0,
    };
    let mut blank: Option<TokenStream> = None;
    // Lexed texts that come again in the answer, by slot; a slot is emptied
    // by the text's last repeat.
    let mut kept: Vec<Option<TokenStream>> = Vec::with_capacity(8);
    let mut outer: Vec<Frame> = Vec::with_capacity(16);
    let mut p = 0;
    while p < b.len() {
        let at = p;
        // Every failure in a record names the record's first byte.
        macro_rules! fail {
            ($what:expr) => {
                return Err(Failure {
                    what: $what,
                    at: Some(at),
                })
            };
        }
        macro_rules! get {
            ($read:expr) => {
                match $read {
                    Ok(value) => value,
                    Err(what) => fail!(what),
                }
            };
        }
        let tag = b[p];
        p += 1;
        // A token built here, an identifier, punctuation, literal or group,
        // has its span first: read in one place, the descriptor code is
        // compiled once.
        let span = if tag <= TAG_OPEN {
            get!(spans.read(b, &mut p))
        } else {
            call_site
        };
        let tree = match tag {
            TAG_TEXT | TAG_TEXT_KEEP | TAG_TEXT_AGAIN | TAG_TEXT_LAST => {
                let stream = if tag == TAG_TEXT || tag == TAG_TEXT_KEEP {
                    let text = get!(utf8(get!(read_text(b, &mut p))));
                    let Ok(stream) = TokenStream::from_str(text) else {
                        fail!("unlexable text")
                    };
                    if tag == TAG_TEXT_KEEP {
                        kept.push(Some(stream.clone()));
                    }
                    stream
                } else {
                    if b.len() - p < 4 {
                        fail!("truncated repeat")
                    }
                    let slot = u32_at(b, p) as usize;
                    p += 4;
                    match kept.get_mut(slot) {
                        Some(Some(stream)) if tag == TAG_TEXT_AGAIN => stream.clone(),
                        Some(entry) => match entry.take() {
                            Some(stream) => stream,
                            None => fail!("repeat of a text no longer kept"),
                        },
                        None => fail!("repeat of a text never kept"),
                    }
                };
                flush(&mut trees, top.trees, &mut parts, top.parts);
                push_run(stream, &mut parts, top.parts);
                continue;
            }
            TAG_COPY => {
                if b.len() - p < 4 {
                    fail!("truncated copy")
                }
                let id = u32_at(b, p) as usize;
                p += 4;
                if id == 0 || id > numbered.len() {
                    fail!("copy of no input token")
                }
                match &numbered[id - 1] {
                    Numbered::Leaf(tree) => tree.clone(),
                    Numbered::Span(_) => fail!("copy of no input token"),
                }
            }
            TAG_IDENT => {
                let text = get!(read_text(b, &mut p));
                TokenTree::Ident(get!(make_ident(text, span)))
            }
            TAG_PUNCT => {
                if b.len() - p < 2 {
                    fail!("truncated punctuation")
                }
                let ch = char::from(b[p]);
                let spacing = match b[p + 1] {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    _ => fail!("unknown spacing"),
                };
                p += 2;
                if !is_punct(ch) {
                    fail!("invalid punctuation")
                }
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                let text = get!(read_text(b, &mut p));
                let mut literal = match plain_string(text) {
                    Some(content) => Literal::string(content),
                    None => match Literal::from_str(get!(utf8(text))) {
                        Ok(literal) => literal,
                        Err(_) => fail!("invalid literal"),
                    },
                };
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            TAG_OPEN => {
                if p >= b.len() {
                    fail!("truncated group")
                }
                let delimiter = match b[p] {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    _ => fail!("unknown delimiter"),
                };
                p += 1;
                outer.push(top);
                top = Frame {
                    delimiter,
                    span,
                    trees: trees.len(),
                    parts: parts.len(),
                    start: p,
                };
                continue;
            }
            TAG_CLOSE => {
                let Some(enclosing) = outer.pop() else {
                    fail!("close of a group never opened")
                };
                let contents = finish(&mut trees, &mut parts, &top, at, &mut blank);
                let mut group = Group::new(top.delimiter, contents);
                group.set_span(top.span);
                top = enclosing;
                TokenTree::Group(group)
            }
            _ => fail!("unknown token tag"),
        };
        trees.push(tree);
    }
    if !outer.is_empty() {
        return Err(Failure {
            what: "a group left open",
            at: Some(b.len()),
        });
    }
    Ok(finish(&mut trees, &mut parts, &top, b.len(), &mut blank))
}

// The contents of a string literal that `Literal::string` writes back
// unchanged: printable ASCII with no quote or backslash to escape. Parsing a
// literal from text registers the text with the compiler as a source file of
// its own, kept for the whole compilation, one for each distinct message.
fn plain_string(text: &[u8]) -> Option<&str> {
    let [b'"', content @ .., b'"'] = text else {
        return None;
    };
    let mut i = 0;
    while i < content.len() {
        let c = content[i];
        if !matches!(c, b' '..=b'~') || c == b'"' || c == b'\\' {
            return None;
        }
        i += 1;
    }
    // SAFETY: checked to be ASCII just above.
    Some(unsafe { std::str::from_utf8_unchecked(content) })
}

fn make_ident(text: &[u8], span: Span) -> Result<Ident, &'static str> {
    if text.len() > 2 && text[0] == b'r' && text[1] == b'#' {
        let name = utf8(&text[2..])?;
        // These cannot be raw identifiers; `Ident::new_raw` would panic.
        if !is_ident(name) || matches!(name, "_" | "crate" | "self" | "super" | "Self") {
            return Err("invalid raw identifier");
        }
        return Ok(Ident::new_raw(name, span));
    }
    let text = utf8(text)?;
    // `Ident::new` checks the name itself, an ASCII one without a call into
    // the compiler, in the standard library's optimized code: checked here
    // too, byte by byte and unoptimized, every identifier of the output cost
    // as much again. A name it refuses panics, which the bridge turns into an
    // internal error like any other.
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
    for c in chars {
        if !(c == '_' || c.is_alphanumeric()) {
            return false;
        }
    }
    true
}

#[inline(always)]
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
    let mut message = Literal::string(&format!("zorvex: internal error: {why}"));
    message.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(message).into());
    body.set_span(span);
    let mut trees: Vec<TokenTree> = Vec::with_capacity(8);
    trees.push(punct_at(':', Spacing::Joint, span));
    trees.push(punct_at(':', Spacing::Alone, span));
    trees.push(TokenTree::Ident(Ident::new("core", span)));
    trees.push(punct_at(':', Spacing::Joint, span));
    trees.push(punct_at(':', Spacing::Alone, span));
    trees.push(TokenTree::Ident(Ident::new("compile_error", span)));
    trees.push(punct_at('!', Spacing::Alone, span));
    trees.push(TokenTree::Group(body));
    TokenStream::from_iter(trees.drain(0..))
}

fn punct_at(ch: char, spacing: Spacing, span: Span) -> TokenTree {
    let mut punct = Punct::new(ch, spacing);
    punct.set_span(span);
    TokenTree::Punct(punct)
}
