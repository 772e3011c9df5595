/*
 * Decides which 256-pixel tiles of the zoomed canvas a frame needs and keeps the book on those
 * already cached. A frame starts with begin_frame, which advances the counter that damage ages and
 * last-use stamps are measured against; record_motion then supplies the zoom steadiness and pan
 * that plan reads. Edits reach the cache in two ways: invalidation removes tiles, while damage
 * makes needs_render refuse a region for a few frames. Memory is counted at a flat size per tile,
 * so whatever adds or drops a tile has to keep that count in step.
 */
#include "renderer/core/tiles/canvas_tiles.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "protocol/lookups/editor_lookups.hpp"

namespace florn::renderer {

namespace tiles_detail {

// Clamps before the cast because converting an out-of-range double to an integer is undefined; NaN
// passes through clamp unchanged, so it is turned into 0 first.
std::int32_t to_i32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

// The comparisons are inclusive: rectangles that merely share an edge or a corner overlap.
bool overlaps(const scene_draw::Rect& a, const scene_draw::Rect& b) {
  return a.min_x <= b.max_x && a.min_y <= b.max_y && b.min_x <= a.max_x && b.min_y <= a.max_y;
}

// Ascending by `distance` as a total order of doubles, then by key.
template <typename T, typename Key>
void stable_sort_by(std::vector<T>& items, const std::vector<double>& distance, Key key) {
  // Sorts indices rather than items, since `distance` runs parallel to the unsorted `items` and
  // must keep matching it during the sort.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // A plain < on doubles breaks the sort's ordering rules once a NaN appears. strong_order also
    // ranks -0.0 before +0.0, so zeros of different sign never reach the key comparison.
    const std::strong_ordering by_distance = std::strong_order(distance[a], distance[b]);
    if (by_distance != 0) return by_distance < 0;
    return key(items[a]) < key(items[b]);
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

}  // namespace tiles_detail

// ---------------------------------------------------------------- keys

TileKey TileKey::at(float zoom, std::int32_t tx, std::int32_t ty) {
  return TileKey{std::bit_cast<std::uint32_t>(zoom), tx, ty};
}

float TileKey::zoom() const { return std::bit_cast<float>(zoom_bits); }

scene_draw::Rect TileKey::scene_rect() const {
  // Works in double and narrows only the finished corners. At zoom 2 the step is 128, so tile (1,
  // 0) covers x 128 to 256 and y 0 to 128. Adding 1.0 rather than 1 avoids integer overflow at the
  // highest column.
  const double step = double{kTileSize} / double{zoom()};
  return {static_cast<float>(tx * step), static_cast<float>(ty * step), static_cast<float>((tx + 1.0) * step),
          static_cast<float>((ty + 1.0) * step)};
}

void TileKey::feed_hash(base::SipHasher13& hasher) const {
  hasher.write_u32(zoom_bits);
  hasher.write_u32(static_cast<std::uint32_t>(tx));
  hasher.write_u32(static_cast<std::uint32_t>(ty));
}

// ---------------------------------------------------------------- list walks

void collect_note_runs(const scene_draw::DrawList& list, std::vector<scene_draw::NoteDraw>& out) {
  // `out` is shared through the recursion, so a note found in a nested layer is also checked
  // against those of its parents. The search is linear and keeps first-seen order.
  for (const scene_draw::NoteDraw& note : list.notes) {
    if (std::find(out.begin(), out.end(), note) == out.end()) out.push_back(note);
  }
  for (const scene_draw::LayerDraw& layer : list.layers) collect_note_runs(*layer.content, out);
}

// Both refused cases depend on the pixels underneath the layer, which a tile drawn on its own does
// not have.
bool layer_is_cacheable(const scene_draw::LayerDraw& layer) {
  if (layer.blend_mode != 0) return false;
  const bool background_blur = std::any_of(layer.effects.begin(), layer.effects.end(), [](const auto& effect) {
    return effect.kind == scene_draw::EffectRecord::BackgroundBlur && (effect.enabled & 1) != 0;
  });
  if (background_blur) return false;
  const std::vector<scene_draw::LayerDraw>& nested = layer.content->layers;
  return std::all_of(nested.begin(), nested.end(), layer_is_cacheable);
}

// ---------------------------------------------------------------- planning

std::optional<TilePlan> CanvasTiles::plan(const camera::Camera2d& camera) const {
  if (!auto_on_) return std::nullopt;
  const float zoom = camera.zoom;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(zoom);
  if (!zoom_steady_) {
    // While the zoom is changing, one cached tile with exactly these bits is enough, wherever it
    // lies; without it a passing zoom level gets no plan.
    const bool cached = std::any_of(tiles_.begin(), tiles_.end(),
                                    [&](const auto& entry) { return entry.first.zoom_bits == bits; });
    if (!cached) return std::nullopt;
  }
  const double size_x = camera.viewport.x;
  const double size_y = camera.viewport.y;
  // Rounds the viewport's top-left corner to a whole zoomed pixel so that tile texels line up with
  // screen pixels. A centre of 310.5 in a 600-wide viewport at zoom 1 gives 10.5, hence 11.
  const double ox = std::round(double{camera.center.x} * zoom - size_x / 2);
  const double oy = std::round(double{camera.center.y} * zoom - size_y / 2);
  const std::int64_t tx0 = tiles_detail::to_i32(std::floor(ox / kTileSize));
  const std::int64_t ty0 = tiles_detail::to_i32(std::floor(oy / kTileSize));
  // The small subtraction keeps the far edge exclusive: from origin 0 a width of 512 ends at
  // 511.999999, in column 1 and not 2.
  const std::int64_t tx1 = tiles_detail::to_i32(std::floor((ox + size_x - 0.000001) / kTileSize));
  const std::int64_t ty1 = tiles_detail::to_i32(std::floor((oy + size_y - 0.000001) / kTileSize));

  TilePlan plan;
  plan.zoom = zoom;
  std::vector<double> distance;
  // The 64-bit counters can step past the int32 limits, which the loop end and the one-tile border
  // below both need.
  for (std::int64_t ty = ty0; ty <= ty1; ++ty) {
    for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
      VisibleTile tile;
      tile.key = TileKey{bits, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
      tile.x0 = double(tx) * kTileSize - ox;
      tile.y0 = double(ty) * kTileSize - oy;
      tile.x1 = tile.x0 + kTileSize;
      tile.y1 = tile.y0 + kTileSize;
      const double dx = (tile.x0 + tile.x1) / 2 - size_x / 2;
      const double dy = (tile.y0 + tile.y1) / 2 - size_y / 2;
      // The squared distance between the tile's and the viewport's middle orders the same way as
      // the real one.
      distance.push_back(dx * dx + dy * dy);
      plan.visible.push_back(tile);
    }
  }
  tiles_detail::stable_sort_by(plan.visible, distance, [](const VisibleTile& t) { return t.key; });

  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  const double mid_x = double(tx0 + tx1) / 2;
  const double mid_y = double(ty0 + ty1) / 2;
  std::vector<double> score;
  for (std::int64_t ty = ty0 - 1; ty <= ty1 + 1; ++ty) {
    for (std::int64_t tx = tx0 - 1; tx <= tx1 + 1; ++tx) {
      const bool inside = tx >= tx0 && tx <= tx1 && ty >= ty0 && ty <= ty1;
      if (inside || tx < lo || tx > hi || ty < lo || ty > hi) continue;
      plan.ring.push_back(TileKey{bits, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)});
      // The negated projection onto the pan makes tiles ahead sort first. For columns 0 to 2 and a
      // pan of (10, 0), column 3 scores -20 and column -1 scores 20.
      score.push_back(-((double(tx) - mid_x) * pan_.x + (double(ty) - mid_y) * pan_.y));
    }
  }
  tiles_detail::stable_sort_by(plan.ring, score, [](const TileKey& key) { return key; });

  // Derived from the rounded origin, so drawing with this camera matches the tile positions above.
  plan.snapped.center = {static_cast<float>((ox + size_x / 2) / zoom), static_cast<float>((oy + size_y / 2) / zoom)};
  plan.snapped.viewport = camera.viewport;
  plan.snapped.zoom = zoom;
  return plan;
}

bool CanvasTiles::is_hot(const TileKey& key) const {
  const scene_draw::Rect tile = key.scene_rect();
  return std::any_of(damage_.begin(), damage_.end(), [&](const TileDamage& d) {
    // Damage is stamped with the current frame and the counter only grows, so the unsigned
    // difference cannot wrap. An edit in frame 5 is hot up to and including frame 8.
    return frame_ - d.frame <= kDamageFrames && tiles_detail::overlaps(d.rect, tile);
  });
}

bool CanvasTiles::needs_render(const TileKey& key) const {
  if (tiles_.contains(key) || live_.contains(key)) return false;
  return !is_hot(key);
}

// ---------------------------------------------------------------- frames

void CanvasTiles::begin_frame(std::uint64_t generation) {
  frame_ += 1;
  pending_ = 0;
  pending_plan_.reset();
  std::erase_if(damage_, [&](const TileDamage& d) { return frame_ - d.frame > kDamageFrames; });
  if (generation != generation_) {
    generation_ = generation;
    clear();
  }
}

void CanvasTiles::record_motion(const camera::Camera2d& camera) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(camera.zoom);
  // Compares before the stored bits are overwritten; the first call has nothing to compare with
  // and counts as unsteady.
  zoom_steady_ = last_zoom_seen_ && last_zoom_bits_ == bits;
  last_zoom_seen_ = true;
  last_zoom_bits_ = bits;
  pan_ = last_centre_seen_ ? base::Vec2{camera.center.x - last_centre_.x, camera.center.y - last_centre_.y}
                           : base::Vec2{};
  last_centre_seen_ = true;
  last_centre_ = camera.center;
}

// The gap between the two limits keeps a count that hovers around one of them from toggling tiling
// back and forth.
void CanvasTiles::switch_by_drawn_nodes(std::uint64_t drawn) {
  if (drawn > kOnAbove) auto_on_ = true;
  if (drawn <= kOffAtMost) auto_on_ = false;
}

void CanvasTiles::invalidate_assets(const std::set<domain::AssetId>& assets) {
  if (assets.empty()) return;
  std::vector<TileKey> doomed;
  for (const auto& [key, tile] : tiles_) {
    if (std::ranges::any_of(tile.assets, [&](const domain::AssetId& a) { return assets.contains(a); })) {
      doomed.push_back(key);
    }
  }
  // Removal waits until the walk is over, because erasing inside the range-for would invalidate
  // its iterator.
  for (const TileKey& key : doomed) remove(key);
}

void CanvasTiles::invalidate(const TileInvalidation& what) {
  switch (what.kind) {
    case TileInvalidation::Kind::Nothing:
      return;
    case TileInvalidation::Kind::All:
      tiles_.clear();
      live_.clear();
      bytes_ = 0;
      // With the damage gone too, no tile is held back after this. Unlike clear(), the fill
      // targets stay.
      damage_.clear();
      return;
    case TileInvalidation::Kind::Rects: {
      std::vector<protocol::DirtyRect> dirty;
      dirty.reserve(what.rects.size());
      for (const scene_draw::Rect& r : what.rects) dirty.push_back({r.min_x, r.min_y, r.max_x, r.max_y});
      const auto hit = [&](const TileKey& key) {
        return protocol::canvas_tile_touched(protocol::CanvasTileKey{key.zoom(), key.tx, key.ty}, dirty);
      };
      std::vector<TileKey> doomed;
      for (const auto& [key, tile] : tiles_) {
        if (hit(key)) doomed.push_back(key);
      }
      for (const TileKey& key : doomed) remove(key);
      std::erase_if(live_, hit);
      return;
    }
  }
  std::unreachable();
}

void CanvasTiles::add_damage(const std::vector<scene_draw::Rect>& rects) {
  for (const scene_draw::Rect& rect : rects) damage_.push_back({rect, frame_});
}

// ---------------------------------------------------------------- memory

std::optional<TileKey> CanvasTiles::oldest_from_earlier_frames() const {
  std::optional<std::pair<std::uint64_t, TileKey>> oldest;
  for (const auto& [key, tile] : tiles_) {
    if (tile.last_used >= frame_) continue;
    const std::pair<std::uint64_t, TileKey> candidate{tile.last_used, key};
    // Comparing pairs makes the choice independent of the hash map's iteration order.
    if (!oldest || candidate < *oldest) oldest = candidate;
  }
  if (!oldest) return std::nullopt;
  return oldest->second;
}

void CanvasTiles::evict() {
  std::vector<TileKey> incomplete;
  for (const auto& [key, tile] : tiles_) {
    if (!tile.complete) incomplete.push_back(key);
  }
  for (const TileKey& key : incomplete) remove(key);
  while (bytes_ > kByteBudget) {
    const std::optional<TileKey> oldest = oldest_from_earlier_frames();
    // Stops over budget when every remaining tile was used in this frame.
    if (!oldest) return;
    remove(*oldest);
  }
}

void CanvasTiles::remove(const TileKey& key) {
  if (tiles_.erase(key) == 0) return;
  bytes_ -= std::min(bytes_, kTileBytes);
}

void CanvasTiles::clear() {
  tiles_.clear();
  live_.clear();
  bytes_ = 0;
  fill_msaa_ = {};
  fill_stencil_ = {};
  fill_msaa_view_ = {};
  fill_stencil_view_ = {};
  // The state must not promise targets that were just released; the pipeline itself is kept.
  if (state_ == State::FillTargetsReady) state_ = State::PipelineReady;
}

void CanvasTiles::adopt(const TileKey& key, CachedTile tile) {
  // Removing first takes back the old entry's bytes, so a replacement is not counted twice.
  remove(key);
  tiles_.insert_or_assign(key, std::move(tile));
  bytes_ += kTileBytes;
}

void CanvasTiles::touch(const TileKey& key) {
  if (auto found = tiles_.find(key); found != tiles_.end()) found->second.last_used = frame_;
}

}  // namespace florn::renderer
