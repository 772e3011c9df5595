/*
 * Checks an effect's numbers against the limits in `Effect` by visiting its variant: both shadow
 * kinds share one template rule, and both blur kinds share the radius rule.
 */
#include "domain/paint/effect.hpp"

#include <cmath>

namespace florn::domain {

namespace {

bool blur_radius_ok(float radius) {
  return std::isfinite(radius) && radius >= 0.0F && radius <= Effect::max_blur;
}

// The limit itself passes on either side of zero, so -10000 is accepted and 10000.5 is not.
bool within_reach(float value) {
  return std::isfinite(value) && std::abs(value) <= Effect::max_shadow_reach;
}

template <typename Shadow>
bool shadow_is_valid(const Shadow& shadow) {
  return blur_radius_ok(shadow.blur) && within_reach(shadow.offset.x) &&
         within_reach(shadow.offset.y) && within_reach(shadow.spread) &&
         shadow.color.channels_in_unit_range();
}

}  // namespace

bool Effect::is_valid() const {
  return std::visit(
      [](const auto& effect) {
        using K = std::decay_t<decltype(effect)>;
        if constexpr (std::is_same_v<K, DropShadow> || std::is_same_v<K, InnerShadow>) {
          return shadow_is_valid(effect);
        } else {
          // Stops the build if a new kind reaches this branch without a rule of its own.
          static_assert(std::is_same_v<K, LayerBlur> || std::is_same_v<K, BackgroundBlur>);
          return blur_radius_ok(effect.radius);
        }
      },
      kind);
}

bool Effect::enabled() const {
  return std::visit([](const auto& effect) { return effect.enabled; }, kind);
}

}  // namespace florn::domain
