#[derive(Error)]
struct D(Vec<Vec<Vec<Vec<Vec<Vec<Vec<Vec<Option<Box<Result<(u8, [u8; 2]), &'static str>>>>>>>>>>>);
