// `Bands::tooltip_target`: the one search for the control under the pointer
// that deserves a tooltip, over every panel surface: the surface is chosen
// first (the open project menu, an open floating band, the canvas's menus
// and conversation, the open comment popover, then the top bar, the
// inspector, the left panel), then
// its smallest hit control that is a cut or overflowing label or a button
// showing no text of its own.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/scene/text_payload.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/tooltip_search.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/widgets/comments.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kUnavailable = " \u2014 unavailable";
constexpr std::string_view kEllipsis = "\u2026";
// How much wider than its box a fixed label may measure and still fit.
constexpr float kOverflowSlack = 0.1F;

bool inside_half_open(const ui::Rect& r, float x, float y) {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

bool inside_closed(const ui::Rect& r, float x, float y) {
  return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}

bool is_button(const ui::RoleEntry& entry) {
  return entry.kind == ui::RoleKind::Button || entry.kind == ui::RoleKind::TabButton;
}

// Whether the node or an ancestor hides, holds the focus, has its menu
// open, refuses tooltips or clips the point away. Bounded by the node count.
bool dropped(const TooltipSurface& s, const domain::Node& node, float x, float y) {
  const domain::Node* at = &node;
  for (std::size_t step = 0; at != nullptr && step <= s.scene.nodes().size(); ++step) {
    if (!at->visible) return true;
    if (const ui::RoleEntry* entry = s.roles.get(at->id)) {
      const bool field = entry->kind == ui::RoleKind::TextField || entry->kind == ui::RoleKind::NumberField;
      if (field && entry->focused) return true;
      if (is_button(*entry) && entry->open == ui::Tri::On) return true;
      if (entry->no_tooltip) return true;
    }
    if (const auto* frame = at->data.get_if<domain::Frame>(); frame != nullptr && frame->clips_content) {
      if (const std::optional<ui::Rect> box = s.box(at->id); box && !inside_half_open(*box, x, y)) return true;
    }
    if (!at->parent) return false;
    at = s.scene.node(*at->parent);
  }
  return false;
}

// Whether a visible descendant is a text node showing some text.
bool shows_text(const domain::Scene& scene, const domain::Node& node) {
  std::vector<domain::NodeId> stack(node.children.rbegin(), node.children.rend());
  std::size_t visited = 0;
  while (!stack.empty() && visited++ <= scene.nodes().size()) {
    const domain::Node* at = scene.node(stack.back());
    stack.pop_back();
    if (at == nullptr || !at->visible) continue;
    if (const auto* text = at->data.get_if<domain::Text>(); text != nullptr && !text->content().empty()) return true;
    stack.insert(stack.end(), at->children.rbegin(), at->children.rend());
  }
  return false;
}

// A label's full text: its description, else a label entry's own text
// when that is not merely the node's role path.
std::optional<std::string> full_text(const domain::Node& node, const ui::RoleEntry* entry) {
  if (entry == nullptr) return std::nullopt;
  if (entry->tooltip) return entry->tooltip;
  if (entry->kind == ui::RoleKind::Text && entry->name != node.name) return entry->name;
  return std::nullopt;
}

std::optional<std::string> label_tooltip(const domain::Node& node, const domain::Text& text,
                                         const ui::RoleEntry* entry, const ui::Rect& box) {
  const std::string shown = text.content();
  const std::optional<std::string> full = full_text(node, entry);
  const bool cut = full && *full != shown && (shown.empty() || shown.find(kEllipsis) != std::string::npos);
  bool overflowing = false;
  if (text.resize == domain::TextResize::Fixed) {
    // A fixed box answers its own size; the natural width is the text's
    // width on one line, as a label sizing itself would take it.
    domain::Text natural = text;
    natural.resize = domain::TextResize::AutoWidth;
    overflowing = text::measure::measured_size(natural).first - box.width > kOverflowSlack;
  }
  if (!cut && !overflowing) return std::nullopt;
  return full.value_or(shown);
}

std::string button_tooltip(const domain::Node& node, const ui::RoleEntry& entry) {
  std::string label = entry.tooltip.value_or(entry.name);
  if (node.name.starts_with("top-bar/") && node.name.find("/tool-") != std::string::npos) {
    const std::size_t start = label.find_first_not_of(" \t\n");
    if (start == std::string::npos) return {};
    const std::size_t end = label.find_first_of(" \t\n", start);
    return label.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  while (label.ends_with(kUnavailable)) label.resize(label.size() - kUnavailable.size());
  return label;
}

}  // namespace

std::optional<ui::Target> search_tooltip(const TooltipSurface& s, float x, float y) {
  std::optional<ui::Target> best;
  float best_area = 0.0F;
  // The scene's own order, so the earlier of two equal boxes wins; a flat
  // walk over the stored nodes cannot be caught in a parent cycle.
  for (const auto& stored : s.scene.nodes()) {
    const domain::Node& node = *stored.node;
    const std::optional<ui::Rect> box = s.box(node.id);
    if (!box || !inside_half_open(*box, x, y) || dropped(s, node, x, y)) continue;
    const ui::RoleEntry* entry = s.roles.get(node.id);
    std::optional<std::string> text;
    if (const auto* label = node.data.get_if<domain::Text>()) {
      text = label_tooltip(node, *label, entry, *box);
    } else if (entry != nullptr && is_button(*entry) && !shows_text(s.scene, node)) {
      text = button_tooltip(node, *entry);
    }
    if (!text) continue;
    const float area = box->width * box->height;
    if (best && !(area < best_area)) continue;
    ui::Rect anchor = *box;
    anchor.x += s.place.x;
    anchor.y += s.place.y;
    best = ui::Target{node.name, std::move(*text), std::nullopt, node.id, anchor};
    best_area = area;
  }
  return best;
}

std::optional<ui::Target> Bands::tooltip_target(float x, float y) const {
  if (!synced_) return std::nullopt;
  const auto band_surface = [](const ui::Band& band, const ui::Rect& place) {
    return TooltipSurface{band.scene, band.roles, [&band](const domain::NodeId& id) { return band.bounds(id); },
                          place};
  };
  const auto window_surface = [](const ui::WindowSurface& surface, const ui::Rect& place) {
    return TooltipSurface{surface.scene, surface.roles,
                          [&surface](const domain::NodeId& id) { return surface.bounds_of(id); }, place};
  };
  const auto searched = [&](const TooltipSurface& s) { return search_tooltip(s, x - s.place.x, y - s.place.y); };

  // The open project menu answers for the points it covers, over what lies
  // beneath it.
  if (project_menu_rect_ && inside_closed(*project_menu_rect_, x, y)) {
    return searched(window_surface(project_menu_.surface, *project_menu_rect_));
  }
  // An open floating band takes the pointer alone.
  if (floating_rect_) {
    if (!inside_closed(*floating_rect_, x, y)) return std::nullopt;
    return searched(band_surface(floating_, *floating_rect_));
  }
  // The canvas's menus, the conversation and the omnibar's context row lie
  // over the panels: the first shown one under the pointer answers.
  const AgentMenus& menus = *agent_menus_;
  const std::optional<ui::Rect> thread = thread_.open() ? std::optional(thread_rect()) : std::nullopt;
  const std::pair<const ui::WindowSurface*, std::optional<ui::Rect>> overlays[] = {
      {&menus.model_menu.surface, menus.model_open() ? menus.model_rect() : std::nullopt},
      {&menus.zoom_menu.surface, menus.zoom_open() ? menus.zoom_rect() : std::nullopt},
      {&thread_.surface, thread},
      {&menus.skill_menu.surface, menus.skill_open() ? menus.skill_rect() : std::nullopt},
      {&menus.context_row.surface, menus.context_row_rect()},
  };
  for (const auto& [surface, place] : overlays) {
    if (place && inside_closed(*place, x, y)) return searched(window_surface(*surface, *place));
  }
  // The open comment popover, over the canvas and the panels' edges: its
  // own search, the point taken into the popover and the anchor back out.
  if (const std::optional<CommentPopover> popover = comment_popover_ ? comment_popover_() : std::nullopt;
      popover && popover->widget != nullptr && inside_closed(popover->place, x, y)) {
    layout::Shaper measure;
    std::optional<ui::Target> found =
        popover->widget->tooltip_target(x - popover->place.x, y - popover->place.y, measure);
    if (found) {
      found->anchor.x += popover->place.x;
      found->anchor.y += popover->place.y;
    }
    return found;
  }
  const ui::Rect bar = top_bar_rect();
  if (x >= 0.0F && x <= width_ && y >= 0.0F && y <= bar.height) {
    std::optional<ui::Target> found = searched(band_surface(top_bar_, bar));
    // No tooltip for a control whose menu or flyout is open.
    if (found) {
      const auto open = [&](std::string_view role) {
        const ui::RoleEntry* entry = top_bar_.roles.get(ui::role_id(role));
        return entry != nullptr && entry->open == ui::Tri::On;
      };
      if (found->role == "top-bar/breadcrumb" && open("top-bar/breadcrumb")) return std::nullopt;
      if (found->role == "top-bar/tool-rectangle" && open("top-bar/tool-rectangle/chevron")) return std::nullopt;
      if (found->role == "top-bar/tool-select" && open("top-bar/tool-select/chevron")) return std::nullopt;
    }
    return found;
  }
  const ui::Rect column = inspector_rect();
  if (column.width > 0.0F && inside_closed(ui::Rect{column.x, bar.height, column.width, height_ - bar.height}, x, y)) {
    std::optional<ui::Target> found = searched(band_surface(inspector_, column));
    // The field being typed into shows no tooltip.
    if (found && inspector_.editing && found->id == inspector_.editing_id) return std::nullopt;
    return found;
  }
  const ui::Rect left = left_panel_rect();
  if (left.width > 0.0F && x >= 0.0F && x <= left.width && y >= bar.height && y <= height_) {
    const ui::left_panel::LeftPanel& panel = left_;
    const TooltipSurface surface{panel.scene, panel.roles,
                          [&panel](const domain::NodeId& id) { return panel.bounds_of(id); },
                          ui::Rect{0.0F, bar.height, left.width, left.height}};
    return searched(surface);
  }
  return std::nullopt;
}

}  // namespace florn::renderer::window
