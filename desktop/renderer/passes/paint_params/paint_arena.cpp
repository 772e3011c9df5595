/*
 * Packs gradients, mesh gradients and image headers into one list of four-float entries and copies
 * that list out as upload bytes. Each push method reads `next_offset` before appending, so the
 * returned offset names the block's first entry. Blocks follow one another without padding and
 * carry no kind tag, so a reader needs both the kind and the offset. Colours go through `linear`
 * on the way in, so the stored values are no longer sRGB.
 */
#include "renderer/passes/paint_params/paint_arena.hpp"

#include <cstring>
#include <limits>

#include "base/math/srgb.hpp"

namespace florn::renderer::paint_params {

namespace {

constexpr float degrees_to_radians = 0.017453292F;

float gradient_kind_code(domain::GradientKind kind) {
  switch (kind) {
    case domain::GradientKind::Linear: return 0.0F;
    case domain::GradientKind::Radial: return 1.0F;
    case domain::GradientKind::Angular: return 2.0F;
  }
  // Reached only by a value outside the enumerators, which is undefined behaviour; a new kind
  // needs its own case above.
  std::unreachable();
}

float fit_code(domain::ImageFit fit) {
  switch (fit) {
    case domain::ImageFit::Stretch: return 0.0F;
    case domain::ImageFit::Fill: return 1.0F;
    case domain::ImageFit::Fit: return 2.0F;
  }
  std::unreachable();
}

Entry colour_entry(domain::Rgba srgb) {
  const domain::Rgba c = linear(srgb);
  return {c.red, c.green, c.blue, c.alpha};
}

}  // namespace

domain::Rgba linear(domain::Rgba srgb) {
  return {base::decode_srgb(srgb.red), base::decode_srgb(srgb.green), base::decode_srgb(srgb.blue), srgb.alpha};
}

std::vector<std::uint8_t> PaintArena::gpu_bytes() const {
  if (entries_.empty()) return std::vector<std::uint8_t>(sizeof(Entry), 0);
  std::vector<std::uint8_t> bytes(entries_.size() * sizeof(Entry));
  // `Entry` is 16 contiguous bytes, so entry k starts at byte 16k.
  std::memcpy(bytes.data(), entries_.data(), bytes.size());
  return bytes;
}

std::uint32_t PaintArena::next_offset() const {
  // A size of exactly 4294967295 casts to the same value as `offset_overflow`, so it reads as
  // overflow too.
  if (entries_.size() > std::numeric_limits<std::uint32_t>::max()) return offset_overflow;
  return static_cast<std::uint32_t>(entries_.size());
}

std::uint32_t PaintArena::push_gradient(const domain::Gradient& gradient) {
  const std::uint32_t offset = next_offset();
  entries_.push_back({gradient.center.x, gradient.center.y, gradient.size.x, gradient.size.y});
  entries_.push_back({gradient.rotation * degrees_to_radians, gradient_kind_code(gradient.kind),
                      static_cast<float>(gradient.stops.size()), 0.0F});
  // Stop i has its colour at offset + 2 + 2i and its position one entry later; the count written
  // above is the only record of where the block ends.
  for (const domain::GradientStop& stop : gradient.stops) {
    entries_.push_back(colour_entry(stop.color));
    entries_.push_back({stop.position, 0.0F, 0.0F, 0.0F});
  }
  return offset;
}

std::uint32_t PaintArena::push_mesh(std::uint8_t columns, std::uint8_t rows,
                                    std::span<const domain::MeshPoint> points) {
  const std::uint32_t offset = next_offset();
  entries_.push_back({static_cast<float>(columns), static_cast<float>(rows), 0.0F, 0.0F});
  // In a 2 × 2 grid the point at column 1, row 1 is number 3, so its position is at offset + 7 and
  // its colour at offset + 8.
  for (const domain::MeshPoint& point : points) {
    entries_.push_back({point.position.x, point.position.y, 0.0F, 0.0F});
    entries_.push_back(colour_entry(point.color));
  }
  return offset;
}

std::uint32_t PaintArena::push_image_header(domain::ImageFit fit, float box_width, float box_height) {
  const std::uint32_t offset = next_offset();
  entries_.push_back({fit_code(fit), box_width, box_height, 0.0F});
  return offset;
}

}  // namespace florn::renderer::paint_params
