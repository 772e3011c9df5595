#pragma once
// `SelectionOperations`: the selection's operations. Replacing the selection (and
// the refresh that follows it), selecting by node ids for control clients and
// from inside the editor, the entry and handle of a node in either kind of
// scene, the 3D gizmo's target, the entered container and the nodes around
// the selection, the canvas hit test, and the actions over every selected
// node as one undo step. Whether a transform drag of the canvas runs it asks
// when it needs to know.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/layout/align.hpp"
#include "domain/scene/ids.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/node_handle.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::import {
class ImportedMeshes;
}  // namespace florn::renderer::import

namespace florn::renderer::window {

class DocumentEdits;

class ProtocolEdits;
struct EditorContext;

// What the 3D gizmo stands on: the centre of the selected nodes' bounds,
// and the axes its handles point along.
struct GizmoTarget {
  base::Vec3 centre;
  std::vector<domain::NodeId> nodes;
  std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
};

// One action over every selected node, as the keyboard and menus ask it.
struct SelectionAction {
  enum class Kind : std::uint8_t { ToggleMask, Duplicate, Group, Ungroup, AutoLayout, Nudge, Align };
  Kind kind = Kind::ToggleMask;
  bool add = false;  // auto layout: add (else remove)
  std::int32_t dx = 0, dy = 0;  // nudge, canvas units
  domain::Align align = domain::Align::Left;
};

class SelectionOperations final : public SelectionChanges {
 public:
  // `transform_dragging` tells whether a transform drag of the canvas runs.
  SelectionOperations(EditorContext& context, const import::ImportedMeshes& meshes, ProtocolEdits& edits, DocumentEdits& document,
                std::function<bool()> transform_dragging);

  // Replaces the selection (nothing when unchanged) and refreshes what
  // depends on it.
  void set_selection(std::vector<domain::NodeId> nodes) override;
  // The node's selection handle in the open scene; none when it is not
  // there or has nothing to select.
  [[nodiscard]] std::optional<NodeHandle> node_handle(const domain::NodeId& node) const override;
  // The gizmo's target for the selection in a 3D scene; none otherwise.
  // Moving and turning go along the world axes; scaling along the first
  // selected node's own axes in the world, each of unit length (none when
  // one of them has shrunk to nothing), the axes its scale stretches.
  [[nodiscard]] std::optional<GizmoTarget> gizmo_target(GizmoMode mode = GizmoMode::Translate) const;
  // Selects the nodes (added after the selection when `add`), in order and
  // without duplicates. The first node that is missing, locked or hidden,
  // or has nothing to select fails the call with its text; the selection
  // is then unchanged.
  [[nodiscard]] std::expected<void, std::string> select_by_ids(const std::vector<domain::NodeId>& ids, bool add);
  // Selects those of the nodes that can be selected, silently skipping the
  // rest; none clears the selection.
  void select_visible_ids(const std::vector<domain::NodeId>& ids);
  // Exactly that node selected, or nothing when it has no entry.
  void select_only(const domain::NodeId& node) override;
  // The node's entry in the open scene; none without an open scene or when
  // the node has nothing to select there.
  [[nodiscard]] std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const override;
  // The entries of the selected nodes that still have one, in order.
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override;
  // The nodes reply describing the selected nodes of the open scene.
  [[nodiscard]] protocol::Reply describe_selection() const;
  // Edits every selected node at once as one undo step; the first
  // refusal rolls the action back and is answered.
  [[nodiscard]] std::expected<void, std::string> apply_selection_action(const SelectionAction& action);
  // `apply_selection_action` as a reply: "ok" or the refusal.
  protocol::Reply selection_action_reply(const SelectionAction& action);

  // The entered container while it is still in the open scene.
  [[nodiscard]] std::optional<domain::NodeId> entered_container() const;
  // The entered container as last set, whether or not it is still there
  // (the edits let go of it, the present window hands it over).
  [[nodiscard]] const std::optional<domain::NodeId>& entered_slot() const { return entered_container_; }
  // The entered container is `container` from now on (none: the top level),
  // as a view put back or a double click says.
  void put_entered_container(std::optional<domain::NodeId> container) { entered_container_ = std::move(container); }
  void leave_entered(const domain::NodeId& node) override {
    if (entered_container_ == node) entered_container_.reset();
  }
  // Leaves the entered container for its parent (none at the top level),
  // selecting the container left.
  void leave_container();
  // The node's children in the open scene; none when it is not there.
  [[nodiscard]] std::optional<std::vector<domain::NodeId>> node_children(const domain::NodeId& node) const;
  // Where new nodes go: the entered container, else the open scene's root.
  [[nodiscard]] domain::NodeId creation_parent() const;
  [[nodiscard]] std::vector<domain::NodeId> selection_parents() const;
  [[nodiscard]] std::vector<domain::NodeId> selection_children() const;
  // The node under a scene point at the scene's top level (or inside the
  // entered container), as a handle.
  [[nodiscard]] std::optional<NodeHandle> canvas_hit(base::Vec2 scene) const;

 private:
  [[nodiscard]] const domain::Scene* open_scene() const;

  EditorContext& context_;
  DocumentSession& session_;
  const import::ImportedMeshes& imported_meshes_;
  ProtocolEdits& edits_;
  DocumentEdits& document_;
  std::function<bool()> transform_dragging_;
  std::optional<domain::NodeId> entered_container_;
};

}  // namespace florn::renderer::window
