#pragma once
// `ImageImports` without a window: a real document session (context_fixture.hpp),
// background work, control connection and image store; the document's road
// over the session (`SessionDocumentEdits`); the window's side as one stub
// that answers the control connection, the imports' host, the picker's image
// fill (no picker image waits) and the control requests the placement runs,
// recording what the imports asked of them; and the window's parts (the
// tool, the loop's proxy, the stores, the gizmo drag) as values a test sets.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/picker_images.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/background_work.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {

// The window as the image imports see it: replies carry the session's
// version; the source the document's images are read from is the fixture's
// (`asset_source`), each one set recorded; no persistence road waits for a
// workspace and no export for images (both counted); the colour picker has
// no image request; each control request is recorded with the number of
// commands the document's road had applied by then, and answered "ok".
class ImageImportsWindowStub final : public ControlHost,
                                     public ImageImportHost,
                                     public PickerImageFill,
                                     public ControlRequests {
 public:
  ImageImportsWindowStub(const DocumentSession& session, const SessionDocumentEdits& document,
                         std::shared_ptr<const application::assets::AssetSource>& asset_source)
      : session_(session), document_(document), asset_source_(asset_source) {}

  struct Asked {
    protocol::Request request;
    std::size_t commands_before;
  };
  std::vector<Asked> requests;
  std::vector<std::shared_ptr<const application::assets::AssetSource>> asset_sources;
  int adoptions_offered = 0;
  int export_continues = 0;
  ActivityCursor pointer;

  // ControlHost
  [[nodiscard]] protocol::ProjectVersion control_version() const override { return session_.project_version(); }
  [[nodiscard]] bool save_commit_open() const override { return false; }
  [[nodiscard]] bool gizmo_dragging() const override { return false; }
  Ran run_control(const protocol::Request& /*request*/) override { return Ran{protocol::Reply{protocol::Reply::Ok{}}}; }
  void refresh_after_control() override {}
  void highlight_control_targets(FlashTarget /*targets*/) override {}
  ActivityCursor& client_pointer() override { return pointer; }

  // ImageImportHost
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override {
    asset_sources.push_back(source);
    asset_source_ = std::move(source);
  }
  bool adopt_prepared_store(image_assets::WorkspaceOutcome& /*outcome*/) override {
    ++adoptions_offered;
    return false;
  }
  void continue_pending_export() override { ++export_continues; }

  // PickerImageFill
  bool picker_image_file_chosen(const ImageFileChosenEvent& /*event*/) override { return false; }
  [[nodiscard]] bool image_fill_waits() const override { return false; }
  void finish_picker_image(image_assets::ImportOutcome /*outcome*/) override {
    ADD_FAILURE() << "a picker's image fill was answered";
  }

  // ControlRequests
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    requests.push_back(Asked{request, document_.changes.size()});
    return protocol::Reply{protocol::Reply::Ok{}};
  }

 private:
  const DocumentSession& session_;
  const SessionDocumentEdits& document_;
  std::shared_ptr<const application::assets::AssetSource>& asset_source_;
};

struct ImageImportsFixture {
  explicit ImageImportsFixture(domain::Document document = domain::Document::untitled())
      : base(std::move(document)) {}
  ImageImportsFixture(const ImageImportsFixture&) = delete;
  ImageImportsFixture& operator=(const ImageImportsFixture&) = delete;

  DocumentSession& session() { return base.session; }

  ContextFixture base;
  // The window's parts the imports read when used: a test sets them.
  protocol::Tool tool = protocol::Tool::Select;
  std::optional<EventProxy> proxy;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::shared_ptr<const application::assets::AssetSource> asset_source;
  shell::PhysicalSize window_size{};
  std::unique_ptr<Gpu> gpu;
  ui::Palette palette = ui::Palette::light();
  bool gizmo_drag = false;

  SessionDocumentEdits document{base.session};
  ImageImportsWindowStub window{base.session, document, asset_source};
  ControlConnection control{window};
  BackgroundWork work;
  Playback playback;
  PresentWindowPtr present;
  PresentWindowDevice present_device{present};
  ImageStore images{base.session, base.camera, work, playback, present_device, gpu};
  ImageImports imports{base.context, work,     control,  images,
                       playback,     window,   window,   document,
                       window,
                       ImageImports::WindowParts{tool, proxy, documents, asset_source, window_size, gpu, palette,
                                                 gizmo_drag}};
};

}  // namespace florn::renderer::window
