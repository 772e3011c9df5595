/*
 * Runs measuring and then placing from the root, both filling tables that the returned `Resolved`
 * takes over.
 */
#include "domain/layout/resolve.hpp"

#include "domain/layout/internal/layout_passes.hpp"

namespace florn::domain::layout {

Resolved resolve(const Scene& scene, Measure& measure) {
  Resolved::Sizes natural;
  Resolved::Frames frames;
  Resolved::Sizes offered;
  internal::LayoutPasses passes(scene, measure, frames, natural, offered, nullptr);
  passes.measure(scene.root());
  const Size* root_size = natural.find(scene.root());
  // Nothing encloses the root, so it is offered its own natural size, or zero if none was
  // recorded.
  passes.place(scene.root(), false, root_size != nullptr ? *root_size : Size{});
  return Resolved(std::move(frames), std::move(natural), std::move(offered));
}

}  // namespace florn::domain::layout
