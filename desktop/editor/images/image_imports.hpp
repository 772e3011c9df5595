#pragma once
// `ImageImports`: the editor's image import road and the approved-root
// chooser sheet. It checks and starts an image ("importpng") or SVG
// ("importsvg") import for a control request or the image tool's
// placement, places what the image worker imported, adopts the document's
// asset workspace, and shows the one chooser sheet over the editor that the
// image tool, the colour picker's image paint, Open… and the library file
// panel share, with the request number that ties a chosen file to the
// request that opened it. What only the window can do (a command through
// the history, a control command, the versions) it asks of its
// `ImageImportHost`. Start with `start_image_import` and `handle_image_event`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "domain/scene/command/command.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/image_job.hpp"
#include "editor/images/image_placing.hpp"
#include "editor/images/picker_images.hpp"
#include "editor/workers/image_work.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "shell/shell.hpp"

namespace florn::renderer {
class Gpu;
}  // namespace florn::renderer

namespace florn::renderer::camera {
struct Camera2d;
}  // namespace florn::renderer::camera

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::image_assets {
struct WorkspaceOutcome;
}  // namespace florn::renderer::image_assets

namespace florn::renderer::window {

class ControlRequests;
class DocumentEdits;

class ControlConnection;
class DocumentSession;
class ImageStore;
struct Playback;
class BackgroundWork;

// What the image imports ask of the window.
class ImageImportHost {
 public:
  // The source the document's images are read from.
  virtual void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) = 0;
  // A prepared asset workspace the persistence roads were waiting for:
  // whether they adopted it.
  virtual bool adopt_prepared_store(image_assets::WorkspaceOutcome& outcome) = 0;
  // The images an export waits for arrived: it goes on.
  virtual void continue_pending_export() = 0;

 protected:
  ~ImageImportHost() = default;
};

// Answers a request an image-worker job finished (already claimed): a
// refusal is logged, the reply carries the current project version.
void answer_image_operation(PendingRequest request, protocol::Reply reply, const protocol::ProjectVersion& version);

class ImageImports final : public ImagePanel, public ImagePlacing {
 public:
  // The window's pieces it reads when used: the tool, the loop's proxy, the
  // document store and the source the document's images are read from, the
  // window's size in pixels and its GPU (empty until it exists).
  struct WindowParts {
    const protocol::Tool& tool;
    const std::optional<EventProxy>& proxy;
    const std::shared_ptr<const application::documents::DocumentStore>& documents;
    const std::shared_ptr<const application::assets::AssetSource>& asset_source;
    const shell::PhysicalSize& window_size;
    const std::unique_ptr<Gpu>& gpu;
    // The sheet follows the palette.
    const ui::Palette& palette;
    // Whether the local pointer drags a gizmo handle.
    const bool& gizmo_drag;
  };

  ImageImports(EditorContext& context, BackgroundWork& work, ControlConnection& control, ImageStore& images, const Playback& playback,
               PickerImageFill& pickers, ControlRequests& requests,
               DocumentEdits& document, ImageImportHost& host,
               WindowParts window)
      : context_(context),
        session_(context.session),
        work_(work),
        control_(control),
        images_(images),
        playback_(playback),
        pickers_(pickers),
        requests_(requests),
        document_(document),
        host_(host),
        window_(window) {}
  ImageImports(const ImageImports&) = delete;
  ImageImports& operator=(const ImageImports&) = delete;

  // ------------------------------------------------------------ imports
  // The image worker road's dispatch point ("importpng", "importsvg"). It
  // takes a request that is still unclaimed and either refuses it or
  // records its pending operation.
  void start_image_import(ControlEvent event);
  // An image ("importpng") or SVG ("importsvg") import for a control
  // request or the canvas placement: checked, handed to the image worker
  // and recorded; every refusal is answered at once.
  void start_image_import(const protocol::ImageImport& import, const std::optional<protocol::ProjectVersion>& version,
                          PendingRequest request, ImageImportKind kind);
  // The image worker's result: an import, an SVG import, the document's
  // workspace or an image load.
  void handle_image_event(ImageOutcome outcome);
  // A file chosen in the image panel: the colour picker's, or the canvas
  // placement's.
  void handle_image_file_chosen(ImageFileChosenEvent event);
  // Records the open panel of a canvas image placement (the image tool's
  // click); its chosen file arrives as `ImageFileChosenEvent`.
  void await_image_file(ImagePickerRequest request);
  // The image tool's release on the open scene: the chooser opens over the
  // approved roots, and the chosen file is placed at `point` in `scene`.
  void place_image(const domain::SceneId& scene, base::Vec2 point) override;
  // A canvas placement's panel is open or its import runs.
  [[nodiscard]] bool image_waiting() const override;
  // The canvas placement's panel is open.
  [[nodiscard]] bool placement_open() const { return image_picker_request_.has_value(); }

  // ------------------------------------------------------------ chooser
  // Shows the approved-root image chooser for `request`; its answer comes
  // as `ImageFileChosenEvent`. The error text when it cannot be shown.
  [[nodiscard]] std::optional<std::string> open_image_chooser(
      const std::vector<application::documents::ProjectRoot>& roots, std::uint64_t request) override;
  // The approved-root chooser as the one modal sheet over the editor, in
  // place of any sheet shown (whose opening answers nothing); `image` is the
  // image request it answers, 0 for none. The error text when there is no
  // root or no native window.
  [[nodiscard]] std::optional<std::string> show_root_sheet(
      const std::vector<application::documents::ProjectRoot>& roots, platform::ChooserOptions options,
      platform::ChooserCompletion done, std::uint64_t image);
  // Closes the sheet when it answers image request `request`.
  void drop_image_chooser(std::uint64_t request) override;
  // A new image panel request number, shared by the canvas placement and
  // the colour picker.
  [[nodiscard]] std::uint64_t next_image_request() override { return ++image_request_number_; }
  [[nodiscard]] const std::optional<platform::ChooserSheet>& chooser() const { return image_chooser_; }
  // Input for the sheet while it is up, with the pointer at (`cursor_x`,
  // `cursor_y`) pixels; false when none is.
  bool route_chooser_input(const shell::WindowEvent& event, double cursor_x, double cursor_y);
  // The sheet as the frame draws it over the pickers.
  [[nodiscard]] selection::Overlay image_chooser_overlay(const camera::Camera2d& view);
  // Moved each time the sheet changes: it is shown, takes an event, answers
  // or is closed.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  void finish_image_import(image_assets::ImportOutcome outcome);
  [[nodiscard]] protocol::Reply place_imported_image(const PendingImageImport& pending,
                                                     image_assets::ImportOutcome outcome);
  void finish_svg_import(image_assets::SvgOutcome outcome);
  void adopt_workspace(image_assets::WorkspaceOutcome outcome);
  [[nodiscard]] double scale() const;

  EditorContext& context_;
  DocumentSession& session_;
  BackgroundWork& work_;
  ControlConnection& control_;
  ImageStore& images_;
  const Playback& playback_;
  PickerImageFill& pickers_;
  ControlRequests& requests_;
  DocumentEdits& document_;
  ImageImportHost& host_;
  WindowParts window_;
  // The open panel of a canvas image placement.
  std::optional<ImagePickerRequest> image_picker_request_;
  // The approved-root chooser's sheet over the editor, and the image
  // request it answers (0: none).
  std::optional<platform::ChooserSheet> image_chooser_;
  std::uint64_t image_chooser_request_ = 0;
  // Image panel requests, shared by the canvas placement and the picker.
  std::uint64_t image_request_number_ = 0;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
