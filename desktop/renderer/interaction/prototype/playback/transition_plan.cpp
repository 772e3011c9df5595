/*
 * Matches the nodes and draw records of two prototype screens so a transition can treat two copies
 * of one thing as a pair. The node side runs in two steps: match_nodes maps new nodes to previous
 * ones by name path, and isolated_nodes takes that map to choose the containers that get a layer.
 * plan_pairs works apart from both on the spans of a composition list, and shares only name_path
 * with them. The functions keep no state and only read the scenes.
 */
#include "renderer/interaction/prototype/playback/transition_plan.hpp"

#include <algorithm>
#include <optional>

namespace florn::renderer::prototype::playback {
namespace transition_plan_detail {

// The root of `roots` whose subtree holds `node`, walking up at most as
// many steps as the scene has nodes.
std::optional<domain::NodeId> screen_root_of(const domain::Scene& scene, const ScreenRoots& roots,
                                             const domain::NodeId& node) {
  // The walk counts its steps so that it ends even if parent links form a loop.
  std::optional<domain::NodeId> at = node;
  for (std::size_t steps = 0; at && steps <= scene.nodes().size(); ++steps) {
    // Roots are compared before the node is looked up, so an id equal to a root is returned even
    // when the scene has no such node.
    if (*at == roots.root) return *at;
    if (std::ranges::find(roots.overlays, *at) != roots.overlays.end()) return *at;
    const domain::Node* current = scene.node(*at);
    if (current == nullptr) return std::nullopt;
    at = current->parent;
  }
  return std::nullopt;
}

}  // namespace transition_plan_detail

NamePath name_path(const domain::Scene& scene, const domain::NodeId& root, const domain::NodeId& node) {
  NamePath path;
  domain::NodeId at = node;
  for (std::size_t steps = 0; at != root && steps <= scene.nodes().size(); ++steps) {
    const domain::Node* current = scene.node(at);
    // A node without a parent ends the walk before its own name is added, so the scene's top never
    // appears in a path.
    if (current == nullptr || !current->parent) break;
    const domain::Node* parent = scene.node(*current->parent);
    if (parent == nullptr) break;
    // Only same-named siblings ahead of the node count: children Card, Title, Card get the
    // ordinals 0, 0 and 1. Renaming or reordering siblings therefore changes paths, also those of
    // everything below them.
    std::uint64_t ordinal = 0;
    for (const domain::NodeId& sibling : parent->children) {
      if (sibling == at) break;
      const domain::Node* other = scene.node(sibling);
      if (other != nullptr && other->name == current->name) ++ordinal;
    }
    path.emplace_back(current->name, ordinal);
    at = *current->parent;
  }
  // The walk collected the names from the node upwards, while a NamePath reads from the root
  // downwards.
  std::ranges::reverse(path);
  return path;
}

bool on_screen(const domain::Scene& scene, const ScreenRoots& roots, const domain::NodeId& node) {
  return transition_plan_detail::screen_root_of(scene, roots, node).has_value();
}

std::map<domain::NodeId, domain::NodeId> match_nodes(const domain::Scene& previous, const ScreenRoots& previous_roots,
                                                     const domain::Scene& next, const ScreenRoots& next_roots) {
  std::map<NamePath, domain::NodeId> before;
  for (const auto& entry : previous.nodes()) {
    const domain::NodeId& id = entry.node->id;
    if (!on_screen(previous, previous_roots, id)) continue;
    // Paths are measured from the main root for overlay nodes too, so a node of an overlay outside
    // that root gets a path that starts below the scene's top.
    before.try_emplace(name_path(previous, previous_roots.root, id), id);
  }
  std::map<domain::NodeId, domain::NodeId> matches;
  // The result is keyed by the new node, so two new nodes with equal paths can both point at one
  // previous node.
  for (const auto& entry : next.nodes()) {
    const domain::NodeId& id = entry.node->id;
    if (!on_screen(next, next_roots, id)) continue;
    const auto found = before.find(name_path(next, next_roots.root, id));
    if (found != before.end()) matches.emplace(id, found->second);
  }
  return matches;
}

bool needs_layer(const domain::Node& node) {
  if (node.opacity < 1.0F && !node.children.empty()) return true;
  if (node.blend_mode != domain::BlendMode::Normal) return true;
  // Disabled effects are passed over, and a drop shadow alone does not ask for a layer.
  return std::ranges::any_of(node.effects, [](const domain::Effect& effect) {
    return effect.enabled() && !std::holds_alternative<domain::Effect::DropShadow>(effect.kind);
  });
}

std::set<domain::NodeId> isolated_nodes(const domain::Scene& previous, const ScreenRoots& previous_roots,
                                        const domain::Scene& next, const ScreenRoots& next_roots,
                                        const std::map<domain::NodeId, domain::NodeId>& matches) {
  // The map leads from new to previous nodes; this set answers the reverse question, whether a
  // previous node was matched.
  std::set<domain::NodeId> matched_previous;
  for (const auto& [n, p] : matches) matched_previous.insert(p);
  std::set<domain::NodeId> isolated;
  for (const auto& entry : next.nodes()) {
    const domain::Node& node = *entry.node;
    // Nodes without children are never isolated, on either screen.
    if (node.children.empty() || !on_screen(next, next_roots, node.id)) continue;
    const auto match = matches.find(node.id);
    const domain::Node* counterpart = match != matches.end() ? previous.node(match->second) : nullptr;
    if (counterpart != nullptr) {
      // One side needing a layer is enough to isolate both, so the two sides are drawn alike.
      if (needs_layer(node) || needs_layer(*counterpart)) {
        isolated.insert(node.id);
        isolated.insert(counterpart->id);
      }
      continue;
    }
    // An unmatched container is topmost when its parent is absent, matched or off screen. Below an
    // unmatched parent on screen it is left out, as it already belongs to that parent's subtree.
    if (!node.parent || matches.contains(*node.parent) || !on_screen(next, next_roots, *node.parent)) {
      isolated.insert(node.id);
    }
  }
  for (const auto& entry : previous.nodes()) {
    const domain::Node& node = *entry.node;
    if (node.children.empty() || matched_previous.contains(node.id)) continue;
    if (!on_screen(previous, previous_roots, node.id)) continue;
    if (!node.parent || matched_previous.contains(*node.parent) ||
        !on_screen(previous, previous_roots, *node.parent)) {
      isolated.insert(node.id);
    }
  }
  return isolated;
}

std::vector<TransitionPair> plan_pairs(const scene_draw::DrawList& composition, const PairingSides& sides) {
  const std::vector<scene_draw::NodeSpan> empty;
  const auto& spans = composition.node_spans ? **composition.node_spans : empty;
  // The clamp keeps both loops inside the list: a split of 5 over 3 spans becomes 3, and the
  // second side is empty.
  const std::uint64_t split = std::min<std::uint64_t>(sides.split, spans.size());
  std::vector<std::optional<std::uint64_t>> slots(spans.size());
  const auto link = [&](std::uint64_t a, std::uint64_t b) {
    slots[a] = b;
    slots[b] = a;
  };
  // Ids are stable within one screen, so they are compared directly; the scroll indicator flag
  // keeps a node's content from pairing with its indicators.
  if (sides.same_screen) {
    for (std::uint64_t j = split; j < spans.size(); ++j) {
      for (std::uint64_t i = 0; i < split; ++i) {
        if (spans[i].node == spans[j].node && spans[i].scroll_indicators == spans[j].scroll_indicators) {
          link(i, j);
          break;
        }
      }
    }
  } else if (sides.first_scene != nullptr && sides.second_scene != nullptr) {
    std::map<std::pair<NamePath, std::uint8_t>, std::uint64_t> first;
    for (std::uint64_t i = 0; i < split; ++i) {
      first.try_emplace({name_path(*sides.first_scene, sides.first_root, spans[i].node), spans[i].scroll_indicators},
                        i);
    }
    for (std::uint64_t j = split; j < spans.size(); ++j) {
      const auto found = first.find(
          {name_path(*sides.second_scene, sides.second_root, spans[j].node), spans[j].scroll_indicators});
      if (found != first.end()) link(found->second, j);
    }
  }
  using domain::TransitionKind;
  const bool moves = sides.kind == TransitionKind::Push || sides.kind == TransitionKind::SlideIn;
  std::vector<TransitionPair> pairs;
  pairs.reserve(spans.size());
  for (std::uint64_t i = 0; i < spans.size(); ++i) {
    // The counterpart index is 0 when there is none, which is also a valid record, so it means
    // something only together with the flag before it.
    TransitionPair pair{slots[i].has_value(), slots[i].value_or(0), i, 0, false};
    // Side 0 is the new screen. It is normally the second part of the list, but the first part
    // when overlays close, and that part is then held whether or not it has counterparts.
    if (sides.closing_overlays) {
      pair.side = i < split ? 0 : 1;
      pair.hold = i < split;
    } else {
      pair.side = i < split ? 1 : 0;
    }
    if (!pair.hold) {
      // Push and SlideIn move their content, so nothing is held for them here, even a node found
      // on both sides.
      pair.hold = !moves && sides.same_screen && pair.has_counterpart && spans[pair.counterpart].node == spans[i].node;
    }
    pairs.push_back(pair);
  }
  return pairs;
}

}  // namespace florn::renderer::prototype::playback
