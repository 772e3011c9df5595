// The comment tool's press: a new comment card at the pointer, numbered
// after the scene's notes and anchored to the node under it, inserted as
// one undo step; its thread then opens for the first reply.

#include "editor/agent/comment_threads.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <spdlog/spdlog.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/screens/playback.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

// True means the press is used up, even when no comment comes of it; false leaves it to other
// handling, as when the tool is not Comment, playback runs or the open scene is 3D.
bool CommentThreads::press_comment_tool(base::Vec2 p) {
  if (window_.tool != protocol::Tool::Comment || playback_.running || !context_.session.open_scene()) {
    return false;
  }
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr || scene->kind() == domain::SceneKind::ThreeD) return false;
  reload_agent_threads();
  // The scene is looked up again because the reload may have changed the document, which would
  // leave the earlier pointer dangling.
  scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr) return true;

  domain::CommentTarget target{std::nullopt, p};
  {
    const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
    if (const std::optional<hit::Hit> found = hit::hit_test(*drawn, p.x, p.y)) {
      const float det = found->transform.determinant();
      // A transform with a zero or non-finite determinant has no usable inverse, so the target
      // keeps the bare scene point. Otherwise the point is stored in the node's own space: for a
      // node moved by (100, 100), a press at (150, 120) is stored as (50, 20).
      if (det != 0.0F && std::isfinite(det)) {
        target.node = found->node;
        target.point = found->transform.inverse().transform_point(p);
      }
    }
  }
  std::uint32_t highest = 0;
  for (const auto& entry : scene->nodes()) {
    if (const auto* note = entry.node->data.get_if<domain::Note>()) highest = std::max(highest, note->number);
  }
  // Notes numbered 1 and 4 give 5, so gaps are not refilled; a scene without notes gives 1. At the
  // type's maximum the number stays put instead of wrapping to 0.
  const std::uint32_t number = highest == std::numeric_limits<std::uint32_t>::max() ? highest : highest + 1;

  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = number;
  note.target = target;
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = "Comment #" + std::to_string(number);
  node.transform.translation = base::Vec3{p.x, p.y, 0.0F};
  node.data = domain::NodeData{std::move(note)};
  // Copied now because the node is moved into the insert command, and the id is still needed to
  // open the thread.
  const domain::NodeId id = node.id;
  const domain::Node* root = scene->node(scene->root());
  const std::uint64_t index = root != nullptr ? root->children.size() : 0;
  auto inserted = document_.apply_command(
      domain::command::InsertNode{*context_.session.open_scene(), scene->root(), index, std::move(node)});
  if (!inserted) {
    spdlog::debug("comment refused reason={}", inserted.error().message());
    return true;
  }
  open_comment(id, false);
  context_.redraw.request_redraw();
  return true;
}

}  // namespace florn::renderer::window
