#[derive(Error)]
#[error("lt {0}")]
struct L<'a, 'b: 'a>(#[source] &'a Inner<'b>);

#[derive(Error)]
#[error("static")]
struct S(#[from] Box<dyn Error + 'static>);
