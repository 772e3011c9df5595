#pragma once
// `StyleReference`: one use of a style, as `Document::style_references`
// lists it — the scene, the node and the slot that names the style.

#include "domain/scene/ids.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

struct StyleReference {
  SceneId scene;
  NodeId node;
  // A text span's colour style is listed as `TextColor`.
  StyleKind slot = StyleKind::Color;

  friend bool operator==(const StyleReference&, const StyleReference&) = default;
};

}  // namespace florn::domain
