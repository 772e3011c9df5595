#pragma once
// `bar_scene`: the chrome scene "Present bar" along the Present window's
// top: the played flow's name, the progress through its screens, the device
// chooser and the four button icons, placed to match `BarLayout`.

#include <string_view>

#include "domain/scene/scene.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window::present {

// The bar for a window `width` points wide. The flow text takes at most 44%
// of the room left beside the controls; the progress text fills what
// remains after it (never a negative width).
[[nodiscard]] domain::Scene bar_scene(std::string_view flow, std::string_view progress, std::string_view device_label,
                                      float width, const ui::Palette& palette);

}  // namespace florn::renderer::window::present
