/*
 * Turns a left press into changes to `PresentControls` and one `PressAnswer` for the window to
 * carry out. An open device menu takes the press before the bar does. Changes that alter the
 * placed screen also set `drop_composition`, which is only ever set here, so whoever acts on it
 * has to reset it. The text functions just read the document and the device.
 */
#include "editor/present/present_controls.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "editor/present/bar_layout.hpp"
#include "editor/present/picker_scene.hpp"

namespace florn::renderer::window::present {

namespace {

// Tied to the menu's layout, where the "Screen only" row stands at index 20.
constexpr std::size_t kPresetRows = 20;

domain::SceneId scene_of(const prototype::PrototypeScreen& screen) {
  // Works for every kind of screen because each alternative has a `scene` member.
  return std::visit([](const auto& s) { return s.scene; }, screen.value);
}

std::optional<domain::NodeId> node_of(const prototype::PrototypeScreen& screen) {
  if (const auto* artboard = std::get_if<prototype::PrototypeScreen::Artboard>(&screen.value)) return artboard->frame;
  return std::nullopt;
}

// Applies a menu row to the device. Orientation is left alone in both cases, and screen only
// changes nothing but `show`, so the last model stays stored.
void choose_row(PresentControls& controls, std::size_t row) {
  const auto models = domain::device_models();
  // The second test keeps the index within the catalogue should it hold fewer than 20 models.
  if (row < kPresetRows && row < models.size()) {
    controls.device.model = std::string(models[row].id);
    controls.device.finish = "black";
    controls.device.show = domain::DeviceShow::DeviceFrame;
    controls.device.status_bar = domain::StatusBar::Hidden;
    return;
  }
  controls.device.show = domain::DeviceShow::ScreenOnly;
}

}  // namespace

// The view points into `device.model`, so it must not be used after the device is changed or
// destroyed.
std::optional<std::string_view> chosen_preset(const domain::PrototypeDevice& device) {
  if (device.show == domain::DeviceShow::ScreenOnly || !device.model) return std::nullopt;
  return *device.model;
}

PressAnswer press(PresentControls& controls, base::Vec2 point, float width, std::optional<bool> over_screen,
                  const ui::Palette& palette) {
  if (controls.picker_open) {
    const PickerScene picker = picker_scene(width, chosen_preset(controls.device), palette);
    // A press outside the menu gives no row, and the menu still closes. This holds over the bar
    // too: a press on the close button then only closes the menu.
    if (const std::optional<std::size_t> row = picker_row(picker, point)) choose_row(controls, *row);
    controls.picker_open = false;
    controls.drop_composition = true;
    return PressAnswer::Nothing;
  }
  switch (BarLayout::for_width(width).hit(point)) {
    case BarControl::DeviceChooser:
      controls.picker_open = true;
      return PressAnswer::Nothing;
    case BarControl::Rotate:
      controls.device.orientation = controls.device.orientation == domain::DeviceOrientation::Landscape
                                        ? domain::DeviceOrientation::Portrait
                                        : domain::DeviceOrientation::Landscape;
      controls.drop_composition = true;
      return PressAnswer::Nothing;
    case BarControl::Restart:
      controls.scroll = 0.0F;
      controls.drop_composition = true;
      return PressAnswer::Restart;
    case BarControl::Fit:
      controls.fit = true;
      controls.drop_composition = true;
      return PressAnswer::Nothing;
    case BarControl::Close:
      return PressAnswer::Close;
    case BarControl::None:
      // The bar is tested before the screen; otherwise a press on its empty part, which is not
      // over the screen, would flash instead of dragging.
      if (point.y < kBarHeight) return PressAnswer::DragWindow;
      // Without a composition it is unknown whether the press missed the screen, so nothing
      // flashes.
      if (over_screen && !*over_screen) return PressAnswer::Flash;
      return PressAnswer::Nothing;
  }
  std::unreachable();
}

float wheel_scroll(float scroll, float dy, float device_zoom, float scale, float max_scroll) {
  // Zoom over scale is window points per device point: at zoom 1 and scale 2, a `dy` of −40 adds
  // 40 / 0.5 = 80. Both must be above zero. The inner `max` keeps the upper bound from falling
  // below 0, which `std::clamp` does not allow.
  return std::clamp(scroll - dy / (device_zoom / scale), 0.0F, std::max(max_scroll, 0.0F));
}

std::string progress_text(const domain::Document& document, const prototype::PrototypeScreen& current) {
  const domain::Scene* scene = document.scene(scene_of(current));
  std::vector<domain::NodeId> screens;
  if (const domain::Node* root = scene != nullptr ? scene->node(scene->root()) : nullptr) {
    for (const domain::NodeId& child : root->children) {
      const domain::Node* node = scene->node(child);
      // Children that are not frames are skipped, so they count neither in the position nor in the
      // total.
      if (node != nullptr && node->data.get_if<domain::Frame>() != nullptr) screens.push_back(child);
    }
  }
  const std::optional<domain::NodeId> showing = node_of(current);
  std::size_t position = 1;
  std::string name;
  if (showing) {
    const auto at = std::find(screens.begin(), screens.end(), *showing);
    if (at != screens.end()) position = static_cast<std::size_t>(at - screens.begin()) + 1;
    // The name is looked up in the whole scene, so a frame deeper than the root's children still
    // shows its name, with position 1.
    if (const domain::Node* node = scene != nullptr ? scene->node(*showing) : nullptr) name = node->name;
  }
  return fmt::format("{} of {} · {}", position, screens.size(), name);
}

std::string flow_text(const domain::Document& document, const prototype::PrototypeScreen& current) {
  const domain::Scene* scene = document.scene(scene_of(current));
  return scene != nullptr ? scene->name() : std::string();
}

std::string device_label(const domain::PrototypeDevice& device) {
  // An id the catalogue does not know ends as a null model, just like no id at all.
  const domain::DeviceModel* model = device.model ? domain::find_device_model(*device.model) : nullptr;
  return model != nullptr ? std::string(model->display_name) : std::string("Screen only");
}

}  // namespace florn::renderer::window::present
