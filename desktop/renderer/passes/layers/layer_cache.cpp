/*
 * Decides whether an offscreen texture rendered earlier still shows what is wanted now. Each stamp
 * method looks up the copy stored for a node, compares it with the current description and either
 * returns the stored stamp or takes the next value of a shared miss counter and stores the new
 * description. A shadow record is first tried as a moved version of its stored copy. `Freshness`
 * converts between named fields and the four words that the texture cache keeps with a target. All
 * state is per thread, so no locking is involved, and stamps from two threads must not be
 * compared.
 */
#include "renderer/passes/layers/layer_cache.hpp"

#include <algorithm>
#include <cmath>

namespace florn::renderer {

namespace layer_cache_detail {

// Identity is tried first because comparing by value has to look through the lists. `distinct` is
// only ever raised, so the caller must start it at false, and it means something only when the
// whole comparison succeeds.
bool same_list(const base::Shared<scene_draw::DrawList>& a, const base::Shared<scene_draw::DrawList>& b,
               bool& distinct) {
  if (same_object(a, b)) return true;
  if (!scene_draw::display_list_eq(*a, *b)) return false;
  distinct = true;
  return true;
}

bool same_effect(const scene_draw::EffectRecord& a, const scene_draw::EffectRecord& b) {
  // Only the lowest bit of `enabled` counts, so values 1 and 3 are equal here.
  if (a.kind != b.kind || (a.enabled & 1) != (b.enabled & 1)) return false;
  switch (a.kind) {
    case scene_draw::EffectRecord::DropShadow:
    case scene_draw::EffectRecord::InnerShadow:
      return a.offset_x == b.offset_x && a.offset_y == b.offset_y && a.blur == b.blur && a.spread == b.spread &&
             a.color == b.color;
    case scene_draw::EffectRecord::LayerBlur:
    // Blurs keep their radius in `offset_x`; their other fields are ignored, so leftover values
    // there cause no new render.
    case scene_draw::EffectRecord::BackgroundBlur: return a.offset_x == b.offset_x;
  }
  // A kind outside the four never matches, which leads to a new stamp rather than a stale texture.
  return false;
}

// The comparison is exact, and a NaN in any entry makes it false even against itself.
bool same_affine(const base::Affine2& a, const base::Affine2& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

bool same_rect(const scene_draw::Rect& a, const scene_draw::Rect& b) {
  return a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x && a.max_y == b.max_y;
}

// Whether the stored copy describes the current layer; `distinct` tells that
// some shared list matched only by value.
bool same_layer(const scene_draw::LayerDraw& stored, const scene_draw::LayerDraw& current, bool& distinct) {
  // The cheap fields come first, so the lists are compared only when everything else agrees.
  if (!same_affine(stored.transform, current.transform) || stored.id != current.id ||
      !same_rect(stored.rect, current.rect) || stored.opacity != current.opacity ||
      stored.blend_mode != current.blend_mode || stored.reason != current.reason ||
      !effect_list_eq(stored.effects, current.effects)) {
    return false;
  }
  // Once presence agrees, the next line can dereference both masks after testing just one.
  if (stored.backdrop_mask.has_value() != current.backdrop_mask.has_value()) return false;
  if (stored.backdrop_mask && !same_list(*stored.backdrop_mask, *current.backdrop_mask, distinct)) return false;
  return same_list(stored.content, current.content, distinct);
}

bool same_shadow(const scene_draw::ShadowDraw& stored, const scene_draw::ShadowDraw& current, bool& distinct) {
  return same_affine(stored.transform, current.transform) && stored.id == current.id &&
         same_rect(stored.rect, current.rect) && effect_list_eq(stored.shadows, current.shadows) &&
         same_list(stored.content, current.content, distinct);
}

// Whether `current` is `stored` moved by `by`: the same node, effects and
// linear part, its rectangle and its content moved
// (each position within the rounding of the sum).
bool same_moved_shadow(const scene_draw::ShadowDraw& stored, const scene_draw::ShadowDraw& current, base::Vec2 by) {
  const base::Affine2& s = stored.transform;
  const base::Affine2& c = current.transform;
  // The linear part must match exactly because a scaled or rotated mask has other texels. The
  // translation is left out, since `by` is derived from it.
  if (stored.id != current.id || s.a != c.a || s.b != c.b || s.c != c.c || s.d != c.d ||
      !effect_list_eq(stored.shadows, current.shadows)) {
    return false;
  }
  const scene_draw::Rect& r = stored.rect;
  const scene_draw::Rect& n = current.rect;
  using scene_draw::lands_on;
  // Adding `by` in floats can differ in the last bits from a position computed afresh, so exact
  // equality would reject real moves.
  if (!lands_on(r.min_x + by.x, n.min_x) || !lands_on(r.max_x + by.x, n.max_x) || !lands_on(r.min_y + by.y, n.min_y) ||
      !lands_on(r.max_y + by.y, n.max_y)) {
    return false;
  }
  // The content must have moved by the same amount; content that stayed behind while the transform
  // moved fails here.
  return scene_draw::display_list_eq(scene_draw::moved_display_list(*stored.content, by, &*current.content),
                                     *current.content);
}

}  // namespace layer_cache_detail

RenderStamp Freshness::stamp() const {
  // The width is widened before the shift, as shifting a 32-bit value by 32 is undefined. A size
  // of 640 by 480 becomes 640 × 2^32 + 480.
  return {scene_token, styles_digest, (std::uint64_t{width} << 32) | height, nested};
}

Freshness Freshness::from_stamp(const RenderStamp& stamp) {
  // The inverse of `stamp`: the narrowing cast of the third word keeps its low half, the height.
  return {stamp[0], stamp[1], static_cast<std::uint32_t>(stamp[2] >> 32), static_cast<std::uint32_t>(stamp[2]),
          stamp[3]};
}

std::optional<Freshness> stored_freshness(const SceneTextureCache& cache, const TargetKey& key) {
  const InstanceTarget* target = cache.current(key);
  if (target == nullptr || !target->stamp) return std::nullopt;
  return Freshness::from_stamp(*target->stamp);
}

void hash_entry_freshness(base::SipHasher13& hasher, const SceneTextureCache& cache, const TargetKey& key) {
  const InstanceTarget* target = cache.current(key);
  if (target == nullptr) {
    // The tag keeps a missing entry apart from one that exists without a stamp.
    hasher.write_u64(0);
    return;
  }
  hasher.write_u64(1);
  if (!target->stamp) return;
  const Freshness f = Freshness::from_stamp(*target->stamp);
  hasher.write_u64(f.scene_token).write_u64(f.styles_digest).write_u32(f.width).write_u32(f.height).write_u64(
      f.nested);
}

bool effect_list_eq(const std::vector<scene_draw::EffectRecord>& a, const std::vector<scene_draw::EffectRecord>& b) {
  // The form with four iterators also compares lengths, so a list never equals its own prefix.
  // Order matters too.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), layer_cache_detail::same_effect);
}

std::size_t LayerIdHash::operator()(const scene_draw::LayerId& id) const {
  const base::HashKeys& keys = base::process_hash_keys();
  base::SipHasher13 hasher(keys.k0, keys.k1);
  hasher.write(id);
  return static_cast<std::size_t>(hasher.finish());
}

template <typename Map>
void LayerCacheState::make_room(Map& map, const scene_draw::LayerId& node) {
  // A node already in the map is replaced in place, so it needs no room and nothing is evicted for
  // it.
  if (map.size() < kCapacity || map.contains(node)) return;
  // The least recently changed entry goes.
  auto oldest = std::min_element(map.begin(), map.end(),
                                 [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  if (oldest != map.end()) map.erase(oldest);
}

template <typename Map, typename Record, typename Same>
std::uint64_t LayerCacheState::stamp_in(Map& map, const Record& record, Same same) {
  if (auto found = map.find(record.id); found != map.end()) {
    bool distinct = false;
    if (same(found->second.second, record, distinct)) {
      // The stamp stays, but the new record is adopted so that the next lookup with the same lists
      // succeeds by identity.
      if (distinct) found->second.second = record;
      return found->second.first;
    }
  }
  // The counter is raised before use, so the first stamp is 1 and 0 is never handed out.
  const std::uint64_t stamp = ++misses_;
  make_room(map, record.id);
  map.insert_or_assign(record.id, std::pair{stamp, record});
  return stamp;
}

std::uint64_t LayerCacheState::layer_stamp(const scene_draw::LayerDraw& layer) {
  return stamp_in(layers_, layer, layer_cache_detail::same_layer);
}

std::uint64_t LayerCacheState::shadow_stamp(const scene_draw::ShadowDraw& shadow, base::Vec2& moved) {
  // Reset first, so a miss or an unmoved record reports no move.
  moved = {0, 0};
  if (auto found = shadows_.find(shadow.id); found != shadows_.end()) {
    const scene_draw::ShadowDraw& stored = found->second.second;
    const base::Vec2 by{shadow.transform.e - stored.transform.e, shadow.transform.f - stored.transform.f};
    // An infinite or NaN difference is no usable translation, and a zero one is left to the exact
    // comparison below.
    if (std::isfinite(by.x) && std::isfinite(by.y) && (by.x != 0.0F || by.y != 0.0F) &&
        layer_cache_detail::same_moved_shadow(stored, shadow, by)) {
      // Storing the moved record means the next move is measured from here. Each move is therefore
      // reported once, and asking again with the same record gives (0, 0).
      found->second.second = shadow;
      moved = by;
      return found->second.first;
    }
  }
  return stamp_in(shadows_, shadow, layer_cache_detail::same_shadow);
}

std::uint64_t LayerCacheState::list_stamp(const scene_draw::LayerId& node, const scene_draw::DrawList& list,
                                          const base::Shared<scene_draw::DrawList>* holder) {
  if (auto found = lists_.find(node); found != lists_.end()) {
    // Identity settles it without looking at the list's contents.
    if (holder != nullptr && same_object(*holder, found->second.second)) return found->second.first;
    if (scene_draw::display_list_eq(*found->second.second, list)) {
      if (holder != nullptr) found->second.second = *holder;
      return found->second.first;
    }
  }
  const std::uint64_t stamp = ++misses_;
  make_room(lists_, node);
  // Without a holder the list is cloned, so the stored copy does not depend on the caller's list.
  lists_.insert_or_assign(
      node, std::pair{stamp, holder != nullptr ? *holder
                                               : base::Shared<scene_draw::DrawList>(scene_draw::clone_display_list(list))});
  return stamp;
}

bool LayerCacheState::place(const scene_draw::LayerId& node, const LayerPlacement& placement) {
  // Placements carry no stamp to tell their age, so a full map is emptied as a whole. Each node
  // then counts as placed for the first time again.
  if (placements_.size() >= kCapacity && !placements_.contains(node)) placements_.clear();
  auto [at, inserted] = placements_.try_emplace(node, placement);
  if (inserted) return false;
  // `try_emplace` leaves an existing entry untouched, so the old placement is still there to
  // compare; it must be overwritten only afterwards.
  const bool moved = !(at->second == placement);
  at->second = placement;
  return moved;
}

// `misses_` is kept on purpose: starting over would hand out numbers that textures rendered
// earlier may still carry.
void LayerCacheState::clear() {
  layers_.clear();
  lists_.clear();
  shadows_.clear();
  placements_.clear();
}

LayerCacheState& layer_cache_state() {
  // Each thread gets its own state on first use, and the reference stays valid only until that
  // thread ends.
  thread_local LayerCacheState state;
  return state;
}

namespace layer_cache_detail {
thread_local bool canvas_running = false;
}

bool canvas_flag() { return layer_cache_detail::canvas_running; }
void set_canvas_flag(bool on) { layer_cache_detail::canvas_running = on; }

}  // namespace florn::renderer
