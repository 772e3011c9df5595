#pragma once
// `ProjectMenu`: the menu that drops down from the project name in the top
// bar (new, open, save, the recent projects, settings). A floating window
// on a `WindowSurface`, rebuilt only when its small model changes; the host
// shows it at `size`, gives it keys here and pointer input straight to the
// surface, and carries out the intent it answers.

#include <optional>
#include <string>
#include <vector>

#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::top_bar {

struct ProjectMenuModel {
  std::vector<std::string> recent_projects;  // names, most recent first
  bool can_save = false;
  bool dark = false;

  friend bool operator==(const ProjectMenuModel&, const ProjectMenuModel&) = default;
};

class ProjectMenu {
 public:
  // At most this many recent projects are listed.
  static constexpr std::size_t kRecentLimit = 5;
  static constexpr float kWidth = 168.0F;
  static constexpr float kRowPitch = 34.0F;

  // True when the window was rebuilt; an equal model changes nothing.
  bool rebuild(ProjectMenuModel model);
  // Escape closes; ArrowUp and ArrowDown move like Shift-Tab and Tab; Enter
  // and Space choose the focused item. Zero or one intent.
  std::vector<Intent> key(const KeyEvent& event);

  WindowSurface surface;
  std::optional<ProjectMenuModel> model;
  float width = 0.0F;
  float height = 0.0F;
};

// The arrow keys of a menu window: ArrowUp is Shift-Tab, ArrowDown is Tab,
// other modifiers kept; every other key unchanged.
[[nodiscard]] KeyEvent arrows_as_tab(const KeyEvent& event);

// The intent of a surface action, or nothing for other actions.
[[nodiscard]] std::vector<Intent> intent_of(const std::optional<SurfaceAction>& action);

}  // namespace florn::ui::top_bar
