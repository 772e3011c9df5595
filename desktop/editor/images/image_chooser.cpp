// The approved-root chooser sheet over the editor (its opening, its input
// and its drawing), and the image chooser on it: shared by the image tool's
// placement and the colour picker's image paint, with the request number
// that ties its answer to the request that opened it.

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/user_event.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

// Returns nothing on success and the error's message on failure. The new chooser is opened before
// the old sheet is dropped, so a failed opening leaves a sheet already on screen, and its request
// number, as they were.
std::optional<std::string> ImageImports::show_root_sheet(const std::vector<application::documents::ProjectRoot>& roots,
                                                         platform::ChooserOptions options,
                                                         platform::ChooserCompletion done, std::uint64_t image) {
  std::vector<std::string> folders;
  folders.reserve(roots.size());
  for (const auto& root : roots) folders.push_back(root.display_path.string());
  auto chooser = platform::RootChooser::open(std::move(folders), std::move(options), std::move(done));
  if (!chooser) return chooser.error().message();
  // A sheet already shown goes; its opening is answered by nobody.
  image_chooser_.reset();
  image_chooser_.emplace(std::move(*chooser), is_dark(window_.palette));
  // Centred over the editor, as a sheet of its window.
  shell::PhysicalSize size = window_.window_size;
  // Both sizes are in physical pixels, and the drawing surface's own wins when there is one. The
  // sheet works in points: 2400 pixels at scale 2 make an area 1200 wide.
  if (window_.gpu) size = {window_.gpu->configuration().width, window_.gpu->configuration().height};
  const double points = scale();
  image_chooser_->set_area(static_cast<float>(size.width / points), static_cast<float>(size.height / points));
  image_chooser_request_ = image;
  // The overlay draws the surface's scene as it finds it, so the layout has to be done here and
  // again after each input that leaves the sheet open.
  layout::Shaper measure;
  image_chooser_->surface().layout(measure);
  shown_.moved();
  return std::nullopt;
}

std::optional<std::string> ImageImports::open_image_chooser(
    const std::vector<application::documents::ProjectRoot>& roots, std::uint64_t request) {
  if (!window_.proxy) return std::string("the approved-root image picker is unavailable");
  // The completion owns a copy of the proxy and the request number and captures no `this`, so it
  // does not depend on this object when it is called.
  EventProxy proxy = *window_.proxy;
  auto done = [proxy, request](std::optional<std::string> path) {
    // A loop that has ended drops the answer.
    (void)proxy.send_event(UserEvent(ImageFileChosenEvent{std::move(path), request}));
  };
  if (show_root_sheet(roots,
                      platform::ChooserOptions{platform::ChooserOptions::Pick::Files,
                                               {"png", "jpg", "jpeg", "webp"},
                                               "Choose image"},
                      std::move(done), request)) {
    // The sheet's own message is replaced by this general one.
    return std::string("the approved-root image picker is unavailable");
  }
  return std::nullopt;
}

void ImageImports::place_image(const domain::SceneId& scene, base::Vec2 point) {
  std::vector<application::documents::ProjectRoot> roots;
  if (window_.documents) roots = window_.documents->roots();
  if (roots.empty()) {
    spdlog::warn("image placement refused reason=ImportPathNotApprovedOrUnavailable");
    return;
  }
  // Each placement gets a new number, and storing it replaces the request before it: an answer
  // with number 7 is stale once 8 is waiting. The request is stored before the sheet opens, so it
  // is in place for whatever answer the sheet posts.
  const std::uint64_t request = ++image_request_number_;
  await_image_file(ImagePickerRequest{request, context_.session.operation_context(), scene, point.x, point.y, roots});
  if (std::optional<std::string> error = open_image_chooser(roots, request)) {
    // Without this `image_waiting` would go on reporting a choice that no sheet can deliver.
    image_picker_request_.reset();
    spdlog::warn("image placement refused error={}", *error);
  }
}

// The number keeps a late call from closing a newer sheet: with request 8's sheet up, dropping 7
// does nothing. The number outlives its sheet, hence the second test.
void ImageImports::drop_image_chooser(std::uint64_t request) {
  if (image_chooser_request_ != request || !image_chooser_) return;
  image_chooser_.reset();
  shown_.moved();
}

// The floor keeps the divisions by this scale away from zero and negative values.
double ImageImports::scale() const { return std::max(context_.view.scale, 0.1); }

// The sheet takes the pointer and the keys while it is up; everything else
// goes on.
bool ImageImports::route_chooser_input(const shell::WindowEvent& event, double cursor_x, double cursor_y) {
  if (!image_chooser_) return false;
  const double points = scale();
  const auto x = static_cast<float>(cursor_x / points);
  const auto y = static_cast<float>(cursor_y / points);
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    image_chooser_->pointer(ui::PointerEvent::move(static_cast<float>(moved->x / points),
                                                   static_cast<float>(moved->y / points)));
  } else if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    // Other buttons do nothing to the sheet but still count as taken, so the editor below never
    // sees them.
    if (button->button == shell::MouseButton::left) {
      image_chooser_->pointer(button->pressed ? ui::PointerEvent::press(x, y) : ui::PointerEvent::release(x, y));
    }
  } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    // Wheel lines become points at 28 a line with the sign turned: a `dy` of 2 scrolls by -56.
    image_chooser_->pointer(ui::PointerEvent::scroll(-lines->dy * 28.0F, x, y));
  } else if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
    // A key that yields no key event is swallowed as well.
    if (const std::optional<ui::KeyEvent> key = screen_key_event(*input)) image_chooser_->key(*key);
  } else if (const auto* commit = std::get_if<shell::events::ImeCommit>(&event)) {
    if (const std::optional<ui::KeyEvent> key = committed_text(*commit)) image_chooser_->key(*key);
  } else {
    return false;
  }
  // Asked after the input is delivered, since that input may have ended the sheet; a finished one
  // is removed instead of laid out again.
  if (image_chooser_->finished()) {
    image_chooser_.reset();
  } else {
    layout::Shaper measure;
    image_chooser_->surface().layout(measure);
  }
  shown_.moved();
  return true;
}

// Empty without a sheet. The viewport is in pixels and the band in points, so 2400 × 1600 at scale
// 2 gives a 1200 × 800 band, and the scale is passed on for drawing.
selection::Overlay ImageImports::image_chooser_overlay(const camera::Camera2d& view) {
  if (!image_chooser_) return {};
  const auto points = static_cast<float>(scale());
  const BandView sheet{&image_chooser_->surface().scene,
                       {0.0F, 0.0F, view.viewport.x / points, view.viewport.y / points}};
  return render_bands(std::span(&sheet, 1), view, points);
}

}  // namespace florn::renderer::window
