/*
 * Exercises the playback runtime through its public calls, against a small document built by
 * `Fixture`. A test usually starts on the first frame and passes the runtime's latest version to
 * each call, because a successful guarded operation makes the earlier token stale. Refusals are
 * checked by message or error type, in several places together with the unchanged revision. The
 * last test covers `interaction_for` alone and needs neither a document nor a runtime.
 */
#include "renderer/interaction/prototype/prototype_runtime.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::renderer::prototype {
namespace FLORN_UNIT {

using namespace domain::layout::testing;
using domain::NodeId;

// The action is only filler, as the tests look at the trigger and compare whole interactions.
domain::Interaction after_delay(std::uint32_t ms) {
  return domain::Interaction{domain::Trigger{domain::Trigger::AfterDelay{ms}},
                             domain::Action{domain::Action::CloseOverlay{}}, {}};
}

// `tag` lets two hovers of the same phase differ in their action, so a test can tell which one was
// returned. A tag other than `ScrollTo` gives the close-overlay action.
domain::Interaction hover(domain::PointerPhase phase, domain::ActionKind tag) {
  domain::Action action{domain::Action::CloseOverlay{}};
  if (tag == domain::ActionKind::ScrollTo) action = domain::Action{domain::Action::ScrollTo{NodeId::fresh()}};
  return domain::Interaction{domain::Trigger{domain::Trigger::Hover{phase}}, action, {}};
}

// Has a length and is not instant, so the runtime records it. Tests pass `{}` where no transition
// should play.
const domain::Transition kDissolve{300, domain::Easing::Linear, domain::TransitionKind::Dissolve,
                                   domain::TransitionDirection::Left};

// A document with one 2D scene of top-level frames (the first holding a
// nested frame) and a 3D scene.
struct Fixture {
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  domain::SceneId object;
  std::vector<NodeId> frames;
  NodeId nested;
  PrototypeRuntime runtime;

  explicit Fixture(std::size_t frame_count = 3) {
    domain::Scene scene = empty_scene();
    // Being direct children of the root makes these frames valid as screens and as overlays.
    for (std::size_t i = 0; i < frame_count; ++i) frames.push_back(add(scene, scene.root(), frame_node(375, 812)));
    // Sits one level too deep to be a screen, yet is reachable while the first frame is showing.
    // The screen checks use the former and the delay test the latter.
    nested = add(scene, frames[0], frame_node(10, 10));
    page = document.add_scene(std::move(scene));
    const domain::Scene flat = empty_scene();
    // Rebuilds an empty scene with only its kind changed, which is enough to trigger the refusal
    // of 3D scenes.
    object = document.add_scene(domain::Scene(flat.id(), flat.name(), domain::SceneKind::ThreeD, flat.camera(),
                                              flat.prototype_device(), flat.root(), flat.nodes()));
  }

  PrototypeScreen artboard(std::size_t i) const { return {PrototypeScreen::Artboard{page, frames[i]}}; }

  // A failed `ASSERT_TRUE` returns from this helper only. The calling test is marked as failed but
  // carries on.
  void start(std::size_t i = 0) { ASSERT_TRUE(runtime.start(document, runtime.version(), artboard(i))); }

  // Refers to the runtime's own state, so each call sees the latest change. `std::get` throws if
  // playback is stopped.
  const PrototypeRunning& running() const { return std::get<PrototypeRunning>(runtime.state()); }

  domain::InteractionTarget to(std::size_t i) const { return {domain::InteractionTarget::Artboard{frames[i]}}; }
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(PrototypeRuntime, TokenChecksRefuseWithoutChange) {
  Fixture f;
  f.start();
  const PrototypeVersion now = f.runtime.version();
  EXPECT_EQ(now.revision, 1U);
  // The token is current here, so the refusal comes from the running state and not from the token.
  EXPECT_EQ(f.runtime.start(f.document, now, f.artboard(0)).error().message(), "prototype is already running");
  EXPECT_EQ(f.runtime.version(), now) << "a refusal does not bump the revision";

  ASSERT_TRUE(f.runtime.navigate(f.document, now, f.to(1), kDissolve));
  ASSERT_TRUE(f.runtime.navigate(f.document, f.runtime.version(), f.to(2), kDissolve));
  // Start and two navigations have brought the revision to 3, so 2 is one step behind.
  const auto stale = f.runtime.navigate(f.document, {now.session, 2}, f.to(0), kDissolve);
  EXPECT_EQ(stale.error().message(), "stale prototype revision: expected 3, found 2");
  EXPECT_EQ(f.runtime.version().revision, 3U);

  // A second runtime supplies a different session. Revision 3 is the right one, which leaves the
  // session as the only mismatch.
  const base::Uuid other = Fixture().runtime.version().session;
  EXPECT_EQ(f.runtime.stop({other, 3}).error().message(),
            fmt::format("prototype session mismatch: expected {}, found {}", now.session.to_string(),
                        other.to_string()));
  ASSERT_TRUE(f.runtime.stop(f.runtime.version()));
  // The token is read again after the stop, so it passes and the call gets as far as the state
  // check.
  EXPECT_EQ(f.runtime.stop(f.runtime.version()).error().message(), "prototype is not running");
  EXPECT_FALSE(f.runtime.showing());
}

TEST(PrototypeRuntime, ScreenChecks) {
  Fixture f;
  const NodeId missing = NodeId::fresh();
  const domain::SceneId nowhere = domain::SceneId::fresh();
  struct Case {
    PrototypeScreen target;
    std::string message;
  };
  // The rows follow the order of the checks in `resolve_screen`, and each target passes the checks
  // before its own. The scene's root, for instance, exists but is not a frame.
  const std::vector<Case> cases = {
      {{PrototypeScreen::Scene{nowhere}}, fmt::format("prototype scene {} does not exist", nowhere.to_string())},
      {{PrototypeScreen::Scene{f.object}},
       fmt::format("prototype scene {} is 3D; only 2D screens can run", f.object.to_string())},
      {{PrototypeScreen::Artboard{f.page, missing}},
       fmt::format("prototype artboard {} does not exist in scene {}", missing.to_string(), f.page.to_string())},
      {{PrototypeScreen::Artboard{f.page, f.document.scene(f.page)->root()}},
       fmt::format("prototype target {} in scene {} is not an artboard frame",
                   f.document.scene(f.page)->root().to_string(), f.page.to_string())},
      {{PrototypeScreen::Artboard{f.page, f.nested}},
       fmt::format("prototype artboard {} in scene {} is not top-level", f.nested.to_string(), f.page.to_string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto started = f.runtime.start(f.document, f.runtime.version(), c.target);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), c.message);
    // Revision 0 also shows that the runtime never started, so the next row meets a stopped
    // runtime.
    EXPECT_EQ(f.runtime.version().revision, 0U);
  }
  // Navigation checks the destination the same way.
  f.start();
  const auto nested = f.runtime.navigate(f.document, f.runtime.version(),
                                         {domain::InteractionTarget::Artboard{f.nested}}, kDissolve);
  EXPECT_TRUE(nested.error().is<PrototypeError::ArtboardNotTopLevel>());
  const auto three_d = f.runtime.navigate(f.document, f.runtime.version(),
                                          {domain::InteractionTarget::Scene{f.object}}, kDissolve);
  EXPECT_TRUE(three_d.error().is<PrototypeError::Scene3d>());
}

// Fills the stack exactly to its limit, then tries one screen more.
TEST(PrototypeRuntime, BackStackHoldsAtMost1024Screens) {
  Fixture f;
  f.start();
  for (std::size_t i = 0; i < max_back_stack; ++i) {
    // Alternates between frames 1 and 2, so each step leaves a different screen. A step pushes the
    // screen it leaves: after 1024 steps the stack holds the starting screen and 1023 later ones,
    // with the last one showing.
    ASSERT_TRUE(f.runtime.navigate(f.document, f.runtime.version(), f.to(1 + i % 2), {}));
  }
  EXPECT_EQ(f.running().back_stack.size(), 1024U);
  const auto full = f.runtime.navigate(f.document, f.runtime.version(), f.to(0), {});
  EXPECT_EQ(full.error().message(), "prototype back stack reached its 1024-screen limit");
}

TEST(PrototypeRuntime, BackClosesTheOverlayThenRestoresStartingOffsets) {
  Fixture f;
  f.start();
  const NodeId frame = f.frames[0];
  // Changes the live offset only, leaving the one recorded at the start for the final step back to
  // restore.
  ASSERT_TRUE(f.runtime.set_scroll(f.runtime.version(), frame, 0, 120));
  ASSERT_TRUE(f.runtime.navigate(f.document, f.runtime.version(), f.to(1), kDissolve));
  EXPECT_EQ(f.running().transition, (RunningTransition{kDissolve, f.artboard(0)}));
  ASSERT_TRUE(f.runtime.open_overlay(f.document, f.runtime.version(), f.frames[2], {}));
  EXPECT_FALSE(f.running().transition) << "a 0 ms transition plays nothing";

  const domain::InteractionTarget back{domain::InteractionTarget::Back{}};
  // The first step back is used up by the overlay, so artboard 1 is still showing afterwards.
  ASSERT_TRUE(f.runtime.navigate(f.document, f.runtime.version(), back, kDissolve));
  EXPECT_TRUE(f.running().overlays.empty());
  EXPECT_EQ(f.running().current, f.artboard(1));

  const std::uint64_t before = f.runtime.version().revision;
  // With no overlay left, the same destination now pops the back stack, and the revision rises by
  // one as for any navigation.
  const auto snapshot = f.runtime.navigate(f.document, f.runtime.version(), back, {});
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->version.revision, before + 1);
  EXPECT_EQ(f.running().current, f.artboard(0));
  EXPECT_EQ(f.running().scrolls.of(frame), (base::Vec2{0, 0})) << "the offsets it started with";
  // Neither an overlay nor an earlier screen remains, so there is nothing to step back to.
  EXPECT_EQ(f.runtime.navigate(f.document, f.runtime.version(), back, {}).error().message(),
            "prototype back stack is empty");
}

TEST(PrototypeRuntime, OverlayLimits) {
  // Frame 0 is the screen, frames 1 to 16 fill the overlay stack and frame 17 is the one too many.
  Fixture f(18);
  f.start();
  ASSERT_TRUE(f.runtime.open_overlay(f.document, f.runtime.version(), f.frames[1], kDissolve));
  // Asked while the stack is far from full, so only the duplicate check can refuse.
  EXPECT_EQ(f.runtime.open_overlay(f.document, f.runtime.version(), f.frames[1], kDissolve).error().message(),
            fmt::format("overlay {} is already open", f.frames[1].to_string()));
  for (std::size_t i = 2; i <= 16; ++i) {
    ASSERT_TRUE(f.runtime.open_overlay(f.document, f.runtime.version(), f.frames[i], {}));
  }
  EXPECT_EQ(f.runtime.open_overlay(f.document, f.runtime.version(), f.frames[17], {}).error().message(),
            "prototype overlay stack reached its 16-overlay limit");
  EXPECT_EQ(f.running().overlays.size(), 16U);
}

TEST(PrototypeRuntime, DueAfterDelayTakesTheShortestReachableDelay) {
  Fixture f;
  domain::Document& document = f.document;
  // Edits a copy of the page scene and puts it into a new document that replaces the fixture's.
  // The runtime is given the document on each call, so it sees the change even while running.
  auto add_interaction = [&](const NodeId& node, domain::Interaction interaction) {
    domain::Scene scene = *document.scene(f.page);
    ASSERT_TRUE(scene.edit_node(node, [&](domain::Node& n) { n.interactions.push_back(interaction); }));
    domain::Document next = domain::Document::untitled();
    next.add_scene(std::move(scene));
    document = std::move(next);
  };
  add_interaction(f.frames[0], after_delay(500));
  add_interaction(f.nested, after_delay(300));
  add_interaction(f.frames[1], after_delay(100));  // another screen: never due here
  f.start();
  // One millisecond short of the 300 ms delay on the nested frame.
  EXPECT_FALSE(f.runtime.due_after_delay(document, 299));
  // At 600 ms both the 500 and the 300 ms delays have passed, and the shorter one wins although
  // its node lies deeper. The 100 ms one would be shorter still, but belongs to a frame that is
  // not showing.
  const auto due = f.runtime.due_after_delay(document, 600);
  ASSERT_TRUE(due);
  EXPECT_EQ(due->node, f.nested);
  EXPECT_EQ(due->interaction, after_delay(300));
  // With an overlay open only its subtree is reachable.
  add_interaction(f.frames[2], after_delay(700));
  ASSERT_TRUE(f.runtime.open_overlay(document, f.runtime.version(), f.frames[2], {}));
  // The delays of 300 and 500 ms on the screen beneath no longer count, and the overlay's own 700
  // ms has not passed.
  EXPECT_FALSE(f.runtime.due_after_delay(document, 600));
  ASSERT_TRUE(f.runtime.due_after_delay(document, 700));
  EXPECT_EQ(f.runtime.due_after_delay(document, 700)->node, f.frames[2]);
}

TEST(InteractionFor, AnswersByTriggerAndPhase) {
  using domain::PointerPhase;
  using domain::TriggerKind;
  const domain::Interaction click{domain::Trigger{domain::Trigger::Click{}},
                                  domain::Action{domain::Action::CloseOverlay{}}, {}};
  const auto hover_begin = hover(PointerPhase::Begin, domain::ActionKind::CloseOverlay);
  const auto hover_end = hover(PointerPhase::End, domain::ActionKind::ScrollTo);
  const auto hover_end_later = hover(PointerPhase::End, domain::ActionKind::CloseOverlay);
  // The order matters: the two hover-end rows differ only in their action, and the earlier one
  // must be returned.
  const std::vector<domain::Interaction> rows = {click, hover_begin, hover_end, hover_end_later, after_delay(5)};
  EXPECT_EQ(interaction_for(rows, TriggerKind::Click, PointerPhase::Begin), click);
  // A click answers the begin phase alone, so asking for its end finds nothing although a click
  // row exists.
  EXPECT_EQ(interaction_for(rows, TriggerKind::Click, PointerPhase::End), std::nullopt);
  EXPECT_EQ(interaction_for(rows, TriggerKind::Hover, PointerPhase::End), hover_end);
  EXPECT_EQ(interaction_for(rows, TriggerKind::Hover, PointerPhase::Begin), hover_begin);
  // No row has a press trigger, and the hover rows of the same phase must not stand in for one.
  EXPECT_EQ(interaction_for(rows, TriggerKind::Press, PointerPhase::Begin), std::nullopt);
  EXPECT_EQ(interaction_for(rows, TriggerKind::AfterDelay, PointerPhase::Begin), after_delay(5));
  EXPECT_EQ(interaction_for(rows, TriggerKind::AfterDelay, PointerPhase::End), std::nullopt);
}

}  // namespace
}  // namespace florn::renderer::prototype
