use zorvex::Error;

#[derive(Error, Debug)]
#[error("first {0}, then {}", 1 + 2)]
pub struct Tuple(u8);

#[derive(Error, Debug)]
pub enum Enum {
    #[error("{0} of {}", extra = 1, u32::pow(2, 3), 4)]
    Variant(u8),
}

fn main() {}
