#pragma once
// `command_selection_hint`: which nodes a scene command is about, as (scene,
// node) pairs, so the selection can follow an edit, an undo or a redo.

#include <optional>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer::window {

struct HintedNode {
  domain::SceneId scene;
  domain::NodeId node;
  bool operator==(const HintedNode&) const = default;
};

// The most nodes one hint names.
inline constexpr std::size_t kMaxHintedNodes = 256;

// Empty for commands about no node (libraries, scenes, styles, themes and
// the other document-level commands); a batch gives its members' hints in
// order, cut after 256.
[[nodiscard]] std::vector<HintedNode> command_selection_hint(const domain::command::Command& command,
                                                             const domain::Document& document,
                                                             const std::optional<domain::SceneId>& open_scene);

}  // namespace florn::renderer::window
