/*
 * Holds the open document with its history, revision, selection, open scene and journal state, and
 * moves them together. An edit checks the caller's locks first, then changes the document, and
 * most edits answer with a DocumentChange that says what has to be refreshed; nothing is notified
 * from here. Edits arrive as single history steps, as previews between begin_gesture and commit or
 * abort, as a drag preview that is held, moved and released, or as members that close_members
 * joins into one step. Outline stamps are taken before an edit and settled after it, so that order
 * matters.
 */
#include "editor/documents/document_session.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/scene_kind.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/package_size_gauge.hpp"

namespace florn::renderer::window {

namespace {

// One more increment would wrap the unsigned counter to 0. New edits are refused at this value,
// while rollbacks still go through and leave the revision where it is.
constexpr std::uint64_t kFinalRevision = std::numeric_limits<std::uint64_t>::max();
// Counted from the first edit of a burst, not the last, so steady editing cannot put the write off
// for ever.
constexpr auto kJournalWait = std::chrono::seconds(1);

std::optional<domain::SceneId> first_2d_scene(const domain::Document& document) {
  for (const auto& scene : document.scenes()) {
    if (scene.kind() == domain::SceneKind::TwoD) return scene.id();
  }
  return std::nullopt;
}

}  // namespace

// Flags add up and are never cleared by a later change. Of two activated scenes the later one
// wins, since it is the one open at the end.
void DocumentChange::merge(const DocumentChange& later) {
  document = document || later.document;
  dirtied = dirtied || later.dirtied;
  scene_view_reset = scene_view_reset || later.scene_view_reset;
  if (later.scene_activated) scene_activated = later.scene_activated;
  selection = selection || later.selection;
  journal = journal || later.journal;
}

DocumentSession::DocumentSession(domain::Document document, const EditorClock& clock, std::uint64_t history_limit)
    : clock_(clock),
      document_(std::move(document)),
      project_id_(base::new_v7()),
      history_(history_limit),
      size_gauge_(std::make_shared<infrastructure::storage::PackageSizeGauge>()) {
  // Reads the member, because the parameter was moved from above. A document with only 3D scenes
  // starts with no open scene here, whereas replace_document falls back to the first scene of any
  // kind.
  open_scene_ = first_2d_scene(document_);
}

// Measures the document as it stands, so call it after the edit and be ready to put the old
// document back. A size equal to the limit still passes.
std::optional<MutationError> DocumentSession::past_write_limit() {
  constexpr std::uint64_t limit = infrastructure::storage::kDocumentWriteLimit;
  auto bytes = size_gauge_->measure(document_);
  // A document the format cannot write is refused by the save itself,
  // with its own reason.
  if (!bytes || *bytes <= limit) return std::nullopt;
  return MutationError::WriteLimit{limit};
}

// Call this only after document_ has been put back; before that it would measure the refused
// document again.
void DocumentSession::forget_refused() {
  // Measuring the document that stays lets the gauge drop what only the
  // refused one held; it shares the rest, so little is written again.
  (void)size_gauge_->measure(document_);
}

// ------------------------------------------------------------------ queries

std::optional<std::size_t> DocumentSession::open_scene_index() const {
  if (!open_scene_) return std::nullopt;
  const auto& scenes = document_.scenes();
  for (std::size_t index = 0; index < scenes.size(); ++index) {
    if (scenes[index].id() == *open_scene_) return index;
  }
  return std::nullopt;
}

const domain::Scene* DocumentSession::open_scene_ptr() const {
  return open_scene_ ? document_.scene(*open_scene_) : nullptr;
}

// Take the note before the document changes. settle_open_scene compares it with the state
// afterwards, and uses its index to choose a neighbour when the scene is gone. With no scene
// found, the last known index is handed on.
SceneNote DocumentSession::note_open_scene() const {
  if (auto index = open_scene_index()) return SceneNote{true, *index};
  return SceneNote{false, open_scene_last_index_};
}

bool DocumentSession::revision_exhausted() const { return revision_ == kFinalRevision; }

// A 2D scene is preferred wherever it stands: with a 3D scene first and a 2D scene second, the
// second is chosen. Nothing is returned only when the document has no scenes.
std::optional<domain::SceneId> DocumentSession::first_2d_or_first_scene() const {
  if (auto scene = first_2d_scene(document_)) return scene;
  if (!document_.scenes().empty()) return document_.scenes().front().id();
  return std::nullopt;
}

// ----------------------------------------------------------------- commands

std::expected<DocumentChange, MutationError> DocumentSession::apply_command(domain::command::Command command,
                                                                            SessionLocks locks) {
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{});
  if (drag_preview_) return std::unexpected(MutationError::GizmoDrag{});
  // Committing an open gesture takes one more revision.
  if (revision_ == kFinalRevision || (revision_ == kFinalRevision - 1 && gesture_)) {
    // With a gesture open, a preview is refused one revision early as well, which leaves a
    // revision for an abort to move to.
    return std::unexpected(MutationError::RevisionExhausted{});
  }
  DocumentChange change;
  // Has to come before the edit, and before `command` is moved from, since keeps_outline still
  // reads it.
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(command));
  if (gesture_) {
    // A preview: recorded as one step when the gesture commits.
    domain::command::Command kept = command.clone();
    auto applied = domain::command::Command::apply(std::move(command), document_);
    if (!applied) return std::unexpected(MutationError::Document{applied.error()});
    // Kept only once the preview has been applied, so the commit replays exactly the commands that
    // took effect.
    gesture_->commands.push_back(std::move(kept));
  } else {
    // Copies share every scene's nodes; this one puts back a step that
    // would leave the document unsavable.
    domain::Document before = document_;
    auto entry = domain::command::History::record(std::move(command), document_);
    if (!entry) return std::unexpected(MutationError::Document{entry.error()});
    // The size can only be known once the edit is in place. On a refusal the copy goes back and
    // the entry is dropped, so history, revision and dirty mark stay as they were.
    if (auto refused = past_write_limit()) {
      document_ = std::move(before);
      forget_refused();
      return std::unexpected(std::move(*refused));
    }
    history_.push(std::move(*entry));
    // Only a recorded step marks the document dirty. A preview does not, because the gesture may
    // still be aborted.
    change.merge(mark_dirty());
  }
  outline_stamps_.after(document_, outline);
  ++revision_;
  // The command may have removed or moved the open scene, so the session settles on a scene before
  // the change is handed out.
  change.merge(settle_open_scene());
  change.document = true;
  return change;
}

std::expected<std::optional<DocumentChange>, MutationError> DocumentSession::undo(SessionLocks locks) {
  return step_history(true, locks);
}

std::expected<std::optional<DocumentChange>, MutationError> DocumentSession::redo(SessionLocks locks) {
  return step_history(false, locks);
}

// Shared by undo and redo, with `back` choosing the direction. It returns an empty optional when
// there is nothing to step, which is not an error, and this is decided before the revision limit
// is looked at.
std::expected<std::optional<DocumentChange>, MutationError> DocumentSession::step_history(bool back,
                                                                                         SessionLocks locks) {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{});
  if (drag_preview_) return std::unexpected(MutationError::GizmoDrag{});
  const auto& entries = back ? history_.undo_entries() : history_.redo_entries();
  if (entries.empty()) return std::nullopt;
  if (revision_ == kFinalRevision) return std::unexpected(MutationError::RevisionExhausted{});
  // The entry about to be stepped is the last of its list. It is read now because the step takes
  // it off that list.
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(entries.back()));
  // A refused revert loses the entry; nothing else changed.
  auto stepped = back ? history_.undo(document_) : history_.redo(document_);
  if (!stepped) return std::unexpected(MutationError::Document{stepped.error()});
  if (!*stepped) return std::nullopt;
  outline_stamps_.after(document_, outline);
  ++revision_;
  // Undo marks the document dirty too, even when it returns to the content that was last saved, as
  // nothing here compares the two.
  DocumentChange change = mark_dirty();
  change.merge(settle_open_scene());
  // Nodes the step took away leave the selection.
  const domain::Scene* scene = open_scene_ptr();
  std::vector<domain::NodeId> kept;
  for (const domain::NodeId& id : selection_) {
    if (scene != nullptr && scene->node(id) != nullptr) kept.push_back(id);
  }
  // If settle_open_scene has already emptied the selection, this finds no difference and adds no
  // selection flag; the view reset covers that case.
  change.merge(set_selection(std::move(kept)));
  change.document = true;
  return change;
}

// ----------------------------------------------------------------- gestures
// The gesture keeps the document from before its first preview; putting it
// back is the same as undoing every preview, newest first, and cannot fail.

std::expected<void, MutationError> DocumentSession::begin_gesture(SessionLocks locks) {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{});
  if (locks.playback) return std::unexpected(MutationError::PlaybackReplacement{});
  if (locks.gizmo_drag || drag_preview_) return std::unexpected(MutationError::GizmoDrag{});
  // The copy shares its nodes with the live document, so holding it for the length of the gesture
  // costs little.
  gesture_.emplace(OpenGesture{document_, {}});
  // Putting the gesture's document back, on commit or abort, finds the
  // layer rows and mirrored replies read before it still valid.
  if (const domain::Scene* open = open_scene_ptr()) outline_stamps_.hold(*open);
  return {};
}

// Shared by the commit's failure paths, which have already put the old document back. The revision
// still moves on, because clients may have read a preview under the current number. `before` must
// have been noted while the previews were in place.
DocumentChange DocumentSession::rolled_back(SceneNote before) {
  // The previews were rolled back: the document is not what the window
  // last showed.
  if (revision_ != kFinalRevision) ++revision_;
  DocumentChange change = settle_open_scene(before);
  change.document = true;
  change.journal = true;
  return change;
}

std::expected<void, MutationError> DocumentSession::commit_gesture(DocumentChange& change) {
  // Noted while the previews still stand, so that the change tells how the open scene differs from
  // what was last shown.
  const SceneNote before = note_open_scene();
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  OpenGesture gesture = std::move(*gesture_);
  gesture_.reset();
  // A gesture without previews leaves no history step and keeps the revision. The change still
  // asks for a refresh and for the journal, both of which were held back while it was open.
  if (gesture.commands.empty()) {
    change.merge(settle_open_scene(before));
    change.document = true;
    change.journal = true;
    return {};
  }
  // The previews are replaced by the same edits as one history step.
  document_ = std::move(gesture.before);
  // The batch takes the kept commands in the order they were previewed. Recorded on the restored
  // document they become one entry, so forty previews of a drag are undone in a single step.
  domain::command::Command step = domain::command::Batch(std::move(gesture.commands));
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(step));
  // This is the document from before the first preview, kept because recording changes document_
  // and the size is checked only afterwards.
  domain::Document previewed_from = document_;
  auto entry = domain::command::History::record(std::move(step), document_);
  if (!entry) {
    change.merge(rolled_back(before));
    return std::unexpected(MutationError::Document{entry.error()});
  }
  if (auto refused = past_write_limit()) {
    document_ = std::move(previewed_from);
    forget_refused();
    change.merge(rolled_back(before));
    return std::unexpected(std::move(*refused));
  }
  history_.push(std::move(*entry));
  outline_stamps_.after(document_, outline);
  // Each preview moved the revision as it showed, and the step lands the
  // document the last one showed: a client that saw it still quotes the
  // version it read, however late the gesture closes.
  change.merge(mark_dirty());
  change.merge(settle_open_scene(before));
  change.document = true;
  return {};
}

std::expected<void, MutationError> DocumentSession::abort_gesture(DocumentChange& change) {
  const SceneNote before = note_open_scene();
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  OpenGesture gesture = std::move(*gesture_);
  gesture_.reset();
  const bool previewed = !gesture.commands.empty();
  if (previewed) document_ = std::move(gesture.before);
  // At the last revision the document is still put back and the change is still filled; the error
  // only tells that the revision could not move. An abort without previews neither moves the
  // revision nor fails for it.
  const bool exhausted = previewed && revision_ == kFinalRevision;
  if (previewed && !exhausted) ++revision_;
  change.merge(settle_open_scene(before));
  change.document = true;
  change.journal = true;
  if (exhausted) return std::unexpected(MutationError::RevisionExhausted{});
  return {};
}

std::expected<void, MutationError> DocumentSession::restart_gesture_previews(DocumentChange& change) {
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  // Nothing was previewed, so the change stays empty and no refresh follows.
  if (gesture_->commands.empty()) return {};
  const SceneNote before = note_open_scene();
  // Copied, not moved: the gesture stays open and needs the same starting document for the next
  // restart, commit or abort.
  document_ = gesture_->before;
  gesture_->commands.clear();
  if (revision_ != kFinalRevision) ++revision_;
  change.merge(settle_open_scene(before));
  change.document = true;
  return {};
}

// ------------------------------------------------------------ drag previews
// A preview sets transforms straight on the scene: the press places are
// kept here, so the release can put them back before the one step is
// recorded through the history.

std::expected<void, MutationError> DocumentSession::hold_drag_preview(domain::SceneId scene,
                                                                      std::span<const domain::NodeId> nodes,
                                                                      SessionLocks locks) {
  // A drag preview and a gesture exclude each other here and in begin_gesture, because each keeps
  // its own way back to the earlier document.
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{});
  if (drag_preview_ || locks.gizmo_drag) return std::unexpected(MutationError::GizmoDrag{});
  DragPreview preview{scene, {}};
  const domain::Scene* held = document_.scene(scene);
  preview.press.reserve(nodes.size());
  for (const domain::NodeId& id : nodes) {
    const domain::Node* node = held != nullptr ? held->node(id) : nullptr;
    // A node that is not found keeps a slot without a transform. This way position n in `press`
    // stays the caller's nth node, which preview_transform relies on.
    preview.press.emplace_back(id, node != nullptr ? std::optional(node->transform) : std::nullopt);
  }
  drag_preview_ = std::move(preview);
  return {};
}

// `held` is a position in the list given to hold_drag_preview, not a node id. The answer is false
// for a position out of range or a node missing at the press. Neither revision, history nor dirty
// mark moves, so the release has to turn the result into a real step.
std::expected<bool, MutationError> DocumentSession::preview_transform(std::size_t held,
                                                                      const domain::Transform3& transform) {
  namespace cmd = domain::command;
  if (!drag_preview_) return std::unexpected(MutationError::GizmoDrag{});
  if (held >= drag_preview_->press.size() || !drag_preview_->press[held].second) return false;
  const domain::NodeId& node = drag_preview_->press[held].first;
  auto applied = cmd::Command::apply(cmd::SetTransform{drag_preview_->scene, node, transform}, document_);
  if (!applied) return std::unexpected(MutationError::Document{applied.error()});
  return true;
}

// Returns the moves for the caller to record and puts the nodes back at their press places. A node
// pressed at x 10 and dragged to x 25 yields a move to 25 and stands at 10 again, so the recorded
// step undoes to 10 and not to 25.
std::expected<std::vector<domain::command::Command>, MutationError> DocumentSession::release_drag_preview() {
  namespace cmd = domain::command;
  if (!drag_preview_) return std::vector<cmd::Command>{};
  DragPreview preview = std::move(*drag_preview_);
  // Cleared before returning because apply_command and close_members refuse to work while a drag
  // preview is held.
  drag_preview_.reset();
  std::vector<cmd::Command> moves;
  for (const auto& [id, press] : preview.press) {
    const domain::Scene* scene = document_.scene(preview.scene);
    const domain::Node* node = scene != nullptr ? scene->node(id) : nullptr;
    // Nodes without a press place, nodes that have gone and nodes back where they started give no
    // move, so a drag that ends at its origin returns an empty list.
    if (!press || node == nullptr || node->transform == *press) continue;
    moves.emplace_back(cmd::SetTransform{preview.scene, id, node->transform});
    auto rewound = cmd::Command::apply(cmd::SetTransform{preview.scene, id, *press}, document_);
    if (!rewound) return std::unexpected(MutationError::Document{rewound.error()});
  }
  return moves;
}

// --------------------------------------------------- a step made of members

void DocumentSession::open_members() {
  // The outline step is taken once, before the first member, as if the outline were kept. Whether
  // that holds is known only when every member has been seen, which is what the last field tracks.
  members_.emplace(Members{{}, {}, outline_stamps_.before(document_, open_scene_, true), true});
}

std::expected<void, MutationError> DocumentSession::record_member(domain::command::Command command) {
  if (!members_) open_members();
  // Must run before `command` is moved from. One member that does not keep the outline settles it
  // for the whole step.
  members_->outline_kept = members_->outline_kept && keeps_outline(command);
  auto reversal = domain::command::History::record(std::move(command), document_);
  if (!reversal) return std::unexpected(MutationError::Document{reversal.error()});
  domain::command::History::record_into_batch(members_->reversals, members_->run, std::move(*reversal));
  return {};
}

void DocumentSession::take_back_members() {
  if (!members_) return;
  // Newest first, since a member may build on what an earlier one did: after A, B and C, the order
  // is C, B, A.
  for (auto at = members_->reversals.rbegin(); at != members_->reversals.rend(); ++at) {
    // Each reversal either succeeds or changes nothing.
    static_cast<void>(domain::command::History::revert(std::move(*at), document_));
  }
  members_.reset();
}

std::expected<DocumentChange, MutationError> DocumentSession::close_members(SessionLocks locks) {
  if (!members_) open_members();
  std::optional<MutationError> refusal;
  if (locks.save_committing) refusal = MutationError::SaveInProgress{};
  if (!refusal && drag_preview_) refusal = MutationError::GizmoDrag{};
  if (!refusal && revision_exhausted()) refusal = MutationError::RevisionExhausted{};
  // Measured only when nothing else refuses. Whatever the reason, a refusal takes back all the
  // members, so the step lands whole or not at all.
  if (!refusal) refusal = past_write_limit();
  if (refusal) {
    take_back_members();
    return std::unexpected(std::move(*refusal));
  }
  Members members = std::move(*members_);
  members_.reset();
  // The stamps are carried over only if every member kept the outline.
  if (members.outline_kept) outline_stamps_.after(document_, members.outline);
  // The reversals were gathered oldest first, and undoing the batch has to begin with the newest.
  std::reverse(members.reversals.begin(), members.reversals.end());
  history_.push(domain::command::HistoryEntry::Batch{std::move(members.reversals)});
  DocumentChange change = mark_dirty();
  ++revision_;
  change.merge(settle_open_scene());
  change.document = true;
  return change;
}

// Calling this again before end_trial would make the tried state the one that is put back.
void DocumentSession::open_trial() { trial_before_ = document_; }

// Applies the command without touching revision, history or dirty mark. After an error the trial
// remains open, so end_trial is needed on that path too.
std::expected<void, MutationError> DocumentSession::try_member(domain::command::Command command) {
  if (!trial_before_) open_trial();
  auto applied = domain::command::Command::apply(std::move(command), document_);
  if (!applied) return std::unexpected(MutationError::Document{applied.error()});
  return {};
}

// A trial is never kept: the document from before it always comes back, and commands that are to
// stay must be recorded separately. Without an open trial nothing happens.
void DocumentSession::end_trial() {
  if (!trial_before_) return;
  document_ = std::move(*trial_before_);
  trial_before_.reset();
}

// -------------------------------------------------- writes past the history

std::optional<DocumentChange> DocumentSession::put_comment_thread(domain::SceneId scene, domain::NodeId note,
                                                                  std::vector<domain::CommentMessage> thread,
                                                                  ThreadWrite write) {
  domain::Scene* held = document_.scene_mut(scene);
  // An empty result means the thread was not written, either because the scene is missing or
  // because the write was declined.
  if (held == nullptr || !domain::set_comment_thread(*held, note, std::move(thread))) return std::nullopt;
  // A rekeyed thread is written without a dirty mark or a new revision, and its empty change makes
  // the fan-out do nothing.
  if (write == ThreadWrite::Rekey) return DocumentChange{};
  DocumentChange change = mark_dirty();
  if (revision_ != kFinalRevision) ++revision_;
  return change;
}

// Undoes the last recorded step inside an open gesture, where undo() itself would refuse. Call it
// before the first preview, because the document as it then stands becomes the gesture's new
// starting point. An empty result means there was no step to take.
std::expected<std::optional<DocumentChange>, MutationError> DocumentSession::take_last_step_into_gesture() {
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  if (revision_ == kFinalRevision) return std::unexpected(MutationError::RevisionExhausted{});
  auto undone = history_.undo(document_);
  if (!undone) return std::unexpected(MutationError::Document{undone.error()});
  if (!*undone) return std::nullopt;
  ++revision_;
  DocumentChange change = mark_dirty();
  // Commit and abort put the document back to where the undo left it.
  gesture_->before = document_;
  return change;
}

// Goes on past a node that refuses and lists it in `refused`, so one deleted node does not keep
// the others from returning. The writes bypass the history and count as one revision: with three
// nodes and one refusal, two move and the revision rises by 1.
DocumentSession::TransformsPutBack DocumentSession::put_back_transforms(
    domain::SceneId scene, std::span<const std::pair<domain::NodeId, domain::Transform3>> transforms) {
  namespace cmd = domain::command;
  TransformsPutBack put;
  bool changed = false;
  for (const auto& [node, transform] : transforms) {
    auto restored = cmd::Command::apply(cmd::SetTransform{scene, node, transform}, document_);
    if (!restored) {
      put.refused.emplace_back(node, MutationError::Document{restored.error()});
      continue;
    }
    changed = true;
  }
  // With nothing restored, the change is left empty and the revision stays.
  if (!changed) return put;
  if (revision_ != kFinalRevision) ++revision_;
  put.change = mark_dirty();
  put.change.document = true;
  return put;
}

// -------------------------------------------------------------- replacement

std::expected<DocumentChange, MutationError> DocumentSession::replace_document(
    domain::Document document, std::optional<application::documents::PackageLocator> package, SessionLocks locks) {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (locks.playback) return std::unexpected(MutationError::PlaybackReplacement{});
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{});
  if (drag_preview_) return std::unexpected(MutationError::GizmoDrag{});
  if (revision_ == kFinalRevision) return std::unexpected(MutationError::RevisionExhausted{});
  // An import or a recovered state no save could write is refused here; a
  // gauge that measured it lets it go.
  if (auto bytes = size_gauge_->measure(document); bytes && *bytes > infrastructure::storage::kDocumentWriteLimit) {
    forget_refused();
    return std::unexpected(MutationError::WriteLimit{infrastructure::storage::kDocumentWriteLimit});
  }
  // The counter goes on instead of starting again, so a number quoted for the old document does
  // not fit the new one.
  ++revision_;
  document_ = std::move(document);
  // Must follow the assignment of document_, from which both of these lines read.
  open_scene_ = first_2d_or_first_scene();
  open_scene_last_index_ = open_scene_index().value_or(0);
  // What read the old selection is reset with the rest of the view.
  selection_.clear();
  DocumentChange change;
  change.document = true;
  // The old entries describe the replaced document and cannot be applied to this one; only the
  // limit carries over.
  history_ = domain::command::History(history_.limit());
  // Read before `package` is moved from on the next line.
  from_storage_ = package.has_value();
  package_ = std::move(package);
  mark_clean();
  recovered_ = false;
  return change;
}

// The revision moves although the content is the same. The history is kept, so steps from before
// the save can still be undone.
void DocumentSession::saved_to(application::documents::PackageLocator package) {
  ++revision_;
  package_ = std::move(package);
  from_storage_ = true;
  mark_clean();
}

// ---------------------------------------------------------------- selection

DocumentChange DocumentSession::set_selection(std::vector<domain::NodeId> nodes) {
  // The comparison includes the order, so the same nodes in another order count as a change.
  if (nodes == selection_) return {};
  selection_ = std::move(nodes);
  DocumentChange change;
  change.selection = true;
  return change;
}

// Unlike set_selection this tells nobody, so the caller answers for whatever shows the selection.
void DocumentSession::put_selection(std::vector<domain::NodeId> nodes) { selection_ = std::move(nodes); }

// Without an open scene everything is dropped, as no node can be found.
void DocumentSession::drop_gone_selection() {
  const domain::Scene* scene = open_scene_ptr();
  std::erase_if(selection_,
                [&](const domain::NodeId& id) { return scene == nullptr || scene->node(id) == nullptr; });
}

// `index` must be below the number of scenes, as it is not checked here. No change is returned, so
// the caller has to reset and refresh the view.
void DocumentSession::open_scene_at(std::size_t index) {
  open_scene_ = document_.scenes()[index].id();
  open_scene_last_index_ = index;
  selection_.clear();
}

// The last known index and the selection are left alone until the session settles or a scene is
// opened by index.
void DocumentSession::put_open_scene(std::optional<domain::SceneId> scene) { open_scene_ = std::move(scene); }

// For callers that have already changed the document. Looking the index up now would give the new
// place, so the remembered one stands for the old.
DocumentChange DocumentSession::settle_open_scene() {
  return settle_open_scene(SceneNote{open_scene_.has_value(), open_scene_last_index_});
}

// Reports a scene when the open one has moved, and opens a neighbour when it is gone. With scenes
// A, B, C and C open at 2, removing A reports index 1 for C; removing C instead gives min(2, 1) =
// 1 and opens B.
DocumentChange DocumentSession::settle_open_scene(SceneNote before) {
  DocumentChange change;
  const auto& scenes = document_.scenes();
  if (auto index = open_scene_index()) {
    open_scene_last_index_ = *index;
    if (before.present && before.index == *index) return change;
    change.scene_activated = *index;
    return change;
  }
  // The per-scene view starts again with nothing selected.
  change.scene_view_reset = true;
  selection_.clear();
  if (scenes.empty()) {
    // With no scenes left there is nothing to activate, so only the view reset is reported.
    open_scene_.reset();
    open_scene_last_index_ = 0;
    return change;
  }
  // The open scene is gone (or none was open): its neighbour takes its place.
  const std::size_t index = before.present ? std::min(before.index, scenes.size() - 1) : 0;
  open_scene_ = scenes[index].id();
  open_scene_last_index_ = index;
  change.scene_activated = index;
  return change;
}

// ------------------------------------------------------ revision and journal

void DocumentSession::advance_revision() { ++revision_; }

DocumentChange DocumentSession::mark_dirty() {
  dirty_ = true;
  // This also replaces a release that is still waiting, since there is now something to record
  // again.
  journal_state_ = JournalState::Pending;
  // Set only when none is running. Edits at 10.0 s and 10.6 s share the deadline 11.0 s; after
  // that write, an edit at 11.2 s starts a new one at 12.2 s.
  if (!journal_deadline_) journal_deadline_ = clock_.now() + kJournalWait;
  DocumentChange change;
  change.dirtied = true;
  return change;
}

// A record still waiting is dropped, and the next journal step becomes a release instead.
void DocumentSession::mark_clean() {
  dirty_ = false;
  journal_state_ = JournalState::Reset;
  journal_deadline_.reset();
}

DocumentSession::JournalStep DocumentSession::take_journal_step(Instant now) {
  // The document holds unfinished previews now, which must not reach the journal. State and
  // deadline are kept, so the step is still due afterwards.
  if (gesture_ || drag_preview_) return JournalStep::None;
  switch (journal_state_) {
    case JournalState::Idle:
      return JournalStep::None;
    case JournalState::Reset:
      // Back to idle as the step is handed out, so each mark gives at most one job.
      journal_state_ = JournalState::Idle;
      return JournalStep::Release;
    case JournalState::Pending:
      // A call exactly at the deadline already records.
      if (journal_deadline_ && now < *journal_deadline_) return JournalStep::None;
      journal_deadline_.reset();
      journal_state_ = JournalState::Idle;
      return JournalStep::Record;
  }
  std::unreachable();
}

}  // namespace florn::renderer::window
