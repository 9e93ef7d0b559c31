//! Prints what the yardstick derive writes for every struct or enum of a
//! source file that derives `Error`, one item per line, for pasting after the
//! plain types.
//!
//! syn's default features cannot parse a whole file, so the file is cut into
//! items at top-level `;` and at the brace body of a struct or enum. That is
//! enough for bench/gen.py's output: `use` lines and type definitions.

#[path = "../expand.rs"]
mod expand;

use proc_macro2::{Delimiter, TokenStream, TokenTree};
use std::process::ExitCode;
use std::str::FromStr;

fn main() -> ExitCode {
    let Some(path) = std::env::args().nth(1) else {
        eprintln!("usage: yardstick-expand FILE.rs");
        return ExitCode::FAILURE;
    };
    let source = match std::fs::read_to_string(&path) {
        Ok(source) => source,
        Err(e) => {
            eprintln!("yardstick-expand: {path}: {e}");
            return ExitCode::FAILURE;
        }
    };
    let tokens = match TokenStream::from_str(&source) {
        Ok(tokens) => tokens,
        Err(e) => {
            eprintln!("yardstick-expand: {path}: {e}");
            return ExitCode::FAILURE;
        }
    };
    for item in items(tokens) {
        if !derives_error(&item) {
            continue;
        }
        let output = syn::parse2::<syn::DeriveInput>(item).and_then(|input| expand::derive(&input));
        match output {
            Ok(output) => println!("{output}"),
            Err(e) => {
                eprintln!("yardstick-expand: {path}: {e}");
                return ExitCode::FAILURE;
            }
        }
    }
    ExitCode::SUCCESS
}

fn items(tokens: TokenStream) -> Vec<TokenStream> {
    let mut items = Vec::new();
    let mut current = Vec::new();
    let mut is_type = false;
    for tt in tokens {
        let ends = match &tt {
            TokenTree::Punct(p) => p.as_char() == ';',
            TokenTree::Group(g) => is_type && g.delimiter() == Delimiter::Brace,
            TokenTree::Ident(i) => {
                is_type |= i == "struct" || i == "enum";
                false
            }
            TokenTree::Literal(_) => false,
        };
        current.push(tt);
        if ends {
            items.push(current.drain(..).collect());
            is_type = false;
        }
    }
    items
}

fn derives_error(item: &TokenStream) -> bool {
    let mut tokens = item.clone().into_iter();
    while let Some(tt) = tokens.next() {
        let TokenTree::Punct(p) = &tt else { break };
        if p.as_char() != '#' {
            break;
        }
        let Some(TokenTree::Group(attr)) = tokens.next() else {
            break;
        };
        let mut inner = attr.stream().into_iter();
        let is_derive = matches!(inner.next(), Some(TokenTree::Ident(i)) if i == "derive");
        if let (true, Some(TokenTree::Group(list))) = (is_derive, inner.next()) {
            let named = |tt: TokenTree| matches!(tt, TokenTree::Ident(i) if i == "Error");
            if list.stream().into_iter().any(named) {
                return true;
            }
        }
    }
    false
}
