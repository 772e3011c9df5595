#pragma once
// `PathHandle`: which control point of a segment a point edit addresses —
// the first control, leaving the segment's start anchor, or a cubic's second
// control, arriving at its end anchor.

#include <cstdint>
#include <optional>
#include <string_view>

namespace florn::domain {

enum class PathHandle : std::uint8_t {
  Outgoing,  // "outgoing"
  Incoming,  // "incoming"
};

// The handle named by its control-wire word, compared byte for byte; any
// other text (a capitalised word included) gives none.
[[nodiscard]] std::optional<PathHandle> path_handle_from_wire(std::string_view word);

}  // namespace florn::domain
