#pragma once
// `PaintArena`: the flat list of four-float entries that the quad and path
// shaders read gradient and mesh-gradient parameters from. A paint reference
// is (kind code, offset of the first entry). Start with `push_gradient`;
// `gpu_bytes` is what a pass uploads.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "domain/paint/gradient.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::renderer::paint_params {

// Paint kind codes of a paint reference.
inline constexpr std::uint32_t paint_solid = 0;
inline constexpr std::uint32_t paint_gradient = 1;
inline constexpr std::uint32_t paint_image = 2;
inline constexpr std::uint32_t paint_mesh = 3;

// An offset that does not fit 32 bits.
inline constexpr std::uint32_t offset_overflow = 4294967295U;

using Entry = std::array<float, 4>;

// The document's sRGB colour with red, green and blue linearised, alpha kept.
[[nodiscard]] domain::Rgba linear(domain::Rgba srgb);

class PaintArena {
 public:
  [[nodiscard]] std::span<const Entry> entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  // The entries back to back from byte 0; an empty arena gives one zero
  // entry so that the storage binding is never empty.
  [[nodiscard]] std::vector<std::uint8_t> gpu_bytes() const;

  // Appends the gradient block (2 + 2n entries) and returns the offset of its
  // first entry, or `offset_overflow` past 32 bits.
  std::uint32_t push_gradient(const domain::Gradient& gradient);
  // Appends the mesh-gradient block (1 + 2 × points entries); points are
  // row-major, positions in the box's 0..1.
  std::uint32_t push_mesh(std::uint8_t columns, std::uint8_t rows,
                          std::span<const domain::MeshPoint> points);
  // Appends one image header (fit code, box width, box height, 0).
  std::uint32_t push_image_header(domain::ImageFit fit, float box_width, float box_height);

  friend bool operator==(const PaintArena&, const PaintArena&) = default;

 private:
  std::uint32_t next_offset() const;

  std::vector<Entry> entries_;
};

}  // namespace florn::renderer::paint_params
