// exit: 0
// outputs: 2
// Edition 2015: `async`, `await`, `dyn` and `try` are names of fields,
// variants, types and type parameters, and the derive takes them where the
// compiler did; `dyn` before a bound is still a trait object.

#[derive(Error)]
#[error("{dyn} {async}")]
pub struct Fields {
    dyn: u8,
    async: try::Code,
    await: Box<dyn>,
    #[source]
    source: Box<dyn Error + Send>,
}

#[derive(Error)]
pub enum Words<async> {
    #[error("dyn {0}")]
    dyn(#[from] Box<dyn<async>>),
    #[error("{try}")]
    try { try: async },
}
