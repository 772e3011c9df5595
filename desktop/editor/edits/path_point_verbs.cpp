// Path point verbs: one anchor, handle or segment of an existing path
// changed by the path editing service, the result held to the path limits
// and stored by one set-path-geometry command.

#include <utility>
#include <vector>

#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;
namespace edit_path = domain::path_edit;

constexpr char kNoPoints[] = "node {} is not a path, so it has no points to edit";
// The second placeholder takes the path service's own message.
constexpr char kServiceRefused[] = "path {}: {}";
constexpr char kPointsTooLarge[] = "path {} would hold {} contours and {} segments, past the {} and {} a path may carry";


// Finds the path, runs `change` on its subpaths and checks the answer.
template <typename Change>
EditOutcome edited(const VerbScene& at, const domain::NodeId& id, Change&& change) {
  // Shared by all the verbs here: the lookup, both refusals, the limits and the command are the
  // same, and only `change` differs. It runs before this returns, so the verbs' lambdas may
  // capture by reference.
  const domain::Node* node = at.scene.node(id);
  if (node == nullptr) return refuse(edit_texts::kNoNode, id);
  const domain::Path* path = node->data.get_if<domain::Path>();
  if (path == nullptr) return refuse(kNoPoints, id);
  // The change sees the stored subpaths through a const span and answers with a new set, so a
  // refusal further down leaves the path as it was.
  edit_path::Edited answer = change(std::span<const domain::Subpath>(path->subpaths));
  if (!answer) return refuse(kServiceRefused, id, answer.error().message());
  std::size_t segments = 0;
  for (const domain::Subpath& subpath : *answer) segments += subpath.segments.size();
  // Counted on the result over all subpaths together, and exactly at a limit still passes. A path
  // already past a limit can be edited only if the edit brings it back within.
  if (answer->size() > edit_texts::kMaxContours || segments > edit_texts::kMaxSegments) {
    return refuse(kPointsTooLarge, id, answer->size(), segments, edit_texts::kMaxContours, edit_texts::kMaxSegments);
  }
  return EditOutcome(id, cmd::SetPathGeometry{at.id(), id, std::move(*answer)});
}

}  // namespace

// Indices and coordinates are passed on unchecked; an error from the service becomes the refusal
// in `edited`.
EditOutcome execute(const VerbScene& at, E::PathPoint& e) {
  return edited(at, e.node, [&](auto s) { return edit_path::move_point(s, e.subpath, e.point, e.x, e.y); });
}

EditOutcome execute(const VerbScene& at, E::PathHandle& e) {
  return edited(at, e.node,
                [&](auto s) { return edit_path::move_handle(s, e.subpath, e.segment, e.handle, e.x, e.y); });
}

EditOutcome execute(const VerbScene& at, E::AddPathPoint& e) {
  return edited(at, e.node, [&](auto s) { return edit_path::add_point(s, e.subpath, e.point, e.x, e.y); });
}

EditOutcome execute(const VerbScene& at, E::DelPathPoint& e) {
  return edited(at, e.node, [&](auto s) { return edit_path::remove_point(s, e.subpath, e.point); });
}

EditOutcome execute(const VerbScene& at, E::SetPointKind& e) {
  return edited(at, e.node, [&](auto s) { return edit_path::set_point_kind(s, e.subpath, e.point, e.smooth); });
}

// The two points are given with a subpath each, so they may name different contours of the same
// path, but never two nodes.
EditOutcome execute(const VerbScene& at, E::ConnectPoints& e) {
  return edited(at, e.node, [&](auto s) {
    return edit_path::connect_points(s, e.first_subpath, e.first_point, e.second_subpath, e.second_point);
  });
}

// The place is given by a segment and a parameter `t` on it, not by coordinates as in
// AddPathPoint.
EditOutcome execute(const VerbScene& at, E::InsertPathPoint& e) {
  return edited(at, e.node, [&](auto s) { return edit_path::insert_at_parameter(s, e.subpath, e.segment, e.t); });
}

}  // namespace florn::renderer::window::verbs
