#pragma once
// `Align` and `Distribute`: how a selection of boxes is lined up along one
// edge or centre line, and the axis along which boxes are spread evenly.

#include <cstdint>

namespace florn::domain {

// Left, horizontal center and right move x only; the others move y only.
enum class Align : std::uint8_t { Left, HorizontalCenter, Right, Top, VerticalCenter, Bottom };

enum class Distribute : std::uint8_t { Horizontally, Vertically };

}  // namespace florn::domain
