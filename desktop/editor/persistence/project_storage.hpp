#pragma once
// `ProjectStorage`: the editor's save, open, import, new and recovery
// roads. It checks "save", "open", "importzqv", "new" and the recovery
// requests, hands them to the persistence, image and recovery workers,
// answers each once from their results, installs a document that replaces
// the open one with its asset workspace, and keeps the answers of the
// project requests the editor posted itself (the Save shortcut, the project
// menu). What only the window can do (installing a document with its view,
// the asset source it loads from, fitting the window when the welcome
// screen ends) it asks of its `PersistenceHost`. Start with
// `start_persistence_request` and `handle_persistence`.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "base/channel/channel.hpp"
#include "domain/document/document.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/pending.hpp"
#include "editor/events/persistence_job.hpp"
#include "editor/events/recovery_job.hpp"
#include "editor/events/welcome_job.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/canvas/image_assets/image_worker.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::canvas_chrome {
class Toast;
}  // namespace florn::renderer::canvas_chrome

namespace florn::renderer::window {

class DocumentEdits;

class RequestAnswers;
class WelcomeOutcomes;
class ImageStore;
class Screens;
class BackgroundWork;
struct Playback;
struct EditorContext;
struct ImportPorts;

// What the desk asks of the editor; the window implements it.
class PersistenceHost {
 public:
  // Images and imported meshes load from `source` from now on.
  virtual void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) = 0;
  // Ends the welcome screen and fits the window to the editor's screen.
  virtual void fit_window_to_screen() = 0;

 protected:
  ~PersistenceHost() = default;
};

class ProjectStorage {
 public:
  // `documents`, `recovery`, `assets` and `imports` are the window's ports,
  // read when used.
  ProjectStorage(EditorContext& context, BackgroundWork& work, RequestAnswers& control, ImageStore& images, Screens& screens,
                  const Playback& playback,                   canvas_chrome::Toast& toast, DocumentEdits& document, PersistenceHost& host, WelcomeOutcomes& welcome,
                  const std::shared_ptr<const application::documents::DocumentStore>& documents,
                  const std::shared_ptr<const application::recovery::RecoveryStore>& recovery,
                  const std::shared_ptr<const application::assets::AssetSource>& assets,
                  const std::optional<ImportPorts>& imports, const bool& gizmo_drag)
      : context_(context),
        work_(work),
        control_(control),
        images_(images),
        screens_(screens),
        playback_(playback),
        toast_(toast),
        document_(document),
        host_(host),
        welcome_(welcome),
        documents_(documents),
        recovery_(recovery),
        assets_(assets),
        imports_(imports),
        gizmo_drag_(gizmo_drag) {}
  ProjectStorage(const ProjectStorage&) = delete;
  ProjectStorage& operator=(const ProjectStorage&) = delete;

  // ------------------------------------------------------------ requests
  // A "save" (or "open", "importzqv") request handed over unclaimed: refused
  // at once with its text, or staged on the persistence worker, leaving the
  // pending persistence record that the results below answer.
  void start_persistence_request(ControlEvent event);
  // "new" with the import services: checked, then the new document waits
  // for its asset workspace; every refusal is answered at once.
  void start_new_project(ControlEvent event);
  // "recovery", "adoptrecovery" and "discardrecovery", unclaimed: refused
  // through `RequestAnswers::send_reply`, answered from the welcome screen, or
  // handed to the recovery worker.
  void handle_recovery_request(ControlEvent event);

  // ------------------------------------------------------------- results
  // A persistence worker's outcome: the pending record it answers is
  // taken on (staging to commit) or answered; a stale outcome is discarded.
  void handle_persistence(PersistenceEvent event);
  // A recovery worker's outcome: a journal write's failure is shown, a
  // request's answer sent; the journal goes on.
  void handle_recovery(RecoveryEvent event);
  // A workspace that a waiting document asked for: installs the document
  // with it and answers; false when the outcome answers no such adoption.
  bool adopt_prepared_store(image_assets::WorkspaceOutcome& outcome);
  // While the welcome screen shows: a reply that installed a project ends
  // it and fits the window to its screen.
  void leave_welcome_after_reply(const protocol::Reply& reply);
  // Image and imported-mesh loading switch to `source` behind the image
  // workspace, at the next generation; the visible images load again.
  void rotate_asset_source(std::shared_ptr<const application::assets::AssetSource> source);
  // The "Imported" toast for the open (imported) document and a redraw;
  // the import report that answers the request.
  protocol::Reply announce_import(const std::vector<application::zqv::ZqvWarning>& warnings);

  // ---------------------------------------- the editor's own requests
  // The project menu's Save: a "save" request for the document's package,
  // posted as a control client's would be; the refusal text when there is
  // no open project or no package. Its answer joins `take_project_replies`.
  [[nodiscard]] std::optional<std::string> save_shortcut();
  // Ctrl+S (the "Save" row of the shortcut table) runs `save_shortcut`;
  // true when the key was that shortcut.
  bool save_shortcut_key(const shell::LogicalKey& key, shell::Modifiers modifiers);
  // The answer to come of a project request the editor posted itself, and
  // a refusal given before any request was posted.
  void await_project_reply(base::Receiver<protocol::ControlOutcome> receiver) {
    project_replies_.push_back(std::move(receiver));
  }
  void note_project_refusal(std::string text) {
    project_refusals_.push_back(std::move(text));
    shown_.moved();
  }
  // The answers of project requests the editor posted itself, refusals of
  // the shortcut included, in arrival order; each is given once.
  [[nodiscard]] std::vector<protocol::Reply> take_project_replies();
  // Moved each time the editor's own project requests have something for
  // the next frame to show: the Save shortcut started a save or was
  // refused, or a refusal joined the replies.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  void start_save(const protocol::Project::Save& save, const std::optional<protocol::ProjectVersion>& version,
                  PendingRequest request);
  // "open" and "importzqv": checked, then handed to the persistence worker.
  void start_replacement(const protocol::Request& request, const std::optional<protocol::ProjectVersion>& version,
                         PendingRequest request_reply);
  [[nodiscard]] std::optional<std::string> save_refusal(const std::optional<protocol::ProjectVersion>& version) const;
  void refuse_unclaimed(PendingRequest request, std::string text);
  void send_persistence_reply(PendingPersistence pending, protocol::Reply reply);
  // The staging of the pending save finished (the record already taken):
  // refused, aborted when the project moved on or the requester withdrew,
  // else claimed and its commit job submitted (the record put back).
  void finish_save_staging(PendingPersistence pending, PersistenceEvent event);
  // Takes the pending record and answers it when its claim still succeeds.
  void fail_persistence(protocol::Reply reply);
  // Takes the pending record and answers it; it was claimed at commit time.
  void fail_save_commit(protocol::Reply reply);
  // The commit finished: the saved location, a clean document and the
  // project summary; "document saved" is logged.
  void finish_save_commit(PendingPersistence pending, PersistenceEvent event);
  // The opened package (the record already taken): refused while playback
  // runs, when the project moved on or the store failed; else it waits for
  // its asset workspace (`prepare_image_store`), or without the import
  // services replaces the document at once and is answered.
  void finish_open(PendingPersistence pending, PersistenceEvent event);
  // The outside-tool import finished (the record already taken): refused as
  // above, else the imported document waits for its asset workspace.
  void finish_import(PendingPersistence pending, PersistenceEvent event);
  // The pending persistence request's answer when its job threw.
  void finish_panicked_persistence(PersistenceStage stage);
  // Asks the image worker for the workspace of a document that replaces the
  // open one, at the next workspace generation; the document is installed
  // when the workspace arrives. A refusal is answered to `request` (none:
  // logged). A withdrawn request submits nothing.
  void prepare_image_store(const OperationContext& context, WaitingDocument waiting,
                           std::optional<PendingRequest> request);
  // The preconditions of adopting (`discard` given) or discarding a state.
  [[nodiscard]] std::optional<std::string> check_recovery_request(
      std::optional<bool> discard, const std::optional<protocol::ProjectVersion>& envelope) const;
  // A checked recovered state adopted as the open document.
  [[nodiscard]] protocol::Reply adopt_checked(RecoveryOutcome::Checked checked);

  EditorContext& context_;
  BackgroundWork& work_;
  RequestAnswers& control_;
  ImageStore& images_;
  Screens& screens_;
  const Playback& playback_;
  canvas_chrome::Toast& toast_;
  DocumentEdits& document_;
  PersistenceHost& host_;
  WelcomeOutcomes& welcome_;
  const std::shared_ptr<const application::documents::DocumentStore>& documents_;
  const std::shared_ptr<const application::recovery::RecoveryStore>& recovery_;
  const std::shared_ptr<const application::assets::AssetSource>& assets_;
  const std::optional<ImportPorts>& imports_;
  // Whether the local pointer drags a gizmo handle.
  const bool& gizmo_drag_;
  // Answers still to come for project requests the editor posted itself.
  std::vector<base::Receiver<protocol::ControlOutcome>> project_replies_;
  // Refusals of the Save shortcut given before any request was posted.
  std::vector<std::string> project_refusals_;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
