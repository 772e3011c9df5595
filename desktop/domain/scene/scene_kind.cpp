/*
 * Turns a scene kind into the word that messages print for it.
 */
#include "domain/scene/scene_kind.hpp"

#include <utility>

namespace florn::domain {

std::string_view scene_kind_name(SceneKind kind) {
  switch (kind) {
    case SceneKind::TwoD:
      return "TwoD";
    case SceneKind::ThreeD:
      return "ThreeD";
  }
  // Both enumerators return above; any other value would reach this line, which is undefined
  // behaviour.
  std::unreachable();
}

}  // namespace florn::domain
