// Token emission of a parsed message (the expression a Display body
// evaluates to) and of a formatting trait's path. Emission never fails: the
// message was checked and rewritten before it gets here.
#include "attr.h"
#include "quote.h"

namespace zx {

namespace {

constexpr Str TRAIT_NAMES[] = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                               "Pointer", "Binary",  "LowerExp", "UpperExp"};

}  // namespace

void to_tokens(Trait trait, TokenStream& out) {
  Span span = Span::call_site();
  out.puncts("::", span);
  out.ident("core", span);
  out.puncts("::", span);
  out.ident("fmt", span);
  out.puncts("::", span);
  out.ident(TRAIT_NAMES[static_cast<size_t>(trait)], span);
}

TokenStream to_tokens(Trait trait) {
  TokenStream out;
  to_tokens(trait, out);
  return out;
}

void Display::to_tokens(TokenStream& out) const {
  if (formats_itself) {
    // Never called: it exists so that the unconditional_recursion lint
    // fires, at the message, for a message that formats the value itself.
    static const Template kToTokens("#[warn(unconditional_recursion)] fn _fmt() { _fmt() }");
    quote(out, message.span, kToTokens);
  }

  Span call_site = Span::call_site();
  // `args` begins with its own comma, so none goes between it and the message.
  static const Template kToTokens2("::core::write!(__formatter, $message $args)");
  static const Template kToTokens3("__formatter.write_str($message)");
  TokenStream write = needs_formatting
                          ? quote(call_site, kToTokens2, {{"message", message}, {"args", args}})
                          : quote(call_site, kToTokens3, {{"message", message}});
  if (bindings.empty()) {
    out.append(write);
    return;
  }

  TokenStream values;
  TokenStream locals;
  for (const Binding& binding : bindings) {
    values.append(binding.value);
    values.punct(',', Spacing::Alone, call_site);
    locals.append(&binding.local, &binding.local + 1);
    locals.punct(',', Spacing::Alone, call_site);
  }
  static const Template kToTokens4("match ($values) { ($locals) => $write }");
  quote(out, call_site, kToTokens4, {{"values", values}, {"locals", locals}, {"write", write}});
}

}  // namespace zx
