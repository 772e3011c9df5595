#pragma once
// The canvas context menu: twelve node actions in a fixed order, shown as a
// floating surface after a secondary click. `ContextMenu` places the menu,
// keeps its hit regions and answers the action a press-and-release picked;
// `menu_rows` gives the same actions as the panel host's floating-menu
// rows. Start with `ContextMenu::open`.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/math/vec2.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::renderer::widgets::context_menu {

// In row order.
enum class Action : std::uint8_t {
  Copy = 0,
  Paste = 1,
  Duplicate = 2,
  Delete = 3,
  Group = 4,
  Ungroup = 5,
  Front = 6,
  Forward = 7,
  Backward = 8,
  Back = 9,
  Lock = 10,
  Hide = 11,
};
inline constexpr std::size_t action_count = 12;
// Stands for no action wherever an action index is answered.
inline constexpr std::uint8_t no_action = 12;

using Enabled = std::array<bool, action_count>;
// The window's opaque context value carried by every row.
using MenuContext = std::array<std::uint8_t, 24>;

inline constexpr float menu_width = 208.0F;
inline constexpr float menu_height = 344.0F;  // 8-point margin and twelve rows of 28
inline constexpr float row_inset = 4.0F;
inline constexpr float max_row_height = 28.0F;

// "context-copy" … "context-hide".
[[nodiscard]] std::string_view role_of(Action action);
// The action index of a role; 12 for any other text.
[[nodiscard]] std::uint8_t action_of_role(std::string_view role);

struct ContextMenu {
  surface::Surface surface;
  base::Vec2 opened_at;
  Enabled enabled{};

  // Placed at `anchor` inside the area (0, 0)–`area`, the first enabled
  // action focused (none when every action is disabled).
  [[nodiscard]] static ContextMenu open(const Enabled& enabled, base::Vec2 anchor, base::Vec2 area);
  // Places the menu at `opened_at` inside `area`, opening leftwards or
  // upwards where it would stick out, and rebuilds the regions: one per
  // enabled action, disabled ones keeping their slot.
  void place_in(const surface::Rect& area);
  // An action fires on a release over the row its press started on, and
  // closes the menu; a press outside closes it. Answers the action index,
  // else 12; a closed menu answers 12.
  std::uint8_t pointer(surface::PointerPhase phase, base::Vec2 point);
};

// The twelve rows of the panel host's floating menu, in order: enabled
// actions as `ContextAction`, the others as `ContextActionDisabled`; the
// arrange rows show their label, two spaces and their key legend.
[[nodiscard]] std::vector<ui::MenuItem> menu_rows(const Enabled& enabled, const MenuContext& context);

}  // namespace florn::renderer::widgets::context_menu
