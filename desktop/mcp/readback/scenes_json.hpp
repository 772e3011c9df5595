#pragma once
// `scenes_json` (list_scenes) and `capabilities_json` (get_capabilities):
// the scene rows by the index activate_scene takes, and every vocabulary and
// hard limit the editor reports.

#include <optional>
#include <span>

#include "base/json/value.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// "active" and "activeIndex" are null when no row is the active scene;
// "activeHandle" names the active scene whenever the reply does.
json::Value scenes_json(std::span<const protocol::SceneHandleRow> rows, const std::optional<domain::SceneId>& active,
                        const protocol::ProjectVersion& version);
// 40 vocabularies in camel case, "commentTools" and "limits".
json::Value capabilities_json(const protocol::CapabilityReport& report);

}  // namespace florn::mcp::readback
