#pragma once
// `scalable_bounds`: a node's box as it is drawn, in scene space, for the
// default origin of "scalenodes", and `scale_nodes_command`, the command
// that scales nodes about a point, which "scalenodes" and the Scale tool
// apply.

#include <optional>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::domain {
class Document;
}  // namespace florn::domain

namespace florn::renderer::window {

// The union of the drawn boxes of the node's subtree (the node's own box
// alone when it has one); none when the node or an ancestor is missing or
// nothing in the subtree has a box. Walks are bounded by the node count.
[[nodiscard]] std::optional<domain::Bounds> scalable_bounds(const domain::Scene& drawn, const domain::NodeId& node);

// The command that scales the handles of the document's scene about
// `origin` (re-expressed per handle where drawn and stored placements
// differ), or the refusal.
[[nodiscard]] std::variant<protocol::Reply, domain::command::Command> scale_nodes_command(
    const domain::Document& document, const domain::SceneId& scene, const std::vector<domain::NodeId>& handles,
    float sx, float sy, base::Vec2 origin);

}  // namespace florn::renderer::window
