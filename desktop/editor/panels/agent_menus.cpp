#include "editor/panels/agent_menus.hpp"

#include <algorithm>
#include <utility>

#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

// The zoom menu's three rows and padding.
constexpr float kZoomMenuHeight = 104.0F;
// The skill menu's rows line their names up with the prompt's text, 44
// points into the strip, and hang 8 points above it.
constexpr float kSkillMenuInset = 36.0F;
constexpr float kSkillMenuGap = 8.0F;

bool inside(const ui::Rect& r, float x, float y) {
  return x >= r.x && y >= r.y && x <= r.x + r.width && y <= r.y + r.height;
}

// The event in the space of a band placed at `r` (a cancel has no place).
ui::PointerEvent local_to(const ui::Rect& r, const ui::PointerEvent& event) {
  ui::PointerEvent local = event;
  if (event.kind != ui::PointerEvent::Kind::Cancel) {
    local.x -= r.x;
    local.y -= r.y;
  }
  return local;
}

}  // namespace

void AgentMenus::open_skill() {
  (void)close();
  skill_open_ = true;
  shown_.moved();
}

void AgentMenus::open_model() {
  (void)close();
  model_menu.reset_view();
  model_open_ = true;
  shown_.moved();
}

void AgentMenus::open_zoom() {
  (void)close();
  zoom_open_ = true;
  shown_.moved();
}

void AgentMenus::open(AgentMenu menu) {
  switch (menu) {
    case AgentMenu::Skill:
      open_skill();
      return;
    case AgentMenu::Model:
      open_model();
      return;
    case AgentMenu::Zoom:
      open_zoom();
      return;
  }
}

void AgentMenus::sync(const AgentMenuPlaces& places, const ui::model_menu::ModelMenuModel& model) {
  (void)sync_context_row(places.context_items, places.skill_label, places.dark, *places.icons, places.context_row);
  if (!open()) return;
  if (zoom_open_) {
    if (places.zoom_control) {
      (void)sync_zoom(places.dark, places.width, places.height, *places.zoom_control);
    } else {
      (void)close();
    }
    return;
  }
  // The skill and model menus hang from the omnibar.
  if (!places.strip) {
    (void)close();
    return;
  }
  if (skill_open_) {
    (void)sync_skill(places.skills, places.dark, places.width, places.height, *places.strip);
    return;
  }
  (void)sync_model(model, places.dark, *places.icons, places.width, places.height, places.model_anchor);
}

bool AgentMenus::close() {
  const bool was = open();
  skill_open_ = false;
  model_open_ = false;
  zoom_open_ = false;
  skill_rect_.reset();
  model_rect_.reset();
  zoom_rect_.reset();
  return note_change(was);
}

bool AgentMenus::follow_document(const base::Uuid& document) {
  const bool other = document_ && *document_ != document;
  document_ = document;
  if (other) (void)close();
  return note_change(other);
}

bool AgentMenus::sync_skill(const std::vector<ui::omnibar::MenuSkill>& skills, bool dark, float width, float height,
                            ui::model_menu::MenuPoint strip) {
  if (!skill_open_) return false;
  if (skills.empty()) {
    (void)close();
    return true;
  }
  skill_strip_ = strip;
  skill_width_ = width;
  skill_height_ = height;
  const bool built = skill_menu.rebuild(skills, dark);
  if (built) {
    layout::Shaper measure;
    skill_menu.surface.layout(measure);
  }
  const std::optional<ui::Rect> before = skill_rect_;
  skill_rect_ = skill_place();
  return note_change(built || skill_rect_ != before);
}

ui::Rect AgentMenus::skill_place() const {
  const float w = ui::omnibar::SkillMenu::kWidth;
  const float h = skill_menu.height();
  const float x = std::clamp(skill_strip_.x + kSkillMenuInset, 0.0F, std::max(skill_width_ - w, 0.0F));
  const float y = std::clamp(skill_strip_.y - kSkillMenuGap - h, 0.0F, std::max(skill_height_ - h, 0.0F));
  return ui::Rect{x, y, w, h};
}

void AgentMenus::place_skill() {
  layout::Shaper measure;
  skill_menu.surface.layout(measure);
  skill_rect_ = skill_place();
}

bool AgentMenus::sync_context_row(const std::vector<ui::omnibar::OmnibarContextItem>& items,
                                  const std::optional<std::string>& skill, bool dark, const ui::Resources& icons,
                                  std::optional<ui::Rect> place) {
  const bool shown = place.has_value() && (!items.empty() || skill.has_value());
  const std::optional<ui::Rect> before = row_rect_;
  if (!shown) {
    row_rect_.reset();
    row_held_ = false;
    row_focused_ = false;
    if (context_row.shown) context_row.set_geometry(context_row.width, false);
    return note_change(before.has_value());
  }
  row_rect_ = place;
  context_row.set_geometry(place->width, true);
  context_row.rebuild_nodes(items, skill, dark, icons);
  const bool dirty = context_row.dirty;
  layout::Shaper measure;
  (void)context_row.layout(measure);
  return note_change(dirty || row_rect_ != before);
}

std::optional<std::vector<ui::Intent>> AgentMenus::row_pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  if (!row_rect_ || open()) return std::nullopt;
  const bool over = event.kind != Kind::Cancel && inside(*row_rect_, event.x, event.y);
  switch (event.kind) {
    case Kind::Press:
      if (!over) return std::nullopt;
      row_held_ = true;
      break;
    case Kind::Release:
    case Kind::Cancel:
      if (!row_held_) return std::nullopt;
      row_held_ = false;
      break;
    case Kind::Move:
      if (!over && !row_held_) return std::nullopt;
      break;
    case Kind::Scroll:
      return std::nullopt;
  }
  std::vector<ui::Intent> out = context_row.pointer(local_to(*row_rect_, event));
  layout::Shaper measure;
  (void)context_row.layout(measure);
  return out;
}

bool AgentMenus::row_covers(float x, float y) const { return row_rect_ && inside(*row_rect_, x, y); }

std::vector<ui::Intent> AgentMenus::row_key(const ui::KeyEvent& event) {
  if (!row_rect_) return {};
  if (!row_focused_) {
    // Coming in from another band: the row's own focus starts afresh.
    context_row.surface.focused.reset();
    row_focused_ = true;
  }
  std::vector<ui::Intent> out = context_row.key(event);
  layout::Shaper measure;
  (void)context_row.layout(measure);
  return out;
}

void AgentMenus::blur_row() {
  if (!row_focused_ && !context_row.surface.focused) return;
  row_focused_ = false;
  context_row.surface.focused.reset();
  context_row.surface.apply_visual_states();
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
  const float y = std::clamp(control.y - 8.0F - kZoomMenuHeight, 0.0F, std::max(height - kZoomMenuHeight, 0.0F));
  const ui::Rect rect{x, y, w, kZoomMenuHeight};
  if (zoom_rect_ != rect) changed = true;
  zoom_rect_ = rect;
  return note_change(changed);
}

bool AgentMenus::sync_model(const ui::model_menu::ModelMenuModel& model, bool dark, const ui::Resources& icons,
                            float width, float height, ui::model_menu::MenuPoint anchor) {
  if (!model_open_) return false;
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
  return note_change(changed);
}

void AgentMenus::refresh() {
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
  return ui::Rect{model_rect_->x + offset->x, model_rect_->y + offset->y, ui::model_menu::ModelMenu::kEffortWidth,
                  model_menu.submenu_height()};
}

std::vector<ui::Intent> AgentMenus::pointer(const ui::PointerEvent& event) {
  // An open menu's rows follow the pointer.
  if (open()) shown_.moved();
  if (skill_open_ && skill_rect_) {
    std::vector<ui::Intent> out = skill_menu.pointer(local_to(*skill_rect_, event));
    // The wheel rebuilds its rows.
    place_skill();
    return out;
  }
  if (zoom_open_ && zoom_rect_) {
    std::vector<ui::Intent> out = zoom_menu.pointer(local_to(*zoom_rect_, event));
    // An entry chosen closes the menu before its command runs.
    if (!out.empty()) (void)close();
    return out;
  }
  if (!model_open_ || !model_rect_) return {};
  std::vector<ui::Intent> out = model_menu.pointer(local_to(*model_rect_, event));
  refresh();
  return out;
}

std::vector<ui::Intent> AgentMenus::key(const ui::KeyEvent& event) {
  if (open()) shown_.moved();
  if (skill_open_) {
    std::vector<ui::Intent> out = skill_menu.key(event);
    // Up and Down past the page rebuild its rows.
    if (skill_rect_) place_skill();
    return out;
  }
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
    if (!(r.width > 0.0F) || !(r.height > 0.0F)) return;
    report.surfaces.push_back({kind, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
    views.push_back(BandView{&scene, {r.x, r.y, r.x + r.width, r.y + r.height}});
  };
  // The context row lies on the omnibar strip, under any menu; it is part
  // of the omnibar, not a surface of its own.
  if (row_rect_ && row_rect_->width > 0.0F) {
    const ui::Rect& r = *row_rect_;
    views.push_back(BandView{&context_row.surface.scene, {r.x, r.y, r.x + r.width, r.y + r.height}});
  }
  if (skill_open_ && skill_rect_) add(skill_menu.surface.scene, *skill_rect_, protocol::SurfaceKind::FloatingMenu);
  if (zoom_open_ && zoom_rect_) add(zoom_menu.surface.scene, *zoom_rect_, protocol::SurfaceKind::ZoomMenu);
  if (!model_open_ || !model_rect_) return;
  add(model_menu.surface.scene, *model_rect_, protocol::SurfaceKind::ModelMenu);
  if (const std::optional<ui::Rect> sub = submenu_rect()) {
    add(model_menu.effort_surface.scene, *sub, protocol::SurfaceKind::FloatingMenu);
  }
}

}  // namespace florn::renderer::window
