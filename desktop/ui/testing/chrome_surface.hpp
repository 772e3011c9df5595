#pragma once
// Test fixture: a chrome scene with its role map and a light-palette builder
// over both, for tests that build widgets without a window surface.

#include "ui/chrome_scene.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::testing {

struct ChromeSurface {
  domain::Scene scene = new_chrome_scene("Window", kWindowSeed);
  Roles roles;
  Builder builder{scene, roles, Palette::light()};
};

}  // namespace florn::ui::testing
