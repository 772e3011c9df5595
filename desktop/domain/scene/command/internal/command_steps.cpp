/*
 * Looks up what command steps need in a document and derives commands from its present state,
 * without editing anything itself. A scene or a style slot is resolved first, and the values a
 * node stores, or a scaling, are turned into ordinary commands for the caller to apply. Missing
 * scenes, nodes and styles come back as errors, while an absent optional means there is nothing to
 * write.
 */
#include "domain/scene/command/internal/command_steps.hpp"

#include <utility>
#include <vector>

#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/payload_members.hpp"

namespace florn::domain::command::internal {

// On success the pointer is never null; the document keeps ownership of the scene.
base::Result<Scene*, DocumentError> find_scene(Document& document, const SceneId& scene) {
  Scene* found = document.scene_mut(scene);
  if (found == nullptr) return std::unexpected(DocumentError::UnknownScene{scene});
  return found;
}

// The style is checked before the node, so an unknown style is reported even when the node is
// missing too.
base::Result<StyleKind, DocumentError> node_style_slot(const Document& document, const SceneId& scene,
                                                      const NodeId& node, const StyleId& style) {
  const Style* stored = document.style(style);
  if (stored == nullptr) return std::unexpected(DocumentError::UnknownStyle{style});
  const StyleKind kind = stored->value.value_kind();
  const Scene* holder = document.scene(scene);
  // A missing scene also gives a null record and is therefore reported as `NodeNotFound`.
  const Node* record = holder != nullptr ? holder->node(node) : nullptr;
  if (record == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  // A colour style on a text node goes to `TextColor`; on a frame the same style goes to `Color`.
  if (kind == StyleKind::Color && record->data.get_if<Text>() != nullptr) return StyleKind::TextColor;
  return kind;
}

namespace {

// Whether the node's kind keeps an own value that the slot's style covers.
bool keeps_own_value(const NodeData& data, StyleKind slot) {
  switch (slot) {
    case StyleKind::Color:
      return data.get_if<Frame>() != nullptr || data.get_if<Path>() != nullptr;
    case StyleKind::Text:
    case StyleKind::TextColor:
      return data.get_if<Text>() != nullptr;
    case StyleKind::StrokeColor:
      return data.get_if<Frame>() != nullptr || data.get_if<Path>() != nullptr ||
             data.get_if<Image>() != nullptr || data.get_if<SceneInstance>() != nullptr;
    case StyleKind::Effect:
      return true;
  }
  // Reaching this is undefined behaviour, so a new `StyleKind` needs its own case above.
  std::unreachable();
}

// The strokes of the kinds that keep them; empty for any other kind.
std::vector<Stroke> own_strokes(const NodeData& data) {
  const std::vector<Stroke>* strokes = strokes_of(data);
  return strokes != nullptr ? *strokes : std::vector<Stroke>{};
}

}  // namespace

// Builds the command that writes the node's currently stored own value for `slot`. Answers no
// command when the kind keeps none, the slot is empty, or its style is gone or of the wrong kind.
base::Result<std::optional<Command>, DocumentError> own_value_command(const Document& document,
                                                                     const SceneId& scene, const NodeId& node,
                                                                     StyleKind slot) {
  const Scene* holder = document.scene(scene);
  if (holder == nullptr) return std::unexpected(DocumentError::UnknownScene{scene});
  const Node* record = holder->node(node);
  if (record == nullptr) return std::unexpected(SceneError::NodeNotFound{node});
  if (!keeps_own_value(record->data, slot)) return std::nullopt;
  const std::optional<StyleId> named = record->styles.get(slot);
  const Style* style = named ? document.style(*named) : nullptr;
  // Compares with the slot's value kind, not the slot, because a `TextColor` slot is filled by a
  // style of kind `Color`.
  if (style == nullptr || style->value.value_kind() != style_value_kind(slot)) return std::nullopt;

  switch (slot) {
    case StyleKind::Color: {
      const auto* frame = record->data.get_if<Frame>();
      // `keeps_own_value` let only frames and paths through for this slot, so a node that is no
      // frame has a `Path` to dereference.
      std::vector<Paint> fill = frame != nullptr ? frame->fill : record->data.get_if<Path>()->fill;
      return Command(SetFill{scene, node, std::move(fill)});
    }
    case StyleKind::Effect:
      return Command(SetEffects{scene, node, record->effects});
    case StyleKind::StrokeColor:
      return Command(SetStrokes{scene, node, own_strokes(record->data)});
    case StyleKind::Text:
    case StyleKind::TextColor:
      // Both text slots rewrite the whole spans, since a span's style holds its colour along with
      // its font.
      return Command(SetTextSpans{scene, node, record->data.get_if<Text>()->spans});
  }
  std::unreachable();
}

// Only computes the commands; an error from the document is passed on before a batch exists.
base::Result<Batch, DocumentError> scale_batch(const Document& document, const ScaleNodes& scale) {
  FLORN_TRY(std::vector<Command> commands,
            document.scale_node_commands(scale.scene, scale.nodes, scale.factor_x, scale.factor_y, scale.origin_x,
                                         scale.origin_y));
  return Batch{std::move(commands)};
}

}  // namespace florn::domain::command::internal
