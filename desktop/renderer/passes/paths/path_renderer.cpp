/*
 * Turns the frame's path items into one shared set of vertices, indices and draw ranges, then
 * uploads and draws them. `prepare` touches only CPU state, `upload_into` copies it to the GPU
 * buffers, and `draw_range` replays ranges taken from `ranges_of_items`, so they run in that
 * order. Each vertex carries its own colour and a reference into the paint arena, which lets
 * solids and gradients share a draw and leaves the image texture as the one binding that changes
 * between ranges. All three steps treat an empty index list or empty range as nothing to do.
 */
#include "renderer/passes/paths/path_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/error/error.hpp"
#include "base/variant/overloaded.hpp"
#include "renderer/passes/quads/preparation.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

namespace {

// Clamps instead of wrapping: two counts past the 32-bit limit both become 4294967295, so the
// range between them is empty and `draw_range` skips it.
std::uint32_t saturate_u32(std::size_t n) {
  return n > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(n);
}

float axis_length(base::Vec2 axis) { return axis.length(); }

// What one paint gives to every vertex it covers. A solid changes only `color` and leaves `paint`
// at {0, 0}; gradients keep the white default, so that only opacity alters their colour. `asset`
// is set together with `textured`.
struct VertexPaint {
  std::array<float, 4> color{1, 1, 1, 1};
  std::array<std::uint32_t, 2> paint{};
  bool textured = false;
  domain::AssetId asset;
};

}  // namespace

// Order matters here: `rebuild_bind_group` reads the layout, the camera buffer and the paint
// buffer, so those three exist before it is called.
std::expected<PathRenderer, gpu::GpuError> PathRenderer::create(const gpu::Device& device, gpu::TextureFormat format,
                                                                std::uint32_t sample_count) {
  PathRenderer r;
  FLORN_TRY(gpu::ShaderModule vertex, device.create_shader_module({"path", &gpu::shaders::pass_shaders, "path.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module({"path", &gpu::shaders::pass_shaders, "path.frag"}));
  FLORN_TRY(r.camera_, device.create_buffer({"path camera", sizeof(camera::Camera),
                                             gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.layout_, device.create_bind_group_layout(
                           {"path layout",
                            {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer},
                             {1, gpu::ShaderStage::fragment, gpu::BindingType::read_only_storage_buffer}}}));
  FLORN_TRY(r.texture_layout_, device.create_bind_group_layout(image_texture_layout_descriptor()));
  // An arena entry takes 16 bytes, so the initial 256 entries make 4096 bytes. `upload_into`
  // passes the same 16 when it grows this buffer.
  FLORN_TRY(r.paint_buffer_, device.create_buffer({"path paint parameters", initial_paint_entries * 16,
                                                   gpu::BufferUsage::storage | gpu::BufferUsage::copy_dst}));
  FLORN_TRY_VOID(r.rebuild_bind_group(device));
  // The pipeline layout has two groups, so group 1 needs something bound even for ranges that
  // sample no image. This 1 × 1 texture fills that place.
  FLORN_TRY(r.unsampled_texture_,
            device.create_texture({"path unsampled texture", {1, 1, 1}, 1, 1, gpu::TextureFormat::rgba8unorm,
                                   gpu::TextureUsage::texture_binding | gpu::TextureUsage::copy_dst, {}}));
  FLORN_TRY(gpu::TextureView unsampled_view, r.unsampled_texture_.create_view());
  FLORN_TRY(gpu::Sampler sampler, device.create_sampler(image_linear_sampler_descriptor()));
  FLORN_TRY(r.unsampled_, device.create_bind_group({"path unsampled bind group",
                                                    r.texture_layout_,
                                                    {{0, unsampled_view}, {1, sampler}}}));
  FLORN_TRY(gpu::PipelineLayout pipeline_layout,
            device.create_pipeline_layout({"path pipeline layout", {r.layout_, r.texture_layout_}}));
  FLORN_TRY(r.vertex_buffer_, device.create_buffer({"path vertices", initial_vertices * sizeof(PathVertex),
                                                    gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.index_buffer_, device.create_buffer({"path indices", initial_indices * 4,
                                                   gpu::BufferUsage::index | gpu::BufferUsage::copy_dst}));
  gpu::RenderPipelineDescriptor d;
  d.label = "path pipeline";
  d.layout = pipeline_layout;
  // Offsets follow `PathVertex`: 8 bytes of position, 16 of colour up to 24, 8 of box coordinates
  // up to 32, and 8 of paint up to the 40-byte stride. A change to the struct has to be repeated
  // here and in the shader inputs.
  d.vertex = {vertex,
              "main",
              {{sizeof(PathVertex),
                gpu::VertexStepMode::vertex,
                {{gpu::VertexFormat::float32x2, 0, 0},
                 {gpu::VertexFormat::float32x4, 8, 1},
                 {gpu::VertexFormat::float32x2, 24, 2},
                 {gpu::VertexFormat::uint32x2, 32, 3}}}}};
  d.multisample.count = sample_count;
  d.fragment = gpu::FragmentState{fragment, "main", {{format, straight_alpha_blend(), gpu::ColorWrite::all}}};
  FLORN_TRY_VOID(create_plain_and_clipped(device, d, "clipped path pipeline", r.plain_, r.clipped_));
  return r;
}

// A bind group refers to particular buffer objects, so it has to be made again whenever
// `paint_buffer_` is replaced. The camera buffer keeps its size and is not replaced after
// `create`.
std::expected<void, gpu::GpuError> PathRenderer::rebuild_bind_group(const gpu::Device& device) {
  FLORN_TRY(bind_group_,
            device.create_bind_group(
                {"path bind group", layout_, {{0, gpu::BufferBinding{camera_}}, {1, gpu::BufferBinding{paint_buffer_}}}}));
  return {};
}

void PathRenderer::prepare(const camera::Camera2d& view, std::span<const scene_draw::PathDraw> items) {
  vertices_.clear();
  indices_.clear();
  ranges_.clear();
  item_ranges_.clear();
  paints_ = {};
  // A new number is taken on every call, even for an empty item list, so a holder of the old
  // number can tell that its ranges are stale.
  preparation_ = next_preparation();
  for (const scene_draw::PathDraw& item : items) add_item(view, item);
}

void PathRenderer::add_item(const camera::Camera2d& view, const scene_draw::PathDraw& item) {
  // The longer axis sets the tessellation detail: axes of length 2 and 3 at zoom 1.5 give 4.5.
  // `std::max` returns its first argument when the comparison fails, so a NaN y length already
  // yields x; a NaN x length needs the explicit test.
  const float x_length = axis_length(item.transform.x_axis());
  const float y_length = axis_length(item.transform.y_axis());
  const float scale = (std::isnan(x_length) ? y_length : std::max(x_length, y_length)) * view.zoom;
  const std::shared_ptr<const paths::PathMesh> mesh = tessellator_.mesh(item.path, scale);
  const base::Vec2 box_min{item.local_box.min_x, item.local_box.min_y};
  // An inverted box counts as size 0. Image headers get this true size, while the box coordinates
  // divide by the floored `divisor`, which keeps a box of zero width or height from dividing by
  // zero.
  const base::Vec2 box_size{std::max(item.local_box.max_x - item.local_box.min_x, 0.0F),
                            std::max(item.local_box.max_y - item.local_box.min_y, 0.0F)};
  const base::Vec2 divisor{std::max(box_size.x, 0.0000001F), std::max(box_size.y, 0.0000001F)};
  const std::size_t first = ranges_.size();

  // Appends the whole mesh once per paint, because colour and paint live in the vertices. Disabled
  // paints, empty meshes and images without an asset leave before any vertex or range is added.
  const auto emit = [&](const domain::Paint& paint, const paths::TriangleMesh& triangles) {
    if (!paint.enabled() || triangles.indices.empty()) return;
    VertexPaint vp;
    const bool drawable = std::visit(
        base::Overloaded{
            [&](const domain::Paint::Solid& solid) {
              vp.color = {solid.color.red, solid.color.green, solid.color.blue, solid.color.alpha};
              return true;
            },
            [&](const domain::Paint::Gradient& gradient) {
              vp.paint = {paint_params::paint_gradient, paints_.push_gradient(gradient.gradient)};
              return true;
            },
            [&](const domain::Paint::MeshGradient& mesh_gradient) {
              vp.paint = {paint_params::paint_mesh,
                          paints_.push_mesh(mesh_gradient.columns, mesh_gradient.rows, mesh_gradient.points)};
              return true;
            },
            [&](const domain::Paint::Image& image) {
              if (!image.asset) return false;
              vp.color = {1, 1, 1, image.opacity};
              vp.paint = {paint_params::paint_image, paints_.push_image_header(image.fit, box_size.x, box_size.y)};
              vp.textured = true;
              vp.asset = *image.asset;
              return true;
            },
        },
        paint.kind);
    if (!drawable) return;
    // Applied after the visit so that it reaches every kind of paint: an image at opacity 0.5 in
    // an item at 0.5 ends with alpha 0.25.
    vp.color[3] *= item.opacity;
    // Mesh indices count from 0, so they are shifted by the vertices already stored: with 100
    // present, index 2 becomes 102.
    const std::uint32_t base = vertices_.size() > std::numeric_limits<std::uint32_t>::max()
                                   ? 0
                                   : static_cast<std::uint32_t>(vertices_.size());
    for (const base::Vec2 p : triangles.positions) {
      // The position is transformed but the box coordinates come from the untransformed point, so
      // gradients and images turn and stretch with the item. In a box from 16 to 48, x = 32 gives
      // 0.5.
      const base::Vec2 scene = item.transform.transform_point(p);
      vertices_.push_back({{scene.x, scene.y},
                           vp.color,
                           {(p.x - box_min.x) / divisor.x, (p.y - box_min.y) / divisor.y},
                           vp.paint});
    }
    const std::uint32_t start = saturate_u32(indices_.size());
    for (const std::uint32_t index : triangles.indices) indices_.push_back(index + base);
    const std::uint32_t end = saturate_u32(indices_.size());
    // Merges only with a range of this same item, since `first` marks where the item began. Ranges
    // {0, 6} and {6, 12} become {0, 12} if both are untextured or both use the same asset.
    if (ranges_.size() > first) {
      PathRange& last = ranges_.back();
      const bool same_texture = last.textured == vp.textured && (!vp.textured || last.asset == vp.asset);
      if (same_texture && last.end == start) {
        last.end = end;
        return;
      }
    }
    ranges_.push_back({start, end, vp.textured, vp.asset});
  };

  // Fills go in before strokes, each in list order, and later triangles blend over earlier ones.
  for (const domain::Paint& paint : item.path.fill) emit(paint, mesh->fill);
  // Strokes and their meshes pair by position. `tessellate` gives no stroke meshes for a path
  // without segments, so the smaller count bounds the loop.
  const std::size_t strokes = std::min(mesh->strokes.size(), item.path.strokes.size());
  for (std::size_t k = 0; k < strokes; ++k) {
    for (const domain::Paint& paint : item.path.strokes[k].paints) emit(paint, mesh->strokes[k]);
  }
  // Recorded even when nothing was emitted, as an empty pair such as {2, 2}, so that item numbers
  // keep matching this list.
  item_ranges_.emplace_back(first, ranges_.size());
}

void PathRenderer::upload_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view) {
  if (indices_.empty()) return;
  const gpu::BufferUsages copied = gpu::BufferUsage::copy_dst;
  if (grow_buffer(device, vertex_buffer_, vertex_capacity_, vertices_.size(), sizeof(PathVertex), "path vertices",
                  gpu::BufferUsage::vertex | copied) == Growth::Failed ||
      grow_buffer(device, index_buffer_, index_capacity_, indices_.size(), 4, "path indices",
                  gpu::BufferUsage::index | copied) == Growth::Failed) {
    return;
  }
  // A frame of plain solids has no arena entries, yet one is still requested so the size is never
  // zero.
  const Growth paints = grow_buffer(device, paint_buffer_, paint_capacity_, std::max<std::uint64_t>(paints_.size(), 1),
                                    16, "path paint parameters", gpu::BufferUsage::storage | copied);
  if (paints == Growth::Failed) return;
  // The bind group still points at the old paint buffer. Vertex and index buffers need no such
  // step, as `draw_range` binds them directly.
  if (paints == Growth::Replaced) {
    if (auto rebuilt = rebuild_bind_group(device); !rebuilt) return device.report_error(rebuilt.error());
  }
  const std::vector<std::uint8_t> paint_bytes = paints_.gpu_bytes();
  upload.write_buffer(paint_buffer_, 0, std::as_bytes(std::span(paint_bytes)));
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
  upload.write_buffer(vertex_buffer_, 0, std::as_bytes(std::span(vertices_)));
  upload.write_buffer(index_buffer_, 0, std::as_bytes(std::span(indices_)));
}

void PathRenderer::write_camera(const UploadTarget& upload, const camera::Camera2d& view) {
  if (indices_.empty()) return;
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
}

// Half-open, and an `end` past the last item gives an empty span instead of being clamped. With
// item pairs {0, 1}, {1, 2}, {2, 2}, {2, 3}, items 1 to 4 give ranges 1 and 2. The span points
// into `ranges_`, so the next `prepare` invalidates it.
std::span<const PathRange> PathRenderer::ranges_of_items(std::size_t first, std::size_t end) const {
  if (first >= end || end > item_ranges_.size()) return {};
  const std::size_t from = item_ranges_[first].first;
  const std::size_t to = item_ranges_[end - 1].second;
  if (from >= to) return {};
  return std::span(ranges_).subspan(from, to - from);
}

void PathRenderer::draw_range(gpu::RenderPass& pass, std::span<const PathRange> ranges,
                              const ImageTextureStore& store) const {
  pass.set_bind_group(0, bind_group_);
  pass.set_bind_group(1, unsampled_);
  pass.set_vertex_buffer(0, vertex_buffer_);
  pass.set_index_buffer(index_buffer_, gpu::IndexFormat::uint32);
  // The asset whose texture sits in group 1, or null while the placeholder does. It saves
  // rebinding for neighbouring ranges of one image.
  const domain::AssetId* bound = nullptr;
  for (const PathRange& range : ranges) {
    if (range.start >= range.end) continue;
    if (range.textured) {
      if (store.empty()) continue;
      const auto found = store.find(range.asset);
      if (found == store.end()) continue;
      if (bound == nullptr || *bound != range.asset) {
        pass.set_bind_group(1, found->second.bind_group);
        bound = &range.asset;
      }
    } else if (bound != nullptr) {
      pass.set_bind_group(1, unsampled_);
      bound = nullptr;
    }
    // The base vertex is 0 because `add_item` already shifted the indices.
    pass.draw_indexed(range.end - range.start, 1, range.start, 0, 0);
  }
}

}  // namespace florn::renderer
