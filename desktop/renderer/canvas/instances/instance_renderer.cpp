/*
 * Draws cached textures of scene instances, layers and drop shadows as quads. prepare turns a draw
 * list into records, with one range of records per item; upload_into writes the camera, the
 * records and the holes to GPU buffers; draw_range turns a range of items into draws. They share
 * records_, covers_, ranges_ and hole_at_, so for each list they must run in that order. A hole is
 * the part of a shadow that an opaque fill will hide, left out to save painting it twice.
 */
#include "renderer/canvas/instances/instance_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/error/error.hpp"
#include "renderer/passes/quads/preparation.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

namespace {

using F = gpu::BlendFactor;

// Takes the source and destination factors for colour, then for alpha; both equations add.
gpu::BlendState blend(F colour_src, F colour_dst, F alpha_src, F alpha_dst) {
  return {{colour_src, colour_dst, gpu::BlendOperation::add}, {alpha_src, alpha_dst, gpu::BlendOperation::add}};
}

// Tells whether an op of this kind draws item `index`. An Instances op covers the half-open range
// from a to b (a 2 and b 5 cover 2, 3 and 4), while the other kinds name one item in a.
bool inside_ops(const scene_draw::DrawList& list, scene_draw::DrawOp::Kind kind, std::uint64_t index) {
  for (const scene_draw::DrawOp& op : list.ops) {
    if (op.kind != kind) continue;
    if (kind == scene_draw::DrawOp::Instances ? (index >= op.a && index < op.b) : op.a == index) return true;
  }
  return false;
}

// For each shadow of the list, the first quad of the op right after its
// own: the node's fill, which goes over the shadow's composite.
std::vector<const scene_draw::QuadDraw*> shadow_covers(const scene_draw::DrawList& list) {
  std::vector<const scene_draw::QuadDraw*> covers(list.shadows.size(), nullptr);
  // Written as k + 1 < size, so an empty op list ends at once where size - 1 would wrap round.
  for (std::size_t k = 0; k + 1 < list.ops.size(); ++k) {
    const scene_draw::DrawOp& op = list.ops[k];
    const scene_draw::DrawOp& next = list.ops[k + 1];
    if (op.kind != scene_draw::DrawOp::Shadowed || op.a >= covers.size()) continue;
    // A shadow followed by another kind of op, or by an empty quad range, keeps its null cover and
    // is drawn whole.
    if (next.kind == scene_draw::DrawOp::Quads && next.a < next.b && next.a < list.quads.size()) {
      covers[op.a] = &list.quads[next.a];
    }
  }
  return covers;
}

// The part of the unit square of a composite at `place` (scene units) whose
// every sample `cover` paints opaquely at `zoom`; none when it is empty. A
// sample lies in a pixel whole inside the cover's opaque pixels when it lies
// a pixel further in, wherever the camera's centre falls.
std::array<float, 4> hole_under(const scene_draw::QuadDraw& cover, const std::array<float, 4>& place, double zoom) {
  const std::optional<double> inset = scene_draw::opaque_inset(cover, zoom);
  // The negated comparisons also turn away NaN, and a positive size keeps the divisions below from
  // dividing by zero.
  if (!inset || !(zoom > 0.0) || !(place[2] > 0.0F) || !(place[3] > 0.0F)) return {};
  // Pixels become scene units: an inset of 3 pixels at zoom 2 gives (3 + 1) / 2 = 2 units off each
  // side.
  const double in = (*inset + 1.0) / zoom;
  const double x0 = double(cover.place[0]) + in;
  const double y0 = double(cover.place[1]) + in;
  const double x1 = double(cover.place[0]) + double(cover.axes[0]) * double(cover.place[2]) - in;
  const double y1 = double(cover.place[1]) + double(cover.axes[3]) * double(cover.place[3]) - in;
  // Maps a scene coordinate to a fraction of the composite, stopping at its edges where the cover
  // reaches past them. For a composite from 10 with size 20, 15 gives 0.25 and 40 gives 1.
  const auto unit = [](double v, float from, float size) {
    return static_cast<float>(std::clamp((v - double(from)) / double(size), 0.0, 1.0));
  };
  const std::array<float, 4> hole{unit(x0, place[0], place[2]), unit(y0, place[1], place[3]),
                                  unit(x1, place[0], place[2]), unit(y1, place[1], place[3])};
  // The unclamped values are tested because the clamp would turn an infinity into a plausible 0 or
  // 1. A cover narrower than twice the inset has its edges crossed and gives no hole.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
      !(hole[2] > hole[0]) || !(hole[3] > hole[1])) {
    return {};
  }
  return hole;
}

}  // namespace

// The index into composites_, in the order of `modes` in create: the two must change together.
// Modes not named here use pipeline 0, plain source-over.
std::size_t InstanceRenderer::composite_index(domain::BlendMode mode) {
  switch (mode) {
    case domain::BlendMode::Multiply: return 1;
    case domain::BlendMode::Screen: return 2;
    case domain::BlendMode::LinearDodge: return 3;
    case domain::BlendMode::Exclusion: return 4;
    default: return 0;
  }
}

// Builds all buffers and pipelines up front. The first failure returns its error and the
// half-built renderer is dropped, so a caller never gets one with a pipeline missing.
std::expected<InstanceRenderer, gpu::GpuError> InstanceRenderer::create(const gpu::Device& device,
                                                                        gpu::TextureFormat format,
                                                                        std::uint32_t sample_count,
                                                                        const gpu::BindGroupLayout& texture_layout) {
  InstanceRenderer r;
  const auto module = [&](const char* name) {
    return device.create_shader_module({"instance", &gpu::shaders::pass_shaders, name});
  };
  FLORN_TRY(gpu::ShaderModule vertex, module("instance.vert"));
  FLORN_TRY(gpu::ShaderModule straight, module("instance.frag"));
  FLORN_TRY(gpu::ShaderModule premultiplied, module("instance_premultiplied.frag"));
  FLORN_TRY(gpu::ShaderModule coverage, module("instance_coverage.frag"));
  FLORN_TRY(r.camera_, device.create_buffer({"instance camera", sizeof(camera::Camera),
                                             gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(gpu::BindGroupLayout camera_layout,
            device.create_bind_group_layout(
                {"instance camera layout", {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(r.camera_bind_group_,
            device.create_bind_group({"instance camera", camera_layout, {{0, gpu::BufferBinding{r.camera_}}}}));
  // Camera at group 0 and texture at group 1, the numbers draw_range binds them by.
  FLORN_TRY(gpu::PipelineLayout layout,
            device.create_pipeline_layout({"instance pipeline layout", {camera_layout, texture_layout}}));
  FLORN_TRY(r.instances_, device.create_buffer({"instance quads", initial_capacity * sizeof(InstanceRecord),
                                                gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.holes_, device.create_buffer({"instance holes", r.hole_capacity_ * sizeof(InstanceHole),
                                            gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  const auto pipeline = [&](const char* label, const gpu::ShaderModule& fragment, gpu::BlendState state,
                            bool stencil) {
    gpu::RenderPipelineDescriptor d;
    d.label = label;
    d.layout = layout;
    // InstanceRecord is read as three groups of four floats (axes, place, colour) at offsets 0, 16
    // and 32, so its layout cannot change without these. The hole buffer has stride 0, so its
    // position depends only on the offset it is bound at, not on the instance.
    d.vertex = {vertex,
                "main",
                {{sizeof(InstanceRecord),
                  gpu::VertexStepMode::instance,
                  {{gpu::VertexFormat::float32x4, 0, 0},
                   {gpu::VertexFormat::float32x4, 16, 1},
                   {gpu::VertexFormat::float32x4, 32, 2}}},
                 // The hole: one for the whole draw, wherever it is bound.
                 {0, gpu::VertexStepMode::instance, {{gpu::VertexFormat::float32x4, 0, 3}}}}};
    d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
    d.multisample.count = sample_count;
    d.fragment = gpu::FragmentState{fragment, "main", {{format, state, gpu::ColorWrite::all}}};
    if (stencil) d.depth_stencil = clipped_stencil();
    return device.create_render_pipeline(d);
  };
  // For straight alpha: the blend multiplies the colour by alpha, while alpha itself takes factor
  // one so that it is not multiplied by itself.
  const gpu::BlendState over = blend(F::src_alpha, F::one_minus_src_alpha, F::one, F::one_minus_src_alpha);
  FLORN_TRY(r.plain_, pipeline("instance pipeline", straight, over, false));
  FLORN_TRY(r.clipped_, pipeline("clipped instance pipeline", straight, over, true));
  // Sources are premultiplied, in the order composite_index returns. With an opaque source of 0.5
  // over 0.5, multiply gives 0.5 * 0.5 = 0.25, screen 0.5 + 0.5 * 0.5 = 0.75, linear dodge 0.5 +
  // 0.5 = 1, and exclusion 0.25 + 0.25 = 0.5.
  const std::array<gpu::BlendState, 5> modes{
      blend(F::one, F::one_minus_src_alpha, F::one, F::one_minus_src_alpha),
      blend(F::dst, F::one_minus_src_alpha, F::one, F::one_minus_src_alpha),
      blend(F::one, F::one_minus_src, F::one, F::one_minus_src_alpha),
      blend(F::one, F::one, F::one, F::one_minus_src_alpha),
      blend(F::one_minus_dst, F::one_minus_src, F::one, F::one_minus_src_alpha),
  };
  for (std::size_t i = 0; i < modes.size(); ++i) {
    FLORN_TRY(r.composites_[i], pipeline("layer composite", premultiplied, modes[i], true));
  }
  // Adds alpha as well as colour: opaque images weighted 0.25 and 0.75 sum to alpha 1, where
  // source-over would leave 0.75 + 0.25 * 0.25 = 0.8125.
  FLORN_TRY(r.crossfade_, pipeline("crossfade RGBA sum", premultiplied, blend(F::one, F::one, F::one, F::one), true));
  FLORN_TRY(r.shadow_, pipeline("shadow composite", coverage,
                                blend(F::one, F::one_minus_src_alpha, F::one, F::one_minus_src_alpha), true));
  return r;
}

std::uint64_t InstanceRenderer::prepare_list(const scene_draw::DrawList& list, SceneTextureCache& cache) {
  return prepare(list, cache, false);
}

std::uint64_t InstanceRenderer::prepare_composited(const scene_draw::DrawList& list, SceneTextureCache& cache) {
  return prepare(list, cache, true);
}

// Rebuilds the records from the list and returns how many needed textures are not ready. With
// `composited`, only items that an op of the list draws count as missing; otherwise every item
// does. Discarded textures never count.
std::uint64_t InstanceRenderer::prepare(const scene_draw::DrawList& list, SceneTextureCache& cache, bool composited) {
  records_.clear();
  covers_.clear();
  ranges_.clear();
  std::uint64_t missing = 0;
  const auto miss = [&](const TargetKey& key, bool referenced) {
    if (cache.is_discarded(key)) return;
    if (composited && !referenced) return;
    ++missing;
  };
  for (std::uint64_t i = 0; i < list.instances.size(); ++i) {
    const scene_draw::InstanceDraw& item = list.instances[i];
    // Remembers where the item's records start. An item without a texture still gets an empty
    // range, so ranges_ keeps one entry per item and indices stay aligned.
    const std::uint64_t before = records_.size();
    const TargetKey key = TargetKey::scene(item.scene, TargetPurpose::Instance, item.overrides_digest);
    if (cache.ready(key) != nullptr) {
      const auto& t = item.transform;
      // The transform's linear part, then its translation and the size, then white with the item's
      // opacity. The key goes along so that the texture can be looked up again when drawing.
      records_.push_back({key, {{t.a, t.b, t.c, t.d}, {t.e, t.f, item.size.x, item.size.y}, {1, 1, 1, item.opacity}}});
    } else {
      // The ops are searched only when `composited` is set, which spares the scan otherwise.
      miss(key, composited && inside_ops(list, scene_draw::DrawOp::Instances, i));
    }
    ranges_.emplace_back(before, records_.size());
  }
  // Layer ranges follow the instance ranges: with 3 instances, layer 0 is item 3. Shadow ranges
  // come after both.
  for (std::uint64_t j = 0; j < list.layers.size(); ++j) {
    const scene_draw::LayerDraw& item = list.layers[j];
    const std::uint64_t before = records_.size();
    const TargetKey key = TargetKey::layer(item.id);
    if (const InstanceTarget* target = cache.ready(key)) {
      // The region stored with the texture wins over the item's own rectangle, since the quad has
      // to cover what the texture holds.
      const scene_draw::Rect r = target->region.value_or(item.rect);
      records_.push_back({key,
                          {{1, 0, 0, 1},
                           {r.min_x, r.min_y, std::max(r.max_x - r.min_x, 0.0F), std::max(r.max_y - r.min_y, 0.0F)},
                           {1, 1, 1, item.opacity}}});
    } else {
      miss(key, composited && (inside_ops(list, scene_draw::DrawOp::Layer, j) ||
                               inside_ops(list, scene_draw::DrawOp::LayerComposite, j)));
    }
    ranges_.emplace_back(before, records_.size());
  }
  // Instance and layer records have no cover. Filling their places here, before the shadows add
  // one each, keeps covers_ in step with records_.
  covers_.resize(records_.size());
  const std::vector<const scene_draw::QuadDraw*> covers = shadow_covers(list);
  for (std::uint64_t j = 0; j < list.shadows.size(); ++j) {
    const scene_draw::ShadowDraw& item = list.shadows[j];
    const std::uint64_t before = records_.size();
    // Stops at 256 because the key stores the index in eight bits; beyond that, two effects would
    // share a key. Skipped effects count too, so an index is the position in the full list.
    for (std::size_t i = 0; i < item.shadows.size() && i < 256; ++i) {
      const scene_draw::EffectRecord& effect = item.shadows[i];
      if (effect.kind != scene_draw::EffectRecord::DropShadow) continue;
      const TargetKey key{TargetKey::ShadowMask{item.id, static_cast<std::uint8_t>(i)}};
      const InstanceTarget* target = cache.ready(key);
      // A mask without a region cannot be placed, so it counts as missing just like one that is
      // not ready.
      if (target == nullptr || !target->region) {
        miss(key, composited && inside_ops(list, scene_draw::DrawOp::Shadowed, j));
        continue;
      }
      const scene_draw::Rect r = *target->region;
      const base::Vec2 offset = item.transform.transform_vector({effect.offset_x, effect.offset_y});
      // The record keeps the colour as the document stores it (sRGB), which
      // is what the target holds and blends.
      const float a = effect.color[3];
      // The colour is premultiplied for the shadow pipeline, whose source factor is one: red 1 at
      // alpha 0.5 becomes 0.5.
      records_.push_back({key,
                          {{1, 0, 0, 1},
                           {r.min_x + offset.x, r.min_y + offset.y, std::max(r.max_x - r.min_x, 0.0F),
                            std::max(r.max_y - r.min_y, 0.0F)},
                           {effect.color[0] * a, effect.color[1] * a, effect.color[2] * a, a}}});
      // The cover is copied, not pointed to, so upload_into does not need the draw list to be
      // still alive.
      covers_.push_back(covers[j] != nullptr ? std::optional<scene_draw::QuadDraw>(*covers[j]) : std::nullopt);
    }
    ranges_.emplace_back(before, records_.size());
  }
  for (std::uint64_t k = 0; k < missing; ++k) cache.count_miss();
  return missing;
}

void InstanceRenderer::upload_into(const gpu::Device& device, const UploadTarget& upload,
                                   const camera::Camera2d& view) {
  if (records_.empty()) return;
  if (grow_buffer(device, instances_, capacity_, records_.size(), sizeof(InstanceRecord), "instance quads",
                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst) == Growth::Failed) {
    return;
  }
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
  std::vector<InstanceRecord> packed;
  packed.reserve(records_.size());
  // Hole 0 is empty: the one bound for records drawn whole.
  std::vector<InstanceHole> holes(1);
  // Every record starts at hole 0 and is drawn whole unless a hole is found for it below.
  hole_at_.assign(records_.size(), 0);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const InstanceRecord& record = records_[i].second;
    packed.push_back(record);
    if (!covers_[i]) continue;
    // Holes depend on the zoom, so they are worked out here, where the view is known, and not in
    // prepare.
    const InstanceHole hole = hole_under(*covers_[i], record.place, view.zoom);
    // An empty hole, or an index past 32 bits, leaves the record whole: this costs some painting
    // but does not change the picture.
    if (!(hole[2] > hole[0] && hole[3] > hole[1]) || holes.size() > std::numeric_limits<std::uint32_t>::max()) continue;
    // Taken before the push, so the first real hole gets index 1.
    hole_at_[i] = static_cast<std::uint32_t>(holes.size());
    holes.push_back(hole);
  }
  if (grow_buffer(device, holes_, hole_capacity_, holes.size(), sizeof(InstanceHole), "instance holes",
                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst) == Growth::Failed) {
    // Without room for the holes every record is drawn whole.
    holes.resize(1);
    std::ranges::fill(hole_at_, 0);
  }
  // Packed in the order of records_, because draw_range passes a record's index as the instance
  // number.
  upload.write_buffer(instances_, 0, std::as_bytes(std::span(packed)));
  upload.write_buffer(holes_, 0, std::as_bytes(std::span(holes)));
}

// Draws items `first` up to but not including `end`. Ranges are contiguous, so the first start and
// the last end bound the records: for {0,1}, {1,1} and {1,3}, items 0 to 3 give records 0, 1 and
// 2.
void InstanceRenderer::draw_range(gpu::RenderPass& pass, const SceneTextureCache& cache, std::uint64_t first,
                                  std::uint64_t end, const gpu::RenderPipeline& pipeline) const {
  // end == 0 is tested before end - 1, which would otherwise wrap round.
  if (first >= ranges_.size() || end == 0 || end - 1 >= ranges_.size()) return;
  const std::uint64_t from = ranges_[first].first;
  const std::uint64_t to = ranges_[end - 1].second;
  if (from >= to) return;
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, camera_bind_group_);
  pass.set_vertex_buffer(0, instances_);
  pass.set_vertex_buffer(1, holes_);
  for (std::uint64_t i = from; i < to; ++i) {
    // Looked up again, since a texture may have left the cache after prepare; its quad is then
    // skipped and the others are still drawn.
    const InstanceTarget* target = cache.ready(records_[i].first);
    if (target == nullptr || i > std::numeric_limits<std::uint32_t>::max()) continue;
    pass.set_bind_group(1, target->bind_group);
    // A quad with a hole is drawn as the ring of eight triangles around it.
    if (holed(i)) {
      // Moves the binding to this record's hole by byte offset, while the instance number still
      // picks the record from buffer 0.
      pass.set_vertex_buffer(1, holes_, std::uint64_t{hole_at_[i]} * sizeof(InstanceHole));
      // Ten strip vertices make eight triangles. They start at vertex 4, apart from the plain
      // quad's 0 to 3, so the vertex shader can tell the two shapes apart.
      pass.draw(10, 1, 4, static_cast<std::uint32_t>(i));
      // Back to the empty hole 0, or a plain quad after this one would read the wrong hole.
      pass.set_vertex_buffer(1, holes_);
    } else {
      pass.draw(4, 1, 0, static_cast<std::uint32_t>(i));
    }
  }
}

}  // namespace florn::renderer
