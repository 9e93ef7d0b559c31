// Messages rendered through the generated `Display`: placeholders that name
// fields by name or position with every formatting trait and specification,
// extra arguments (named ones shadow fields; values may hold commas and `=`),
// raw field names, and an enum-level message rendered per variant.

#![allow(dead_code)]

use std::path::{Path, PathBuf};

use zorvex::Error;

#[derive(Error, Debug)]
#[error("{n} {n:?} {n:o} {n:x} {n:X} {n:b} {f:e} {f:E} {s} {s:?}")]
struct NamedTraits {
    n: u32,
    f: f64,
    s: &'static str,
}

#[derive(Error, Debug)]
#[error("{0} {0:?} {0:o} {0:x} {0:X} {0:b} {1:e} {1:E} {2} {2:?}")]
struct TupleTraits(u32, f64, &'static str);

#[test]
fn every_trait_by_name_and_position() {
    let expected = "200 200 310 c8 C8 11001000 1.5e3 1.5E3 hi \"hi\"";
    let named = NamedTraits {
        n: 200,
        f: 1500.0,
        s: "hi",
    };
    assert_eq!(named.to_string(), expected);
    assert_eq!(TupleTraits(200, 1500.0, "hi").to_string(), expected);
}

static PLACE: u8 = 0;

#[derive(Error, Debug)]
#[error("at {place:p}")]
struct NamedPointer {
    place: &'static u8,
}

#[derive(Error, Debug)]
#[error("at {0:p} and {0:p}")]
struct TuplePointer(&'static u8);

#[test]
fn pointer_formats_the_field_value() {
    let at = format!("{:p}", &PLACE);
    assert_eq!(
        NamedPointer { place: &PLACE }.to_string(),
        format!("at {at}")
    );
    assert_eq!(
        TuplePointer(&PLACE).to_string(),
        format!("at {at} and {at}")
    );
}

#[derive(Error, Debug)]
#[error("[{n:>6}] [{n:<6}] [{n:^6}] [{n:*^7}] [{n:+}] [{n:06}] [{n:#x}] [{n:#010b}] [{f:.2}] [{f:8.3}] [{f:<8.1e}] [{s:.3}] [{s:>5}] [{d:#?}]")]
struct Specs {
    n: i32,
    f: f64,
    s: &'static str,
    d: (u8,),
}

#[derive(Error, Debug)]
#[error("[{0:>4}] [{1:.1}] [{0:02x}]")]
struct TupleSpecs(u8, f32);

#[test]
fn width_fill_precision_and_flags() {
    let specs = Specs {
        n: 42,
        f: 1.23456,
        s: "abcdef",
        d: (7,),
    };
    assert_eq!(
        specs.to_string(),
        "[    42] [42    ] [  42  ] [**42***] [+42] [000042] [0x2a] [0b00101010] [1.23] \
         [   1.235] [1.2e0   ] [abc] [abcdef] [(\n    7,\n)]"
    );
    assert_eq!(TupleSpecs(10, 2.3).to_string(), "[  10] [2.3] [0a]");
}

#[derive(Error, Debug)]
#[error("reading {path}, then {borrowed}, then {path:?}")]
struct Paths {
    path: PathBuf,
    borrowed: &'static Path,
}

#[derive(Error, Debug)]
#[error("tuple {0}")]
struct TuplePath(PathBuf);

#[test]
fn paths_display_through_the_adapter() {
    let paths = Paths {
        path: PathBuf::from("/etc/a.conf"),
        borrowed: Path::new("b/c"),
    };
    assert_eq!(
        paths.to_string(),
        "reading /etc/a.conf, then b/c, then \"/etc/a.conf\""
    );
    assert_eq!(TuplePath(PathBuf::from("x")).to_string(), "tuple x");
}

// Each local is bound once however often the message names the field: a
// second binding of one name in the generated pattern would not compile.
#[derive(Error, Debug)]
#[error("{x}-{x}-{x:?}-{x:?}-{x:p}-{x:p}")]
struct Repeated {
    x: &'static u8,
}

#[derive(Error, Debug)]
#[error("{0}{0}{0:?}{0:?}{1}{1}")]
struct RepeatedTuple(u8, char);

#[test]
fn repeated_placeholders() {
    let at = format!("{:p}", &PLACE);
    assert_eq!(
        Repeated { x: &PLACE }.to_string(),
        format!("0-0-0-0-{at}-{at}")
    );
    assert_eq!(RepeatedTuple(1, 'c').to_string(), "1111cc");
}

#[derive(Error, Debug)]
#[error("{{x}} {{{x}}} {{ {{{{ }} }}}}")]
struct Braces {
    x: u8,
}

#[derive(Error, Debug)]
#[error("{{}}")]
struct OnlyBraces;

#[test]
fn escaped_braces() {
    assert_eq!(Braces { x: 5 }.to_string(), "{x} {5} { {{ } }}");
    assert_eq!(OnlyBraces.to_string(), "{}");
}

#[derive(Error, Debug)]
#[error("{x} {y} {__display_y} {z}", x = "shadowed", __display_y = .x, z = .x * 2)]
struct Shadowing {
    x: u8,
    y: u8,
}

#[derive(Error, Debug)]
#[error("{a}/{type}/{0}", a = .0 + 1, r#type = "t")]
struct ShadowingTuple(u8);

#[test]
fn named_extra_arguments_shadow_fields() {
    assert_eq!(Shadowing { x: 3, y: 4 }.to_string(), "shadowed 4 3 6");
    assert_eq!(ShadowingTuple(1).to_string(), "2/t/1");
}

fn apply(f: impl Fn(u32, u32) -> u32, n: u32) -> u32 {
    f(n, 2)
}

fn pick<T: Copy>(items: &[T], at: usize) -> T {
    items[at]
}

#[derive(Error, Debug)]
#[error(
    "{sum} {eq} {block} {which} {turbo} {max} {} {} {}",
    if *.n > 2 { "big" } else { "little" },
    [1u32, 2].iter().fold(*.n, |acc, x| acc * x),
    Vec::<u8>::with_capacity(3).len(),
    sum = apply(|a: u32, b: u32| a + b, *.n),
    eq = *.n == 3,
    block = { let t = .n; t * 10 },
    which = match *.n { 0 => "zero", 1 | 2 => "small", _ => "many" },
    turbo = pick::<u32>(&[7, 8, 9], 1),
    max = std::cmp::max::<u32>(*.n, 1),
)]
struct CommasInValues {
    n: u32,
}

#[test]
fn extra_arguments_with_commas_and_equals() {
    assert_eq!(
        CommasInValues { n: 3 }.to_string(),
        "5 true 30 many 8 3 big 6 0"
    );
}

#[derive(Error, Debug)]
#[error("{type} {type:?} {match} {m}", m = .r#match + 1)]
struct RawFields {
    r#type: &'static str,
    r#match: u8,
}

#[test]
fn raw_identifier_fields() {
    let raw = RawFields {
        r#type: "t",
        r#match: 2,
    };
    assert_eq!(raw.to_string(), "t \"t\" 2 3");
}

#[derive(Error, Debug)]
#[error("{code}: {}", match self { Self::Moved { .. } => "moved", _ => "other" })]
enum Inherited {
    Plain {
        code: u16,
    },
    Moved {
        code: u16,
        to: PathBuf,
    },
    #[error("own {0:#x}")]
    Own(u16),
}

#[derive(Error, Debug)]
#[error("variant {0:?}")]
enum TupleInherited {
    A(u8),
    B(&'static str, u8),
}

#[test]
fn enum_message_per_variant() {
    assert_eq!(Inherited::Plain { code: 404 }.to_string(), "404: other");
    let moved = Inherited::Moved {
        code: 301,
        to: PathBuf::from("/b"),
    };
    assert_eq!(moved.to_string(), "301: moved");
    assert_eq!(Inherited::Own(255).to_string(), "own 0xff");
    assert_eq!(TupleInherited::A(1).to_string(), "variant 1");
    assert_eq!(TupleInherited::B("b", 2).to_string(), "variant \"b\"");
}

// Only Debug is asked of `T`: the message formats the field with `{:?}`.
#[derive(Error, Debug)]
#[error("got {0:?}")]
struct DebugOnly<T>(T);

#[derive(Error, Debug)]
#[error("got {value:?} and {label}")]
struct DebugOnlyNamed<T, L> {
    value: T,
    label: L,
}

#[derive(Debug)]
struct NotDisplay(u8);

#[test]
fn generic_field_needs_only_debug() {
    assert_eq!(DebugOnly(NotDisplay(1)).to_string(), "got NotDisplay(1)");
    let named = DebugOnlyNamed {
        value: NotDisplay(2),
        label: "l",
    };
    assert_eq!(named.to_string(), "got NotDisplay(2) and l");
}

// The engine rewrites a message that names fields into a literal of its own,
// and the host rebuilds that literal from its text; every character class a
// message may hold must come back as written, escapes and non-ASCII included.
#[derive(Error, Debug)]
enum Rewritten {
    #[error("it's {v} ~ `x` {{braces}} !#$%&()*+,-./:;<=>?@[]^_|")]
    Printable { v: u8 },
    #[error("tab\there \"q\" \\ {v} \u{e9} é \x41")]
    Escaped { v: u8 },
    #[error(r"raw \n {v}")]
    Raw { v: u8 },
    #[error("")]
    Empty,
    #[error(
        "line
break {v}"
    )]
    Multiline { v: u8 },
}

#[test]
fn rewritten_messages_keep_every_character() {
    let cases = [
        (
            Rewritten::Printable { v: 1 },
            "it's 1 ~ `x` {braces} !#$%&()*+,-./:;<=>?@[]^_|",
        ),
        (Rewritten::Escaped { v: 2 }, "tab\there \"q\" \\ 2 é é A"),
        (Rewritten::Raw { v: 3 }, "raw \\n 3"),
        (Rewritten::Empty, ""),
        (Rewritten::Multiline { v: 4 }, "line\nbreak 4"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
}
