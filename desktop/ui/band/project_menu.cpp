/*
 * Turns a `ProjectMenuModel` into the rows of a drop-down window, and the window's keys into
 * intents. `items_of` fixes the order of the rows and `Menu::build` makes them; `rebuild` then
 * pins each row in place, swaps in its own texts and dims the rows whose intent is `Unavailable`.
 * Keys have rows to act on only after a `rebuild`. The two free functions for arrow keys and
 * surface actions also serve the shape flyout.
 */
#include "ui/band/project_menu.hpp"

#include <algorithm>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::top_bar {

namespace project_menu_detail {

// Index of the empty item in `items_of`. The literal 4s in `rebuild`, for the rows with a legend
// and for the separator's y, rest on the same order and have to change with it.
constexpr std::size_t kSeparator = 4;

struct Item {
  std::string label;
  Intent intent;
  std::string legend;
};

std::vector<Item> items_of(const ProjectMenuModel& model) {
  std::vector<Item> items;
  items.push_back({"New project\u2026", Intent::NewProject{}, "\u2318N"});
  items.push_back({"Open\u2026", Intent::OpenProject{}, "\u2318O"});
  // Save keeps its row when it can't be used and only its intent changes, so the indexes after it
  // don't shift.
  items.push_back({"Save", model.can_save ? Intent{Intent::SaveProject{}} : Intent{Intent::Unavailable{}}, "\u2318S"});
  items.push_back({"Save as\u2026", Intent::Unavailable{}, "\u2318\u21e7S"});
  items.push_back({"", Intent::Unavailable{}, ""});
  const std::size_t recents = std::min(model.recent_projects.size(), ProjectMenu::kRecentLimit);
  // The intent carries the index into `recent_projects`, not the row number: row 7 answers
  // `OpenRecent{2}`.
  for (std::size_t i = 0; i < recents; ++i) items.push_back({model.recent_projects[i], Intent::OpenRecent{i}, ""});
  items.push_back({"Settings\u2026", Intent::OpenSettings{}, ""});
  items.push_back({"Close project", Intent::Unavailable{}, ""});
  return items;
}

// Removes a node the menu builder made, with its role entry.
void drop_node(WindowSurface& surface, const NodeId& id) {
  if (surface.scene.node(id) != nullptr) (void)surface.scene.remove(id);
  surface.roles.remove(id);
}

// Takes a node out of auto layout and gives it a fixed size at (x, y).
void pin(WindowSurface& surface, const NodeId& id, float x, float y, float width, float height) {
  (void)domain::set_auto_layout(surface.scene, id, std::nullopt);
  (void)domain::set_sizing(surface.scene, id, domain::Sizing{});
  (void)domain::set_size(surface.scene, id, base::Vec2{width, height});
  move_node(surface.scene, id, x, y);
}

}  // namespace project_menu_detail

KeyEvent arrows_as_tab(const KeyEvent& event) {
  if (event.key != KeyName::ArrowUp && event.key != KeyName::ArrowDown) return event;
  KeyEvent tab = event;
  tab.key = KeyName::Tab;
  // Shift is overwritten, not added to, so Shift with ArrowDown still moves forward.
  tab.modifiers.shift = event.key == KeyName::ArrowUp;
  return tab;
}

std::vector<Intent> intent_of(const std::optional<SurfaceAction>& action) {
  if (!action) return {};
  const auto* use = std::get_if<SurfaceAction::UseIntent>(&action->kind);
  if (use == nullptr) return {};
  return {use->intent.clone()};
}

bool ProjectMenu::rebuild(ProjectMenuModel next) {
  using project_menu_detail::Item;
  // The whole model is compared, so a change past the fifth recent project rebuilds too, although
  // the rows stay the same.
  if (model && *model == next) return false;
  surface.reset(next.dark);
  const std::vector<Item> items = project_menu_detail::items_of(next);
  width = kWidth;
  // Without recents there are 7 items, 7 × 34 + 6 = 244; with five recents there are 12, 12 × 34 +
  // 6 = 414.
  height = static_cast<float>(items.size()) * kRowPitch + 6.0F;

  std::vector<MenuItem> menu_items;
  menu_items.reserve(items.size());
  for (const Item& item : items) menu_items.push_back({item.label, item.intent});
  Builder builder = surface.builder();
  const MenuControls built = Menu::build(builder, surface.scene.root(), "project-menu", menu_items, kWidth);
  project_menu_detail::pin(surface, role_id("project-menu"), 0.0F, 0.0F, width, height);

  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string row_role = fmt::format("project-menu/item/{}", i);
    const NodeId row = surface.record_role_name(row_role);
    const float y = kRowPitch * static_cast<float>(i) + 4.0F;
    project_menu_detail::pin(surface, row, 4.0F, y, 160.0F, 32.0F);
    // The builder's texts give way to the window's own label and legend.
    project_menu_detail::drop_node(surface, role_id(row_role + "/label"));
    // The label and key made below take these same role names, so the builder's own have to go
    // first.
    project_menu_detail::drop_node(surface, role_id(row_role + "/key"));
    if (i == project_menu_detail::kSeparator) {
      project_menu_detail::pin(surface, row, 4.0F, kRowPitch * 4.0F + 20.0F, 160.0F, 1.0F);
      (void)domain::set_fill(surface.scene, row, {solid_paint(surface.palette.blend(Token::Border, Token::Card).rgba())});
      surface.roles.insert(row, RoleEntry::named("Recent", RoleKind::Divider));
      // The separator's intent is `Unavailable` as well; going on would dim it and give it the
      // tooltip.
      continue;
    }
    const Item& item = items[i];
    // Rows without a legend give the label its space: 8 + 144 ends at 152, the same right edge as
    // the key's 64 + 88.
    Builder::label_text(surface, row, row_role + "/label", item.label, 8.0F, 8.0F, i < 4 ? 120.0F : 144.0F, 16.0F,
                        12.0F, false);
    if (i < 4) {
      // Wide enough for "Ctrl+Shift+S" on one line.
      const NodeId key =
          Builder::label_text(surface, row, row_role + "/key", item.legend, 64.0F, 8.0F, 88.0F, 16.0F, 12.0F, false);
      move_node(surface.scene, key, 64.0F, 8.0F);
    }
    if (!item.intent.is<Intent::Unavailable>()) continue;
    if (RoleEntry* entry = surface.roles.get_mut(row)) entry->tooltip = "unavailable";
    builder.disabled(row);
    (void)domain::set_opacity(surface.scene, row, 0.5F);
  }

  for (const auto& [row, intent] : built) {
    surface.controls.emplace_back(row, SurfaceAction{SurfaceAction::UseIntent{intent.clone()}});
  }
  surface.capture_visuals();
  // Stored last, once nothing below reads `next` any more; the next call compares its model with
  // this one.
  model = std::move(next);
  return true;
}

std::vector<Intent> ProjectMenu::key(const KeyEvent& event) {
  if (event.key == KeyName::Escape) return {Intent::CloseMenu{}};
  return intent_of(surface.key(arrows_as_tab(event)));
}

}  // namespace florn::ui::top_bar
