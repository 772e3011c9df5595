#pragma once
// `Visual`: the resting look of one control, captured after a rebuild, from
// which the live look (hover, press, focus, selection, error, disabled,
// loading) is derived by `Visual::apply`. Every write compares first, so an
// unchanged control never touches the scene. The explicit feedback looks
// (`Builder::error`, `loading`, `disabled`) live in visual.cpp too, with
// `place_error_texts`, which keeps error messages under their fields.

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/layout/resolved.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/scene.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"

namespace florn::ui {

// The pointer and keyboard state of one control.
struct VisualState {
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
  // The focus came from a press, not from the keys: no focus ring.
  bool pressed_focus = false;
  friend bool operator==(const VisualState&, const VisualState&) = default;
};

struct Visual {
  struct Glyph {
    NodeId id;
    std::vector<domain::Paint> fills;
    std::vector<domain::Stroke> strokes;
    friend bool operator==(const Glyph&, const Glyph&) = default;
  };
  struct Caption {
    NodeId id;
    std::vector<domain::Rgba> colours;
    friend bool operator==(const Caption&, const Caption&) = default;
  };

  std::vector<domain::Paint> fills;
  std::vector<domain::Stroke> strokes;
  std::optional<Glyph> glyph;
  std::optional<Caption> label;
  float opacity = 1.0F;
  std::optional<NodeId> dot;
  bool glyph_only = false;

  // None when the node is missing or not a frame.
  [[nodiscard]] static std::optional<Visual> capture(const domain::Scene& scene, const NodeId& control);
  // Every role entry in `controls`, or disabled or loading, whose node is a
  // frame; parts found through one index over the role map.
  [[nodiscard]] static std::unordered_map<NodeId, Visual> capture_all(const domain::Scene& scene, const Roles& roles,
                                                                      const std::unordered_set<NodeId>& controls);
  // Updates the entry's state flags and writes the live look where it
  // differs. Nothing without a role entry.
  static void apply(const Visual& visual, domain::Scene& scene, Roles& roles, const NodeId& control,
                    const Palette& palette, VisualState state);

  friend bool operator==(const Visual&, const Visual&) = default;
};

// After layout: moves each field's error message under it; true when any
// message moved.
bool place_error_texts(domain::Scene& scene, const Roles& roles, const domain::layout::Resolved& layout);

}  // namespace florn::ui
