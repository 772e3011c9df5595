/*
 * Makes the GPU objects of the key light's depth map once, then rewrites a single uniform buffer
 * as the light changes. That buffer is bound in both the cast group and the receive group, so one
 * write reaches the casters' vertex stage and the receivers' fragment stage alike. `light_` is the
 * CPU copy of the values last handed to the queue.
 */
#include "renderer/passes/shadow/shadow_map.hpp"

#include "base/error/error.hpp"

namespace florn::renderer {

std::expected<ShadowMap, gpu::GpuError> ShadowMap::create(const gpu::Device& device) {
  ShadowMap map;
  // The map is drawn into as an attachment and later read as a texture, so it needs both usages.
  // The order of the steps below matters: the view needs the texture, and the groups need the
  // layouts, buffer, view and sampler.
  FLORN_TRY(map.texture_, device.create_texture({"shadow map",
                                                 {shadow::map_size, shadow::map_size, 1},
                                                 1,
                                                 1,
                                                 gpu::TextureFormat::depth32float,
                                                 gpu::TextureUsage::texture_binding | gpu::TextureUsage::render_attachment,
                                                 {}}));
  FLORN_TRY(map.view_, map.texture_.create_view());
  gpu::SamplerDescriptor sampler;
  sampler.label = "shadow";
  sampler.mag_filter = gpu::FilterMode::linear;
  sampler.min_filter = gpu::FilterMode::linear;
  sampler.mipmap_filter = gpu::FilterMode::nearest;
  // A lookup passes where the receiver's depth is less than the stored one, meaning nothing nearer
  // the light covers it. Linear filtering blends the results of neighbouring texels.
  sampler.compare = gpu::CompareFunction::less;
  FLORN_TRY(map.sampler_, device.create_sampler(sampler));
  FLORN_TRY(map.buffer_, device.create_buffer({"key light", sizeof(shadow::KeyLightUniform),
                                               gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(map.cast_layout_, device.create_bind_group_layout(
                                  {"shadow cast", {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer}}}));
  // This group holds the uniform alone: a texture can't be sampled in the pass that has it as a
  // writable attachment, so the map appears only in the receive group.
  FLORN_TRY(map.cast_group_,
            device.create_bind_group({"shadow cast", map.cast_layout_, {{0, gpu::BufferBinding{map.buffer_}}}}));
  FLORN_TRY(map.receive_layout_,
            device.create_bind_group_layout({"shadow receive",
                                             {{0, gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer},
                                              {1, gpu::ShaderStage::fragment, gpu::BindingType::depth_texture},
                                              {2, gpu::ShaderStage::fragment, gpu::BindingType::comparison_sampler}}}));
  FLORN_TRY(map.receive_group_, device.create_bind_group({"shadow receive",
                                                          map.receive_layout_,
                                                          {{0, gpu::BufferBinding{map.buffer_}},
                                                           {1, map.view_},
                                                           {2, map.sampler_}}}));
  // Before the first frame: the identity and zeros throughout.
  map.light_ = {};
  // A failed write here fails the creation, whereas `write_light` only reports it.
  if (auto written = device.queue().write_buffer(map.buffer_, 0, std::as_bytes(std::span(&map.light_, 1))); !written) {
    return std::unexpected(written.error());
  }
  return map;
}

void ShadowMap::write_light(const gpu::Device& device, const gpu::Queue& queue, const shadow::ShadowFit* fit) {
  // The copy changes before the upload, so `light()` returns the new values even when the write
  // fails.
  light_ = shadow::KeyLightUniform::lit_by(fit);
  if (auto written = queue.write_buffer(buffer_, 0, std::as_bytes(std::span(&light_, 1))); !written) {
    device.report_error(written.error());
  }
}

}  // namespace florn::renderer
