#pragma once
// The overlay layer pass: the frame's eight overlays drawn over whatever the
// frame drew, layer by layer so a later layer covers an earlier one. Their
// quads, paths and text are merged and uploaded once; each recorded list is
// drawn through its own prepared pass set, scissored to its clip rectangle.
// Start with `draw_overlay_layer`.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/core/frames/frame_damage.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"
#include "renderer/passes/display_list/pass_set.hpp"

namespace florn::renderer {

// The clip rectangle snapped inward to whole pixels and clamped to the
// viewport; none when a corner is not finite or nothing is left.
[[nodiscard]] std::optional<ScissorRect> overlay_scissor(const scene_draw::Rect& clip, base::Vec2 viewport);

// One recorded list's prepared pass set: its renderers, the processed list
// they were prepared with and where its images start in the frame's images.
struct PreparedOverlayList {
  PassRenderers renderers;
  base::Shared<scene_draw::DrawList> processed;
  std::uint64_t image_base = 0;
};

// What the merged overlays are drawn with.
struct OverlayDrawers {
  QuadRenderer* quads = nullptr;
  PathRenderer* paths = nullptr;
  text::TextRenderer* texts = nullptr;
  ImageRenderer* images = nullptr;
};

struct OverlayCounts {
  std::uint64_t glyphs = 0;
  std::uint64_t path_triangles = 0;
};

// Called once the overlays' own items are prepared and before anything is
// drawn, with the target pixels each text of the stack covers (in stack
// order; empty when it draws no glyph, none when that cannot be told). It
// may record passes of its own; it answers where to draw (see below).
using BeforeOverlays =
    std::function<const std::vector<ScissorRect>*(std::span<const std::optional<ScissorRect>> text_bounds)>;

// Draws `stack` into `colour` (no resolve). `lists` holds one entry per
// recorded list of the stack in stack order; `stencil` matches `colour`.
// A layer with nothing of its own opens no pass. When `before` answers
// rectangles (that do not overlap; none draws nothing) everything is drawn
// only inside them: the layer's own items once per rectangle under its
// scissor, each recorded list once per rectangle its clip meets.
// Everything is prepared and counted either way.
OverlayCounts draw_overlay_layer(PassSet& frame, const gpu::TextureView& colour, const gpu::Texture& stencil,
                                 const camera::Camera2d& canvas, const OverlayDrawers& drawers,
                                 std::span<const PreparedOverlayList> lists, const selection::OverlayStack& stack,
                                 const BeforeOverlays& before = {});

}  // namespace florn::renderer
