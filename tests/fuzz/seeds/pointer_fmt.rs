#[derive(Error)]
#[error("{0:p} {0:e} {0:E} {0:o} {0:b} {0:X} {0:08.2} {_0}")]
struct P(*const u8);
