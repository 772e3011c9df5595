#pragma once
// `Names<E>`: a fixed set of value names (an easing, a stroke cap, a blend
// mode) and their reader. A name is given as a string, or as an object of
// one member whose name is the value name and whose value is null (buffered
// content also takes an empty object there). Integers are never names.
//
//   static const json::Names<Cap> caps{{"butt", Cap::Butt}, {"round", Cap::Round}};
//   json::defaulted("cap", &Stroke::cap, caps)

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/source.hpp"

namespace florn::json {

namespace internal {
// The index of the value name read among `names`, whatever their values' type.
Read<std::size_t> read_name_index(Source& in, std::span<const std::string_view> names);
}  // namespace internal

template <typename E>
class Names {
 public:
  Names(std::initializer_list<std::pair<std::string_view, E>> entries) {
    for (const auto& [name, value] : entries) {
      names_.push_back(name);
      values_.push_back(value);
    }
  }

  std::span<const std::string_view> names() const { return names_; }
  // The wire name of `value`; empty when it is not in the set.
  std::string_view name(E value) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (values_[i] == value) return names_[i];
    }
    return {};
  }
  // The value of the `index`th name; index must be below names().size().
  E value(std::size_t index) const { return values_[index]; }

  Read<E> operator()(Source& in) const {
    auto index = internal::read_name_index(in, names_);
    if (!index) return std::unexpected(std::move(index).error());
    return values_[*index];
  }

 private:
  std::vector<std::string_view> names_;
  std::vector<E> values_;
};

}  // namespace florn::json
