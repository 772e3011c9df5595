#pragma once
// `Text`: the payload of a text node — its styled runs (`TextSpan`) and the
// paragraph settings that `TextBlock` gathers into one value. A text node
// always holds at least one span; `Text::content` still answers the empty
// text for a payload that somehow holds none.

#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/text.hpp"

namespace florn::domain {

struct Text {
  std::vector<TextSpan> spans;
  LineHeight line_height;
  float paragraph_spacing = 0.0F;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign vertical_align = TextVerticalAlign::Top;
  TextResize resize = TextResize::AutoWidth;
  TextTruncate truncate = TextTruncate::None;
  base::Vec2 size;  // the text box; x the width, y the height

  // A text holding just `span`, line height auto, no paragraph spacing,
  // aligned left and top, auto width, not truncated, size 0 by 0.
  [[nodiscard]] static Text styled(TextSpan span);

  // The texts of all spans joined with nothing between them; "" without
  // spans.
  [[nodiscard]] std::string content() const;

  friend bool operator==(const Text&, const Text&) = default;
};

}  // namespace florn::domain
