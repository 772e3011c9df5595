#pragma once
// Matching two prepared screens for a transition: `name_path` names a node
// by the names and same-name ordinals from its screen root down, so screens
// built apart still pair node for node; `match_nodes` pairs the nodes of
// two screens and `plan_pairs` pairs the records of a composition list.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/prototype/playback/screen_transition.hpp"

namespace florn::renderer::prototype::playback {

// (name, how many earlier siblings share that name) from below the root
// down to the node. Ordered element by element, a prefix first.
using NamePath = std::vector<std::pair<std::string, std::uint64_t>>;

// The node's path below `root`; the root's own path is empty. A node outside
// the root's subtree gets its path up to the scene's top; the walk stops at
// a missing node and never takes more steps than the scene has nodes.
[[nodiscard]] NamePath name_path(const domain::Scene& scene, const domain::NodeId& root, const domain::NodeId& node);

// The roots a screen shows: its own root, then its open overlays' roots.
struct ScreenRoots {
  domain::NodeId root;
  std::vector<domain::NodeId> overlays;
};

// Whether `node` is a screen root or lies under one of them.
[[nodiscard]] bool on_screen(const domain::Scene& scene, const ScreenRoots& roots, const domain::NodeId& node);

// New node → previous node, for every node of the new screen whose name
// path (below its screen root) names a node of the previous screen; on
// duplicate previous paths the first node in container order keeps it.
[[nodiscard]] std::map<domain::NodeId, domain::NodeId> match_nodes(const domain::Scene& previous,
                                                                   const ScreenRoots& previous_roots,
                                                                   const domain::Scene& next,
                                                                   const ScreenRoots& next_roots);

// Whether a node draws through a layer of its own: opacity below 1 over
// children, a blend mode other than normal, or an enabled effect other than
// a drop shadow.
[[nodiscard]] bool needs_layer(const domain::Node& node);

// The nodes a smart-animate composition draws as layers of their own, so
// that matched containers can morph and unmatched subtrees fade as one:
// matched containers when either side needs a layer, and the topmost
// unmatched containers of either screen.
[[nodiscard]] std::set<domain::NodeId> isolated_nodes(const domain::Scene& previous, const ScreenRoots& previous_roots,
                                                      const domain::Scene& next, const ScreenRoots& next_roots,
                                                      const std::map<domain::NodeId, domain::NodeId>& matches);

// What the pairing of a composition's records needs to know.
struct PairingSides {
  std::uint64_t split = 0;  // records below it are the first side
  bool same_screen = false;
  bool closing_overlays = false;  // the first side is the new screen, kept still
  domain::TransitionKind kind = domain::TransitionKind::Dissolve;
  // The scenes and roots of the first side's and second side's records.
  const domain::Scene* first_scene = nullptr;
  domain::NodeId first_root;
  const domain::Scene* second_scene = nullptr;
  domain::NodeId second_root;
};

// One pair per record of `composition`, matched by node id on the same
// screen and by (name path, indicator flag) between screens.
[[nodiscard]] std::vector<TransitionPair> plan_pairs(const scene_draw::DrawList& composition,
                                                     const PairingSides& sides);

}  // namespace florn::renderer::prototype::playback
