// Text helpers: the standard string searches, `replace` and `split`, written
// out as loops.

// Text is put together by the helpers below rather than with `format!`, the
// standard searches, `replace`, `join` and iterator adapters: in this
// unoptimized script each of those costs more to compile than a loop, and a
// call site that holds no temporary to drop costs least of all.

pub fn cat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text += part;
    }
    text
}

pub fn has(text: &str, part: &str) -> bool {
    let (text, part) = (text.as_bytes(), part.as_bytes());
    let mut i = 0;
    while i + part.len() <= text.len() {
        if text[i..i + part.len()] == *part {
            return true;
        }
        i += 1;
    }
    false
}

// Every `from` in `text` replaced by `to`, scanning left to right as
// `str::replace` does; `from` is not empty.
pub fn replace(text: &str, from: &str, to: &str) -> String {
    assert!(!from.is_empty());
    let bytes = text.as_bytes();
    let mut result = String::new();
    let (mut start, mut i) = (0, 0);
    while i + from.len() <= bytes.len() {
        if bytes[i..i + from.len()] == *from.as_bytes() {
            result += &text[start..i];
            result += to;
            i += from.len();
            start = i;
        } else {
            i += 1;
        }
    }
    result += &text[start..];
    result
}

// What comes before the first `sep` in `text`, and what after it if there
// is one: one step of `str::split`.
pub fn cut(text: &str, sep: u8) -> (&str, Option<&str>) {
    let bytes = text.as_bytes();
    let mut i = 0;
    while i < bytes.len() {
        if bytes[i] == sep {
            return (&text[..i], Some(&text[i + 1..]));
        }
        i += 1;
    }
    (text, None)
}

// The words of `text` as `split_whitespace` gives them, or with `ascii` as
// `split_ascii_whitespace` does.
pub fn split_words(text: &str, ascii: bool, words: &mut Vec<String>) {
    let mut start = None;
    for (i, c) in text.char_indices() {
        let space = if ascii {
            c.is_ascii_whitespace()
        } else {
            c.is_whitespace()
        };
        match start {
            Some(s) if space => {
                words.push(String::from(&text[s..i]));
                start = None;
            }
            None if !space => start = Some(i),
            _ => {}
        }
    }
    if let Some(s) = start {
        words.push(String::from(&text[s..]));
    }
}

pub fn listed(list: &[&str], name: &str) -> bool {
    for entry in list {
        if *entry == name {
            return true;
        }
    }
    false
}

pub fn push_all(list: &mut Vec<String>, items: &[&str]) {
    for item in items {
        list.push(String::from(*item));
    }
}
