#pragma once
// Test fixtures: a chrome scene with its role map and a light-palette
// builder over both, and the middle truncation of one text on a surface.

#include <string>

#include "domain/layout/measure.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::testing {

struct ChromeSurface {
  domain::Scene scene = new_chrome_scene("Window", kWindowSeed);
  Roles roles;
  Builder builder{scene, roles, Palette::light()};
};

// What a window surface shows of `full` in a 12-point text box `width`
// wide once layout has cut it in the middle.
inline std::string truncated_text(const std::string& full, float width, domain::layout::Measure& measure) {
  WindowSurface s;
  s.reset(false);
  const NodeId id = s.text(s.scene.root(), "t", full, width, 16, 12, false, false);
  s.truncations.push_back({full, id, 999});
  s.layout(measure);
  return s.scene.node(id)->data.get_if<domain::Text>()->content();
}

}  // namespace florn::ui::testing
