#pragma once
// Drawing pieces of the welcome window and its sign-in screen: a framed
// icon glyph (`framed_icon`) and the fixed brand artwork (`brand_mark`):
// "florn", "apple" and "google", each drawn as path nodes in a unit square.

#include <string_view>
#include <vector>

#include "domain/geometry/path.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"

namespace florn::ui {
class Resources;
class WindowSurface;
}  // namespace florn::ui

namespace florn::ui::welcome {

// An unfilled size × size frame under `parent`; inside it, when the icon set
// has the icon, "<role>/ink" at (0, 0): the icon in `colour`, scaled from its
// 16-unit grid, its strokes 1.5 points wide on screen. Unknown icons leave
// the frame empty.
NodeId framed_icon(WindowSurface& surface, const NodeId& parent, std::string_view role, std::string_view icon,
                   float size, Rgb colour, const Resources& resources);

// The mark's paths, in the unit square, with their fills; none for a name
// other than "florn", "apple" and "google". "florn" and "apple" take
// `colour`; "google" keeps its four fixed colours.
[[nodiscard]] std::vector<domain::Path> brand_paths(std::string_view mark, Rgb colour);

// The mark's paths as "<role>/0", "<role>/1", … under `parent`, each at
// (x, y) and scaled by `scale` (the mark's size in points). Nothing for an
// unknown name.
void brand_mark(WindowSurface& surface, const NodeId& parent, std::string_view role, std::string_view mark, float x,
                float y, float scale, Rgb colour);

}  // namespace florn::ui::welcome
