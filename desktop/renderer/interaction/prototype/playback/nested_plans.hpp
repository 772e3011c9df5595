#pragma once
// Smart-animate plans one level down: a matched pair of layers (a container
// on each side) is drawn again into one list holding both sides, so the
// nodes inside can morph into each other instead of fading as one picture.

#include <map>
#include <vector>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/prototype/playback/screen_transition.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::prototype::playback {

// Both screens as drawn, with their layouts and scroll offsets.
struct PlanScenes {
  const domain::Scene& previous;
  const domain::layout::Resolved& previous_layout;
  const scroll::ScrollOffsets& previous_scrolls;
  const domain::Scene& next;
  const domain::layout::Resolved& next_layout;
  const scroll::ScrollOffsets& next_scrolls;
};

// For every incoming record of `list` with a counterpart, pairs its layers
// with the counterpart's by position, draws both nodes into a fresh list
// (each landing exactly on its own layer's placement), pairs the records
// of that list through `matches` (new node → previous node), recurses, and
// replaces the layer's content with the combined list. Layer pairs whose
// nodes are missing are skipped.
[[nodiscard]] NestedPlans nested_plans(scene_draw::DrawList& list, const std::vector<TransitionPair>& pairs,
                                       const std::map<domain::NodeId, domain::NodeId>& matches,
                                       const PlanScenes& scenes);

}  // namespace florn::renderer::prototype::playback
