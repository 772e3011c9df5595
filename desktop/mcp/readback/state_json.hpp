#pragma once
// `write_state` and `write_selection`: the answer of get_state built from
// the events of a state reply: the open scene, camera, pointer, viewport,
// layer rows, active tool, the selection with its inspector model, what the
// last frame drew, and the version stamp. `state_json` and `selection_json`
// are the same forms as values.

#include <expected>
#include <span>
#include <string>

#include "base/json/value.hpp"
#include "mcp/readback/json_out.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// Needs the first Status, Layers and ToolChanged events (refused in that
// order when missing, before anything is written); "selection" is null
// without a Selected event.
std::expected<void, std::string> write_state(JsonOut& out, std::span<const protocol::Event> events,
                                             const protocol::ProjectVersion& version);
std::expected<json::Value, std::string> state_json(std::span<const protocol::Event> events,
                                                   const protocol::ProjectVersion& version);
// "values" always holds 84 entries, null for the properties not reported.
void write_selection(JsonOut& out, const protocol::Selection& selection);
json::Value selection_json(const protocol::Selection& selection);

}  // namespace florn::mcp::readback
