#pragma once
// The open project's identity as the top bar and control clients see it,
// and small lookups over a scene's nodes that the panels, the PDF export
// and the style library share: the first node at or below a target, the
// next stored note placeholder, and the commands that detach the selection
// from a style slot.

#include <filesystem>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/style_kind.hpp"
#include "protocol/codec/event.hpp"

namespace florn::renderer::window {

// Workspace: the name of the folder holding the package ("/" for the
// filesystem root, empty without a parent); project: the package's file
// stem (a name whose only "." leads stays whole). Invalid UTF-8 becomes
// replacement characters.
[[nodiscard]] protocol::Event::ProjectIdentity identity_of_package(const std::filesystem::path& package);

// Whether `node` is `target` or reaches it through its parents in `scene`.
// A parent cycle (only validation finds one) ends the walk.
[[nodiscard]] bool node_within(const domain::Node& node, const domain::NodeId& target, const domain::Scene& scene);

// The first node of `nodes` (in their order) that is `target` or lies below
// it in `scene`, with its name.
template <std::ranges::input_range Nodes>
[[nodiscard]] std::optional<std::pair<domain::NodeId, std::string>> first_node_within(Nodes&& nodes,
                                                                                      const domain::NodeId& target,
                                                                                      const domain::Scene& scene) {
  for (const domain::Node& node : nodes) {
    if (node_within(node, target, scene)) return std::pair{node.id, node.name};
  }
  return std::nullopt;
}

// A node stored with the kind name "note" that this version reads as an
// unknown node.
[[nodiscard]] bool is_note_placeholder(const domain::Node& node);

// The next node of `nodes` that is a stored note placeholder. Advances the
// iterator past it, so repeated calls walk every placeholder.
template <std::input_iterator It, std::sentinel_for<It> End>
[[nodiscard]] std::optional<domain::NodeId> next_note_placeholder(It& at, End end) {
  for (; at != end; ++at) {
    const domain::Node& node = *at;
    if (is_note_placeholder(node)) {
      domain::NodeId id = node.id;
      ++at;
      return id;
    }
  }
  return std::nullopt;
}

// One detach command per selected node of `scene` that holds a style in
// the slot of `kind` (the colour kind on a text node: its text colour), in
// selection order; nodes without one are skipped.
[[nodiscard]] std::vector<domain::command::Command> style_detach_commands(const std::vector<domain::NodeId>& selection,
                                                                          domain::StyleKind kind,
                                                                          const domain::SceneId& scene_id,
                                                                          const domain::Scene& scene);

}  // namespace florn::renderer::window
