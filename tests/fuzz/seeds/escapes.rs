#[error("{{literal}} \u{1F600} \x41 \n\t \
    cont {0}")]
#[derive(Error)]
struct Esc(u8);

#[derive(Error)]
#[error(r#"raw "{0}" string"#)]
struct RawMsg(u8);
