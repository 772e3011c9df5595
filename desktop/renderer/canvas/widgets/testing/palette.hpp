#pragma once
// `test_palette`: seven distinct chrome colours for the widgets' overlay
// tests, so each drawn item can be traced to its palette entry.

#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"

namespace florn::renderer::widgets::testing {

inline constexpr canvas_chrome::ChromePalette test_palette{{
    {0.1F, 0.1F, 0.1F, 1.0F},
    {0.2F, 0.2F, 0.2F, 1.0F},
    {0.9F, 0.9F, 0.9F, 1.0F},
    {0.0F, 0.4F, 1.0F, 1.0F},
    {1.0F, 1.0F, 1.0F, 1.0F},
    {0.3F, 0.3F, 0.3F, 1.0F},
    {0.6F, 0.6F, 0.6F, 1.0F},
}};

}  // namespace florn::renderer::widgets::testing
