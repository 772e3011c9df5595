// The activity cursor's moves and the activity flash's timing and band.

#include "editor/control/activity.hpp"

#include <gtest/gtest.h>

#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using canvas_chrome::PointerAction;
using canvas_chrome::PointerMotion;
using scene_draw::testing::at;
using scene_draw::testing::frame;
using scene_draw::testing::SceneFixture;
using namespace std::chrono_literals;

// A fixed origin keeps the tests independent of the real clock.
const Instant t0{std::chrono::seconds(1000)};

// Converts seconds the same way `ActivityFlash::advance` converts its spacing, so
// `at_seconds(0.6)` falls on the very tick at which the second flash becomes due.
Instant at_seconds(double s) {
  return t0 + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(s));
}

FlashTarget flash_of(const domain::SceneId& scene, std::vector<domain::NodeId> nodes) {
  return FlashTarget{scene, std::move(nodes)};
}

// Walks through both limits: the 0.48 s length, then the 0.6 s spacing counted from the first
// start. The second flash is due at 0.6 and is over by 1.1, as 0.5 s have passed.
TEST(ActivityFlash, ASecondRequestStartsPointSixSecondsAfterTheFirstBegan) {
  const domain::SceneId scene = domain::SceneId::fresh();
  const domain::NodeId a = domain::NodeId::fresh();
  const domain::NodeId b = domain::NodeId::fresh();
  ActivityFlash flash;
  flash.request(flash_of(scene, {a}));
  flash.advance(at_seconds(0));
  ASSERT_TRUE(flash.current);
  EXPECT_EQ(flash.current->start, at_seconds(0));

  // Only stored as pending; the calls below must leave the first target showing until its length
  // is reached.
  flash.request(flash_of(scene, {b}));  // 0.3 s later in the person's terms
  for (double s : {0.1, 0.3, 0.47}) {
    flash.advance(at_seconds(s));
    ASSERT_TRUE(flash.current) << s;
    EXPECT_EQ(flash.current->target.nodes, std::vector<domain::NodeId>{a}) << s;
  }
  flash.advance(at_seconds(0.48));
  EXPECT_FALSE(flash.current) << "the first ends after 0.48 s";
  EXPECT_TRUE(flash.pending);
  flash.advance(at_seconds(0.59));
  EXPECT_FALSE(flash.current) << "the spacing holds the second back";
  flash.advance(at_seconds(0.6));
  ASSERT_TRUE(flash.current);
  EXPECT_EQ(flash.current->start, at_seconds(0.6));
  EXPECT_EQ(flash.current->target.nodes, std::vector<domain::NodeId>{b});
  EXPECT_FALSE(flash.pending);
  EXPECT_TRUE(flash.active());
  flash.advance(at_seconds(1.1));
  EXPECT_FALSE(flash.active());
}

TEST(ActivityFlash, RepeatingTheShowingRequestDoesNotFlashAgain) {
  const domain::SceneId scene = domain::SceneId::fresh();
  const domain::NodeId a = domain::NodeId::fresh();
  ActivityFlash flash;
  flash.request(flash_of(scene, {a}));
  flash.advance(at_seconds(0));
  flash.request(flash_of(scene, {domain::NodeId::fresh()}));
  flash.request(flash_of(scene, {a}));  // identical to the showing one: clears the pending one
  EXPECT_FALSE(flash.pending);
  // The first flash ends in this call and nothing is waiting, so neither slot is filled.
  flash.advance(at_seconds(1.0));
  EXPECT_FALSE(flash.active());

  // The whole view compares equal to the whole view only.
  flash.request(FlashTarget{scene, std::nullopt});
  // The spacing from the first flash ran out at 0.6 s, so this one starts at once.
  flash.advance(at_seconds(2.0));
  flash.request(FlashTarget{scene, std::nullopt});
  EXPECT_FALSE(flash.pending);
  // An empty list is still a present list, so it differs from the absent one and is queued.
  flash.request(flash_of(scene, {}));
  EXPECT_TRUE(flash.pending);
}

class ActivityScene : public ::testing::Test {
 protected:
  void SetUp() override { build(true); }

  // Replaces the fixture and all three ids, so a test can call it again for a hidden group; ids
  // taken earlier no longer apply.
  void build(bool group_visible) {
    fixture = SceneFixture();
    domain::Node outer = at(frame(400, 400), 0, 0);
    outer.visible = group_visible;
    group = fixture.add(std::move(outer));
    inside = fixture.add(at(frame(100, 50, {1, 0, 0, 1}), 20, 30), group);
    loose = fixture.add(at(frame(60, 60, {0, 1, 0, 1}), 500, 100));
    cursor.presence.caption = "Agent";
  }

  // Stands in for the window, setting the flag along with the targets; without it `advance` would
  // keep the old outlines.
  void act_on(const domain::NodeId& node) {
    cursor.targets = {{fixture.scene.id(), node}};
    cursor.document_changed = true;
  }

  SceneFixture fixture;
  domain::NodeId group, inside, loose;
  ActivityCursor cursor;
};

TEST_F(ActivityScene, AClickGoesToTheTargetsLandingPointAndEndsAtRest) {
  act_on(loose);
  cursor.advance(&fixture.scene, at_seconds(0));
  ASSERT_EQ(cursor.outlines.size(), 1u);
  EXPECT_EQ(cursor.outlines[0].node, loose);
  ASSERT_TRUE(cursor.moving());
  EXPECT_EQ(cursor.presence.motion.kind, PointerMotion::Kind::Click);
  const base::Vec2 landing = cursor.presence.motion.final;
  // The exact landing point is left open; the test only asks for x between 532.4 and 537.2, a
  // little right of the node's middle.
  EXPECT_GE(landing.x, 500 + 60 * 0.54F);
  EXPECT_LE(landing.x, 500 + 60 * 0.62F);
  EXPECT_TRUE(cursor.animating());
  const double length = canvas_chrome::pointer_motion_length(cursor.presence.motion).count();
  // The extra 0.01 s matters: `advance` ends a move only when the elapsed time is greater than its
  // length.
  cursor.advance(&fixture.scene, at_seconds(length + 0.01));
  EXPECT_FALSE(cursor.moving());
  EXPECT_EQ(cursor.presence.place, landing);
  EXPECT_FALSE(cursor.animating()) << "outlines stay, nothing moves";
  EXPECT_EQ(cursor.outlines.size(), 1u);
}

// The first drag spans the new node from (500, 100) to (560, 160). The second starts where the
// narrower node had its far corner, 500 + 30 = 530, and changes only x.
TEST_F(ActivityScene, CreatedNodesAreDraggedCornerToCornerAndResizesFromTheFarCorner) {
  act_on(loose);
  cursor.created = true;
  cursor.advance(&fixture.scene, at_seconds(0));
  ASSERT_EQ(cursor.presence.motion.kind, PointerMotion::Kind::Drag);
  EXPECT_EQ(cursor.presence.motion.target, (base::Vec2{500, 100}));
  EXPECT_EQ(cursor.presence.motion.drag_end, (base::Vec2{560, 160}));
  EXPECT_FALSE(cursor.created);

  // A resize: the before record has another size.
  hit::Hit before = cursor.outlines.back();
  // Node and transform stay equal, so the differing width alone selects the resize drag.
  before.bounds.width = 30;
  cursor.before = before;
  cursor.document_changed = true;
  cursor.advance(&fixture.scene, at_seconds(0.01));
  // The creation drag is still running after 0.01 s, so the resize waits in the queue and is read
  // from there.
  ASSERT_EQ(cursor.presence.queue.size(), 1u);
  const auto& drag = std::get<PointerAction::Drag>(cursor.presence.queue.back().kind);
  EXPECT_EQ(drag.from, (base::Vec2{530, 160}));
  EXPECT_EQ(drag.to, (base::Vec2{560, 160}));
  EXPECT_FALSE(cursor.before);
}

TEST_F(ActivityScene, AFourthMoveEmptiesTheQueueFirst) {
  act_on(loose);
  cursor.advance(&fixture.scene, at_seconds(0));  // the first move starts at once
  // With no before record each change queues a click. The times stay within the first move's run,
  // so nothing leaves the queue while it fills.
  for (int i = 0; i < 3; ++i) {
    cursor.document_changed = true;
    cursor.advance(&fixture.scene, at_seconds(0.001 * (i + 1)));
  }
  EXPECT_EQ(cursor.presence.queue.size(), 3u);
  cursor.document_changed = true;
  cursor.advance(&fixture.scene, at_seconds(0.01));
  EXPECT_EQ(cursor.presence.queue.size(), 1u);
}

TEST_F(ActivityScene, HiddenAncestorsKeepATargetOutOfTheOutlinesAndIdleTheCursor) {
  // Only the group is hidden; the target drops out because the walk to the root passes through it.
  build(false);
  act_on(inside);
  cursor.advance(&fixture.scene, at_seconds(0));
  EXPECT_TRUE(cursor.outlines.empty());
  EXPECT_FALSE(cursor.moving());
  EXPECT_TRUE(cursor.presence.queue.empty());
}

TEST_F(ActivityScene, AnotherOpenSceneResetsTheMotion) {
  act_on(loose);
  cursor.advance(&fixture.scene, at_seconds(0));
  ASSERT_TRUE(cursor.moving());
  SceneFixture other;
  // The target names the first scene, so nothing in the other one matches and the running move is
  // dropped.
  cursor.advance(&other.scene, at_seconds(0.01));
  EXPECT_FALSE(cursor.moving());
  EXPECT_TRUE(cursor.outlines.empty());
}

TEST_F(ActivityScene, AnOffViewCursorDrawsOutlinesButNoIconOrLabel) {
  act_on(loose);
  cursor.advance(&fixture.scene, at_seconds(0));
  // One late step is enough to end the move and put the resting place on the node.
  cursor.advance(&fixture.scene, at_seconds(5));  // at rest on the target
  ActivityFrame frame_in;
  frame_in.open = &fixture.scene;
  frame_in.palette = Palette::light();
  frame_in.now = at_seconds(5);
  frame_in.measure = [](std::string_view text, std::string_view, float size) {
    return static_cast<float>(text.size()) * size * 0.5F;
  };
  // Centred on the node, which spans 500 to 560 and 100 to 160, so the pointer is well inside the
  // view.
  frame_in.view = {{530, 130}, {800, 600}, 1.0F};
  const selection::Overlay shown = activity_overlay({}, cursor, frame_in);
  EXPECT_EQ(shown.texts.size(), 1u) << "the label";
  EXPECT_FALSE(shown.paths.empty()) << "the pointer icon";

  // Moves the view so far that the tip gets negative screen coordinates; the outline is still
  // drawn, as it has no such check.
  frame_in.view.center = {5000, 5000};
  const selection::Overlay away = activity_overlay({}, cursor, frame_in);
  EXPECT_EQ(away.quads.size(), 4u) << "only the outline";
  EXPECT_TRUE(away.texts.empty());
  EXPECT_TRUE(away.paths.empty());
}

TEST_F(ActivityScene, TheFlashBandSweepsTheFlashedNodesBoxWithAnEnvelope) {
  ActivityFlash flash;
  flash.request(flash_of(fixture.scene.id(), {loose}));
  flash.advance(at_seconds(0));
  ActivityFrame f;
  f.open = &fixture.scene;
  f.palette = Palette::light();
  f.view = {{0, 0}, {800, 600}, 1.0F};
  f.now = at_seconds(0.24);  // envelope 1, sweep at 0.5
  const selection::Overlay band = activity_overlay(flash, {}, f);
  // At mid-sweep the band covers 0.35 to 0.65 of the box, so no slice is clamped away and all 48
  // remain.
  ASSERT_EQ(band.quads.size(), 48u);
  float peak = 0;
  for (const auto& q : band.quads) {
    EXPECT_GE(q.place[0], 500.0F - 1e-3F);
    EXPECT_LE(q.place[0] + q.place[2], 560.0F + 1e-3F);
    EXPECT_FLOAT_EQ(q.place[1], 100.0F);
    EXPECT_FLOAT_EQ(q.place[3], 60.0F);
    peak = std::max(peak, q.color[3]);
  }
  // The two middle slices lie half a slice off the centre, so the peak stays just under 0.18.
  EXPECT_NEAR(peak, 0.18F * (1.0F - 0.5F / 24.0F), 1e-5F);
  // Early in the sweep slices left of the box are skipped.
  f.now = at_seconds(0.01);
  const selection::Overlay early = activity_overlay(flash, {}, f);
  EXPECT_LT(early.quads.size(), 48u);
  f.now = at_seconds(0.5);
  // The flash is still held as current, since `advance` was not called again; the drawing's own
  // time check hides it.
  EXPECT_TRUE(activity_overlay(flash, {}, f).quads.empty()) << "past its length nothing shows";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
