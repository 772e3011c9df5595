#pragma once
// A value holding a variant of dozens of alternatives builds that variant
// from one alternative out of line, once. Each way the standard variant
// offers (its converting constructor, in_place_type, in_place_index) compiles
// a chain of constructors as deep as the alternative's index in every unit
// that names the alternative, and the converting constructor first weighs
// every alternative against it as well; over tables of cases naming a hundred
// alternatives that was most of a unit's compile. Here a unit compiles only
// the check that a type is an alternative (`AlternativeOf`, `kAlternativeIndex`)
// and a call; the value's own source defines the call with `variant_from`
// (base/variant/variant_from.hpp), which builds every alternative there.
//
//   template <typename T>
//     requires base::AlternativeOf<T, Kind>
//   Value(T alternative) : kind(kind_from(base::kAlternativeIndex<T, Kind>, &alternative)) {}
//   static Kind kind_from(std::size_t index, void* alternative);  // moves from *alternative

#include <cstddef>
#include <type_traits>
#include <variant>

namespace florn::base {

template <typename T, typename Variant>
inline constexpr bool kIsAlternative = false;
template <typename T, typename... Alternatives>
inline constexpr bool kIsAlternative<T, std::variant<Alternatives...>> =
    (std::is_same_v<T, Alternatives> || ...);

// T (without references and const) is exactly one of Variant's alternatives.
template <typename T, typename Variant>
concept AlternativeOf = kIsAlternative<std::remove_cvref_t<T>, Variant>;

// The index of alternative T in Variant (T one of them).
template <typename T, typename Variant>
inline constexpr std::size_t kAlternativeIndex = 0;
template <typename T, typename... Alternatives>
inline constexpr std::size_t kAlternativeIndex<T, std::variant<Alternatives...>> = [] {
  constexpr bool kSame[] = {std::is_same_v<T, Alternatives>...};
  std::size_t index = 0;
  while (!kSame[index]) {
    ++index;
  }
  return index;
}();

}  // namespace florn::base
