/*
 * Plays transitions between prepared screens and checks both the stored plan and the frames drawn
 * from it. A test prepares the old and the new render separately, calls `transition_from` on the
 * new one, inspects pairs, spans and flags, then advances the clock and measures quads or layers
 * in the live list. In the pairs, side 0 is the incoming screen and side 1 the outgoing one. Pairs
 * hold indices into the spans of the plan's source, and the live list keeps the same quad indices,
 * so the two can be read together while a plan is playing.
 */
#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/node_setters.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

using domain::NodeId;
using domain::TransitionKind;
using testing::PlaybackDocument;
using testing::span_of;

constexpr float kTransitionTolerance = 1e-3F;

// Throws instead of using a fatal gtest assertion, which cannot be used in a function that returns
// a value. Failure then ends the test with the error's message.
PrototypeScreenRender prepared(const PlaybackDocument& doc, const NodeId& screen, std::vector<NodeId> overlays = {}) {
  auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(screen), overlays, {}, 375, 812);
  if (!render) throw std::runtime_error(render.error().message());
  return *render;
}

// Linear easing makes progress equal to clock over duration, so the expected positions can be
// worked out by hand: 150 of 300 ms is 0.5.
domain::Transition transition(TransitionKind kind, std::uint32_t duration = 300) {
  domain::Transition t;
  t.kind = kind;
  t.duration_ms = duration;
  t.easing = domain::Easing::Linear;
  t.direction = domain::TransitionDirection::Left;
  return t;
}

// The pair whose record draws `node` on side `side`.
const TransitionPair* pair_of(const ScreenTransition& plan, const NodeId& node, std::uint8_t side) {
  // `pair.record` indexes the source's spans, not those of the live list.
  const auto& spans = **plan.source->node_spans;
  for (const TransitionPair& pair : plan.pairs) {
    // Records for scroll indicators carry a node id as well, so they are passed over to reach the
    // node's own drawing.
    if (pair.side == side && spans.at(pair.record).node == node && spans.at(pair.record).scroll_indicators == 0) {
      return &pair;
    }
  }
  return nullptr;
}

// The quads of `side`'s records that reach into `clip` (axis-aligned
// quads, as these screens draw).
std::size_t quads_inside(const scene_draw::DrawList& list, const ScreenTransition& plan, std::uint8_t side,
                         const scene_draw::QuadDraw& clip) {
  const auto& spans = **plan.source->node_spans;
  std::size_t inside = 0;
  for (const TransitionPair& pair : plan.pairs) {
    if (pair.side != side) continue;
    const scene_draw::NodeSpan& span = spans.at(pair.record);
    // Spans are half-open: a record with before 3 and after 5 owns quads 3 and 4.
    for (std::uint64_t i = span.before.quads; i < span.after.quads; ++i) {
      const auto& place = list.quads.at(i).place;
      // `place` is x, y, width, height. Touching edges count as apart, so a quad from 625 to 1000
      // is outside a clip that begins at 1000.
      const bool apart = place[0] + place[2] <= clip.place[0] || place[0] >= clip.place[0] + clip.place[2] ||
                         place[1] + place[3] <= clip.place[1] || place[1] >= clip.place[1] + clip.place[3];
      if (!apart) ++inside;
    }
  }
  return inside;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(TransitionFrom, InstantOrZeroLengthChangesNothing) {
  PlaybackDocument doc;
  const PrototypeScreenRender home = prepared(doc, doc.home);
  for (const auto& t : {transition(TransitionKind::Instant), transition(TransitionKind::Push, 0)}) {
    PrototypeScreenRender details = prepared(doc, doc.details);
    // Kept to prove identity: the render must still hold the very same list object, not an equal
    // copy.
    const auto list = details.list;
    ASSERT_TRUE(details.transition_from(home, doc.document, t));
    EXPECT_FALSE(details.transition);
    EXPECT_TRUE(same_object(details.list, list));
  }
  // A screen whose scene is gone is refused and left as it was.
  PrototypeScreenRender stray = prepared(doc, doc.details);
  // Root, list and centre still come from the valid screen; the unknown scene id alone causes the
  // refusal.
  stray.screen = PrototypeScreen{PrototypeScreen::Scene{domain::SceneId::fresh()}};
  const auto refused = stray.transition_from(home, doc.document, transition(TransitionKind::Push));
  ASSERT_FALSE(refused);
  EXPECT_FALSE(stray.transition);
}

TEST(TransitionFrom, PushMatchesSameNamesAndMovesBothScreens) {
  PlaybackDocument doc;
  const PrototypeScreenRender home = prepared(doc, doc.home);
  PrototypeScreenRender details = prepared(doc, doc.details);
  // Has to be taken before the call, which puts an animated copy in `list`.
  const auto target = details.list;
  ASSERT_TRUE(details.transition_from(home, doc.document, transition(TransitionKind::Push)));
  ASSERT_TRUE(details.transition);
  // Refers into the plan, which is released when playback reaches the duration, so it must not be
  // read after the last advance.
  const ScreenTransition& plan = *details.transition;
  EXPECT_TRUE(same_object(plan.target, target));
  EXPECT_EQ(plan.extent, (base::Vec2{375, 812}));
  EXPECT_FALSE(plan.reverse);
  EXPECT_EQ(details.quiet_ms, std::numeric_limits<std::uint64_t>::max()) << "indicators start hidden";

  // "Card" on each side pairs by name though the ids differ; the roots pair.
  const auto& spans = **plan.source->node_spans;
  // Each entry is the incoming node first, then the outgoing node expected as its counterpart.
  for (const auto& [incoming, outgoing] : {std::pair{doc.details_card, doc.home_card}, {doc.details, doc.home}}) {
    const TransitionPair* pair = pair_of(plan, incoming, 0);
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(pair->has_counterpart);
    EXPECT_EQ(spans.at(pair->counterpart).node, outgoing);
    EXPECT_FALSE(pair->hold);
  }
  EXPECT_EQ(pair_of(plan, doc.rows, 0), nullptr) << "the list lives only on the old screen";

  // Halfway: the old screen moved half a width left, the new one comes in
  // from the right. The previous screen is shifted onto the new one's centre.
  details.advance_playback(150);
  const auto old_card = span_of(*details.list, doc.home_card);
  const auto new_card = span_of(*details.list, doc.details_card);
  ASSERT_TRUE(old_card && new_card);
  // The old card sits at 20 on its own screen, is shifted by 1000 to the new screen's place, and
  // has moved half of the 375 extent left: 832.5.
  EXPECT_NEAR(details.list->quads.at(old_card->before.quads).place[0], 1000 + 20 - 187.5F, kTransitionTolerance);
  // The new card rests at 1200 and still has half an extent to go: 1387.5.
  EXPECT_NEAR(details.list->quads.at(new_card->before.quads).place[0], 1200 + 187.5F, kTransitionTolerance);
  details.advance_playback(300);
  EXPECT_FALSE(details.transition);
  EXPECT_TRUE(scene_draw::display_list_eq(*details.list, *target)) << "a clock at the duration shows the target";
}

TEST(TransitionFrom, ClosingAnOverlayWithMoveInHoldsTheScreen) {
  PlaybackDocument doc;
  const PrototypeScreenRender with_sheet = prepared(doc, doc.home, {doc.sheet});
  PrototypeScreenRender home = prepared(doc, doc.home);
  // The old render has the sheet and the new one has not, on the same screen, which makes this a
  // closing transition.
  ASSERT_TRUE(home.transition_from(with_sheet, doc.document, transition(TransitionKind::MoveIn)));
  ASSERT_TRUE(home.transition);
  const ScreenTransition& plan = *home.transition;
  EXPECT_TRUE(plan.reverse);
  // The home card is looked up on side 0 and the sheet on side 1: the screen that stays is held
  // while the sheet alone moves.
  const TransitionPair* card = pair_of(plan, doc.home_card, 0);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->hold);
  const TransitionPair* sheet = pair_of(plan, doc.sheet, 1);
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->hold);

  // Measured in the untouched previous render, since the live list already holds a moving copy.
  // Halfway the sheet should be 187.5 to the left of it.
  const float sheet_x = with_sheet.list->quads.at(span_of(*with_sheet.list, doc.sheet)->before.quads).place[0];
  home.advance_playback(150);
  EXPECT_EQ(home.list->quads.at(span_of(*home.list, doc.home_card)->before.quads).place[0], 20.0F);
  EXPECT_NEAR(home.list->quads.at(span_of(*home.list, doc.sheet)->before.quads).place[0], sheet_x - 0.5F * 375,
              kTransitionTolerance)
      << "the closing overlay leaves to the left";
}

TEST(TransitionFrom, DissolveBetweenScreensCrossFadesTwoLayers) {
  PlaybackDocument doc;
  const PrototypeScreenRender home = prepared(doc, doc.home);
  PrototypeScreenRender details = prepared(doc, doc.details);
  ASSERT_TRUE(details.transition_from(home, doc.document, transition(TransitionKind::Dissolve)));
  ASSERT_TRUE(details.transition);
  EXPECT_TRUE(details.transition->dissolve_layers);
  // One outer layer wraps the two screens, so the fade is read one level down, in the outer
  // layer's content.
  ASSERT_EQ(details.list->layers.size(), 1U);
  const scene_draw::LayerDraw& outer = details.list->layers[0];
  EXPECT_EQ(outer.id[15], 3);
  EXPECT_EQ(outer.id[12], 0x52);
  const scene_draw::DrawList& inner = *outer.content;
  ASSERT_EQ(inner.layers.size(), 2U);
  EXPECT_EQ(inner.layers[0].opacity, 1.0F) << "frame 0 shows the old screen";
  EXPECT_EQ(inner.layers[1].opacity, 0.0F);
  // The old screen is moved onto the new screen's place.
  const auto old_card = span_of(*inner.layers[0].content, doc.home_card);
  ASSERT_TRUE(old_card);
  EXPECT_NEAR(inner.layers[0].content->quads.at(old_card->before.quads).place[0], 1020.0F, kTransitionTolerance);
  // 75 of 300 ms is a quarter of the way, so the new screen's opacity is 0.25.
  details.advance_playback(75);
  EXPECT_NEAR(details.list->layers[0].content->layers[1].opacity, 0.25F, kTransitionTolerance);
}

TEST(TransitionFrom, SmartAnimateMorphsMatchedContainersThroughNestedPlans) {
  PlaybackDocument doc;
  // Give both cards a half-transparent child so each draws as a layer.
  domain::Scene& scene = *doc.document.scene_mut(doc.page);
  for (const NodeId& card : {doc.home_card, doc.details_card}) {
    // The edits go into the document before either screen is prepared, so both renders and the
    // transition see the same nodes.
    domain::layout::testing::add(scene, card, testing::filled_frame("Dot", 5, 5, 10, 10, {1, 1, 0, 1}));
    ASSERT_TRUE(domain::set_opacity(scene, card, 0.5F));
  }
  const PrototypeScreenRender home = prepared(doc, doc.home);
  PrototypeScreenRender details = prepared(doc, doc.details);
  ASSERT_TRUE(details.transition_from(home, doc.document, transition(TransitionKind::SmartAnimate)));
  ASSERT_TRUE(details.transition);
  const ScreenTransition& plan = *details.transition;
  EXPECT_TRUE(plan.source->smart_animate);
  ASSERT_EQ(plan.nested.size(), 1U) << "the one matched container";
  const NestedPlan& nested = plan.nested[0].second;
  // Inside, both cards' dots are drawn and the new one pairs with the old.
  const auto& spans = **nested.source->node_spans;
  std::size_t matched = 0;
  // Counting side 0 alone counts a match once, rather than from both ends.
  for (const TransitionPair& pair : nested.pairs) {
    if (pair.side == 0 && pair.has_counterpart) ++matched;
  }
  EXPECT_EQ(spans.size(), 4U) << "old card, old dot, new card, new dot";
  // The new card and the new dot each found their old partner.
  EXPECT_EQ(matched, 2U);

  // Halfway the morphing card's layer sits halfway between its two places.
  details.advance_playback(150);
  // `nested[0].first` is the index of the morphing layer in the live list.
  const scene_draw::LayerDraw& layer = details.list->layers.at(plan.nested[0].first);
  // The old card's place, 20 + 1000 = 1020 by 30, and the new one's, 1200 by 300, average to 1110
  // by 165.
  EXPECT_NEAR(layer.transform.e, (1020.0F + 1200.0F) / 2.0F, kTransitionTolerance);
  EXPECT_NEAR(layer.transform.f, (30.0F + 300.0F) / 2.0F, kTransitionTolerance);
}

// The window's view is wider than a phone screen and the screen plays in
// the canvas between the panels: a screen that moves in starts one extent
// away, beside the playing one, and must not be seen there at frame 0.
TEST(TransitionFrom, TheFirstFrameOfAMoveShowsOnlyThePlayingScreen) {
  PlaybackDocument doc;
  const ScreenArea canvas{{240, 48}, {1120, 952}};
  const auto in_window = [&](const NodeId& screen) {
    auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(screen), {}, {}, 1600,
                                                               1000, canvas);
    if (!render) throw std::runtime_error(render.error().message());
    return *render;
  };
  const PrototypeScreenRender home = in_window(doc.home);
  using domain::TransitionDirection;
  for (const TransitionKind kind : {TransitionKind::SlideIn, TransitionKind::MoveIn, TransitionKind::Push}) {
    for (const TransitionDirection direction : {TransitionDirection::Left, TransitionDirection::Right,
                                                TransitionDirection::Up, TransitionDirection::Down}) {
      SCOPED_TRACE(fmt::format("kind {} direction {}", static_cast<int>(kind), static_cast<int>(direction)));
      // Prepared anew for each combination, because a transition replaces the render's list and
      // plan.
      PrototypeScreenRender details = in_window(doc.details);
      domain::Transition t = transition(kind);
      t.direction = direction;
      ASSERT_TRUE(details.transition_from(home, doc.document, t));
      ASSERT_TRUE(details.transition);
      const ScreenTransition& plan = *details.transition;
      // The composition's clip comes first, before the screens' own: both
      // screens are cut to the playing screen's rectangle.
      ASSERT_FALSE(details.list->clips.empty());
      // A copy, because the list it comes from changes when the clock advances below.
      const scene_draw::QuadDraw clip = details.list->clips[0];
      EXPECT_EQ(clip.place, (std::array<float, 4>{1000, 0, 375, 812}));
      // With direction Left the incoming screen starts at 1000 + 375 = 1375, exactly the clip's
      // right edge. Touching is not inside, so the count is 0.
      EXPECT_EQ(quads_inside(*details.list, plan, 0, clip), 0U) << "the incoming screen waits out of sight";
      EXPECT_GT(quads_inside(*details.list, plan, 1, clip), 0U) << "the playing screen shows";
      details.advance_playback(150);
      // Half an extent has been covered by now, so part of the incoming screen overlaps the clip.
      EXPECT_GT(quads_inside(*details.list, plan, 0, clip), 0U) << "halfway it has come in";
    }
  }
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
