// Appearance summaries, node depths and the path read-back.

#include "editor/edits/node_readbacks.hpp"

#include <utility>

#include "domain/geometry/finite_points.hpp"
#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/text_payload.hpp"
#include "editor/documents/edit_texts.hpp"

namespace florn::renderer::window {

namespace {

// Two reads that leave the document unchanged: one gathers a node's appearance from whichever
// payload kind it has, the other returns a path's geometry or, in its place, the text of a
// refusal. The path read checks existence, kind, size and finite points in that order before it
// builds anything, and leaves the node's description to the function the caller passes in.
constexpr char kTooManySubpaths[] = "path {} has more than {} subpaths";
constexpr char kTooManySegments[] = "path {} has more than {} segments";
constexpr char kNonFinite[] = "path {} has non-finite geometry";

}  // namespace

AppearanceSummary appearance_summary(const domain::Node& node) {
  AppearanceSummary out;
  out.effects = node.effects;
  out.opacity = node.opacity;
  out.visible = node.visible;
  // The conditions stand apart rather than in one chain because a kind can match several. A frame
  // fills in fills, strokes and corner radii, a path only fills and strokes, an image only strokes
  // and radii. Fields that no condition matches keep their defaults.
  std::visit(
      [&](const auto& payload) {
        using P = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<P, domain::Text>) {
          out.text = payload.content();
          out.spans = payload.spans;
        } else if constexpr (std::is_same_v<P, domain::Note>) {
          out.text = payload.text;
        }
        if constexpr (std::is_same_v<P, domain::Frame> || std::is_same_v<P, domain::Path>) out.fills = payload.fill;
        if constexpr (std::is_same_v<P, domain::Frame> || std::is_same_v<P, domain::Path> ||
                      std::is_same_v<P, domain::Image> || std::is_same_v<P, domain::SceneInstance>) {
          out.strokes = payload.strokes;
        }
        if constexpr (std::is_same_v<P, domain::Frame> || std::is_same_v<P, domain::Image> ||
                      std::is_same_v<P, domain::SceneInstance>) {
          out.corner_radii = payload.corner_radius;
        }
      },
      node.data.kind);
  return out;
}

std::variant<protocol::PathView, std::string> read_path_geometry(const domain::Document& document,
                                                                  const domain::SceneId& scene_id,
                                                                  const domain::NodeId& id,
                                                                  const DescribeNode& describe) {
  const domain::Scene* scene = document.scene(scene_id);
  const domain::Node* node = scene != nullptr ? scene->node(id) : nullptr;
  // A missing scene and a missing node give the same answer.
  if (node == nullptr) return fmt::format(edit_texts::kNoNode, id);
  const auto* path = node->data.get_if<domain::Path>();
  if (path == nullptr) return fmt::format(edit_texts::kNotAPath, id);
  // Checked before the loop, so the loop never walks more subpaths than the limit. A path exactly
  // at the limit passes.
  if (path->subpaths.size() > edit_texts::kMaxContours) {
    return fmt::format(kTooManySubpaths, id, edit_texts::kMaxContours);
  }
  std::size_t segments = 0;
  for (const domain::Subpath& subpath : path->subpaths) {
    segments += subpath.segments.size();
    // The total runs across all subpaths and is tested before the points of the current one are
    // scanned, so an oversized subpath is refused without reading its points.
    if (segments > edit_texts::kMaxSegments) return fmt::format(kTooManySegments, id, edit_texts::kMaxSegments);
    if (!domain::points_finite(subpath)) return fmt::format(kNonFinite, id);
  }
  // Kept in a local so that the scene handed to describe stays alive through the call.
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  protocol::PathView view;
  // The bounds of the stored curves: present exactly when a subpath has a
  // segment, as the record requires (the layout may hold no frame for the
  // node, and a shape's frame is its own size, not its curves').
  if (const std::optional<domain::Bounds> bounds = path->local_bounds()) {
    view.local_bounds = protocol::LocalBounds{bounds->min_x, bounds->min_y, bounds->max_x, bounds->max_y};
  }
  // The node is described from the drawn scene, while its depth is counted in the stored one.
  view.node = describe(*drawn, node_depth(*scene, id));
  // The stored subpaths, the same ones checked above, and not those of the drawn scene.
  view.subpaths = path->subpaths;
  return view;
}

}  // namespace florn::renderer::window
