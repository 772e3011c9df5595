#pragma once
// `ZoomBand`: the calling thread's range of zooms within which the draw list
// being collected stays valid. Every zoom-dependent choice of scene drawing
// narrows it at its threshold. Per thread, never locked.

#include <limits>

namespace florn::renderer::scene_draw {

// [low, high): a default band holds every zoom.
struct ZoomBand {
  float low = 0.0F;
  float high = std::numeric_limits<float>::infinity();

  [[nodiscard]] bool holds(float zoom) const { return zoom >= low && zoom < high; }
};

// The calling thread's band.
[[nodiscard]] ZoomBand zoom_band();
// [0, +infinity): call before collecting a list.
void reset_zoom_band();
// Narrows at `threshold`: on the high side (high := min(high, t × 0.9999))
// when `high_side`, else low := max(low, t × 1.0001). Thresholds that are not
// positive, finite, normal numbers are ignored; a NaN bound is replaced.
void narrow_zoom_band(float threshold, bool high_side);
// The usual rule: the high side when `zoom` lies below the threshold.
void narrow_zoom_band_at(float threshold, float zoom);
// Lower and upper bounds on their own (each only when a positive normal number).
void raise_zoom_band_low(float low);
void lower_zoom_band_high(float high);

}  // namespace florn::renderer::scene_draw
