// Malformed #[error(...)] attributes: the first token decides the form, and
// each message points at the token that could not be read.

use zorvex::Error;

#[derive(Debug, Error)]
#[error()]
pub struct Empty;

#[derive(Debug, Error)]
#[error(42)]
pub struct NotAMessage;

#[derive(Debug, Error)]
#[error((transparent))]
pub struct Parenthesized;

#[derive(Debug, Error)]
pub enum UnknownWord {
    #[error(opaque)]
    Variant,
}

#[derive(Debug, Error)]
#[error(transparent, extra)]
pub struct Leftover(std::io::Error);

#[derive(Debug, Error)]
#[error]
pub struct NoArguments;

#[derive(Debug, Error)]
#[error = "message"]
pub struct NameValue;

#[derive(Debug, Error)]
pub enum FmtWithoutEquals {
    #[error(fmt path)]
    Variant,
}

fn main() {}
