#pragma once
// `read_aspect_ratio`: an SVG preserveAspectRatio value — an optional
// "defer", an alignment ("none" or xMin/xMid/xMax with YMin/YMid/YMax) and
// an optional "meet" or "slice".

#include <string_view>

#include "base/error/error.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg {

struct AspectRatio {
  enum class Align { Min, Mid, Max };
  bool defer = false;
  bool none = false;  // no uniform scaling; x and y are then unused
  Align x = Align::Mid;
  Align y = Align::Mid;
  bool slice = false;  // false: meet
  friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

[[nodiscard]] Result<AspectRatio, SvgSyntaxError> read_aspect_ratio(std::string_view text);

}  // namespace florn::base::svg
