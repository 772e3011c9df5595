#pragma once
// A `ProjectStorage` without a window: a real document session, work hub,
// control desk, screens, playback and image desk; the window's side as one
// stub that answers `ControlConnection`, the desk's host, `WelcomeOutcomes` and
// `DocumentEdits` over the session, recording what the desk asked of
// them; and `deliver`, which hands the desk a posted worker outcome as the
// window's loop does.

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "domain/document/document.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/events/user_event.hpp"
#include "editor/images/image_store.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/welcome/welcome_outcomes.hpp"
#include "editor/workers/import_ports.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

// The window as the desk sees it: versions from the session and a gizmo
// flag. A document is replaced (on the session, with the gizmo drag's lock)
// and the window fitted after the welcome screen only when the test lets
// the desk install one (`installs`); otherwise either is a failure, as is a
// welcome outcome. What the desk asked is recorded.
class PersistenceWindowStub final : public ControlHost,
                                    public PersistenceHost,
                                    public WelcomeOutcomes,
                                    public DocumentEditsStub {
 public:
  explicit PersistenceWindowStub(DocumentSession& session) : session_(session) {}
  bool dragging = false;
  bool installs = false;
  int journal_steps = 0;
  int dirty_marks = 0;
  int fits = 0;
  // Each replacement's document name and package, and the sources images
  // were told to load from, in order.
  struct Replacement {
    std::string name;
    std::optional<PackageLocator> package;
  };
  std::vector<Replacement> replacements;
  std::vector<std::shared_ptr<const application::assets::AssetSource>> asset_sources;

  protocol::ProjectVersion control_version() const override { return session_.project_version(); }
  bool save_commit_open() const override { return false; }
  Ran run_control(const protocol::Request&) override { return Ran{protocol::Reply{protocol::Reply::Ok{}}}; }
  void refresh_after_control() override {}
  void highlight_control_targets(FlashTarget) override {}
  ActivityCursor& client_pointer() override { return pointer; }
  ActivityCursor pointer;

  bool gizmo_dragging() const override { return dragging; }
  std::expected<void, MutationError> replace_document(
      domain::Document document, std::optional<PackageLocator> package,
      std::shared_ptr<const application::assets::AssetSource> assets) override {
    if (!installs) ADD_FAILURE() << "replaced the document";
    replacements.push_back(Replacement{document.name(), package});
    auto replaced = session_.replace_document(std::move(document), std::move(package), SessionLocks{false, false, dragging});
    if (!replaced) return std::unexpected(replaced.error());
    asset_sources.push_back(std::move(assets));
    return {};
  }
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override {
    asset_sources.push_back(std::move(source));
  }
  // The open project as the session holds it.
  protocol::Reply project_context() const override {
    protocol::Reply::Project project;
    if (session_.package()) {
      project.locator = protocol::PackageLocator{session_.package()->root, session_.package()->relative};
    }
    project.scenes = session_.document().scenes().size();
    project.name = session_.document().name();
    return protocol::Reply{std::move(project)};
  }
  protocol::Event::ProjectIdentity project_identity() const override { return {}; }
  void mark_dirty() override {
    ++dirty_marks;
    (void)session_.mark_dirty();
  }
  void journal_document() override { ++journal_steps; }
  void apply_outcome(WelcomeOutcome) override { ADD_FAILURE() << "applied a welcome outcome"; }
  void fit_window_to_screen() override {
    if (!installs) ADD_FAILURE() << "fitted the window";
    ++fits;
  }

 private:
  DocumentSession& session_;
};

struct ProjectStorageFixture {
  explicit ProjectStorageFixture(domain::Document document = domain::Document::untitled())
      : parts(std::move(document)) {}
  ProjectStorageFixture(const ProjectStorageFixture&) = delete;
  ProjectStorageFixture& operator=(const ProjectStorageFixture&) = delete;

  DocumentSession& session() { return parts.session; }

  // A posted event handed to the desk as the window's loop hands it: a
  // persistence outcome, or a workspace the image imports pass on to the
  // document waiting for it; an image load goes to `ImageStore`. False
  // for an event the desk takes no part in.
  bool deliver(UserEvent event) {
    if (auto* persistence = std::get_if<PersistenceEvent>(&event)) {
      desk.handle_persistence(std::move(*persistence));
      return true;
    }
    auto* image = std::get_if<ImageEvent>(&event);
    if (image == nullptr) return false;
    bool taken = false;
    if (auto* workspace = std::get_if<image_assets::WorkspaceOutcome>(&image->outcome)) {
      taken = desk.adopt_prepared_store(*workspace);
    } else if (auto* loaded = std::get_if<image_assets::LoadOutcome>(&image->outcome)) {
      (void)images.finish_load(std::move(*loaded));
    }
    images.drain();
    return taken;
  }

  ContextFixture parts;
  PersistenceWindowStub host{parts.session};
  ControlConnection control{host};
  BackgroundWork work;
  // The window's ports, read when used: a test sets them.
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery;
  std::shared_ptr<const application::assets::AssetSource> assets;
  std::optional<ImportPorts> imports;
  Screens screens;
  Playback playback;
  std::unique_ptr<Gpu> gpu;
  PresentWindowDevice present_device{screens.present()};
  ImageStore images{parts.session, parts.camera, work, playback, present_device, gpu};
  canvas_chrome::Toast toast;
  ProjectStorage desk{parts.context, work,       control,  images, screens, playback, toast,   host,
                       host,          host,       documents, recovery, assets, imports, host.dragging};
};

}  // namespace florn::renderer::window
