#pragma once
// `ScreenTransition`: one planned animation between two prepared prototype
// screens: which recorded node of the composition list pairs with which,
// which side each belongs to, and the unchanged lists frames are computed
// from. Built once when playback moves (`transition_from`), read every frame.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "base/shared/shared.hpp"
#include "domain/scene/interaction.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::prototype::playback {

// One recorded node (a `NodeSpan` of the composition list) and its match.
struct TransitionPair {
  bool has_counterpart = false;
  std::uint64_t counterpart = 0;  // the matched record on the other side
  std::uint64_t record = 0;
  std::uint8_t side = 0;  // 0 the incoming screen, 1 the outgoing one
  bool hold = false;      // the same node on both sides, kept still

  friend bool operator==(const TransitionPair&, const TransitionPair&) = default;
};

struct NestedPlan;
// (layer index, plan of that layer's content list)
using NestedPlans = std::vector<std::pair<std::uint64_t, NestedPlan>>;

// A smart-animate plan for the content list of one paired layer.
struct NestedPlan {
  std::vector<TransitionPair> pairs;
  NestedPlans nested;
  base::Shared<scene_draw::DrawList> source;  // both sides of the layer
};

struct ScreenTransition {
  std::vector<TransitionPair> pairs;
  NestedPlans nested;
  std::uint32_t duration_ms = 0;
  domain::TransitionKind kind = domain::TransitionKind::Dissolve;
  domain::Easing easing = domain::Easing::Linear;
  domain::TransitionDirection direction = domain::TransitionDirection::Left;
  base::Shared<scene_draw::DrawList> source;  // the composition as collected
  base::Shared<scene_draw::DrawList> target;  // the new screen as prepared
  base::Vec2 extent;                          // the new screen's size, each at least 0
  bool dissolve_layers = false;               // the two-layer cross-fade
  bool reverse = false;                       // closing overlays on the same screen
};

// The eased progress of `t` (in [0, 1]) under `easing`.
[[nodiscard]] float eased(domain::Easing easing, float t);

// The unit vector a screen travels along: Left (1, 0), Right (-1, 0),
// Up (0, 1), Down (0, -1).
[[nodiscard]] base::Vec2 direction_vector(domain::TransitionDirection direction);

}  // namespace florn::renderer::prototype::playback
