#pragma once
// `Size`: a width and a height in node-local units, as the layout measures,
// offers and resolves them.

namespace florn::domain::layout {

struct Size {
  float width = 0.0F;
  float height = 0.0F;

  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace florn::domain::layout
