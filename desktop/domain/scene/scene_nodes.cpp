/*
 * Answers from a node's own data whether it follows a style and which scene it draws, and
 * instantiates the container template with these answers as its policy.
 */
#include "domain/scene/scene_nodes.hpp"

#include <algorithm>

namespace florn::domain {

bool NodeFacts::references_style(const Node& node) {
  // One style in the map is enough; spans are searched only when the map is empty.
  if (!node.styles.empty()) return true;
  const Text* text = node.data.get_if<Text>();
  return text != nullptr && std::any_of(text->spans.begin(), text->spans.end(),
                                        [](const TextSpan& span) { return span.color_style.has_value(); });
}

std::optional<SceneId> NodeFacts::instanced_scene(const Node& node) {
  const SceneInstance* instance = node.data.get_if<SceneInstance>();
  if (instance == nullptr) return std::nullopt;
  return instance->scene;
}

template class BasicOrderedNodes<Node, NodeFacts>;

}  // namespace florn::domain
