/*
 * Holds the operations on commands that have to deal with whichever kind the variant holds:
 * moving, destroying, cloning and comparing. A batch is itself a kind of command and owns a vector
 * of commands, so cloning and comparing recurse through nested batches.
 */
#include "domain/scene/command/command.hpp"

#include "base/variant/variant_from.hpp"

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace florn::domain::command {

Command::Command(Command&&) noexcept = default;
Command& Command::operator=(Command&&) noexcept = default;
Command::~Command() = default;

// `kind` must point to an object of exactly the type at `index`, as the void pointer no longer
// tells its type.
Command::Variant Command::variant_from(std::size_t index, void* kind) {
  return base::variant_from<Variant>(index, kind);
}

Command Command::clone() const {
  return std::visit(
      [](const auto& kind) -> Command {
        using K = std::decay_t<decltype(kind)>;
        // Commands cannot be copied, so neither can a vector of them; the members are cloned one
        // by one, in order.
        if constexpr (std::is_same_v<K, Batch>) {
          std::vector<Command> members;
          members.reserve(kind.commands.size());
          for (const Command& member : kind.commands) members.push_back(member.clone());
          return Batch{std::move(members)};
        } else {
          return K(kind);
        }
      },
      value_);
}

bool operator==(const Command& a, const Command& b) { return a.value_ == b.value_; }

Batch::Batch() = default;
Batch::Batch(std::vector<Command> list) : commands(std::move(list)) {}
Batch::Batch(Batch&&) noexcept = default;
Batch& Batch::operator=(Batch&&) noexcept = default;
Batch::~Batch() = default;

bool operator==(const Batch& a, const Batch& b) { return a.commands == b.commands; }

// Scenes are compared by the parts listed here, so a part that is not listed has no effect on
// equality and a new one has to be added by hand.
bool operator==(const InsertScene& a, const InsertScene& b) {
  const Scene& x = *a.scene;
  const Scene& y = *b.scene;
  return a.index == b.index && x.id() == y.id() && x.name() == y.name() && x.kind() == y.kind() &&
         x.camera() == y.camera() && x.prototype_device() == y.prototype_device() && x.root() == y.root() &&
         x.nodes() == y.nodes();
}

}  // namespace florn::domain::command
