/*
 * Draws text as instanced quads, one 64-byte instance per glyph, textured from atlas pages. A
 * frame goes through three steps in order: `prepare` shapes the items and fills the glyph cache
 * and its pages, `upload_into` writes the screen size and the instances to the GPU, and the draw
 * calls then turn a range of items into draws. The cache's item ranges, instance list and page
 * numbers tie these steps together, so a draw refers to the items of the latest `prepare`. Clipped
 * and plain text share the same buffers and bind groups and differ only in the pipeline.
 */
#include "renderer/passes/text/text_renderer.hpp"

#include <bit>
#include <cstring>

#include "base/error/error.hpp"
#include "shaders/text_shaders.hpp"

namespace florn::renderer::text {
namespace {

gpu::RenderPipelineDescriptor pipeline_descriptor(std::string label, const gpu::PipelineLayout& layout,
                                                  const gpu::ShaderModule& vertex, const gpu::ShaderModule& fragment,
                                                  gpu::TextureFormat format, std::uint32_t samples) {
  gpu::RenderPipelineDescriptor d;
  d.label = std::move(label);
  d.layout = layout;
  d.vertex.module = vertex;
  // Four vectors of 16 bytes fill the stride of 64, which must stay equal to the size of a cached
  // instance and to the factor 64 used for the buffer sizes. The buffer advances per instance, so
  // the four corners of a quad get no vertex data of their own.
  d.vertex.buffers.push_back(gpu::VertexBufferLayout{
      64,
      gpu::VertexStepMode::instance,
      {{gpu::VertexFormat::float32x4, 0, 0},
       {gpu::VertexFormat::float32x4, 16, 1},
       {gpu::VertexFormat::float32x4, 32, 2},
       {gpu::VertexFormat::float32x4, 48, 3}}});
  d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  d.primitive.front_face = gpu::FrontFace::ccw;
  d.primitive.cull_mode = gpu::CullMode::none;
  d.multisample.count = samples;
  // Alpha blending makes the result depend on the order of drawing, which is why glyphs are drawn
  // in instance order and not sorted by page.
  d.fragment = gpu::FragmentState{fragment, "main", {gpu::ColorTargetState{format, gpu::BlendState::alpha_blending()}}};
  return d;
}

}  // namespace

std::expected<TextRenderer, gpu::GpuError> TextRenderer::create(const gpu::Device& device, gpu::TextureFormat format,
                                                                std::uint32_t sample_count) {
  TextRenderer r;
  r.device_ = device;
  r.shaper_ = std::make_unique<Shaper>();
  // Every atlas page's bind group is made for this layout, with the uniform buffer and sampler
  // shared and the texture its own. The binding numbers must match the shaders.
  FLORN_TRY(r.layout_, device.create_bind_group_layout(
                           {"text layout",
                            {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer},
                             {1, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
                             {2, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}}));
  gpu::SamplerDescriptor sampler;
  sampler.label = "glyph sampler";
  sampler.mag_filter = gpu::FilterMode::linear;
  sampler.min_filter = gpu::FilterMode::linear;
  sampler.mipmap_filter = gpu::FilterMode::nearest;
  FLORN_TRY(r.sampler_, device.create_sampler(sampler));
  FLORN_TRY(gpu::PipelineLayout pipeline_layout, device.create_pipeline_layout({"text pipeline layout", {r.layout_}}));
  FLORN_TRY(gpu::ShaderModule vertex, device.create_shader_module({"text", &gpu::shaders::text_shaders, "text.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment, device.create_shader_module({"text", &gpu::shaders::text_shaders, "text.frag"}));
  FLORN_TRY(r.pipeline_, device.create_render_pipeline(
                             pipeline_descriptor("text pipeline", pipeline_layout, vertex, fragment, format, sample_count)));
  gpu::RenderPipelineDescriptor clipped =
      pipeline_descriptor("clipped text pipeline", pipeline_layout, vertex, fragment, format, sample_count);
  gpu::DepthStencilState stencil;
  stencil.format = gpu::TextureFormat::stencil8;
  // The format has no depth part, so depth is neither written nor tested. The stencil test passes
  // only where the stored value equals the reference, and keeps that value in every case, so many
  // texts can be drawn against one clip.
  stencil.depth_write_enabled = false;
  stencil.depth_compare = gpu::CompareFunction::always;
  stencil.stencil_front = {gpu::CompareFunction::equal, gpu::StencilOperation::keep, gpu::StencilOperation::keep,
                           gpu::StencilOperation::keep};
  stencil.stencil_back = stencil.stencil_front;
  clipped.depth_stencil = stencil;
  FLORN_TRY(r.clipped_pipeline_, device.create_render_pipeline(clipped));
  FLORN_TRY(r.uniform_, device.create_buffer({"text target", 16, gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.instances_, device.create_buffer({"glyph instances", initial_instance_capacity * 64,
                                               gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  return r;
}

void TextRenderer::prepare(const camera::Camera2d& camera, std::span<const scene_draw::TextDraw> items,
                           const UploadTarget& upload) {
  AtlasPageContext context{pages_, device_, layout_, uniform_, sampler_, cache_.atlas().side(), upload, spares_.get()};
  cache_.prepare(*shaper_, camera, items, context);
  // Drops the GPU pages beyond those the atlas still has, so that both lists are indexed by the
  // same page numbers.
  if (pages_.size() > cache_.atlas().pages().size()) pages_.resize(cache_.atlas().pages().size());
}

void TextRenderer::release_cache() {
  // The new cache takes over the atlas side and the texel budget, the two settings that must
  // survive. The GPU pages go with the old cache, because their numbers refer to its atlas.
  GlyphCache fresh(cache_.atlas().side());
  fresh.set_texel_budget(cache_.texel_budget());
  cache_ = std::move(fresh);
  pages_.clear();
}

void TextRenderer::upload_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& camera) {
  const auto& instances = cache_.instances();
  if (instances.empty()) return;
  const std::uint64_t n = instances.size();
  if (n > capacity_) {
    // Rounding up to a power of two keeps slowly growing text from making a new buffer each time:
    // 1025 instances get room for 2048, or 131072 bytes. The old contents need no copy, since the
    // whole list is written below.
    const std::uint64_t grown = std::bit_ceil(n);
    auto buffer = device.create_buffer({"glyph instances", grown * 64, gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst});
    if (!buffer) {
      device.report_error(buffer.error());
      return;
    }
    instances_ = std::move(*buffer);
    capacity_ = grown;
  }
  // The two zeros pad the viewport size to the 16 bytes of the uniform buffer.
  const float screen[4] = {camera.viewport.x, camera.viewport.y, 0.0F, 0.0F};
  upload.write_buffer(uniform_, 0, std::as_bytes(std::span(screen)));
  upload.write_buffer(instances_, 0, std::as_bytes(std::span(instances)));
}

std::optional<std::pair<std::size_t, std::size_t>> TextRenderer::instance_span(std::size_t first,
                                                                               std::size_t end) const {
  const auto& ranges = cache_.item_ranges();
  // `end` is exclusive, and 0 is ruled out before `end - 1` could wrap around. With item ranges
  // (0, 5), (5, 5) and (5, 9), items 0 to 3 give instances 0 to 9, while items 1 to 2 hold no
  // glyph and give nothing.
  if (first >= ranges.size() || end == 0 || end - 1 >= ranges.size()) return std::nullopt;
  const std::size_t start = ranges[first].first;
  const std::size_t stop = ranges[end - 1].second;
  if (start >= stop) return std::nullopt;
  return std::pair{start, stop};
}

void TextRenderer::draw_prepared_in_pass(gpu::RenderPass& pass, std::size_t first, std::size_t end) const {
  const auto span = instance_span(first, end);
  if (!span) return;
  pass.set_pipeline(pipeline_);
  draw_range(pass, span->first, span->second);
}

void TextRenderer::draw_clipped(gpu::RenderPass& pass, std::size_t first, std::size_t end,
                                std::uint32_t reference) const {
  const auto span = instance_span(first, end);
  if (!span) return;
  pass.set_stencil_reference(reference);
  pass.set_pipeline(clipped_pipeline_);
  draw_range(pass, span->first, span->second);
}

// Splits the instances into stretches that lie on one page, since a draw can bind only one. Pages
// 0, 0, 1, 0 give the runs 0 to 2, 2 to 3 and 3 to 4: page 0 comes twice, because joining its runs
// would change the order. An `end` past the list is cut back, and an empty range gives no runs.
std::vector<PageRun> page_runs(std::span<const std::size_t> pages, std::size_t first, std::size_t end) {
  std::vector<PageRun> runs;
  end = std::min(end, pages.size());
  for (std::size_t i = first; i < end;) {
    std::size_t j = i + 1;
    while (j < end && pages[j] == pages[i]) ++j;
    runs.push_back(PageRun{pages[i], i, j});
    i = j;
  }
  return runs;
}

void TextRenderer::draw_range(gpu::RenderPass& pass, std::size_t first, std::size_t end) const {
  const auto runs = page_runs(cache_.instance_pages(), first, end);
  if (runs.empty()) return;
  pass.set_vertex_buffer(0, instances_);
  for (const PageRun& run : runs) {
    if (run.page >= pages_.size()) continue;
    pass.set_bind_group(0, pages_[run.page].bind_group);
    // Four strip vertices make one quad, repeated for each instance of the run. The last argument
    // is the first instance, so the vertex buffer stays bound at offset 0 for all runs.
    pass.draw(4, static_cast<std::uint32_t>(run.end - run.start), 0, static_cast<std::uint32_t>(run.start));
  }
}

// Goes through the run cache, so measuring the same text again costs a lookup. No width limit is
// set, so only line breaks in the text itself start new lines.
float TextRenderer::measure(std::string_view text, std::string_view family, float size) {
  return shaper_->shape(ShapeRequest::plain(std::string(text), std::string(family), size)).width;
}

}  // namespace florn::renderer::text
