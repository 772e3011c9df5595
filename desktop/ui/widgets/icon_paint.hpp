#pragma once
// Icons as the agent panel's bands draw them: an icon's geometry repainted
// in one colour (its fills, and one stroke of a given width in icon units)
// and inserted as a path node scaled from the icon's 16-unit grid.

#include <string_view>

#include "domain/geometry/path.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"

namespace florn::ui {

class WindowSurface;

// Every fill becomes `colour`; the strokes become one `colour` stroke of
// `stroke_width`.
void repaint_icon(domain::Path& icon, Rgb colour, float stroke_width);

// Inserts `icon` under `parent` at (x, y) with a uniform `scale`, as an
// icon role.
NodeId insert_scaled_icon(WindowSurface& surface, const NodeId& parent, std::string_view role, domain::Path icon,
                          float x, float y, float scale);

}  // namespace florn::ui
