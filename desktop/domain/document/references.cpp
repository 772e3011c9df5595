// The cross-scene side of `Document`: which nodes draw which scenes, the
// cycle test every new reference passes, the instance edits that need the
// instanced scenes, and the checks of prototype actions against the
// document.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/document/internal/scene_drawn_by.hpp"
#include "domain/scene/instance_edits.hpp"
#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::domain {

namespace {

// Reasons given when a target exists but cannot serve as a screen. A target that is not found gets
// `MissingInteractionTarget` instead.
constexpr std::string_view kSceneNotAPage = "a 3D scene is object design, not a page";
constexpr std::string_view kOnlyTopLevelFrame = "only a top-level frame is a screen";
constexpr std::string_view kOnlyFrame = "only a frame is a screen";

// The scene-instance edits refuse every other kind with this one refusal.
SceneError not_an_instance(const Node& node) { return internal::property_not_stored(node, "an instanced scene"); }

}  // namespace

// Scans the nodes of every scene on each call, as no index is kept here. There is one entry per
// drawing node, so a holder that draws the scene twice is listed twice, and an unknown id simply
// yields an empty list.
std::vector<SceneReference> Document::references_to(const SceneId& scene) const {
  std::vector<SceneReference> references;
  for (const Scene& holder : scenes_) {
    for (const auto& entry : holder.nodes()) {
      if (internal::scene_drawn_by(*entry.node) == scene) references.push_back(SceneReference{holder.id(), entry.id});
    }
  }
  return references;
}

// Asks whether `host` can be reached from `instanced` by following dependencies, in which case the
// new reference would close a loop. If B draws C and C draws A, then placing B in A walks B, C, A
// and returns true.
bool Document::would_create_cycle(const SceneId& host, const SceneId& instanced) const {
  if (host == instanced) return true;
  std::vector<SceneId> stack{instanced};
  std::set<SceneId> visited;
  while (!stack.empty()) {
    const SceneId id = stack.back();
    stack.pop_back();
    if (id == host) return true;
    // Scenes shared by several others are expanded once, and the walk ends even if the stored
    // references already contain a loop.
    if (!visited.insert(id).second) continue;
    const Scene* found = scene(id);
    // An id with no scene behind it counts as having no dependencies, so callers that care must
    // test existence themselves.
    if (found == nullptr) continue;
    const std::set<SceneId> dependencies = found->dependencies();
    stack.insert(stack.end(), dependencies.begin(), dependencies.end());
  }
  return false;
}

base::Result<void, DocumentError> Document::check_instantiable(const SceneId& host,
                                                               const SceneId& instanced) const {
  // Existence comes first because the cycle test reports no cycle for an unknown `instanced`
  // scene, which would otherwise pass as instantiable.
  if (scene(host) == nullptr) return std::unexpected(DocumentError::UnknownScene{host});
  if (scene(instanced) == nullptr) return std::unexpected(DocumentError::UnknownScene{instanced});
  if (would_create_cycle(host, instanced)) return std::unexpected(DocumentError::InstanceCycle{host, instanced});
  return {};
}

// ---------------------------------------------------------------------------
// Instance edits

base::Result<SceneId, DocumentError> Document::swap_instance(const SceneId& scene_id, const NodeId& node,
                                                             const SceneId& main) {
  // A missing scene and a missing node both end as `NodeNotFound`. The holder is fetched as
  // mutable up front, but nothing is changed until the checks below have passed.
  Scene* holder = scene_mut(scene_id);
  const Node* record = holder != nullptr ? holder->node(node) : nullptr;
  if (record == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  if (record->data.get_if<SceneInstance>() == nullptr) return std::unexpected(not_an_instance(*record));
  if (scene(main) == nullptr) return std::unexpected(DocumentError::UnknownScene{main});
  if (would_create_cycle(scene_id, main)) return std::unexpected(DocumentError::InstanceCycle{scene_id, main});
  // The free function receives only the holder scene, so the checks that need the whole document
  // happen before it. The `domain::` prefix is required: inside this member the bare name would
  // find `Document::swap_instance`.
  FLORN_TRY(SceneId previous, domain::swap_instance(*holder, node, main));
  return previous;
}

// Sets a value on a node inside an instance, addressed by a path through nested instances. The
// path is checked against the scenes drawn at each level before the holder is edited, and the
// previous override, if there was one, is returned.
base::Result<std::optional<OverrideValue>, DocumentError> Document::set_override(const SceneId& scene_id,
                                                                                 const NodeId& node,
                                                                                 std::vector<NodeId> path,
                                                                                 OverrideValue value) {
  Scene* holder = scene_mut(scene_id);
  const Node* record = holder != nullptr ? holder->node(node) : nullptr;
  if (record == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  const auto* instance = record->data.get_if<SceneInstance>();
  if (instance == nullptr) return std::unexpected(not_an_instance(*record));
  // Has to precede `path.back()` below, which is undefined on an empty vector. With no path
  // element to name, the error names the instance.
  if (path.empty()) return std::unexpected(SceneError::NodeNotFound{node});

  // Every element must be a node of the scene the one before it draws; any
  // failure names the path's last element.
  const SceneError unresolved = SceneError::NodeNotFound{path.back()};
  // For a path {a, b}, `a` must be in the scene this instance draws and must itself be an
  // instance; `b` must then be in the scene that `a` draws.
  SceneId current = instance->scene;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Scene* drawn = scene(current);
    const Node* element = drawn != nullptr ? drawn->node(path[i]) : nullptr;
    if (element == nullptr) return std::unexpected(unresolved);
    // The last element may be of any kind, so the loop ends before the test that demands an
    // instance.
    if (i + 1 == path.size()) break;
    const auto* inner = element->data.get_if<SceneInstance>();
    if (inner == nullptr) return std::unexpected(unresolved);
    current = inner->scene;
  }
  FLORN_TRY(std::optional<OverrideValue> previous,
            domain::set_override(*holder, node, std::move(path), std::move(value)));
  return previous;
}

base::Result<std::optional<OverrideValue>, DocumentError> Document::clear_override(const SceneId& scene_id,
                                                                                   const NodeId& node,
                                                                                   const std::vector<NodeId>& path,
                                                                                   OverrideKey key) {
  // Unlike `set_override`, this does not walk the path through the drawn scenes, so a path whose
  // target is gone from them is not refused here. A missing holder is reported as an unknown
  // scene.
  Scene* holder = scene_mut(scene_id);
  if (holder == nullptr) return std::unexpected(DocumentError::UnknownScene{scene_id});
  FLORN_TRY(std::optional<OverrideValue> removed, domain::clear_override(*holder, node, path, key));
  return removed;
}

// ---------------------------------------------------------------------------
// Prototype actions

base::Result<void, DocumentError> Document::check_interaction_target(const SceneId& scene_id, const NodeId& node,
                                                                     const InteractionTarget& target) const {
  const auto invalid = [&](std::string_view reason) {
    return std::unexpected(DocumentError::InvalidInteractionTarget{target, scene_id, node, std::string(reason)});
  };
  // Going back names no scene or node, so there is nothing to look up and even an unknown
  // `scene_id` passes.
  if (std::holds_alternative<InteractionTarget::Back>(target.kind)) return {};
  if (const auto* page = std::get_if<InteractionTarget::Scene>(&target.kind)) {
    const Scene* shown = scene(page->scene);
    if (shown == nullptr) return std::unexpected(DocumentError::MissingInteractionTarget{scene_id, node, target});
    if (shown->kind() == SceneKind::ThreeD) return invalid(kSceneNotAPage);
    return {};
  }
  // `Back` and `Scene` have returned by now. `std::get` throws on any other alternative, so a new
  // kind of target needs its own branch above.
  const auto& artboard = std::get<InteractionTarget::Artboard>(target.kind);
  const Scene* holder = scene(scene_id);
  if (holder == nullptr) return std::unexpected(DocumentError::UnknownScene{scene_id});
  // The artboard is looked up in the scene that holds the interaction, so a frame from another
  // scene counts as missing.
  const Node* screen = holder->node(artboard.node);
  if (screen == nullptr) return std::unexpected(DocumentError::MissingInteractionTarget{scene_id, node, target});
  // Being a frame is not enough: a frame nested in another frame is refused here, before its kind
  // is looked at.
  if (screen->parent != holder->root()) return invalid(kOnlyTopLevelFrame);
  if (screen->data.node_kind() != NodeKind::Frame) return invalid(kOnlyFrame);
  return {};
}

base::Result<void, DocumentError> Document::check_action(const SceneId& scene_id, const NodeId& node,
                                                         const Action& action) const {
  switch (action.action_kind()) {
    case ActionKind::Navigate:
      return check_interaction_target(scene_id, node, std::get<Action::Navigate>(action.kind).to);
    case ActionKind::OpenOverlay: {
      const NodeId overlay = std::get<Action::OpenOverlay>(action.kind).overlay;
      // Wrapping the overlay as an artboard target gives it the same rules as navigation: a
      // top-level frame of this same scene.
      return check_interaction_target(scene_id, node, InteractionTarget{InteractionTarget::Artboard{overlay}});
    }
    case ActionKind::CloseOverlay:
      return {};
    // Looser than an overlay: a node of any kind at any depth will do, as long as it is in the
    // same scene.
    case ActionKind::ScrollTo: {
      const NodeId to = std::get<Action::ScrollTo>(action.kind).to;
      const Scene* holder = scene(scene_id);
      if (holder == nullptr) return std::unexpected(DocumentError::UnknownScene{scene_id});
      if (holder->node(to) == nullptr) {
        return std::unexpected(DocumentError::ScrollTargetOutsideScene{scene_id, node, to});
      }
      return {};
    }
  }
  // Every case above returns. Reaching this point is undefined behaviour, so a new `ActionKind`
  // must get a case in the switch.
  std::unreachable();
}

// Reads the link from the `source` entries of the scene's root node. A nonempty "ref" is required
// before "main" is considered, so "main" alone gives nothing. The id returned is not checked
// against the document, so callers must be ready for a scene that is not there.
std::optional<SceneId> Document::scene_main_ref(const SceneId& scene_id) const {
  const Scene* found = scene(scene_id);
  if (found == nullptr) return std::nullopt;
  const Node* root = found->node(found->root());
  if (root == nullptr) return std::nullopt;
  const auto ref = root->source.find("ref");
  if (ref == root->source.end() || ref->second.empty()) return std::nullopt;
  const auto main = root->source.find("main");
  if (main == root->source.end()) return std::nullopt;
  // The entry is stored as text, and text that does not parse as an id counts as no link.
  const auto id = SceneId::from_str(main->second);
  if (!id) return std::nullopt;
  return *id;
}

}  // namespace florn::domain
