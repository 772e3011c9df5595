#pragma once
// Tooltips: `Tooltip::layout` measures and wraps a tooltip's text through
// the host's measure and places the box beside its control inside the
// window; `Tooltip::scene` builds the small chrome scene drawn over
// everything. Every line holds at least one character, so wrapping ends
// even when no character fits.

#include <optional>
#include <string>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"

namespace florn::ui {

// A rectangle in window coordinates.
struct Rect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  [[nodiscard]] bool contains(float px, float py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a tooltip is about.
struct Target {
  std::string role;
  std::string text;
  std::optional<std::string> detail;
  NodeId id;
  Rect anchor;

  // A target without detail; its id is the role's.
  [[nodiscard]] static Target make(std::string role, std::string text, Rect anchor);
};

struct TooltipRun {
  std::string text;
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  bool muted = false;

  friend bool operator==(const TooltipRun&, const TooltipRun&) = default;
};

struct Tooltip {
  std::vector<TooltipRun> runs;
  float x = 0.0F;  // top-left corner in window coordinates
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  [[nodiscard]] static Tooltip layout(const std::string& text, const std::optional<std::string>& detail,
                                      const Rect& anchor, float window_width, float window_height,
                                      domain::layout::Measure& measure);
  [[nodiscard]] static domain::Scene scene(const Tooltip& tooltip, const Palette& palette);
  // One run's payload: "Inter" 12 in `primary-foreground`, medium, or
  // regular at alpha 0.6 when muted.
  [[nodiscard]] static domain::Text run_text(const std::string& text, bool muted, const Palette& palette);
};

}  // namespace florn::ui
