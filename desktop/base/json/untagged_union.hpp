#pragma once
// `UntaggedUnion<T>`: the reader of a union without a tag. Its alternatives
// are tried in order on the same content, each reading it in place as
// buffered content; the first that reads it whole is the result. Refusals of
// the alternatives are dropped: when none fits the refusal is "data did not
// match any variant of untagged enum {name}".
//
//   static const json::UntaggedUnion<Radius> radius{"Radius", {
//       json::alternative<Radius>(&json::read_f64),
//       json::alternative<Radius>(corners_reader),
//   }};
//
// A value tree or buffered content is read where it stands; JSON text is
// buffered once first. An optional union is `json::optional(radius)`, so
// null is absent before any alternative is asked.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/readers.hpp"
#include "base/json/source.hpp"

namespace florn::json {

template <typename T>
using Alternative = std::function<Read<T>(Source&)>;

// An alternative read by `reader`, whose value converts to T.
template <typename T, Reader R>
Alternative<T> alternative(R reader) {
  return [reader = std::move(reader)](Source& in) -> Read<T> {
    auto value = reader(in);
    if (!value) return std::unexpected(std::move(value).error());
    return T(std::move(*value));
  };
}

namespace internal {
// Hands `content` to `attempt` for each alternative in turn, by reference,
// until one succeeds; false when none did.
Status read_untagged(Source& in, const std::string& refusal, std::size_t alternatives,
                     FunctionRef<Status(std::size_t, Source&)> attempt);
}  // namespace internal

template <typename T>
class UntaggedUnion {
 public:
  UntaggedUnion(std::string_view name, std::vector<Alternative<T>> alternatives)
      : data_(std::make_shared<Data>()) {
    data_->refusal = "data did not match any variant of untagged enum " + std::string(name);
    data_->alternatives = std::move(alternatives);
  }

  Read<T> operator()(Source& in) const {
    return internal::read_chosen<T>(
        [&](auto chosen) {
          return internal::read_untagged(in, data_->refusal, data_->alternatives.size(), chosen);
        },
        [&](std::size_t index, Source& content) { return data_->alternatives[index](content); });
  }

 private:
  struct Data {
    std::string refusal;
    std::vector<Alternative<T>> alternatives;
  };
  std::shared_ptr<Data> data_;
};

}  // namespace florn::json
