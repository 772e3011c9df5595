#pragma once
// `Scene`: one page of a document — a tree of nodes under one root, drawn as
// a flat 2D canvas or as a 3D scene, with its camera and prototype device.
// Its nodes live in an `OrderedNodes`, so copying a scene is cheap and an
// edit copies only what it touches. Every edit either succeeds whole or is
// refused with a `SceneError` and changes nothing. Start with
// `new_with_root`, then the structural edits `insert`, `remove`, `restore`
// and `reparent`; the property setters share `edit_node`.

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error/error.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/node.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/removal.hpp"
#include "domain/scene/scene_camera.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/scene_kind.hpp"
#include "domain/scene/scene_nodes.hpp"
#include "domain/scene/validation_problem.hpp"

namespace florn::domain {

class Scene {
 public:
  // What `set_constraints` replaced: the constraints, and the layout
  // position when a new one was given.
  struct PreviousConstraints {
    Constraints constraints;
    std::optional<LayoutPosition> layout_position;
    friend bool operator==(const PreviousConstraints&, const PreviousConstraints&) = default;
  };

  // A scene of the given parts, taken as they are (readers build scenes
  // this way; validation reports whatever does not hold together).
  Scene(SceneId id, std::string name, SceneKind kind, SceneCamera camera, PrototypeDevice prototype_device, NodeId root,
        OrderedNodes nodes);

  // A new 2D scene with fresh ids, the default prototype device and one
  // node: a root group named "Root" with neutral values.
  [[nodiscard]] static Scene new_with_root(std::string name, SceneCamera camera);

  // ---------------------------------------------------------------- queries

  [[nodiscard]] const SceneId& id() const { return id_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] SceneKind kind() const { return kind_; }
  [[nodiscard]] const SceneCamera& camera() const { return camera_; }
  [[nodiscard]] const PrototypeDevice& prototype_device() const { return prototype_device_; }
  [[nodiscard]] const NodeId& root() const { return root_; }
  [[nodiscard]] const OrderedNodes& nodes() const { return nodes_; }
  // The node container's stamp: renewed by every edit.
  [[nodiscard]] std::uint64_t stamp() const { return nodes_.stamp(); }
  // The node stored under `id`, or null.
  [[nodiscard]] const Node* node(const NodeId& id) const { return nodes_.get(id); }

  // `id` and all its descendants in depth-first pre-order, children in
  // their stacking order. Children missing from the scene are skipped with
  // all below them; a node reached twice (only in a broken tree) is listed
  // once. Empty when `id` is not in the scene.
  [[nodiscard]] std::vector<NodeId> subtree(const NodeId& id) const;

  // The scenes this one draws from, ascending: those scene-instance nodes
  // show and those meshes render as textures. Prototype targets do not
  // count.
  [[nodiscard]] std::set<SceneId> dependencies() const;

  // Pairs (other's node, this one's node) position by position; where both
  // containers are cut alike, chunks the two share are skipped. Both scenes
  // must outlive the pairing.
  [[nodiscard]] OrderedNodes::Beside nodes_beside(const Scene& other) const {
    return nodes_.nodes_beside(other.nodes_);
  }

  // Every reason this scene is unfit to be stored, in check order; empty
  // for a valid scene. Never fails, never changes the scene.
  [[nodiscard]] std::vector<ValidationProblem> validation_problems() const;

  // ------------------------------------------------------- scene-wide writers
  // None of these touches a node, so none renews the stamp.

  // Replaces the name as given (empty allowed); answers the previous one.
  std::string set_name(std::string name) { return std::exchange(name_, std::move(name)); }

  // Refused in a 3D scene, then when `PrototypeDevice::invalid_field` names
  // a field (`InvalidField` both; the device is dropped). Answers the
  // previous device.
  [[nodiscard]] base::Result<PrototypeDevice, SceneError> set_prototype_device(PrototypeDevice device);

  // Gives the node container `stamp` in place of its own, for a copy
  // derived from another scene that stamps itself after its source. The
  // caller answers for the stamp standing for these contents alone.
  void set_stamp(std::uint64_t stamp) { nodes_.set_stamp(stamp); }

  // ------------------------------------------------------- structural edits

  // Stores `node` as a child of `parent` at `index` (clamped: past the end
  // appends). Refused, in this order: a kind the scene's kind does not
  // allow (`KindNotAllowed`), a missing parent (`NodeNotFound`), an id
  // already stored (`DuplicateNode`). In a 2D scene the transform is
  // flattened onto the plane; `children` and every other field are stored
  // as given, `parent` becomes `parent`.
  [[nodiscard]] base::Result<void, SceneError> insert(const NodeId& parent, Node node, std::uint64_t index);

  // `insert` as the root's last child; a missing root is `NodeNotFound`.
  [[nodiscard]] base::Result<void, SceneError> push_root(Node node);

  // Takes `id` and its subtree out and answers what restores them. Refused:
  // the root (`RootNode`), a missing id (`NodeNotFound`), a node without a
  // parent (`RootNode`).
  [[nodiscard]] base::Result<Removal, SceneError> remove(const NodeId& id);

  // Puts a removal's records back as they are and lists the first under the
  // recorded parent at the recorded place (clamped); answers its id. All
  // checks run before any change: an empty record (`RootNode`), a missing
  // parent (`NodeNotFound`), then per record a kind the scene does not
  // allow (`KindNotAllowed`), or an id already stored or repeated in the
  // record (`DuplicateNode`).
  [[nodiscard]] base::Result<NodeId, SceneError> restore(Removal removal);

  // Moves `id` under `new_parent` at `index`, clamped to the new parent's
  // children counted without `id`. Refused: the root (`RootNode`), a
  // missing node or new parent (`NodeNotFound`), a new parent that is the
  // node or lies below it (`WouldCycle`). The transform is kept as it is.
  [[nodiscard]] base::Result<void, SceneError> reparent(const NodeId& id, const NodeId& new_parent,
                                                        std::uint64_t index);

  // ------------------------------------------------------- node setter protocol
  // Every change of one stored node goes through `edit_node`, so the
  // property setters share one lookup, one refusal rule and one stamp rule.

  // The node under `id` when the order and its shard hold it as one record;
  // null otherwise (the node then counts as not in this scene).
  [[nodiscard]] const Node* stored_node(const NodeId& id) const;

  // The node setter protocol. Finds the node (`NodeNotFound` with `id` when
  // not stored), lets `check` (const Node&) -> Result<void, SceneError>
  // refuse with nothing changed, then writes through `change` (Node&) on a
  // writable record, renews the stamp and answers what `change` answered.
  template <typename Check, typename Change>
  requires std::invocable<Check, const Node&> && std::invocable<Change, Node&>
  [[nodiscard]] base::Result<std::invoke_result_t<Change, Node&>, SceneError> edit_node(const NodeId& id, Check&& check,
                                                                                        Change&& change);
  // The same without a check.
  template <typename Change>
  requires std::invocable<Change, Node&>
  [[nodiscard]] base::Result<std::invoke_result_t<Change, Node&>, SceneError> edit_node(const NodeId& id,
                                                                                        Change&& change) {
    return edit_node(
        id, [](const Node&) { return base::Result<void, SceneError>(); }, std::forward<Change>(change));
  }

  // ----------------------------------------------------- edit command setters

  // Writes the constraints and, when given, the layout position; answers
  // what they replaced. A missing node is `NodeNotFound`.
  [[nodiscard]] base::Result<PreviousConstraints, SceneError> set_constraints(
      const NodeId& id, Constraints constraints, std::optional<LayoutPosition> layout_position);

  // Replaces the node's whole payload by `path` (the caller has made sure
  // the node is a path node and kept the old payload). A missing node is
  // `NodeNotFound` and changes nothing.
  [[nodiscard]] base::Result<void, SceneError> replace_path_data(const NodeId& id, Path path);

 private:
  // Whether a walk up from `from` through parents meets `id`; a walk longer
  // than the scene has nodes (a parent cycle) counts as meeting it.
  [[nodiscard]] bool lies_below_or_is(const NodeId& from, const NodeId& id) const;

  SceneId id_;
  std::string name_;
  SceneKind kind_ = SceneKind::TwoD;
  SceneCamera camera_;
  PrototypeDevice prototype_device_;
  NodeId root_;
  OrderedNodes nodes_;
};

// ---------------------------------------------------------------------------

template <typename Check, typename Change>
requires std::invocable<Check, const Node&> && std::invocable<Change, Node&>
    base::Result<std::invoke_result_t<Change, Node&>, SceneError> Scene::edit_node(const NodeId& id, Check&& check,
                                                                                   Change&& change) {
  using Answer = std::invoke_result_t<Change, Node&>;
  const Node* stored = stored_node(id);
  if (stored == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  FLORN_TRY_VOID(std::invoke(std::forward<Check>(check), *stored));
  if constexpr (std::is_void_v<Answer>) {
    nodes_.edit(id, std::forward<Change>(change));
    return {};
  } else {
    return std::move(*nodes_.edit(id, std::forward<Change>(change)));
  }
}

}  // namespace florn::domain
