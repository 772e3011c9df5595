/*
 * Keeps one zoom band per thread whose bounds only move inward between resets, so a band left over
 * from an earlier list would wrongly limit the next one.
 */
#include "renderer/canvas/scene_draw/zoom_band.hpp"

#include <cmath>

namespace florn::renderer::scene_draw {

namespace zoom_band_detail {
thread_local ZoomBand band;

bool usable(float value) { return std::isnormal(value) && value > 0.0F; }
}  // namespace zoom_band_detail

ZoomBand zoom_band() { return zoom_band_detail::band; }

void reset_zoom_band() { zoom_band_detail::band = ZoomBand{}; }

void raise_zoom_band_low(float low) {
  if (!zoom_band_detail::usable(low)) return;
  float& bound = zoom_band_detail::band.low;
  bound = std::isnan(bound) ? low : std::fmax(bound, low);
}

void lower_zoom_band_high(float high) {
  if (!zoom_band_detail::usable(high)) return;
  float& bound = zoom_band_detail::band.high;
  bound = std::isnan(bound) ? high : std::fmin(bound, high);
}

void narrow_zoom_band(float threshold, bool high_side) {
  if (!zoom_band_detail::usable(threshold)) return;
  if (high_side) {
    // The margins keep both bounds clear of the threshold: for 2, the band ends near 1.9998 or
    // starts near 2.0002.
    lower_zoom_band_high(threshold * 0.9999F);
  } else {
    raise_zoom_band_low(threshold * 1.0001F);
  }
}

// The negated comparison sends a NaN zoom to the high side.
void narrow_zoom_band_at(float threshold, float zoom) { narrow_zoom_band(threshold, !(zoom >= threshold)); }

}  // namespace florn::renderer::scene_draw
