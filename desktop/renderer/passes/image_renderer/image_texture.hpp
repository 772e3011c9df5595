#pragma once
// `ImageTexture`: one decoded image resident on the GPU, with the bind group
// that samples it in the image texture layout; `ImageTextureStore` is the
// store the image pass keeps and the path pass reads for image fills.

#include <cstdint>
#include <unordered_map>

#include "domain/scene/asset_id.hpp"
#include "gpu/gpu.hpp"

namespace florn::renderer {

struct ImageTexture {
  std::uint64_t bytes = 0;  // decoded pixel bytes charged against the budget
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  gpu::BindGroup bind_group;  // "decoded image bind group"
  gpu::Texture texture;
};

using ImageTextureStore = std::unordered_map<domain::AssetId, ImageTexture>;

// The "image texture layout": a filterable 2D float texture and a filtering
// sampler, both for the fragment stage.
[[nodiscard]] gpu::BindGroupLayoutDescriptor image_texture_layout_descriptor();
// The "image linear sampler": clamp to edge, linear filtering throughout.
[[nodiscard]] gpu::SamplerDescriptor image_linear_sampler_descriptor();

}  // namespace florn::renderer
