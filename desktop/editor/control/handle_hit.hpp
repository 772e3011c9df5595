#pragma once
// `HandleHit`: which handle of the selected node's box lies under the
// pointer, as the tools and the pointer's cursor (pointer_cursor.hpp) read
// it.

#include <cstdint>

namespace florn::renderer::window {

struct HandleHit {
  enum class Kind : std::uint8_t { None, Resize, Rotate };
  Kind kind = Kind::None;
  // The handle's place on the box: 0, 0.5 or 1 on each axis; for the
  // rotation zone, the corner it lies beyond.
  float u = 0.0F, v = 0.0F;
  bool operator==(const HandleHit&) const = default;
};

}  // namespace florn::renderer::window
