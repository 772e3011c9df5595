#pragma once
// `Background`: what is drawn behind a prototype device, an environment or a
// scene instance — nothing, a plain colour, or the environment image.

#include <variant>

#include "domain/paint/rgba.hpp"

namespace florn::domain {

struct Background {
  struct Transparent {
    friend bool operator==(const Transparent&, const Transparent&) = default;
  };
  struct Color {
    Rgba color;

    friend bool operator==(const Color&, const Color&) = default;
  };
  struct Hdri {
    friend bool operator==(const Hdri&, const Hdri&) = default;
  };

  // The kinds in their stored order; the document names them "transparent",
  // "color" and "hdri".
  using Kind = std::variant<Transparent, Color, Hdri>;

  Kind kind;

  friend bool operator==(const Background&, const Background&) = default;
};

}  // namespace florn::domain
