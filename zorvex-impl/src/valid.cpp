// Validation of the input model before any code is generated. Every check
// runs in a fixed order and returns the first violation; nothing here changes
// the model. The generators rely on what passes: one From field that is the
// source, at most one source and backtrace per list, transparent items with a
// single field, and no borrowed source that could not be `dyn Error + 'static`.
#include "valid.h"

#include "move.h"
#include "prop.h"

namespace zx {
namespace {

// Over the attribute as written, from its `#` to its closing `]`. Messages
// are literals, turned into text here rather than at each call.
Error error_over_attr(const Attribute* attr, const char* text) {
  ZX_ASSERT(attr != nullptr && attr->pound != nullptr && attr->bracket != nullptr);
  return error_spanned(attr->pound->span, attr->bracket->span, text);
}

Error error_over_variant(const ast::Variant& variant, const char* text) {
  ZX_ASSERT(variant.node != nullptr);
  return error_over(variant.node->range, text);
}

bool is_non_static(const Lifetime& lifetime) {
  ZX_ASSERT(lifetime.ident != nullptr);
  return lifetime.ident->text != "static";
}

// The first field of the list written with `#[source]`, whatever else it carries.
const ast::Field* first_marked_source(const Vec<ast::Field>& fields) {
  for (const ast::Field& field : fields) {
    if (field.attrs.source) return &field;
  }
  return nullptr;
}

}  // namespace

Status check_non_field_attrs(const Attrs& attrs) {
  if (attrs.from) {
    return error_over_attr(attrs.from->attr,
                           "not expected here; the #[from] attribute belongs on a specific field");
  }
  if (attrs.source) {
    return error_over_attr(
        attrs.source->attr,
        "not expected here; the #[source] attribute belongs on a specific field");
  }
  if (attrs.backtrace != nullptr) {
    return error_over_attr(
        attrs.backtrace,
        "not expected here; the #[backtrace] attribute belongs on a specific field");
  }
  if (attrs.transparent) {
    if (attrs.display) {
      return error_over_attr(attrs.display->attr,
                             "cannot have both #[error(transparent)] and a display attribute");
    }
    if (attrs.fmt) {
      return error_over_attr(attrs.fmt->attr,
                             "cannot have both #[error(transparent)] and #[error(fmt = ...)]");
    }
  } else if (attrs.display && attrs.fmt) {
    return error_over_attr(attrs.display->attr,
                           "cannot have both #[error(fmt = ...)] and a format arguments attribute");
  }
  return success();
}

Status check_field_attrs(const Vec<ast::Field>& fields) {
  const ast::Field* from = nullptr;
  const ast::Field* source = nullptr;
  const ast::Field* backtrace = nullptr;
  bool has_backtrace = false;
  for (const ast::Field& field : fields) {
    if (field.attrs.from) {
      if (from != nullptr) {
        return error_over_attr(field.attrs.from->attr, "duplicate #[from] attribute");
      }
      from = &field;
    }
    if (field.attrs.source) {
      if (source != nullptr) {
        return error_over_attr(field.attrs.source->attr, "duplicate #[source] attribute");
      }
      source = &field;
    }
    if (field.attrs.backtrace != nullptr) {
      if (backtrace != nullptr) {
        return error_over_attr(field.attrs.backtrace, "duplicate #[backtrace] attribute");
      }
      backtrace = &field;
      has_backtrace = true;
    }
    if (field.attrs.transparent) {
      return error_over_attr(field.attrs.transparent->attr,
                             "#[error(transparent)] needs to go outside the enum or struct, not on "
                             "an individual field");
    }
    if (field.is_backtrace()) has_backtrace = true;
  }

  if (from != nullptr && source != nullptr && !(from->member == source->member)) {
    return error_over_attr(from->attrs.from->attr,
                           "#[from] is only supported on the source field, not any other field");
  }
  if (from != nullptr) {
    // An explicit #[backtrace] decides alone: on the From field itself it
    // leaves no room for a second field, even one whose type is Backtrace.
    size_t allowed = 1;
    if (backtrace != nullptr) {
      allowed = backtrace->member == from->member ? 1 : 2;
    } else if (has_backtrace) {
      allowed = 2;
    }
    if (fields.size() > allowed) {
      return error_over_attr(from->attrs.from->attr,
                             "deriving From requires no fields other than source and backtrace");
    }
  }
  // A field that is the source only by its name is not checked here.
  const ast::Field* checked = source != nullptr ? source : from;
  if (checked != nullptr && contains_non_static_lifetime(*checked->ty)) {
    return error_over(checked->ty->range,
                      "non-static lifetimes are not allowed in the source of an error, because "
                      "std::error::Error requires the source is dyn Error + 'static");
  }
  return success();
}

// Recursion follows the nesting of type arguments, which the parser caps.
bool contains_non_static_lifetime(const Type& ty) {
  if (const TypePath* path = ty.as_path()) {
    ZX_ASSERT(!path->path.segments.empty());
    const PathArguments& arguments = path->path.segments.back().arguments;
    if (arguments.kind != PathArguments::Kind::AngleBracketed) return false;
    for (const GenericArgument& arg : arguments.args) {
      switch (arg.kind) {
        case GenericArgument::Kind::Lifetime:
          if (is_non_static(arg.lifetime)) return true;
          break;
        case GenericArgument::Kind::Type:
          ZX_ASSERT(arg.ty != nullptr);
          if (contains_non_static_lifetime(*arg.ty)) return true;
          break;
        default:
          break;
      }
    }
    return false;
  }
  if (const TypeReference* reference = ty.as_reference()) {
    return reference->lifetime && is_non_static(*reference->lifetime);
  }
  return false;
}

namespace ast {

Status Input::validate() const {
  if (kind == Kind::Struct) return struct_.validate();
  return enum_.validate();
}

Status Struct::validate() const {
  ZX_CHECK(check_non_field_attrs(attrs));
  if (attrs.transparent) {
    if (fields.size() != 1) {
      return error_over_attr(attrs.transparent->attr,
                             "#[error(transparent)] requires exactly one field");
    }
    if (const Field* marked = first_marked_source(fields)) {
      return error_over_attr(marked->attrs.source->attr,
                             "transparent error struct can't contain #[source]");
    }
  }
  if (attrs.fmt) {
    return error_over_attr(
        attrs.fmt->attr,
        "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own "
        "Display impl");
  }
  ZX_CHECK(check_field_attrs(fields));
  for (const Field& field : fields) ZX_CHECK(field.validate());
  return success();
}

Status Enum::validate() const {
  ZX_CHECK(check_non_field_attrs(attrs));
  const bool display = has_display();
  for (const Variant& variant : variants) {
    ZX_CHECK(variant.validate());
    if (display && !variant.attrs.display && !variant.attrs.transparent && !variant.attrs.fmt) {
      return error_over_variant(variant, "missing #[error(\"...\")] display attribute");
    }
  }
  return success();
}

Status Variant::validate() const {
  ZX_CHECK(check_non_field_attrs(attrs));
  if (attrs.transparent) {
    if (fields.size() != 1) {
      return error_over_variant(*this, "#[error(transparent)] requires exactly one field");
    }
    if (const Field* marked = first_marked_source(fields)) {
      return error_over_attr(marked->attrs.source->attr,
                             "transparent variant can't contain #[source]");
    }
  }
  ZX_CHECK(check_field_attrs(fields));
  for (const Field& field : fields) ZX_CHECK(field.validate());
  return success();
}

Status Field::validate() const {
  constexpr const char* MISPLACED_ERROR_ATTR =
      "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum "
      "variant";
  if (attrs.display) return error_over_attr(attrs.display->attr, MISPLACED_ERROR_ATTR);
  if (attrs.fmt) return error_over_attr(attrs.fmt->attr, MISPLACED_ERROR_ATTR);
  return success();
}

}  // namespace ast
}  // namespace zx
