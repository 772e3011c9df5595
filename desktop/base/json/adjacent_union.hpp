#pragma once
// `AdjacentUnion<U>`: the reader of a union stored as a tag member and a
// content member, {"type": "file", "value": "…"}, or the array of the two.
// The tag is a value name (string, or a one-member object holding null);
// in the array form it must be a string. Any member besides the two is
// refused with the invalid-value message ("\"type\" or \"value\"").
//
//   static const json::AdjacentUnion<LibrarySource> source{"LibrarySource", {
//       json::adjacent_variant<LibrarySource>("builtIn", read_builtin),
//       json::adjacent_variant<LibrarySource>("file", read_file),
//   }};

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/readers.hpp"
#include "base/json/source.hpp"

namespace florn::json {

template <typename U>
struct AdjacentVariant {
  std::string_view name;
  // Reads the content member's value.
  std::function<Read<U>(Source&)> read;
};

// `reader` reads the content; its value converts to U.
template <typename U, Reader R>
AdjacentVariant<U> adjacent_variant(std::string_view name, R reader) {
  return {name, [reader = std::move(reader)](Source& in) -> Read<U> {
            auto value = reader(in);
            if (!value) return std::unexpected(std::move(value).error());
            return U(std::move(*value));
          }};
}

namespace internal {

struct AdjacentShape {
  std::string expected;        // "adjacently tagged enum LibrarySource"
  std::string member_choice;   // "\"type\" or \"value\""
  std::string_view tag;
  std::string_view content;
  std::vector<std::string_view> names;
  NullWord null_word = NullWord::UnitValue;
};

AdjacentShape make_adjacent_shape(std::string_view name, std::string_view tag, std::string_view content,
                                  std::vector<std::string_view> names, NullWord null_word);

Status read_adjacent(Source& in, const AdjacentShape& shape, FunctionRef<Status(std::size_t, Source&)> content);

}  // namespace internal

struct AdjacentOptions {
  std::string_view tag = "type";
  std::string_view content = "value";
  NullWord null_word = NullWord::UnitValue;
};

template <typename U>
class AdjacentUnion {
 public:
  AdjacentUnion(std::string_view name, std::vector<AdjacentVariant<U>> variants, AdjacentOptions options = {})
      : data_(std::make_shared<Data>()) {
    std::vector<std::string_view> names;
    for (const AdjacentVariant<U>& v : variants) names.push_back(v.name);
    data_->shape = internal::make_adjacent_shape(name, options.tag, options.content, std::move(names),
                                                 options.null_word);
    data_->variants = std::move(variants);
  }

  Read<U> operator()(Source& in) const {
    return internal::read_chosen<U>(
        [&](auto chosen) { return internal::read_adjacent(in, data_->shape, chosen); },
        [&](std::size_t index, Source& source) { return data_->variants[index].read(source); });
  }

 private:
  struct Data {
    internal::AdjacentShape shape;
    std::vector<AdjacentVariant<U>> variants;
  };
  std::shared_ptr<Data> data_;
};

}  // namespace florn::json
