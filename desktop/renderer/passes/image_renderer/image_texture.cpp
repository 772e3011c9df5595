/*
 * Describes how image textures are bound and sampled; bindings 0 (texture) and 1 (sampler) must
 * match the bind groups ImageRenderer::upload creates, and sampler fields not set here keep the
 * descriptor's defaults.
 */
#include "renderer/passes/image_renderer/image_texture.hpp"

namespace florn::renderer {

gpu::BindGroupLayoutDescriptor image_texture_layout_descriptor() {
  return {"image texture layout",
          {{0, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
           {1, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}};
}

gpu::SamplerDescriptor image_linear_sampler_descriptor() {
  gpu::SamplerDescriptor d;
  d.label = "image linear sampler";
  d.mag_filter = gpu::FilterMode::linear;
  d.min_filter = gpu::FilterMode::linear;
  d.mipmap_filter = gpu::FilterMode::linear;
  return d;
}

}  // namespace florn::renderer
