/*
 * Turns text draws and a camera into textured glyph quads, and keeps the atlas of masks they
 * sample up to date. A run of `prepare` shapes the texts, fetches outlines, cuts the visible glyph
 * boxes into tiles, places and rasterises the tiles that have no mask yet, uploads them and then
 * emits the instances. Quads and masks are joined by `TileKey`, so equal tiles share one mask.
 * Outlines, placements and parts of long texts survive between runs, and what the frame no longer
 * uses is trimmed on the way.
 */
#include "renderer/passes/text/glyph_cache.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <expected>
#include <limits>
#include <unordered_set>

#include "renderer/passes/text/glyph_rasterizer.hpp"
#include "renderer/passes/text/internal/numbers.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::text {
namespace {

using internal::ceil_shift;
using internal::saturating_u32;

// One shaped glyph waiting for its outline, since its box can't be known before. `visible` and the
// pen are in the text's own unrotated frame, relative to `origin` in screen pixels. `ix` and `iy`
// are the pen's whole pixels, and the rest sits in the key's bins.
struct GlyphDraw {
  std::array<float, 4> visible{};
  std::array<float, 4> color{};
  std::int32_t ix = 0;
  std::int32_t iy = 0;
  std::array<float, 2> fraction{};
  std::array<float, 2> origin{};
  float cos = 1.0F;
  float sin = 0.0F;
  GlyphKey key;
};

// A quad with everything but its uv, which is known only once `key` has a place in the atlas.
struct TileRequest {
  GlyphInstance instance;
  TileKey key;
};

// How far from its pen, in ems, a glyph's outline may reach.
constexpr float kOutlineReachEm = 8.0F;

// A text of more bytes than this is shaped for a frame only around the
// lines in view, from the line table the measuring shaper keeps of it.
constexpr std::size_t kLongTextBytes = std::size_t{64} << 10;
// A part starts on a multiple of this many lines and ends one line past
// a multiple, so that panning within it shapes nothing new and its last
// line, which closes its paragraph as the text's line may not, is not seen.
constexpr std::size_t kPartLines = 64;
// How many lines back a part may start to find a line that starts alone.
constexpr std::size_t kMostLinesBack = 4 * kPartLines;
// The parts kept between frames (a few texts, or a text and its neighbour
// parts while panning).
constexpr std::size_t kKeptParts = 4;

std::size_t text_bytes(const ShapeRequest& request) {
  std::size_t bytes = 0;
  for (const ShapeRun& run : request.runs) bytes += run.text.size();
  return bytes;
}

// Drops the subpixel bins, so copies of a glyph at different offsets share one outline;
// `glyph_pixel_box` gets the full key and with it the offset.
GlyphKey outline_key(GlyphKey key) {
  key.x_bin = 0;
  key.y_bin = 0;
  return key;
}

// Puts glyphs of one face, weight and size next to each other. The bins are left out because the
// keys sorted here have them at zero.
bool outline_order(const GlyphKey& a, const GlyphKey& b) {
  return std::tie(a.face, a.weight, a.flags, a.size_bits, a.glyph) <
         std::tie(b.face, b.weight, b.flags, b.size_bits, b.glyph);
}

}  // namespace

// ===== Helpers ============================================================

std::size_t TileKeyHash::operator()(const TileKey& key) const noexcept {
  std::size_t h = florn::text::GlyphKeyHash{}(key.glyph);
  for (const std::uint32_t v : {key.tile_x, key.tile_y, key.width, key.height, key.shift}) {
    // Each step mixes in the hash so far, so the order of the fields counts and swapping `tile_x`
    // with `tile_y` gives a different chain.
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  }
  return h;
}

// Chosen so that two bordered tiles fit side by side: a 2048 page gives 1022, and 2 × (1022 + 2) =
// 2048. Below 6 the formula would give 0 or wrap round, hence the 1.
std::uint32_t tile_side(std::uint32_t page_side) {
  if (page_side < 6) return 1;
  return std::min<std::uint32_t>(page_side / 2 - 2, 1022);
}

float nearest(float v) { return internal::round_half_away(v); }

// Rounds the largest run to whole pixels, so nearby zooms share one shaping, and the caller makes
// up the rest with zoom / scale. Zoom 1.3 with size 16 is 20.8 pixels, rounded to 21, so the scale
// is 1.3125 and the rest about 0.99.
float shaping_scale(float zoom, float max_size) {
  if (std::isfinite(zoom) && zoom > 0.0F && std::isfinite(max_size) && max_size > 0.0F) {
    return std::fmax(nearest(zoom * max_size), 1.0F) / max_size;
  }
  return zoom;
}

// Finds the smallest halving at which all masks with their borders fit the budget. One 100 × 50
// tile takes 102 × 52 = 5304 texels at shift 0 and 52 × 27 = 1404 at shift 1, so a budget of 2000
// gives 1. The keys must be distinct, or shared masks would count twice.
std::uint32_t mask_shift(std::span<const TileKey> unique, std::uint64_t budget) {
  // A mask of one texel with its border takes 3 × 3 = 9 texels, so a lower budget could never be
  // met.
  budget = std::max<std::uint64_t>(budget, 9 * unique.size());
  for (std::uint32_t shift = 0; shift < 32; ++shift) {
    std::uint64_t area = 0;
    for (const TileKey& key : unique) {
      area += (ceil_shift(key.width, shift) + 2) * (ceil_shift(key.height, shift) + 2);
      if (area > budget) break;
    }
    if (area <= budget) return shift;
  }
  return 31;
}

// Lists the tiles of a glyph's box that meet the range `lo` to `hi`, in pixels from the box's
// corner. The grid is fixed to that corner, so panning doesn't change a tile's key. For a box 2500
// wide, tile 1022 and x from 1100 to 2100, columns 1 and 2 are taken: 1022 wide at 1022, and 456
// wide at 2044.
void visible_tiles(std::uint32_t box_width, std::uint32_t box_height, std::array<float, 2> lo,
                   std::array<float, 2> hi, std::uint32_t tile, std::vector<AtlasRect>& out) {
  out.clear();
  const auto t = static_cast<float>(tile);
  const std::uint32_t row0 = saturating_u32(std::floor(lo[1] / t));
  const std::uint32_t row1 = saturating_u32(std::ceil(hi[1] / t));
  const std::uint32_t col0 = saturating_u32(std::floor(lo[0] / t));
  const std::uint32_t col1 = saturating_u32(std::ceil(hi[0] / t));
  for (std::uint32_t ty = row0; ty < row1; ++ty) {
    for (std::uint32_t tx = col0; tx < col1; ++tx) {
      const std::uint64_t x = std::uint64_t{tx} * tile;
      const std::uint64_t y = std::uint64_t{ty} * tile;
      // Rounding the range up can name a tile past the box; without this check the subtractions
      // below would wrap.
      if (x >= box_width || y >= box_height) continue;
      out.push_back(AtlasRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                              std::min(box_width - static_cast<std::uint32_t>(x), tile),
                              std::min(box_height - static_cast<std::uint32_t>(y), tile)});
    }
  }
}

gpu::TextureDescriptor atlas_page_descriptor(std::uint32_t side) {
  gpu::TextureDescriptor d;
  d.label = "glyph atlas page";
  d.size = {side, side, 1};
  d.format = gpu::TextureFormat::r8unorm;
  d.usage = gpu::TextureUsage::copy_dst | gpu::TextureUsage::texture_binding;
  return d;
}

// Tops the spares up to `count` and stops at the first failure, keeping those already made.
void AtlasPageSpares::make(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t side,
                           std::size_t count) {
  while (pages_.size() < count) {
    auto texture = device.create_texture(atlas_page_descriptor(side));
    if (!texture) {
      device.report_error(texture.error());
      return;
    }
    // A page reads as zero until written: a write of one texel has the
    // whole page zeroed in that same submission.
    const std::array<std::byte, 1> zero{};
    if (auto written = queue.write_texture({*texture, 0, {0, 0, 0}, gpu::TextureAspect::all}, zero,
                                           gpu::ImageDataLayout{0, 1, 1}, gpu::Extent3d{1, 1, 1});
        !written) {
      device.report_error(written.error());
      return;
    }
    pages_.push_back(std::move(*texture));
  }
}

// Only a page of exactly this side will do. The texture is moved out before its slot is erased, so
// the caller owns it.
std::optional<gpu::Texture> AtlasPageSpares::take(std::uint32_t side) {
  const auto found = std::ranges::find_if(pages_, [side](const gpu::Texture& page) {
    return page.size().width == side && page.size().height == side;
  });
  if (found == pages_.end()) return std::nullopt;
  gpu::Texture page = std::move(*found);
  pages_.erase(found);
  return page;
}

// Opens GPU pages until index `page` exists, in order, so that they match the atlas's pages by
// index. A page is added only when its texture, view and bind group have all been made; a failure
// is reported and the cell isn't written. `mask` is the inner rectangle, while `cell` includes the
// border.
void write_atlas_region(AtlasPageContext& context, std::size_t page, const AtlasRect& mask,
                        std::span<const std::uint8_t> cell) {
  while (context.pages.size() < page + 1) {
    std::optional<gpu::Texture> spare = context.spares != nullptr ? context.spares->take(context.side) : std::nullopt;
    auto texture = spare ? std::expected<gpu::Texture, gpu::GpuError>(std::move(*spare))
                         : context.device.create_texture(atlas_page_descriptor(context.side));
    if (!texture) {
      context.device.report_error(texture.error());
      return;
    }
    auto view = texture->create_view();
    if (!view) {
      context.device.report_error(view.error());
      return;
    }
    auto group = context.device.create_bind_group(
        {"text bind group",
         context.layout,
         {{0, gpu::BufferBinding{context.uniform}}, {1, *view}, {2, context.sampler}}});
    if (!group) {
      context.device.report_error(group.error());
      return;
    }
    context.pages.push_back(AtlasPage{std::move(*texture), std::move(*group)});
  }
  // A 10 × 8 mask at (13, 1) is written as 12 × 10 texels from (12, 0). The allocator starts masks
  // at 1 or later, so the subtraction can't wrap.
  const std::uint32_t w = mask.width + 2;
  const std::uint32_t h = mask.height + 2;
  gpu::ImageCopyTexture destination{context.pages[page].texture, 0, {mask.x - 1, mask.y - 1, 0},
                                    gpu::TextureAspect::all};
  context.upload.write_texture(destination, std::as_bytes(cell), gpu::ImageDataLayout{0, w, h},
                               gpu::Extent3d{w, h, 1});
}

// ===== Parts of long texts =================================================

const GlyphCache::ShapedPart* GlyphCache::part_in_view(Shaper& shaper,
                                                       const std::shared_ptr<const ShapeRequest>& request,
                                                       float scale, float zoom, const std::optional<float>& max_height,
                                                       std::uint8_t vertical_align,
                                                       const std::array<float, 4>& visible) {
  // Every line is kept and each is placed as its own text would place it:
  // no truncation, and alignment to the wrapping width or to the left (a
  // box set by the widest line would need every line).
  if (request->truncate != TextTruncate::None || request->runs.empty()) return nullptr;
  if (!request->max_width && request->align != TextAlign::Left) return nullptr;
  if (text_bytes(*request) < kLongTextBytes) return nullptr;
  // The line pitch and spacing of the request shaped at `scale` (as
  // `ShapeRequest::scaled` and the layout take them), without copying its
  // text.
  const std::optional<float> line_height =
      request->line_height ? std::optional<float>(*request->line_height * scale) : std::nullopt;
  // Must agree with the layout's own pitch, or the part would drift from where the whole text puts
  // it. Without a set line height, a first run of 21 scaled pixels gives 26.25.
  const float pitch =
      std::fmax(line_height.value_or(1.25F * std::fmax(request->runs.front().size * scale, 1.0F)), 1.0F);
  const float spacing = request->paragraph_spacing * scale;
  const float r = zoom / scale;
  float largest = 0.0F;
  for (const ShapeRun& run : request->runs) {
    if (!std::isnan(run.size)) largest = std::fmax(largest, run.size * scale);
  }
  // An empty range means no line is in view; no `Span` at all means the text must be shaped whole.
  struct Span {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t start_byte = 0;
    std::size_t end_byte = 0;
    std::size_t paragraph = 0;
    float height = 0.0F;
  };
  // The lines to shape, read from the measuring shaper's table under its
  // lock (the table of this very request is kept there once measured).
  const std::optional<Span> span = measure::with_measuring_shaper([&](Shaper& measuring) -> std::optional<Span> {
    // The table is read only while the lock is held, so plain numbers are copied out and no
    // reference to it leaves the lambda.
    const ShapedLines& table = measuring.lines(*request);
    const std::vector<ShapedLine>& lines = table.lines;
    if (lines.empty()) return std::nullopt;
    const auto top = [&](std::size_t k) {
      return static_cast<float>(k) * pitch + static_cast<float>(lines[k].paragraph) * spacing;
    };
    Span out;
    out.height = top(lines.size() - 1) + pitch;
    float v = 0.0F;
    if (max_height) {
      // This repeats the vertical alignment in `prepare`. The two must stay the same, or the lines
      // picked here would not be the ones that end up in view.
      v = std::fmax(zoom * *max_height - r * out.height, 0.0F);
      if (vertical_align == 1) v /= 2.0F;
      if (vertical_align == 0) v = 0.0F;
    }
    // Lines whose box, grown by what a glyph's outline may reach, meets
    // the view.
    const float reach = r * (pitch + kOutlineReachEm * largest);
    const auto before = [&](std::size_t k) { return r * (top(k) + pitch) + v + reach < visible[1]; };
    const auto after = [&](std::size_t k) { return r * top(k) + v - reach > visible[3]; };
    std::size_t lo = 0;
    std::size_t hi = lines.size();
    // Two binary searches, relying on tops that grow from line to line: the first finds the first
    // line not wholly above the view, the second goes on from there to the first line wholly below
    // it.
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (before(mid)) lo = mid + 1;
      else hi = mid;
    }
    const std::size_t first_seen = lo;
    hi = lines.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (after(mid)) hi = mid;
      else lo = mid + 1;
    }
    const std::size_t end_seen = lo;
    if (first_seen >= end_seen) {
      // Still a result, so that a long text out of view is not shaped at all.
      out.first = out.end = first_seen;
      return out;
    }
    std::size_t first = first_seen / kPartLines * kPartLines;
    const std::size_t lowest = first > kMostLinesBack ? first - kMostLinesBack : 0;
    while (first > lowest && !lines[first].starts_alone) --first;
    // No such line near enough: the caller then shapes the whole text.
    if (!lines[first].starts_alone) return std::nullopt;
    const std::size_t end = std::min(lines.size(), (end_seen + kPartLines - 1) / kPartLines * kPartLines + 1);
    for (std::size_t k = first; k < end; ++k) {
      if (!lines[k].left_to_right) return std::nullopt;
    }
    out.first = first;
    out.end = end;
    out.start_byte = lines[first].start;
    // Ending at the next line's start keeps whatever bytes lie between the two lines.
    out.end_byte = end < lines.size() ? lines[end].start : text_bytes(*request);
    out.paragraph = lines[first].paragraph;
    return out;
  });
  if (!span) return nullptr;
  // Comparing the pointers first spares a comparison of the whole text when the same request comes
  // back.
  for (auto it = parts_.begin(); it != parts_.end(); ++it) {
    if (it->scale == scale && it->first == span->first && it->end == span->end &&
        (it->source == request || *it->source == *request)) {
      // The newest last.
      std::rotate(it, it + 1, parts_.end());
      // Taking over the caller's pointer lets the next frame match without comparing text, even
      // when this one had to.
      parts_.back().source = request;
      return &parts_.back();
    }
  }
  ShapedPart part;
  part.source = request;
  part.scale = scale;
  part.first = span->first;
  part.end = span->end;
  // The same sum as `top(first)`, in shaped units; `prepare` adds it to each baseline of the part.
  part.offset = static_cast<float>(span->first) * pitch + static_cast<float>(span->paragraph) * spacing;
  part.height = span->height;
  if (span->first < span->end) {
    // The lines' text with the request's styles, limits and alignment,
    // scaled, at the whole text's pitch.
    ShapeRequest piece;
    // `at` is the byte where run k begins in the whole text. With runs of 100 and 50 bytes and a
    // range of 80 to 130, the first gives its last 20 bytes and the second its first 30. Runs
    // outside the range are left out.
    for (std::size_t k = 0, at = 0; k < request->runs.size(); at += request->runs[k].text.size(), ++k) {
      const ShapeRun& run = request->runs[k];
      const std::size_t lo = std::max(at, span->start_byte);
      const std::size_t hi = std::min(at + run.text.size(), span->end_byte);
      if (lo >= hi) continue;
      ShapeRun cut{run.text.substr(lo - at, hi - lo), run.family, run.size, run.letter_spacing, run.style, run.weight};
      piece.runs.push_back(std::move(cut));
      // Runs are renumbered in the part, so this list leads back to the original run, which
      // selects the colour.
      part.runs.push_back(k);
    }
    piece.max_lines = request->max_lines;
    piece.max_height = request->max_height;
    piece.max_width = request->max_width;
    piece.paragraph_spacing = request->paragraph_spacing;
    piece.truncate = request->truncate;
    piece.align = request->align;
    piece = ShapeRequest::scaled(piece, scale);
    // Set after scaling because `pitch` is already scaled. Leaving it unset would take the pitch
    // from the part's first run, which may differ in size from the text's.
    piece.line_height = pitch;
    if (!piece.runs.empty()) part.text = shaper.shape_uncached(piece);
  }
  // A hit moves its part to the back, so the front is the one unused for longest. Callers must be
  // done with the returned pointer before the next call, which may move or erase parts.
  if (parts_.size() >= kKeptParts) parts_.erase(parts_.begin());
  parts_.push_back(std::move(part));
  return &parts_.back();
}

// ===== Prepare ============================================================

void GlyphCache::prepare(Shaper& shaper, const camera::Camera2d& camera,
                         std::span<const scene_draw::TextDraw> items, AtlasPageContext& context) {
  // P1: memo.
  const std::array<float, 5> view{camera.center.x, camera.center.y, camera.viewport.x, camera.viewport.y,
                                  camera.zoom};
  const bool same_items = memo_ && std::equal(items.begin(), items.end(), memo_->items.begin(),
                                              memo_->items.end());
  if (same_items) {
    // Nothing changed, so the instances and pages of the last run still stand.
    if (memo_->camera == view && memo_->budget == texel_budget_) return;
    memo_->camera = view;
  } else {
    memo_ = Memo{std::vector<scene_draw::TextDraw>(items.begin(), items.end()), view, 0};
  }
  memo_->budget = texel_budget_;
  ++prepares_run_;

  // P2.
  instances_.clear();
  instance_pages_.clear();
  item_ranges_.clear();
  // Collects the outlines this frame needs; it keeps `missing` free of duplicates and later
  // decides which cached outlines stay.
  std::unordered_set<GlyphKey, florn::text::GlyphKeyHash> used;
  std::vector<GlyphKey> missing;
  std::vector<std::vector<GlyphDraw>> draws(items.size());
  const float zoom = camera.zoom;

  // P3: shaping.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const scene_draw::TextDraw& item = items[i];
    // A skipped item leaves its list of draws empty but still gets an empty range below, so ranges
    // and items match by index.
    if (!item.layout) continue;
    const ShapeRequest& request = *item.layout;
    float max_size = 0.0F;
    bool any_text = false;
    for (const ShapeRun& run : request.runs) {
      if (!std::isnan(run.size)) max_size = std::fmax(max_size, run.size);
      any_text = any_text || !run.text.empty();
    }
    if (zoom * max_size < 0.0F || !any_text) continue;
    const float theta = item.rotation;
    const float sin = std::sin(theta);
    const float cos = std::cos(theta);
    // The camera's centre falls in the middle of the viewport: with centre 0, zoom 2 and a view of
    // 800 × 600, position (10, 20) lands at (420, 340).
    const std::array<float, 2> origin{(item.position.x - camera.center.x) * zoom + camera.viewport.x / 2.0F,
                                      (item.position.y - camera.center.y) * zoom + camera.viewport.y / 2.0F};
    // The view's corners are turned back into the text's frame and bounded by a box. With a
    // quarter turn and the origin at (0, 0), a view of 800 × 600 becomes x 0 to 600 and y -800 to
    // 0. At slanted angles the box is larger than the view, so it may keep too much but cuts
    // nothing seen.
    std::array<float, 4> visible{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [cx, cy] : {std::pair{0.0F, 0.0F}, std::pair{camera.viewport.x, 0.0F},
                                 std::pair{0.0F, camera.viewport.y}, std::pair{camera.viewport.x, camera.viewport.y}}) {
      const float dx = cx - origin[0];
      const float dy = cy - origin[1];
      const float x = cos * dx + sin * dy;
      const float y = cos * dy - sin * dx;
      visible = {std::fmin(visible[0], x), std::fmin(visible[1], y), std::fmax(visible[2], x),
                 std::fmax(visible[3], y)};
    }
    visible = {visible[0] - 1.0F, visible[1] - 1.0F, visible[2] + 1.0F, visible[3] + 1.0F};
    const float s = shaping_scale(zoom, max_size);
    // A long text: only the lines around the view, placed where the whole
    // text puts them.
    const ShapedPart* part =
        part_in_view(shaper, item.layout, s, zoom, item.max_height, item.vertical_align, visible);
    const ShapedText& shaped = part != nullptr ? part->text : shaper.shape(ShapeRequest::scaled(request, s));
    const float height = part != nullptr ? part->height : shaped.height;
    const float down = part != nullptr ? part->offset : 0.0F;
    const float r = zoom / s;
    float v = 0.0F;
    if (item.max_height) {
      // `height` is the whole text's even for a part, so the alignment doesn't depend on which
      // lines were shaped. Text taller than its box starts at the top.
      v = std::fmax(zoom * *item.max_height - r * height, 0.0F);
      if (item.vertical_align == 1) v /= 2.0F;
      if (item.vertical_align == 0) v = 0.0F;
    }
    // Adding the origin's fraction to the pen makes the snapping below follow the screen's pixels.
    // Rotated text has no common grid with the screen, so it takes none.
    const std::array<float, 2> fraction =
        theta == 0.0F ? std::array<float, 2>{origin[0] - std::floor(origin[0]), origin[1] - std::floor(origin[1])}
                      : std::array<float, 2>{0.0F, 0.0F};
    for (const ShapedGlyph& glyph : shaped.glyphs) {
      const float pen_x = r * glyph.x + fraction[0];
      // Baselines are rounded to whole pixels, whereas the horizontal pen keeps its quarter steps.
      const float pen_y = nearest(r * (glyph.baseline + down) + v + fraction[1]);
      const float size = r * glyph.key.size();
      // Far from the view: a long text's glyphs there cost no outline, no
      // tile and no memory. No outline reaches further than this from its
      // pen; the tiles below cut to the exact view.
      const float reach = kOutlineReachEm * size + r * std::fabs(glyph.advance);
      if (pen_x + reach < visible[0] || pen_x - reach > visible[2] || pen_y + reach < visible[1] ||
          pen_y - reach > visible[3]) {
        continue;
      }
      const auto [ix, x_bin] = florn::text::quarter_bin(pen_x);
      const auto [iy, y_bin] = florn::text::quarter_bin(pen_y);
      GlyphKey key = glyph.key;
      // The key takes the exact size on screen, so outlines and masks are made for this zoom and
      // not stretched from the shaping size.
      key.size_bits = std::bit_cast<std::uint32_t>(size);
      key.x_bin = x_bin;
      key.y_bin = y_bin;
      const GlyphKey okey = outline_key(key);
      if (used.insert(okey).second && !outlines_.contains(okey)) missing.push_back(okey);
      std::array<float, 4> color{0.0F, 0.0F, 0.0F, 0.0F};
      const std::size_t run = part != nullptr && glyph.run < part->runs.size() ? part->runs[glyph.run] : glyph.run;
      // With fewer colours than runs, the last colour serves the remaining runs; with none, the
      // colour stays all zero.
      if (!item.span_colors.empty()) color = item.span_colors[std::min(run, item.span_colors.size() - 1)];
      draws[i].push_back(GlyphDraw{visible, color, ix, iy, fraction, origin, cos, sin, key});
    }
  }

  std::size_t glyph_count = 0;
  for (const std::vector<GlyphDraw>& d : draws) glyph_count += d.size();

  // P4: outlines.
  std::sort(missing.begin(), missing.end(), outline_order);
  // Outlines are matched to `missing` by index, so its order must not change between here and the
  // loop.
  const auto outlines = shaper.glyph_outlines(missing);
  for (std::size_t k = 0; k < missing.size(); ++k) {
    OutlineEntry entry;
    entry.outline = outlines[k].commands;
    std::copy(outlines[k].bounds, outlines[k].bounds + 4, entry.bounds);
    outlines_.insert_or_assign(missing[k], std::move(entry));
  }

  // P5: tiles.
  const std::uint32_t side = atlas_.side();
  const std::uint32_t t = tile_side(side);
  std::vector<TileRequest> requests;
  requests.reserve(glyph_count);
  std::vector<AtlasRect> tiles;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto first = static_cast<std::uint32_t>(requests.size());
    for (const GlyphDraw& d : draws[i]) {
      auto it = outlines_.find(outline_key(d.key));
      // A glyph without an outline takes no tile and no quad.
      if (it == outlines_.end() || !it->second.outline) continue;
      const GlyphPixelBox box = glyph_pixel_box(it->second.bounds, d.key);
      const std::uint32_t W = saturating_u32(box.width);
      const std::uint32_t H = saturating_u32(box.height);
      if (W == 0 || H == 0) continue;
      // The fraction comes off again because `origin` already contains it. With origin 420.3, pen
      // 10 and box left 1, this is 10.7, and the quad starts at pixel 431 exactly. Vertically the
      // box's top is measured upwards, hence the minus.
      const float bx = static_cast<float>(d.ix) + box.left - d.fraction[0];
      const float by = static_cast<float>(d.iy) - box.top - d.fraction[1];
      const float lo_x = std::fmax(d.visible[0] - bx, 0.0F);
      const float lo_y = std::fmax(d.visible[1] - by, 0.0F);
      const float hi_x = std::fmin(d.visible[2] - bx, static_cast<float>(W));
      const float hi_y = std::fmin(d.visible[3] - by, static_cast<float>(H));
      // Written as negations so that a NaN edge is dropped along with an empty range.
      if (!(hi_x > lo_x) || !(hi_y > lo_y)) continue;
      visible_tiles(W, H, {lo_x, lo_y}, {hi_x, hi_y}, t, tiles);
      for (const AtlasRect& tile : tiles) {
        TileRequest req;
        req.instance.placement = {d.origin[0], d.origin[1], bx + static_cast<float>(tile.x),
                                  by + static_cast<float>(tile.y)};
        req.instance.shape = {static_cast<float>(tile.width), static_cast<float>(tile.height), d.cos, d.sin};
        req.instance.color = d.color;
        req.key = TileKey{tile.x, tile.y, tile.width, tile.height, 0, d.key};
        requests.push_back(req);
      }
    }
    item_ranges_.emplace_back(first, static_cast<std::uint32_t>(requests.size()));
  }

  // P6: trim the outline cache.
  std::erase_if(outlines_, [&](const auto& entry) { return !used.contains(entry.first); });

  // P7: budget and mask shift.
  std::vector<TileKey> unique;
  {
    std::unordered_set<TileKey, TileKeyHash> seen;
    seen.reserve(requests.size());
    for (const TileRequest& req : requests) {
      if (seen.insert(req.key).second) unique.push_back(req.key);
    }
  }
  // All tiles share one shift, and it is part of their keys, so when it changes no mask made at
  // the old shift is found again.
  const std::uint32_t shift = mask_shift(unique, texel_budget_);
  last_shift_ = shift;
  for (TileKey& key : unique) key.shift = shift;
  for (TileRequest& req : requests) req.key.shift = shift;
  // Tallest first, then widest: a shelf keeps the height of its first mask, so the later, lower
  // ones can fill the room beside it.
  std::stable_sort(unique.begin(), unique.end(), [](const TileKey& a, const TileKey& b) {
    return std::tie(b.height, b.width) < std::tie(a.height, a.width);
  });
  const std::uint64_t budget = std::max<std::uint64_t>(texel_budget_, 9 * unique.size());

  // P8: atlas update.
  std::vector<bool> freed(atlas_.pages().size(), false);
  // The flags still tell what the previous run used. Pages it left unused are emptied here, and
  // then the flags are built anew for this frame.
  for (std::size_t p = 0; p < std::min(atlas_.pages().size(), atlas_.used().size()); ++p) {
    if (atlas_.used()[p]) continue;
    atlas_.pages()[p].reset();
    freed[p] = true;
  }
  std::fill(atlas_.used().begin(), atlas_.used().end(), false);
  // Masks on an emptied page must be forgotten with it, as their space is about to be given to
  // others.
  std::erase_if(placements_, [&](const auto& entry) {
    return entry.second.page < freed.size() && freed[entry.second.page];
  });
  // Placing on a copy leaves the atlas untouched while the page count is still open. Tiles that
  // already have a mask only mark their page as used.
  GlyphAtlas trial = atlas_;
  std::vector<std::pair<TileKey, AtlasPlacement>> placed;
  for (const TileKey& key : unique) {
    if (auto it = placements_.find(key); it != placements_.end()) {
      trial.used()[it->second.page] = true;
      continue;
    }
    placed.emplace_back(key, trial.place_glyph(key.width, key.height, key.shift));
  }
  const double side2 = static_cast<double>(side) * static_cast<double>(side);
  // Allows about four times the budget plus two pages: with side 2048 and a budget of 4194304
  // texels, that is 4 + 2 = 6.
  const auto page_limit = static_cast<std::size_t>(std::ceil(4.0 * static_cast<double>(budget) / side2)) + 2;
  if (trial.pages().size() > page_limit) {
    // Too scattered: everything is packed again from empty pages. All placements are dropped, so
    // each tile of the frame is rasterised again.
    trial = GlyphAtlas(side);
    placements_.clear();
    placed.clear();
    for (const TileKey& key : unique) placed.emplace_back(key, trial.place_glyph(key.width, key.height, key.shift));
  }
  atlas_ = std::move(trial);

  // P9: rasterisation.
  struct Cell {
    AtlasPlacement placement;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Cell> cells;
  for (const auto& [key, placement] : placed) {
    // The lookup can't fail: the key comes from a tile of this frame, and the trimming above kept
    // the outlines the frame uses.
    const OutlineEntry& entry = outlines_.at(outline_key(key.glyph));
    const GlyphPixelBox box = glyph_pixel_box(entry.bounds, key.glyph);
    TileMapping mapping;
    // The glyph moved by (dx, dy): its tile edges in outline coordinates.
    mapping.origin_x = box.left + static_cast<float>(key.tile_x) - box.dx;
    mapping.origin_y = box.top - static_cast<float>(key.tile_y) - box.dy;
    mapping.mask_width = placement.width;
    mapping.mask_height = placement.height;
    // Taken from the placed size and not from the shift, since rounding up and shrinking change
    // the ratio: 999 pixels in 500 texels is 0.5005.
    mapping.scale_x = static_cast<float>(placement.width) / static_cast<float>(key.width);
    mapping.scale_y = static_cast<float>(placement.height) / static_cast<float>(key.height);
    cells.push_back(Cell{placement, rasterize_tile(shaper.font_system().database().library(), *entry.outline, mapping)});
    placements_.insert_or_assign(key, placement);
  }

  // P10: upload, merging neighbouring cells of one shelf row.
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    return std::tie(a.placement.page, a.placement.y, a.placement.x) < std::tie(b.placement.page, b.placement.y, b.placement.x);
  });
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t j = i + 1;
    std::uint64_t area = std::uint64_t{cells[i].placement.width + 2} * (cells[i].placement.height + 2);
    std::uint32_t tallest = cells[i].placement.height;
    while (j < cells.size()) {
      const auto& prev = cells[j - 1].placement;
      const auto& next = cells[j].placement;
      // Masks whose cells touch start one cell width apart: a mask of width 10 at 1 is followed by
      // one at 13.
      if (next.page != prev.page || next.y != prev.y || next.x != prev.x + prev.width + 2) break;
      const std::uint64_t with = area + std::uint64_t{next.width + 2} * (next.height + 2);
      const std::uint64_t batch_width = next.x + next.width - cells[i].placement.x + 2;
      const std::uint64_t batch_height = std::max(tallest, next.height) + 2;
      // Merges only while the cells cover at least half of the joint rectangle. Masks of 10 × 20
      // and 10 × 4 have cells of 264 + 72 = 336 texels in 24 × 22 = 528, so they go together. With
      // 100 × 2 as the second it is 672 in 2508, and they stay apart.
      if (2 * with < batch_width * batch_height) break;
      area = with;
      tallest = std::max(tallest, next.height);
      ++j;
    }
    const AtlasPlacement& first = cells[i].placement;
    if (j == i + 1) {
      write_atlas_region(context, first.page, AtlasRect{first.x, first.y, first.width, first.height}, cells[i].bytes);
    } else {
      const auto& last = cells[j - 1].placement;
      const std::uint32_t bw = last.x + last.width - first.x + 2;
      const std::uint32_t bh = tallest + 2;
      // The space under lower cells is uploaded as zeros. That harms no other mask, because a
      // shelf holds a single row and the batch is no higher than the shelf.
      std::vector<std::uint8_t> batch(std::size_t{bw} * bh, 0);
      for (std::size_t k = i; k < j; ++k) {
        const auto& p = cells[k].placement;
        const std::uint32_t cw = p.width + 2;
        for (std::uint32_t row = 0; row < p.height + 2; ++row) {
          std::copy_n(cells[k].bytes.begin() + std::ptrdiff_t{row} * cw, cw,
                      batch.begin() + std::ptrdiff_t{row} * bw + (p.x - first.x));
        }
      }
      // The border is taken off because `write_atlas_region` adds it again.
      write_atlas_region(context, first.page, AtlasRect{first.x, first.y, bw - 2, bh - 2}, batch);
    }
    i = j;
  }

  // P11: instances.
  const float inv = 1.0F / static_cast<float>(side);
  for (const TileRequest& req : requests) {
    // By now each requested key was either placed earlier or inserted during rasterisation, so the
    // lookup succeeds.
    const AtlasPlacement& p = placements_.at(req.key);
    GlyphInstance instance = req.instance;
    // The uv rectangle leaves out the border: a mask at x 13 of width 10 spans 13 / 2048 to 23 /
    // 2048. The quad keeps the tile's full size, so a reduced mask is stretched back over it.
    instance.uv = {static_cast<float>(p.x) * inv, static_cast<float>(p.y) * inv,
                   static_cast<float>(p.x + p.width) * inv, static_cast<float>(p.y + p.height) * inv};
    instances_.push_back(instance);
    instance_pages_.push_back(p.page);
  }
}

}  // namespace florn::renderer::text
