// How the document session's changes reach the window: one command applied
// with the hint of the nodes it names, the gesture family and document
// replacement over the session, the one fan-out of a change to
// everything that derives from the document, dirty marking and the recovery
// journal (one write per burst of changes).

#include <limits>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "application/themes/builtin_themes.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/comment_mirror.hpp"
#include "editor/documents/scene_queries.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

// ----------------------------------------------------------------- commands

std::expected<void, MutationError> EditorWindow::apply_command(domain::command::Command command) {
  // The hint is taken before the command changes the document.
  StepHint hint = history_.command_hint(command);
  // The locks are judged as they stand at this call. On a refusal nothing is fanned out and the
  // hint is dropped; on success the change and its hint go to document_changed together, so the
  // history learns of the step's hint in the same pass that refreshes the window.
  auto applied = session_.apply_command(std::move(command), session_locks());
  if (!applied) return std::unexpected(applied.error());
  document_changed(*applied, std::move(hint));
  return {};
}

// ----------------------------------------------------------------- gestures

SessionLocks EditorWindow::session_locks() const {
  // Read afresh at each call, so pass the result straight on instead of keeping it: a save or
  // playback may begin in between. The values are given by position, in the order save, playback,
  // gizmo drag.
  return SessionLocks{work_.save_commit_pending(), screens_.playback().running, canvas_input_.gizmo_drag()};
}

std::expected<void, MutationError> EditorWindow::begin_gesture() { return session_.begin_gesture(session_locks()); }

// The session fills `change` even when the commit fails, because a failed commit rolls the
// previews back and the window has to show that. The fan-out therefore runs before the result is
// returned, whatever the result is. Without an open gesture the change stays empty and the fan-out
// does nothing.
std::expected<void, MutationError> EditorWindow::commit_gesture() {
  DocumentChange change;
  auto committed = session_.commit_gesture(change);
  document_changed(change);
  return committed;
}

// An abort can report an exhausted revision after it has already put the document back, so its
// change is fanned out on failure too.
std::expected<void, MutationError> EditorWindow::abort_gesture() {
  DocumentChange change;
  auto aborted = session_.abort_gesture(change);
  document_changed(change);
  return aborted;
}

// The gesture is still open when this change goes out, so document_changed leaves out the
// refreshes it keeps for a closed gesture; they follow with the commit or abort.
std::expected<void, MutationError> EditorWindow::restart_gesture_previews() {
  DocumentChange change;
  auto restarted = session_.restart_gesture_previews(change);
  document_changed(change);
  return restarted;
}

// The check keeps a missing gesture from being logged as an error, since abort_gesture answers
// NoGesture in that case.
void EditorWindow::abandon_gesture() {
  if (!session_.gesture()) return;
  auto aborted = abort_gesture();
  if (!aborted) spdlog::error("could not abort an abandoned gesture error={}", aborted.error().message());
}

// -------------------------------------------------------- derived state

void EditorWindow::reset_scene_view() {
  reset_interaction_state();
  reset_orbit_camera();
  collect_open_scene_3d();
}

// Sets the `document` flag alone: nothing is marked dirty and no journal step is asked for, so a
// caller whose edit must be saved also has to mark the document dirty.
void EditorWindow::document_changed() {
  DocumentChange change;
  change.document = true;
  document_changed(change);
}

void EditorWindow::document_changed(const DocumentChange& change, std::optional<StepHint> hint) {
  // A dirtied document is journalled first, as it was marked.
  if (change.dirtied) journal_document();
  // The open scene moved or gave way to another.
  if (change.scene_view_reset) reset_scene_view();
  // The number posted is the scene's index in the document, not its id.
  if (change.scene_activated) {
    outbox_.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*change.scene_activated)}});
  }
  if (hint) history_.record_step_hint(std::move(*hint));
  // The path and mesh point tools are settled first, so the layer rows and the picker are
  // refreshed after them.
  if (change.selection) {
    tools_.path_edit().settle();
    if (tools_.mesh_point().active()) tools_.mesh_point().finish_gesture(true);
    layer_rows_.post();
    pickers_.sync_colour_picker();
    request_redraw();
  }
  if (change.document) {
    const DocumentSession& session = session_;
    const domain::Document& document = session.document();
    // The replies are read again only when a scene's outline may have changed.
    std::vector<std::pair<domain::SceneId, std::uint64_t>> outlines;
    outlines.reserve(document.scenes().size());
    for (const domain::Scene& scene : document.scenes()) {
      outlines.emplace_back(scene.id(), session.outline_stamps().of(scene));
    }
    // The lists hold one pair of scene id and outline stamp per scene, in document order. Adding,
    // removing or reordering a scene makes them differ just as a new stamp does, and the comments
    // are then read again.
    if (agent_desk_.mirrored_from() != outlines) {
      agent_desk_.composer().mirrored_comments = mirrored_comments(document);
      agent_desk_.mirrored_from() = std::move(outlines);
    }
    canvas_frame_.activity_cursor().document_changed = true;
    // A point editing session follows its path: gone with it, or keeping only
    // the points that still exist. A drag it held is abandoned with it.
    tools_.path_edit().settle();
    // This reports no selection change, so the selection branch above does not run for it; the
    // picker and layer rows are brought up to date below instead, once no gesture is open.
    session_.drop_gone_selection();
    // The hovered node's outline goes with its node (a new or reopened
    // document has none of the old ones).
    const domain::Scene* scene = session_.open_scene_ptr();
    std::optional<NodeHandle>& hover = canvas_input_.hover();
    if (hover && (scene == nullptr || scene->node(hover->node) == nullptr)) hover.reset();
    // A gesture fans out a change for each preview, so this work waits until it is closed. Commit
    // and abort both set `document` when they close a gesture, which brings everything here up to
    // date.
    if (!session_.gesture()) {
      pickers_.sync_colour_picker();
      layer_rows_.post_view();
      outbox_.post(protocol::Event{scenes_event()});
      // Conversations follow the comment threads they live in.
      agent_pump_.sync_agent_threads();
    }
    request_redraw();
    control_road_.note_refresh(session_.revision());
  }
  // Journalling stands still while a gesture is open. A gesture that closes without recording a
  // step sets this flag, so that a write still due from an earlier edit can go on.
  if (change.journal) journal_document();
}

protocol::Event::Scenes EditorWindow::scenes_event() const {
  protocol::Event::Scenes scenes;
  const auto index = session_.open_scene_index();
  // The event's field is a signed 32-bit number, so an index above 2147483647 leaves `active` at
  // its default, as does having no open scene.
  if (index && *index <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    scenes.active = static_cast<std::int32_t>(*index);
  }
  for (const auto& scene : session_.document().scenes()) {
    scenes.rows.push_back(protocol::SceneRow{scene.name(), scene.kind() == domain::SceneKind::ThreeD});
  }
  return scenes;
}

void EditorWindow::reset_interaction_state() {
  canvas_frame_.activity_flash() = ActivityFlash{};
  // put_selection reports no change, so the selection's refreshers do not run from here; the
  // caller has to see to the refresh.
  session_.put_selection({});
  controller_drag_.reset();
  caret_blink_epoch_.reset();
  scene_navigation_.clear();
  text_entry_.end();
}

// ------------------------------------------------------------ replacement

std::expected<void, MutationError> EditorWindow::replace_document(
    domain::Document document, std::optional<PackageLocator> package,
    std::shared_ptr<const application::assets::AssetSource> assets) {
  // A refusal must return before any view state is touched, because the old document is then still
  // the one shown.
  auto replaced = session_.replace_document(std::move(document), std::move(package), session_locks());
  if (!replaced) return std::unexpected(replaced.error());
  reset_interaction_state();
  outbox_.post(protocol::Event{project_identity()});
  // The replacement leaves the session clean and its change sets neither `dirtied` nor `journal`,
  // so the journal is asked here. The step due is a release, unless a queued discard goes first.
  journal_document();
  set_asset_source(std::move(assets));
  reset_orbit_camera();
  // Its first frame waits for the images it shows.
  frame_waits_.document_installed();
  work_.release_heap_when_done();
  document_changed(*replaced);
  return {};
}

protocol::Event::ProjectIdentity EditorWindow::project_identity() const {
  const std::optional<PackageLocator>& package = session_.package();
  if (!package) return {"", session_.from_storage() ? session_.document().name() : std::string("Untitled")};
  // The package's full path: its root's path joined with the relative
  // path, or the relative path alone when the root is not known.
  std::filesystem::path full = package->relative;
  if (document_store_) {
    // The first root with the package's id and a known display path wins. With a root shown as
    // /work and the relative path demo/a the result is /work/demo/a; without a match it stays
    // demo/a.
    for (const auto& root : document_store_->roots()) {
      if (root.id == package->root && !root.display_path.empty()) {
        full = root.display_path / package->relative;
        break;
      }
    }
  }
  return identity_of_package(full);
}

protocol::Reply EditorWindow::project_context() const {
  protocol::Reply::Project project;
  if (session_.package()) project.locator = protocol::PackageLocator{session_.package()->root, session_.package()->relative};
  project.scenes = session_.document().scenes().size();
  project.active_theme = session_.document().active_theme_name();
  project.libraries = session_.document().libraries();
  project.pixel_grid = session_.document().pixel_grid();
  project.snap_to_pixel = session_.document().snap_to_pixel();
  project.name = session_.document().name();
  return protocol::Reply{std::move(project)};
}

protocol::Reply EditorWindow::new_document(bool discard, const std::string& name) {
  // The session would refuse these first two cases itself, but asking here answers before a
  // project is built. The check for unsaved changes further down has no second guard in
  // replace_document, so it must stay in this method.
  if (work_.save_commit_pending()) return protocol::Reply::refused(MutationError::SaveInProgress{}.message());
  if (session_.revision_exhausted()) return protocol::Reply::refused(MutationError::RevisionExhausted{}.message());
  if (!document_store_) {
    return protocol::Reply::refused("this build has no document store, so nothing can be saved or opened");
  }
  if (session_.dirty() && !discard) {
    return protocol::Reply::refused(
        "the open document has unsaved changes; save it first, or pass discard to throw them away");
  }
  auto created = application::themes::new_project(name);
  if (!created) return protocol::Reply::refused(created.error().message());
  created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  // Copied now because the document is moved away on the next line and the log still needs its
  // name.
  const std::string created_name = created->name();
  auto replaced = replace_document(std::move(*created), std::nullopt, nullptr);
  if (!replaced) return protocol::Reply::refused(replaced.error().message());
  spdlog::info("new document name={}", created_name);
  return project_context();
}

// ---------------------------------------------------------------- journal

void EditorWindow::mark_dirty() { document_changed(session_.mark_dirty()); }

void EditorWindow::journal_document() { journal_document_at(clock_.now()); }

void EditorWindow::journal_document_at(Instant now) {
  // One recovery job runs at a time. Returning here leaves the journal state untouched, so the
  // step stays due and a later call picks it up.
  if (session_.gesture() || work_.recovery_job_in_flight() || !recovery_store_ || !work_.recovery_worker()) return;
  std::expected<std::uint64_t, std::string> submitted;
  // Queued discards go first, one per call, and a pending record or release waits until the queue
  // is empty.
  if (!work_.discard_queue().empty()) {
    const RecoveryId id = work_.discard_queue().front();
    work_.discard_queue().pop_front();
    submitted = submit_recovery_job(RecoveryJob::Discard{id});
  } else {
    // Asking consumes the step: after Release or Record the session answers None until the
    // document is marked dirty or clean again, so the job has to be submitted here.
    switch (session_.take_journal_step(now)) {
      case DocumentSession::JournalStep::None:
        return;
      case DocumentSession::JournalStep::Release:
        submitted = submit_recovery_job(RecoveryJob::Release{});
        break;
      case DocumentSession::JournalStep::Record: {
        const std::optional<PackageLocator>& package = session_.package();
        RecoveryJob::Record record{session_.document(), package, asset_source_, std::nullopt};
        // The origin is the document's full path. It stays empty without a package, without a
        // store, or when no root has the package's id.
        if (package && document_store_) {
          for (const auto& root : document_store_->roots()) {
            if (root.id != package->root) continue;
            record.origin = (root.display_path / package->relative).string();
          }
        }
        submitted = submit_recovery_job(std::move(record));
        break;
      }
    }
  }
  if (!submitted) spdlog::warn("a recovery journal write could not be submitted error={}", submitted.error());
}

std::expected<std::uint64_t, std::string> EditorWindow::submit_recovery_job(RecoveryJob::Kind job) {
  return work_.submit_recovery(std::move(job), recovery_store_, document_store_);
}

}  // namespace florn::renderer::window
