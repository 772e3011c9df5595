/*
 * Builds, for each matched couple of layers, a combined list with the outgoing node drawn first
 * and the incoming node after it. The number of records present between the two draws is the split
 * that tells the sides apart when records are paired. The same work then repeats on the layers
 * inside that combined list. Each plan keeps the combined list as its unchanged source, while an
 * unshared copy becomes the content of the incoming layer and is what frames rewrite.
 */
#include "renderer/interaction/prototype/playback/nested_plans.hpp"

#include <algorithm>
#include <optional>

#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/interaction/prototype/playback/retransform.hpp"

namespace florn::renderer::prototype::playback {
namespace nested_plans_detail {

using scene_draw::DrawList;

// The parent affine that puts the node's own placement exactly on `layer`.
base::Affine2 parent_for(const domain::Node& node, const domain::layout::Resolved& layout,
                         const base::Affine2& layer) {
  // Drawing gives parent * local, so the parent must be layer * inverse(local). With a layer moved
  // by 30 and a node whose own placement moves it by 10, the parent moves by 20 and the node lands
  // on 30 again.
  return layer * scene_draw::place_node(base::Affine2{}, node, layout).inverse();
}

// Pairs the incoming records of `list` (from `split` on) with the first
// outgoing record of their matched node and the same indicator flag.
std::vector<TransitionPair> pair_records(const DrawList& list, std::uint64_t split,
                                         const std::map<domain::NodeId, domain::NodeId>& matches) {
  const std::vector<scene_draw::NodeSpan> none;
  const auto& spans = list.node_spans ? **list.node_spans : none;
  // Holds the partner of each record in both directions, indexed by record, and stays empty for
  // records without one.
  std::vector<std::optional<std::uint64_t>> slots(spans.size());
  for (std::uint64_t j = split; j < spans.size(); ++j) {
    const auto match = matches.find(spans[j].node);
    if (match == matches.end()) continue;
    for (std::uint64_t i = 0; i < split && i < spans.size(); ++i) {
      // A node can have separate records for its content and its scroll indicators; comparing the
      // flag keeps one from pairing with the other.
      if (spans[i].node == match->second && spans[i].scroll_indicators == spans[j].scroll_indicators) {
        slots[i] = j;
        slots[j] = i;
        break;
      }
    }
  }
  std::vector<TransitionPair> pairs;
  pairs.reserve(spans.size());
  for (std::uint64_t j = 0; j < spans.size(); ++j) {
    // The counterpart 0 of an unmatched record means nothing unless `has_counterpart` is set. With
    // a split of 2 and record 2 matching record 0, record 0 gets counterpart 2 on side 1, record 1
    // gets none, and record 2 gets counterpart 0 on side 0.
    pairs.push_back({slots[j].has_value(), slots[j].value_or(0), j, static_cast<std::uint8_t>(j < split ? 1 : 0),
                     false});
  }
  return pairs;
}

}  // namespace nested_plans_detail

NestedPlans nested_plans(scene_draw::DrawList& list, const std::vector<TransitionPair>& pairs,
                         const std::map<domain::NodeId, domain::NodeId>& matches, const PlanScenes& scenes) {
  NestedPlans plans;
  if (!list.node_spans) return plans;
  const std::vector<scene_draw::NodeSpan> spans = **list.node_spans;
  for (const TransitionPair& pair : pairs) {
    // A match appears in the pairs once per side, so taking the incoming side alone plans each
    // layer couple once.
    if (pair.side != 0 || !pair.has_counterpart) continue;
    const scene_draw::NodeSpan& incoming = spans.at(pair.record);
    const scene_draw::NodeSpan& outgoing = spans.at(pair.counterpart);
    const std::uint64_t incoming_layers = incoming.after.layers - incoming.before.layers;
    const std::uint64_t outgoing_layers = outgoing.after.layers - outgoing.before.layers;
    // Layers are coupled by position within their spans. With three incoming and two outgoing
    // layers, the third keeps its content and gets no plan.
    for (std::uint64_t k = 0; k < std::min(incoming_layers, outgoing_layers); ++k) {
      const std::uint64_t layer_index = incoming.before.layers + k;
      const scene_draw::LayerDraw& new_layer = list.layers.at(layer_index);
      const scene_draw::LayerDraw& old_layer = list.layers.at(outgoing.before.layers + k);
      const domain::NodeId old_id = domain::NodeId::from_bytes(old_layer.id);
      const domain::NodeId new_id = domain::NodeId::from_bytes(new_layer.id);
      const domain::Node* old_node = scenes.previous.node(old_id);
      const domain::Node* new_node = scenes.next.node(new_id);
      if (old_node == nullptr || new_node == nullptr) continue;

      scene_draw::DrawList both;
      both.record_spans = true;
      both.smart_animate = list.smart_animate;
      both.isolated = list.isolated;
      // The outgoing node has to be pushed first, because `pair_records` treats the records below
      // `split` as the outgoing side.
      scene_draw::push_node(scenes.previous, scenes.previous_layout, old_id,
                            nested_plans_detail::parent_for(*old_node, scenes.previous_layout, old_layer.transform),
                            scenes.previous_scrolls, both);
      const std::uint64_t split = both.node_spans ? (*both.node_spans)->size() : 0;
      scene_draw::push_node(scenes.next, scenes.next_layout, new_id,
                            nested_plans_detail::parent_for(*new_node, scenes.next_layout, new_layer.transform),
                            scenes.next_scrolls, both);

      NestedPlan plan;
      plan.pairs = nested_plans_detail::pair_records(both, split, matches);
      // Must run before the clone below: it replaces layer contents inside `both`, and the clone
      // has to carry those combined lists too. The recursion stops where no paired record has
      // layers left to couple.
      plan.nested = nested_plans(both, plan.pairs, matches, scenes);
      scene_draw::DrawList content = scene_draw::clone_display_list(both);
      unshare_nested_lists(content);
      // Only the content is replaced, so the layer keeps its own transform and its index, which
      // the plan refers to.
      list.layers.at(layer_index).content = base::Shared<scene_draw::DrawList>(std::move(content));
      plan.source = base::Shared<scene_draw::DrawList>(std::move(both));
      plans.emplace_back(layer_index, std::move(plan));
    }
  }
  return plans;
}

}  // namespace florn::renderer::prototype::playback
