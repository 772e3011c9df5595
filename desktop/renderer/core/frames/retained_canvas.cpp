#include "renderer/core/frames/retained_canvas.hpp"

#include <algorithm>

#include "base/error/error.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

std::expected<RetainedCanvas, gpu::GpuError> RetainedCanvas::create(const gpu::Device& device,
                                                                   const gpu::SurfaceConfiguration& configuration) {
  RetainedCanvas canvas;
  canvas.width_ = std::max(configuration.width, 1U);
  canvas.height_ = std::max(configuration.height, 1U);
  canvas.plain_format_ = gpu::without_srgb(configuration.format);
  gpu::TextureDescriptor d;
  d.label = "retained canvas";
  d.size = {canvas.width_, canvas.height_, 1};
  d.format = canvas.plain_format_;
  d.usage = gpu::TextureUsage::render_attachment | gpu::TextureUsage::texture_binding;
  FLORN_TRY(canvas.texture_, device.create_texture(d));
  FLORN_TRY(canvas.view_, canvas.texture_.create_view());
  gpu::TextureViewDescriptor plain;
  plain.label = "retained canvas plain";
  plain.format = canvas.plain_format_;
  FLORN_TRY(const gpu::TextureView plain_view, canvas.texture_.create_view(plain));

  FLORN_TRY(const gpu::BindGroupLayout layout,
            device.create_bind_group_layout(
                {"retained canvas layout", {{0, gpu::ShaderStage::fragment, gpu::BindingType::unfilterable_float_texture}}}));
  FLORN_TRY(canvas.binding_, device.create_bind_group({"retained canvas binding", layout, {{0, plain_view}}}));
  FLORN_TRY(const gpu::ShaderModule vertex,
            device.create_shader_module({"retained canvas copy", &gpu::shaders::renderer_shaders, "grid.vert"}));
  FLORN_TRY(const gpu::ShaderModule fragment,
            device.create_shader_module(
                {"retained canvas copy", &gpu::shaders::renderer_shaders, "retained_canvas.frag"}));
  FLORN_TRY(const gpu::PipelineLayout pipeline_layout,
            device.create_pipeline_layout({"retained canvas pipeline layout", {layout}}));
  gpu::RenderPipelineDescriptor p;
  p.label = "retained canvas copy";
  p.layout = pipeline_layout;
  p.vertex.module = vertex;
  p.multisample.count = 4;
  p.fragment = gpu::FragmentState{fragment, "main", {gpu::ColorTargetState{canvas.plain_format_}}};
  FLORN_TRY(canvas.pipeline_, device.create_render_pipeline(p));
  return canvas;
}

void RetainedCanvas::resolve(gpu::CommandEncoder& encoder, const gpu::Texture& msaa, bool keep_samples,
                             std::span<const ScissorRect> within) const {
  auto colour = msaa.create_view();
  if (!colour) return;
  gpu::RenderPassDescriptor d;
  d.label = "resolve";
  d.color_attachments.push_back({*colour, view_, gpu::LoadOp::load,
                                 keep_samples || !within.empty() ? gpu::StoreOp::store : gpu::StoreOp::discard, {}});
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

void RetainedCanvas::reuse_samples(gpu::CommandEncoder& encoder, const gpu::Texture& msaa,
                                   std::span<const ScissorRect> within) const {
  gpu::TextureViewDescriptor plain;
  plain.format = plain_format_;
  auto colour = msaa.create_view(plain);
  if (!colour) return;
  gpu::RenderPassDescriptor d;
  d.label = "reuse canvas samples";
  d.color_attachments.push_back({*colour, std::nullopt, within.empty() ? gpu::LoadOp::clear : gpu::LoadOp::load,
                                 gpu::StoreOp::store, gpu::Color{0.0, 0.0, 0.0, 0.0}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, binding_);
  draw_covering_triangle(pass, within, width_, height_);
  pass.end();
}

}  // namespace florn::renderer
