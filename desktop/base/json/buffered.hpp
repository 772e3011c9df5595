#pragma once
// `Buffered`: buffered content, a JSON value kept in the order of its source
// with repeated member names kept. A union reader takes its input this way
// while it looks for the tag; flattened records collect the members they do
// not claim in it. Made from a value tree (already in byte order) or from
// JSON text (TextReader::parse_buffered); read through source.hpp.

#include "base/json/value.hpp"

namespace florn::json {

class Buffered {
 public:
  // Null.
  Buffered() = default;
  // Takes a value tree, or content built with Value::object_in_order.
  explicit Buffered(Value root) : root_(std::move(root)) {}

  const Value& root() const { return root_; }
  Value& root() { return root_; }

  // The content as a value tree, kind for kind; where an object repeats a
  // name the later value is kept.
  Value to_value() const;

  bool operator==(const Buffered&) const = default;

 private:
  Value root_;
};

}  // namespace florn::json
