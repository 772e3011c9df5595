#pragma once
// The screen walk: every visible node of a subtree drawn without culling or
// zoom shortcuts, for the UI bands' chrome scenes, prototype screens,
// exports, scene textures and expanded scene instances. Works from an
// explicit stack. Start with `draw_list_for` and `collect_screen`.

#include <map>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::scene_draw {

// Each scrolling frame's current offset (x, y) in its own units.
using ScrollTable = scroll::ScrollOffsets;

// The node's subtree in a fresh, unfinished list; empty for a 3D scene or
// a node without a visible frame.
[[nodiscard]] DrawList draw_list_for(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                     const domain::NodeId& id);
// The same with the scene's layout from the layout cache.
[[nodiscard]] DrawList draw_list_for(const domain::Scene& scene, const domain::NodeId& id);
void collect_screen(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                    const WorldAffine& parent, const ScrollTable& scroll, DrawList& list, float paint_opacity,
                    float layer_opacity);
// A layer's root node: its items, clip and children, without its own layer
// treatment or diagnostics.
void push_node(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
               const WorldAffine& parent, const ScrollTable& scroll, DrawList& list);
// A new list taking over `zoom`, `record_spans`, `draw_invisible` and `isolated`.
[[nodiscard]] DrawList nested_screen_list(const DrawList& parent);

}  // namespace florn::renderer::scene_draw
