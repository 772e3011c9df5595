/*
 * Builds the three zoom rows once per theme and turns keys and pointer events into intents.
 * `rebuild` pairs each row with its intent in the surface's controls; `key` and `pointer` handle
 * closing themselves and leave the rest to the surface, which looks up the chosen row there. The
 * host has to lay the surface out before presses can be tested against its box.
 */
#include "ui/bands/model_menu/zoom_menu.hpp"

#include "base/text/format.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::model_menu {

bool ZoomMenu::rebuild(bool next_dark) {
  if (dark && *dark == next_dark) return false;
  surface.reset(next_dark);
  const std::vector<MenuItem> items = {{"Zoom to fit \u21e71", Intent::ZoomToFit{}},
                                       {"Zoom to selection \u21e72", Intent::ZoomToSelection{}},
                                       {"100% \u23180", Intent::ZoomToActualSize{}}};
  Builder builder = surface.builder();
  const MenuControls rows = Menu::build(builder, surface.scene.root(), "zoom-menu", items, kWidth);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The generic menu rows get this menu's own size here; 160 leaves 8 of `kWidth` for the space
    // around them.
    const NodeId row = surface.record_role_name(fmt::format("zoom-menu/item/{}", i));
    (void)domain::set_sizing(surface.scene, row, domain::Sizing{});
    (void)domain::set_size(surface.scene, row, base::Vec2{160.0F, 32.0F});
    domain::AutoLayout layout;
    layout.direction = domain::LayoutDirection::Horizontal;
    layout.padding = domain::Padding{8.0F, 8.0F, 8.0F, 8.0F};
    layout.gap = 0.0F;
    (void)domain::set_auto_layout(surface.scene, row, layout);
  }
  for (const auto& [row, intent] : rows) {
    surface.controls.emplace_back(row, SurfaceAction{SurfaceAction::UseIntent{intent.clone()}});
  }
  surface.capture_visuals();
  dark = next_dark;
  return true;
}

std::vector<Intent> ZoomMenu::key(const KeyEvent& event) {
  if (event.key == KeyName::Escape) return {Intent::CloseMenu{}};
  // Arrows become Tab and Shift-Tab, so the surface's focus order does the cycling.
  return top_bar::intent_of(surface.key(top_bar::arrows_as_tab(event)));
}

std::vector<Intent> ZoomMenu::pointer(const PointerEvent& event) {
  if (event.kind == PointerEvent::Kind::Press) {
    const std::optional<Rect> box = surface.bounds_of(role_id("zoom-menu"));
    // Without a box, any press counts as outside and closes the menu.
    if (!box || !box->contains(event.x, event.y)) return {Intent::CloseMenu{}};
  }
  return top_bar::intent_of(surface.pointer(event));
}

}  // namespace florn::ui::model_menu
