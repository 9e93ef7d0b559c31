// The runtime items that generated code names, used the way generated code
// uses them: methods called on a `&T` local or on a field through `self`.

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::{Path, PathBuf};

use zorvex::__private::{AsDisplay as _, AsDynError as _, Var};

#[derive(Debug)]
struct Leaf;

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("leaf")
    }
}

impl StdError for Leaf {}

struct Sources {
    concrete: io::Error,
    boxed: Box<dyn StdError>,
    boxed_send: Box<dyn StdError + Send>,
    boxed_sync: Box<dyn StdError + Sync>,
    boxed_send_sync: Box<dyn StdError + Send + Sync>,
    optional: Option<Box<dyn StdError + Send + Sync>>,
    optional_concrete: Option<Leaf>,
}

impl Sources {
    fn all(&self) -> Vec<&(dyn zorvex::__private::Error + 'static)> {
        vec![
            self.concrete.as_dyn_error(),
            self.boxed.as_dyn_error(),
            self.boxed_send.as_dyn_error(),
            self.boxed_sync.as_dyn_error(),
            self.boxed_send_sync.as_dyn_error(),
        ]
    }

    fn optional(&self) -> Option<&(dyn zorvex::__private::Error + 'static)> {
        Some(self.optional.as_ref()?.as_dyn_error())
    }

    fn optional_concrete(&self) -> Option<&(dyn zorvex::__private::Error + 'static)> {
        Some(self.optional_concrete.as_ref()?.as_dyn_error())
    }
}

#[test]
fn as_dyn_error_keeps_the_error_itself() {
    let sources = Sources {
        concrete: io::Error::other("io"),
        boxed: Box::new(Leaf),
        boxed_send: Box::new(Leaf),
        boxed_sync: Box::new(Leaf),
        boxed_send_sync: Box::new(Leaf),
        optional: Some(Box::new(Leaf)),
        optional_concrete: Some(Leaf),
    };
    let texts: Vec<String> = sources.all().iter().map(|e| e.to_string()).collect();
    assert_eq!(texts, ["io", "leaf", "leaf", "leaf", "leaf"]);
    // Boxed sources are unwrapped, not wrapped again: the box's contents are
    // reachable by downcasting.
    assert!(sources.all()[4].downcast_ref::<Leaf>().is_some());
    assert!(sources.optional().unwrap().downcast_ref::<Leaf>().is_some());
    assert!(sources.optional_concrete().unwrap().is::<Leaf>());

    let empty = Sources {
        optional: None,
        optional_concrete: None,
        ..sources
    };
    assert!(empty.optional().is_none());
    assert!(empty.optional_concrete().is_none());
}

// A transparent field needs no `'static`: its error is seen with its own
// lifetime.
#[derive(Debug)]
struct Borrowed<'a>(&'a str);

impl fmt::Display for Borrowed<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Borrowed<'_> {}

fn transparent_view<'a>(error: &'a Borrowed<'a>) -> &'a (dyn zorvex::__private::Error + 'a) {
    error.as_dyn_error()
}

#[test]
fn as_dyn_error_on_a_borrowing_error() {
    let text = String::from("borrowed");
    let error = Borrowed(&text);
    assert_eq!(transparent_view(&error).to_string(), "borrowed");
}

struct Fields<'a> {
    path_buf: PathBuf,
    path_ref: &'a Path,
    string: String,
    str_ref: &'a str,
    number: u32,
    leaf: Leaf,
}

// As a display body sees fields: locals bound by reference to each field.
fn render(fields: &Fields<'_>) -> String {
    let Fields {
        path_buf,
        path_ref,
        string,
        str_ref,
        number,
        leaf,
    } = fields;
    format!(
        "{}|{}|{}|{}|{}|{}",
        path_buf.as_display(),
        path_ref.as_display(),
        string.as_display(),
        str_ref.as_display(),
        number.as_display(),
        leaf.as_display(),
    )
}

#[test]
fn as_display_shows_paths_and_display_types() {
    let fields = Fields {
        path_buf: PathBuf::from("/tmp/a b"),
        path_ref: Path::new("rel/c"),
        string: "s".to_owned(),
        str_ref: "t",
        number: 7,
        leaf: Leaf,
    };
    assert_eq!(render(&fields), "/tmp/a b|rel/c|s|t|7|leaf");

    // An unsized `Path` field is reached through a `&Path` local.
    let unsized_path: &Path = Path::new("/x");
    assert_eq!(unsized_path.as_display().to_string(), "/x");
}

#[test]
fn as_display_on_generic_display_field() {
    struct Wrapper<T> {
        value: T,
    }
    fn show<T: fmt::Display>(wrapper: &Wrapper<T>) -> String {
        let Wrapper { value } = wrapper;
        value.as_display().to_string()
    }
    assert_eq!(show(&Wrapper { value: 1.5 }), "1.5");
    assert_eq!(show(&Wrapper { value: "x" }), "x");
}

#[test]
fn var_formats_as_the_field_value_pointer() {
    let target = 5u8;
    let raw: *const u8 = &target;
    let reference: &u8 = &target;
    // The locals are `&T` for a field of type T, as in a display body.
    let (raw_local, reference_local) = (&raw, &reference);
    assert_eq!(format!("{:p}", Var(raw_local)), format!("{:p}", raw));
    assert_eq!(
        format!("{:p}", Var(reference_local)),
        format!("{:p}", reference)
    );
    // Flags reach the wrapped value's formatting.
    assert_eq!(format!("{:>40p}", Var(raw_local)), format!("{:>40p}", raw));
}
