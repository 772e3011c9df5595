#pragma once
// `SceneTextureCache`: the offscreen targets the renderer core draws scene
// instances, 3D materials, layers, effect targets and shadow masks into, and
// the 2D passes sample. It decides when targets are made, reused, kept while
// a resized replacement is pending, and evicted, keeping an estimate of the
// bytes held against a soft budget. Driven once a frame: `tick`, the
// per-target calls, `retain`, `finish_frame`.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/canvas/scene_textures/target_key.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"

namespace florn::renderer {

using scene_textures::TargetKey;
using scene_textures::TargetPurpose;

// Which textures a target has.
enum class TargetKind : std::uint8_t { StencilClip = 0, Depth = 1, Plain = 2 };

using RenderStamp = std::array<std::uint64_t, 4>;

struct TargetTexture {
  gpu::Texture texture;
  gpu::TextureView view;
  gpu::TextureDescriptor descriptor;
};

struct InstanceTarget {
  std::optional<RenderStamp> stamp;
  std::optional<RenderStamp> layer_stamp;
  TargetTexture colour;    // the render attachment ("instance msaa", or the resolved texture for Plain)
  TargetTexture resolved;  // "instance resolved", the sampled texture
  std::optional<TargetTexture> depth;
  std::optional<TargetTexture> stencil;
  gpu::BindGroup bind_group;  // "instance texture"
  std::uint64_t last_used = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<scene_draw::Rect> region;  // scene units the content covers
  bool rendered = false;
  TargetKind kind = TargetKind::Plain;
};

class SceneTextureCache {
 public:
  using Map = std::unordered_map<TargetKey, InstanceTarget, scene_textures::TargetKeyHash>;

  static constexpr std::uint64_t default_budget = 536870912;

  // `budget` stays the default in the renderer; tests lower it to reach it
  // with small targets.
  static std::expected<SceneTextureCache, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                                std::uint32_t sample_count,
                                                                std::uint64_t budget = default_budget);

  // The estimated bytes of a target: 4 a pixel, times 2 × samples + 1 for
  // the multisampled kinds.
  [[nodiscard]] static std::uint64_t cost(std::uint32_t width, std::uint32_t height, TargetKind kind,
                                          std::uint32_t sample_count);

  // Start of a frame: drops every non-scene target after memory pressure,
  // then advances the frame and clears the per-frame records.
  void tick();
  // Records a size request; the largest per dimension this frame.
  std::pair<std::uint32_t, std::uint32_t> slot_for(const TargetKey& key, std::uint32_t width, std::uint32_t height);
  // Makes sure the key has a target of exactly this size and kind; true when
  // one had to be made (its content must be rendered).
  bool ensure_protecting(const gpu::Device& device, const TargetKey& key, std::uint32_t width, std::uint32_t height,
                         TargetKind kind, std::span<const TargetKey> protecting);
  void mark_rendered(const TargetKey& key, const RenderStamp& stamp);
  void release(const TargetKey& key);
  void discard(const TargetKey& key);
  void discard_unrequested(const TargetKey& key);
  // Keeps only the targets of the listed keys.
  void retain(std::span<const TargetKey> keys);
  // End of a frame: logs an overage, then evicts down to the budget.
  void finish_frame();
  void evict_to_budget(std::span<const TargetKey> protecting, bool spare_current);

  [[nodiscard]] InstanceTarget* current(const TargetKey& key);
  [[nodiscard]] const InstanceTarget* current(const TargetKey& key) const;
  [[nodiscard]] const InstanceTarget* previous_of(const TargetKey& key) const;
  // The target draws of the key sample: the previous one while its
  // replacement is pending, else the current one once rendered; none while
  // the key has nothing to show.
  [[nodiscard]] const InstanceTarget* ready(const TargetKey& key) const;
  [[nodiscard]] bool is_discarded(const TargetKey& key) const { return discarded_.contains(key); }
  // The instance pass counts textures it found missing.
  void count_miss() { ++misses_; }

  [[nodiscard]] std::uint64_t frame() const { return frame_; }
  [[nodiscard]] std::uint64_t misses() const { return misses_; }
  [[nodiscard]] std::uint64_t renders() const { return renders_; }
  [[nodiscard]] std::uint64_t peak_overage_bytes() const { return peak_overage_bytes_; }
  [[nodiscard]] std::uint64_t working_set_bytes() const { return working_set_bytes_; }
  [[nodiscard]] std::uint64_t budget_bytes() const { return budget_bytes_; }
  [[nodiscard]] std::size_t target_count() const { return targets_.size(); }
  [[nodiscard]] std::size_t previous_count() const { return previous_.size(); }
  [[nodiscard]] const gpu::BindGroupLayout& texture_layout() const { return layout_; }
  [[nodiscard]] ClipRenderer& clip_renderer() { return clips_; }

 private:
  SceneTextureCache(ClipRenderer clips) : clips_(std::move(clips)) {}
  std::uint64_t cost_of(const InstanceTarget& target) const;
  void add(std::uint64_t bytes);
  void subtract(std::uint64_t bytes);
  void recount();
  void note_overage();
  std::expected<InstanceTarget, gpu::GpuError> make_target(const gpu::Device& device, std::uint32_t width,
                                                           std::uint32_t height, TargetKind kind) const;

  ClipRenderer clips_;
  Map targets_;
  Map previous_;
  std::unordered_set<TargetKey, scene_textures::TargetKeyHash> discarded_;
  std::unordered_map<TargetKey, std::pair<std::uint32_t, std::uint32_t>, scene_textures::TargetKeyHash> requested_;
  gpu::BindGroupLayout layout_;
  gpu::Sampler sampler_;
  std::uint64_t pressure_generation_ = 0;
  std::uint64_t misses_ = 0;
  std::uint64_t peak_overage_bytes_ = 0;
  std::uint64_t working_set_bytes_ = 0;
  std::uint64_t budget_bytes_ = default_budget;
  std::uint64_t frame_ = 0;
  std::uint64_t renders_ = 0;
  gpu::TextureFormat format_ = gpu::TextureFormat::rgba8unorm;
  std::uint32_t sample_count_ = 4;
};

}  // namespace florn::renderer
