// `Document::prepare_copy` and `prepare_duplicate`: a subtree copied out
// with fresh ids, checked against the target scene before anything is made.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/document/internal/scene_drawn_by.hpp"
#include "domain/scene/internal/plane_transform.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::domain {

namespace {

using IdMap = std::map<NodeId, NodeId>;

// An id without an entry is left as it is. That is what keeps a link to a node outside the copied
// subtree pointing at the original node.
void remap(NodeId& id, const IdMap& fresh) {
  const auto found = fresh.find(id);
  if (found != fresh.end()) id = found->second;
}

// Points the actions that name a node of the copy at that node's copy.
void remap_interactions(std::vector<Interaction>& interactions, const IdMap& fresh) {
  for (Interaction& interaction : interactions) {
    Action& action = interaction.action;
    // The kind reported here has to match the alternative held, since std::get throws on any
    // other.
    switch (action.action_kind()) {
      case ActionKind::Navigate: {
        auto& to = std::get<Action::Navigate>(action.kind).to;
        // Navigate can hold targets other than an artboard; those pass through unchanged.
        if (auto* artboard = std::get_if<InteractionTarget::Artboard>(&to.kind)) remap(artboard->node, fresh);
        break;
      }
      case ActionKind::OpenOverlay:
        remap(std::get<Action::OpenOverlay>(action.kind).overlay, fresh);
        break;
      case ActionKind::CloseOverlay:
        break;
      case ActionKind::ScrollTo:
        remap(std::get<Action::ScrollTo>(action.kind).to, fresh);
        break;
    }
  }
}

}  // namespace

// Changes nothing in the document: the result is a list of finished records plus the place they
// are meant for. Checks run from source to target and the first failure is returned, so a missing
// node is reported even when the target scene is missing as well. The index is handed on as given.
base::Result<PreparedCopy, DocumentError> Document::prepare_copy(const SceneId& source_scene, const NodeId& node,
                                                                  const SceneId& target_scene,
                                                                  const NodeId& parent,
                                                                  std::uint64_t index) const {
  const Scene* source = scene(source_scene);
  if (source == nullptr) return std::unexpected(DocumentError::UnknownScene{source_scene});
  if (node == source->root()) return std::unexpected(SceneError::RootNode{});
  if (source->node(node) == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  const Scene* target = scene(target_scene);
  if (target == nullptr) return std::unexpected(DocumentError::UnknownScene{target_scene});
  if (target->node(parent) == nullptr) return std::unexpected(SceneError::NodeNotFound{parent});

  const std::vector<NodeId> subtree = source->subtree(node);
  // Every node of the subtree is checked, not just the top one, since an instance may sit deep
  // inside a frame. Copying a holder with an instance of B into B itself gives InstanceCycle{B,
  // B}.
  for (const NodeId& id : subtree) {
    const auto drawn = internal::scene_drawn_by(*source->node(id));
    if (!drawn) continue;
    if (scene(*drawn) == nullptr) return std::unexpected(DocumentError::UnknownScene{*drawn});
    if (would_create_cycle(target_scene, *drawn)) {
      return std::unexpected(DocumentError::InstanceCycle{target_scene, *drawn});
    }
  }

  // All ids are assigned before any record is copied, because a record may refer to one that comes
  // later, such as a frame to its children or a link to a following sibling.
  IdMap fresh;
  for (const NodeId& id : subtree) fresh.emplace(id, NodeId::fresh());

  // A 2D scene keeps only the plane part of a transform; copies out of a 3D
  // scene would otherwise carry turns and depths it refuses.
  const bool flatten = source->kind() == SceneKind::ThreeD && target->kind() == SceneKind::TwoD;

  PreparedCopy copy{{}, target_scene, fresh.at(node), parent, index};
  copy.nodes.reserve(subtree.size());
  for (const NodeId& id : subtree) {
    Node record = *source->node(id);
    record.id = fresh.at(id);
    // The old parent lies outside the subtree and has no entry in the map, so the top record is
    // given its new parent directly; the others follow the map.
    if (id == node) {
      record.parent = parent;
    } else if (record.parent) {
      remap(*record.parent, fresh);
    }
    // Ids are replaced in place, which keeps the order of the children.
    for (NodeId& child : record.children) remap(child, fresh);
    remap_interactions(record.interactions, fresh);
    if (flatten) record.transform = internal::flatten_onto_plane(record.transform);
    copy.nodes.push_back(std::move(record));
  }
  return copy;
}

// Finds the node's position among its siblings and leaves the copying to prepare_copy, with the
// same scene as source and target. For the second of three children the position is 1, so the copy
// is meant for index 2.
base::Result<PreparedCopy, DocumentError> Document::prepare_duplicate(const SceneId& scene_id,
                                                                       const NodeId& node) const {
  const Scene* holder = scene(scene_id);
  if (holder == nullptr) return std::unexpected(DocumentError::UnknownScene{scene_id});
  if (node == holder->root()) return std::unexpected(SceneError::RootNode{});
  const Node* record = holder->node(node);
  if (record == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  if (!record->parent) return std::unexpected(SceneError::RootNode{});
  const Node* parent = holder->node(*record->parent);
  if (parent == nullptr) return std::unexpected(SceneError::NodeNotFound{*record->parent});
  const auto at = std::find(parent->children.begin(), parent->children.end(), node);
  // Without this check a node absent from its parent's list would yield an index beyond the end of
  // that list.
  if (at == parent->children.end()) return std::unexpected(SceneError::NodeNotFound{node});
  const auto position = static_cast<std::uint64_t>(at - parent->children.begin());
  return prepare_copy(scene_id, node, scene_id, *record->parent, position + 1);
}

}  // namespace florn::domain
