#pragma once
// `variant_from<Variant>(index, alternative)`: the variant holding its
// alternative `index`, moved from `*alternative`, which is of that
// alternative's type. Called only by the source that defines a value's
// out-of-line construction (base/variant/alternative.hpp): it builds every
// alternative.

#include <cstddef>
#include <utility>
#include <variant>

namespace florn::base {

template <typename Variant>
Variant variant_from(std::size_t index, void* alternative) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    using Make = Variant (*)(void*);
    static constexpr Make kMake[] = {+[](void* from) {
      return Variant(std::in_place_index<I>, std::move(*static_cast<std::variant_alternative_t<I, Variant>*>(from)));
    }...};
    return kMake[index](alternative);
  }(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

}  // namespace florn::base
