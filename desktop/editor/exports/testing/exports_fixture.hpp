#pragma once
// An `Exports` without a window: a real document session, work hub,
// control desk, read queries and image desk, the window's parts as stubs
// that record what the desk asked of them (the edits, the pickers' follow-up,
// a frame drawn), and the GPU slot a test may fill with an offscreen one.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/exports/exports.hpp"
#include "editor/images/image_store.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

// The control side: replies go out with the session's version.
class ExportControlHost final : public ControlHost, public ReadHost {
 public:
  explicit ExportControlHost(const DocumentSession& session) : session_(session) {}
  protocol::ProjectVersion control_version() const override { return session_.project_version(); }
  bool save_commit_open() const override { return false; }
  bool gizmo_dragging() const override { return false; }
  Ran run_control(const protocol::Request&) override { return Ran{protocol::Reply{protocol::Reply::Ok{}}}; }
  void refresh_after_control() override {}
  void highlight_control_targets(FlashTarget) override {}
  ActivityCursor& client_pointer() override { return pointer; }
  ActivityCursor pointer;
  protocol::Reply project_context() const override { return protocol::Reply{protocol::Reply::Ok{}}; }
  bool control_gate_open() const override { return true; }
  protocol::Reply diagnostics_report() override { return protocol::Reply{protocol::Reply::Ok{}}; }
  protocol::Reply status_capture() override { return protocol::Reply{protocol::Reply::Ok{}}; }
  bool capture_surface_up() const override { return false; }
  protocol::PrototypeSnapshot playback_snapshot() const override { return {}; }

 private:
  const DocumentSession& session_;
};

// The window as the desk sees it: a gizmo flag, a frame that is never
// drawn, the edits it asks for recorded (each answered as served, "ok",
// and not applied: the edit verbs carry them out) and the pickers'
// follow-ups counted.
class ExportWindowStub final : public ProtocolEdits, public FrameCapture, public PickerSync {
 public:
  bool dragging = false;
  std::vector<protocol::Edit> edits;
  int picker_syncs = 0;

  void render_timed(FrameResult&, const std::optional<gpu::Texture>&) override { ADD_FAILURE() << "drew"; }
  void queue_target_highlight(FlashTarget) override {}
  std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    edits.push_back(std::move(edit));
    return std::nullopt;
  }
  void reorder_selection(std::uint8_t) override {}
  void sync_colour_picker() override { ++picker_syncs; }
};

struct ExportsFixture {
  explicit ExportsFixture(domain::Document document = domain::Document::untitled()) : base(std::move(document)) {}
  ExportsFixture(const ExportsFixture&) = delete;
  ExportsFixture& operator=(const ExportsFixture&) = delete;

  DocumentSession& session() { return base.session; }

  ContextFixture base;
  ExportWindowStub window;
  ExportControlHost control_host{base.session};
  ControlConnection control{control_host};
  BackgroundWork work;
  // The window's ports, read when used: a test sets them.
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::shared_ptr<const application::assets::AssetSource> assets;
  Playback playback;
  PresentWindowPtr present;
  PresentWindowDevice present_device{present};
  // None until a test installs one.
  std::unique_ptr<Gpu> gpu;
  canvas_chrome::Toast toast;
  ImageStore images{base.session, base.camera, work, playback, present_device, gpu};
  ReadQueries reads{control_host, base.session, base.camera, images.assets(), documents,
                    [](std::string_view) { return std::nullopt; }};
  Exports desk{base.context,
                  work,
                  control,
                  reads,
                  images,
                  window,
                  ExportWindowParts{gpu, window, toast, window, window.dragging},
                  documents,
                  assets};
};

}  // namespace florn::renderer::window
