#pragma once
// `flush_batch`: the draw step of the 2D display-list pass. The pass gathers
// consecutive items of one kind under one stencil reference into a
// `DrawBatch`; flushing issues that batch's draws through the prepared
// renderers. Batches whose bounds do not fit what was prepared draw nothing.

#include <cstdint>

#include "gpu/gpu.hpp"
#include "renderer/passes/image_renderer/image_texture.hpp"

namespace florn::renderer {

class QuadRenderer;
class PathRenderer;
class InstanceRenderer;
class SceneTextureCache;
namespace text {
class TextRenderer;
}

struct DrawBatch {
  enum Kind : std::uint8_t {
    Quads = 0,
    Paths = 1,
    Text = 2,
    Instances = 3,  // scene instances and layer composites
    None = 4,
  };
  Kind kind = None;
  std::uint8_t blend_mode = 0;  // the node blend mode code; read for instances only
  std::uint64_t first = 0;
  std::uint64_t end = 0;  // one past the last item
  std::uint32_t stencil_reference = 0;

  friend bool operator==(const DrawBatch&, const DrawBatch&) = default;
};

// The frame's renderers after their upload step; an absent one draws
// nothing. `first_instance` is where this list's instance records start in
// the instance renderer.
struct PreparedRenderers {
  const QuadRenderer* quads = nullptr;
  const PathRenderer* paths = nullptr;
  const text::TextRenderer* texts = nullptr;
  const InstanceRenderer* instances = nullptr;
  const SceneTextureCache* textures = nullptr;
  const ImageTextureStore* images = nullptr;  // textures of image-filled paths
  std::uint64_t first_instance = 0;
};

// Draws `batch` into `pass`; never fails. Instances composite with the
// pipeline `layer_pipeline_index` picks for the batch's blend mode.
void flush_batch(gpu::RenderPass& pass, const PreparedRenderers& renderers, const DrawBatch& batch);

}  // namespace florn::renderer
