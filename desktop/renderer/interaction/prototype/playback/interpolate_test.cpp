/*
 * Draws single transition frames over small hand-built lists and checks where quads and layers
 * land and how opaque they become. `composition` records one node span per inner vector, so the
 * record numbers in the pairs follow the order of those vectors. `frame_of` keeps one copy of the
 * list as the unchanged source and another as the list to animate, and `Frame::draw` rewrites the
 * second from the first. The easing curves and `interpolate_node` are also checked on their own.
 */
#include "renderer/interaction/prototype/playback/interpolate.hpp"

#include <gtest/gtest.h>

#include "renderer/interaction/prototype/playback/retransform.hpp"

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

using domain::TransitionKind;
using scene_draw::DrawList;
using scene_draw::QuadDraw;

// Meant for alphas and blended places; the motion table allows 1e-3 for its places, which are
// offsets up to 100 in size.
constexpr float kTolerance = 1e-5F;

QuadDraw square(float x, float alpha = 1.0F) {
  QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  quad.place = {x, 0, 100, 100};
  quad.color = {0, 0, 1, alpha};
  return quad;
}

// A composition list of recorded nodes, each a run of quads at the given x.
DrawList composition(const std::vector<std::vector<float>>& records) {
  DrawList list;
  list.record_spans = true;
  for (const auto& xs : records) {
    // The lengths are read before the pushes, because a span is the range between this reading and
    // the state when `record_span` runs.
    const auto before = list.lengths();
    for (const float x : xs) list.push_quad(square(x));
    list.record_span(domain::NodeId::fresh(), before);
  }
  return list;
}

// The transition over `source` with the pairs given, and its animated copy.
struct Frame {
  ScreenTransition transition;
  DrawList animated;

  // Can be called repeatedly, since each frame is computed from `transition.source` and not from
  // the previous frame.
  void draw(float e) { draw_transition_frame(animated, transition, e); }
};

Frame frame_of(DrawList source, std::vector<TransitionPair> pairs, TransitionKind kind) {
  Frame f;
  // The copy has to come before the move below. It still shares nested layer lists with the
  // source, so a test with layers inside layers unshares them before drawing.
  f.animated = source;
  f.transition.source = base::Shared<DrawList>(std::move(source));
  f.transition.pairs = std::move(pairs);
  f.transition.kind = kind;
  // The extent sets how far a screen travels: a push at 0.5 moves each side by half of 100.
  f.transition.extent = {100, 100};
  return f;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(Easing, EndsAndMiddle) {
  using domain::Easing;
  for (const Easing easing : {Easing::Linear, Easing::EaseIn, Easing::EaseOut, Easing::EaseInOut}) {
    SCOPED_TRACE(static_cast<int>(easing));
    // Both ends are compared exactly, so a transition starts and finishes without a residue from
    // rounding.
    EXPECT_EQ(eased(easing, 0.0F), 0.0F);
    EXPECT_EQ(eased(easing, 1.0F), 1.0F);
  }
  EXPECT_EQ(eased(Easing::EaseInOut, 0.5F), 0.5F);
  // The curves are quadratic at these points: 2 * 0.25 * 0.25 = 0.125 here, 0.5 * 0.5 = 0.25 for
  // EaseIn, and 1 - 0.5 * 0.5 = 0.75 for EaseOut.
  EXPECT_EQ(eased(Easing::EaseInOut, 0.25F), 0.125F);
  EXPECT_EQ(eased(Easing::EaseIn, 0.5F), 0.25F);
  EXPECT_EQ(eased(Easing::EaseOut, 0.5F), 0.75F);
}

// Runs each kind on two unmatched records, so the expected values show the motion and fade of the
// kind alone, with no morphing mixed in.
TEST(TransitionFrame, MotionByKind) {
  // Record 0 is the outgoing screen (side 1), record 1 the incoming one.
  struct Case {
    const char* name;
    TransitionKind kind;
    domain::TransitionDirection direction;
    float e;
    bool reverse;
    float outgoing_x, outgoing_alpha, incoming_x, incoming_alpha;
  };
  using D = domain::TransitionDirection;
  // With a travel of 100, the incoming screen sits at 100 * (1 - e): a move in at 0.25 gives 75.
  // In the slide row the outgoing screen covers a third of the way, -100 * 0.99 / 3 = -33, and
  // loses half its alpha, 1 - 0.99 / 2 = 0.505. The reversed move in expects the same numbers as a
  // push to the left, with the outgoing record travelling.
  const std::vector<Case> cases = {
      {"push left halfway", TransitionKind::Push, D::Left, 0.5F, false, -50, 1, 50, 1},
      {"push right halfway", TransitionKind::Push, D::Right, 0.5F, false, 50, 1, -50, 1},
      {"push at the start", TransitionKind::Push, D::Left, 0.0F, false, 0, 1, 100, 1},
      {"move in keeps the old screen", TransitionKind::MoveIn, D::Left, 0.25F, false, 0, 1, 75, 1},
      {"slide in near the end", TransitionKind::SlideIn, D::Left, 0.99F, false, -33, 0.505F, 1, 1},
      {"dissolve", TransitionKind::Dissolve, D::Left, 0.25F, false, 0, 0.75F, 0, 0.25F},
      {"smart animate without counterpart", TransitionKind::SmartAnimate, D::Left, 0.25F, false, 0, 0.75F, 0, 0.25F},
      {"reverse move in slides the overlay out", TransitionKind::MoveIn, D::Left, 0.5F, true, -50, 1, 50, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both quads start at x 0 with alpha 1, so the place and alpha read back are the offset and
    // the fade factor themselves.
    Frame f = frame_of(composition({{0}, {0}}),
                       {{false, 0, 0, 1, false}, {false, 0, 1, 0, false}}, c.kind);
    f.transition.direction = c.direction;
    f.transition.reverse = c.reverse;
    f.draw(c.e);
    EXPECT_NEAR(f.animated.quads[0].place[0], c.outgoing_x, 1e-3F);
    EXPECT_NEAR(f.animated.quads[0].color[3], c.outgoing_alpha, kTolerance);
    EXPECT_NEAR(f.animated.quads[1].place[0], c.incoming_x, 1e-3F);
    EXPECT_NEAR(f.animated.quads[1].color[3], c.incoming_alpha, kTolerance);
    // Frames never compound: the same progress drawn again gives the same list.
    const DrawList once = f.animated;
    f.draw(c.e);
    EXPECT_TRUE(scene_draw::display_list_eq(once, f.animated));
  }
}

TEST(TransitionFrame, HeldNodesStayAndTheirOutgoingCopyHides) {
  // The last field of each pair is `hold`. It wins over the dissolve: the incoming copy stays at
  // full alpha and the outgoing one is fully hidden at any overlap, which keeps the node from
  // being blended with itself.
  Frame f = frame_of(composition({{10}, {10}}), {{true, 1, 0, 1, true}, {true, 0, 1, 0, true}},
                     TransitionKind::Dissolve);
  f.draw(0.3F);
  EXPECT_EQ(f.animated.quads[0].color[3], 0.0F);
  EXPECT_EQ(f.animated.quads[1].color[3], 1.0F);
  EXPECT_EQ(f.animated.quads[1].place[0], 10.0F);
}

TEST(TransitionFrame, SmartAnimateMorphsAndFadesInSurplusQuads) {
  // Outgoing node: one quad at x 0; incoming node: quads at 100 and 300.
  Frame f = frame_of(composition({{0}, {100, 300}}), {{true, 1, 0, 1, false}, {true, 0, 1, 0, false}},
                     TransitionKind::SmartAnimate);
  f.draw(0.25F);
  EXPECT_EQ(f.animated.quads[0].color[3], 0.0F) << "the outgoing copy hides";
  // The place blends from 0 to 100, so 0 + 0.25 * 100 = 25.
  EXPECT_NEAR(f.animated.quads[1].place[0], 25.0F, kTolerance) << "morphs from the counterpart";
  EXPECT_EQ(f.animated.quads[1].color[3], 1.0F);
  EXPECT_EQ(f.animated.quads[2].place[0], 300.0F) << "a surplus quad keeps its place";
  EXPECT_NEAR(f.animated.quads[2].color[3], 0.25F, kTolerance) << "and fades in with e";
}

TEST(TransitionFrame, DissolveLayersCrossFade) {
  DrawList inner;
  inner.push_layer({});
  inner.push_layer({});
  DrawList outer;
  scene_draw::LayerDraw top;
  top.content = base::Shared<DrawList>(inner);
  outer.push_layer(top);
  // With no pairs given, the change in opacity can only come from `dissolve_layers`.
  Frame f = frame_of(outer, {}, TransitionKind::Dissolve);
  f.transition.dissolve_layers = true;
  // `draw_transition_frame` needs nested lists that are uniquely owned. After `frame_of` the
  // content of the top layer is still shared with the source.
  unshare_nested_lists(f.animated);
  f.draw(0.4F);
  // The first inner layer fades out as 1 - 0.4 and the second fades in as 0.4.
  EXPECT_NEAR(f.animated.layers[0].content->layers[0].opacity, 0.6F, kTolerance);
  EXPECT_NEAR(f.animated.layers[0].content->layers[1].opacity, 0.4F, kTolerance);
  // The planned source is never written.
  EXPECT_EQ(f.transition.source->layers[0].content->layers[0].opacity, 1.0F);
}

TEST(InterpolateNode, LayersCarryTheirContent) {
  DrawList content;
  content.push_quad(square(5));
  DrawList source;
  source.record_spans = true;
  const auto before = source.lengths();
  scene_draw::LayerDraw layer;
  layer.transform = {1, 0, 0, 1, 10, 0};
  layer.rect = {10, 0, 110, 100};
  layer.content = base::Shared<DrawList>(content);
  source.push_layer(layer);
  source.record_span(domain::NodeId::fresh(), before);
  DrawList animated = source;
  // There is no counterpart, so the layer is only moved by 20 and faded by 0.5. The copy was not
  // unshared beforehand, so the last check also shows that rewriting nested content leaves the
  // source's list alone.
  interpolate_node(animated, source, 0, std::nullopt, 0.5F, {20, 0}, 0.5F);
  EXPECT_EQ(animated.layers[0].transform, (base::Affine2{1, 0, 0, 1, 30, 0}));
  EXPECT_EQ(animated.layers[0].rect, (scene_draw::Rect{30, 0, 130, 100}));
  EXPECT_EQ(animated.layers[0].opacity, 0.5F);
  // Nested content shares the coordinate space of its layer's placement, so its quad moves by the
  // same offset, 5 + 20 = 25.
  EXPECT_EQ(animated.layers[0].content->quads[0].place[0], 25.0F);
  EXPECT_EQ(source.layers[0].content->quads[0].place[0], 5.0F);
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
