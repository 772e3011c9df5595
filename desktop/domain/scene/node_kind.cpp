/*
 * Gives each node kind its message word and decides which scene kinds accept it. Both functions
 * are switches without a `default`, so a compiler that warns about unhandled enumerators points
 * here when a kind is added.
 */
#include "domain/scene/node_kind.hpp"

#include <utility>

namespace florn::domain {

std::string_view node_kind_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::Unknown:
      return "unknown";
    case NodeKind::Group:
      return "group";
    case NodeKind::Frame:
      return "frame";
    case NodeKind::Text:
      return "text";
    case NodeKind::Note:
      return "note";
    case NodeKind::Path:
      return "path";
    case NodeKind::Image:
      return "image";
    case NodeKind::Mesh:
      return "mesh";
    case NodeKind::Light:
      return "light";
    case NodeKind::Camera:
      return "camera";
    case NodeKind::Environment:
      return "environment";
    case NodeKind::SceneInstance:
      return "scene instance";
  }
  // All twelve enumerators return above. A number cast to `NodeKind` from outside that range would
  // be undefined behaviour here, so callers must pass a declared kind.
  std::unreachable();
}

bool node_kind_allowed(NodeKind node, SceneKind scene) {
  switch (node) {
    // These three answer without looking at `scene`; the groups below depend on it.
    case NodeKind::Unknown:
    case NodeKind::Group:
    case NodeKind::SceneInstance:
      return true;
    case NodeKind::Frame:
    case NodeKind::Text:
    case NodeKind::Note:
    case NodeKind::Path:
    case NodeKind::Image:
      return scene == SceneKind::TwoD;
    case NodeKind::Mesh:
    case NodeKind::Light:
    case NodeKind::Camera:
    case NodeKind::Environment:
      return scene == SceneKind::ThreeD;
  }
  std::unreachable();
}

}  // namespace florn::domain
