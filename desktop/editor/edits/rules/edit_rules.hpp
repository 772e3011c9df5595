#pragma once
// The small rules the edit verbs and the inspector apply over the current
// scene before they build a command: which layout-sized node refuses a
// resize, the order grouped nodes take, the bounds of a path authoring
// request, which selections take corner radii or proportional resizing, and
// how a stroke's dash count grows or shrinks. Each is a pure function; none
// changes the scene.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/geometry/subpath.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window::rules {

// The most dashes a stroke takes.
inline constexpr std::uint64_t kMostDashes = 16;

// "node {id}'s {axis} is {hug|fill} and comes from the layout; …" for the
// first axis (width, then height) that is not fixed; nothing when both are.
[[nodiscard]] std::optional<std::string> layout_size_refusal(const domain::NodeId& id, const domain::Node& node);

// `nodes` stably sorted by their place among the children of the first
// node's parent (the root when it has none, or when the first is missing);
// nodes that are not among those children keep their order and come last.
[[nodiscard]] std::vector<domain::NodeId> grouping_order(const domain::Scene& scene,
                                                         std::span<const domain::NodeId> nodes);

// The shape bounds of a path authoring request: 1 to 64 subpaths, none
// empty, at most 1024 segments in all, every point and the position finite
// and below 1000000 in magnitude, a name of at most 256 characters.
[[nodiscard]] bool path_request_in_bounds(std::span<const domain::Subpath> subpaths, float x, float y,
                                          std::string_view name);

// Corner radii apply when every selected node exists (not null) and is a
// frame, an image or a scene instance.
[[nodiscard]] bool corner_radius_supported(std::span<const domain::Node* const> nodes);

// Proportional resizing applies when every selected node exists, has a
// stored size whose smaller side is above the float epsilon, and is fixed on
// both axes.
[[nodiscard]] bool proportional_resizing_supported(std::span<const domain::Node* const> nodes);

// The dash list cut to `count` or grown with 1.0 entries; nothing above 16.
[[nodiscard]] std::optional<std::vector<float>> resized_dashes(std::vector<float> dashes, std::uint64_t count);

}  // namespace florn::renderer::window::rules
