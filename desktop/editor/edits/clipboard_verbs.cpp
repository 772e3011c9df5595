// "copy", "paste", "duplicate" and "erase": the executor's verbs that manage
// whole nodes. "copy" remembers a node by scene and id (no snapshot, so a
// paste copies the node as it is then); the other three apply their own
// command as one undo step and answer a finished reply.

#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using protocol::Reply;

constexpr char kCopyRoot[] = "the scene root cannot be copied; copy the nodes under it";
constexpr char kNothingCopied[] = "nothing has been copied; copy_node names what a paste inserts";
constexpr char kCopiedGone[] =
    "the copied node {} is no longer in the document; copy something else before pasting";

}  // namespace

protocol::Reply EditVerbs::edit_copy(const domain::NodeId& node) {
  // The pointer is null both when no scene is open and when the open scene's id is not found in
  // the document; either way the answer is the same refusal.
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  if (scene->node(node) == nullptr) return refuse(edit_texts::kNoNode, node);
  // The root is found by the lookup above like any other node, so it needs its own check.
  if (node == scene->root()) return Reply::refused(kCopyRoot);
  // Reached after all checks, so a refused copy leaves the earlier remembered node in place. A
  // successful one replaces it.
  copied_node_ = CopiedNode{scene->id(), node};
  return describe_node_reply(scene->id(), node);
}

// Two scenes may be involved: the one the node was copied from and the open one that receives it.
// The remembered node is not cleared afterwards, so it can be pasted again.
protocol::Reply EditVerbs::edit_paste(const std::optional<domain::NodeId>& parent, std::uint64_t index) {
  if (!copied_node_) return Reply::refused(kNothingCopied);
  const CopiedNode copied = *copied_node_;
  const domain::Scene* source = session_.document().scene(copied.scene);
  // Copying kept ids alone, so the scene or the node may have been erased since; both are looked
  // up again at each paste.
  if (source == nullptr || source->node(copied.node) == nullptr) return refuse(kCopiedGone, copied.node);
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  const domain::SceneId target = scene->id();
  // The copy is prepared against the document first and inserted by a separate command, so a
  // refusal here has changed nothing. Without a parent in the edit, the open scene's root is used.
  auto prepared = session_.document().prepare_copy(copied.scene, copied.node, target, parent.value_or(scene->root()), index);
  if (!prepared) return Reply::refused(edit_texts::refusal(prepared.error(), session_.document(), target));
  // The new root's id is read before prepared is moved into the command, since the reply needs it
  // afterwards.
  const domain::NodeId root = prepared->root;
  auto done = document_.apply_command(cmd::InsertCopy{std::move(*prepared)});
  if (!done) return Reply::refused(edit_texts::refusal(done.error(), session_.document(), target));
  return describe_node_reply(target, root);
}

// Works within the open scene and does not touch copied_node_, so a later paste still inserts what
// was copied before. The node is not looked up here; a refusal for it comes from
// prepare_duplicate's error.
protocol::Reply EditVerbs::edit_duplicate(const domain::NodeId& node) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  const domain::SceneId target = scene->id();
  auto prepared = session_.document().prepare_duplicate(target, node);
  if (!prepared) return Reply::refused(edit_texts::refusal(prepared.error(), session_.document(), target));
  const domain::NodeId root = prepared->root;
  auto done = document_.apply_command(cmd::InsertCopy{std::move(*prepared)});
  if (!done) return Reply::refused(edit_texts::refusal(done.error(), session_.document(), target));
  return describe_node_reply(target, root);
}

protocol::Reply EditVerbs::edit_erase(const domain::NodeId& node) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  if (scene->node(node) == nullptr) return refuse(edit_texts::kNoNode, node);
  // The id is held by value because the scene is looked up again by it once the command has run.
  const domain::SceneId target = scene->id();
  auto done = document_.apply_command(cmd::RemoveNode{target, node});
  if (!done) return Reply::refused(done.error().message());
  // Nothing the window keeps may name the removed subtree.
  scene = session_.document().scene(target);
  // The selection is filtered against the scene as it is after the removal, which drops the erased
  // node and any selected descendant while the others keep their order.
  std::vector<domain::NodeId> kept;
  for (const domain::NodeId& id : session_.selection()) {
    if (scene != nullptr && scene->node(id) != nullptr) kept.push_back(id);
  }
  // The selection is set only if something was dropped, so erasing an unselected node does not
  // count as a selection change.
  if (kept != session_.selection()) selection_.set_selection(std::move(kept));
  canvas_.hover.forget_hover();
  // The node is gone from the document by now; its id is all that is passed on.
  selection_.leave_entered(node);
  context_.redraw.request_redraw();
  spdlog::info("node erased through the control surface node={}", node);
  return Reply{Reply::Ok{}};
}

}  // namespace florn::renderer::window
