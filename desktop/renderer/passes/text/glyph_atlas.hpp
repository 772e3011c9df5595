#pragma once
// The CPU side of the glyph atlas: square single-channel pages, each packed
// by a shelf allocator (`AtlasAllocator`), and `GlyphAtlas`, which places a
// glyph tile's mask on the first page with room, shrinking masks that no
// page could hold. Every mask sits in a cell one texel larger on each side,
// so neighbouring masks never bleed into each other when sampled.

#include <cstdint>
#include <optional>
#include <vector>

namespace florn::renderer::text {

struct Shelf {
  std::uint32_t y = 0;
  std::uint32_t height = 0;  // padded height of the mask that opened it
  std::uint32_t x = 0;       // first free column
};

struct AtlasRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

class AtlasAllocator {
 public:
  // A side of 0 is stored as 1.
  explicit AtlasAllocator(std::uint32_t side);

  // The mask's rectangle inside the page (its cell starts one texel left of
  // and above it), or none when it does not fit.
  [[nodiscard]] std::optional<AtlasRect> allocate(std::uint32_t width, std::uint32_t height);
  // Forgets every shelf; the page's texels stay as they are.
  void reset();

  [[nodiscard]] const std::vector<Shelf>& shelves() const { return shelves_; }
  [[nodiscard]] std::uint32_t next_y() const { return next_y_; }
  [[nodiscard]] std::uint32_t side() const { return side_; }

 private:
  std::vector<Shelf> shelves_;
  std::uint32_t side_;
  std::uint32_t next_y_ = 0;
};

struct AtlasPlacement {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t page = 0;
  float scale = 1.0F;  // how much the mask was shrunk to fit a page

  friend bool operator==(const AtlasPlacement&, const AtlasPlacement&) = default;
};

class GlyphAtlas {
 public:
  static constexpr std::uint32_t default_side = 2048;

  explicit GlyphAtlas(std::uint32_t side = default_side) : side_(side) {}

  // Places the mask of a `width` × `height` tile reduced by 2^shift (shift
  // taken modulo 32), shrunk further when no page could hold it; never
  // fails, and opens a page when none has room.
  AtlasPlacement place_glyph(std::uint32_t width, std::uint32_t height, std::uint32_t shift);

  [[nodiscard]] std::uint32_t side() const { return side_; }
  [[nodiscard]] std::vector<AtlasAllocator>& pages() { return pages_; }
  [[nodiscard]] const std::vector<AtlasAllocator>& pages() const { return pages_; }
  [[nodiscard]] std::vector<bool>& used() { return used_; }
  [[nodiscard]] const std::vector<bool>& used() const { return used_; }

 private:
  std::vector<AtlasAllocator> pages_;
  std::vector<bool> used_;
  std::uint32_t side_;
};

}  // namespace florn::renderer::text
