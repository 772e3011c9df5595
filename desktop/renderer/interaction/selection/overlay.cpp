/*
 * Joins two overlays list by list, keeping the order within each list, and counts the quads of a
 * whole frame's stack, recorded draw lists included.
 */
#include "renderer/interaction/selection/overlay.hpp"

#include <iterator>
#include <utility>

namespace florn::renderer::selection {

void Overlay::merge(Overlay&& other) {
  const auto append = [](auto& to, auto& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    // Moving elements out doesn't shorten the source vector, so it is cleared to leave the other
    // overlay empty.
    from.clear();
  };
  append(quads, other.quads);
  append(texts, other.texts);
  append(paths, other.paths);
  append(recorded, other.recorded);
}

std::size_t OverlayStack::quad_count() const {
  std::size_t count = 0;
  for (const auto& layer : layers) {
    count += layer.quads.size();
    for (const auto& recorded : layer.recorded) count += recorded.list->quads.size();
  }
  return count;
}

}  // namespace florn::renderer::selection
