#pragma once
// `MaybeOwnedScene`: a scene answered either as the very scene a caller
// passed in (borrowed, unchanged) or as a derived copy the answer owns.
// Resolving styles and drawing a document answer this way, so that a scene
// with nothing to apply costs nothing.

#include <optional>
#include <utility>

#include "domain/scene/scene.hpp"

namespace florn::domain {

class MaybeOwnedScene {
 public:
  // Refers to `scene`, which must outlive this answer.
  [[nodiscard]] static MaybeOwnedScene borrowed(const Scene& scene) { return MaybeOwnedScene(&scene); }
  [[nodiscard]] static MaybeOwnedScene owned(Scene scene) { return MaybeOwnedScene(std::move(scene)); }

  [[nodiscard]] bool is_borrowed() const { return !owned_.has_value(); }
  [[nodiscard]] const Scene& get() const { return owned_ ? *owned_ : *borrowed_; }
  [[nodiscard]] const Scene& operator*() const { return get(); }
  [[nodiscard]] const Scene* operator->() const { return &get(); }

  // The owned scene, or a copy of the borrowed one (copies share nodes).
  [[nodiscard]] Scene into_owned() && { return owned_ ? std::move(*owned_) : *borrowed_; }

 private:
  explicit MaybeOwnedScene(const Scene* scene) : borrowed_(scene) {}
  explicit MaybeOwnedScene(Scene scene) : owned_(std::move(scene)) {}

  const Scene* borrowed_ = nullptr;
  std::optional<Scene> owned_;
};

}  // namespace florn::domain
