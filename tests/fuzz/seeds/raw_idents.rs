#[derive(Error)]
#[error("{r#type} {type} {r#fn}")]
struct Raw {
    r#type: u8,
    r#fn: u8,
    r#source: Error,
}
