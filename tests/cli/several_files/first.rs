#[derive(Error)]
#[error("first {r#type}")]
pub struct First { r#type: u8 }
quote! { impl#generics Trait for #name {} }
