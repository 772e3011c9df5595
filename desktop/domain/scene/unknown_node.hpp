#pragma once
// `UnknownNode`: the payload of a node whose stored "type" this version does
// not know. It is kept exactly as read so that saving writes it back
// unchanged; nothing in the model edits it. Layout and scaling read its size
// through `UnknownNode::stored_size`.

#include <string>

#include "base/json/value.hpp"
#include "base/math/vec2.hpp"

namespace florn::domain {

struct UnknownNode {
  std::string type_name;  // the stored "type", any text (the empty one included)
  json::Value payload;    // the stored payload object

  // The payload's member "size" when it is an array of exactly two numbers
  // that, as f32, are finite and not below zero (x the width, y the height);
  // 0 by 0 in every other case.
  [[nodiscard]] base::Vec2 stored_size() const;

  // Equal type names and equal payloads; numbers compare by kind and value,
  // so 1 and 1.0 differ.
  friend bool operator==(const UnknownNode&, const UnknownNode&) = default;
};

}  // namespace florn::domain
