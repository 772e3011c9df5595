#pragma once
// The parts of the read queries that need no window: the node listing's
// depth-first walk with its cap, the icon search's page, the capability
// report in its wire order and the refusal places of an instance path.
// The queries themselves are `EditorWindow::answer_query` (read_queries.cpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

inline constexpr std::size_t kMaxListedNodes = 500;
inline constexpr std::uint64_t kMaxIconPage = 200;
// The nesting the renderer composites; deeper paths draw nothing.
inline constexpr std::size_t kMaxInstancePath = 2;

struct NodeListing {
  std::vector<protocol::NodeView> rows;
  std::uint64_t left_out = 0;
};

// One node's row at a depth; none leaves the node and its subtree out.
using NodeDescriber =
    std::function<std::optional<protocol::NodeView>(const domain::NodeId& node, std::uint8_t depth)>;

[[nodiscard]] std::uint8_t saturating_depth(std::uint64_t depth);
// Ancestors of `node` below the scene root (0 for the root's children).
[[nodiscard]] std::uint64_t depth_below_root(const domain::Scene& scene, const domain::NodeId& node);

// Depth-first, parents first, in document order: `start` itself when
// `include_start`, else its children, at most 500 rows kept and the rest
// counted. Nothing for a start the scene lacks.
[[nodiscard]] NodeListing describe_subtree(const domain::Scene& drawn, const domain::NodeId& start,
                                           bool include_start, const NodeDescriber& describe);

// The node's row from what the scene record holds alone (identity, tree,
// transform, appearance flags); none for a node the scene lacks.
[[nodiscard]] std::optional<protocol::NodeView> least_node_row(const domain::Scene& scene, const domain::NodeId& id,
                                                               std::uint8_t depth);

// The built-in icons whose names hold `query` (ASCII letters compared in
// lower case): the count of all, and the page from `offset` of at most
// min(limit, 200) names.
[[nodiscard]] protocol::Reply icon_page(std::string_view query, std::uint64_t offset, std::uint64_t limit);

// The fixed capability report as the reply carries it.
[[nodiscard]] protocol::Reply capability_reply();

}  // namespace florn::renderer::window
