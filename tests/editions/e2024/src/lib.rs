//! The derive in an edition-2024 crate: imported by `use zorvex::Error` in
//! the shared forms and named by its path in `by_path`.

#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[path = "../../forms.rs"]
pub mod forms;

#[path = "../../by_path.rs"]
pub mod by_path;
