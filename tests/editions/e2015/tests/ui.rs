// Diagnostics of a misused `#[from]` in an edition-2015 crate (trybuild
// compiles the cases in this package's edition): they point where they do
// in every later edition. The expected output is that of the stable
// compiler; on a toolchain with the `provide` API it may differ.

#[test]
#[cfg_attr(
    zorvex_error_provide,
    ignore = "expected output is written for stable rustc"
)]
fn ui() {
    let cases = trybuild::TestCases::new();
    cases.compile_fail("tests/ui/*.rs");
}
