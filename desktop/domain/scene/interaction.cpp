/*
 * Tells which alternative a trigger or an action holds, and prints an interaction target as text.
 */
#include "domain/scene/interaction.hpp"

#include <utility>
#include <variant>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::domain {
namespace {

using base::Overloaded;

}  // namespace

// The cast needs `TriggerKind` and the variant in the same order: `Press` is index 2 and
// enumerator 2.
TriggerKind Trigger::trigger_kind() const { return static_cast<TriggerKind>(kind.index()); }

ActionKind Action::action_kind() const { return static_cast<ActionKind>(kind.index()); }

std::string InteractionTarget::debug() const {
  return std::visit(Overloaded{
                        [](const Artboard& target) {
                          // Doubled braces print as single ones.
                          return fmt::format("Artboard {{ node: {} }}", target.node.debug());
                        },
                        [](const Scene& target) {
                          return fmt::format("Scene {{ scene: {} }}", target.scene.debug());
                        },
                        [](const Back&) { return std::string("Back"); },
                    },
                    kind);
}

}  // namespace florn::domain
