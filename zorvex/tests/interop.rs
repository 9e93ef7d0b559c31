// Derived errors inside the error-handling types they are combined with:
// `anyhow::Error` and `Box<dyn Error + Send + Sync>`, in both directions.

use std::error::Error as StdError;
use std::io;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("failed to parse {input:?}")]
pub struct ParseError {
    input: String,
    source: std::num::ParseIntError,
}

#[derive(Debug, Error)]
pub enum AppError {
    #[error("invalid configuration")]
    Config(#[from] ParseError),
    #[error(transparent)]
    Io(#[from] io::Error),
}

fn parse(input: &str) -> Result<u32, AppError> {
    let value = input.parse().map_err(|source| ParseError {
        input: input.into(),
        source,
    })?;
    Ok(value)
}

const CHAIN: &str = "invalid configuration: failed to parse \"x1\": invalid digit found in string";

#[test]
fn into_anyhow_and_back() {
    fn run() -> anyhow::Result<u32> {
        Ok(parse("x1")?)
    }
    let error = run().unwrap_err();
    assert_eq!(error.to_string(), "invalid configuration");
    assert_eq!(format!("{error:#}"), CHAIN);
    let chain: Vec<String> = error.chain().map(ToString::to_string).collect();
    assert_eq!(chain.len(), 3);

    let app = error.downcast_ref::<AppError>().expect("an AppError");
    assert!(matches!(app, AppError::Config(_)));
    let parse = error.root_cause().downcast_ref::<std::num::ParseIntError>();
    assert!(parse.is_some());
    assert!(matches!(
        error.downcast::<AppError>(),
        Ok(AppError::Config(_))
    ));

    // Context added on top keeps the derived chain under it.
    let error = anyhow::Context::context(parse_or_io(), "while starting");
    assert_eq!(
        format!("{:#}", error.unwrap_err()),
        format!("while starting: {CHAIN}")
    );
}

fn parse_or_io() -> Result<u32, AppError> {
    parse("x1")
}

#[test]
fn into_boxed_trait_object_and_back() {
    fn run() -> Result<u32, Box<dyn StdError + Send + Sync>> {
        Ok(parse("x1")?)
    }
    let error = run().unwrap_err();
    assert_eq!(error.to_string(), "invalid configuration");
    assert_eq!(zorvex::Report::new(error.as_ref()).to_string(), CHAIN);
    let app = error.downcast::<AppError>().expect("an AppError");
    assert!(matches!(*app, AppError::Config(_)));

    // A transparent variant forwards the wrapped error's message and source.
    fn io() -> Result<(), Box<dyn StdError + Send + Sync>> {
        Err(AppError::from(io::Error::other("disk on fire")))?
    }
    let error = io().unwrap_err();
    assert_eq!(error.to_string(), "disk on fire");
    assert!(error.source().is_none());
}

// The reverse: an `anyhow::Error` as the cause of a derived error.
#[derive(Debug, Error)]
pub enum TaskError {
    #[error("task {0} failed")]
    Failed(u32, #[source] anyhow::Error),
    #[error(transparent)]
    Other(#[from] anyhow::Error),
}

#[test]
fn anyhow_as_a_source() {
    let cause = anyhow::anyhow!("worker crashed").context("step 2");
    let error = TaskError::Failed(7, cause);
    assert_eq!(
        zorvex::Report::new(&error).to_string(),
        "task 7 failed: step 2: worker crashed"
    );

    let error = TaskError::from(anyhow::anyhow!("worker crashed").context("step 2"));
    assert_eq!(error.to_string(), "step 2");
    assert_eq!(error.source().unwrap().to_string(), "worker crashed");
}
