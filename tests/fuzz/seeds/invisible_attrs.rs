#[derive(Error)]
$(#[error("x {a}")])
$() struct I {
    $(#[source]) $(pub) a: $(Box<dyn Error>),
    $(#[backtrace]) b: $(std::backtrace::Backtrace),
}
