#pragma once
// `DocumentEdits`: the calls the other areas make to change the document and
// tell what changed: one command, the gesture family, the fan-out of a
// session's change, document replacement, dirty marking and the journal, and
// the project summaries several replies carry. `DocumentChanges`
// (documents/document_changes.hpp) carries them out.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "application/assets/asset_source.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/step_hint.hpp"
#include "editor/context/mutation_error.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

// Nothing when the document is clean or `discard` is set; otherwise the
// refusal that asks to save first (a replacement of the open document
// meets it).
[[nodiscard]] inline std::optional<std::string> unsaved_changes_refusal(bool dirty, bool discard) {
  if (!dirty || discard) return std::nullopt;
  return "the open document has unsaved changes; save it first, or pass discard to throw them away";
}

class DocumentEdits {
 public:
  // One scene command as one undo step, or part of the open gesture.
  [[nodiscard]] virtual std::expected<void, MutationError> apply_command(domain::command::Command command) = 0;
  // What keeps the session from changing the document now (a committing
  // save, playback, a gizmo drag).
  [[nodiscard]] virtual SessionLocks session_locks() const = 0;
  // Gestures: one undo step from begin to commit; abort restores. Both
  // close the gesture even when they fail.
  [[nodiscard]] virtual std::expected<void, MutationError> begin_gesture() = 0;
  [[nodiscard]] virtual std::expected<void, MutationError> commit_gesture() = 0;
  [[nodiscard]] virtual std::expected<void, MutationError> abort_gesture() = 0;
  // Aborts the open gesture, if any; a failure is logged.
  virtual void abandon_gesture() = 0;
  // Rolls the open gesture's previews back and empties it, leaving it open
  // (a drag that recomputes its commands from its origin).
  [[nodiscard]] virtual std::expected<void, MutationError> restart_gesture_previews() = 0;
  // The one fan-out of a session's change, with the hint of the step that
  // made it. An empty change does nothing.
  virtual void document_changed(const DocumentChange& change, std::optional<StepHint> hint = std::nullopt) = 0;
  // The refresh of a document changed in place.
  virtual void document_changed() = 0;
  // The selection, the entered pan and drags, the caret, the scene
  // navigation and text entry of a newly shown document or scene are reset.
  virtual void reset_interaction_state() = 0;
  // Installs another document (opened, created, imported or adopted).
  [[nodiscard]] virtual std::expected<void, MutationError> replace_document(
      domain::Document document, std::optional<application::documents::PackageLocator> package,
      std::shared_ptr<const application::assets::AssetSource> assets) = 0;
  // The synchronous "new" request: a new project with one 2D scene
  // "Scene 1"; refused while unsaved changes would be lost without `discard`.
  [[nodiscard]] virtual protocol::Reply new_document(bool discard, const std::string& name) = 0;
  // Marks the document dirty and tells the journal.
  virtual void mark_dirty() = 0;
  virtual void journal_document() = 0;
  // The project summary several replies carry.
  [[nodiscard]] virtual protocol::Reply project_context() const = 0;
  // The identity event: the package's last component ("Untitled" without
  // one) and the workspace.
  [[nodiscard]] virtual protocol::Event::ProjectIdentity project_identity() const = 0;

 protected:
  ~DocumentEdits() = default;
};

}  // namespace florn::renderer::window
