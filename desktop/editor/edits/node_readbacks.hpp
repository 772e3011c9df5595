#pragma once
// Node read-backs: `appearance_summary` (one comparable value of a node's
// own appearance, which node descriptions compare) and `read_path_geometry`
// (a path's whole geometry checked against the reply limits, with its
// resolved local bounds and its depth for the node description).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/text.hpp"
#include "editor/documents/node_description.hpp"
#include "protocol/codec/node_record.hpp"

namespace florn::renderer::window {

// The node's own values; nothing comes from styles or themes.
struct AppearanceSummary {
  std::vector<domain::Effect> effects;
  std::string text;  // a text's content, a note's text, else empty
  std::vector<domain::TextSpan> spans;
  std::optional<std::vector<domain::Paint>> fills;     // frames and paths
  std::optional<std::vector<domain::Stroke>> strokes;  // frames, paths, images, instances
  std::optional<domain::CornerRadius> corner_radii;    // frames, images, instances
  float opacity = 1.0F;
  bool visible = true;
  bool operator==(const AppearanceSummary&) const = default;
};

[[nodiscard]] AppearanceSummary appearance_summary(const domain::Node& node);

// Describes the node for the record, given the drawn scene and the depth.
using DescribeNode = std::function<protocol::NodeView(const domain::Scene& drawn, std::uint8_t depth)>;

// The path of the open scene with its description, or the refusal text:
// not in the scene, not a path, more than 64 subpaths, more than 1024
// segments or a coordinate that is not finite (whichever comes first).
[[nodiscard]] std::variant<protocol::PathView, std::string> read_path_geometry(const domain::Document& document,
                                                                                const domain::SceneId& scene,
                                                                                const domain::NodeId& node,
                                                                                const DescribeNode& describe);

}  // namespace florn::renderer::window
