#pragma once
// Layer reorder: moves the selected layers among their siblings one step or
// all the way towards the front or the back. `reorder_moves` works out the
// move commands over a scene without touching it; the window applies them as
// one batch (one undo step).

#include <cstdint>
#include <span>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window::reorder {

// The arrange shortcuts' argument byte.
enum class Direction : std::uint8_t {
  BringForward = 0,
  SendBackward = 1,
  BringToFront = 2,
  SendToBack = 3,
};

// `children` reordered for the selected ones (back to front, the last on
// top): one step for forward and backward, to the end for front and back;
// selected children keep their relative order in every direction.
[[nodiscard]] std::vector<domain::NodeId> reordered(std::span<const domain::NodeId> children,
                                                    std::span<const domain::NodeId> selected, Direction direction);

// The move commands (`ReparentNode` within the same parent) that bring every
// parent of a selected node to its reordered child order, in application
// order. Selected nodes that are missing or have no parent are skipped;
// nothing when no node moves.
[[nodiscard]] std::vector<domain::command::Command> reorder_moves(const domain::Scene& scene,
                                                                  std::span<const domain::NodeId> selected,
                                                                  Direction direction);

}  // namespace florn::renderer::window::reorder
