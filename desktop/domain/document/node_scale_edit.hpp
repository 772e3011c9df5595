#pragma once
// `NodeScaleEdit`: one step of scaling nodes into the model, as
// `Document::scale_node_commands` lists them. Each names its scene and node
// and carries a complete replacement value; the variants match the edit
// commands of the same names, so the scale-nodes command turns the list into
// one batch of those commands, applied in list order.

#include <optional>
#include <variant>
#include <vector>

#include "domain/scene/corner_radius.hpp"
#include "domain/scene/effect.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/stroke.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/subpath.hpp"
#include "domain/scene/text.hpp"
#include "domain/scene/transform.hpp"

namespace florn::domain {

struct NodeScaleEdit {
  struct SetTransform {
    SceneId scene;
    NodeId node;
    Transform3 transform;
    friend bool operator==(const SetTransform&, const SetTransform&) = default;
  };
  // Bakes the style's value into the node and drops the reference.
  struct DetachStyle {
    SceneId scene;
    NodeId node;
    StyleKind slot = StyleKind::Text;
    friend bool operator==(const DetachStyle&, const DetachStyle&) = default;
  };
  struct SetSize {
    SceneId scene;
    NodeId node;
    float width = 0.0F;
    float height = 0.0F;
    friend bool operator==(const SetSize&, const SetSize&) = default;
  };
  struct SetPathGeometry {
    SceneId scene;
    NodeId node;
    std::vector<Subpath> subpaths;
    friend bool operator==(const SetPathGeometry&, const SetPathGeometry&) = default;
  };
  struct SetTextSpans {
    SceneId scene;
    NodeId node;
    std::vector<TextSpan> spans;
    friend bool operator==(const SetTextSpans&, const SetTextSpans&) = default;
  };
  // The text node's paragraph settings.
  struct SetTextStyle {
    SceneId scene;
    NodeId node;
    TextBlock style;
    friend bool operator==(const SetTextStyle&, const SetTextStyle&) = default;
  };
  struct SetStrokes {
    SceneId scene;
    NodeId node;
    std::vector<Stroke> strokes;
    friend bool operator==(const SetStrokes&, const SetStrokes&) = default;
  };
  struct SetCornerRadius {
    SceneId scene;
    NodeId node;
    CornerRadius radius;
    friend bool operator==(const SetCornerRadius&, const SetCornerRadius&) = default;
  };
  struct SetAutoLayout {
    SceneId scene;
    NodeId node;
    std::optional<AutoLayout> auto_layout;
    friend bool operator==(const SetAutoLayout&, const SetAutoLayout&) = default;
  };
  struct SetSizing {
    SceneId scene;
    NodeId node;
    Sizing sizing;
    friend bool operator==(const SetSizing&, const SetSizing&) = default;
  };
  struct SetEffects {
    SceneId scene;
    NodeId node;
    std::vector<Effect> effects;
    friend bool operator==(const SetEffects&, const SetEffects&) = default;
  };

  using Kind = std::variant<SetTransform, DetachStyle, SetSize, SetPathGeometry, SetTextSpans, SetTextStyle,
                            SetStrokes, SetCornerRadius, SetAutoLayout, SetSizing, SetEffects>;

  Kind kind;

  friend bool operator==(const NodeScaleEdit&, const NodeScaleEdit&) = default;
};

}  // namespace florn::domain
