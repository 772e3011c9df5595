/*
 * Gives a scene a key that stays the same while its stamp moves on through steps that leave
 * outlines alone. A caller asks `keeps_outline` about the command or history entry, takes `before`
 * ahead of the change and passes the result to `after` once it is applied. `of` then answers the
 * old key for the new stamp, and the stamp itself for a state it does not know.
 */
#include "editor/documents/outline_stamps.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "domain/scene/command/command_kinds.hpp"

namespace florn::renderer::window {

namespace cmd = domain::command;

// A list of the kinds known to qualify: any other kind answers false, which merely costs a new
// key. A batch qualifies when all its members do, so an empty one does.
bool keeps_outline(const cmd::Command& command) {
  return std::visit(
      [](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, cmd::Batch>) {
          return std::ranges::all_of(kind.commands, [](const cmd::Command& member) { return keeps_outline(member); });
        } else {
          return std::is_same_v<K, cmd::SetTransform> || std::is_same_v<K, cmd::SetSize> ||
                 std::is_same_v<K, cmd::SetOpacity> || std::is_same_v<K, cmd::SetBlendMode> ||
                 std::is_same_v<K, cmd::SetEffects> || std::is_same_v<K, cmd::SetFill> ||
                 std::is_same_v<K, cmd::SetFillColors> || std::is_same_v<K, cmd::SetStrokes> ||
                 std::is_same_v<K, cmd::SetCornerRadius> || std::is_same_v<K, cmd::SetClipsContent>;
        }
      },
      command.variant());
}

bool keeps_outline(const cmd::HistoryEntry& entry) {
  if (const auto* step = entry.get_if<cmd::HistoryEntry::CommandStep>()) return keeps_outline(step->command);
  if (const auto* batch = entry.get_if<cmd::HistoryEntry::Batch>()) {
    return std::ranges::all_of(batch->entries, [](const cmd::HistoryEntry& member) { return keeps_outline(member); });
  }
  return false;
}

std::uint64_t OutlineStamps::of(const domain::Scene& scene) const {
  for (const std::optional<Known>* known : {&stepped_, &held_}) {
    // Scene and stamp must both match, so an entry goes stale by itself once the scene changes
    // again.
    if (*known && (*known)->scene == scene.id() && (*known)->stamp == scene.stamp()) return (*known)->key;
  }
  return scene.stamp();
}

OutlineStamps::Step OutlineStamps::before(const domain::Document& document,
                                          const std::optional<domain::SceneId>& open, bool keeps) const {
  if (!keeps || !open) return Step{};
  const domain::Scene* scene = document.scene(*open);
  if (scene == nullptr) return Step{};
  // Stores the key, not the stamp, so it carries over a run of steps: stamps 5, 6 and 7 all answer
  // 5.
  return Step{*open, of(*scene)};
}

void OutlineStamps::after(const domain::Document& document, const Step& step) {
  // An empty step records nothing, and the scene's new stamp becomes its key.
  if (!step.scene) return;
  const domain::Scene* scene = document.scene(*step.scene);
  if (scene == nullptr) return;
  stepped_ = Known{*step.scene, scene->stamp(), step.key};
}

// `of` is evaluated before `held_` is replaced, so a key found in the old entry is kept.
void OutlineStamps::hold(const domain::Scene& scene) { held_ = Known{scene.id(), scene.stamp(), of(scene)}; }

}  // namespace florn::renderer::window
