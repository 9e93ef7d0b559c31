//! The derive's expansion, over proc-macro2 so that it runs both inside the
//! compiler and in the `yardstick-expand` binary.
//!
//! Supported: `#[error("message")]` and `#[error(transparent)]` on a struct or
//! a variant; `#[source]`, `#[from]` or a field named `source` for the cause;
//! placeholders `{field}`, `{0}`, each with optional `:` formatting. Every type
//! parameter is bounded by `Error + 'static` on the error impl, which is what
//! a generic wrapper around a source error needs. A `#[from]` field must be
//! its struct's or variant's only field.

use proc_macro2::{Span, TokenStream};
use quote::{format_ident, quote};
use syn::parse::ParseStream;
use syn::{Data, DeriveInput, Error, Fields, Ident, LitStr, Member, Result, Type};

enum Message {
    Text(LitStr),
    Transparent,
}

/// One struct or variant, read from its attributes.
struct Body<'a> {
    fields: &'a Fields,
    message: Message,
    source: Option<usize>,
    from: Option<usize>,
}

pub fn derive(input: &DeriveInput) -> Result<TokenStream> {
    let name = &input.ident;
    let mut bodies = Vec::new();
    match &input.data {
        Data::Struct(data) => bodies.push((None, body(&input.attrs, &data.fields, name)?)),
        Data::Enum(data) => {
            for variant in &data.variants {
                let b = body(&variant.attrs, &variant.fields, &variant.ident)?;
                bodies.push((Some(&variant.ident), b));
            }
        }
        Data::Union(_) => return Err(Error::new_spanned(input, "unions are not supported")),
    }

    let (impl_generics, ty_generics, where_clause) = input.generics.split_for_impl();
    let mut error_where = where_clause
        .cloned()
        .unwrap_or_else(|| syn::parse_quote!(where));
    for param in input.generics.type_params() {
        let ident = &param.ident;
        error_where
            .predicates
            .push(syn::parse_quote!(#ident: ::std::error::Error + 'static));
    }

    let mut source_arms = Vec::new();
    let mut display_arms = Vec::new();
    let mut from_impls = Vec::new();
    for (variant, b) in &bodies {
        let path = match variant {
            Some(v) => quote!(Self::#v),
            None => quote!(Self),
        };
        let source = match (&b.message, b.source) {
            (Message::Transparent, _) => {
                let binding = binding(b.fields, 0);
                Some(quote!(::std::error::Error::source(#binding)))
            }
            (_, Some(i)) => {
                let binding = binding(b.fields, i);
                Some(quote!(::core::option::Option::Some(
                    #binding as &(dyn ::std::error::Error + 'static)
                )))
            }
            _ => None,
        };
        let pattern = pattern(&path, b.fields, &source_field(b));
        source_arms.push(match source {
            Some(expr) => quote!(#pattern => #expr,),
            None => quote!(#path { .. } => ::core::option::Option::None,),
        });
        display_arms.push(display_arm(&path, b)?);
        if let Some(i) = b.from {
            let field = b.fields.iter().nth(i).unwrap();
            let ty = &field.ty;
            let member = member(field, i);
            from_impls.push(quote! {
                impl #impl_generics ::core::convert::From<#ty> for #name #ty_generics #where_clause {
                    fn from(source: #ty) -> Self {
                        #path { #member: source }
                    }
                }
            });
        }
    }

    let has_source = bodies
        .iter()
        .any(|(_, b)| b.source.is_some() || matches!(b.message, Message::Transparent));
    let source_fn = has_source.then(|| {
        quote! {
            fn source(&self) -> ::core::option::Option<&(dyn ::std::error::Error + 'static)> {
                match self { #(#source_arms)* }
            }
        }
    });
    Ok(quote! {
        impl #impl_generics ::std::error::Error for #name #ty_generics #error_where {
            #source_fn
        }
        impl #impl_generics ::core::fmt::Display for #name #ty_generics #where_clause {
            fn fmt(&self, f: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                #[allow(unused_variables)]
                match self { #(#display_arms)* }
            }
        }
        #(#from_impls)*
    })
}

fn body<'a>(attrs: &[syn::Attribute], fields: &'a Fields, owner: &Ident) -> Result<Body<'a>> {
    let mut message = None;
    for attr in attrs.iter().filter(|a| a.path.is_ident("error")) {
        message = Some(attr.parse_args_with(|input: ParseStream| {
            if input.peek(LitStr) {
                return Ok(Message::Text(input.parse()?));
            }
            let word: Ident = input.parse()?;
            if word != "transparent" {
                return Err(Error::new(
                    word.span(),
                    "expected a message or `transparent`",
                ));
            }
            Ok(Message::Transparent)
        })?);
    }
    let message =
        message.ok_or_else(|| Error::new(owner.span(), "missing #[error(\"...\")] attribute"))?;
    let mut source = None;
    let mut from = None;
    for (i, field) in fields.iter().enumerate() {
        let marked = |name: &str| field.attrs.iter().any(|a| a.path.is_ident(name));
        if marked("from") {
            from = Some(i);
            source = Some(i);
        } else if marked("source") || field.ident.as_ref().is_some_and(|id| id == "source") {
            source = Some(i);
        }
    }
    if matches!(message, Message::Transparent) && fields.len() != 1 {
        return Err(Error::new(
            owner.span(),
            "transparent needs exactly one field",
        ));
    }
    if from.is_some() && fields.len() != 1 {
        return Err(Error::new(
            owner.span(),
            "a #[from] field must be the only field",
        ));
    }
    Ok(Body {
        fields,
        message,
        source,
        from,
    })
}

fn source_field(b: &Body) -> Vec<usize> {
    match (&b.message, b.source) {
        (Message::Transparent, _) => vec![0],
        (_, Some(i)) => vec![i],
        _ => Vec::new(),
    }
}

fn member(field: &syn::Field, i: usize) -> Member {
    match &field.ident {
        Some(ident) => Member::Named(ident.clone()),
        None => Member::Unnamed(i.into()),
    }
}

/// The local a pattern binds field `i` to: its own name, or `_i`.
fn binding(fields: &Fields, i: usize) -> Ident {
    match &fields.iter().nth(i).unwrap().ident {
        Some(ident) => ident.clone(),
        None => format_ident!("_{}", i),
    }
}

/// `Path { a, 1: _1, .. }`, binding the given fields by reference.
fn pattern(path: &TokenStream, fields: &Fields, bound: &[usize]) -> TokenStream {
    let bindings = bound.iter().map(|&i| {
        let field = fields.iter().nth(i).unwrap();
        match &field.ident {
            Some(ident) => quote!(#ident),
            None => {
                let local = binding(fields, i);
                let member = Member::Unnamed(i.into());
                quote!(#member: #local)
            }
        }
    });
    quote!(#path { #(#bindings,)* .. })
}

fn display_arm(path: &TokenStream, b: &Body) -> Result<TokenStream> {
    let lit = match &b.message {
        Message::Transparent => {
            let pattern = pattern(path, b.fields, &[0]);
            let local = binding(b.fields, 0);
            return Ok(quote!(#pattern => ::core::fmt::Display::fmt(#local, f),));
        }
        Message::Text(lit) => lit,
    };
    let text = lit.value();
    if !text.contains('{') && !text.contains('}') {
        return Ok(quote!(#path { .. } => f.write_str(#lit),));
    }
    let (format, used) = rewrite(&text, b.fields, lit.span())?;
    let pattern = pattern(
        path,
        b.fields,
        &used.iter().map(|u| u.0).collect::<Vec<_>>(),
    );
    // Paths have no Display of their own: show them through `display()`.
    let adapters = used.iter().filter(|u| u.1).map(|&(i, _)| {
        let local = binding(b.fields, i);
        let shown = format_ident!("__display_{}", local);
        quote!(let #shown = #local.display();)
    });
    let format = LitStr::new(&format, lit.span());
    Ok(quote!(#pattern => { #(#adapters)* ::core::write!(f, #format) }))
}

/// Rewrites the placeholders of a message to the locals that the arm binds,
/// returning the new text and each used field with whether it goes through
/// `display()`.
fn rewrite(text: &str, fields: &Fields, span: Span) -> Result<(String, Vec<(usize, bool)>)> {
    let mut out = String::with_capacity(text.len() + 16);
    let mut used: Vec<(usize, bool)> = Vec::new();
    let mut rest = text;
    while let Some(open) = rest.find(['{', '}']) {
        out.push_str(&rest[..open]);
        let brace = rest.as_bytes()[open];
        rest = &rest[open + 1..];
        if rest.as_bytes().first() == Some(&brace) {
            out.push(brace as char);
            out.push(brace as char);
            rest = &rest[1..];
            continue;
        }
        if brace == b'}' {
            return Err(Error::new(span, "unmatched `}` in message"));
        }
        let close = rest
            .find('}')
            .ok_or_else(|| Error::new(span, "unmatched `{` in message"))?;
        let placeholder = &rest[..close];
        rest = &rest[close + 1..];
        let (arg, style) = match placeholder.find(':') {
            Some(colon) => placeholder.split_at(colon),
            None => (placeholder, ""),
        };
        let index = fields
            .iter()
            .enumerate()
            .find(|(i, f)| match &f.ident {
                Some(ident) => ident == arg,
                None => arg == i.to_string(),
            })
            .map(|(i, _)| i)
            .ok_or_else(|| Error::new(span, format!("no field `{arg}`")))?;
        let field = fields.iter().nth(index).unwrap();
        let via_display = !style.contains('?') && is_path(&field.ty);
        let local = binding(fields, index);
        out.push('{');
        if via_display {
            out.push_str("__display_");
        }
        out.push_str(&local.to_string());
        out.push_str(style);
        out.push('}');
        if !used.iter().any(|u| u.0 == index) {
            used.push((index, via_display));
        } else if via_display {
            used.iter_mut().find(|u| u.0 == index).unwrap().1 = true;
        }
    }
    out.push_str(rest);
    Ok((out, used))
}

fn is_path(ty: &Type) -> bool {
    match ty {
        Type::Path(p) => p
            .path
            .segments
            .last()
            .is_some_and(|s| s.ident == "PathBuf" || s.ident == "Path"),
        _ => false,
    }
}
