#pragma once
// The members of a wire value: one struct holding `Variant value`, a variant
// of dozens of alternatives. Its copies, moves and destruction are declared
// here and defined once, beside its codec, because each of them visits every
// alternative: defined inline, every unit that passes a value around compiles
// that whole table again. A value still converts from any of its alternatives,
// so `Request{Command{Command::ZoomFit{}}}` reads as before: an alternative is
// built out of line too (base/variant/alternative.hpp), anything else that
// converts to one goes through the variant's own choice. A value whose
// first alternative is default-constructible says `Type() = default;` itself.

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/variant/alternative.hpp"
#include "base/variant/variant_from.hpp"

#define FLORN_WIRE_VALUE_MEMBERS(Type)                                                       \
  template <class Alternative>                                                               \
    requires ::florn::base::AlternativeOf<Alternative, Variant>                              \
  Type(Alternative&& alternative)                                                            \
      : value(variant_from(::florn::base::kAlternativeIndex<std::remove_cvref_t<Alternative>, \
                                                            Variant>,                         \
                           std::remove_cvref_t<Alternative>(std::forward<Alternative>(alternative)))) {} \
  template <class Alternative>                                                               \
    requires(!::florn::base::AlternativeOf<Alternative, Variant> &&                          \
             !std::same_as<std::remove_cvref_t<Alternative>, Type> &&                        \
             std::constructible_from<Variant, Alternative &&>)                               \
  Type(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}         \
  Type(const Type&);                                                                         \
  Type(Type&&) noexcept(std::is_nothrow_move_constructible_v<Variant>);                      \
  Type& operator=(const Type&);                                                              \
  Type& operator=(Type&&) noexcept(std::is_nothrow_move_assignable_v<Variant>);              \
  ~Type();                                                                                   \
  /* The variant holding alternative `index`, moved from `alternative`. */                   \
  template <class Alternative>                                                               \
  static Variant variant_from(std::size_t index, Alternative&& alternative) {                \
    return variant_from(index, static_cast<void*>(&alternative));                            \
  }                                                                                          \
  static Variant variant_from(std::size_t index, void* alternative)

// In the codec's source file, inside the value's namespace.
#define FLORN_WIRE_VALUE_DEFINITIONS(Type)                                                   \
  Type::Type(const Type&) = default;                                                         \
  Type::Type(Type&&) noexcept(std::is_nothrow_move_constructible_v<Variant>) = default;      \
  Type& Type::operator=(const Type&) = default;                                              \
  Type& Type::operator=(Type&&) noexcept(std::is_nothrow_move_assignable_v<Variant>) = default; \
  Type::~Type() = default;                                                                   \
  Type::Variant Type::variant_from(std::size_t index, void* alternative) {                   \
    return ::florn::base::variant_from<Variant>(index, alternative);                         \
  }                                                                                          \
  static_assert(true)
