#pragma once
// `search_tooltip`: the control of one panel surface under a point that
// deserves a tooltip — a label whose text is cut short or overflows its
// fixed box, or a button showing no text of its own — the smallest such
// control winning. `Bands::tooltip_target` (tooltip_target.cpp) picks the
// surface and calls this once.

#include <functional>
#include <optional>

#include "domain/scene/scene.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

// One surface as the search reads it: its chrome scene, widget entries,
// each node's laid-out box (surface coordinates; none without one) and
// where the surface's origin lies in window points.
struct TooltipSurface {
  const domain::Scene& scene;
  const ui::Roles& roles;
  std::function<std::optional<ui::Rect>(const domain::NodeId&)> box;
  ui::Rect place;
};

// The target for a point in surface coordinates, its anchor moved into
// window points; none when no control there has a tooltip. Walks at most as
// many nodes, and as many parent links, as the scene holds.
[[nodiscard]] std::optional<ui::Target> search_tooltip(const TooltipSurface& surface, float x, float y);

}  // namespace florn::renderer::window
