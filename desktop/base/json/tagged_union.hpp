#pragma once
// `Union<U>`: the reader of an internally tagged union, whose tag is one
// member of the record ("type", or "kind" for a few). Declare it with its
// name and its variants in declaration order:
//
//   static const json::Union<Segment> segment{"Segment", {
//       json::variant<Segment>("line", line_record),    // Record<Line>, named
//                                                       // "Segment::Line" with
//                                                       // {.variant = true}
//       json::unit_variant<Segment>("close", Segment{Close{}}),
//   }, {.tag = "type", .index_tags = true}};
//
// The input must be an object or an array. Object: the tag is read when met
// (so its fault comes before any member's), every other member is buffered;
// array: the first element is the tag, the rest the variant's array form.
// The variant then reads the buffered rest. `index_tags` lets buffered
// content give the tag as the variant's position; value trees and text
// always need the name.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/source.hpp"
#include "base/json/buffered.hpp"

namespace florn::json {

struct UnionOptions {
  std::string_view tag = "type";
  bool index_tags = false;
  NullWord null_word = NullWord::UnitValue;
};

template <typename U>
struct Variant {
  std::string_view name;
  // Reads the buffered rest of the record.
  std::function<Read<U>(Source&)> read;
};

// A variant with members, read by a record and converted to U.
template <typename U, typename V>
Variant<U> variant(std::string_view name, Record<V> record) {
  return {name, [record = std::move(record)](Source& rest) -> Read<U> {
            auto value = record(rest);
            if (!value) return std::unexpected(std::move(value).error());
            return U(std::move(*value));
          }};
}

// A variant whose rest is read by any reader giving U.
template <typename U, Reader R>
Variant<U> variant_with(std::string_view name, R reader) {
  return {name, [reader = std::move(reader)](Source& rest) -> Read<U> { return reader(rest); }};
}

// Reads the rest of a variant without members: any object; an array only
// when empty ("invalid length N, expected 0 elements in sequence").
Status tagged_content_dispatch(Source& rest);

template <typename U>
Variant<U> unit_variant(std::string_view name, U value) {
  return {name, [value = std::move(value)](Source& rest) -> Read<U> {
            if (auto done = tagged_content_dispatch(rest); !done) return std::unexpected(std::move(done).error());
            return value;
          }};
}

// Reads a variant tag: a name of `names`, or (with `index_tags`) a
// non-negative integer below names.size(). Other kinds: "variant identifier".
Read<std::size_t> read_variant_index(Source& in, std::span<const std::string_view> names, bool index_tags);

namespace internal {

struct UnionShape {
  std::string expected;  // "internally tagged enum Segment"
  std::vector<std::string_view> names;
  std::string_view tag;
  bool index_tags = false;
  NullWord null_word = NullWord::UnitValue;
};

// Finds the tag, then hands the variant's index and the rest of the record
// (read as buffered content) to `variant`.
Status read_tagged(Source& in, const UnionShape& shape, FunctionRef<Status(std::size_t, Source&)> variant);

}  // namespace internal

template <typename U>
class Union {
 public:
  Union(std::string_view name, std::vector<Variant<U>> variants, UnionOptions options = {})
      : data_(std::make_shared<Data>()) {
    data_->shape.expected = std::string("internally tagged enum ") + std::string(name);
    for (const Variant<U>& v : variants) data_->shape.names.push_back(v.name);
    data_->shape.tag = options.tag;
    data_->shape.index_tags = options.index_tags;
    data_->shape.null_word = options.null_word;
    data_->variants = std::move(variants);
  }

  std::span<const std::string_view> names() const { return data_->shape.names; }

  Read<U> operator()(Source& in) const {
    return internal::read_chosen<U>(
        [&](auto chosen) { return internal::read_tagged(in, data_->shape, chosen); },
        [&](std::size_t index, Source& rest) { return data_->variants[index].read(rest); });
  }

 private:
  struct Data {
    internal::UnionShape shape;
    std::vector<Variant<U>> variants;
  };
  std::shared_ptr<Data> data_;
};

}  // namespace florn::json
