#pragma once
// One frame of a transition: items of recorded nodes rewritten in place from
// an unchanged source list, morphed towards a counterpart, moved by an
// offset and faded by a factor. `draw_transition_frame` applies a whole
// `ScreenTransition` at an eased progress; `interpolate_node` and
// `interpolate_quad` are its per-record and per-item steps.

#include <cstdint>
#include <optional>

#include "base/math/vec2.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/prototype/playback/screen_transition.hpp"

namespace florn::renderer::prototype::playback {

// `quad` := `source`; with a counterpart its axes, place, colour and radius
// blend from the counterpart's towards the source's by `e`; the translation
// moves by `offset`; when `opacity` is set the alpha is multiplied by `d`.
void interpolate_quad(scene_draw::QuadDraw& quad, const scene_draw::QuadDraw& source,
                      const scene_draw::QuadDraw* counterpart, float e, base::Vec2 offset, bool opacity, float d);

// Rewrites every item of record `target` (a node span of `source`) in
// `animated` from `source`, blended from the items of record `counterpart`
// at the same relative positions. Counterpart items that are missing make
// the surplus items fade in with `e`. A record or item outside the lists is
// a broken invariant and aborts.
void interpolate_node(scene_draw::DrawList& animated, const scene_draw::DrawList& source, std::uint64_t target,
                      std::optional<std::uint64_t> counterpart, float e, base::Vec2 offset, float d);

// The pairs of a layer's nested plan at progress `e`, then its own nested plans.
void apply_nested_plan(scene_draw::DrawList& list, const NestedPlan& plan, float e);

// Rewrites `animated` (uniquely owned, nested lists unshared) to show
// `transition` at eased progress `e` below 1.
void draw_transition_frame(scene_draw::DrawList& animated, const ScreenTransition& transition, float e);

}  // namespace florn::renderer::prototype::playback
