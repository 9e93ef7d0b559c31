// Spans as small copyable values. A span never points into host memory: it
// names spans the host handed in by number (a base id) and describes derived
// spans (located-at, join) for the host to resolve when tokens go back out.
// Base id 0 is the call site; id i > 0 is the i-th span the host supplied.
#pragma once

#include <cstdint>

namespace zx {

struct Span {
  enum class Kind : uint8_t { Base, LocatedAt, Join };
  Kind kind = Kind::Base;
  // Base: a is the id. LocatedAt: points where a points, resolves names as b.
  // Join: covers a through b; c is used where the host cannot join.
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;

  static constexpr Span call_site() noexcept { return Span{}; }
  static constexpr Span base(uint32_t id) noexcept { return Span{Kind::Base, id, 0, 0}; }

  constexpr bool is_call_site() const noexcept { return kind == Kind::Base && a == 0; }
  // The base id of the place this span points at (for a join, its start).
  constexpr uint32_t location() const noexcept { return a; }
  // The base id whose hygiene this span resolves with.
  constexpr uint32_t resolution() const noexcept {
    switch (kind) {
      case Kind::Base:
        return a;
      case Kind::LocatedAt:
        return b;
      case Kind::Join:
        return c;
    }
    return a;
  }

  friend constexpr bool operator==(const Span&, const Span&) = default;
};

// A span located at `located` but resolved at `resolved`.
constexpr Span located_at(Span located, Span resolved) noexcept {
  uint32_t where = located.kind == Span::Kind::Join ? located.c : located.a;
  return Span{Span::Kind::LocatedAt, where, resolved.resolution(), 0};
}

// The span from `first` to `last`, or `fallback` where joining is unavailable.
constexpr Span join(Span first, Span last, Span fallback) noexcept {
  uint32_t fb = fallback.kind == Span::Kind::Join ? fallback.c : fallback.a;
  return Span{Span::Kind::Join, first.location(), last.kind == Span::Kind::Join ? last.b : last.a,
              fb};
}

}  // namespace zx
