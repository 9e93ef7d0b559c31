// Two string operations of the standard library, written out: the generic
// searchers behind the standard ones would lengthen this script's compile,
// which every clean build waits for (bench/log.md).

// Whether `text` contains `part`, as `str::contains` says.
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
                words.push(text[s..i].to_string());
                start = None;
            }
            None if !space => start = Some(i),
            _ => {}
        }
    }
    if let Some(s) = start {
        words.push(text[s..].to_string());
    }
}
