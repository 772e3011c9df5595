// Documents that replace the open one: "open" and "importzqv" on the
// persistence worker, "new" with the import services, and the asset
// workspace each of them waits for on the image worker before it is
// installed. Also what installing a project does to the welcome screen and
// to image loading, and the announcement of a finished import.

#include <chrono>
#include <limits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "application/themes/builtin_themes.hpp"
#include "base/text/format.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer::window {

namespace {

// Ceiling for two counters, the session revision and the workspace generation. Each is checked
// against it before work starts, because the next step adds one and an unsigned 64-bit value would
// wrap to 0, making a new number look older than those already handed out.
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

using protocol::Reply;

// True for a bare project reply and for an import report whose nested reply is a project. A
// refusal yields false, which is how leave_welcome_after_reply keeps the welcome screen when
// nothing was installed.
bool installs_project(const protocol::Reply& reply) {
  if (std::holds_alternative<protocol::Reply::Project>(reply.value)) return true;
  const auto* report = std::get_if<protocol::Reply::ZqvReport>(&reply.value);
  return report != nullptr && std::holds_alternative<protocol::Reply::Project>(report->nested->value);
}

// Used both when the workspace job is submitted and when its outcome is matched, so
// adopt_prepared_store compares two values built the same way.
image_assets::ProjectContext workspace_context(const OperationContext& context) {
  return image_project_context(context);
}

}  // namespace

// ------------------------------------------------------------ open, import

void ProjectStorage::start_replacement(const protocol::Request& request,
                                     const std::optional<protocol::ProjectVersion>& version,
                                     PendingRequest reply_to) {
  // Moves reply_to away, so every use must return at once. It can serve only until reply_to is
  // moved into the held operation at the end.
  const auto refuse = [&](std::string text) { refuse_unclaimed(std::move(reply_to), std::move(text)); };
  const auto* project = std::get_if<protocol::Project>(&request.value);
  const auto* open = project != nullptr ? std::get_if<protocol::Project::Open>(&project->value) : nullptr;
  const auto* import = std::get_if<protocol::ZqvImport>(&request.value);
  // Past this line exactly one of the two pointers is set. The later choices test only open and
  // then dereference import without a check of its own.
  if (open == nullptr && import == nullptr) return refuse("this request is not available in this build");
  const bool discard = open != nullptr ? open->discard : import->discard;

  if (playback_.running) return refuse("opening a project is disabled during prototype playback");
  if (!version) return refuse("invalid request envelope");
  // Any difference counts, not just an older version: a client whose revision is one too high is
  // refused as well.
  if (*version != context_.session.project_version()) return refuse("stale project version");
  // Installing a document advances the revision, so a full counter is refused here, before a
  // worker reads a whole package for nothing.
  if (context_.session.revision() == kLast) return refuse(MutationError::RevisionExhausted{}.message());
  // There is one slot for a persistence operation, shared with saving. An open sent while a save
  // is staging or committing is refused, not queued.
  if (work_.pending_persistence()) return refuse("another persistence operation is in progress");
  if (!work_.persistence_worker()) return refuse("the persistence worker is unavailable");
  if (!documents_) return refuse("this build has no document store, so nothing can be saved or opened");
  if (auto unsaved = unsaved_changes_refusal(context_.session.dirty(), discard)) return refuse(std::move(*unsaved));

  const PackageLocator locator = open != nullptr ? PackageLocator{open->root, open->path}
                                                 : PackageLocator{import->root, import->path};
  // Empty until one branch fills it. The import branch can still refuse after this point, so the
  // job is put together only once its own checks have passed.
  std::optional<PersistenceJob::Kind> kind;
  if (open != nullptr) {
    kind.emplace(PersistenceJob::Open{locator});
  } else {
    if (!imports_) return refuse("the import asset services are unavailable");
    bool approved = false;
    // The source root must be one the document store lists. A request naming root 7 when no listed
    // root has that id is refused here, before any path is read.
    for (const auto& root : documents_->roots()) approved |= root.id == import->root;
    if (!approved) return refuse("Tovrek source is not approved or unavailable");
    if (!imports_->zqv) return refuse("the Tovrek importer is unavailable");
    kind.emplace(PersistenceJob::Import{
        ZqvImportRequest{locator, imports_->zqv, imports_->import_source, imports_->workspaces}});
  }

  // A requester that withdrew meanwhile gets nothing, and nothing runs.
  if (reply_to.claim->state() == ClaimState::Withdrawn) return;
  // The id is only looked up here. It is recorded through use_persistence_id after the queue has
  // accepted the job, so a failed submit leaves no operation on record.
  const std::optional<std::uint64_t> next = work_.persistence_ids().next();
  if (!next) return refuse("the persistence operation id exhausted");
  if (!work_.persistence_worker()) return refuse("the persistence worker is unavailable");
  const std::uint64_t operation = *next;
  // The job and the held operation carry the same operation context, since nothing between the two
  // calls touches the session. finish_open and finish_import later compare the held one with the
  // live session.
  auto submitted =
      work_.submit(PersistenceJob{std::move(*kind), documents_, operation, context_.session.operation_context()});
  if (!submitted) return refuse(std::string(submitted.error().text));
  work_.use_persistence_id(operation);
  // Held only after a successful submit. Holding earlier would leave the slot taken by a job that
  // never runs, and later persistence requests would be refused as busy.
  work_.hold(PendingPersistence{PersistenceStage::OpenOrImport, operation, context_.session.operation_context(), locator,
                         std::move(reply_to)});
}

// Second step of "open", run when the worker has read the package. With the import services
// present it passes the document and the still unclaimed request to prepare_image_store, and
// adopt_prepared_store finishes the job. Without them it installs the document and answers here.
void ProjectStorage::finish_open(PendingPersistence pending, PersistenceEvent event) {
  const auto answer = [&](protocol::Reply reply) {
    // The move from Posted to Claimed succeeds for one side only. If the requester has already
    // withdrawn, it fails and the reply is dropped.
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    send_persistence_reply(std::move(pending), std::move(reply));
  };
  // Callers must pass an Opened outcome only; std::get throws on any other alternative.
  auto& opened = std::get<PersistenceOutcome::Opened>(event.outcome.kind);
  if (playback_.running)
    return answer(Reply::refused("open completion was discarded during prototype playback"));
  // The context was taken when the request started. If it differs now, the session changed while
  // the worker was reading, and installing would overwrite that newer state.
  if (pending.context != context_.session.operation_context())
    return answer(Reply::refused("project changed while persistence was in progress"));
  if (!opened.result) return answer(Reply::refused(opened.result.error().message()));

  application::documents::OpenedDocument document = std::move(*opened.result);
  if (imports_) {
    // Only the request is moved out of pending. The context is passed by reference from the same
    // object, which stays alive for the whole call.
    return prepare_image_store(
        pending.context,
        WaitingDocument{WaitingDocument::Opened{std::move(document.document), event.locator, std::move(document.assets)}},
        std::move(pending.request));
  }
  // Without a workspace to wait for, the document is installed now.
  const PackageLocator locator = event.locator;
  auto replaced = document_.replace_document(std::move(document.document), locator, std::move(document.assets));
  if (!replaced) return answer(Reply::refused(replaced.error().message()));
  spdlog::info("document opened locator={}/{}", locator.root.value(), locator.relative);
  // Read after the replacement, so the reply describes the newly opened document. The welcome step
  // looks at the reply before answer moves it away.
  protocol::Reply reply = document_.project_context();
  leave_welcome_after_reply(reply);
  answer(std::move(reply));
}

// Second step of "importzqv". It never installs directly: start_replacement refuses imports
// without the import services, so an imported document goes on to wait for a workspace.
void ProjectStorage::finish_import(PendingPersistence pending, PersistenceEvent event) {
  const auto answer = [&](protocol::Reply reply) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    send_persistence_reply(std::move(pending), std::move(reply));
  };
  auto& imported = std::get<PersistenceOutcome::Imported>(event.outcome.kind);
  if (pending.context != context_.session.operation_context() || playback_.running) {
    return answer(Reply::refused("project changed while import was in progress"));
  }
  if (!imported.result) return answer(Reply::refused(std::move(imported.result.error())));
  ZqvImported result = std::move(*imported.result);
  // The importer's workspace and warnings travel with the document. The workspace later becomes
  // the source behind the new one, and the warnings become the report once the document is
  // installed.
  prepare_image_store(pending.context,
                      WaitingDocument{WaitingDocument::Imported{std::move(result.document), std::move(result.workspace),
                                                                std::move(result.warnings)}},
                      std::move(pending.request));
}

// -------------------------------------------------------------------- new

void ProjectStorage::start_new_project(ControlEvent event) {
  // Takes only the reply channel and the claim out of the event. The envelope stays in place, and
  // fresh and version refer into it until the function ends.
  PendingRequest request{std::move(event.reply), std::move(event.claim)};
  const auto refuse = [&](std::string text) {
    control_.send_reply(std::move(request), Reply::refused(std::move(text)));
  };
  const auto& fresh =
      std::get<protocol::Project::New>(std::get<protocol::Project>(event.envelope.request.value).value);
  const auto& version = event.envelope.version;
  if (playback_.running) return refuse("creating a project is disabled during prototype playback");
  if (!version) return refuse("invalid request envelope");
  if (*version != context_.session.project_version()) return refuse("stale project version");
  if (context_.session.revision() == kLast) return refuse(MutationError::RevisionExhausted{}.message());
  // Comes before the image worker check, so a held gizmo handle gives the drag refusal whether or
  // not that worker exists.
  if (gizmo_drag_) return refuse(MutationError::GizmoDrag{}.message());
  // "new" has no persistence stage and goes straight to the image worker, so it checks for all
  // three kinds of pending work up front, before it builds a document.
  if (work_.pending_persistence() || work_.pending_image_store() || work_.pending_image_import()) {
    return refuse("another asynchronous operation is in progress");
  }
  if (!work_.image_worker()) return refuse("the image asset workspace worker is unavailable");
  if (auto unsaved = unsaved_changes_refusal(context_.session.dirty(), fresh.discard)) {
    return refuse(std::move(*unsaved));
  }
  auto created = application::themes::new_project(fresh.name);
  if (!created) return refuse(created.error().message());
  // Adds a scene with a root and an orthographic camera, so the project opens on "Scene 1" as its
  // first scene.
  created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  prepare_image_store(context_.session.operation_context(),
                      WaitingDocument{WaitingDocument::Created{std::move(*created)}}, std::move(request));
}

// ------------------------------------------------------ the workspace wait

void ProjectStorage::prepare_image_store(const OperationContext& context, WaitingDocument waiting,
                                       std::optional<PendingRequest> request) {
  // A replacement may come without a requester. Its refusal then goes to the log, as there is no
  // channel to answer on.
  const auto refuse = [&](std::string text) {
    if (!request) {
      spdlog::warn("document replacement refused reason={}", text);
      return;
    }
    control_.send_reply(std::move(*request), Reply::refused(std::move(text)));
  };
  // A requester that withdrew meanwhile: nothing is asked for.
  if (request && request->claim->state() == ClaimState::Withdrawn) return;
  if (work_.pending_image_store()) return refuse("another asynchronous operation is in progress");
  if (work_.workspace_generation() == kLast) return refuse("the image store generation is exhausted");
  // Proposes the next number without storing it. With the current generation at 1 the job carries
  // 2, and work_ is told of 2 only when adopt_prepared_store has installed the document.
  const std::uint64_t generation = work_.workspace_generation() + 1;
  auto submitted = work_.submit(ImageJob{image_assets::CreateWorkspaceJob{workspace_context(context), generation}});
  if (!submitted) return refuse(std::string(image_queue_error(submitted.error().reason)));
  // The document waits here while the session keeps the open one. Held after the submit, so a full
  // or closed queue does not leave the slot occupied.
  work_.hold(PendingImageStore{std::move(request), context, generation, std::move(waiting)});
}

// Last step for open, import and new. False means the outcome is not the awaited one, and the
// pending entry stays untouched; true means it was used up, even when the result was a refusal or
// the requester had withdrawn.
bool ProjectStorage::adopt_prepared_store(image_assets::WorkspaceOutcome& outcome) {
  if (!work_.pending_image_store()) return false;
  // Both must match. If generation 2 is awaited and an outcome for 1 arrives, it is left to the
  // caller and the wait for 2 goes on.
  if (work_.pending_image_store()->generation != outcome.generation ||
      workspace_context(work_.pending_image_store()->context) != outcome.context) {
    return false;
  }
  // Taken out before the checks below, so each early return also frees the slot for the next
  // request.
  PendingImageStore pending = std::move(*work_.take_pending_image_store());
  const bool created_or_opened = !std::holds_alternative<WaitingDocument::Imported>(pending.waiting.kind);

  std::optional<PendingRequest> request = std::move(pending.request);
  const auto answer = [&](protocol::Reply reply) {
    // Without a requester only refusals are logged here; a success needs no answer.
    if (!request) {
      if (std::holds_alternative<protocol::Reply::Refused>(reply.value)) {
        spdlog::warn("document replacement refused reason={}",
                     std::get<protocol::Reply::Refused>(reply.value).message);
      }
      return;
    }
    // The version is read when the answer is sent. After an installation the client therefore
    // receives the new version, which its next request must carry.
    answer_image_operation(std::move(*request), std::move(reply), context_.session.project_version());
  };
  // A client's adoption is claimed before anything changes; a requester
  // that withdrew takes the whole adoption with it.
  if (request && !request->claim->move(ClaimState::Posted, ClaimState::Claimed)) return true;
  // Applies to opened and new documents; an import passes this check.
  if (playback_.running && created_or_opened) {
    answer(Reply::refused("workspace adoption was discarded during prototype playback"));
    return true;
  }
  // Checked again because time has passed since the persistence stage: a change made while the
  // image worker prepared the workspace makes the waiting document stale.
  if (pending.context != context_.session.operation_context()) {
    answer(Reply::refused("stale project version"));
    return true;
  }
  if (!outcome.workspace) {
    answer(Reply::refused(std::move(outcome.workspace.error())));
    return true;
  }
  std::shared_ptr<const application::assets::AssetWorkspace> workspace = std::move(*outcome.workspace);

  // The document first, then its workspace in front of whatever it already
  // loads from.
  std::shared_ptr<const application::assets::AssetSource> behind;
  protocol::Reply reply = Reply::refused("stale project version");
  // A default-constructed expected<void> counts as success, so each branch of the visit must
  // assign it. A branch that forgot would go on to install images for a document that was never
  // replaced.
  std::expected<void, MutationError> replaced;
  bool imported = false;
  std::vector<application::zqv::ZqvWarning> warnings;
  std::visit(
      [&](auto& waiting) {
        using T = std::decay_t<decltype(waiting)>;
        if constexpr (std::is_same_v<T, WaitingDocument::Imported>) {
          behind = waiting.workspace;
          // No package is given, so the import has no place to be saved to yet.
          replaced = document_.replace_document(std::move(waiting.document), std::nullopt, behind);
          imported = true;
          warnings = std::move(waiting.warnings);
        } else if constexpr (std::is_same_v<T, WaitingDocument::Created>) {
          // Copied first, because the document is moved into the session before the log line needs
          // its name.
          const std::string name = waiting.document.name();
          // A new project has no earlier images, so nothing stands behind its workspace.
          replaced = document_.replace_document(std::move(waiting.document), std::nullopt, nullptr);
          if (replaced) spdlog::info("new document name={}", name);
        } else {
          behind = waiting.assets;
          const PackageLocator locator = waiting.locator;
          replaced = document_.replace_document(std::move(waiting.document), locator, behind);
          if (replaced) spdlog::info("document opened locator={}/{}", locator.root.value(), locator.relative);
        }
      },
      pending.waiting.kind);
  // On failure nothing below runs, so the image store, the loader and the generation still belong
  // to the document that stayed open.
  if (!replaced) {
    answer(Reply::refused(replaced.error().message()));
    return true;
  }
  work_.workspace_installed(pending.generation);
  images_.install(pending.generation, workspace, behind);
  // Must follow install, since the loader comes from the store that has just been put in place.
  host_.set_asset_source(images_.assets()->loader());
  (void)work_.take_held_images();
  // Held images and open requests belong to the previous source. They are dropped before
  // mark_missing and refresh, so that loading starts over against the new one.
  work_.clear_image_requests();
  images_.mark_missing();
  if (imported) {
    // An import exists only in memory, so it starts as unsaved and a later open or new without
    // discard is refused. Set before the reply is built from the project context.
    document_.mark_dirty();
    reply = announce_import(warnings);
  } else {
    reply = document_.project_context();
  }
  images_.refresh();
  leave_welcome_after_reply(reply);
  answer(std::move(reply));
  return true;
}

// ------------------------------------------------------------- after it

void ProjectStorage::leave_welcome_after_reply(const protocol::Reply& reply) {
  if (!screens_.welcome() || !installs_project(reply)) return;
  host_.fit_window_to_screen();
}

// Changes where images load from while the document stays. Without an image store the host gets
// the source directly; otherwise the store wraps it, and the same clean-up as after an adoption
// follows.
void ProjectStorage::rotate_asset_source(std::shared_ptr<const application::assets::AssetSource> source) {
  if (!images_.assets()) {
    host_.set_asset_source(std::move(source));
    images_.refresh();
    return;
  }
  // The store rotates first, and its result is passed to work_, which keeps the two in step.
  work_.workspace_rotated(images_.rotate_source(std::move(source)));
  host_.set_asset_source(images_.assets()->loader());
  (void)work_.take_held_images();
  work_.clear_image_requests();
  images_.mark_missing();
  images_.refresh();
}

// Must run after the replacement, because the toast takes its name from the session's document:
// "Board" with 3 warnings is announced as 3 notes. The project reply is nested in the report,
// where installs_project looks for it.
protocol::Reply ProjectStorage::announce_import(const std::vector<application::zqv::ZqvWarning>& warnings) {
  toast_.imported(context_.session.document().name(), warnings.size(), context_.clock.now());
  std::vector<protocol::Diagnostic> report;
  report.reserve(warnings.size());
  for (const auto& warning : warnings) report.push_back(protocol::Diagnostic{warning.path, warning.message});
  return protocol::Reply{
      protocol::Reply::ZqvReport{std::move(report), base::Shared<protocol::Reply>(document_.project_context())}};
}

}  // namespace florn::renderer::window
