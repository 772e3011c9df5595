// "boolean": sibling paths replaced by one path holding their union,
// subtraction, intersection or exclusion, combined in the parent's space by
// `region::combine_paths`; one batch removes the operands and inserts the
// result where the lowest operand was.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "application/exports/exporter_utilities.hpp"
#include "base/text/unicode.hpp"
#include "domain/geometry/combine_paths.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/region.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;

constexpr char kBoolean2d[] = "a boolean operation combines 2D paths and needs a 2D scene";
constexpr char kOperandCount[] = "a boolean operation takes between 2 and 16 paths; {} were named";
constexpr char kOperandTwice[] = "node {} was named twice; each operand may appear once";
constexpr char kParents[] = "the paths have different parents; move them under one parent first";
constexpr char kOperandPlaced[] =
    "node {} is positioned by its parent's auto layout, so a combined path could not keep its place; clear the "
    "auto layout first";
// The 64 and 1024 are written out here, while the check itself uses kMaxContours and kMaxSegments
// from edit_texts; a change to those limits must be made in this text too.
constexpr char kResultTooLarge[] =
    "the result has {} contours and {} segments, past the 64 and 1024 a path may hold; simplify the operands first";

// kOperandCount spells out these two bounds in words, so it has to change along with them.
constexpr std::size_t kMinOperands = 2;
constexpr std::size_t kMaxOperands = 16;

// These words also serve as the name of the new node when the edit gives none. There is no default
// case, so a value outside the four operations would reach std::unreachable, which is undefined
// behaviour; a new operation needs its own case here.
std::string_view boolean_name(domain::PathOp op) {
  switch (op) {
    case domain::PathOp::Union:
      return "union";
    case domain::PathOp::Subtract:
      return "subtract";
    case domain::PathOp::Intersect:
      return "intersect";
    case domain::PathOp::Exclude:
      return "exclude";
  }
  std::unreachable();
}

// Maps every point of a copy and leaves the input alone. An affine map of a Bezier curve is the
// curve of its mapped points, so moving start, controls and ends is exact and nothing has to be
// flattened.
domain::Subpath mapped_subpath(const base::Affine2& t, const domain::Subpath& subpath) {
  domain::Subpath out = subpath;
  out.start = t.transform_point(subpath.start);
  for (domain::Segment& segment : out.segments) {
    std::visit(
        [&](auto& s) {
          // The branch is chosen at compile time by the fields a segment kind has: two control
          // points, one, or none. The end point is common to all kinds and is mapped after the
          // branch.
          if constexpr (requires { s.control1; }) {
            s.control1 = t.transform_point(s.control1);
            s.control2 = t.transform_point(s.control2);
          } else if constexpr (requires { s.control; }) {
            s.control = t.transform_point(s.control);
          }
          s.to = t.transform_point(s.to);
        },
        segment.kind);
  }
  return out;
}

}  // namespace

// Everything up to the returned batch just reads the scene, so a refusal at any point leaves
// nothing to put back. The cheap checks on scene, name, count and repeats come before the geometry
// is gathered.
EditOutcome execute(const VerbScene& at, E::Boolean& edit) {
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(kBoolean2d);
  if (base::char_count(edit.name) > edit_texts::kMaxNameChars) return protocol::Reply::refused(edit_texts::kNodeName);
  if (edit.nodes.size() < kMinOperands || edit.nodes.size() > kMaxOperands) {
    return refuse(kOperandCount, edit.nodes.size());
  }
  std::set<domain::NodeId> met;
  for (const domain::NodeId& id : edit.nodes) {
    if (!met.insert(id).second) return refuse(kOperandTwice, id);
  }
  const std::shared_ptr<const domain::layout::Resolved> resolved = layout::of(at.scene);
  std::vector<std::vector<domain::Subpath>> operands;
  std::optional<domain::NodeId> parent;
  const domain::Path* first = nullptr;
  for (const domain::NodeId& id : edit.nodes) {
    const domain::Node* node = at.scene.node(id);
    if (node == nullptr) return refuse(edit_texts::kNoNode, id);
    const domain::Path* path = node->data.get_if<domain::Path>();
    if (path == nullptr) return refuse(edit_texts::kNotAPath, id);
    // A node without a parent counts as a child of the root, so every operand has a definite
    // parent to compare and the result has one to be inserted under.
    const domain::NodeId own_parent = node->parent.value_or(at.root());
    if (!parent) parent = own_parent;
    if (*parent != own_parent) return protocol::Reply::refused(kParents);
    const std::optional<domain::layout::ResolvedFrame> frame = resolved->get(id);
    if (frame && frame->placed) return refuse(kOperandPlaced, id);
    // Rotation and scale come from the node's transform, but the position comes from the resolved
    // frame when there is one: e and f are the translation part of the matrix. All operands thus
    // end up in the parent's space, where they can be combined.
    base::Affine2 t = node->transform.to_affine_2d();
    if (frame) {
      t.e = frame->x;
      t.f = frame->y;
    }
    std::vector<domain::Subpath> carried;
    for (const domain::Subpath& subpath : path->subpaths) carried.push_back(mapped_subpath(t, subpath));
    operands.push_back(std::move(carried));
    // The first path named in the edit, not the lowest in the stack, lends its fill and strokes to
    // the result.
    if (first == nullptr) first = path;
  }
  // Operands are handed over in the order the edit names them, whatever their stacking order.
  auto region = domain::region::combine_paths(operands, edit.op);
  if (!region) return protocol::Reply::refused(region.error().message());
  std::vector<domain::Subpath> subpaths = domain::region::to_subpaths(*region);
  std::size_t segments = 0;
  for (const domain::Subpath& subpath : subpaths) segments += subpath.segments.size();
  if (subpaths.size() > edit_texts::kMaxContours || segments > edit_texts::kMaxSegments) return refuse(kResultTooLarge, subpaths.size(), segments);

  domain::Path result;
  result.subpaths = std::move(subpaths);
  result.fill = first->fill;
  result.strokes = first->strokes;
  // Set outright and not copied from the first operand with the fill and strokes, as the contours
  // now come from the region and not from that path.
  result.nonzero = false;
  // The result is placed where its geometry lies, its outline starting at
  // its own origin as every other path's does, so its position reads back
  // as the place it is drawn.
  base::Vec2 place{0.0F, 0.0F};
  // If the bounds begin at 120, 40, every point is shifted by -120, -40 and the node is placed at
  // 120, 40, so the drawing stays where it was. Without finite bounds, as when nothing is left of
  // the shape, place stays at zero and the points are not touched.
  if (const std::optional<domain::Bounds> bounds = result.local_bounds();
      bounds && std::isfinite(bounds->min_x) && std::isfinite(bounds->min_y)) {
    place = {bounds->min_x, bounds->min_y};
    const base::Affine2 to_own{1.0F, 0.0F, 0.0F, 1.0F, -place.x, -place.y};
    for (domain::Subpath& subpath : result.subpaths) subpath = mapped_subpath(to_own, subpath);
  }
  domain::Node node = application::exports::new_node_named(
      edit.name.empty() ? boolean_name(edit.op) : std::string_view(edit.name), domain::NodeData{std::move(result)});
  // The operands' rotation and scale are already worked into the points, so the node starts from a
  // default transform and gets a position only; keeping an operand's transform would apply it
  // twice.
  node.transform = domain::Transform3{};
  node.transform.translation = base::Vec3{place.x, place.y, 0.0F};
  // Read now, because node is moved into the insert command further down.
  const domain::NodeId result_id = node.id;

  const domain::Node* parent_node = at.scene.node(*parent);
  std::vector<std::size_t> positions;
  if (parent_node != nullptr) {
    for (const domain::NodeId& id : edit.nodes) {
      const auto found = std::find(parent_node->children.begin(), parent_node->children.end(), id);
      if (found != parent_node->children.end()) positions.push_back(found - parent_node->children.begin());
    }
  }
  std::sort(positions.begin(), positions.end());
  std::vector<cmd::Command> steps;
  // Removal runs from the highest index to the lowest, so no removal shifts one still to come.
  // With children A, B, C, D and operands B and D, index 3 goes first, then 1, and the result is
  // inserted at 1, giving A, result, C.
  for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
    steps.emplace_back(cmd::RemoveNode{at.id(), parent_node->children[*position]});
  }
  // Nothing below the lowest operand is removed, so its index still holds after the removals.
  const std::uint64_t index = positions.empty() ? 0 : positions.front();
  steps.emplace_back(cmd::InsertNode{at.id(), *parent, index, std::move(node)});
  return EditOutcome(result_id, cmd::Batch(std::move(steps)));
}

}  // namespace florn::renderer::window::verbs
