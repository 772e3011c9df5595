// How documents and their changes enter the window: scene commands through
// the history, gestures as one undo step, document replacement, dirty
// marking and the recovery journal (one write per burst of changes).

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

namespace {

constexpr std::uint64_t kLastRevision = std::numeric_limits<std::uint64_t>::max();
constexpr auto kJournalDelay = std::chrono::seconds(1);


}  // namespace

// ----------------------------------------------------------------- commands

// ----------------------------------------------------------------- gestures
// The gesture keeps the document from before its first preview; putting it
// back is the same as undoing every preview, newest first, and cannot fail.

std::expected<void, MutationError> EditorWindow::begin_gesture() {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (pending_save_commit()) return std::unexpected(MutationError::SaveInProgress{});
  if (prototype_running_) return std::unexpected(MutationError::PlaybackReplacement{});
  if (gizmo_drag_) return std::unexpected(MutationError::GizmoDrag{});
  gesture_.emplace(OpenGesture{document_, {}});
  // Putting the gesture's document back, on commit or abort, finds the
  // layer rows and mirrored replies read before it still valid.
  if (const domain::Scene* open = open_scene_ ? document_.scene(*open_scene_) : nullptr) outline_stamps_.hold(*open);
  return {};
}

void EditorWindow::refresh_after_failed_close(SceneNote before) {
  // The previews were rolled back: the document is not what the window
  // last showed.
  if (revision_ != kLastRevision) ++revision_;
  settle_active_scene(before);
  document_changed();
  journal_document();
}

std::expected<void, MutationError> EditorWindow::commit_gesture() {
  const SceneNote before = note_open_scene();
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  OpenGesture gesture = std::move(*gesture_);
  gesture_.reset();
  if (gesture.commands.empty()) {
    settle_active_scene(before);
    document_changed();
    journal_document();
    return {};
  }
  // The previews are replaced by the same edits as one history step.
  document_ = std::move(gesture.before);
  domain::command::Command step = domain::command::Batch(std::move(gesture.commands));
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(step));
  auto applied = history_.apply(document_, std::move(step));
  if (!applied) {
    refresh_after_failed_close(before);
    return std::unexpected(MutationError::Document{applied.error()});
  }
  outline_stamps_.after(document_, outline);
  // Each preview moved the revision as it showed, and the step lands the
  // document the last one showed: a client that saw it still quotes the
  // version it read, however late the gesture closes.
  mark_dirty();
  settle_active_scene(before);
  document_changed();
  return {};
}

std::expected<void, MutationError> EditorWindow::abort_gesture() {
  const SceneNote before = note_open_scene();
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  OpenGesture gesture = std::move(*gesture_);
  gesture_.reset();
  const bool previewed = !gesture.commands.empty();
  if (previewed) document_ = std::move(gesture.before);
  const bool exhausted = previewed && revision_ == kLastRevision;
  if (previewed && !exhausted) ++revision_;
  settle_active_scene(before);
  document_changed();
  journal_document();
  if (exhausted) return std::unexpected(MutationError::RevisionExhausted{});
  return {};
}

std::expected<void, MutationError> EditorWindow::restart_gesture_previews() {
  if (!gesture_) return std::unexpected(MutationError::NoGesture{});
  if (gesture_->commands.empty()) return {};
  const SceneNote before = note_open_scene();
  document_ = gesture_->before;
  gesture_->commands.clear();
  if (revision_ != kLastRevision) ++revision_;
  settle_active_scene(before);
  document_changed();
  return {};
}

void EditorWindow::abandon_gesture() {
  if (!gesture_) return;
  auto aborted = abort_gesture();
  if (!aborted) spdlog::error("could not abort an abandoned gesture error={}", aborted.error().message());
}

// -------------------------------------------------------- derived state

SceneNote EditorWindow::note_open_scene() const {
  if (auto index = open_scene_index()) return SceneNote{true, *index};
  return SceneNote{false, open_scene_last_index_};
}

void EditorWindow::settle_active_scene() {
  settle_active_scene(SceneNote{open_scene_.has_value(), open_scene_last_index_});
}

void EditorWindow::settle_active_scene(SceneNote before) {
  const auto& scenes = document_.scenes();
  if (auto index = open_scene_index()) {
    open_scene_last_index_ = *index;
    if (before.present && before.index == *index) return;
    outbox_.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*index)}});
    return;
  }
  if (scenes.empty()) {
    open_scene_.reset();
    open_scene_last_index_ = 0;
    reset_scene_view();
    return;
  }
  // The open scene is gone (or none was open): its neighbour takes its place.
  const std::size_t index = before.present ? std::min(before.index, scenes.size() - 1) : 0;
  open_scene_ = scenes[index].id();
  open_scene_last_index_ = index;
  reset_scene_view();
  outbox_.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(index)}});
}

bool EditorWindow::pending_save_commit() const {
  return pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit;
}

void EditorWindow::reset_scene_view() {
  reset_interaction_state();
  reset_orbit_camera();
  collect_open_scene_3d();
}

void EditorWindow::document_changed() {
  // The replies are read again only when a scene's outline may have changed.
  std::vector<std::pair<domain::SceneId, std::uint64_t>> outlines;
  outlines.reserve(document_.scenes().size());
  for (const domain::Scene& scene : document_.scenes()) outlines.emplace_back(scene.id(), outline_stamps_.of(scene));
  if (agent_desk_.mirrored_from() != outlines) {
    agent_desk_.composer().mirrored_comments = mirrored_comments(document_);
    agent_desk_.mirrored_from() = std::move(outlines);
  }
  activity_cursor_.document_changed = true;
  // A point editing session follows its path: gone with it, or keeping only
  // the points that still exist. A drag it held is abandoned with it.
  settle_path_edit();
  drop_gone_selection();
  if (!gesture_) {
    sync_colour_picker();
    post_omnibar_context();
    outbox_.post(protocol::Event{scenes_event()});
    // Conversations follow the comment threads they live in.
    sync_agent_threads();
  }
  request_redraw();
  ++document_refreshes_;
  refreshed_revision_ = revision_;
}

void EditorWindow::drop_gone_selection() {
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  const auto gone = [&](const domain::NodeId& id) { return scene == nullptr || scene->node(id) == nullptr; };
  std::erase_if(selection_, gone);
  // The hovered node's outline goes with its node (a new or reopened
  // document has none of the old ones).
  if (hover_ && gone(hover_->node)) hover_.reset();
}

protocol::Event::Scenes EditorWindow::scenes_event() const {
  protocol::Event::Scenes scenes;
  const auto index = open_scene_index();
  if (index && *index <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    scenes.active = static_cast<std::int32_t>(*index);
  }
  for (const auto& scene : document_.scenes()) {
    scenes.rows.push_back(protocol::SceneRow{scene.name(), scene.kind() == domain::SceneKind::ThreeD});
  }
  return scenes;
}

void EditorWindow::reset_interaction_state() {
  activity_flash_ = ActivityFlash{};
  selection_.clear();
  controller_drag_.reset();
  caret_blink_epoch_.reset();
  scene_back_stack_.clear();
  end_text_entry();
}

// ------------------------------------------------------------ replacement

std::expected<void, MutationError> EditorWindow::replace_document(
    domain::Document document, std::optional<PackageLocator> package,
    std::shared_ptr<const application::assets::AssetSource> assets) {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (prototype_running_) return std::unexpected(MutationError::PlaybackReplacement{});
  if (pending_save_commit()) return std::unexpected(MutationError::SaveInProgress{});
  if (revision_ == kLastRevision) return std::unexpected(MutationError::RevisionExhausted{});
  ++revision_;
  document_ = std::move(document);
  open_scene_ = first_2d_or_first_scene();
  open_scene_last_index_ = open_scene_index().value_or(0);
  reset_interaction_state();
  history_ = domain::command::History(history_.limit());
  document_from_storage_ = package.has_value();
  package_ = std::move(package);
  outbox_.post(protocol::Event{project_identity()});
  dirty_ = false;
  recovered_ = false;
  journal_state_ = JournalState::Reset;
  journal_deadline_.reset();
  journal_document();
  set_asset_source(std::move(assets));
  reset_orbit_camera();
  // Its first frame waits for the images it shows (`frame_waits_for_images`).
  first_frame_of_document_ = true;
  image_frame_waiting_since_.reset();
  document_changed();
  return {};
}

std::optional<domain::SceneId> EditorWindow::first_2d_or_first_scene() const {
  for (const auto& scene : document_.scenes()) {
    if (scene.kind() == domain::SceneKind::TwoD) return scene.id();
  }
  if (!document_.scenes().empty()) return document_.scenes().front().id();
  return std::nullopt;
}

protocol::Event::ProjectIdentity EditorWindow::project_identity() const {
  if (!package_) return {"", document_from_storage_ ? document_.name() : std::string("Untitled")};
  // The package's full path: its root's path joined with the relative
  // path, or the relative path alone when the root is not known.
  std::filesystem::path full = package_->relative;
  if (document_store_) {
    for (const auto& root : document_store_->roots()) {
      if (root.id == package_->root && !root.display_path.empty()) {
        full = root.display_path / package_->relative;
        break;
      }
    }
  }
  return identity_of_package(full);
}

protocol::Reply EditorWindow::project_context() const {
  protocol::Reply::Project project;
  if (package_) project.locator = protocol::PackageLocator{package_->root, package_->relative};
  project.scenes = document_.scenes().size();
  project.active_theme = document_.active_theme_name();
  project.libraries = document_.libraries();
  project.pixel_grid = document_.pixel_grid();
  project.snap_to_pixel = document_.snap_to_pixel();
  project.name = document_.name();
  return protocol::Reply{std::move(project)};
}

protocol::Reply EditorWindow::new_document(bool discard, const std::string& name) {
  if (pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit) {
    return protocol::Reply::refused(MutationError::SaveInProgress{}.message());
  }
  if (revision_ == kLastRevision) return protocol::Reply::refused(MutationError::RevisionExhausted{}.message());
  if (!document_store_) {
    return protocol::Reply::refused("this build has no document store, so nothing can be saved or opened");
  }
  if (dirty_ && !discard) {
    return protocol::Reply::refused(
        "the open document has unsaved changes; save it first, or pass discard to throw them away");
  }
  auto created = application::themes::new_project(name);
  if (!created) return protocol::Reply::refused(created.error().message());
  created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  const std::string created_name = created->name();
  auto replaced = replace_document(std::move(*created), std::nullopt, nullptr);
  if (!replaced) return protocol::Reply::refused(replaced.error().message());
  spdlog::info("new document name={}", created_name);
  return project_context();
}

// ---------------------------------------------------------------- journal

void EditorWindow::mark_dirty() {
  dirty_ = true;
  journal_state_ = JournalState::Pending;
  if (!journal_deadline_) journal_deadline_ = std::chrono::steady_clock::now() + kJournalDelay;
  journal_document();
}

void EditorWindow::journal_document() { journal_document_at(std::chrono::steady_clock::now()); }

void EditorWindow::journal_document_at(Instant now) {
  if (gesture_ || recovery_job_in_flight_ || !recovery_store_ || !recovery_worker_) return;
  std::expected<std::uint64_t, std::string> submitted;
  if (!discard_queue_.empty()) {
    const RecoveryId id = discard_queue_.front();
    discard_queue_.pop_front();
    submitted = submit_recovery_job(RecoveryJob::Discard{id});
  } else {
    switch (journal_state_) {
      case JournalState::Idle:
        return;
      case JournalState::Reset:
        journal_state_ = JournalState::Idle;
        submitted = submit_recovery_job(RecoveryJob::Release{});
        break;
      case JournalState::Pending: {
        if (journal_deadline_ && now < *journal_deadline_) return;
        journal_deadline_.reset();
        RecoveryJob::Record record{document_, package_, asset_source_, std::nullopt};
        if (package_ && document_store_) {
          for (const auto& root : document_store_->roots()) {
            if (root.id != package_->root) continue;
            record.origin = (root.display_path / package_->relative).string();
          }
        }
        journal_state_ = JournalState::Idle;
        submitted = submit_recovery_job(std::move(record));
        break;
      }
    }
  }
  if (!submitted) spdlog::warn("a recovery journal write could not be submitted error={}", submitted.error());
}

std::expected<std::uint64_t, std::string> EditorWindow::submit_recovery_job(RecoveryJob::Kind job) {
  if (!recovery_store_) return std::unexpected(std::string("no recovery store"));
  if (last_recovery_operation_ == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(std::string("the recovery operation id exhausted"));
  }
  const std::uint64_t token = last_recovery_operation_ + 1;
  auto accepted = RecoveryWorker::submit(recovery_worker_.get(),
                                         RecoveryJob{std::move(job), recovery_store_, document_store_, token});
  if (!accepted) return std::unexpected(std::string(accepted.error().text));
  last_recovery_operation_ = token;
  recovery_job_in_flight_ = true;
  return token;
}

// --------------------------------------------------------------- answers

void EditorWindow::answer_pending(PendingRequest request, protocol::Reply reply) {
  auto sent = request.reply.send(protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply),
                                                                                             project_version()}});
  if (!sent) spdlog::debug("a control client left before its reply");
  if (request.claim) request.claim->move(ClaimState::Claimed, ClaimState::Done);
}

}  // namespace florn::renderer::window
