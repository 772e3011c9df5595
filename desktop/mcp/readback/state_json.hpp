#pragma once
// `state_json` and `selection_json`: the answer of get_state built from the
// events of a state reply: the open scene, camera, pointer, viewport, layer
// rows, active tool, the selection with its inspector model, what the last
// frame drew, and the version stamp.

#include <expected>
#include <span>
#include <string>

#include "base/json/value.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// Needs the first Status, Layers and ToolChanged events (refused in that
// order when missing); "selection" is null without a Selected event.
std::expected<json::Value, std::string> state_json(std::span<const protocol::Event> events,
                                                   const protocol::ProjectVersion& version);
// "values" always holds 84 entries, null for the properties not reported.
json::Value selection_json(const protocol::Selection& selection);
// The five names the read-back knows; every other mode reads "normal".
std::string_view blend_mode_name(domain::BlendMode mode);

}  // namespace florn::mcp::readback
