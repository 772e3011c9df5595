#pragma once
// `ZOrder`: the restacking move of a layer-order edit within the parent's
// child list, whose last child is drawn on top.

#include <cstdint>

namespace florn::domain {

enum class ZOrder : std::uint8_t {
  Forward,   // one step toward the top
  Backward,  // one step toward the bottom
  Front,     // to the very top
  Back,      // to the very bottom
};

}  // namespace florn::domain
