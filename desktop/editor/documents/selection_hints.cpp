// Selection hints of scene commands: one node for a single-node edit, the
// inserted or restored root, every scaled node, the open scene's users of a
// changed style, and the members of a batch in order, at most 256.

#include "editor/documents/selection_hints.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "domain/scene/command/command_kinds.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;

// The commands about one node of one scene that carry no other node.
template <typename K>
constexpr bool kSingleNode =
    std::is_same_v<K, cmd::SetName> || std::is_same_v<K, cmd::SetTransform> || std::is_same_v<K, cmd::SetSize> ||
    std::is_same_v<K, cmd::SetSizing> || std::is_same_v<K, cmd::SetExports> || std::is_same_v<K, cmd::SetAutoLayout> ||
    std::is_same_v<K, cmd::SetConstraints> || std::is_same_v<K, cmd::SetTextStyle> ||
    std::is_same_v<K, cmd::SetTextSpans> || std::is_same_v<K, cmd::SetNoteText> || std::is_same_v<K, cmd::SetText> ||
    std::is_same_v<K, cmd::SetVisible> || std::is_same_v<K, cmd::SetLocked> || std::is_same_v<K, cmd::SetFill> ||
    std::is_same_v<K, cmd::SetFillColors> || std::is_same_v<K, cmd::SetShape> || std::is_same_v<K, cmd::RestorePath> ||
    std::is_same_v<K, cmd::SetPathGeometry> || std::is_same_v<K, cmd::SetStrokes> ||
    std::is_same_v<K, cmd::SetCornerRadius> || std::is_same_v<K, cmd::SetMask> ||
    std::is_same_v<K, cmd::SetClipsContent> || std::is_same_v<K, cmd::SetFrameScroll> ||
    std::is_same_v<K, cmd::SetScrollBehaviour> || std::is_same_v<K, cmd::SetScrollPosition> ||
    std::is_same_v<K, cmd::SetOpacity> || std::is_same_v<K, cmd::SetBlendMode> || std::is_same_v<K, cmd::SetEffects> ||
    std::is_same_v<K, cmd::AddInteraction> || std::is_same_v<K, cmd::RemoveInteraction> ||
    std::is_same_v<K, cmd::SwapInstance> || std::is_same_v<K, cmd::SetOverride> ||
    std::is_same_v<K, cmd::ClearOverride> || std::is_same_v<K, cmd::SetNodeStyle> ||
    std::is_same_v<K, cmd::SetNodeStyleAt> || std::is_same_v<K, cmd::ClearNodeStyle> ||
    std::is_same_v<K, cmd::DetachStyle> || std::is_same_v<K, cmd::RemoveNode> || std::is_same_v<K, cmd::ReparentNode>;

// Appends the hints of one command to `out` and calls itself for batch members. All levels share
// the one list, so the limit covers the whole command, however deeply batches nest. Nothing
// removes duplicates: a node named by two members appears twice and counts twice.
void collect(const cmd::Command& command, const domain::Document& document,
             const std::optional<domain::SceneId>& open, std::vector<HintedNode>& out) {
  const auto add = [&](const domain::SceneId& scene, const domain::NodeId& node) {
    // Past the limit further nodes are dropped silently, so the earliest ones are kept.
    if (out.size() < kMaxHintedNodes) out.push_back({scene, node});
  };
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        // The kind is chosen at compile time because the branches read members that only some
        // commands have. A kind matched by no branch adds nothing, so a new command about a node
        // gives no hint until it is listed here.
        if constexpr (kSingleNode<K>) {
          add(kind.scene, kind.node);
        } else if constexpr (std::is_same_v<K, cmd::InsertNode>) {
          add(kind.scene, kind.node->id);
        } else if constexpr (std::is_same_v<K, cmd::RestoreNode>) {
          // The check guards `front()`, which must not be called on an empty list. Only the first
          // removed node is named, not the ones restored with it.
          if (!kind.removed->nodes.empty()) add(kind.scene, kind.removed->nodes.front().id);
        } else if constexpr (std::is_same_v<K, cmd::InsertCopy>) {
          // The hint takes the open scene as the place of the copy; with none open there is no
          // hint.
          if (open) add(*open, kind.copy->root);
        } else if constexpr (std::is_same_v<K, cmd::ScaleNodes>) {
          for (const domain::NodeId& node : kind.nodes) add(kind.scene, node);
        } else if constexpr (std::is_same_v<K, cmd::SetStyleValue>) {
          // The users of a style are looked for in the open scene alone, as it stands in the
          // document passed in. No open scene, or an id the document doesn't hold, gives no hint.
          const domain::Scene* scene = open ? document.scene(*open) : nullptr;
          if (scene == nullptr) return;
          for (const auto& entry : scene->nodes()) {
            const domain::Node& node = *entry.node;
            // One match among the node's slots is enough, so a node using the style in several
            // slots is still added once.
            const bool names = std::any_of(node.styles.begin(), node.styles.end(),
                                           [&](const auto& ref) { return ref.second == kind.style; });
            if (names) add(*open, node.id);
          }
        } else if constexpr (std::is_same_v<K, cmd::Batch>) {
          for (const cmd::Command& member : kind.commands) {
            // `add` would refuse further nodes anyway; stopping here saves walking the remaining
            // members. A batch of 300 renames yields the first 256 nodes and leaves the last 44
            // unvisited.
            if (out.size() >= kMaxHintedNodes) return;
            collect(member, document, open, out);
          }
        }
      },
      command.variant());
}

}  // namespace

// Starts from an empty list and lets `collect` fill it. The document is only read, and only a
// style change, alone or in a batch, looks into it; other hints come from the command and the open
// scene's id.
std::vector<HintedNode> command_selection_hint(const domain::command::Command& command,
                                               const domain::Document& document,
                                               const std::optional<domain::SceneId>& open_scene) {
  std::vector<HintedNode> out;
  collect(command, document, open_scene, out);
  return out;
}

}  // namespace florn::renderer::window
