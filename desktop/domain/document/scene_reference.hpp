#pragma once
// `SceneReference`: one node that draws another scene — a scene instance of
// it, or a mesh textured from it — as `Document::references_to` lists it.

#include "domain/scene/ids.hpp"

namespace florn::domain {

struct SceneReference {
  SceneId scene;  // the scene that holds the referring node
  NodeId node;

  friend bool operator==(const SceneReference&, const SceneReference&) = default;
};

}  // namespace florn::domain
