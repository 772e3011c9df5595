/*
 * Checks prototype playback on hand-built state: how a screen is fitted and hit-tested, how scroll
 * indicators fade, and how transitions and scroll settles run to their end. The playback tests
 * fill in the fields of a PrototypeScreenRender directly, call advance_playback with chosen clock
 * values and read the quads it leaves in the list. No real time passes, so the expected positions
 * follow from the clock alone.
 */
#include "renderer/interaction/prototype/screen_render.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/interaction/prototype/playback/retransform.hpp"

namespace florn::renderer::prototype {
namespace FLORN_UNIT {

using namespace domain::layout::testing;
using domain::NodeId;
using scene_draw::DrawList;

constexpr float kTolerance = 1e-3F;

scene_draw::QuadDraw quad_at(float x, float y, float w, float h) {
  scene_draw::QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  quad.place = {x, y, w, h};
  quad.color = {0.5F, 0.5F, 0.5F, 1};
  return quad;
}

// One 375 × 812 artboard, prepared by hand into a 750 × 1624 view.
struct Phone {
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  NodeId screen;
  PrototypeScreenRender render;

  // The view is exactly twice the artboard, which gives scale 2 and centre (187.5, 406). The
  // display list is never filled, so the hits the tests get come from the document and the fit,
  // not from drawn items.
  Phone() {
    domain::Scene scene = empty_scene();
    domain::Node frame = frame_node(375, 812);
    frame.data.get_if<domain::Frame>()->fill = domain::Paint::one({1, 1, 1, 1});
    // Only nodes with interactions (or under one) answer playback hits.
    frame.interactions.push_back({domain::Trigger{domain::Trigger::Click{}},
                                  domain::Action{domain::Action::CloseOverlay{}}, {}});
    screen = add(scene, scene.root(), frame);
    page = document.add_scene(std::move(scene));
    const ScreenFit fit = fit_screen(domain::Bounds{0, 0, 375, 812}, 750, 1624, true);
    render.centre = fit.centre;
    render.viewport = fit.viewport;
    render.scale = fit.scale;
    render.root = screen;
    render.screen = PrototypeScreen{PrototypeScreen::Artboard{page, screen}};
  }
};

// A list with one always-visible and one while-scrolling indicator.
DrawList with_indicators() {
  DrawList list;
  list.push_quad(quad_at(0, 0, 2, 40));
  list.push_quad(quad_at(0, 0, 40, 2));
  // The fade test relies on quad 0 being the always-visible bar and quad 1 the fading one.
  list.scroll_bars = base::Shared<std::vector<scene_draw::ScrollBar>>(
      std::vector<scene_draw::ScrollBar>{{0, 1}, {1, 0}});
  return list;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(ScreenFit, ScalesTheScreenIntoTheView) {
  struct Case {
    const char* name;
    std::optional<domain::Bounds> bounds;
    float width, height;
    bool clamped;
    float scale;
  };
  // The 1 × 1 box would fit at scale 1000: a playing screen stops at 256, an export takes the full
  // 1000. The 100000-wide box would need 0.001 and is held at 0.02. A box without height gives 1,
  // not the 100 its width alone would allow.
  const std::vector<Case> cases = {
      {"phone at twice the size", domain::Bounds{0, 0, 375, 812}, 750, 1624, true, 2},
      {"a single point", domain::Bounds{5, 5, 5, 5}, 750, 1624, true, 1},
      {"no bounds", std::nullopt, 750, 1624, true, 1},
      {"tiny screen is capped", domain::Bounds{0, 0, 1, 1}, 1000, 1000, true, 256},
      {"huge screen is floored", domain::Bounds{0, 0, 100000, 100000}, 100, 100, true, 0.02F},
      {"an export follows the fit", domain::Bounds{0, 0, 1, 1}, 1000, 1000, false, 1000},
      {"an export of a line", domain::Bounds{0, 0, 10, 0}, 1000, 1000, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(fit_screen(c.bounds, c.width, c.height, c.clamped).scale, c.scale, 1e-6F);
  }
  const ScreenFit empty_view = fit_screen(std::nullopt, 0, std::nanf(""), true);
  EXPECT_EQ(empty_view.viewport, (base::Vec2{1, 1}));
}

TEST(ScreenRender, MapsPixelsAndHitsInsideTheViewOnly) {
  Phone phone;
  const PrototypeScreenRender& r = phone.render;
  EXPECT_EQ(r.pixel_of(r.centre), (base::Vec2{375, 812}));
  EXPECT_EQ(r.scene_point({375, 812}), (base::Vec2{187.5F, 406}));
  // The view is half-open: x = 750 is already outside a 750-pixel view, while pixel (0, 0) below
  // is inside. At scale 2 that pixel lies (187.5, 406) units from the centre, which is the
  // artboard's own corner.
  EXPECT_FALSE(r.hit_at_screen_point(phone.document, 750, 0)) << "the right edge is outside";
  EXPECT_FALSE(r.hit_at_screen_point(phone.document, -1, 0));
  EXPECT_FALSE(r.hit_at_screen_point(phone.document, std::nanf(""), 5));
  const auto corner = r.hit_at_screen_point(phone.document, 0, 0);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->target, phone.screen);
  const auto node = r.hit_node(phone.document, phone.screen);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->hit.node, phone.screen);
}

TEST(AdvancePlayback, IndicatorsFadeAfterQuietAndNeverCompound) {
  PrototypeScreenRender r;
  r.list = base::Shared<DrawList>(with_indicators());
  r.quiet_ms = 0;
  struct Step {
    std::uint64_t clock;
    float alpha;
  };
  // Opacity holds for 500 ms after quiet_ms and is gone at 800, so 650 is halfway. The clock stays
  // at 650 for three steps because the list is reused between calls: multiplying the fade into the
  // stored alpha would give 0.25 and then 0.125.
  const std::vector<Step> steps = {{0, 1}, {500, 1}, {650, 0.5F}, {650, 0.5F}, {650, 0.5F}, {800, 0}, {900, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.clock);
    r.advance_playback(step.clock);
    EXPECT_NEAR(r.list->quads[1].color[3], step.alpha, kTolerance);
    EXPECT_EQ(r.list->quads[0].color[3], 1.0F) << "always-visible";
  }
  // A freshly prepared screen starts with its indicators hidden.
  PrototypeScreenRender fresh;
  // quiet_ms keeps its default here, the largest 64-bit value, which must count as already faded
  // even at clock 0.
  fresh.list = base::Shared<DrawList>(with_indicators());
  fresh.advance_playback(0);
  EXPECT_EQ(fresh.list->quads[1].color[3], 0.0F);
}

TEST(AdvancePlayback, TransitionEndsOnTheTargetAtItsDuration) {
  DrawList source;
  source.record_spans = true;
  auto before = source.lengths();
  source.push_quad(quad_at(0, 0, 100, 100));
  source.record_span(NodeId::fresh(), before);
  before = source.lengths();
  source.push_quad(quad_at(0, 0, 100, 100));
  source.record_span(NodeId::fresh(), before);
  DrawList target;
  target.push_quad(quad_at(1, 2, 3, 4));

  auto plan = std::make_shared<playback::ScreenTransition>();
  plan->pairs = {{false, 0, 0, 1, false}, {false, 0, 1, 0, false}};
  plan->kind = domain::TransitionKind::Push;
  plan->duration_ms = 300;
  plan->extent = {100, 100};
  plan->source = base::Shared<DrawList>(source);
  plan->target = base::Shared<DrawList>(target);

  PrototypeScreenRender r;
  r.list = base::Shared<DrawList>(source);
  r.transition = plan;
  // Half of the 300 ms has passed, so the push has covered half of the 100-wide extent: the
  // leaving quad goes from 0 to -50, the arriving one from 100 to 50.
  r.advance_playback(150);
  ASSERT_TRUE(r.transition);
  EXPECT_NEAR(r.list->quads[0].place[0], -50, kTolerance) << "the old screen in the left half";
  EXPECT_NEAR(r.list->quads[1].place[0], 50, kTolerance) << "the new one in the right half";
  r.advance_playback(300);
  EXPECT_FALSE(r.transition);
  // The target's quad sits at (1, 2), unlike either pushed quad, so equality shows that the list
  // became the target and was not left at an animated frame.
  EXPECT_TRUE(scene_draw::display_list_eq(*r.list, target));

  // A zero duration finishes at once.
  plan->duration_ms = 0;
  // The finished run cleared the transition and replaced the list, so both are put back before the
  // plan runs again.
  r.transition = plan;
  r.list = plan->source;
  r.advance_playback(0);
  EXPECT_FALSE(r.transition);
  EXPECT_TRUE(scene_draw::display_list_eq(*r.list, target));
}

TEST(ScrollSettle, HoldsThenEasesToRestWithoutCollecting) {
  // A 200 × 400 vertical frame with a 200 × 1000 child: 600 of room.
  domain::Scene scene = empty_scene();
  domain::Node frame_data = frame_node(200, 400);
  frame_data.data.get_if<domain::Frame>()->scroll = domain::ScrollAxis::Vertical;
  const NodeId frame = add(scene, scene.root(), frame_data);
  const NodeId child = add(scene, frame, frame_node(200, 1000));
  const auto layout = layout::of(scene);

  scroll::ScrollOffsets offsets;
  offsets.set(frame, 0, 100);
  DrawList collected;
  collected.record_spans = true;
  const auto before = collected.lengths();
  collected.push_quad(quad_at(0, -100, 200, 1000));  // the child as drawn at offset 100
  collected.record_span(child, before);

  // Start, collected and raw are all (0, 100), so the quad begins exactly where it was recorded;
  // the frame then rests at 300 within its room of 600.
  ScrollSettle settle{scene, playback::scroll_plan(scene, *layout, {}, offsets, collected), layout,
                      base::Shared<DrawList>(collected), frame, {0, 100}, {0, 100}, {0, 100}, {0, 300},
                      {0, 600}, {200, 400}};
  ASSERT_EQ(settle.plan.entries.size(), 1U);

  PrototypeScreenRender r;
  r.list = base::Shared<DrawList>(collected);
  r.scrolls = offsets;
  r.scroll_animation = base::Shared<ScrollSettle>(std::move(settle));
  playback::unshare_nested_lists(r.list.make_mut());
  struct Step {
    std::uint64_t clock;
    float offset;
  };
  // Clock 180 is 100 ms into the 200 ms ease that follows the 80 ms hold. With x = 0.5 the curve
  // 2x - x² gives 0.75, so the offset is 100 + 200 * 0.75 = 250 and the quad stands at y = -250.
  const float x = 100.0F / 200.0F;
  const std::vector<Step> steps = {
      {0, 100}, {80, 100}, {180, 100 + 200 * (2 * x - x * x)}, {280, 300}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.clock);
    r.advance_playback(step.clock);
    EXPECT_NEAR(r.scrolls.of(frame).y, step.offset, kTolerance);
    EXPECT_NEAR(r.list->quads[0].place[1], -step.offset, kTolerance) << "the child moves with the offset";
  }
  EXPECT_FALSE(r.scroll_animation) << "ended at rest";
}

}  // namespace
}  // namespace florn::renderer::prototype
