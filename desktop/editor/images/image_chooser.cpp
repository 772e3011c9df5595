// The approved-root chooser sheet over the editor, and the image chooser
// on it: shared by the image tool's placement and the colour picker's image
// paint, with the request number that ties its answer to the request that
// opened it.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

std::optional<std::string> EditorWindow::show_root_sheet(const std::vector<application::documents::ProjectRoot>& roots,
                                                         platform::ChooserOptions options,
                                                         platform::ChooserCompletion done, std::uint64_t image) {
  std::vector<std::string> folders;
  folders.reserve(roots.size());
  for (const auto& root : roots) folders.push_back(root.display_path.string());
  auto chooser = platform::RootChooser::open(std::move(folders), std::move(options), std::move(done));
  if (!chooser) return chooser.error().message();
  // A sheet already shown goes; its opening is answered by nobody.
  image_chooser_.reset();
  image_chooser_.emplace(std::move(*chooser), palette_is_dark());
  // Centred over the editor, as a sheet of its window.
  shell::PhysicalSize size = window_size_;
  if (gpu_) size = {gpu_->configuration().width, gpu_->configuration().height};
  const double scale = std::max(scale_factor_, 0.1);
  image_chooser_->set_area(static_cast<float>(size.width / scale), static_cast<float>(size.height / scale));
  image_chooser_request_ = image;
  layout::Shaper measure;
  image_chooser_->surface().layout(measure);
  request_redraw();
  return std::nullopt;
}

std::optional<std::string> EditorWindow::open_image_chooser(
    const std::vector<application::documents::ProjectRoot>& roots, std::uint64_t request) {
  if (!proxy_) return std::string("the approved-root image picker is unavailable");
  EventProxy proxy = *proxy_;
  auto done = [proxy, request](std::optional<std::string> path) {
    // A loop that has ended drops the answer.
    (void)proxy.send_event(UserEvent(ImageFileChosenEvent{std::move(path), request}));
  };
  if (show_root_sheet(roots,
                      platform::ChooserOptions{platform::ChooserOptions::Pick::Files,
                                               {"png", "jpg", "jpeg", "webp"},
                                               "Choose image"},
                      std::move(done), request)) {
    return std::string("the approved-root image picker is unavailable");
  }
  return std::nullopt;
}

void EditorWindow::place_image_from_chooser(const domain::SceneId& scene, float x, float y) {
  std::vector<application::documents::ProjectRoot> roots;
  if (document_store_) roots = document_store_->roots();
  if (roots.empty()) {
    spdlog::warn("image placement refused reason=ImportPathNotApprovedOrUnavailable");
    return;
  }
  const std::uint64_t request = ++image_request_number_;
  await_image_file(ImagePickerRequest{request, operation_context(), scene, x, y, roots});
  if (std::optional<std::string> error = open_image_chooser(roots, request)) {
    image_picker_request_.reset();
    spdlog::warn("image placement refused error={}", *error);
  }
}

}  // namespace florn::renderer::window
