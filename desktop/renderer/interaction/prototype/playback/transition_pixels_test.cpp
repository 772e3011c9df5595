// A transition frame drawn on lavapipe: Push to the left halfway through
// shows the old screen in the left half and the new one in the right.

#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

// Used both as screen size in scene units and as target size in pixels, so at scale 1 one unit is
// one pixel.
constexpr std::uint32_t kSize = 64;

scene_draw::QuadDraw screen_quad(std::array<float, 4> color) {
  scene_draw::QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  quad.place = {0, 0, kSize, kSize};
  quad.color = color;
  return quad;
}

// Draws a list's quads into an offscreen target and reads the pixels back. Just the quads and
// paint parameters are handed to the renderer; the list's clips and layers are not, so what lies
// beyond the screen is cut by the target's edge.
class TransitionPixels : public gpu::testing::GpuTest {
 protected:
  // The default view is centred on 32, 32 and so shows scene units 0 to 64 on both axes.
  std::vector<std::uint8_t> render(const scene_draw::DrawList& list,
                                   const camera::Camera2d& view = {{kSize / 2.0F, kSize / 2.0F}, {kSize, kSize}, 1.0F}) {
    auto made = QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4);
    if (!made) throw std::runtime_error(made.error().message());
    renderer::testing::OffscreenTarget target = renderer::testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("transition test");
    // Uploads come before the pass opens, since the draw inside it uses the prepared data.
    made->prepare_into(device(), UploadTarget(queue()), view, list.quads, list.paint_params);
    gpu::RenderPassDescriptor d;
    d.label = "transition test";
    // Drawing goes to the colour view and is resolved into the second view, whose texture is the
    // one read back.
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
    {
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      made->draw_prepared_in_pass(pass, 0, static_cast<std::uint32_t>(list.quads.size()));
      pass.end();
    }
    // The copy back has to follow this submit, or it would not see the drawn frame.
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }
};

std::string show(const renderer::testing::Rgba& p) { return fmt::format("({}, {}, {}, {})", p.r, p.g, p.b, p.a); }

// Halfway through a push to the left: the old red screen fills the left
// half, the new blue one the right.
void expect_red_left_blue_right(const std::vector<std::uint8_t>& pixels) {
  const renderer::testing::Rgba red{255, 0, 0, 255};
  const renderer::testing::Rgba blue{0, 0, 255, 255};
  // The halves meet at x 32, so samples at 12 and 52 stay 20 pixels clear of the seam; three
  // heights show that each half is filled from top to bottom.
  for (const std::uint32_t y : {4U, 32U, 60U}) {
    const auto left = renderer::testing::pixel_at(pixels, kSize, 12, y);
    const auto right = renderer::testing::pixel_at(pixels, kSize, 52, y);
    EXPECT_TRUE(near(left, red)) << show(left);
    EXPECT_TRUE(near(right, blue)) << show(right);
  }
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST_F(TransitionPixels, PushLeftHalfwayShowsBothHalves) {
  scene_draw::DrawList source;
  source.record_spans = true;
  // Lengths are taken before the quad is pushed, because the span runs from them to the list's end
  // at the time of `record_span`.
  auto before = source.lengths();
  source.push_quad(screen_quad({1, 0, 0, 1}));  // the old screen, red
  source.record_span(domain::NodeId::fresh(), before);
  before = source.lengths();
  source.push_quad(screen_quad({0, 0, 1, 1}));  // the new screen, blue
  source.record_span(domain::NodeId::fresh(), before);

  auto plan = std::make_shared<ScreenTransition>();
  // Record 0, the red quad, is on outgoing side 1 and record 1, the blue one, on incoming side 0.
  // Neither has a counterpart or is held, so both move.
  plan->pairs = {{false, 0, 0, 1, false}, {false, 0, 1, 0, false}};
  plan->kind = domain::TransitionKind::Push;
  plan->direction = domain::TransitionDirection::Left;
  plan->easing = domain::Easing::Linear;
  plan->duration_ms = 300;
  // Halfway the shift is 32: red covers -32 to 32 and blue 32 to 96, of which the target shows 0
  // to 64.
  plan->extent = {kSize, kSize};
  plan->source = base::Shared<scene_draw::DrawList>(source);
  // Needed for a complete plan, though at 150 of 300 ms playback has not reached it.
  plan->target = base::Shared<scene_draw::DrawList>(source);

  PrototypeScreenRender render;
  // Starts with the same contents as the source, so the record indices in the plan fit the list
  // being animated.
  render.list = base::Shared<scene_draw::DrawList>(source);
  render.transition = plan;
  render.advance_playback(150);
  const auto pixels = this->render(*render.list);
  expect_red_left_blue_right(pixels);
}

TEST_F(TransitionPixels, PreparedScreensPushLeftHalfway) {
  // Two 64 × 64 screens side by side in one scene, red then blue.
  using domain::layout::testing::add;
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::layout::testing::empty_scene();
  // Adds to the local scene, so both calls must come before that scene is moved into the document.
  const auto screen = [&](float x, domain::Rgba color) {
    domain::Node node = domain::layout::testing::frame_node(kSize, kSize);
    node.transform.translation = base::Vec3{x, 0, 0};
    node.data.get_if<domain::Frame>()->fill = domain::Paint::one(color);
    return add(scene, scene.root(), node);
  };
  const domain::NodeId old_screen = screen(0, {1, 0, 0, 1});
  const domain::NodeId new_screen = screen(200, {0, 0, 1, 1});
  const domain::SceneId page = document.add_scene(std::move(scene));
  const auto prepare = [&](const domain::NodeId& node) {
    auto made = PrototypeScreenRender::prepare_with_overlays(
        document, PrototypeScreen{PrototypeScreen::Artboard{page, node}}, {}, {}, kSize, kSize);
    if (!made) throw std::runtime_error(made.error().message());
    return *made;
  };
  const PrototypeScreenRender before = prepare(old_screen);
  PrototypeScreenRender after = prepare(new_screen);
  // Easing keeps its default here; the gap between the sampled columns leaves the seam some room.
  domain::Transition push;
  push.kind = domain::TransitionKind::Push;
  push.direction = domain::TransitionDirection::Left;
  push.duration_ms = 300;
  ASSERT_TRUE(after.transition_from(before, document, push));
  after.advance_playback(150);

  // The camera looks at the new screen, around x 200, where the old one is drawn too after its
  // shift. A view at the origin would miss both.
  const camera::Camera2d view{after.centre, after.viewport, after.scale};
  const auto pixels = this->render(*after.list, view);
  expect_red_left_blue_right(pixels);
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
