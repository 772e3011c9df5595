#pragma once
// A GPU fixture for overlay frames on lavapipe: `overlay_frame` prepares an
// overlay stack as a frame does and draws it through the overlay layer pass
// over transparent black, then reads the target back. Paths and texts of the
// stack's own layers are drawn once `paths_` and `texts_` are created.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "renderer/canvas/overlays/overlay_layer.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"
#include "renderer/passes/paths/path_renderer.hpp"
#include "renderer/passes/text/text_renderer.hpp"

namespace florn::renderer::testing {

class OverlayFixture : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    overlay_quads_.emplace(must(QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
  }

  // Creates the path and text drawers of the stack's own layers.
  void create_drawers() {
    paths_.emplace(must(PathRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
    texts_.emplace(must(text::TextRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
  }

  // One frame of `stack` through `camera_`: prepared and, when `draw`, drawn
  // over transparent black into a target of the camera's viewport; the
  // pixels read back (rows of width × 4 bytes) and the pass's counts.
  std::pair<std::vector<std::uint8_t>, OverlayCounts> overlay_frame(const selection::OverlayStack& stack,
                                                                    bool draw = true) {
    PassSet passes = begin_frame();
    images_ = preparation_.render_scene_textures(passes, stack, camera_, {}, &document_, {});
    std::size_t lists = 0;
    for (const auto& layer : stack.layers) lists += layer.recorded.size();
    OffscreenTarget target = OffscreenTarget::create(device(), static_cast<std::uint32_t>(camera_.viewport.x),
                                                     static_cast<std::uint32_t>(camera_.viewport.y));
    OverlayCounts counts;
    if (draw) {
      gpu::RenderPassDescriptor clear;
      clear.label = "clear";
      clear.color_attachments.push_back({target.colour_view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store});
      passes.encoder().begin_render_pass(clear).end();
      OverlayDrawers drawers{&*overlay_quads_};
      if (paths_) drawers.paths = &*paths_;
      if (texts_) drawers.texts = &*texts_;
      counts = draw_overlay_layer(passes, target.colour_view, target.stencil, camera_, drawers,
                                  preparation_.prepared_lists(passes, lists), stack);
      gpu::RenderPassDescriptor resolve;
      resolve.label = "resolve";
      resolve.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::load,
                                           gpu::StoreOp::discard});
      passes.encoder().begin_render_pass(resolve).end();
    }
    end_frame(passes);
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    return {pixels.value_or(std::vector<std::uint8_t>{}), counts};
  }

  camera::Camera2d camera_{{32, 32}, {64, 64}, 1.0F};
  OverlayPreparation preparation_{gpu::TextureFormat::rgba8unorm};
  std::optional<QuadRenderer> overlay_quads_;
  std::optional<PathRenderer> paths_;
  std::optional<text::TextRenderer> texts_;
  std::vector<scene_draw::ImageDraw> images_;
};

}  // namespace florn::renderer::testing
