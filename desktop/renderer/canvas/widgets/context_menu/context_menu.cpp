/*
 * Places a twelve-slot action menu, follows the pointer over it and answers the index of the
 * action picked. One table of roles and labels, indexed by action number, drives the hit regions,
 * the role lookups and the panel host's rows. `open` lays the menu out through `place_in`;
 * `pointer` then compares the roles under press and release and turns the matching role back into
 * an index. `menu_rows` needs no open menu and takes its arrange labels from the shortcut table.
 */
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"

#include <algorithm>
#include <utility>

#include "base/text/format.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::widgets::context_menu {

namespace context_menu_detail {

struct ActionRow {
  std::string_view role;
  std::string_view label;  // empty for the arrange actions
};

// An entry's position is its `Action` value, so this order and the enum must change together. An
// empty label sends `menu_rows` to the shortcut table.
constexpr std::array<ActionRow, action_count> rows{{
    {"context-copy", "Copy"},
    {"context-paste", "Paste"},
    {"context-duplicate", "Duplicate"},
    {"context-delete", "Delete"},
    {"context-group", "Group"},
    {"context-ungroup", "Ungroup"},
    {"context-front", ""},
    {"context-forward", ""},
    {"context-backward", ""},
    {"context-back", ""},
    {"context-lock", "Lock"},
    {"context-hide", "Hide"},
}};

// The arrange direction of actions 6 to 9.
shortcuts::Arrange arrange_of(std::size_t index) {
  // The default covers 9 but would also take any index outside 6 to 9; `menu_rows` calls this just
  // for rows with an empty label.
  switch (index) {
    case 6:
      return shortcuts::Arrange::BringToFront;
    case 7:
      return shortcuts::Arrange::BringForward;
    case 8:
      return shortcuts::Arrange::SendBackward;
    default:
      return shortcuts::Arrange::SendToBack;
  }
}

std::string arrange_label(shortcuts::Arrange direction) {
  for (const shortcuts::Binding& binding : shortcuts::bindings()) {
    if (binding.action.kind == shortcuts::Action::Kind::Arrange && binding.action.arrange == direction) {
      return fmt::format("{}  {}", binding.label, binding.shown_legend());
    }
  }
  // The shortcut table always holds the four arrange entries.
  std::abort();
}

}  // namespace context_menu_detail

using namespace context_menu_detail;

std::string_view role_of(Action action) { return rows[static_cast<std::size_t>(action)].role; }

// Compares whole roles, so "context-back" is not taken for "context-backward".
std::uint8_t action_of_role(std::string_view role) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].role == role) return static_cast<std::uint8_t>(i);
  }
  return no_action;
}

ContextMenu ContextMenu::open(const Enabled& enabled, base::Vec2 anchor, base::Vec2 area) {
  ContextMenu menu;
  menu.opened_at = anchor;
  menu.enabled = enabled;
  // `place_in` reads `opened_at` and `enabled`, so both are set before this call.
  menu.place_in(surface::Rect{{0.0F, 0.0F}, area});
  if (!menu.surface.regions.empty()) menu.surface.focused = menu.surface.regions.front().role;
  return menu;
}

void ContextMenu::place_in(const surface::Rect& area) {
  // `place_axis` works relative to the area, whose origin is added back below. The same point is
  // passed twice, so a flipped menu ends at the anchor: 990 in a width of 1000 gives 990 − 208 =
  // 782.
  const base::Vec2 at = opened_at - area.origin;
  const surface::AxisPlacement x = surface::place_axis(at.x, at.x, area.size.x, menu_width);
  const surface::AxisPlacement y = surface::place_axis(at.y, at.y, area.size.y, menu_height);
  surface.origin = {x.position + area.origin.x, y.position + area.origin.y};
  surface.size = {std::max((x.size + x.position) - x.position, 0.0F),
                  std::max((y.size + y.position) - y.position, 0.0F)};

  // The 8 is `row_inset` at both ends. At full height (344 − 8) ÷ 12 gives the 28-point maximum;
  // an area under 8 points gives rows of height 0, not a negative one.
  const float row_height = std::min(std::max(surface.size.y - 8.0F, 0.0F) / 12.0F, max_row_height);
  const float row_width = std::max(surface.size.x - 8.0F, 0.0F);
  surface.regions.clear();
  for (std::size_t i = 0; i < action_count; ++i) {
    if (!enabled[i]) continue;
    const float top = static_cast<float>(i) * row_height + row_inset;
    surface.regions.push_back(
        surface::Region{surface::Plain{}, rows[i].role, surface::Rect{{row_inset, top}, {row_width, row_height}}});
  }
}

std::uint8_t ContextMenu::pointer(surface::PointerPhase phase, base::Vec2 point) {
  if (surface.closed) return no_action;
  const bool inside = surface.rect().contains(point);
  if (phase == surface::PointerPhase::Press && !inside) {
    surface.close();
    return no_action;
  }
  // Updated in every phase, so leaving the menu clears the hover.
  const std::optional<std::string_view> hit = inside ? surface.hit(point) : std::nullopt;
  surface.hovered = hit;
  switch (phase) {
    case surface::PointerPhase::Move:
      return no_action;
    case surface::PointerPhase::Press:
      surface.pressed = hit;
      surface.focused = hit;
      return no_action;
    case surface::PointerPhase::Release: {
      // The press is cleared before it is judged, so a release over the wrong row ends it and a
      // later release cannot complete it.
      const std::optional<std::string_view> pressed = std::exchange(surface.pressed, std::nullopt);
      // Two empty roles would compare equal, so a missing press is tested first.
      if (!pressed || hit != pressed) return no_action;
      const std::uint8_t action = action_of_role(*pressed);
      surface.close();
      return action;
    }
  }
  std::unreachable();
}

std::vector<ui::MenuItem> menu_rows(const Enabled& enabled, const MenuContext& context) {
  std::vector<ui::MenuItem> items;
  items.reserve(action_count);
  for (std::size_t i = 0; i < action_count; ++i) {
    std::string label = rows[i].label.empty() ? arrange_label(arrange_of(i)) : std::string(rows[i].label);
    const auto action = static_cast<std::uint8_t>(i);
    if (enabled[i]) {
      items.push_back(ui::MenuItem{std::move(label), ui::Intent::ContextAction{context, action}});
    } else {
      // A disabled action still yields a row with its own index, which keeps row i equal to action
      // i.
      items.push_back(ui::MenuItem{std::move(label), ui::Intent::ContextActionDisabled{context, action}});
    }
  }
  return items;
}

}  // namespace florn::renderer::widgets::context_menu
