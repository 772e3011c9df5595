#pragma once
// `StepHint` and `CommandHints`: which nodes a document step names, for the
// canvas to follow. The history steps (history_steps.hpp) take them;
// `DocumentEdits` fans a change out with its hint.

#include <optional>
#include <vector>

#include "editor/documents/selection_hints.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

// What one step names before it is recorded (`created` not yet final).
struct StepHint {
  std::vector<HintedNode> nodes;
  std::optional<hit::Hit> hit;
  bool created = false;
};

// Which nodes the last command step named, for the frame drawing: the
// nodes, the hit record of the last one, whether it was created by the
// step (the drawing clears that) and whether any step ran since the
// control handling cleared `step`.
struct CommandHints {
  std::vector<HintedNode> nodes;
  std::optional<hit::Hit> hit;
  bool created = false;
  bool step = false;
};

// The last step's hints as a follower reads them: the creation mark is
// taken by the first follower that moves onto the created node.
class StepHints {
 public:
  [[nodiscard]] virtual const CommandHints& command_hints() const = 0;
  // Whether the step created its last node; false once taken.
  [[nodiscard]] virtual bool take_created() = 0;

 protected:
  ~StepHints() = default;
};

}  // namespace florn::renderer::window
