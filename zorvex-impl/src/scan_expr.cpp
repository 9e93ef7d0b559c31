// Steps over one expression without building it: a state machine whose
// states are constant rule tables. In a state the rules are tried in order and
// the first whose test succeeds (consuming what it matched) picks the next
// state. The only memory is the nesting depth: inside `if`, `match`, `while`
// and `for … in`, a brace group after an operand is the construct's body, at
// depth zero it is a struct literal's fields. Every cycle through the tables
// passes a rule that consumes a token, so a scan always ends.
#include "scan_expr.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "syntax.h"

namespace zx {
namespace {

enum class TestKind : uint8_t {
  MatchWord,
  MatchPunct,
  SkipAnyTree,
  SkipBinaryOperator,
  SkipBraceGroup,
  SkipAnyGroup,
  SkipPlainIdent,
  SkipLifetime,
  SkipLiteral,
  SkipBraceGroupWhenNested,
  RequirePath,
  AllowTurbofish,
  RequireType,
  StartsExpression,
  Always,
  AtArgumentEnd,
};

struct ScanTest {
  TestKind kind;
  Str text;  // MatchWord: the word; MatchPunct: the characters

  constexpr ScanTest(TestKind k, Str t = {}) : kind(k), text(t) {}
};

struct ScanRule;

enum class ActionKind : uint8_t { GoTo, Nest, Unnest, Done };

struct ScanAction {
  ActionKind kind;
  const ScanRule* table = nullptr;  // GoTo: the next state
  size_t size = 0;
};

struct ScanRule {
  ScanTest test;
  ScanAction action;
};

template <size_t N>
constexpr ScanAction GoTo(const ScanRule (&table)[N]) {
  return ScanAction{ActionKind::GoTo, table, N};
}
constexpr ScanAction Nest{ActionKind::Nest};
constexpr ScanAction Unnest{ActionKind::Unnest};
constexpr ScanAction Done{ActionKind::Done};

constexpr ScanTest MatchWord(Str word) {
  return {TestKind::MatchWord, word};
}
constexpr ScanTest MatchPunct(Str chars) {
  return {TestKind::MatchPunct, chars};
}

constexpr ScanTest SkipAnyTree{TestKind::SkipAnyTree};
constexpr ScanTest SkipBinaryOperator{TestKind::SkipBinaryOperator};
constexpr ScanTest SkipBraceGroup{TestKind::SkipBraceGroup};
constexpr ScanTest SkipAnyGroup{TestKind::SkipAnyGroup};
constexpr ScanTest SkipPlainIdent{TestKind::SkipPlainIdent};
constexpr ScanTest SkipLifetime{TestKind::SkipLifetime};
constexpr ScanTest SkipLiteral{TestKind::SkipLiteral};
constexpr ScanTest SkipBraceGroupWhenNested{TestKind::SkipBraceGroupWhenNested};
constexpr ScanTest RequirePath{TestKind::RequirePath};
constexpr ScanTest AllowTurbofish{TestKind::AllowTurbofish};
constexpr ScanTest RequireType{TestKind::RequireType};
constexpr ScanTest StartsExpression{TestKind::StartsExpression};
constexpr ScanTest Always{TestKind::Always};
constexpr ScanTest AtArgumentEnd{TestKind::AtArgumentEnd};

// Declared with their sizes first so that tables can refer to each other (and
// to themselves) by address; a definition whose rule count differs from its
// declaration does not compile.
extern const ScanRule INIT[28];
extern const ScanRule POSTFIX[10];
extern const ScanRule ASYNC[3];
extern const ScanRule BLOCK[1];
extern const ScanRule BREAK_LABEL[2];
extern const ScanRule BREAK_VALUE[3];
extern const ScanRule CLOSURE[6];
extern const ScanRule CLOSURE_ARGS[2];
extern const ScanRule CLOSURE_RET[2];
extern const ScanRule CONST[2];
extern const ScanRule CONTINUE[2];
extern const ScanRule DOT[3];
extern const ScanRule FOR[2];
extern const ScanRule IF_ELSE[2];
extern const ScanRule IF_THEN[2];
extern const ScanRule METHOD[1];
extern const ScanRule PATH[4];
extern const ScanRule PATTERN[15];
extern const ScanRule RANGE[6];
extern const ScanRule RAW[3];
extern const ScanRule REFERENCE[3];
extern const ScanRule RETURN[2];

// The four one-rule states, each used from exactly one rule, sit right above
// the table that uses them.

// After `#`: the attribute's brackets.
constinit const ScanRule INIT_ATTRIBUTE[] = {{SkipAnyGroup, GoTo(INIT)}};
// After a label: its colon.
constinit const ScanRule INIT_LABEL[] = {{MatchPunct(":"), GoTo(INIT)}};

constinit const ScanRule INIT[] = {
    {SkipAnyGroup, GoTo(POSTFIX)},
    {MatchWord("async"), GoTo(ASYNC)},
    {MatchWord("break"), GoTo(BREAK_LABEL)},
    {MatchWord("const"), GoTo(CONST)},
    {MatchWord("continue"), GoTo(CONTINUE)},
    {MatchWord("for"), GoTo(FOR)},
    {MatchWord("if"), Nest},
    {MatchWord("let"), GoTo(PATTERN)},
    {MatchWord("loop"), GoTo(BLOCK)},
    {MatchWord("match"), Nest},
    {MatchWord("move"), GoTo(CLOSURE)},
    {MatchWord("return"), GoTo(RETURN)},
    {MatchWord("static"), GoTo(CLOSURE)},
    {MatchWord("unsafe"), GoTo(BLOCK)},
    {MatchWord("while"), Nest},
    {MatchWord("yield"), GoTo(RETURN)},
    {MatchWord("_"), GoTo(POSTFIX)},
    {MatchPunct("!"), GoTo(INIT)},
    {MatchPunct("#"), GoTo(INIT_ATTRIBUTE)},
    {MatchPunct("&"), GoTo(REFERENCE)},
    {MatchPunct("*"), GoTo(INIT)},
    {MatchPunct("-"), GoTo(INIT)},
    {MatchPunct("..="), GoTo(INIT)},
    {MatchPunct(".."), GoTo(RANGE)},
    {MatchPunct("|"), GoTo(CLOSURE_ARGS)},
    {SkipLifetime, GoTo(INIT_LABEL)},
    {SkipLiteral, GoTo(POSTFIX)},
    {RequirePath, GoTo(PATH)},
};

// After `as`: the target type.
constinit const ScanRule POSTFIX_CAST[] = {{RequireType, GoTo(POSTFIX)}};

constinit const ScanRule POSTFIX[] = {
    {MatchWord("as"), GoTo(POSTFIX_CAST)}, {MatchPunct("..="), GoTo(INIT)},
    {MatchPunct(".."), GoTo(RANGE)},       {MatchPunct("."), GoTo(DOT)},
    {MatchPunct("?"), GoTo(POSTFIX)},      {SkipBinaryOperator, GoTo(INIT)},
    {MatchPunct("="), GoTo(INIT)},         {SkipBraceGroupWhenNested, GoTo(IF_THEN)},
    {SkipAnyGroup, GoTo(POSTFIX)},         {AtArgumentEnd, Done},
};

constinit const ScanRule ASYNC[] = {
    {MatchWord("move"), GoTo(ASYNC)},
    {MatchPunct("|"), GoTo(CLOSURE_ARGS)},
    {SkipBraceGroup, GoTo(POSTFIX)},
};

constinit const ScanRule BLOCK[] = {
    {SkipBraceGroup, GoTo(POSTFIX)},
};

constinit const ScanRule BREAK_LABEL[] = {
    {SkipLifetime, GoTo(BREAK_VALUE)},
    {Always, GoTo(BREAK_VALUE)},
};

constinit const ScanRule BREAK_VALUE[] = {
    {SkipBraceGroupWhenNested, GoTo(IF_THEN)},
    {StartsExpression, GoTo(INIT)},
    {Always, GoTo(POSTFIX)},
};

// Closure qualifiers, and the `for<…>` binder in front of a closure.
constinit const ScanRule CLOSURE[] = {
    {MatchWord("async"), GoTo(CLOSURE)},   {MatchWord("move"), GoTo(CLOSURE)},
    {MatchPunct(","), GoTo(CLOSURE)},      {MatchPunct(">"), GoTo(CLOSURE)},
    {MatchPunct("|"), GoTo(CLOSURE_ARGS)}, {SkipLifetime, GoTo(CLOSURE)},
};

// Everything up to the closing `|`, commas included.
constinit const ScanRule CLOSURE_ARGS[] = {
    {MatchPunct("|"), GoTo(CLOSURE_RET)},
    {SkipAnyTree, GoTo(CLOSURE_ARGS)},
};

// After `->`: the return type, then the body must be a block.
constinit const ScanRule CLOSURE_RET_TYPE[] = {{RequireType, GoTo(BLOCK)}};

constinit const ScanRule CLOSURE_RET[] = {
    {MatchPunct("->"), GoTo(CLOSURE_RET_TYPE)},
    {Always, GoTo(INIT)},
};

constinit const ScanRule CONST[] = {
    {MatchPunct("|"), GoTo(CLOSURE_ARGS)},
    {SkipBraceGroup, GoTo(POSTFIX)},
};

constinit const ScanRule CONTINUE[] = {
    {SkipLifetime, GoTo(POSTFIX)},
    {Always, GoTo(POSTFIX)},
};

constinit const ScanRule DOT[] = {
    {MatchWord("await"), GoTo(POSTFIX)},
    {SkipPlainIdent, GoTo(METHOD)},
    {SkipLiteral, GoTo(POSTFIX)},
};

constinit const ScanRule FOR[] = {
    {MatchPunct("<"), GoTo(CLOSURE)},
    {Always, GoTo(PATTERN)},
};

constinit const ScanRule IF_ELSE[] = {
    {MatchWord("if"), GoTo(INIT)},
    {SkipBraceGroup, Unnest},
};

constinit const ScanRule IF_THEN[] = {
    {MatchWord("else"), GoTo(IF_ELSE)},
    {Always, Unnest},
};

constinit const ScanRule METHOD[] = {
    {AllowTurbofish, GoTo(POSTFIX)},
};

constinit const ScanRule PATH[] = {
    {MatchPunct("!="), GoTo(INIT)},
    {MatchPunct("!"), GoTo(INIT)},
    {SkipBraceGroupWhenNested, GoTo(IF_THEN)},
    {Always, GoTo(POSTFIX)},
};

// A pattern after `let`, or after `for` up to `in`.
constinit const ScanRule PATTERN[] = {
    {SkipAnyGroup, GoTo(PATTERN)},
    {MatchWord("box"), GoTo(PATTERN)},
    {MatchWord("in"), Nest},
    {MatchWord("mut"), GoTo(PATTERN)},
    {MatchWord("ref"), GoTo(PATTERN)},
    {MatchWord("_"), GoTo(PATTERN)},
    {MatchPunct("!"), GoTo(PATTERN)},
    {MatchPunct("&"), GoTo(PATTERN)},
    {MatchPunct("..="), GoTo(PATTERN)},
    {MatchPunct(".."), GoTo(PATTERN)},
    {MatchPunct("="), GoTo(INIT)},
    {MatchPunct("@"), GoTo(PATTERN)},
    {MatchPunct("|"), GoTo(PATTERN)},
    {SkipLiteral, GoTo(PATTERN)},
    {RequirePath, GoTo(PATTERN)},
};

constinit const ScanRule RANGE[] = {
    {MatchPunct("..="), GoTo(INIT)}, {MatchPunct(".."), GoTo(RANGE)},
    {MatchPunct("."), GoTo(DOT)},    {SkipBraceGroupWhenNested, GoTo(IF_THEN)},
    {AtArgumentEnd, Done},           {Always, GoTo(INIT)},
};

// After `&raw`.
constinit const ScanRule RAW[] = {
    {MatchWord("const"), GoTo(INIT)},
    {MatchWord("mut"), GoTo(INIT)},
    {Always, GoTo(POSTFIX)},
};

constinit const ScanRule REFERENCE[] = {
    {MatchWord("mut"), GoTo(INIT)},
    {MatchWord("raw"), GoTo(RAW)},
    {Always, GoTo(INIT)},
};

// After `return` or `yield`: the value is optional.
constinit const ScanRule RETURN[] = {
    {StartsExpression, GoTo(INIT)},
    {Always, GoTo(POSTFIX)},
};

// Longer operators first, so that `<<=` is not read as `<` `<=`.
constexpr Str BINARY_OPERATORS[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">",
};

// The punctuation characters in order, every one but the last joint to the
// next; the last one's spacing is not looked at, so `..` also matches the
// start of `..=`.
bool match_punct(ParseStream& input, Str chars) {
  Cursor cursor = input.cursor();
  for (size_t i = 0; i < chars.size(); ++i) {
    auto leaf = cursor.punct();
    if (!leaf || leaf->token->ch != chars[i]) return false;
    if (i + 1 < chars.size() && leaf->token->spacing != Spacing::Joint) return false;
    cursor = leaf->next;
  }
  input.set_cursor(cursor);
  return true;
}

bool match_word(ParseStream& input, Str word) {
  auto leaf = input.cursor().ident();
  if (!leaf || leaf->token->text != word) return false;
  input.set_cursor(leaf->next);
  return true;
}

// The parser's literal rule: a literal token, `true` or `false`, or `-`
// followed by a numeric literal.
bool skip_literal(ParseStream& input) {
  if (!input.peek_lit()) return false;
  return input.parse_lit().ok();
}

bool skip_group(ParseStream& input, bool brace_only) {
  auto tree = input.cursor().token_tree();
  if (!tree || !tree->token->is_group()) return false;
  if (brace_only && tree->token->delimiter != Delimiter::Brace) return false;
  input.set_cursor(tree->next);
  return true;
}

bool peek_punct_except(const ParseStream& input, Str chars, std::initializer_list<Str> longer) {
  if (!input.peek_punct(chars)) return false;
  for (Str other : longer) {
    if (input.peek_punct(other)) return false;
  }
  return true;
}

bool starts_expression(const ParseStream& input) {
  if (auto leaf = input.cursor().ident()) return leaf->token->text != "as";
  if (input.peek_group(Delimiter::Parenthesis) || input.peek_group(Delimiter::Bracket) ||
      input.peek_group(Delimiter::Brace)) {
    return true;
  }
  ParseStream ahead = input;
  if (skip_literal(ahead)) return true;
  return peek_punct_except(input, "!", {"!="}) || peek_punct_except(input, "-", {"-=", "->"}) ||
         peek_punct_except(input, "*", {"*="}) || peek_punct_except(input, "|", {"|="}) ||
         peek_punct_except(input, "&", {"&="}) || input.peek_punct("..") ||
         peek_punct_except(input, "<", {"<=", "<<="}) || input.peek_punct("::") ||
         input.peek_lifetime() || input.peek_punct("#");
}

// The tests that run a rule of the parser: they match whenever the rule
// succeeds, and its error ends the scan.
bool runs_parser_rule(TestKind kind) {
  return kind == TestKind::RequirePath || kind == TestKind::AllowTurbofish ||
         kind == TestKind::RequireType;
}

Status run_parser_rule(const ScanTest& test, ParseStream& input) {
  switch (test.kind) {
    case TestKind::RequirePath: {
      auto path = parse_expr_path(input);
      if (!path.ok()) return zx::move(path).take_error();
      return success();
    }
    case TestKind::AllowTurbofish:
      if (!input.peek_punct("::")) return success();
      return parse_turbofish(input);
    case TestKind::RequireType: {
      auto ty = parse_type_without_plus(input);
      if (!ty.ok()) return zx::move(ty).take_error();
      return success();
    }
    default:
      break;
  }
  ZX_ASSERT(false);
  return success();
}

// Whether any other test matched, having consumed what it matched.
bool run_test(const ScanTest& test, ParseStream& input, size_t depth) {
  switch (test.kind) {
    case TestKind::MatchWord:
      return match_word(input, test.text);
    case TestKind::MatchPunct:
      return match_punct(input, test.text);
    case TestKind::SkipAnyTree: {
      auto tree = input.cursor().token_tree();
      if (!tree) return false;
      input.set_cursor(tree->next);
      return true;
    }
    case TestKind::SkipBinaryOperator:
      for (Str op : BINARY_OPERATORS) {
        if (match_punct(input, op)) return true;
      }
      return false;
    case TestKind::SkipBraceGroup:
      return skip_group(input, true);
    case TestKind::SkipAnyGroup:
      return skip_group(input, false);
    case TestKind::SkipPlainIdent: {
      auto leaf = input.cursor().ident();
      if (!leaf || is_reserved_word(leaf->token->text)) return false;
      input.set_cursor(leaf->next);
      return true;
    }
    case TestKind::SkipLifetime: {
      auto lifetime = input.cursor().lifetime();
      if (!lifetime) return false;
      input.set_cursor(lifetime->next);
      return true;
    }
    case TestKind::SkipLiteral:
      return skip_literal(input);
    case TestKind::SkipBraceGroupWhenNested:
      return depth > 0 && skip_group(input, true);
    case TestKind::RequirePath:
    case TestKind::AllowTurbofish:
    case TestKind::RequireType:
      break;  // run_parser_rule
    case TestKind::StartsExpression:
      return starts_expression(input);
    case TestKind::Always:
      return true;
    case TestKind::AtArgumentEnd:
      return input.is_empty() || input.peek_punct(",");
  }
  return false;
}

}  // namespace

Status scan_expr(ParseStream& input) {
  const ScanRule* table = INIT;
  size_t size = sizeof INIT / sizeof INIT[0];
  size_t depth = 0;
  for (;;) {
    const ScanRule* rule = table;
    const ScanRule* end = table + size;
    for (; rule != end; ++rule) {
      if (runs_parser_rule(rule->test.kind)) {
        ZX_CHECK(run_parser_rule(rule->test, input));
        break;
      }
      if (run_test(rule->test, input, depth)) break;
    }
    if (rule == end) return input.error("unsupported expression");
    switch (rule->action.kind) {
      case ActionKind::GoTo:
        table = rule->action.table;
        size = rule->action.size;
        break;
      case ActionKind::Nest:
        ++depth;
        table = INIT;
        size = sizeof INIT / sizeof INIT[0];
        break;
      case ActionKind::Unnest:
        ZX_ASSERT(depth > 0);
        --depth;
        table = POSTFIX;
        size = sizeof POSTFIX / sizeof POSTFIX[0];
        break;
      case ActionKind::Done:
        if (depth > 0) return input.error("unsupported expression");
        return success();
    }
  }
}

}  // namespace zx
