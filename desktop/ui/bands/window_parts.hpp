#pragma once
// Small building steps the welcome and settings windows share on top of the
// window surface's builders: spacers, fill sizing, padding, text weight.

#include <cstdint>
#include <string_view>

#include "domain/scene/text.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::window_parts {

// A control's action: pass an intent on, or a window-specific local code.
[[nodiscard]] SurfaceAction use(Intent intent);
[[nodiscard]] SurfaceAction local(std::uint32_t code);

// An empty frame of the given size, taking part in its parent's flow.
NodeId spacer(WindowSurface& surface, const NodeId& parent, std::string_view role, float width, float height);
// The node takes the free width or height of its auto-layout parent.
void fill_width(WindowSurface& surface, const NodeId& id);
void fill_height(WindowSurface& surface, const NodeId& id);
// Padding of a frame's auto layout: top and bottom, left and right.
void set_padding(WindowSurface& surface, const NodeId& id, float vertical, float horizontal);
// Every span of a text node in the given weight.
void set_weight(WindowSurface& surface, const NodeId& id, domain::FontWeight weight);
// Takes the frame out of auto layout: its children keep their own places.
void drop_auto_layout(WindowSurface& surface, const NodeId& id);

}  // namespace florn::ui::window_parts
