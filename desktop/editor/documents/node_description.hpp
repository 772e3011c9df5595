#pragma once
// `describe_node`: the flat record of one node that control replies carry:
// what the node stores, what it draws after styles and overrides
// (`resolved_appearance`), where layout put it, and which style references
// and instance overrides no longer resolve.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/scene/ids.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::domain {
class Document;
class Scene;
}  // namespace florn::domain

namespace florn::renderer::window {

// None when the node is missing from `stored` (the document's scene) or
// from `drawn` (the same scene with styles and overrides applied). `depth`
// is the caller's count of ancestors below the root, copied as given.
[[nodiscard]] std::optional<protocol::NodeView> describe_node(const domain::Document& document,
                                                              const domain::Scene& stored, const domain::Scene& drawn,
                                                              const domain::NodeId& node, std::uint8_t depth);

// The number of `node`'s ancestors strictly between it and the scene's
// root, walked at most as many steps as the scene has nodes and saturating
// at 255; 0 for a node missing from the scene.
[[nodiscard]] std::uint8_t node_depth(const domain::Scene& scene, const domain::NodeId& node);

// The nodes an edit's reply names, in order: a batch's handles, or the node
// of each "node" event of a state reply; none for any other reply.
[[nodiscard]] std::vector<domain::NodeId> reported_nodes(const protocol::Reply& reply);

}  // namespace florn::renderer::window
