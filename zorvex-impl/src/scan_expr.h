// Steps over one Rust expression at the token level, up to the comma that
// ends a format argument or the end of the stream, with constant rule tables.
#pragma once

#include "parse.h"

namespace zx {

Status scan_expr(ParseStream& input);

}  // namespace zx
