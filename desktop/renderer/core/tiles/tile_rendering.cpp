// Rendering missing tiles into their own textures, and the GPU objects the
// tile composite draws with.

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

namespace tile_rendering_detail {

// The created object, or an empty one after the device was told the error.
template <typename T>
T made(const gpu::Device& device, std::expected<T, gpu::GpuError> result) {
  if (!result) {
    device.report_error(result.error());
    // Callers carry on with the empty object, so code that needs a real texture tests it first, as
    // the view creation in `make_fill_targets` and `ensure` does.
    return T{};
  }
  return std::move(*result);
}

// Tiles and fill targets share this one size, so the targets fit whichever tile is being drawn.
// Tiles take one sample, the fill targets four.
gpu::TextureDescriptor tile_texture(std::string label, gpu::TextureFormat format, std::uint32_t samples,
                                    gpu::TextureUsages usage) {
  gpu::TextureDescriptor d;
  d.label = std::move(label);
  d.size = {kTileSize, kTileSize, 1};
  d.sample_count = samples;
  d.format = format;
  d.usage = usage;
  return d;
}

// The camera a tile is drawn with: the key's zoom (clamped; 1 when not
// finite), centred on the tile.
camera::Camera2d tile_camera(const TileKey& key) {
  const float z = key.zoom();
  camera::Camera2d camera;
  camera.zoom = std::isfinite(z) ? std::clamp(z, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom) : 1.0F;
  camera.viewport = {float(kTileSize), float(kTileSize)};
  // The side of a tile in scene units: with 256-pixel tiles at zoom 2 it is 128, so column 0 is
  // centred at 64 and column -1 at -64. The half added to the key moves from the tile's corner to
  // its middle.
  const double step = double{kTileSize} / double{z};
  camera.center = {static_cast<float>((key.tx + 0.5) * step), static_cast<float>((key.ty + 0.5) * step)};
  return camera;
}

}  // namespace tile_rendering_detail

using tile_rendering_detail::made;

// Builds the layouts, both pipelines, the sampler, the uniforms and the instance buffer. `ensure`
// calls it for the first format and again when the format changes, because the pipelines name
// their colour target's format.
void CanvasTiles::make_pipeline(const gpu::Device& device, gpu::TextureFormat format) {
  frame_layout_ = made(device, device.create_bind_group_layout(
                                   {"tile frame layout",
                                    {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer},
                                     {1, gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer}}}));
  tile_layout_ = made(device, device.create_bind_group_layout(
                                  {"tile layout",
                                   {{0, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
                                    {1, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}}));
  const gpu::ShaderModule vertex =
      made(device, device.create_shader_module({"canvas tiles", &gpu::shaders::pass_shaders, "tile.vert"}));
  const gpu::ShaderModule fragment =
      made(device, device.create_shader_module({"canvas tiles", &gpu::shaders::pass_shaders, "tile.frag"}));
  // The order fixes the group numbers: the frame is group 0 and the tile's texture and sampler
  // group 1, as the draw code binds them.
  const gpu::PipelineLayout layout =
      made(device, device.create_pipeline_layout({"canvas tiles", {frame_layout_, tile_layout_}}));
  gpu::RenderPipelineDescriptor d;
  d.label = "canvas tile composite";
  d.layout = layout;
  d.vertex.module = vertex;
  // One instance is 16 bytes, the four floats x0, y0, x1, y1 that `record_tile_composite` writes.
  // The buffer steps per instance, so the four strip vertices of a draw all read the same
  // rectangle.
  d.vertex.buffers = {{16, gpu::VertexStepMode::instance, {{gpu::VertexFormat::float32x4, 0, 0}}}};
  d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  // Must equal the sample count of the colour view the composite passes draw into.
  d.multisample.count = 4;
  // The tile is blended over the background in the shader and written
  // opaque, so no blending: the background needs no pass of its own.
  d.fragment = gpu::FragmentState{fragment, "main", {gpu::ColorTargetState{format}}};
  pipeline_ = made(device, device.create_render_pipeline(d));
  const gpu::ShaderModule background = made(
      device, device.create_shader_module({"canvas tiles", &gpu::shaders::pass_shaders, "tile_background.frag"}));
  // The descriptor is reused, so the background keeps the vertex stage, instance layout, topology
  // and sample count and can draw from the same instance buffer. It has no group 1, as it reads no
  // tile texture.
  d.label = "canvas tile background";
  d.layout = made(device, device.create_pipeline_layout({"canvas tile background", {frame_layout_}}));
  d.fragment = gpu::FragmentState{background, "main", {gpu::ColorTargetState{format}}};
  background_pipeline_ = made(device, device.create_render_pipeline(d));

  gpu::SamplerDescriptor sampler;
  sampler.label = "canvas tiles";
  sampler_ = made(device, device.create_sampler(sampler));
  frame_uniform_ =
      made(device, device.create_buffer({"tile frame", 16, gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  grid_uniform_ =
      made(device, device.create_buffer({"tile grid", 64, gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  // The bind group refers to the buffers, whose contents are rewritten in place, so it stays valid
  // from frame to frame.
  frame_bind_group_ =
      made(device, device.create_bind_group({"tile frame",
                                             frame_layout_,
                                             {{0, gpu::BufferBinding{frame_uniform_}},
                                              {1, gpu::BufferBinding{grid_uniform_}}}}));
  // Zero forces the next call to allocate; otherwise a capacity left from an earlier format would
  // make it return at once.
  instance_capacity_ = 0;
  reserve_instances(device, 256);
}

// Grows to the next power of two: 300 instances get room for 512, or 8192 bytes. The old contents
// are not copied, so reserve before writing, and write every instance again afterwards.
void CanvasTiles::reserve_instances(const gpu::Device& device, std::uint64_t count) {
  if (count <= instance_capacity_) return;
  const std::uint64_t capacity = std::bit_ceil(std::max<std::uint64_t>(count, 1));
  instances_ = made(device, device.create_buffer({"tile composites", capacity * 16,
                                                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  instance_capacity_ = capacity;
}

// One colour and one stencil target serve every tile, since `ensure` draws them one after another.
// The colour target follows the tile format; the stencil's format is fixed.
void CanvasTiles::make_fill_targets(const gpu::Device& device) {
  const gpu::TextureFormat format = format_.value_or(gpu::TextureFormat::rgba8unorm);
  fill_msaa_ = made(device, device.create_texture(tile_rendering_detail::tile_texture(
                                "tile fill msaa", format, 4, gpu::TextureUsage::render_attachment)));
  fill_stencil_ = made(device, device.create_texture(tile_rendering_detail::tile_texture(
                                   "tile fill clip stencil", gpu::TextureFormat::stencil8, 4,
                                   gpu::TextureUsage::render_attachment)));
  if (fill_msaa_) fill_msaa_view_ = made(device, fill_msaa_.create_view());
  if (fill_stencil_) fill_stencil_view_ = made(device, fill_stencil_.create_view());
  state_ = State::FillTargetsReady;
}

// Renders the plan's missing tiles into the cache, within a budget per call, and leaves in
// `pending_` how much work remains. The draws are only recorded here; the caller submits them.
void CanvasTiles::ensure(TileSource& source, const TilePlan& plan) {
  const gpu::Device& device = source.device();
  // An unset `format_` compares unequal to any format. The cache is emptied before the rebuild
  // because its textures have the old format and their bind groups the old layout and sampler.
  if (state_ == State::NoPipeline || format_ != source.format()) {
    clear();
    format_ = source.format();
    make_pipeline(device, source.format());
    state_ = State::PipelineReady;
  }
  // Comes before the ring loop below, which may remove tiles last used in earlier frames.
  for (const VisibleTile& tile : plan.visible) touch(tile.key);

  struct WorkItem {
    TileKey key;
    bool ring = false;
  };
  // Visible tiles are queued ahead of the ring, so the ring gets only the budget they leave.
  std::vector<WorkItem> work;
  for (const VisibleTile& tile : plan.visible) {
    if (needs_render(tile.key)) work.push_back({tile.key, false});
  }
  for (const TileKey& key : plan.ring) {
    if (needs_render(key)) work.push_back({key, true});
  }
  // Runs even when there is no work, so a call with an empty plan also ends in `FillTargetsReady`.
  if (state_ == State::PipelineReady) make_fill_targets(device);

  std::uint64_t rendered = 0;
  std::uint64_t cost = 0;
  std::uint64_t deferred = 0;
  std::uint64_t completed = 0;
  for (const WorkItem& item : work) {
    // The cost limit applies only after the first tile, so a tile that exceeds it alone is still
    // rendered instead of being put off on every call. The loop continues rather than breaks so
    // that all the rest are counted: 20 cheap missing tiles give 8 rendered and 12 deferred.
    if (rendered >= kTilesPerCall || (rendered > 0 && cost >= kCostBudget)) {
      deferred += 1;
      continue;
    }
    // Only ring tiles must find room first. Visible tiles may take the cache over its budget until
    // `evict` runs at the end.
    if (item.ring) {
      bool room = true;
      while (bytes_ + kTileBytes > kByteBudget) {
        const std::optional<TileKey> oldest = oldest_from_earlier_frames();
        if (!oldest) {
          room = false;
          break;
        }
        remove(*oldest);
      }
      // A ring tile without room is dropped, not deferred, so it does not keep `pending_` above
      // zero.
      if (!room) continue;
    }
    const camera::Camera2d camera = tile_rendering_detail::tile_camera(item.key);
    const scene_draw::DrawList list = source.collect(camera);
    // Counted before the bakeable test, so a tile that turns out to be live still uses up a place
    // in this call.
    rendered += 1;
    // The guard keeps the unsigned difference from wrapping into a huge cost.
    const std::uint64_t drawn = list.visited > list.culled ? list.visited - list.culled : 0;
    cost += drawn;
    // One layer that cannot be cached makes the whole tile live. A list without layers passes.
    const bool bakeable = std::all_of(list.layers.begin(), list.layers.end(), layer_is_cacheable);
    if (!bakeable) {
      live_.insert(item.key);
      continue;
    }
    std::set<domain::AssetId> assets;
    source.collect_assets(list, camera.zoom, assets);

    CachedTile tile;
    tile.texture = made(device, device.create_texture(tile_rendering_detail::tile_texture(
                                    "canvas tile", *format_, 1,
                                    gpu::TextureUsage::copy_src | gpu::TextureUsage::texture_binding |
                                        gpu::TextureUsage::render_attachment)));
    gpu::TextureView view;
    if (tile.texture) view = made(device, tile.texture.create_view());
    tile.bind_group =
        made(device, device.create_bind_group({"canvas tile", tile_layout_, {{0, view}, {1, sampler_}}}));
    tile.last_used = frame_;
    // The tile is moved into the cache here, so the draw uses the local `view` and the entry is
    // looked up again by key afterwards.
    adopt(item.key, std::move(tile));

    // A running count: if it has grown after the draw, this tile lacked a texture and is stored as
    // incomplete.
    const std::uint64_t missing_before = source.missing_textures();
    FrameCounters& counters = frame_counters();
    counters.passes_since_flush += 1;
    counters.passes_total += 1;
    source.draw(list, camera, fill_msaa_view_, fill_stencil_view_, view);

    CachedTile& entry = tiles_.at(item.key);
    entry.complete = source.missing_textures() == missing_before;
    entry.cost = drawn;
    entry.assets.assign(assets.begin(), assets.end());
    collect_note_runs(list, entry.note_runs);
    if (entry.complete) completed += 1;
  }

  // Counted after rendering, and added to what was deferred: 19 missing tiles and one damaged one
  // give 11 deferred plus 1 hot, 12 in all.
  const auto hot = static_cast<std::uint64_t>(
      std::count_if(plan.visible.begin(), plan.visible.end(), [&](const VisibleTile& t) { return is_hot(t.key); }));
  pending_ = hot == 0 && completed == 0 ? 0 : hot + deferred;
  evict();
}

}  // namespace florn::renderer
