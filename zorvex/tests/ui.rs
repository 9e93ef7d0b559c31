// Compiler diagnostics for misuse of the derive, compared as files. The
// expected output is that of the stable compiler; on a toolchain with the
// `provide` API the messages of some cases differ, so they are not run there.

#[test]
#[cfg_attr(
    zorvex_error_provide,
    ignore = "expected output is written for stable rustc"
)]
fn ui() {
    let cases = trybuild::TestCases::new();
    cases.compile_fail("tests/ui/*.rs");
}
