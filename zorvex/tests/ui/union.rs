use zorvex::Error;

#[derive(Error)]
#[error(not a valid attribute)]
pub union Plain {
    number: u32,
    text: &'static str,
}

#[derive(Error)]
pub union Generic<T: Copy>
where
    T: Clone,
{
    value: T,
}

fn main() {}
