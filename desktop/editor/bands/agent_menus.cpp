/*
 * Keeps the open flags and window rectangles of the model and zoom menus and passes events to
 * whichever is open. Opening only sets a flag; the next sync builds the menu, lays it out and
 * stores its rectangle, which pointer handling and drawing both require. The model sync also keeps
 * its inputs, so that an event can rebuild the menu without waiting for another sync.
 */
#include "editor/bands/agent_menus.hpp"

#include <algorithm>
#include <utility>

#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

// The zoom menu's three rows and padding.
constexpr float kZoomMenuHeight = 104.0F;

}  // namespace

// Closing first clears the zoom flag and any old rectangle, so pointer events get no answer until
// a sync has placed the menu.
void AgentMenus::open_model() {
  (void)close();
  model_menu.reset_view();
  model_open_ = true;
}

void AgentMenus::open_zoom() {
  (void)close();
  zoom_open_ = true;
}

bool AgentMenus::close() {
  // Read before the flags are cleared, since `open()` is derived from them.
  const bool was = open();
  model_open_ = false;
  zoom_open_ = false;
  model_rect_.reset();
  zoom_rect_.reset();
  return was;
}

bool AgentMenus::follow_document(const base::Uuid& document) {
  // The first call has no earlier document to differ from, so it records the id and closes
  // nothing.
  const bool other = document_ && *document_ != document;
  document_ = document;
  return other && close();
}

bool AgentMenus::sync_zoom(bool dark, float width, float height, const ui::Rect& control) {
  if (!zoom_open_) return false;
  bool changed = zoom_menu.rebuild(dark);
  if (changed) {
    layout::Shaper measure;
    zoom_menu.surface.layout(measure);
  }
  const float w = ui::model_menu::ZoomMenu::kWidth;
  const float x = std::clamp(control.x, 0.0F, std::max(width - w, 0.0F));
  // With `control.y` at 700 the top is 700 - 8 - 104 = 588; at 50 it would be -62 and becomes 0.
  // The inner `max` keeps the upper bound from falling below 0, which `std::clamp` requires, when
  // the window is shorter than the menu.
  const float y = std::clamp(control.y - 8.0F - kZoomMenuHeight, 0.0F, std::max(height - kZoomMenuHeight, 0.0F));
  const ui::Rect rect{x, y, w, kZoomMenuHeight};
  if (zoom_rect_ != rect) changed = true;
  zoom_rect_ = rect;
  return changed;
}

bool AgentMenus::sync_model(const ui::model_menu::ModelMenuModel& model, bool dark, const ui::Resources& icons,
                            float width, float height, ui::model_menu::MenuPoint anchor) {
  if (!model_open_) return false;
  // Only the address is kept, so `icons` must outlive every later `refresh`; the model is held by
  // value.
  icons_ = &icons;
  dark_ = dark;
  model_ = model;
  width_ = width;
  height_ = height;
  anchor_ = anchor;
  ui::model_menu::MenuPoint at = model_menu.placement(width, height, anchor);
  bool changed = model_menu.rebuild(model, dark, icons);
  if (changed) {
    layout::Shaper measure;
    model_menu.surface.layout(measure);
    model_menu.effort_surface.layout(measure);
    // A new height moves the menu's top.
    at = model_menu.placement(width, height, anchor);
  }
  const ui::Rect rect{at.x, at.y, ui::model_menu::ModelMenu::kWidth, model_menu.height()};
  if (model_rect_ != rect) changed = true;
  model_rect_ = rect;
  return changed;
}

void AgentMenus::refresh() {
  // Before the first `sync_model` there is nothing to rebuild from.
  if (!model_ || icons_ == nullptr) return;
  if (!model_menu.rebuild(*model_, dark_, *icons_)) return;
  layout::Shaper measure;
  model_menu.surface.layout(measure);
  model_menu.effort_surface.layout(measure);
  const ui::model_menu::MenuPoint at = model_menu.placement(width_, height_, anchor_);
  model_rect_ = ui::Rect{at.x, at.y, ui::model_menu::ModelMenu::kWidth, model_menu.height()};
}

std::optional<ui::Rect> AgentMenus::submenu_rect() const {
  if (!model_rect_) return std::nullopt;
  const std::optional<ui::model_menu::MenuPoint> offset = model_menu.submenu_offset();
  if (!offset) return std::nullopt;
  // The offset is relative to the model menu's corner, so the submenu moves with it.
  return ui::Rect{model_rect_->x + offset->x, model_rect_->y + offset->y, ui::model_menu::ModelMenu::kEffortWidth,
                  model_menu.submenu_height()};
}

std::vector<ui::Intent> AgentMenus::pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  if (zoom_open_ && zoom_rect_) {
    ui::PointerEvent local = event;
    // A cancel keeps its coordinates as they came; other kinds become relative to the menu's
    // corner.
    if (event.kind != Kind::Cancel) {
      local.x -= zoom_rect_->x;
      local.y -= zoom_rect_->y;
    }
    std::vector<ui::Intent> out = zoom_menu.pointer(local);
    // An entry chosen closes the menu before its command runs.
    if (!out.empty()) (void)close();
    return out;
  }
  if (!model_open_ || !model_rect_) return {};
  ui::PointerEvent local = event;
  if (event.kind != Kind::Cancel) {
    local.x -= model_rect_->x;
    local.y -= model_rect_->y;
  }
  std::vector<ui::Intent> out = model_menu.pointer(local);
  // The model menu stays open after an intent, unlike the zoom menu, so its surfaces and rectangle
  // are brought up to date here.
  refresh();
  return out;
}

std::vector<ui::Intent> AgentMenus::key(const ui::KeyEvent& event) {
  // Keys need no rectangle, so they reach the menu even before its first sync.
  if (zoom_open_) {
    std::vector<ui::Intent> out = zoom_menu.key(event);
    if (!out.empty()) (void)close();
    return out;
  }
  if (!model_open_) return {};
  std::vector<ui::Intent> out = model_menu.key(event);
  refresh();
  return out;
}

void AgentMenus::append_views(std::vector<BandView>& views, protocol::CaptureReport& report, float scale) const {
  const auto add = [&](const domain::Scene& scene, const ui::Rect& r, protocol::SurfaceKind kind) {
    // Written as negated comparisons so that a NaN size is skipped too.
    if (!(r.width > 0.0F) || !(r.height > 0.0F)) return;
    report.surfaces.push_back({kind, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
    // The view points into this object's own surface and takes corners in unscaled points, while
    // the report takes a scaled origin and size: 10, 20, 100 × 50 at scale 2 is reported as 20,
    // 40, 200 × 100 and viewed as 10, 20 to 110, 70.
    views.push_back(BandView{&scene, {r.x, r.y, r.x + r.width, r.y + r.height}});
  };
  if (zoom_open_ && zoom_rect_) add(zoom_menu.surface.scene, *zoom_rect_, protocol::SurfaceKind::ZoomMenu);
  if (!model_open_ || !model_rect_) return;
  add(model_menu.surface.scene, *model_rect_, protocol::SurfaceKind::ModelMenu);
  if (const std::optional<ui::Rect> sub = submenu_rect()) {
    add(model_menu.effort_surface.scene, *sub, protocol::SurfaceKind::FloatingMenu);
  }
}

}  // namespace florn::renderer::window
