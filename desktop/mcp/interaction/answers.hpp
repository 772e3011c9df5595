#pragma once
// The JSON answers of the interaction tools built from the editor's
// replies: the prototype state (`prototype_answer`) and its parts, and the
// recovery states (`recovery_answer`). Ids are written as 36-character
// lower-case hyphenated texts. The caller adds the "version" stamp.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::mcp::interaction {

// {"scene", "type": "scene"} or {"node", "scene", "type": "artboard"}.
json::Value screen(const protocol::PrototypeScreen& screen);
// One screen object per entry, oldest first.
json::Value back_stack_json(std::span<const protocol::PrototypeScreen> back_stack);
json::Value overlays_json(std::span<const domain::NodeId> overlays);
// {"node", "x", "y"} per scrolled node, in the reply's order; a non-finite
// offset is null.
json::Value scrolls_json(std::span<const std::pair<domain::NodeId, std::array<float, 2>>> scrolls);
// {"duration", "easing", "from"}, or nothing without a running transition.
std::optional<json::Value> transition_json(const std::optional<protocol::ActiveTransition>& transition);
std::optional<std::string> node_handle_text(const std::optional<domain::NodeId>& node);

// {"prototypeRevision": decimal text, "prototypeSession", "state"}: the state
// is {"type": "stopped"}, or the running playback's screens, overlays,
// clock, scrolls, transition and pointer.
json::Value prototype_answer(const protocol::PrototypeSnapshot& snapshot);

// One object per state in the reply's order: "name", "path" and "root"
// (null without a package), "recovery", "savedAtMillis" (null when never
// saved), "scenes", "stale", "writtenAtMillis"; the times as decimal texts.
json::Value recovery_states_json(std::span<const protocol::RecoveryRow> rows);
// {"states": recovery_states_json(rows)}.
json::Value recovery_answer(std::span<const protocol::RecoveryRow> rows);

}  // namespace florn::mcp::interaction
