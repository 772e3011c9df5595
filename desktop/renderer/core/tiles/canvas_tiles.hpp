#pragma once
// `CanvasTiles`: the cache of pre-rendered 256-pixel squares of the 2D
// canvas that large scenes are composited from. A camera maps to tiles
// (`plan`), scene edits invalidate tiles and leave damage that keeps fresh
// edits drawn live for a few frames, `ensure` renders missing tiles under a
// per-call budget, and `evict` keeps the textures within 64 MiB. Start with
// `CanvasTiles::plan` and `CanvasTiles::ensure`.

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/hash/siphash.hpp"
#include "domain/scene/asset_id.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer {

inline constexpr std::uint32_t kTileSize = 256;
inline constexpr std::uint64_t kTileBytes = std::uint64_t{kTileSize} * kTileSize * 4;

// One tile: the zoom's bit pattern, then column and row in zoomed scene
// space (one unit a device pixel), anchored at the scene origin.
struct TileKey {
  std::uint32_t zoom_bits = 0;
  std::int32_t tx = 0;
  std::int32_t ty = 0;

  static TileKey at(float zoom, std::int32_t tx, std::int32_t ty);
  [[nodiscard]] float zoom() const;
  // The scene rectangle the tile covers (f32 corners of tx × (256 / z)).
  [[nodiscard]] scene_draw::Rect scene_rect() const;

  void feed_hash(base::SipHasher13& hasher) const;
  friend bool operator==(const TileKey&, const TileKey&) = default;
  friend std::strong_ordering operator<=>(const TileKey&, const TileKey&) = default;
};

struct CachedTile {
  std::vector<domain::AssetId> assets;            // ascending
  std::vector<scene_draw::NoteDraw> note_runs;    // each once
  gpu::Texture texture;                           // "canvas tile"
  gpu::BindGroup bind_group;                      // "canvas tile": its view and the tile sampler
  std::uint64_t last_used = 0;
  std::uint64_t cost = 0;  // drawn nodes of the tile's list
  bool complete = false;   // no scene texture was missing while it was drawn
};

struct VisibleTile {
  TileKey key;
  // Viewport pixels, x1 = x0 + 256, y1 = y0 + 256.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TilePlan {
  std::vector<VisibleTile> visible;  // nearest to the viewport's middle first
  std::vector<TileKey> ring;         // bordering tiles, those ahead of the pan first
  float zoom = 1.0F;
  camera::Camera2d snapped;          // the camera moved onto whole zoomed pixels
};

// What a scene change does to the tiles: nothing, everything, or the tiles
// touching the rectangles (scene units).
struct TileInvalidation {
  enum class Kind : std::uint8_t { Nothing, All, Rects };
  Kind kind = Kind::Nothing;
  std::vector<scene_draw::Rect> rects;

  static TileInvalidation nothing() { return {}; }
  static TileInvalidation all() { return {Kind::All, {}}; }
  static TileInvalidation of(std::vector<scene_draw::Rect> rects) { return {Kind::Rects, std::move(rects)}; }
};

struct TileDamage {
  scene_draw::Rect rect;
  std::uint64_t frame = 0;  // the tile frame in which the region changed
};

// What tile rendering needs from the frame that calls it: the device and
// colour format, the scene's finished list for a camera, and the drawing of
// a list into the shared fill targets with its offscreen work first.
class TileSource {
 public:
  virtual ~TileSource() = default;
  [[nodiscard]] virtual const gpu::Device& device() const = 0;
  [[nodiscard]] virtual gpu::TextureFormat format() const = 0;
  // Collected for `camera`, finished and with the theme's note cards.
  [[nodiscard]] virtual scene_draw::DrawList collect(const camera::Camera2d& camera) = 0;
  // Renders what the list needs offscreen, then draws it into `colour` and
  // `stencil` (cleared first) resolving into `resolve`; flushes when due.
  virtual void draw(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                    const gpu::TextureView& colour, const gpu::TextureView& stencil,
                    const gpu::TextureView& resolve) = 0;
  // The scene-texture cache's missing-texture count so far this frame.
  [[nodiscard]] virtual std::uint64_t missing_textures() const = 0;
  // Adds the asset id of every image `list` draws at `zoom`: its layers'
  // and those of the scenes it instances.
  virtual void collect_assets(const scene_draw::DrawList& list, float zoom, std::set<domain::AssetId>& out) const = 0;
};

// Appends each note run of `list` and of its layers' lists (recursively)
// that is not already in `out`.
void collect_note_runs(const scene_draw::DrawList& list, std::vector<scene_draw::NoteDraw>& out);
// Whether a layer can be baked into a tile: normal blending, no enabled
// background blur, and the same for every nested layer.
[[nodiscard]] bool layer_is_cacheable(const scene_draw::LayerDraw& layer);

class CanvasTiles {
 public:
  using Map = std::unordered_map<TileKey, CachedTile, base::KeyedHash<TileKey>>;

  enum class State : std::uint8_t { NoPipeline, PipelineReady, FillTargetsReady };

  static constexpr std::uint64_t kByteBudget = 67108864;
  static constexpr std::uint64_t kCostBudget = 4000;
  static constexpr std::uint64_t kTilesPerCall = 8;
  static constexpr std::uint64_t kDamageFrames = 3;
  static constexpr std::uint64_t kOnAbove = 3999;
  static constexpr std::uint64_t kOffAtMost = 1999;

  // ---------------------------------------------------------------- queries
  [[nodiscard]] const Map& tiles() const { return tiles_; }
  [[nodiscard]] const std::set<TileKey>& live() const { return live_; }
  [[nodiscard]] const std::vector<TileDamage>& damage() const { return damage_; }
  [[nodiscard]] std::uint64_t bytes() const { return bytes_; }
  [[nodiscard]] std::uint64_t frame() const { return frame_; }
  [[nodiscard]] std::uint64_t pending() const { return pending_; }
  [[nodiscard]] bool auto_on() const { return auto_on_; }
  [[nodiscard]] bool zoom_steady() const { return zoom_steady_; }
  [[nodiscard]] base::Vec2 pan() const { return pan_; }
  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const std::optional<TilePlan>& pending_plan() const { return pending_plan_; }
  // The answer for `camera`; none while tiling is off, or during a zoom
  // change to a zoom without cached tiles.
  [[nodiscard]] std::optional<TilePlan> plan(const camera::Camera2d& camera) const;
  // Missing, not live, and not edited in the last three frames.
  [[nodiscard]] bool needs_render(const TileKey& key) const;
  // Whether an entry of the damage list at most three frames old overlaps
  // the tile's exact scene rectangle.
  [[nodiscard]] bool is_hot(const TileKey& key) const;

  // --------------------------------------------------------------- mutators
  // Start of a frame: drops old damage and the pending plan; a changed
  // memory-pressure generation empties the cache.
  void begin_frame(std::uint64_t generation);
  // Remembers this frame's zoom and centre: whether the zoom is unchanged
  // and how far the centre moved.
  void record_motion(const camera::Camera2d& camera);
  // Switches tiling by a list's drawn-node count: on above 3999, off at
  // 1999 or fewer, unchanged between.
  void switch_by_drawn_nodes(std::uint64_t drawn);
  void set_auto_on(bool on) { auto_on_ = on; }
  void set_pending(std::uint64_t pending) { pending_ = pending; }
  void set_pending_plan(TilePlan plan) { pending_plan_ = std::move(plan); }
  std::optional<TilePlan> take_pending_plan() { return std::exchange(pending_plan_, std::nullopt); }
  // Motion of a frame that reuses its picture: zoom steady, no pan.
  void hold_still() {
    zoom_steady_ = true;
    pan_ = {};
  }
  void invalidate(const TileInvalidation& what);
  // Drops the tiles that draw one of `assets` (an image of theirs changed).
  void invalidate_assets(const std::set<domain::AssetId>& assets);
  // Appends damage stamped with the current frame.
  void add_damage(const std::vector<scene_draw::Rect>& rects);
  // Renders missing tiles of the plan: at most eight, about 4000 drawn
  // nodes (the first always), visible ones before the ring; ring tiles
  // never push the cache over its budget.
  void ensure(TileSource& source, const TilePlan& plan);
  // Drops incomplete tiles, then the least recently used ones from earlier
  // frames while over the byte budget.
  void evict();
  void remove(const TileKey& key);
  // Empties the cache and the live set and releases the fill targets.
  void clear();
  // Takes a tile as rendered under `key`, replacing any entry there.
  void adopt(const TileKey& key, CachedTile tile);
  // Marks a tile used in this frame.
  void touch(const TileKey& key);

  // The composite objects, made by `ensure`. The composite pipeline draws
  // a tile over the canvas background, the background pipeline the
  // background alone; both read the grid block of "tile grid".
  [[nodiscard]] const gpu::RenderPipeline& pipeline() const { return pipeline_; }
  [[nodiscard]] const gpu::RenderPipeline& background_pipeline() const { return background_pipeline_; }
  [[nodiscard]] const gpu::BindGroup& frame_bind_group() const { return frame_bind_group_; }
  [[nodiscard]] const gpu::Buffer& frame_uniform() const { return frame_uniform_; }
  [[nodiscard]] const gpu::Buffer& grid_uniform() const { return grid_uniform_; }
  [[nodiscard]] const gpu::Buffer& instance_buffer() const { return instances_; }
  [[nodiscard]] std::uint64_t instance_capacity() const { return instance_capacity_; }
  // Grows the instance buffer to the next power of two of `count`.
  void reserve_instances(const gpu::Device& device, std::uint64_t count);

 private:
  void make_pipeline(const gpu::Device& device, gpu::TextureFormat format);
  void make_fill_targets(const gpu::Device& device);
  // The tile with the smallest last use before this frame (lowest key on a
  // tie); none when every tile was used in this frame.
  [[nodiscard]] std::optional<TileKey> oldest_from_earlier_frames() const;
  [[nodiscard]] bool render_tile(TileSource& source, const TileKey& key);

  std::vector<TileDamage> damage_;
  std::optional<TilePlan> pending_plan_;
  bool last_zoom_seen_ = false;
  std::uint32_t last_zoom_bits_ = 0;
  std::uint64_t pending_ = 0;

  gpu::BindGroupLayout frame_layout_;
  gpu::BindGroupLayout tile_layout_;
  gpu::RenderPipeline pipeline_;
  gpu::RenderPipeline background_pipeline_;
  gpu::Sampler sampler_;
  gpu::Buffer frame_uniform_;
  gpu::Buffer grid_uniform_;
  gpu::BindGroup frame_bind_group_;
  gpu::Buffer instances_;
  std::uint64_t instance_capacity_ = 0;
  gpu::Texture fill_msaa_;
  gpu::Texture fill_stencil_;
  gpu::TextureView fill_msaa_view_;
  gpu::TextureView fill_stencil_view_;
  State state_ = State::NoPipeline;
  std::optional<gpu::TextureFormat> format_;

  Map tiles_;
  std::set<TileKey> live_;
  std::uint64_t bytes_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t generation_ = 0;
  base::Vec2 pan_;
  bool last_centre_seen_ = false;
  base::Vec2 last_centre_;
  bool auto_on_ = false;
  bool zoom_steady_ = false;
};

}  // namespace florn::renderer
