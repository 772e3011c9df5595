/*
 * Keeps one GPU texture set per key under a soft byte budget and evicts the least recently used
 * ones. A frame starts with tick, which resets the per-frame state, and ends with finish_frame,
 * which trims to the budget. In between, ensure_protecting makes a target and mark_rendered
 * declares its content drawable. When a rendered target changes size or kind, the old one moves to
 * previous_ and ready hands it out until the new one is rendered. working_set_bytes_ covers both
 * maps, so whatever adds or removes an entry has to adjust it or recount.
 */
#include "renderer/canvas/instances/scene_texture_cache.hpp"

#include <algorithm>
#include <limits>

#include <spdlog/spdlog.h>

#include "base/error/error.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer {

namespace {

bool listed(std::span<const TargetKey> keys, const TargetKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::expected<TargetTexture, gpu::GpuError> make_texture(const gpu::Device& device, gpu::TextureDescriptor descriptor) {
  FLORN_TRY(gpu::Texture texture, device.create_texture(descriptor));
  FLORN_TRY(gpu::TextureView view, texture.create_view());
  return TargetTexture{std::move(texture), std::move(view), std::move(descriptor)};
}

}  // namespace

std::expected<SceneTextureCache, gpu::GpuError> SceneTextureCache::create(const gpu::Device& device,
                                                                          gpu::TextureFormat format,
                                                                          std::uint32_t sample_count,
                                                                          std::uint64_t budget) {
  FLORN_TRY(ClipRenderer clips, ClipRenderer::create(device, format, sample_count));
  SceneTextureCache cache(std::move(clips));
  cache.format_ = format;
  cache.sample_count_ = sample_count;
  cache.budget_bytes_ = budget;
  // The binding numbers must match the bind group built in make_target: 0 is the texture, 1 the
  // sampler.
  FLORN_TRY(cache.layout_, device.create_bind_group_layout(
                               {"scene texture layout",
                                {{0, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
                                 {1, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}}));
  gpu::SamplerDescriptor sampler;
  sampler.label = "scene texture sampler";
  sampler.mag_filter = gpu::FilterMode::linear;
  sampler.min_filter = gpu::FilterMode::linear;
  sampler.mipmap_filter = gpu::FilterMode::nearest;
  FLORN_TRY(cache.sampler_, device.create_sampler(sampler));
  return cache;
}

// Four bytes per texel. A clip or depth target holds multisampled colour, an equally charged depth
// or stencil attachment, and one resolved texture. At 100 by 100 with 4 samples that is 40000 * 9
// = 360000 bytes, against 40000 for a plain one.
std::uint64_t SceneTextureCache::cost(std::uint32_t width, std::uint32_t height, TargetKind kind,
                                      std::uint32_t sample_count) {
  // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits.
  const std::uint64_t base = std::uint64_t{width} * std::uint64_t{height} * 4;
  switch (kind) {
    case TargetKind::StencilClip:
    case TargetKind::Depth: return base * (2 * std::uint64_t{sample_count} + 1);
    case TargetKind::Plain: return base;
  }
  // Reaching this is undefined behaviour, so a new TargetKind needs its own case above.
  std::unreachable();
}

std::uint64_t SceneTextureCache::cost_of(const InstanceTarget& target) const {
  return cost(target.width, target.height, target.kind, sample_count_);
}

// Stops at the largest value instead of wrapping, since a wrapped total would look small and
// switch eviction off. The test subtracts first so that it cannot overflow itself.
void SceneTextureCache::add(std::uint64_t bytes) {
  working_set_bytes_ = bytes > std::numeric_limits<std::uint64_t>::max() - working_set_bytes_
                           ? std::numeric_limits<std::uint64_t>::max()
                           : working_set_bytes_ + bytes;
}

// Stops at zero: a wrapped total would look enormous and make eviction empty the cache.
void SceneTextureCache::subtract(std::uint64_t bytes) {
  working_set_bytes_ = bytes > working_set_bytes_ ? 0 : working_set_bytes_ - bytes;
}

// Needed after bulk erasures, which drop entries without subtracting their cost.
void SceneTextureCache::recount() {
  working_set_bytes_ = 0;
  for (const auto& [key, target] : targets_) add(cost_of(target));
  for (const auto& [key, target] : previous_) add(cost_of(target));
}

// Keeps the frame's highest overage, because later evictions can bring the total down again before
// finish_frame logs it.
void SceneTextureCache::note_overage() {
  const std::uint64_t over = working_set_bytes_ > budget_bytes_ ? working_set_bytes_ - budget_bytes_ : 0;
  peak_overage_bytes_ = std::max(peak_overage_bytes_, over);
}

void SceneTextureCache::tick() {
  platform::ensure_memory_pressure_watcher();
  const std::uint64_t generation = platform::memory_pressure_generation();
  // Comparing generations means several pressure events between two ticks cause just one purge.
  // Entries whose key has tag 0 survive it.
  if (generation != pressure_generation_) {
    std::erase_if(targets_, [](const auto& entry) { return entry.first.tag() != 0; });
    std::erase_if(previous_, [](const auto& entry) { return entry.first.tag() != 0; });
    recount();
    pressure_generation_ = generation;
  }
  // From here on, targets last used in the previous frame no longer count as current, so eviction
  // may take them.
  ++frame_;
  renders_ = 0;
  misses_ = 0;
  discarded_.clear();
  peak_overage_bytes_ = 0;
  requested_.clear();
}

// Merges the sizes asked for one key within a frame, per axis: 100 by 40 and then 60 by 80 gives
// 100 by 80. The result covers only the requests made so far. The entry also marks the key as
// requested for discard_unrequested.
std::pair<std::uint32_t, std::uint32_t> SceneTextureCache::slot_for(const TargetKey& key, std::uint32_t width,
                                                                     std::uint32_t height) {
  auto [it, inserted] = requested_.try_emplace(key, width, height);
  if (!inserted) it->second = {std::max(it->second.first, width), std::max(it->second.second, height)};
  return it->second;
}

std::expected<InstanceTarget, gpu::GpuError> SceneTextureCache::make_target(const gpu::Device& device,
                                                                           std::uint32_t width, std::uint32_t height,
                                                                           TargetKind kind) const {
  // A texture may not have a zero extent, so an empty size still gets one texel.
  const gpu::Extent3d size{std::max(width, 1U), std::max(height, 1U), 1};
  InstanceTarget target;
  FLORN_TRY(target.resolved,
            make_texture(device, {"instance resolved", size, 1, 1, format_,
                                  gpu::TextureUsage::render_attachment | gpu::TextureUsage::texture_binding, {}}));
  if (kind == TargetKind::Plain) {
    // A plain target is drawn straight into the texture that is later sampled, which is why cost
    // charges it once.
    target.colour = target.resolved;
  } else {
    FLORN_TRY(target.colour, make_texture(device, {"instance msaa", size, 1, sample_count_, format_,
                                                   gpu::TextureUsage::render_attachment, {}}));
  }
  if (kind == TargetKind::Depth) {
    FLORN_TRY(target.depth, make_texture(device, {"instance depth", size, 1, sample_count_,
                                                  gpu::TextureFormat::depth32float,
                                                  gpu::TextureUsage::render_attachment, {}}));
  }
  if (kind == TargetKind::StencilClip) {
    FLORN_TRY(target.stencil, make_texture(device, {"instance clip stencil", size, 1, sample_count_,
                                                    gpu::TextureFormat::stencil8,
                                                    gpu::TextureUsage::render_attachment, {}}));
  }
  // Samples the resolved texture, never the multisampled one, which was created as an attachment
  // only.
  FLORN_TRY(target.bind_group,
            device.create_bind_group({"instance texture", layout_, {{0, target.resolved.view}, {1, sampler_}}}));
  target.last_used = frame_;
  // The size as asked for, not the clamped one. ensure_protecting compares against it, and cost_of
  // must take off exactly the bytes that were added.
  target.width = width;
  target.height = height;
  target.kind = kind;
  return target;
}

// Returns false when a target of this size and kind is already there, which does not mean it has
// been rendered. Returns true when it had to be replaced or made, and also when creation failed;
// current then gives null for the key.
bool SceneTextureCache::ensure_protecting(const gpu::Device& device, const TargetKey& key, std::uint32_t width,
                                          std::uint32_t height, TargetKind kind,
                                          std::span<const TargetKey> protecting) {
  // Asking for the key again ends its discard, so a missing texture counts as a miss once more.
  discarded_.erase(key);
  if (const auto found = targets_.find(key); found != targets_.end()) {
    InstanceTarget& existing = found->second;
    if (existing.width == width && existing.height == height && existing.kind == kind) {
      existing.last_used = frame_;
      return false;
    }
    InstanceTarget old = std::move(existing);
    targets_.erase(found);
    // Only a rendered target is worth keeping, and its cost stays in the total. If 4 by 4 was
    // rendered and 8 by 8 then 16 by 16 are asked for without a render, the 4 by 4 one stays in
    // previous_ and the 8 by 8 one is dropped.
    if (old.rendered && !previous_.contains(key)) {
      previous_.emplace(key, std::move(old));
    } else {
      subtract(cost_of(old));
    }
  }
  // Charged before evicting, so that room is made for the new texture before it is allocated.
  add(cost(width, height, kind, sample_count_));
  std::vector<TargetKey> spared(protecting.begin(), protecting.end());
  spared.push_back(key);
  evict_to_budget(spared, true);
  note_overage();
  auto target = make_target(device, width, height, kind);
  if (!target) {
    // Nothing to hold: the cost added above goes again.
    subtract(cost(width, height, kind, sample_count_));
    device.report_error(target.error());
    return true;
  }
  targets_.insert_or_assign(key, std::move(*target));
  return true;
}

// The new content replaces the old, so the previous texture is given up here and not earlier. A
// key with no target is ignored and not counted as a render.
void SceneTextureCache::mark_rendered(const TargetKey& key, const RenderStamp& stamp) {
  const auto found = targets_.find(key);
  if (found == targets_.end()) return;
  found->second.stamp = stamp;
  found->second.rendered = true;
  ++renders_;
  if (const auto old = previous_.find(key); old != previous_.end()) {
    subtract(cost_of(old->second));
    previous_.erase(old);
  }
}

void SceneTextureCache::release(const TargetKey& key) {
  if (const auto found = targets_.find(key); found != targets_.end()) {
    subtract(cost_of(found->second));
    targets_.erase(found);
  }
  if (const auto found = previous_.find(key); found != previous_.end()) {
    subtract(cost_of(found->second));
    previous_.erase(found);
  }
}

// The mark lasts until the next tick or until the key is ensured again.
void SceneTextureCache::discard(const TargetKey& key) {
  release(key);
  discarded_.insert(key);
}

void SceneTextureCache::discard_unrequested(const TargetKey& key) {
  if (!requested_.contains(key)) discard(key);
}

// Drops every key not listed, then trims what is left while sparing targets used this frame.
void SceneTextureCache::retain(std::span<const TargetKey> keys) {
  std::erase_if(targets_, [&](const auto& entry) { return !listed(keys, entry.first); });
  std::erase_if(previous_, [&](const auto& entry) { return !listed(keys, entry.first); });
  recount();
  evict_to_budget({}, true);
}

void SceneTextureCache::finish_frame() {
  // Measured before the eviction below, which would hide the overage.
  note_overage();
  if (peak_overage_bytes_ != 0) {
    spdlog::debug("frame texture working set exceeded soft budget bytes={} budget={}", peak_overage_bytes_,
                  budget_bytes_);
  }
  // Targets used this frame may go too, though the older ones go first.
  evict_to_budget({}, false);
}

// Removes one least recently used target per pass until the total fits. The budget is soft: when
// everything left is spared, it returns while still over.
void SceneTextureCache::evict_to_budget(std::span<const TargetKey> protecting, bool spare_current) {
  while (working_set_bytes_ > budget_bytes_) {
    auto victim = targets_.end();
    for (auto it = targets_.begin(); it != targets_.end(); ++it) {
      // Releasing a key also drops its previous texture, which is still being drawn in place of
      // the unrendered one, so such keys are passed over.
      if (previous_.contains(it->first) || listed(protecting, it->first)) continue;
      if (spare_current && it->second.last_used == frame_) continue;
      if (victim == targets_.end() || it->second.last_used < victim->second.last_used) victim = it;
    }
    if (victim == targets_.end()) return;
    // A copy, because release erases the entry that victim points at.
    const TargetKey key = victim->first;
    release(key);
    spdlog::debug("evicted instance target victim={} bytes={}", key.debug(), working_set_bytes_);
  }
}

// Gives the newest target whether or not it is rendered; code that draws goes through ready.
InstanceTarget* SceneTextureCache::current(const TargetKey& key) {
  const auto found = targets_.find(key);
  return found == targets_.end() ? nullptr : &found->second;
}

const InstanceTarget* SceneTextureCache::current(const TargetKey& key) const {
  const auto found = targets_.find(key);
  return found == targets_.end() ? nullptr : &found->second;
}

const InstanceTarget* SceneTextureCache::previous_of(const TargetKey& key) const {
  const auto found = previous_.find(key);
  return found == previous_.end() ? nullptr : &found->second;
}

const InstanceTarget* SceneTextureCache::ready(const TargetKey& key) const {
  // An entry here means its replacement has not been rendered yet, so it comes first.
  if (const InstanceTarget* previous = previous_of(key)) return previous;
  const InstanceTarget* target = current(key);
  return target != nullptr && target->rendered ? target : nullptr;
}

}  // namespace florn::renderer
