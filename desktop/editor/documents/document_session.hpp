#pragma once
// `DocumentSession`: the open document and everything that says what it is
// and how it got there: the open scene, the selection, the history and the
// open gesture, the revision, the dirty and recovered flags, the package and
// project identity, and when the recovery journal is due. Every operation
// that changes it answers one `DocumentChange`, which the window fans out
// to what derives from the document; the session itself posts nothing and
// draws nothing. Start at `apply_command` and the gesture family.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history.hpp"
#include "domain/scene/ids.hpp"
#include "editor/documents/outline_stamps.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/events/operation_context.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::infrastructure::storage {
class PackageSizeGauge;
}  // namespace florn::infrastructure::storage

namespace florn::renderer::window {


// Whether the recovery journal has to be told about the document.
enum class JournalState : std::uint8_t { Idle, Pending, Reset };

// An open gesture: the document before it (commit and abort put it back,
// which undoes every preview at once) and the commands previewed since, in
// order, which its commit records as one undo step.
struct OpenGesture {
  domain::Document before;
  std::vector<domain::command::Command> commands;
};

// The nodes a transform drag holds, in the order held, each where its
// press found it (none for a node the scene did not have).
struct DragPreview {
  domain::SceneId scene;
  std::vector<std::pair<domain::NodeId, std::optional<domain::Transform3>>> press;
};

// Where the open scene stood before a change: whether it was among the
// document's scenes, and at which index.
struct SceneNote {
  bool present = false;
  std::size_t index = 0;
};

// What one operation of the session changed, for the window to fan out
// once. An empty record changes nothing.
struct DocumentChange {
  // The document, its scenes or outlines moved: everything read from it is
  // refreshed.
  bool document = false;
  // Marked dirty: the journal is told at once, before anything else.
  bool dirtied = false;
  // The open scene is another one, or none: the per-scene view state
  // (interaction, orbit camera, 3D draw list) is reset.
  bool scene_view_reset = false;
  // The open scene now stands at this index ("scene" is posted).
  std::optional<std::size_t> scene_activated;
  // The selection is another list.
  bool selection = false;
  // The journal is told after the refresh (a gesture closed).
  bool journal = false;

  // Adds what `later` changed; an activation of the later one wins.
  void merge(const DocumentChange& later);
  [[nodiscard]] bool empty() const { return *this == DocumentChange{}; }
  bool operator==(const DocumentChange&) const = default;
};

// What the window holds that keeps the document from changing.
struct SessionLocks {
  bool save_committing = false;
  bool playback = false;
  bool gizmo_drag = false;
};

class DocumentSession {
 public:
  // What the journal should be sent next.
  enum class JournalStep : std::uint8_t { None, Release, Record };

  // `document` open at its first 2D scene (none without one), an empty
  // history of `history_limit` steps, a new project id. `clock` dates the
  // journal's deadline and must outlive the session.
  DocumentSession(domain::Document document, const EditorClock& clock, std::uint64_t history_limit = 200);

  // ---------------------------------------------------------- queries
  // The document; it changes only through the operations below.
  [[nodiscard]] const domain::Document& document() const { return document_; }
  [[nodiscard]] const std::optional<domain::SceneId>& open_scene() const { return open_scene_; }
  // The open scene's index in the document; none when no scene is open.
  [[nodiscard]] std::optional<std::size_t> open_scene_index() const;
  // The open scene; none when no scene is open or it is not in the document.
  [[nodiscard]] const domain::Scene* open_scene_ptr() const;
  [[nodiscard]] SceneNote note_open_scene() const;
  [[nodiscard]] const std::vector<domain::NodeId>& selection() const { return selection_; }
  [[nodiscard]] std::uint64_t revision() const { return revision_; }
  [[nodiscard]] bool revision_exhausted() const;
  [[nodiscard]] bool dirty() const { return dirty_; }
  [[nodiscard]] bool recovered() const { return recovered_; }
  [[nodiscard]] const std::optional<application::documents::PackageLocator>& package() const { return package_; }
  // Whether the document was read from (or saved to) storage.
  [[nodiscard]] bool from_storage() const { return from_storage_; }
  [[nodiscard]] const base::Uuid& project_id() const { return project_id_; }
  // The project a piece of work is asked for, and the version a control
  // request quotes: both the project id, the document id and the revision.
  [[nodiscard]] OperationContext operation_context() const {
    return OperationContext{project_id_, document_.id(), revision_};
  }
  [[nodiscard]] protocol::ProjectVersion project_version() const {
    return protocol::ProjectVersion{project_id_, document_.id(), revision_};
  }
  [[nodiscard]] const domain::command::History& history() const { return history_; }
  [[nodiscard]] const std::optional<OpenGesture>& gesture() const { return gesture_; }
  [[nodiscard]] const OutlineStamps& outline_stamps() const { return outline_stamps_; }
  [[nodiscard]] JournalState journal_state() const { return journal_state_; }
  [[nodiscard]] const std::optional<Instant>& journal_deadline() const { return journal_deadline_; }
  // The first 2D scene, else the first scene; none without scenes.
  [[nodiscard]] std::optional<domain::SceneId> first_2d_or_first_scene() const;

  // ---------------------------------------------------------- commands
  // One scene command as one undo step, or as a preview of the open
  // gesture (no history entry, not dirty). Refused during a save commit and
  // when the revision is exhausted (one below that while a gesture is open,
  // so its commit finds one left), and a step after which the document
  // could not be saved within the write limit; a refused command changes
  // nothing.
  [[nodiscard]] std::expected<DocumentChange, MutationError> apply_command(domain::command::Command command,
                                                                           SessionLocks locks);
  // The newest step undone or redone; none when there is none. Nodes the
  // step took away leave the selection. A refused revert loses the entry.
  [[nodiscard]] std::expected<std::optional<DocumentChange>, MutationError> undo(SessionLocks locks);
  [[nodiscard]] std::expected<std::optional<DocumentChange>, MutationError> redo(SessionLocks locks);

  // ---------------------------------------------------------- gestures
  // Checks in order: a gesture open, a save commit, playback, a gizmo drag.
  [[nodiscard]] std::expected<void, MutationError> begin_gesture(SessionLocks locks);
  // Commit records the previews as one step (refused, with the previews
  // rolled back, when the document could then not be saved within the
  // write limit); abort puts the document back. Both close the gesture even
  // when they fail, and record in `change` what must be refreshed either
  // way.
  [[nodiscard]] std::expected<void, MutationError> commit_gesture(DocumentChange& change);
  [[nodiscard]] std::expected<void, MutationError> abort_gesture(DocumentChange& change);
  // Rolls the previews back and empties the gesture, leaving it open.
  [[nodiscard]] std::expected<void, MutationError> restart_gesture_previews(DocumentChange& change);

  // ----------------------------------------------------- drag previews
  // A transform drag (the selection moved, scaled or turned with the
  // select tool, or a gizmo handle) shows each step on the document at
  // once and is recorded as one step at its release. While its preview is
  // held every other change is refused as during a gizmo drag, so no step
  // can take a preview for the document it started from; the revision
  // stays where the press found it (a drag held under control is bound to
  // that version) and the journal waits.
  // Holds `nodes` of `scene` from their transforms now; refused while a
  // gesture or another preview is open or a save commits.
  [[nodiscard]] std::expected<void, MutationError> hold_drag_preview(domain::SceneId scene,
                                                                     std::span<const domain::NodeId> nodes,
                                                                     SessionLocks locks);
  [[nodiscard]] bool drag_preview_held() const { return drag_preview_.has_value(); }
  // Shows `transform` on the `held`th node of the hold (counted in the
  // order held); refused without a held preview and by the scene. False,
  // changing nothing, past the nodes held or for one the press did not
  // find: the release puts back only what it holds.
  [[nodiscard]] std::expected<bool, MutationError> preview_transform(std::size_t held,
                                                                     const domain::Transform3& transform);
  // Lets the held preview go: each held node is put back where the press
  // found it, and the moves that take the nodes the drag moved to where
  // its last preview showed them come back in the order held, for the
  // caller to record as one step (none when nothing moved, or without a
  // held preview). A node the scene refuses to put back stops it there,
  // the refusal returned and nothing to record.
  [[nodiscard]] std::expected<std::vector<domain::command::Command>, MutationError> release_drag_preview();

  // ---------------------------------------------- a step made of members
  // A step whose members land one at a time, so that each is translated
  // against the document with the earlier ones applied. Outside a gesture
  // each member is recorded as it lands and the reversals become the one
  // step: every member is applied once and no copy of the document is
  // kept. Opening notes the open scene's outline.
  void open_members();
  // Applies and records one member; the history's refusal leaves the
  // document as it was before this member.
  [[nodiscard]] std::expected<void, MutationError> record_member(domain::command::Command command);
  // The members as one undo step, with the guards of `apply_command`; the
  // members are taken back when one refuses.
  [[nodiscard]] std::expected<DocumentChange, MutationError> close_members(SessionLocks locks);
  // Takes the members back, newest first, as undoing them would.
  void take_back_members();
  // Inside a gesture, members are tried instead: applied so that the next
  // is translated against them, then put back whole by `end_trial` (a copy
  // of the document is kept meanwhile; copies share every scene's nodes)
  // before the caller applies them as one command.
  void open_trial();
  [[nodiscard]] std::expected<void, MutationError> try_member(domain::command::Command command);
  void end_trial();

  // ----------------------------------------------- writes past the history
  // A comment thread written outside the undo history (a reply a person
  // sent an agent, an agent's turn mirrored into its note): a new revision
  // and dirty, the change to fan out; none when the note cannot take it.
  // A re-keyed thread (its messages now naming the turns that answer them)
  // moves neither: it reads the same.
  enum class ThreadWrite : std::uint8_t { Change, Rekey };
  [[nodiscard]] std::optional<DocumentChange> put_comment_thread(domain::SceneId scene, domain::NodeId note,
                                                                 std::vector<domain::CommentMessage> thread,
                                                                 ThreadWrite write = ThreadWrite::Change);
  // With a gesture open, takes the newest undo step back into it: the step
  // is undone and the gesture starts from the document before it, so the
  // commands recorded again in the gesture make one step with its own. A
  // new revision and dirty when a step was undone (the change to fan out);
  // none when there was none. Refused without a gesture, with the
  // revision exhausted, and by the history.
  [[nodiscard]] std::expected<std::optional<DocumentChange>, MutationError> take_last_step_into_gesture();

  // The transforms a client's abandoned drag replaced, put back: a change
  // like any edit (a new revision, dirty, journalled) that no undo step
  // records. Each node the scene refuses is left as it is and named with
  // the refusal in `refused`.
  struct TransformsPutBack {
    DocumentChange change;
    std::vector<std::pair<domain::NodeId, MutationError>> refused;
  };
  [[nodiscard]] TransformsPutBack put_back_transforms(
      domain::SceneId scene, std::span<const std::pair<domain::NodeId, domain::Transform3>> transforms);

  // ------------------------------------------------------- replacement
  // Installs another document at its first 2D scene (else its first) with a
  // fresh history, no selection, clean, and the journal to be reset; the
  // caller resets the view. Refused with a
  // gesture open, during playback or a save commit, with the revision
  // exhausted, or when the document could not be saved within the write
  // limit.
  [[nodiscard]] std::expected<DocumentChange, MutationError> replace_document(
      domain::Document document, std::optional<application::documents::PackageLocator> package, SessionLocks locks);
  // The document reached `package` on disk: it is stored there, clean, and
  // the journal is reset. The caller checked the revision.
  void saved_to(application::documents::PackageLocator package);

  // ---------------------------------------------------------- selection
  // Records a selection change only when the list differs.
  [[nodiscard]] DocumentChange set_selection(std::vector<domain::NodeId> nodes);
  // Replaces the selection without a change record: the caller refreshes.
  void put_selection(std::vector<domain::NodeId> nodes);
  // Drops selected nodes not in the open scene (all without one).
  void drop_gone_selection();
  // Opens the scene at `index` (which the caller checked) with no selection.
  void open_scene_at(std::size_t index);
  // Opens `scene` as it is noted, for a view put back as it was.
  void put_open_scene(std::optional<domain::SceneId> scene);
  // Keeps the open scene valid after a change, given where it stood before:
  // one that moved is activated where it is now; one that is gone gives way
  // to its neighbour (the first scene without a note) with the per-scene
  // view reset and no selection.
  [[nodiscard]] DocumentChange settle_open_scene(SceneNote before);
  // The same, with the open scene's last known place as the note.
  [[nodiscard]] DocumentChange settle_open_scene();

  // The refusal of the document as it stands when its files could not be
  // written within the write limit, for the caller to take back the step
  // that led here; none when they can. Measures only what changed since the
  // last measure.
  [[nodiscard]] std::optional<MutationError> past_write_limit();

  // ------------------------------------------------- revision and journal
  // One more revision; the caller checked it is not exhausted.
  void advance_revision();
  // Unsaved changes, the journal pending and due a second from now unless
  // a deadline is already set.
  [[nodiscard]] DocumentChange mark_dirty();
  // No unsaved changes; the journal is to be reset.
  void mark_clean();
  // The document was adopted from the recovery journal.
  void mark_recovered() { recovered_ = true; }
  // What the journal is sent at `now` (its state moves on accordingly):
  // nothing while a gesture or a drag preview is open, idle or before the
  // deadline.
  [[nodiscard]] JournalStep take_journal_step(Instant now);

  // Counts on from `revision`, as a session put back where it stood would;
  // a test places it by the last revision to reach exhaustion.
  void put_revision(std::uint64_t revision) { revision_ = revision; }

  // A test's setup reaches the document past every rule above to stage what
  // many steps would otherwise take (editor/testing/session_testing.hpp).
  friend domain::Document& staged_document(DocumentSession& session);

 private:
  [[nodiscard]] std::expected<std::optional<DocumentChange>, MutationError> step_history(bool back,
                                                                                        SessionLocks locks);
  // Puts the gesture's document back after a failed commit: a new
  // revision (unless exhausted), the settle, the refresh and the journal.
  [[nodiscard]] DocumentChange rolled_back(SceneNote before);
  // After a refusal past the write limit, with the document put back.
  void forget_refused();

  const EditorClock& clock_;
  domain::Document document_;
  std::optional<domain::SceneId> open_scene_;
  // Where the open scene stood, for falling back to a neighbour.
  std::size_t open_scene_last_index_ = 0;
  std::vector<domain::NodeId> selection_;
  std::uint64_t revision_ = 0;
  bool dirty_ = false;
  bool recovered_ = false;
  std::optional<application::documents::PackageLocator> package_;
  bool from_storage_ = false;
  base::Uuid project_id_;
  domain::command::History history_;
  // Measures the document after each step; it keeps what it measured, so
  // a step costs only the nodes it changed.
  std::shared_ptr<infrastructure::storage::PackageSizeGauge> size_gauge_;
  std::optional<OpenGesture> gesture_;
  std::optional<DragPreview> drag_preview_;
  // The step of members being made: its reversals, newest last.
  struct Members {
    std::vector<domain::command::HistoryEntry> reversals;
    domain::command::History::TransformRun run;
    OutlineStamps::Step outline;
    bool outline_kept = true;
  };
  std::optional<Members> members_;
  std::optional<domain::Document> trial_before_;
  // The open scene's outline keys across steps that keep its outline.
  OutlineStamps outline_stamps_;
  JournalState journal_state_ = JournalState::Idle;
  std::optional<Instant> journal_deadline_;
};

}  // namespace florn::renderer::window
