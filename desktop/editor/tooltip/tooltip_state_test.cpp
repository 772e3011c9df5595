/*
 * Drives `TooltipState` with made-up millisecond times, so the tests need no real clock or window.
 * `Pointer` holds the control currently under the pointer, and each `move` or `tick` hands that
 * control to `update` as the candidate. The boundaries of both time limits are checked on either
 * side.
 */
#include "editor/tooltip/tooltip_state.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::window {
namespace FLORN_UNIT {

// `x` shifts the anchor alone, which lets a test move a control without changing its key or label.
ui::Target target(const std::string& key, const std::string& label = "Label", float x = 0.0F) {
  return ui::Target::make(key, label, ui::Rect{x, 0.0F, 24.0F, 24.0F});
}

// The lambdas read `under` at the time of the call, so a test changes the hovered control by
// assigning it between calls.
struct Pointer {
  TooltipState state;
  std::optional<ui::Target> under;

  bool move(std::uint64_t now) {
    return state.update(now, true, false, [&] { return under; });
  }
  bool tick(std::uint64_t now) {
    return state.update(now, false, false, [&] { return under; });
  }
};

TEST(TooltipState, ShowsAfterResting500Milliseconds) {
  Pointer p;
  p.under = target("cluster/send", "Send");
  EXPECT_FALSE(p.move(1000));
  EXPECT_EQ(p.state.due(), 1500u);
  // One millisecond short of 1000 + 500; the tooltip shows when the time equals the due time.
  EXPECT_FALSE(p.tick(1499));
  EXPECT_FALSE(p.state.showing());
  EXPECT_TRUE(p.tick(1500));
  EXPECT_TRUE(p.state.showing());
  EXPECT_EQ(p.state.due(), std::nullopt);
}

TEST(TooltipState, ANeighbourShowsAtOnceWithin300MillisecondsOfAHiddenTooltip) {
  struct Case {
    std::uint64_t gap;
    bool at_once;
  };
  // The window includes its last millisecond: 300 still shows at once, while 301 starts a normal
  // wait that ends at 1301 + 500 = 1801.
  for (const Case c : {Case{0, true}, Case{300, true}, Case{301, false}}) {
    SCOPED_TRACE(c.gap);
    Pointer p;
    p.under = target("cluster/zoom-in");
    p.move(0);
    p.tick(500);
    ASSERT_TRUE(p.state.showing());
    // Off every control: the tooltip hides and is remembered.
    p.under.reset();
    EXPECT_TRUE(p.move(1000));
    EXPECT_FALSE(p.state.showing());
    p.under = target("cluster/zoom-out");
    EXPECT_EQ(p.move(1000 + c.gap), c.at_once);
    EXPECT_EQ(p.state.showing(), c.at_once);
    EXPECT_EQ(p.state.due(), c.at_once ? std::nullopt : std::optional<std::uint64_t>(1500 + c.gap));
  }
}

TEST(TooltipState, ComingBackToTheSameControlWaitsTheFullDelay) {
  Pointer p;
  p.under = target("cluster/send");
  p.move(0);
  p.tick(500);
  p.under.reset();
  p.move(600);
  p.under = target("cluster/send");
  // Only 100 ms have passed since the hide, but the remembered id is the same control's, so it
  // isn't a neighbour and is due at 700 + 500.
  EXPECT_FALSE(p.move(700));
  EXPECT_FALSE(p.state.showing());
  EXPECT_EQ(p.state.due(), 1200u);
}

TEST(TooltipState, ALabelChangeUpdatesTheShowingTooltipWithoutRestartingTheDelay) {
  Pointer p;
  p.under = target("cluster/send", "Send");
  p.move(0);
  p.tick(500);
  p.under = target("cluster/send", "Stop");
  EXPECT_FALSE(p.move(800));
  EXPECT_TRUE(p.state.showing());
  EXPECT_EQ(p.state.target()->text, "Stop");
  // A pending tooltip keeps its due time through a label change.
  Pointer q;
  q.under = target("cluster/send", "Send");
  q.move(0);
  q.under = target("cluster/send", "Stop");
  q.move(200);
  EXPECT_EQ(q.state.due(), 500u);
}

TEST(TooltipState, ATimerCheckDropsATargetThatChangedUnderThePointer) {
  Pointer p;
  p.under = target("cluster/send", "Send");
  p.move(0);
  p.under = target("cluster/send", "Send", 40.0F);  // the anchor moved
  // At 500 the tooltip would have been due, but the changed anchor is noticed first. False,
  // because a pending target was dropped and nothing visible changed.
  EXPECT_FALSE(p.tick(500));
  EXPECT_EQ(p.state.target(), std::nullopt);
  // Without a target a timer check asks nothing.
  bool asked = false;
  EXPECT_FALSE(p.state.update(600, false, false, [&] {
    asked = true;
    return p.under;
  }));
  EXPECT_FALSE(asked);
}

TEST(TooltipState, SuppressionHidesAndRemembersTheTooltip) {
  Pointer p;
  p.under = target("cluster/send");
  p.move(0);
  p.tick(500);
  p.state.button_held = true;
  EXPECT_TRUE(p.state.update(600, true, p.state.button_held, [&] { return p.under; }));
  EXPECT_FALSE(p.state.showing());
  EXPECT_EQ(p.state.target(), std::nullopt);
  // Nothing is showing any more, so this second call doesn't renew the remembered time, which
  // stays at 600.
  EXPECT_FALSE(p.state.update(700, true, p.state.button_held, [&] { return p.under; }));
  EXPECT_EQ(p.state.target(), std::nullopt);
  // Released within 300 ms on a neighbour: shows at once.
  p.state.button_held = false;
  p.under = target("cluster/thread");
  // 850 - 600 = 250 ms after the hide, on a control with another id.
  EXPECT_TRUE(p.move(850));
  EXPECT_TRUE(p.state.showing());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
