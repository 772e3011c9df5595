#pragma once
// `PathHandle`: which control point of a segment a point edit addresses —
// the first control, leaving the segment's start anchor, or a cubic's second
// control, arriving at its end anchor. Its control-wire words are parsed by
// `from_wire<PathHandle>` (wire_names.hpp).

#include <cstdint>

namespace florn::domain {

enum class PathHandle : std::uint8_t {
  Outgoing,  // "outgoing"
  Incoming,  // "incoming"
};

}  // namespace florn::domain
