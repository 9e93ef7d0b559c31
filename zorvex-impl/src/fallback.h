// The output for a rejected definition: its compile error followed by
// minimal error-trait and Display implementations, so that the user sees the
// error that matters rather than a cascade of missing-trait errors.
#pragma once

#include "syntax.h"

namespace zx::fallback {

TokenStream expand(const DeriveInput& node, Error error);

}  // namespace zx::fallback
