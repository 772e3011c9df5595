#pragma once
// GlyphCache: once a frame, turns the draw list's text items into glyph
// quads for the text pass — shaped at screen resolution, cut into tiles of
// at most 1022 pixels, only the tiles that touch the viewport kept, one mask
// resolution chosen for the frame under a texel budget, new tiles placed in
// the glyph atlas, rasterised and uploaded. Keeps a memo of the last frame,
// the outlines of glyphs in use and the atlas placements of tiles.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/text/glyph_atlas.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {

struct GlyphInstance {
  std::array<float, 4> placement{};  // run origin; tile corner relative to it (run frame)
  std::array<float, 4> shape{};      // tile size; cos, sin of the rotation
  std::array<float, 4> uv{};         // mask rectangle in the page, 0 … 1
  std::array<float, 4> color{};      // sRGB-encoded, alpha × opacity

  friend bool operator==(const GlyphInstance&, const GlyphInstance&) = default;
};
static_assert(sizeof(GlyphInstance) == 64);

// One atlas page on the GPU.
struct AtlasPage {
  gpu::Texture texture;
  gpu::BindGroup bind_group;
};

// Zeroed atlas pages made ahead of the frame that first needs them, shared
// by the text renderers of one window. A driver that backs a new texture
// with memory on its first write (lavapipe does) then pays for that memory
// while the device is otherwise idle, not inside the frame that first
// draws text through a renderer with no page yet.
class AtlasPageSpares {
 public:
  // Adds pages of `side` until `count` are kept, each zeroed by a
  // submission on `queue` now.
  void make(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t side, std::size_t count);
  // A kept page of `side`, which is then no longer kept; none when there is
  // none of that side.
  [[nodiscard]] std::optional<gpu::Texture> take(std::uint32_t side);
  // The kept pages go.
  void release() { pages_.clear(); }
  [[nodiscard]] std::size_t size() const { return pages_.size(); }

 private:
  std::vector<gpu::Texture> pages_;
};

// The texture of one atlas page of `side`.
[[nodiscard]] gpu::TextureDescriptor atlas_page_descriptor(std::uint32_t side);

// What the text renderer lends the glyph cache for one prepare.
struct AtlasPageContext {
  std::vector<AtlasPage>& pages;
  const gpu::Device& device;
  const gpu::BindGroupLayout& layout;
  const gpu::Buffer& uniform;
  const gpu::Sampler& sampler;
  std::uint32_t side = GlyphAtlas::default_side;
  const UploadTarget& upload;
  // Where a missing page is taken from before one is made.
  AtlasPageSpares* spares = nullptr;
};

// Creates the missing pages up to `page` (taking spares first), then writes the padded cell
// ((width + 2) × (height + 2) bytes) around the mask rectangle.
void write_atlas_region(AtlasPageContext& context, std::size_t page, const AtlasRect& mask,
                        std::span<const std::uint8_t> cell);

struct TileKey {
  std::uint32_t tile_x = 0;
  std::uint32_t tile_y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t shift = 0;
  GlyphKey glyph;

  friend bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
  std::size_t operator()(const TileKey& key) const noexcept;
};

// The tile side of a page side: min(side / 2 − 2, 1022), 1 below 6.
[[nodiscard]] std::uint32_t tile_side(std::uint32_t page_side);
// The scale a text item is shaped at so its largest run gets a whole pixel
// size of at least 1; the zoom itself when either is not a positive number.
[[nodiscard]] float shaping_scale(float zoom, float max_size);
// The smallest mask shift whose padded masks of the tiles fit the budget
// (raised to 9 texels a tile).
[[nodiscard]] std::uint32_t mask_shift(std::span<const TileKey> unique, std::uint64_t budget);
// The tiles (x, y, width, height, within a W × H glyph box, tiles of side
// `tile`) that the visible part [lo, hi) of the box touches, row by row,
// in place of what `out` held (a buffer kept across glyphs).
void visible_tiles(std::uint32_t box_width, std::uint32_t box_height, std::array<float, 2> lo,
                   std::array<float, 2> hi, std::uint32_t tile, std::vector<AtlasRect>& out);
// v rounded with halves away from zero.
[[nodiscard]] float nearest(float v);

class GlyphCache {
 public:
  static constexpr std::uint64_t default_texel_budget = 16777216;

  struct OutlineEntry {
    std::shared_ptr<const std::vector<OutlineCommand>> outline;
    float bounds[4] = {0, 0, 0, 0};
  };

  explicit GlyphCache(std::uint32_t side = GlyphAtlas::default_side) : atlas_(side) {}

  // Prepares the frame's quads; returns at once when items, camera and
  // budget are those of the last prepare.
  void prepare(Shaper& shaper, const camera::Camera2d& camera, std::span<const scene_draw::TextDraw> items,
               AtlasPageContext& context);

  [[nodiscard]] const std::vector<GlyphInstance>& instances() const { return instances_; }
  [[nodiscard]] const std::vector<std::size_t>& instance_pages() const { return instance_pages_; }
  [[nodiscard]] const std::vector<std::pair<std::uint32_t, std::uint32_t>>& item_ranges() const {
    return item_ranges_;
  }
  [[nodiscard]] const GlyphAtlas& atlas() const { return atlas_; }
  [[nodiscard]] std::uint64_t texel_budget() const { return texel_budget_; }
  void set_texel_budget(std::uint64_t budget) { texel_budget_ = budget; }
  [[nodiscard]] std::size_t outline_cache_size() const { return outlines_.size(); }
  [[nodiscard]] std::uint64_t prepares_run() const { return prepares_run_; }
  // The shift chosen by the last prepare that ran.
  [[nodiscard]] std::uint32_t last_shift() const { return last_shift_; }

 private:
  struct Memo {
    std::vector<scene_draw::TextDraw> items;
    std::array<float, 5> camera{};
    std::uint64_t budget = 0;
  };

  // The lines of a long text around the view, shaped on their own: lines
  // [first, end) of the text shaped at `scale`, their glyphs' runs given
  // back as the text's own (`runs`), and the pitch down to the first line.
  struct ShapedPart {
    std::shared_ptr<const ShapeRequest> source;
    float scale = 0.0F;
    std::size_t first = 0;
    std::size_t end = 0;
    ShapedText text;
    std::vector<std::size_t> runs;
    float offset = 0.0F;
    // The whole text's height at `scale`.
    float height = 0.0F;
  };
  // The part of `request` around what `visible` (run space) shows, when
  // its text is long enough to be shaped in parts; none to shape it whole.
  const ShapedPart* part_in_view(Shaper& shaper, const std::shared_ptr<const ShapeRequest>& request, float scale,
                                 float zoom, const std::optional<float>& max_height, std::uint8_t vertical_align,
                                 const std::array<float, 4>& visible);

  std::optional<Memo> memo_;
  // The parts of long texts shaped last, newest last.
  std::vector<ShapedPart> parts_;
  std::unordered_map<GlyphKey, OutlineEntry, florn::text::GlyphKeyHash> outlines_;
  std::unordered_map<TileKey, AtlasPlacement, TileKeyHash> placements_;
  std::vector<GlyphInstance> instances_;
  std::vector<std::size_t> instance_pages_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> item_ranges_;
  GlyphAtlas atlas_;
  std::uint64_t texel_budget_ = default_texel_budget;
  std::uint64_t prepares_run_ = 0;
  std::uint32_t last_shift_ = 0;
};

}  // namespace florn::renderer::text
