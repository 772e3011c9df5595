// The canvas view operations of the input code: fitting the 2D camera to a
// rectangle beside the panels, zoom to fit and zoom to selection in either
// kind of scene, and where the keyboard goes (omnibar, panels, canvas).

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/input/camera_fit.hpp"
#include "editor/input/command_runner.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace {

// Positive floor that keeps a zero radius or aspect ratio from giving a zero distance or a
// division by zero.
constexpr float kTiny = 1.1920929e-7F;

// The orbit distance that shows a box of half-diagonal `r`, with a margin.
float orbit_fit_distance(float r, float fov_y, float aspect) {
  r = std::max(r, kTiny);
  // Distance at which a half-height of `r` just fills the vertical field of view. With r = 1 and a
  // 90 degree angle, tan(45°) = 1 and d = 1.
  float d = r / std::tan(fov_y * 0.5F);
  const float across = d / std::max(aspect, kTiny);
  // The larger distance wins, so the box also fits across a narrow view: for d = 1, aspect 0.5
  // gives across = 2, which is taken, while aspect 2 gives 0.5 and d stays 1.
  if (across > d || std::isnan(d)) d = across;
  // The margin comes after the clamp, so results run from 0.055 to 11000, not from 0.05 to 10000.
  return std::clamp(d, 0.05F, 10000.0F) * 1.1F;
}

}  // namespace

// Both 2D zooms end here. The present camera is an input as well as the target, and no redraw is
// requested at this point.
void CommandRunner::fit_camera_to(domain::Bounds rect) {
  context_.view.camera =
      fitted_camera(context_.view.camera, rect, view_.window_size(), context_.view.scale, view_.left_panel_shown());
}

// Frames the whole open scene: a 3D scene by aiming the orbit camera at its collected bounds, a 2D
// one by fitting the root's subtree. With no open scene the view stays as it is.
void CommandRunner::zoom_to_fit() {
  const domain::Scene* scene = context_.session.open_scene_ptr();
  if (scene == nullptr) return;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    import::ImportedMeshes meshes = view_.imported_meshes();
    const scene3d::Collection collection = scene3d::collect(*scene, meshes);
    const std::optional<camera::Camera3d> orbit = view_.orbit();
    // Without an orbit camera, or in a scene whose collection has no bounds, there is nothing to
    // aim at and the view is left alone.
    if (!orbit || !collection.bounds) return;
    const pick::WorldBox& box = *collection.bounds;
    const base::Vec3 size{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    // Half the diagonal is the radius of the sphere around the box, so the fit holds from
    // whichever side the orbit looks. A box of 2 by 3 by 6 gives sqrt(49) / 2 = 3.5.
    const float r = 0.5F * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
    view_.aim_orbit({(box.min.x + box.max.x) * 0.5F, (box.min.y + box.max.y) * 0.5F, (box.min.z + box.max.z) * 0.5F},
                    orbit_fit_distance(r, orbit->fov_y, orbit->width / std::max(orbit->height, 1.0F)));
    return;
  }
  // Bounds are measured on the scene as the document draws it, with a default `Overrides`, and on
  // the layout resolved from that same scene; the two must stay paired.
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const auto resolved = layout::of(*drawn);
  if (auto bounds = scene_draw::subtree_world_bounds(*drawn, *resolved, drawn->root())) fit_camera_to(*bounds);
}

// Frames the union of the selected nodes' bounds, or the whole scene when nothing is selected.
void CommandRunner::zoom_to_selection() {
  if (context_.session.selection().empty()) {
    zoom_to_fit();
    return;
  }
  const domain::Scene* scene = context_.session.open_scene_ptr();
  if (scene == nullptr) return;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    // Only its presence matters below: the aim is worked out from `box`, but nothing moves when
    // the entries have no union here.
    const std::optional<domain::Bounds> flat = union_bounds_of(selection_.selection_entries());
    std::optional<pick::WorldBox> box;
    for (const SelectionEntry& entry : selection_.selection_entries()) {
      const auto* spatial = std::get_if<SelectionEntry::Spatial>(&entry.value);
      if (spatial == nullptr) continue;
      // The first spatial entry seeds the box. Starting from a zero box instead would pull the
      // scene's origin into every union.
      if (!box) {
        box = spatial->bounds;
        continue;
      }
      // Grows the box axis by axis: x from 1 to 2 joined with x from 4 to 5 becomes 1 to 5, the
      // gap included.
      box->min = {std::min(box->min.x, spatial->bounds.min.x), std::min(box->min.y, spatial->bounds.min.y),
                  std::min(box->min.z, spatial->bounds.min.z)};
      box->max = {std::max(box->max.x, spatial->bounds.max.x), std::max(box->max.y, spatial->bounds.max.y),
                  std::max(box->max.z, spatial->bounds.max.z)};
    }
    const std::optional<camera::Camera3d> orbit = view_.orbit();
    if (!box || !orbit || !flat) return;
    const base::Vec3 size{box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z};
    view_.aim_orbit({(box->min.x + box->max.x) * 0.5F, (box->min.y + box->max.y) * 0.5F,
                     (box->min.z + box->max.z) * 0.5F},
                    orbit_fit_distance(0.5F * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z),
                                       orbit->fov_y, orbit->width / std::max(orbit->height, 1.0F)));
    return;
  }
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const auto resolved = layout::of(*drawn);
  std::optional<domain::Bounds> all;
  // A selected node counts with its whole subtree. Ids without bounds are skipped, and if none has
  // any the camera does not move.
  for (const domain::NodeId& id : context_.session.selection()) {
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

void CommandRunner::focus_omnibar() {
  // A panel holding the keyboard gives it back first. The restore moves focus to the canvas view,
  // so it has to run before the omnibar's focus is set.
  if (panel_keyboard_) restore_keyboard_focus();
  keyboard_.end_text_entry();
  keyboard_.set_omnibar_focus(true);
  // The blink phase is counted from this moment, not from an earlier focus.
  keyboard_.set_caret_blink_epoch(context_.clock.now());
  // A held space and a running pan belong to the canvas; they are cleared so that neither carries
  // on while keys go to the prompt.
  tools_.set_space_held(false);
  tools_.stop_pan(false);
  request_redraw();
}

void CommandRunner::restore_keyboard_focus() {
  panel_keyboard_ = false;
  keyboard_.set_native_keyboard(false);
  tools_.set_space_held(false);
  tools_.stop_pan(true);
  // The flags are already reset by now, so a failure is only logged: they stay reset and the
  // redraw still follows.
  if (auto failed = keyboard_.focus_canvas_view()) {
    spdlog::warn("could not take the keyboard back from a panel error={}", *failed);
  }
  request_redraw();
}

// Sets the flag that `focus_omnibar` tests later, and ends what the canvas had under way: marquee,
// held space, pan and text entry.
void CommandRunner::take_keyboard_from_canvas() {
  tools_.drop_marquee();
  panel_keyboard_ = true;
  tools_.set_space_held(false);
  tools_.stop_pan(true);
  keyboard_.end_text_entry();
  request_redraw();
}

}  // namespace florn::renderer::window
