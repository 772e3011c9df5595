#pragma once
// Frame colour summaries: the flat average colour of a clipped frame's
// content, drawn as one swatch when the frame is a few pixels on screen but
// holds many nodes. Summaries live in the per-thread scene cache per frame
// and box size. Start with `frame_summary`.

#include <array>
#include <optional>
#include <unordered_map>

#include "domain/layout/resolved.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/scene_cache.hpp"

namespace florn::renderer::scene_draw {

// Area-weighted premultiplied colour (r·w, g·w, b·w, w), w the ink area.
using Coverage = std::array<float, 4>;

struct CoverageAccumulator {
  std::optional<Rect> visible;  // union of the visible boxes seen
  std::uint32_t count = 0;
  bool ok = true;  // cleared by anything that cannot be summarised
};

using SummaryMap = std::unordered_map<domain::NodeId, SceneCacheEntry::Summary>;

// Through the calling thread's scene cache; none for a frame the layout did
// not place, an empty box, another kind, or content that cannot be
// summarised (masks, notes, images, scene instances, image fills).
[[nodiscard]] std::optional<FrameSummary> frame_summary(const domain::Scene& scene,
                                                        const domain::layout::Resolved& layout,
                                                        const domain::NodeId& frame);
[[nodiscard]] std::optional<FrameSummary> summarize_frame(const domain::Scene& scene,
                                                          const domain::layout::Resolved& layout,
                                                          const domain::NodeId& frame, SummaryMap& summaries);
[[nodiscard]] Coverage accumulate_coverage(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                           const domain::NodeId& id, const WorldAffine& parent, const Rect& clip,
                                           CoverageAccumulator& accumulator, SummaryMap& summaries);
// Linear RGBA with straight alpha: a solid colour, the mean of a gradient's
// stops or a mesh's points; none for images and empty gradients.
[[nodiscard]] std::optional<std::array<float, 4>> paint_average(const domain::Paint& paint);
// The summary's straight colour over its rect, at least a pixel wide.
void push_swatch(const WorldAffine& affine, const FrameSummary& summary, DrawList& list, float opacity, float zoom);

}  // namespace florn::renderer::scene_draw
