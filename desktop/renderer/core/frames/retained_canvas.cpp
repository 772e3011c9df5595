/*
 * Keeps two textures of equal size and format: the current image, and a spare that `shift` copies
 * into before swapping the two. Samples flow into the image through `resolve` or `settle`, and
 * back out to the 4-sample target through `record_copy`, which both `reuse_samples` overloads
 * share. The owed list ties the calls together: while it holds anything `shift` refuses, and only
 * `settle` or `forgive` shortens it. Work is recorded on the caller's encoder, so the order of
 * calls on it is the order in which the GPU sees the image change.
 */
#include "renderer/core/frames/retained_canvas.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/error/error.hpp"
#include "renderer/core/frames/frame_damage.hpp"
#include "renderer/core/frames/sample_resolve.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

std::expected<RetainedCanvas::Image, gpu::GpuError> RetainedCanvas::make_image(const gpu::Device& device,
                                                                              const gpu::BindGroupLayout& layout,
                                                                              std::uint32_t width, std::uint32_t height,
                                                                              gpu::TextureFormat format) {
  Image image;
  gpu::TextureDescriptor d;
  d.label = "retained canvas";
  d.size = {width, height, 1};
  d.format = format;
  // Both copy usages are needed on each image, because the two swap roles: the one copied into by
  // one shift is the source of the next.
  d.usage = gpu::TextureUsage::render_attachment | gpu::TextureUsage::texture_binding |
            gpu::TextureUsage::copy_src | gpu::TextureUsage::copy_dst;
  FLORN_TRY(image.texture, device.create_texture(d));
  FLORN_TRY(image.view, image.texture.create_view());
  gpu::TextureViewDescriptor plain;
  plain.label = "retained canvas plain";
  plain.format = format;
  FLORN_TRY(const gpu::TextureView plain_view, image.texture.create_view(plain));
  FLORN_TRY(image.binding, device.create_bind_group({"retained canvas binding", layout, {{0, plain_view}}}));
  return image;
}

std::expected<RetainedCanvas::Copy, gpu::GpuError> RetainedCanvas::make_copy(const gpu::Device& device,
                                                                            gpu::TextureFormat surface_format) {
  Copy copy;
  // Without sRGB encoding, the copy moves stored values as they are. Converting on read and write
  // could round them.
  copy.format = gpu::without_srgb(surface_format);
  FLORN_TRY(copy.layout,
            device.create_bind_group_layout(
                {"retained canvas layout", {{0, gpu::ShaderStage::fragment, gpu::BindingType::unfilterable_float_texture}}}));
  FLORN_TRY(const gpu::ShaderModule vertex,
            device.create_shader_module({"retained canvas copy", &gpu::shaders::renderer_shaders, "grid.vert"}));
  FLORN_TRY(const gpu::ShaderModule fragment,
            device.create_shader_module(
                {"retained canvas copy", &gpu::shaders::renderer_shaders, "retained_canvas.frag"}));
  FLORN_TRY(const gpu::PipelineLayout pipeline_layout,
            device.create_pipeline_layout({"retained canvas pipeline layout", {copy.layout}}));
  gpu::RenderPipelineDescriptor p;
  p.label = "retained canvas copy";
  p.layout = pipeline_layout;
  p.vertex.module = vertex;
  // This has to match the sample count of the target that `record_copy` draws into.
  p.multisample.count = 4;
  p.fragment = gpu::FragmentState{fragment, "main", {gpu::ColorTargetState{copy.format}}};
  FLORN_TRY(copy.pipeline, device.create_render_pipeline(p));
  // The descriptor is reused, so the second pipeline differs only in label, vertex stage and
  // primitive; layout, fragment stage and sample count stay the same.
  p.label = "retained canvas copy within";
  FLORN_TRY(p.vertex, RectCover::vertex_state(device));
  p.primitive = RectCover::primitive();
  FLORN_TRY(copy.within, device.create_render_pipeline(p));
  return copy;
}

std::expected<RetainedCanvas, gpu::GpuError> RetainedCanvas::create(const gpu::Device& device,
                                                                   const gpu::SurfaceConfiguration& configuration,
                                                                   const Copy& copy) {
  RetainedCanvas canvas;
  // A surface may report a zero side, for instance while minimised, and a texture can't have one.
  canvas.width_ = std::max(configuration.width, 1U);
  canvas.height_ = std::max(configuration.height, 1U);
  canvas.plain_format_ = copy.format;
  FLORN_TRY(canvas.image_, make_image(device, copy.layout, canvas.width_, canvas.height_, canvas.plain_format_));
  // Made up front at the same size and format, so a shift allocates nothing and can exchange the
  // two whole.
  FLORN_TRY(canvas.spare_, make_image(device, copy.layout, canvas.width_, canvas.height_, canvas.plain_format_));
  canvas.pipeline_ = copy.pipeline;
  canvas.within_pipeline_ = copy.within;
  return canvas;
}

void RetainedCanvas::resolve(gpu::CommandEncoder& encoder, const gpu::Texture& msaa, bool keep_samples,
                             std::span<const ScissorRect> within) const {
  auto colour = msaa.create_view();
  if (!colour) return;
  gpu::RenderPassDescriptor d;
  d.label = "resolve";
  // Rectangles force a store even without `keep_samples`: each pass loads the samples again, and a
  // discard in the first would leave the next one nothing defined to resolve.
  d.color_attachments.push_back({*colour, image_.view, gpu::LoadOp::load,
                                 keep_samples || !within.empty() ? gpu::StoreOp::store : gpu::StoreOp::discard, {}});
  // An empty span means the whole target here, whereas in `reuse_samples` an empty span copies
  // nothing. A caller with a computed list must check for emptiness before it calls.
  if (within.empty()) {
    encoder.begin_render_pass(d).end();
    return;
  }
  // A pass resolves only inside its render area: one pass a rectangle.
  for (const ScissorRect& r : within) {
    if (r.width == 0 || r.height == 0) continue;
    d.render_area = gpu::RenderArea{r.x, r.y, r.width, r.height};
    encoder.begin_render_pass(d).end();
  }
}

void RetainedCanvas::reuse_samples(gpu::CommandEncoder& encoder, const gpu::Texture& msaa) const {
  record_copy(encoder, msaa, std::nullopt);
}

void RetainedCanvas::reuse_samples(const gpu::Device& device, const UploadTarget& upload,
                                   gpu::CommandEncoder& encoder, const gpu::Texture& msaa,
                                   std::span<const ScissorRect> within) {
  // The corners are staged before `record_copy` begins its pass. A count of zero, from empty
  // rectangles or a refused buffer, records no pass at all.
  const std::uint32_t count = rects_.write(device, upload, within, width_, height_);
  if (count > 0) record_copy(encoder, msaa, count);
}

// `rects` selects the load operation, the pipeline and the draw together. Without a value the
// whole target is cleared and covered; with one, the load keeps the samples outside the
// rectangles.
void RetainedCanvas::record_copy(gpu::CommandEncoder& encoder, const gpu::Texture& msaa,
                                 std::optional<std::uint32_t> rects) const {
  gpu::TextureViewDescriptor plain;
  plain.format = plain_format_;
  // The view takes the plain format because the attachment has to match the format the copy
  // pipelines were made with, even where the target's own format is sRGB.
  auto colour = msaa.create_view(plain);
  if (!colour) return;
  gpu::RenderPassDescriptor d;
  d.label = "reuse canvas samples";
  d.color_attachments.push_back(
      {*colour, std::nullopt, rects ? gpu::LoadOp::load : gpu::LoadOp::clear, gpu::StoreOp::store, gpu::Color{}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(rects ? within_pipeline_ : pipeline_);
  pass.set_bind_group(0, image_.binding);
  if (rects) {
    rects_.draw(pass, *rects);
  } else {
    pass.draw(3, 1, 0, 0);
  }
  pass.end();
}

void RetainedCanvas::owe(std::vector<ScissorRect> rects) {
  // Empty rectangles are dropped so that a non-empty `owed_` means real pixels are waiting;
  // otherwise one of zero width would block `shift` for nothing. Overlapping rectangles are kept
  // as they come.
  std::erase_if(rects, [](const ScissorRect& r) { return r.width == 0 || r.height == 0; });
  owed_.insert(owed_.end(), rects.begin(), rects.end());
}

void RetainedCanvas::forgive(std::span<const ScissorRect> redrawn) {
  std::vector<ScissorRect> left;
  for (const ScissorRect& r : owed_) {
    // An owed rectangle may vanish, stay whole or be cut down. If 10 columns are owed and the left
    // 4 are redrawn, the right 6 stay owed.
    const std::vector<ScissorRect> outside = uncovered(r, redrawn);
    left.insert(left.end(), outside.begin(), outside.end());
  }
  owed_ = std::move(left);
}

void RetainedCanvas::settle(const gpu::Device& device, const UploadTarget& upload, gpu::CommandEncoder& encoder,
                            const gpu::Texture& msaa, SampleResolve& resolver) {
  if (owed_.empty()) return;
  // Drawn as rectangles, not scissored: a scissored draw may reach pixels
  // just beside its rectangle, where the samples hold overlays.
  resolver.resolve_within(device, upload, encoder, msaa, image_.view, owed_);
  // With the list empty, `shift` may move the image again.
  owed_.clear();
}

bool RetainedCanvas::shift(gpu::CommandEncoder& encoder, std::int32_t dx, std::int32_t dy) {
  // The samples owed to the image stay where they are: they would land in
  // the wrong texels.
  if (!owed_.empty()) return false;
  // The distance is widened to 64 bits before `abs`, since the lowest 32-bit value has no positive
  // counterpart. Capping it at the side keeps the subtractions below from wrapping under zero.
  const auto reach = [](std::int32_t d, std::uint32_t side) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(std::abs(std::int64_t{d}), side));
  };
  const std::uint32_t width = width_ - reach(dx, width_);
  const std::uint32_t height = height_ - reach(dy, height_);
  if (width > 0 && height > 0) {
    // Source and destination offsets are never both set on one axis. With a width of 512, dx 20
    // copies 492 columns from x 0 to x 20, and dx -20 copies them from x 20 to x 0.
    const gpu::Origin3d from{dx < 0 ? reach(dx, width_) : 0, dy < 0 ? reach(dy, height_) : 0, 0};
    const gpu::Origin3d to{dx > 0 ? reach(dx, width_) : 0, dy > 0 ? reach(dy, height_) : 0, 0};
    // A refused copy returns before the swap, so the current image is still the one in use.
    if (!encoder.copy_texture_to_texture({image_.texture, 0, from}, {spare_.texture, 0, to}, {width, height, 1})) {
      return false;
    }
  }
  // Texture, view and binding change places as one, so passes recorded from here on use the moved
  // image, and `texture()` refers to the other texture. A move of a full side or more also gets
  // here, without a copy: nothing overlaps, and the whole image is left for the caller to redraw.
  std::swap(image_, spare_);
  return true;
}

}  // namespace florn::renderer
