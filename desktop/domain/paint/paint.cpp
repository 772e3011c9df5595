/*
 * Judges paints and converts solid ones to and from plain colours. Two separate rules are applied
 * by visiting the variant: structure in `Paint::is_valid` and colour range in `colours_in_range`.
 * `paints_are_drawable` and `check_paint_list` both require the two of each paint, so they accept
 * the same lists; the second also tells which rule failed first. Neither of them looks at
 * `enabled`.
 */
#include "domain/paint/paint.hpp"

#include <algorithm>
#include <cmath>

namespace florn::domain {

namespace {

constexpr std::uint8_t min_mesh_extent = 2;
constexpr std::uint8_t max_mesh_extent = 4;

bool mesh_point_inside_box(const MeshPoint& point) {
  const float x = point.position.x;
  const float y = point.position.y;
  // Needed before the comparison: with x at 0.5 and y NaN, `std::min(x, y)` and `std::max(x, y)`
  // both give 0.5, and the point would pass as inside the box.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  return std::min(x, y) >= 0.0F && std::max(x, y) <= 1.0F;
}

bool mesh_is_valid(const Paint::MeshGradient& mesh) {
  const auto extent_ok = [](std::uint8_t extent) {
    return extent >= min_mesh_extent && extent <= max_mesh_extent;
  };
  // Checked before the count, because a mesh of 0 by 0 with no points would satisfy columns ×
  // rows.
  if (!extent_ok(mesh.columns) || !extent_ok(mesh.rows)) return false;
  if (mesh.points.size() != std::size_t{mesh.columns} * std::size_t{mesh.rows}) return false;
  return std::ranges::all_of(mesh.points, [](const MeshPoint& point) {
    return mesh_point_inside_box(point) && point.color.channels_in_unit_range();
  });
}

// Whether every colour the paint holds has its channels in 0..=1. Image
// paints hold no colour.
bool colours_in_range(const Paint& paint) {
  return std::visit(
      [](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Paint::Solid>) {
          return kind.color.channels_in_unit_range();
        } else if constexpr (std::is_same_v<K, Paint::Gradient>) {
          return std::ranges::all_of(kind.gradient.stops, [](const GradientStop& stop) {
            return stop.color.channels_in_unit_range();
          });
        } else if constexpr (std::is_same_v<K, Paint::MeshGradient>) {
          return std::ranges::all_of(kind.points, [](const MeshPoint& point) {
            return point.color.channels_in_unit_range();
          });
        } else {
          // A new paint kind fails to compile here instead of passing as one that holds no
          // colours.
          static_assert(std::is_same_v<K, Paint::Image>);
          return true;
        }
      },
      paint.kind);
}

}  // namespace

std::vector<Paint> Paint::one(Rgba color) {
  return {Paint{Solid{.color = color, .enabled = true}}};
}

bool Paint::is_valid() const {
  return std::visit(
      [](const auto& paint) {
        using K = std::decay_t<decltype(paint)>;
        if constexpr (std::is_same_v<K, Solid>) {
          return true;
        } else if constexpr (std::is_same_v<K, Gradient>) {
          return paint.gradient.is_valid();
        } else if constexpr (std::is_same_v<K, MeshGradient>) {
          return mesh_is_valid(paint);
        } else {
          static_assert(std::is_same_v<K, Image>);
          return Rgba::channel_in_unit_range(paint.opacity);
        }
      },
      kind);
}

bool Paint::enabled() const {
  return std::visit([](const auto& paint) { return paint.enabled; }, kind);
}

bool paints_are_drawable(std::span<const Paint> paints) {
  return std::ranges::all_of(
      paints, [](const Paint& paint) { return paint.is_valid() && colours_in_range(paint); });
}

base::Result<void, SceneError> check_paint_list(std::span<const Paint> paints) {
  for (std::size_t index = 0; index < paints.size(); ++index) {
    const Paint& paint = paints[index];
    // Colour comes first so that a mesh point colour out of range is reported as a colour;
    // `Paint::is_valid` rejects that mesh too and would turn the failure into
    // `UnresolvableGradient`.
    if (!colours_in_range(paint)) return std::unexpected(SceneError::NotANumber{"a colour"});
    if (!paint.is_valid()) {
      return std::unexpected(SceneError::UnresolvableGradient{index, domain::Gradient::max_stops});
    }
  }
  return {};
}

std::optional<std::vector<Rgba>> solid_paint_colors(std::span<const Paint> paints) {
  std::vector<Rgba> colors;
  colors.reserve(paints.size());
  for (const Paint& paint : paints) {
    const auto* solid = std::get_if<Paint::Solid>(&paint.kind);
    // One gradient, image or disabled paint discards the whole result, since a plain colour has no
    // room for a kind or a flag.
    if (solid == nullptr || !solid->enabled) return std::nullopt;
    colors.push_back(solid->color);
  }
  return colors;
}

std::vector<Paint> solid_paints(std::span<const Rgba> colors) {
  std::vector<Paint> paints;
  paints.reserve(colors.size());
  for (const Rgba& color : colors) {
    paints.push_back(Paint{Paint::Solid{.color = color, .enabled = true}});
  }
  return paints;
}

}  // namespace florn::domain
