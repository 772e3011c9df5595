#pragma once
// The per-thread layer cache: `Freshness` (what a cached offscreen texture
// was rendered from), the stamps that turn "did this layer, shadow record
// or list change?" into one 64-bit token, the last canvas placement of each
// layer, and the canvas flag. Stamps come from one miss counter, so they
// only grow and never name two different descriptions. Start with
// `layer_cache_state`.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/hash/siphash.hpp"
#include "base/shared/shared.hpp"
#include "base/text/describe_record.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer {

// What a cached texture was rendered from. A texture whose stored value
// equals the wanted one is fresh.
struct Freshness {
  std::uint64_t scene_token = 0;
  std::uint64_t styles_digest = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t nested = 0;

  // The cache's four-word form: the size packs into one word.
  [[nodiscard]] RenderStamp stamp() const;
  [[nodiscard]] static Freshness from_stamp(const RenderStamp& stamp);

  bool operator==(const Freshness&) const = default;
};
// Described with its size as one pair: "size: (640, 480)".
inline void describe(base::Description& out, const Freshness& value) {
  out.record("Freshness");
  out.field("scene_token");
  base::describe_value(out, value.scene_token);
  out.field("styles_digest");
  base::describe_value(out, value.styles_digest);
  out.field("size");
  base::describe_value(out, std::pair{value.width, value.height});
  out.field("nested");
  base::describe_value(out, value.nested);
  out.end();
}

// The stored freshness of a cache entry; none without entry or stamp.
[[nodiscard]] std::optional<Freshness> stored_freshness(const SceneTextureCache& cache, const TargetKey& key);
// Feeds an entry's freshness into a digest: a u64 0 without entry, the
// presence tag 1 alone without stamp, else the tag and every field.
void hash_entry_freshness(base::SipHasher13& hasher, const SceneTextureCache& cache, const TargetKey& key);

// Effect lists compared kind by kind: shadows by their four floats, colour
// and enabled bit; blurs by radius and enabled bit. NaN never matches.
[[nodiscard]] bool effect_list_eq(const std::vector<scene_draw::EffectRecord>& a,
                                  const std::vector<scene_draw::EffectRecord>& b);

// Where a layer was last drawn in a canvas frame.
struct LayerPlacement {
  scene_draw::Rect rect;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float scale = 0.0F;

  bool operator==(const LayerPlacement&) const = default;
};

struct LayerIdHash {
  std::size_t operator()(const scene_draw::LayerId& id) const;
};

class LayerCacheState {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // The layer's stamp: kept while the stored copy matches (refreshed when
  // its shared lists were equal but distinct), else a new stamp.
  std::uint64_t layer_stamp(const scene_draw::LayerDraw& layer);
  // A shadow record keeps its stamp when it is the stored one moved by a
  // translation alone (its masks hold the same texels, placed elsewhere):
  // `moved` is then that translation (0, 0 when unmoved), and the moved
  // record is stored in place of the old one.
  std::uint64_t shadow_stamp(const scene_draw::ShadowDraw& shadow, base::Vec2& moved);
  // The stamp of `list` under `node` (the first layer's): a hit for the
  // very object held by `holder` or an equal list.
  std::uint64_t list_stamp(const scene_draw::LayerId& node, const scene_draw::DrawList& list,
                           const base::Shared<scene_draw::DrawList>* holder);
  // Stores the placement; true when an earlier one existed and differs.
  bool place(const scene_draw::LayerId& node, const LayerPlacement& placement);

  [[nodiscard]] std::uint64_t misses() const { return misses_; }
  [[nodiscard]] std::size_t layer_records() const { return layers_.size(); }
  [[nodiscard]] bool holds_layer(const scene_draw::LayerId& node) const { return layers_.contains(node); }

  // Forgets every record (stamps keep growing); for tests that need a cold
  // thread.
  void clear();

 private:
  template <typename Map>
  void make_room(Map& map, const scene_draw::LayerId& node);
  // The stored stamp while `same` says the stored copy matches, else a new
  // one with the record stored under it.
  template <typename Map, typename Record, typename Same>
  std::uint64_t stamp_in(Map& map, const Record& record, Same same);

  std::unordered_map<scene_draw::LayerId, std::pair<std::uint64_t, scene_draw::LayerDraw>, LayerIdHash> layers_;
  std::unordered_map<scene_draw::LayerId, std::pair<std::uint64_t, base::Shared<scene_draw::DrawList>>, LayerIdHash>
      lists_;
  std::unordered_map<scene_draw::LayerId, std::pair<std::uint64_t, scene_draw::ShadowDraw>, LayerIdHash> shadows_;
  std::unordered_map<scene_draw::LayerId, LayerPlacement, LayerIdHash> placements_;
  std::uint64_t misses_ = 0;
};

// The calling thread's layer cache.
LayerCacheState& layer_cache_state();

// Set only while the canvas frame runs the layer pass on its own list.
bool canvas_flag();
void set_canvas_flag(bool on);

}  // namespace florn::renderer
