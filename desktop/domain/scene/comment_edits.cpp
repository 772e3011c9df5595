/*
 * Changes one note through `Scene::edit_node`: each setter hands it a check of the const node,
 * which picks the refusal, and a write that runs once that check has passed. Two setters accept a
 * note of whatever kind; the thread setter insists on a comment. An id that names another kind of
 * node leaves with the `no_own_text` error.
 */
#include "domain/scene/comment_edits.hpp"

#include <utility>

#include "domain/scene/internal/setter_checks.hpp"

namespace florn::domain {

namespace {

base::Result<void, SceneError> require_note(const Node& node) {
  if (node.data.get_if<Note>() != nullptr) return {};
  return std::unexpected(internal::no_own_text(node));
}

base::Result<void, SceneError> require_comment(const Node& node) {
  const Note* note = node.data.get_if<Note>();
  if (note != nullptr && note->kind == NoteKind::Comment) return {};
  return std::unexpected(internal::no_own_text(node));
}

// Dereferences unchecked, so call it only in a write whose check has found a `Note`.
Note& note_of(Node& node) { return *node.data.get_if<Note>(); }

}  // namespace

base::Result<CommentState, SceneError> set_comment_state(Scene& scene, const NodeId& id, CommentState state) {
  return scene.edit_node(id, require_note,
                         [&](Node& node) { return std::exchange(note_of(node).state, state); });
}

base::Result<void, SceneError> set_comment_thread(Scene& scene, const NodeId& id,
                                                  std::vector<CommentMessage> thread) {
  return scene.edit_node(id, require_comment, [&](Node& node) {
    Note& note = note_of(node);
    // Read the first message before the move below empties `thread`.
    note.text = thread.empty() ? std::string() : thread.front().text;
    note.thread = std::move(thread);
  });
}

base::Result<std::string, SceneError> set_note_text(Scene& scene, const NodeId& id, std::string text) {
  FLORN_TRY_VOID(internal::utf8_check(text, "text"));
  return scene.edit_node(id, require_note,
                         [&](Node& node) { return std::exchange(note_of(node).text, std::move(text)); });
}

}  // namespace florn::domain
