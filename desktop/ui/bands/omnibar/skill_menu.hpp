#pragma once
// `SkillMenu`: the floating list from which a skill of the agent back end is
// picked for the next prompt. At most eight 32-point rows show; the list
// scrolls by whole rows. Unreadable skills show at half opacity and cannot
// be focused or chosen. The host hands it the back end's skills (copied
// into `MenuSkill`s) and carries out its intents.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::omnibar {

struct MenuSkill {
  std::string id;
  std::string name;
  std::string description;
  bool readable = false;

  friend bool operator==(const MenuSkill&, const MenuSkill&) = default;
};

class SkillMenu {
 public:
  static constexpr float kWidth = 160.0F;
  static constexpr float kRowHeight = 32.0F;
  static constexpr std::size_t kVisibleRows = 8;

  // Nothing when the skills and the theme equal the last build's; else
  // keeps copies, pulls the first visible row back so the last page stays
  // full, and builds. Answers whether it built.
  bool rebuild(const std::vector<MenuSkill>& skills, bool dark);
  // Escape closes; Up and Down move among the readable rows, wrapping and
  // scrolling; other keys go to the surface (Return chooses).
  std::vector<Intent> key(const KeyEvent& event);
  // The wheel scrolls by one row; a press outside the panel closes; a click
  // on a readable row chooses it.
  std::vector<Intent> pointer(const PointerEvent& event);

  [[nodiscard]] float height() const;
  // The first line of a description: up to the first line feed, without a
  // carriage return before it.
  [[nodiscard]] static std::string first_line(const std::string& description);

  WindowSurface surface;
  std::vector<MenuSkill> skills;
  std::size_t first_visible = 0;
  std::optional<bool> dark;

 private:
  void build();
  [[nodiscard]] std::size_t last_first_row() const;
  [[nodiscard]] std::optional<std::size_t> focused_row() const;
};

}  // namespace florn::ui::omnibar
