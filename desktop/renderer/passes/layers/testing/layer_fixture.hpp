#pragma once
// A GPU fixture for the layer, effect and scene-texture passes on lavapipe:
// a scene texture cache, the instance, quad, clip and blur renderers at
// rgba8unorm with 4 samples, and `frame`, which prepares a list like a
// frame does, draws it into a fresh offscreen target and reads it back.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/document/document.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/passes/blur/blur_renderer.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/layers/layer_pass.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/testing/instance_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::testing {

inline scene_draw::QuadDraw square(float x, float y, float w, float h, std::array<float, 4> color) {
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, w, h};
  q.color = color;
  return q;
}

// A list of one quad.
inline base::Shared<scene_draw::DrawList> quad_list(const scene_draw::QuadDraw& q) {
  scene_draw::DrawList list;
  list.push_quad(q);
  return base::Shared<scene_draw::DrawList>(std::move(list));
}

class LayerFixture : public InstanceFixture {
 protected:
  void SetUp() override {
    InstanceFixture::SetUp();
    quads_.emplace(must(QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
    clips_.emplace(must(ClipRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
    blur_.emplace(must(BlurRenderer::create(device(), gpu::TextureFormat::rgba8unorm, cache_->texture_layout())));
  }

  PassRenderers renderers() {
    PassRenderers r;
    r.quads = &*quads_;
    r.clips = &*clips_;
    r.instances = &*instances_;
    r.textures = &*cache_;
    r.blur = &*blur_;
    return r;
  }

  // Starts a frame: the cache's tick and zeroed counters.
  PassSet begin_frame() {
    cache_->tick();
    frame_counters() = {};
    return PassSet(device(), queue(), staging_, renderers());
  }

  // Submits the frame's work and keeps what it used.
  void end_frame(PassSet& passes) {
    cache_->retain(passes.used_keys());
    submit_with_staging(queue(), staging_, std::move(passes.encoder()));
    cache_->finish_frame();
    wait_idle();
  }

  // One frame of `list` seen through `view`: prepared, drawn over
  // transparent black (only `within` that rectangle, when given) and read
  // back (rows of width × 4 bytes). With `every_clip` the pass is not told
  // the view, so it draws every clip.
  std::vector<std::uint8_t> frame(const scene_draw::DrawList& list, const camera::Camera2d& view,
                                  bool every_clip = false, std::optional<ScissorRect> within = std::nullopt) {
    PassSet passes = begin_frame();
    prepare_offscreen_list(document_, list, view, passes);
    if (every_clip) passes.adopt_prepared(list);
    const auto width = static_cast<std::uint32_t>(view.viewport.x);
    const auto height = static_cast<std::uint32_t>(view.viewport.y);
    OffscreenTarget target = OffscreenTarget::create(device(), width, height);
    passes.draw_display_list(target.colour_view, target.stencil_view, list, within, target.resolve_view);
    end_frame(passes);
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }

  domain::Document document_ = domain::Document::untitled();
  std::optional<QuadRenderer> quads_;
  std::optional<ClipRenderer> clips_;
  std::optional<BlurRenderer> blur_;
  Staging staging_;
};

}  // namespace florn::renderer::testing
