// The canvas view operations of the input code: fitting the 2D camera to a
// rectangle beside the panels, zoom to fit and zoom to selection in either
// kind of scene, and where the keyboard goes (omnibar, panels, canvas).

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/input/camera_fit.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kTiny = 1.1920929e-7F;

// The orbit distance that shows a box of half-diagonal `r`, with a margin.
float orbit_fit_distance(float r, float fov_y, float aspect) {
  r = std::max(r, kTiny);
  float d = r / std::tan(fov_y * 0.5F);
  const float across = d / std::max(aspect, kTiny);
  if (across > d || std::isnan(d)) d = across;
  return std::clamp(d, 0.05F, 10000.0F) * 1.1F;
}

}  // namespace

void EditorWindow::fit_camera_to(domain::Bounds rect) {
  camera_ = fitted_camera(camera_, rect, window_size_, scale_factor_, left_panel_shown_);
  request_redraw();
}

void EditorWindow::zoom_to_fit() {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    import::ImportedMeshes meshes = imported_meshes_;
    const scene3d::Collection collection = scene3d::collect(*scene, meshes);
    if (!orbit_ || !collection.bounds) return;
    const pick::WorldBox& box = *collection.bounds;
    const base::Vec3 size{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    const float r = 0.5F * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
    orbit_->target = {(box.min.x + box.max.x) * 0.5F, (box.min.y + box.max.y) * 0.5F, (box.min.z + box.max.z) * 0.5F};
    orbit_->distance = orbit_fit_distance(r, orbit_->fov_y, orbit_->width / std::max(orbit_->height, 1.0F));
    return;
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const auto resolved = layout::of(*drawn);
  if (auto bounds = scene_draw::subtree_world_bounds(*drawn, *resolved, drawn->root())) fit_camera_to(*bounds);
}

void EditorWindow::zoom_to_selection() {
  if (session_.selection().empty()) {
    zoom_to_fit();
    return;
  }
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    const std::optional<domain::Bounds> flat = union_bounds_of(selection_.selection_entries());
    std::optional<pick::WorldBox> box;
    for (const SelectionEntry& entry : selection_.selection_entries()) {
      const auto* spatial = std::get_if<SelectionEntry::Spatial>(&entry.value);
      if (spatial == nullptr) continue;
      if (!box) {
        box = spatial->bounds;
        continue;
      }
      box->min = {std::min(box->min.x, spatial->bounds.min.x), std::min(box->min.y, spatial->bounds.min.y),
                  std::min(box->min.z, spatial->bounds.min.z)};
      box->max = {std::max(box->max.x, spatial->bounds.max.x), std::max(box->max.y, spatial->bounds.max.y),
                  std::max(box->max.z, spatial->bounds.max.z)};
    }
    if (!box || !orbit_ || !flat) return;
    const base::Vec3 size{box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z};
    orbit_->target = {(box->min.x + box->max.x) * 0.5F, (box->min.y + box->max.y) * 0.5F,
                      (box->min.z + box->max.z) * 0.5F};
    orbit_->distance = orbit_fit_distance(0.5F * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z),
                                          orbit_->fov_y, orbit_->width / std::max(orbit_->height, 1.0F));
    return;
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const auto resolved = layout::of(*drawn);
  std::optional<domain::Bounds> all;
  for (const domain::NodeId& id : session_.selection()) {
    const auto b = scene_draw::subtree_world_bounds(*drawn, *resolved, id);
    if (!b) continue;
    if (!all) {
      all = *b;
      continue;
    }
    all = domain::Bounds{std::min(all->min_x, b->min_x), std::min(all->min_y, b->min_y), std::max(all->max_x, b->max_x),
                         std::max(all->max_y, b->max_y)};
  }
  if (all) fit_camera_to(*all);
}

// ------------------------------------------------------------- keyboard

void EditorWindow::focus_omnibar() {
  if (panel_keyboard_) restore_keyboard_focus();
  text_entry_.end();
  agent_desk_.composer().omnibar_focus = true;
  caret_blink_epoch_ = std::chrono::steady_clock::now();
  space_held_ = false;
  tools_.pan().stop(false);
  request_redraw();
}

void EditorWindow::restore_keyboard_focus() {
  panel_keyboard_ = false;
  agent_desk_.composer().native_keyboard = false;
  space_held_ = false;
  tools_.pan().stop(true);
  if (native_window_) {
    if (auto focused = platform::focus_content_view(*native_window_); !focused) {
      spdlog::warn("could not take the keyboard back from a panel error={}", focused.error().message());
    }
  }
  request_redraw();
}

void EditorWindow::take_keyboard_from_canvas() {
  tools_.marquee().drop();
  panel_keyboard_ = true;
  space_held_ = false;
  tools_.pan().stop(true);
  text_entry_.end();
  request_redraw();
}

}  // namespace florn::renderer::window
