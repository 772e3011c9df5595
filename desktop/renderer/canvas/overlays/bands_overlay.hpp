#pragma once
// The UI bands as one overlay: each band's chrome scene becomes a recorded
// list clipped to the band's rectangle at window scale, or, for a plain
// menu, only its text re-laid out at window scale. Chrome lists are kept in
// a small per-thread cache keyed by the chrome scene and its node-container
// stamp.
// Start with `render_bands`.

#include <cstdint>
#include <span>

#include "domain/scene/scene.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer {

struct BandView {
  const domain::Scene* scene = nullptr;
  scene_draw::Rect rect;  // window points
};

// An empty overlay for a window scale that is not a positive finite number.
[[nodiscard]] selection::Overlay render_bands(std::span<const BandView> bands, const camera::Camera2d& canvas,
                                              float window_scale);

// The band list cache of the calling thread: how many lists it holds and
// how many it has collected since the thread began.
struct BandListCacheFigures {
  std::size_t entries = 0;
  std::uint64_t collected = 0;
};
[[nodiscard]] BandListCacheFigures band_list_cache_figures();

}  // namespace florn::renderer
