/*
 * Hands out rectangles for glyph masks on square pages and touches no texels itself. Each page is
 * cut into shelves, rows whose height is set by the first mask placed there, and masks fill a
 * shelf from left to right. `GlyphAtlas` tries its pages in order and opens another when none has
 * room, keeping `used_` in step with `pages_` by index.
 */
#include "renderer/passes/text/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "renderer/passes/text/internal/numbers.hpp"

namespace florn::renderer::text {
namespace {

using internal::saturating_u32;

std::uint32_t mask_side(std::uint32_t v, std::uint32_t shift) {
  return static_cast<std::uint32_t>(internal::ceil_shift(v, shift));
}

}  // namespace

AtlasAllocator::AtlasAllocator(std::uint32_t side) : side_(std::max<std::uint32_t>(side, 1)) {}

std::optional<AtlasRect> AtlasAllocator::allocate(std::uint32_t width, std::uint32_t height) {
  // The sums are 64-bit, so a width near the 32-bit limit can't wrap round to a small one and seem
  // to fit.
  const std::uint64_t pw = std::uint64_t{width} + 2;
  const std::uint64_t ph = std::uint64_t{height} + 2;
  if (pw > side_ || ph > side_) return std::nullopt;
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_) {
    if (shelf.height < ph || shelf.x + pw > side_) continue;
    // The lowest shelf that is high enough wastes least; the strict comparison keeps the earlier
    // one among equals.
    if (best == nullptr || shelf.height < best->height) best = &shelf;
  }
  if (best != nullptr) {
    const AtlasRect rect{best->x + 1, best->y + 1, width, height};
    best->x += static_cast<std::uint32_t>(pw);
    return rect;
  }
  if (next_y_ + ph > side_) return std::nullopt;
  const std::uint32_t y = next_y_;
  shelves_.push_back(Shelf{y, static_cast<std::uint32_t>(ph), static_cast<std::uint32_t>(pw)});
  next_y_ += static_cast<std::uint32_t>(ph);
  return AtlasRect{1, y + 1, width, height};
}

void AtlasAllocator::reset() {
  shelves_.clear();
  next_y_ = 0;
}

AtlasPlacement GlyphAtlas::place_glyph(std::uint32_t width, std::uint32_t height, std::uint32_t shift) {
  shift %= 32;
  const std::uint32_t mw = mask_side(width, shift);
  const std::uint32_t mh = mask_side(height, shift);
  const std::uint32_t limit = side_ > 2 ? side_ - 2 : 1;
  // One scale serves both sides to keep the proportions: 5000 × 100 on a 2048 page has limit 2046
  // and scale 2.444, giving 2046 × 40.
  const float scale = std::max(static_cast<float>(std::max(mw, mh)) / static_cast<float>(limit), 1.0F);
  // An empty or very thin mask still gets one texel.
  const std::uint32_t fw = std::clamp<std::uint32_t>(saturating_u32(std::floor(static_cast<float>(mw) / scale)), 1, limit);
  const std::uint32_t fh = std::clamp<std::uint32_t>(saturating_u32(std::floor(static_cast<float>(mh) / scale)), 1, limit);
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    if (auto rect = pages_[page].allocate(fw, fh)) {
      used_[page] = true;
      return AtlasPlacement{rect->x, rect->y, rect->width, rect->height, page, scale};
    }
  }
  pages_.emplace_back(side_);
  used_.push_back(true);
  const auto rect = pages_.back().allocate(fw, fh);
  // A new page of side 3 or more has room for the clamped mask, so the fallback rectangle only
  // matters for smaller sides.
  const AtlasRect r = rect.value_or(AtlasRect{1, 1, fw, fh});
  return AtlasPlacement{r.x, r.y, r.width, r.height, pages_.size() - 1, scale};
}

}  // namespace florn::renderer::text
