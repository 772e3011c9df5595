#pragma once
// Text measuring: the one translation from a text node's payload to a
// `ShapeRequest` (`measure::shape_runs_for`), and the sizes layout, panels
// and the scene walk ask for, all answered by one process-wide measuring
// shaper behind one lock. `layout::Shaper` is the layout's `Measure` over it.

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "domain/layout/measure.hpp"
#include "domain/scene/text_payload.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text::measure {

// The request for a text set in a box of `width` × `height`, every length
// times `scale`. Limits (max_lines, max_height) only for a fixed box.
[[nodiscard]] ShapeRequest shape_runs_for(const domain::Text& text, float width, float height, float scale);
// The size the text takes by its own resize mode at its stored box.
[[nodiscard]] std::pair<float, float> measured_size(const domain::Text& text);
// The size under a width offered by layout: the offered width and the height
// wrapped there; a fixed box answers without shaping; no width (or one not
// above 0) gives `measured_size`.
[[nodiscard]] std::pair<float, float> measured_within(const domain::Text& text, std::optional<float> max_width);
// Whether a fixed, truncating box of that size loses lines; false without
// shaping for any other text.
[[nodiscard]] bool truncates(const domain::Text& text, float width, float height);

// Runs `f` with the measuring shaper, holding the measuring lock for the
// call. The shaper is made on first use and never destroyed.
template <typename F>
auto with_measuring_shaper(F&& f);

namespace internal {
Shaper& measuring_shaper();
std::mutex& measuring_lock();
}  // namespace internal

}  // namespace florn::renderer::text::measure

namespace florn::renderer::layout {

// The layout's text measure over the measuring shaper.
class Shaper final : public domain::layout::Measure {
 public:
  // The measuring shaper's own description ("Shaper { cached_runs: .. }").
  [[nodiscard]] std::string debug_description(
      base::DescriptionLayout layout = base::DescriptionLayout::Compact) const override;
  domain::layout::Size text(const domain::Text& text, bool wrap, float width) override;
};

}  // namespace florn::renderer::layout

namespace florn::renderer::text::measure {

template <typename F>
auto with_measuring_shaper(F&& f) {
  const std::scoped_lock lock(internal::measuring_lock());
  return f(internal::measuring_shaper());
}

}  // namespace florn::renderer::text::measure
