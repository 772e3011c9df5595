#pragma once
// The derived debug description: `FLORN_DESCRIBE_RECORD(Type, a, b, ...)`
// names a record's members once, in declared order, and defines
// `describe(Description&, const Type&)` beside the type, so it is found by
// argument-dependent lookup. Member values are written by `describe_value`:
// numbers, flags and texts as the writer spells them, optionals as
// None/Some(..), lists, pairs, ids by their `debug()` text, and any type
// that has a `describe` of its own.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/text/description.hpp"

namespace florn::base {

// A type that describes itself through a `describe` found by lookup.
template <typename T>
concept SelfDescribing = requires(Description& out, const T& value) { describe(out, value); };

// An identity whose `debug()` is its whole description, "NodeId(…)".
template <typename T>
concept DebugNamed = !SelfDescribing<T> && requires(const T& value) {
  { value.debug() } -> std::convertible_to<std::string>;
};

inline void describe_value(Description& out, bool value) { out.boolean(value); }
inline void describe_value(Description& out, float value) { out.f32(value); }
inline void describe_value(Description& out, double value) { out.f64(value); }
inline void describe_value(Description& out, std::string_view value) { out.string(value); }
inline void describe_value(Description& out, const std::string& value) { out.string(value); }

template <std::integral T>
  requires(!std::same_as<T, bool>)
void describe_value(Description& out, T value) {
  if constexpr (std::is_signed_v<T>) {
    out.integer(static_cast<std::int64_t>(value));
  } else {
    out.unsigned_integer(static_cast<std::uint64_t>(value));
  }
}

template <SelfDescribing T>
void describe_value(Description& out, const T& value) {
  describe(out, value);
}

template <DebugNamed T>
void describe_value(Description& out, const T& value) {
  out.name(value.debug());
}

template <typename T>
void describe_value(Description& out, const std::optional<T>& value);
template <typename T>
void describe_value(Description& out, const std::vector<T>& values);
template <typename A, typename B>
void describe_value(Description& out, const std::pair<A, B>& pair);

template <typename T>
void describe_value(Description& out, const std::optional<T>& value) {
  if (!value) {
    out.none();
    return;
  }
  out.some();
  describe_value(out, *value);
  out.end();
}

template <typename T>
void describe_value(Description& out, const std::vector<T>& values) {
  out.list();
  for (const T& value : values) describe_value(out, value);
  out.end();
}

template <typename A, typename B>
void describe_value(Description& out, const std::pair<A, B>& pair) {
  out.tuple("");
  describe_value(out, pair.first);
  describe_value(out, pair.second);
  out.end();
}

// The whole text of one value in `layout`.
template <typename T>
std::string description_of(const T& value, DescriptionLayout layout = DescriptionLayout::Compact) {
  Description out(layout);
  describe_value(out, value);
  return out.take();
}

}  // namespace florn::base

#define FLORN_DETAIL_DESCRIBE_MEMBER(member) \
  out.field(#member);                        \
  ::florn::base::describe_value(out, value.member);

#define FLORN_DETAIL_DESCRIBE_1(m) FLORN_DETAIL_DESCRIBE_MEMBER(m)
#define FLORN_DETAIL_DESCRIBE_2(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_1(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_3(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_2(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_4(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_3(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_5(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_4(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_6(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_5(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_7(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_6(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_8(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_7(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, name, ...) name
#define FLORN_DETAIL_DESCRIBE_MEMBERS(...)                                                                      \
  FLORN_DETAIL_DESCRIBE_PICK(__VA_ARGS__, FLORN_DETAIL_DESCRIBE_8, FLORN_DETAIL_DESCRIBE_7,                     \
                             FLORN_DETAIL_DESCRIBE_6, FLORN_DETAIL_DESCRIBE_5, FLORN_DETAIL_DESCRIBE_4,         \
                             FLORN_DETAIL_DESCRIBE_3, FLORN_DETAIL_DESCRIBE_2, FLORN_DETAIL_DESCRIBE_1)(__VA_ARGS__)

// Defines `describe` for the record `Type`, written in the record's own
// namespace, with its members (one to eight) in order: "Name { a: …, b: … }".
// `FLORN_DESCRIBE_RECORD` names it as written; `FLORN_DESCRIBE_RECORD_AS`
// gives the name, for a variant's payload such as `ScrollPosition::Sticky`.
#define FLORN_DESCRIBE_RECORD_AS(Type, name, ...)                                         \
  inline void describe(::florn::base::Description& out, const Type& value) {              \
    out.record(name);                                                                     \
    FLORN_DETAIL_DESCRIBE_MEMBERS(__VA_ARGS__)                                            \
    out.end();                                                                            \
  }
#define FLORN_DESCRIBE_RECORD(Type, ...) FLORN_DESCRIBE_RECORD_AS(Type, #Type, __VA_ARGS__)
