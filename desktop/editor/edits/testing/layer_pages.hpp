#pragma once
// The page the layer-row commands' tests start from, for the tests over the
// verbs' rig (edit_verbs_rig.hpp) and those kept on the window alike: the
// layers added to a page of frames, the layer view a client is shown now,
// and what the tests read back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/panels/layer_rows.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::testing {

// The layers added after the frames A, B, C at the top level: a path "P",
// an empty group "G" and a frame "F" holding "K".
struct LayeredNodes {
  domain::NodeId path, group, frame, kid;
};

inline domain::NodeId add_layer(domain::Scene& scene, const domain::NodeId& parent, std::string name,
                                domain::NodeData data) {
  domain::Node node = scene_draw::new_node_owned_name(std::move(name), std::move(data));
  const domain::NodeId id = node.id;
  EXPECT_TRUE(scene.insert(parent, std::move(node), std::numeric_limits<std::uint64_t>::max()));
  return id;
}

inline LayeredNodes add_layered_nodes(domain::Scene& scene) {
  LayeredNodes added;
  added.path = add_layer(scene, scene.root(), "P", domain::NodeData{domain::Path{}});
  added.group = add_layer(scene, scene.root(), "G", domain::NodeData{domain::Group{}});
  added.frame = add_layer(scene, scene.root(), "F", domain::NodeData{domain::Frame::with_size(50, 50)});
  added.kid = add_layer(scene, added.frame, "K", domain::NodeData{domain::Frame::with_size(5, 5)});
  return added;
}

// The layer view a client is shown now: the "layers" event's stamp and its
// rows' nodes.
inline std::uint64_t view_of(const LayerRows& rows) {
  return std::get<protocol::Event::Layers>(rows.event().value).view;
}
inline std::vector<domain::NodeId> rows_of(const LayerRows& rows) { return rows.row_nodes(view_of(rows)); }

// The node's row in the layer view as a client is shown it now.
inline std::uint64_t row_of(const LayerRows& rows, const domain::NodeId& node) {
  const std::vector<domain::NodeId> shown = rows_of(rows);
  const auto found = std::ranges::find(shown, node);
  EXPECT_NE(found, shown.end());
  return static_cast<std::uint64_t>(found - shown.begin());
}

// The names of the scene's top-level nodes, in order.
inline std::vector<std::string> top_level_names(const domain::Scene& scene) {
  std::vector<std::string> names;
  for (const domain::NodeId& id : scene.node(scene.root())->children) names.push_back(scene.node(id)->name);
  return names;
}

// How many "layers" events the outbox held; it is emptied.
inline std::size_t layers_posted(protocol::Outbox& outbox) {
  std::size_t count = 0;
  for (const protocol::Event& event : outbox.take()) {
    count += std::holds_alternative<protocol::Event::Layers>(event.value) ? 1 : 0;
  }
  return count;
}

}  // namespace florn::renderer::window::testing
