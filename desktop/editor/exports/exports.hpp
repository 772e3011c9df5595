#pragma once
// `Exports`: the editor's export road. It checks and drives the
// "exporthtml", "exportpng" and "exportnode" requests and the captures
// ("screenshot", "screenshotframe") through `BackgroundWork`'s export and
// capture workers, answers each once with the version it started under,
// holds the surface resize put off while a capture or export holds the GPU,
// and keeps the inspector's export section: its form, its own export in
// flight and the status line that export left. It draws a frame into a
// texture, takes the GPU and shows its toast through the window's parts it
// is handed (`ExportWindowParts`), with whether a gizmo drag is open.
// Start with `start_png_export` and `finish_export`.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/exports/png_export_store.hpp"
#include "base/channel/channel.hpp"
#include "domain/scene/ids.hpp"
#include "editor/control/activity.hpp"
#include "editor/events/capture_job.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/export_job.hpp"
#include "editor/events/pending.hpp"
#include "editor/exports/inspector_exports.hpp"
#include "editor/frames/frame_capture.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/inspector_view.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/core/gpu/gpu_error.hpp"
#include "renderer/core/readback/clean_export.hpp"
#include "shell/shell.hpp"

namespace florn::renderer {
class Gpu;
}  // namespace florn::renderer

namespace florn::renderer::window {

class PickerSync;
class ControlConnection;
class ProtocolEdits;
class ImageStore;
class ReadQueries;
class BackgroundWork;
struct EditorContext;

// The window's pieces the desk draws and tells with: its GPU (null before
// it exists), its frame, the toast over the canvas and the pickers, which
// follow the inspector's status line, and whether the local pointer drags
// a gizmo handle.
struct ExportWindowParts {
  const std::unique_ptr<Gpu>& gpu;
  FrameCapture& frame;
  canvas_chrome::Toast& toast;
  PickerSync& pickers;
  const bool& gizmo_drag;
};

class Exports final : public InspectorExports {
 public:
  // `documents` and `assets` are the window's ports, read when used.
  // `reads` tells what a served capture aims at.
  Exports(EditorContext& context, BackgroundWork& work, ControlConnection& control, const ReadQueries& reads, ImageStore& images,
             ProtocolEdits& edits, ExportWindowParts window,
             const std::shared_ptr<const application::documents::DocumentStore>& documents,
             const std::shared_ptr<const application::assets::AssetSource>& assets)
      : context_(context),
        work_(work),
        control_(control),
        reads_(reads),
        images_(images),
        edits_(edits),
        window_(window),
        documents_(documents),
        assets_(assets) {}
  Exports(const Exports&) = delete;
  Exports& operator=(const Exports&) = delete;

  void set_store(std::shared_ptr<const application::exports::PngExportStore> store) { store_ = std::move(store); }

  // ------------------------------------------------------------- the roads
  // The "exporthtml" road: checked, handed to the export worker with a copy
  // of the document and the frame to write; every refusal answered at once.
  void start_html_export(ControlEvent event);
  // The "exportpng" road: checked, its images collected, recorded and driven.
  void start_png_export(const protocol::PngExport& png, const std::optional<protocol::ProjectVersion>& version,
                        PendingRequest request);
  // The "exportnode" road: sized from the node's setting (or the format it
  // names), its file name given the setting's suffix, then the "exportpng"
  // road with all of its checks.
  void start_node_export(const protocol::NodeExport& request, const std::optional<protocol::ProjectVersion>& version,
                         PendingRequest pending);
  // Drives the export in flight: fails it on a failed image, queues its
  // images and waits for them, then renders it and submits the worker job.
  // Nothing unless it is still preparing.
  void continue_pending_export();
  // A worker's answer to the export in flight: a staged artifact is
  // committed (the request claimed first) or aborted off this thread; the
  // commit or a failure answers the request with the version at its start.
  void finish_export(ExportOutcome outcome);
  // The "screenshot" (no frame) and "screenshotframe" roads: checked, drawn
  // and read back, then handed to the capture worker, leaving the pending
  // capture the window answers; every refusal is answered at once, a
  // withdrawn request dropped unanswered.
  void start_capture(const std::optional<protocol::ReadRequest::ScreenshotFrame>& frame, bool mutate,
                     PendingRequest request);
  // The capture worker's answer to the pending capture: a claimed request
  // is answered with the shot or the refusal, then the held surface is
  // restored; a stale answer does nothing (exports/capture.cpp).
  void handle_capture(CaptureOutcome outcome);

  // ------------------------------------------------------ the held surface
  // Whether a capture or an export holds the GPU: a resize waits then.
  [[nodiscard]] bool gpu_stage_busy() const;
  // A resize or surface refresh put off while the GPU is held.
  void hold_resize(shell::PhysicalSize size) { pending_resize_ = size; }
  void hold_surface_refresh() { surface_refresh_pending_ = true; }
  [[nodiscard]] const std::optional<shell::PhysicalSize>& pending_resize() const { return pending_resize_; }
  [[nodiscard]] bool surface_refresh_pending() const { return surface_refresh_pending_; }
  // Applies the resize or surface refresh put off while a capture or an
  // export held the GPU, and asks a redraw; nothing when none waits.
  void restore_capture_surface();

  // -------------------------------------------------- the inspector's export
  // What the export section's destination, path and replace rows hold;
  // the path is each node's own, the one typed for it or its default.
  struct ExportForm {
    std::uint64_t destination = 0;
    std::map<domain::NodeId, std::string> paths;
    bool replace = false;
  };
  [[nodiscard]] const ExportForm& form() const { return form_; }
  // The section's own choices: where to, under which name (the export
  // target's own path), whether to replace.
  void choose_export_destination(std::uint64_t index) { form_.destination = index; }
  void set_export_path(std::string path);
  void set_replace_existing(bool on) { form_.replace = on; }
  // An Add export button or a row's control ("export add", "export remove",
  // "export setting" under the rows' view); a new format of the first row
  // renames the path's extension. A refusal is logged.
  void edit_export_row(const ui::Intent& intent);
  // A row's Export button: publishes that row's setting to the node's path
  // under the row's format's extension. A refusal is logged.
  void run_inspector_export(std::uint64_t row);
  // The node the inspector's export section shows: the one selected node of
  // the open 2D scene, not its root, with a stored size.
  [[nodiscard]] std::optional<domain::NodeId> inspector_export_target() const;
  // The export target's path: typed for it, else its default.
  [[nodiscard]] std::string inspector_export_path() const;
  // None without a target; the status only while the view is the one its
  // export was started from.
  [[nodiscard]] std::optional<InspectorExportRows> inspector_export_rows() const override;
  [[nodiscard]] std::optional<BandExportSection> band_export_section() const;
  // Changes with the project, document, revision, open scene, selection
  // and approved roots.
  [[nodiscard]] std::uint64_t export_context_fingerprint() const;
  // "export publish": checked, then the node's setting is exported to an
  // approved root through the "exportnode" road; "ok" or the refusal, which
  // also becomes the status line.
  protocol::Reply publish_inspector_export(const protocol::Property::ExportPublish& publish) override;
  // "export add", "export remove", "export setting": the subject's new list
  // through "nodeexports", one undo step; the answer, refusal or not,
  // becomes the status line.
  protocol::Reply edit_inspector_exports(const protocol::Property& property) override;
  // Takes the inspector export's answer when it is there.
  void poll_export_worker();
  // Whether the inspector's export waits for its answer.
  [[nodiscard]] bool inspector_export_waiting() const { return inspector_export_.has_value(); }

 private:
  // Ends the export in flight with `reply` (claiming it first unless
  // `claimed`), sent with the version the export started under.
  void finish_pending_export(PendingExport pending, protocol::Reply reply, bool claimed);
  // The export in flight is over, whatever its end: the GPU memory its
  // renders kept is let go, the heap's free memory handed back once every
  // job is done, and the surface held meanwhile restored.
  void end_export();
  // The PDF job: a raster per effect snapshot, rendered now.
  std::expected<ExportJob::Pdf, std::string> render_pdf_effects(const PendingExport& pending);
  // The export's job is with the worker: what it prepared is released.
  void mark_submitted(PendingExport pending);
  // The status line after an export request, for the view `key`.
  void settle_export_status(std::uint64_t key, const protocol::Reply& reply);
  // The capture road's two drawings, each the readback or the refusal
  // text; `editor_capture` replaces `report` with the frame's.
  [[nodiscard]] std::expected<PendingReadback, std::string> editor_capture(protocol::CaptureReport& report);
  [[nodiscard]] std::expected<PendingReadback, std::string> framed_capture(
      const protocol::ReadRequest::ScreenshotFrame& frame);
  // Queues the images the GPU lacks and starts their loads; the "retry the
  // look" refusal while any is loading, or a failed image's refusal.
  [[nodiscard]] std::expected<void, std::string> framed_images_loading(const std::set<domain::AssetId>& images);

  EditorContext& context_;
  BackgroundWork& work_;
  ControlConnection& control_;
  const ReadQueries& reads_;
  ImageStore& images_;
  ProtocolEdits& edits_;
  ExportWindowParts window_;
  const std::shared_ptr<const application::documents::DocumentStore>& documents_;
  const std::shared_ptr<const application::assets::AssetSource>& assets_;
  std::shared_ptr<const application::exports::PngExportStore> store_;

  std::optional<shell::PhysicalSize> pending_resize_;
  bool surface_refresh_pending_ = false;

  // The inspector's export: its answer channel and the context fingerprint
  // at submission; the status line its answer left.
  struct InspectorExportJob {
    base::Receiver<protocol::ControlOutcome> answer;
    std::uint64_t fingerprint = 0;
  };
  struct ExportStatus {
    std::uint64_t fingerprint = 0;
    std::string text;
  };
  std::optional<InspectorExportJob> inspector_export_;
  std::optional<ExportStatus> export_status_;
  ExportForm form_;
};

}  // namespace florn::renderer::window
