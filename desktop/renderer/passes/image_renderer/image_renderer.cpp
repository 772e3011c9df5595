/*
 * Keeps decoded images as GPU textures within a byte budget and draws them as instanced quads. An
 * upload fills the texture store and the budget together, and a removal clears both for one asset.
 * For a frame, prepare turns the draw list into instance records with one range per item,
 * upload_prepared_into sends the camera and the records to the GPU, and draw_range replays the
 * ranges. They run in that order, since each relies on what the one before it left. Images are
 * stamped with the use counter when uploaded or prepared.
 */
#include "renderer/passes/image_renderer/image_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "base/error/error.hpp"
#include "renderer/passes/quads/preparation.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

// Divides the box by the texture scaled with one common factor s, so a span above 1 leaves bars
// and one below 1 crops. For a 200x100 box and a 100x100 texture the ratios are 2 and 1: fit 1
// takes s = 2 and gives (1, 0.5), fit 2 takes s = 1 and gives (2, 1). Codes above 2 behave like 2.
base::Vec2 image_source_span(std::uint8_t fit, base::Vec2 box, base::Vec2 texture) {
  if (fit == 0) return {1, 1};
  constexpr float smallest = 1.1920929e-7F;
  // Zero and negative sides are raised to a tiny positive value so that the ratios below do not
  // divide by zero.
  const base::Vec2 b{std::max(box.x, smallest), std::max(box.y, smallest)};
  const base::Vec2 t{std::max(texture.x, smallest), std::max(texture.y, smallest)};
  const float rx = b.x / t.x;
  const float ry = b.y / t.y;
  float s = 0.0F;
  // With a NaN operand, std::max and std::min give a result that depends on argument order, so a
  // NaN ratio leaves the scale to the other axis.
  if (std::isnan(rx)) {
    s = ry;
  } else if (std::isnan(ry)) {
    s = rx;
  } else {
    s = fit == 1 ? std::max(rx, ry) : std::min(rx, ry);
  }
  return {b.x / (s * t.x), b.y / (s * t.y)};
}

std::expected<ImageRenderer, gpu::GpuError> ImageRenderer::create(const gpu::Device& device,
                                                                  gpu::TextureFormat format,
                                                                  std::uint32_t sample_count, std::uint64_t budget) {
  ImageRenderer r;
  r.budget_ = ImageBudget(budget);
  FLORN_TRY(gpu::ShaderModule vertex,
            device.create_shader_module({"images", &gpu::shaders::pass_shaders, "image.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module({"images", &gpu::shaders::pass_shaders, "image.frag"}));
  FLORN_TRY(r.camera_, device.create_buffer({"image camera", sizeof(camera::Camera),
                                             gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(gpu::BindGroupLayout camera_layout,
            device.create_bind_group_layout(
                {"image camera layout", {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(r.camera_bind_group_, device.create_bind_group({"image camera bind group",
                                                            camera_layout,
                                                            {{0, gpu::BufferBinding{r.camera_}}}}));
  FLORN_TRY(r.texture_layout_, device.create_bind_group_layout(image_texture_layout_descriptor()));
  FLORN_TRY(r.sampler_, device.create_sampler(image_linear_sampler_descriptor()));
  // The order fixes the group numbers: draw_range binds the camera as group 0 and an image's
  // texture as group 1.
  FLORN_TRY(gpu::PipelineLayout layout,
            device.create_pipeline_layout({"image pipeline layout", {camera_layout, r.texture_layout_}}));
  // The starting size is 256 records of 64 bytes, 16384 bytes; upload_prepared_into grows the
  // buffer when a frame has more records.
  FLORN_TRY(r.instances_, device.create_buffer({"image quads", r.capacity_ * sizeof(ImageInstance),
                                                gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  gpu::RenderPipelineDescriptor d;
  d.label = "image pipeline";
  d.layout = layout;
  // The offsets follow ImageInstance (axes 0, place 16, radius 32, source_span 48, opacity 56) and
  // must change with it; the trailing padding is not bound. Stepping per instance gives all four
  // strip vertices of a quad the same record.
  d.vertex = {vertex,
              "main",
              {{sizeof(ImageInstance),
                gpu::VertexStepMode::instance,
                {{gpu::VertexFormat::float32x4, 0, 0},
                 {gpu::VertexFormat::float32x4, 16, 1},
                 {gpu::VertexFormat::float32x4, 32, 2},
                 {gpu::VertexFormat::float32x2, 48, 3},
                 {gpu::VertexFormat::float32, 56, 4}}}}};
  d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  d.multisample.count = sample_count;
  d.fragment = gpu::FragmentState{fragment, "main", {{format, straight_alpha_blend(), gpu::ColorWrite::all}}};
  FLORN_TRY_VOID(create_plain_and_clipped(device, d, "clipped image pipeline", r.plain_, r.clipped_));
  return r;
}

std::expected<std::vector<domain::AssetId>, ImageUploadRefusal> ImageRenderer::upload(
    const gpu::Device& device, const gpu::Queue& queue, const domain::AssetId& id,
    const application::images::DecodedImage& image) {
  if (textures_.contains(id)) {
    budget_.touch(id, use_counter_);
    return std::vector<domain::AssetId>{};
  }
  // Both refusals return before the budget admits anything, so a refused image evicts nothing.
  const std::uint32_t limit = device.limits().max_texture_dimension_2d;
  if (image.width() > limit || image.height() > limit) {
    return std::unexpected(ImageEdgeRefusal{image.width(), image.height(), limit});
  }
  std::vector<domain::AssetId> evicted;
  // Widened to 64 bits before multiplying, because a large image could wrap a 32-bit product. A
  // 2x1 image needs 2 * 1 * 4 = 8 bytes.
  const std::uint64_t needed = std::uint64_t{image.width()} * image.height() * 4;
  // The budget can hold an id without a texture, because a GPU failure further down returns after
  // admission. A retry then only renews the stamp and does not admit the image again.
  if (budget_.holds(id)) {
    budget_.touch(id, use_counter_);
  } else {
    if (needed > budget_.budget_bytes()) {
      return std::unexpected(ImageBudgetRefusal{needed, budget_.budget_bytes()});
    }
    evicted = budget_.admit(id, needed, use_counter_);
    // Textures leave the store along with their budget entries, so the two stay in step.
    for (const domain::AssetId& gone : evicted) textures_.erase(gone);
  }
  // Sampled as the encoded bytes it holds, like every 2D target's colour.
  auto texture = device.create_texture({"decoded sRGB image", {image.width(), image.height(), 1}, 1, 1,
                                        gpu::TextureFormat::rgba8unorm,
                                        gpu::TextureUsage::copy_dst | gpu::TextureUsage::texture_binding, {}});
  if (!texture) {
    // A GPU failure goes to the device's error report and not into the return value. The evicted
    // ids are still returned, since their textures are already gone.
    device.report_error(texture.error());
    return evicted;
  }
  if (auto written = queue.write_texture({*texture}, std::as_bytes(image.rgba()), {0, image.width() * 4, image.height()},
                                         {image.width(), image.height(), 1});
      !written) {
    device.report_error(written.error());
  }
  auto view = texture->create_view();
  if (!view) {
    device.report_error(view.error());
    return evicted;
  }
  auto bind_group =
      device.create_bind_group({"decoded image bind group", texture_layout_, {{0, *view}, {1, sampler_}}});
  if (!bind_group) {
    device.report_error(bind_group.error());
    return evicted;
  }
  textures_.insert_or_assign(id, ImageTexture{needed, image.width(), image.height(), std::move(*bind_group),
                                              std::move(*texture)});
  return evicted;
}

void ImageRenderer::remove(const domain::AssetId& id) {
  textures_.erase(id);
  budget_.remove(id);
}

void ImageRenderer::prepare(std::span<const scene_draw::ImageDraw> images) {
  records_.clear();
  item_ranges_.clear();
  for (const scene_draw::ImageDraw& image : images) {
    const std::size_t before = records_.size();
    if (const auto found = textures_.find(image.asset); found != textures_.end()) {
      const base::Vec2 span = image_source_span(
          image.fit, image.size,
          {static_cast<float>(found->second.width), static_cast<float>(found->second.height)});
      ImageInstance instance;
      instance.axes = {image.transform.a, image.transform.b, image.transform.c, image.transform.d};
      instance.place = {image.transform.e, image.transform.f, image.size.x, image.size.y};
      instance.radius = image.radius;
      instance.source_span = {span.x, span.y};
      instance.opacity = image.opacity;
      records_.push_back({image.asset, instance});
      budget_.touch(image.asset, use_counter_);
    }
    // Recorded even when the texture is missing, as an empty range, so that index k here stays the
    // index of item k in the draw list. One drawn item followed by a missing one gives (0, 1) and
    // (1, 1).
    item_ranges_.emplace_back(before, records_.size());
  }
}

void ImageRenderer::upload_prepared_into(const gpu::Device& device, const UploadTarget& upload,
                                         const camera::Camera2d& view) {
  // Growth comes first, so that the records written below fit the buffer.
  if (grow_buffer(device, instances_, capacity_, records_.size(), sizeof(ImageInstance), "image quads",
                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst) == Growth::Failed) {
    return;
  }
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
  if (records_.empty()) return;
  std::vector<ImageInstance> packed;
  packed.reserve(records_.size());
  for (const Record& record : records_) packed.push_back(record.instance);
  upload.write_buffer(instances_, 0, std::as_bytes(std::span(packed)));
}

void ImageRenderer::draw_range(gpu::RenderPass& pass, std::size_t first, std::size_t end,
                               const gpu::RenderPipeline& pipeline) const {
  // An end beyond the prepared items is cut off at the last range.
  for (std::size_t k = first; k < end && k < item_ranges_.size(); ++k) {
    const auto [from, to] = item_ranges_[k];
    if (from >= to) continue;
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, camera_bind_group_);
    pass.set_vertex_buffer(0, instances_);
    for (std::size_t i = from; i < to; ++i) {
      // Looked up again because the texture may have been removed or evicted since prepare; such a
      // record is skipped.
      const auto found = textures_.find(records_[i].asset);
      if (found == textures_.end()) continue;
      pass.set_bind_group(1, found->second.bind_group);
      // The last argument is the first instance, which makes the GPU read record i from the
      // instance buffer.
      pass.draw(4, 1, 0, static_cast<std::uint32_t>(i));
    }
  }
}

}  // namespace florn::renderer
