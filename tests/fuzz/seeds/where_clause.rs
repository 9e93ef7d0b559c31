#[derive(Error)]
#[error("{0}")]
struct W<T>(T)
where
    T: Display + for<'a> Fn(&'a u8) -> &'a u8,
    Vec<T>: Clone,
    'static: 'static;
