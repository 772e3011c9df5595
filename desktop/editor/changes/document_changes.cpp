// How the document session's changes reach the rest of the editor: one
// command applied with the hint of the nodes it names, the gesture family
// and document replacement over the session, the one fan-out of a change to
// everything that derives from the document, dirty marking and the recovery
// journal (one write per burst of changes).

#include <limits>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "application/themes/builtin_themes.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/scene_queries.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/screens/playback.hpp"
#include "editor/workers/background_work.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/scene_cache.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

// ----------------------------------------------------------------- commands

std::expected<void, MutationError> DocumentChanges::apply_command(domain::command::Command command) {
  // The hint is taken before the command changes the document.
  StepHint hint = parts_.history.command_hint(command);
  // The locks are sampled for this call, so a pending save commit, running playback or a gizmo
  // drag reaches the session as it stands now. On an error the method returns before the fan-out,
  // and the hint taken above is dropped without being recorded.
  auto applied = context_.session.apply_command(std::move(command), session_locks());
  if (!applied) return std::unexpected(applied.error());
  document_changed(*applied, std::move(hint));
  return {};
}

// ----------------------------------------------------------------- gestures

SessionLocks DocumentChanges::session_locks() const {
  // The three flags are passed by position, so their order has to match the members of
  // SessionLocks. Playback and the gizmo drag are read through references, which is why callers
  // build the locks anew for each session call instead of keeping them.
  return SessionLocks{parts_.work.save_commit_pending(), parts_.playback.running, parts_.gizmo_drag};
}

std::expected<void, MutationError> DocumentChanges::begin_gesture() {
  return context_.session.begin_gesture(session_locks());
}

std::expected<void, MutationError> DocumentChanges::commit_gesture() {
  DocumentChange change;
  // The session reports its change through the out parameter, apart from the result. That lets the
  // fan-out run even when the commit fails, so whatever the session did change still reaches the
  // followers before the error is returned.
  auto committed = context_.session.commit_gesture(change);
  document_changed(change);
  return committed;
}

std::expected<void, MutationError> DocumentChanges::abort_gesture() {
  DocumentChange change;
  auto aborted = context_.session.abort_gesture(change);
  document_changed(change);
  return aborted;
}

std::expected<void, MutationError> DocumentChanges::restart_gesture_previews() {
  DocumentChange change;
  // If a gesture is still open after this, the fan-out leaves out the panels, the scenes event and
  // the comment threads, and the journal call returns early.
  auto restarted = context_.session.restart_gesture_previews(change);
  document_changed(change);
  return restarted;
}

void DocumentChanges::abandon_gesture() {
  // With no gesture open this does nothing, so it can be called without checking first. The caller
  // gets no result, and a failed abort ends here in the log.
  if (!context_.session.gesture()) return;
  auto aborted = abort_gesture();
  if (!aborted) spdlog::error("could not abort an abandoned gesture error={}", aborted.error().message());
}

// -------------------------------------------------------- derived state

void DocumentChanges::reset_scene_view() {
  reset_interaction_state();
  parts_.followers.scene_view_reset();
}

void DocumentChanges::document_changed() {
  DocumentChange change;
  // Only the document flag is set: the followers refresh their contents and a redraw is asked for,
  // but this change neither writes the journal nor resets the scene view.
  change.document = true;
  document_changed(change);
}

// The flags are independent, so one change can pass through several of the branches below, and
// their order matters. Commands bring a hint; the gesture methods and document replacement bring
// none.
void DocumentChanges::document_changed(const DocumentChange& change, std::optional<StepHint> hint) {
  // A dirtied document is journalled first, as it was marked.
  if (change.dirtied) journal_document();
  // The open scene moved or gave way to another.
  if (change.scene_view_reset) reset_scene_view();
  if (change.scene_activated) {
    context_.outbox.post(
        protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*change.scene_activated)}});
  }
  if (hint) {
    // This has to come after the scene view reset, which makes the history forget its command
    // hints. In the other order, a command that also switched scenes would lose the hint of its
    // own step.
    parts_.history.record_step_hint(std::move(*hint));
    parts_.followers.follow_step(parts_.history);
  }
  if (change.selection) {
    parts_.followers.selection_changed();
    context_.redraw.request_redraw();
  }
  if (change.document) {
    parts_.followers.contents_changed();
    // Nodes the change removed leave the selection before the hover and the panels are brought up
    // to date, so the panels do not follow a selection that names missing nodes.
    context_.session.drop_gone_selection();
    parts_.followers.forget_gone_hover();
    // While a gesture is open these three are skipped for each preview. The redraw and window
    // refresh below stay outside the check, so the canvas still follows the drag.
    if (!context_.session.gesture()) {
      parts_.followers.panels_follow_document();
      context_.outbox.post(protocol::Event{scenes_event()});
      parts_.followers.threads_follow_comments();
    }
    context_.redraw.request_redraw();
    parts_.followers.window_refreshed(context_.session.revision());
  }
  if (change.journal) journal_document();
}

protocol::Event::Scenes DocumentChanges::scenes_event() const {
  protocol::Event::Scenes scenes;
  const auto index = context_.session.open_scene_index();
  // The event carries the index as a signed 32-bit number. Index 2147483647 still fits;
  // 2147483648, or no open scene at all, leaves active at its default instead of wrapping.
  if (index && *index <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    scenes.active = static_cast<std::int32_t>(*index);
  }
  for (const auto& scene : context_.session.document().scenes()) {
    scenes.rows.push_back(protocol::SceneRow{scene.name(), scene.kind() == domain::SceneKind::ThreeD});
  }
  return scenes;
}

// The activity is cleared while the selection still exists, and the remaining interaction state
// goes once it is empty. No selection_changed is sent from here, so a caller that needs the
// refresh must bring it about through the fan-out.
void DocumentChanges::reset_interaction_state() {
  parts_.history.forget_command_hints();
  parts_.followers.clear_activity();
  context_.session.put_selection({});
  parts_.followers.interaction_reset();
}

// ------------------------------------------------------------ replacement

std::expected<void, MutationError> DocumentChanges::replace_document(
    domain::Document document, std::optional<application::documents::PackageLocator> package,
    std::shared_ptr<const application::assets::AssetSource> assets) {
  // A refusal returns before the caches, interaction state, asset source or journal are touched.
  // The document was passed by value and moved in, so a caller that moved it here cannot use it
  // again after an error.
  auto replaced = context_.session.replace_document(std::move(document), std::move(package), session_locks());
  if (!replaced) return std::unexpected(replaced.error());
  // What the caches worked out of the replaced document's scenes (their
  // layouts, hit indexes and summaries, each holding its scene's records)
  // goes with it: nothing draws or hits those scenes again, and a smaller
  // document would never push them out.
  std::vector<domain::SceneId> kept;
  // The ids are read after the replacement, so the list names the new document's scenes. Collected
  // earlier, it would keep exactly the entries that are meant to go.
  for (const domain::Scene& scene : context_.session.document().scenes()) kept.push_back(scene.id());
  layout::forget_scenes_except(kept);
  hit::forget_cached_scenes_except(kept);
  scene_draw::forget_cached_scenes_except(kept);
  reset_interaction_state();
  context_.outbox.post(protocol::Event{project_identity()});
  journal_document();
  host_.set_asset_source(std::move(assets));
  parts_.followers.document_installed();
  parts_.work.release_heap_when_done();
  // The fan-out waits until the caches, interaction state and asset source have been switched
  // over, because it sets the followers and the redraw going on the new document.
  document_changed(*replaced);
  return {};
}

protocol::Event::ProjectIdentity DocumentChanges::project_identity() const {
  const std::optional<application::documents::PackageLocator>& package = context_.session.package();
  if (!package)
    return {"", context_.session.from_storage() ? context_.session.document().name() : std::string("Untitled")};
  // The package's full path: its root's path joined with the relative
  // path, or the relative path alone when the root is not known.
  std::filesystem::path full = package->relative;
  if (parts_.document_store) {
    for (const auto& root : parts_.document_store->roots()) {
      // A root displayed as /work and a relative path of maps/city give /work/maps/city.
      if (root.id == package->root && !root.display_path.empty()) {
        full = root.display_path / package->relative;
        break;
      }
    }
  }
  return identity_of_package(full);
}

protocol::Reply DocumentChanges::project_context() const {
  protocol::Reply::Project project;
  // The locator stays unset for a document that has no package.
  if (context_.session.package())
    project.locator = protocol::PackageLocator{context_.session.package()->root, context_.session.package()->relative};
  project.scenes = context_.session.document().scenes().size();
  project.active_theme = context_.session.document().active_theme_name();
  project.libraries = context_.session.document().libraries();
  project.pixel_grid = context_.session.document().pixel_grid();
  project.snap_to_pixel = context_.session.document().snap_to_pixel();
  project.name = context_.session.document().name();
  return protocol::Reply{std::move(project)};
}

protocol::Reply DocumentChanges::new_document(bool discard, const std::string& name) {
  if (parts_.work.save_commit_pending()) return protocol::Reply::refused(MutationError::SaveInProgress{}.message());
  if (context_.session.revision_exhausted())
    return protocol::Reply::refused(MutationError::RevisionExhausted{}.message());
  if (!parts_.document_store) {
    return protocol::Reply::refused("this build has no document store, so nothing can be saved or opened");
  }
  // The discard flag waives this check only; a pending save commit, an exhausted revision or a
  // missing store still refuses.
  if (context_.session.dirty() && !discard) {
    return protocol::Reply::refused(
        "the open document has unsaved changes; save it first, or pass discard to throw them away");
  }
  auto created = application::themes::new_project(name);
  if (!created) return protocol::Reply::refused(created.error().message());
  created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  // The name is copied now because the document is moved away on the next line and is still needed
  // for the log.
  const std::string created_name = created->name();
  auto replaced = replace_document(std::move(*created), std::nullopt, nullptr);
  if (!replaced) return protocol::Reply::refused(replaced.error().message());
  spdlog::info("new document name={}", created_name);
  return project_context();
}

// ---------------------------------------------------------------- journal

void DocumentChanges::mark_dirty() { document_changed(context_.session.mark_dirty()); }

void DocumentChanges::journal_document() { journal_document_at(context_.clock.now()); }

void DocumentChanges::journal_document_at(Instant now) {
  // These conditions are tested before anything is taken, so a blocked call leaves a waiting
  // discard or journal step in place for a later call.
  if (context_.session.gesture() || parts_.work.recovery_job_in_flight() || !parts_.recovery_store ||
      !parts_.work.recovery_worker())
    return;
  std::expected<std::uint64_t, std::string> submitted;
  // A discard goes ahead of the journal step, and the step is not even asked for in the same call.
  // Each call therefore submits at most one job.
  if (std::optional<RecoveryId> discard = parts_.work.take_discard()) {
    const RecoveryId id = std::move(*discard);
    submitted = submit_recovery_job(RecoveryJob::Discard{id});
  } else {
    switch (context_.session.take_journal_step(now)) {
      case DocumentSession::JournalStep::None:
        return;
      case DocumentSession::JournalStep::Release:
        submitted = submit_recovery_job(RecoveryJob::Release{});
        break;
      case DocumentSession::JournalStep::Record: {
        const std::optional<application::documents::PackageLocator>& package = context_.session.package();
        RecoveryJob::Record record{context_.session.document(), package, parts_.asset_source, std::nullopt};
        if (package && parts_.document_store) {
          // The origin stays empty when there is no package, no document store or no root with the
          // package's id.
          for (const auto& root : parts_.document_store->roots()) {
            if (root.id != package->root) continue;
            record.origin = (root.display_path / package->relative).string();
          }
        }
        submitted = submit_recovery_job(std::move(record));
        break;
      }
    }
  }
  // The error is logged and goes no further: the edit that led here has already been applied and
  // stands.
  if (!submitted) spdlog::warn("a recovery journal write could not be submitted error={}", submitted.error());
}

// The recovery store and the worker are not checked here; journal_document_at tests both before it
// submits a job.
std::expected<std::uint64_t, std::string> DocumentChanges::submit_recovery_job(RecoveryJob::Kind job) {
  return parts_.work.submit_recovery(std::move(job), parts_.recovery_store, parts_.document_store);
}

}  // namespace florn::renderer::window
