#pragma once
// A node's scroll position and a frame's scroll behaviour as control lines
// carry them: written into a body in record order (the behaviour always
// with all four members), read from text, buffered content or a value, and
// the scroll pair of an event's node record, [position, behaviour or null].

#include <optional>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/json/source.hpp"
#include "base/json/writer.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::protocol {

// {"type":"scrollWithParent"}, {"type":"fixed"} or {"type":"sticky",
// "edge":…,"offset":…,"until":…}; a non-finite offset as null.
void write_scroll_position(json::Writer& out, const domain::ScrollPosition& position);
// {"snap":…,"scrollbars":…,"bounce":…,"start":{"type":"top"}} or a start
// {"type":"layer","node":…}.
void write_frame_scroll_behaviour(json::Writer& out, const domain::FrameScrollBehaviour& behaviour);

// The document's scroll position reader: tagged by "type"; a sticky offset
// must be finite and in 0..=10000.
json::Read<domain::ScrollPosition> read_scroll_position(json::Source& in);
// "struct FrameScrollBehaviour": every member optional with the default
// behaviour's value, unknown members refused, the array form
// [snap, scrollbars, bounce, start] cut off anywhere.
json::Read<domain::FrameScrollBehaviour> read_frame_scroll_behaviour(json::Source& in);
// Null gives none.
json::Read<std::optional<domain::FrameScrollBehaviour>> read_optional_frame_scroll_behaviour(json::Source& in);

struct ScrollPair {
  domain::ScrollPosition position{};
  std::optional<domain::FrameScrollBehaviour> behaviour{};
  bool operator==(const ScrollPair&) const = default;
};

// "[" position "," behaviour or null "]".
std::string scroll_pair_to_json(const domain::ScrollPosition& position,
                                const std::optional<domain::FrameScrollBehaviour>& behaviour);
// Exactly two elements ("a tuple of size 2").
[[nodiscard]] base::Result<ScrollPair, json::Error> scroll_pair_from_json(std::string_view text);

}  // namespace florn::protocol
