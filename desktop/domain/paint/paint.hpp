#pragma once
// `Paint`: what a fill or a stroke is painted with — a solid colour, a
// gradient, a mesh gradient or an image — and the checks a paint list must
// pass. A paint list is ordered bottom to top; a disabled paint keeps its
// place and values but draws nothing. Start with `check_paint_list`, the
// check every fill and stroke edit runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/paint/gradient.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain {

enum class ImageFit {
  Stretch,  // distorts the image to the box
  Fill,     // covers the box and crops
  Fit,      // letterboxes the image inside the box
};

// One control point of a mesh gradient, normalized to the node's box.
struct MeshPoint {
  base::Vec2 position;
  Rgba color;

  friend bool operator==(const MeshPoint&, const MeshPoint&) = default;
};

struct Paint {
  struct Solid {
    Rgba color;
    bool enabled = true;

    friend bool operator==(const Solid&, const Solid&) = default;
  };
  struct Gradient {
    domain::Gradient gradient;
    bool enabled = true;

    friend bool operator==(const Gradient&, const Gradient&) = default;
  };
  // `columns` × `rows` points in row-major order, interpolated bicubically.
  struct MeshGradient {
    std::uint8_t rows = 0;
    std::uint8_t columns = 0;
    std::vector<MeshPoint> points;
    bool enabled = true;

    friend bool operator==(const MeshGradient&, const MeshGradient&) = default;
  };
  struct Image {
    std::optional<AssetId> asset;
    ImageFit fit = ImageFit::Stretch;
    float opacity = 1.0F;
    bool enabled = true;

    friend bool operator==(const Image&, const Image&) = default;
  };

  // The kinds in their stored order; the document names them "solid",
  // "gradient", "meshGradient" and "image".
  using Kind = std::variant<Solid, Gradient, MeshGradient, Image>;

  Kind kind;

  // A paint list of exactly one enabled solid paint of `color`.
  [[nodiscard]] static std::vector<Paint> one(Rgba color);

  // The structural rule of the paint's kind. A solid paint is always valid
  // (its colour is examined by the list checks); a gradient by
  // `Gradient::is_valid`; a mesh gradient needs 2..=4 columns and rows,
  // exactly columns × rows points, each inside the box with colour channels
  // in 0..=1; an image needs an opacity in 0..=1.
  [[nodiscard]] bool is_valid() const;

  // Whether the paint draws; every kind carries the flag.
  [[nodiscard]] bool enabled() const;

  friend bool operator==(const Paint&, const Paint&) = default;
};

// True when every paint passes `Paint::is_valid` and every colour in the list
// (solid colours, stop colours, mesh point colours) has its channels in
// 0..=1. An empty list is drawable.
[[nodiscard]] bool paints_are_drawable(std::span<const Paint> paints);

// The check the fill and stroke edits run. Walks the paints in order; the
// first failing paint decides: a colour outside 0..=1 gives `NotANumber`
// ("a colour"), a paint failing `Paint::is_valid` gives `UnresolvableGradient`
// with its index and the stop limit, whatever the paint's kind.
[[nodiscard]] base::Result<void, SceneError> check_paint_list(std::span<const Paint> paints);

// The stored forms of styles and overrides keep a list of enabled solid
// paints as plain colours. These two convert between the forms.

// The colours of the paints in order when every paint is an enabled solid
// paint (an empty list gives an empty list); none otherwise.
[[nodiscard]] std::optional<std::vector<Rgba>> solid_paint_colors(std::span<const Paint> paints);

// One enabled solid paint per colour, in order.
[[nodiscard]] std::vector<Paint> solid_paints(std::span<const Rgba> colors);

}  // namespace florn::domain
