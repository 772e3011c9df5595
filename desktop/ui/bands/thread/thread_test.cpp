/*
 * Checks the conversation band by its roles, boxes, texts and intents. `turn` and `approval` make
 * the input, and `Band` opens a thread on it, lays it out once and finds nodes by role. After an
 * event or a rebuild a test calls `layout` again before it reads geometry. All but the last test
 * use a fixed-advance measure, which makes heights and widths exact sums; the last one repeats the
 * wrapping and button checks with the real shaper.
 */
#include "ui/bands/thread/thread.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/text_payload.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::thread {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

constexpr float kWidth = 432.0F;  // pieces 400 wide

ThreadTurn turn(std::string id, TurnOutcome outcome, std::vector<std::string> lines = {}) {
  ThreadTurn t;
  t.id = std::move(id);
  t.title = "Make a card";
  t.lines = std::move(lines);
  t.outcome = outcome;
  return t;
}

ThreadApproval approval(std::string id, ApprovalState state) {
  return ThreadApproval{std::move(id), "write_file", "This tool reads or writes files or changes the document", state};
}

// An open, light-themed thread, laid out and ready for events. The measure is kept because tests
// that change the thread lay it out again with it.
struct Band {
  Thread thread;
  FixedAdvanceMeasure measure;

  explicit Band(const std::vector<ThreadTurn>& turns, float window_height = 1000.0F) {
    thread.set_width(kWidth);
    thread.set_window_height(window_height);
    (void)thread.rebuild(turns, true, false);
    thread.layout(measure);
  }
  // Empty when no node has the role; tests that dereference it rely on the role being there.
  [[nodiscard]] std::optional<Rect> box(const std::string& role) const {
    return thread.surface.bounds_of(role_id(role));
  }
  [[nodiscard]] bool has(const std::string& role) const {
    return thread.surface.scene.node(role_id(role)) != nullptr;
  }
  [[nodiscard]] std::string text(const std::string& role) const {
    const auto* text = payload_of<domain::Text>(thread.surface.scene, role_id(role));
    if (text == nullptr) return "<none>";
    std::string out;
    for (const auto& span : text->spans) out += span.text;
    return out;
  }
  // A press and release at the middle of the node of `role`.
  std::vector<Intent> click(const std::string& role) {
    // Both events use the box of the last layout, and only the intents of the release are
    // returned.
    const Rect r = *box(role);
    (void)thread.pointer(PointerEvent::press(r.x + r.width / 2, r.y + r.height / 2));
    return thread.pointer(PointerEvent::release(r.x + r.width / 2, r.y + r.height / 2));
  }
};

TEST(Thread, DoneTurnsShowDoneOrTheirLastSentenceOnce) {
  // An activity line at the end stays in the list and the row falls back to "Done".
  Band activity({turn("t1", TurnOutcome::Done, {"Looking.", "Agent did: create_frame"})});
  EXPECT_EQ(activity.text("thread/turn/0/line/1"), "Agent did: create_frame");
  EXPECT_EQ(activity.text("thread/turn/0/result/text"), "Done");

  Band sentence({turn("t1", TurnOutcome::Done, {"Agent did: create_frame", "Made the card."})});
  EXPECT_EQ(sentence.text("thread/turn/0/line/0"), "Agent did: create_frame");
  // The sentence has moved to the outcome row, so it must not appear as a line too.
  EXPECT_FALSE(sentence.has("thread/turn/0/line/1"));
  EXPECT_EQ(sentence.text("thread/turn/0/result/text"), "Made the card.");

  Band refused({turn("t1", TurnOutcome::Done, {"Refused: no"})});
  EXPECT_EQ(refused.text("thread/turn/0/line/0"), "Refused: no");
  EXPECT_EQ(refused.text("thread/turn/0/result/text"), "Done");

  ThreadTurn failed = turn("t2", TurnOutcome::Failed, {"x"});
  // A failed turn shows this text and keeps its own lines above it.
  failed.failure = "boom";
  Band outcomes({turn("t1", TurnOutcome::Stopped), failed});
  EXPECT_EQ(outcomes.text("thread/turn/0/result/text"), "Stopped");
  EXPECT_EQ(outcomes.text("thread/turn/1/result/text"), "boom");
  EXPECT_EQ(outcomes.thread.surface.roles.get(role_id("thread/turn/0/separator"))->name, "Turn separator");
  // Separators stand between turns only, so two turns have one and the last has none.
  EXPECT_FALSE(outcomes.has("thread/turn/1/separator"));
}

TEST(Thread, RunningApprovalsHaveButtonsAndAnsweredOnesTheirState) {
  ThreadTurn running = turn("native-1", TurnOutcome::Running);
  // One waiting and one answered approval in the same running turn: only the state decides between
  // buttons and a status text.
  running.approvals = {approval("a1", ApprovalState::Waiting), approval("a2", ApprovalState::Allowed)};
  Band band({running});
  const Rect first = *band.box("thread/turn/0/approval/0");
  const Rect second = *band.box("thread/turn/0/approval/1");
  EXPECT_FLOAT_EQ(first.height, 102.0F);
  EXPECT_FLOAT_EQ(second.height, 90.0F);
  EXPECT_FLOAT_EQ(second.y - (first.y + first.height), 16.0F);
  EXPECT_EQ(band.thread.surface.roles.get(role_id("thread/turn/0/approval/0/allow"))->name, "Allow");
  EXPECT_EQ(band.thread.surface.roles.get(role_id("thread/turn/0/approval/0/deny"))->name, "Deny");
  EXPECT_EQ(band.thread.surface.roles.get(role_id("thread/turn/0/approval/0/always"))->name, "Always allow");
  EXPECT_FALSE(band.has("thread/turn/0/approval/1/allow"));
  EXPECT_EQ(band.text("thread/turn/0/approval/1/status"), "Allowed");
  // Buttons sit side by side 8 apart at y 62 of their block, as wide as
  // their label plus 20.
  const Rect allow = *band.box("thread/turn/0/approval/0/allow");
  const Rect deny = *band.box("thread/turn/0/approval/0/deny");
  EXPECT_FLOAT_EQ(allow.x - first.x, 12.0F);
  EXPECT_FLOAT_EQ(allow.y - first.y, 62.0F);
  // Five letters at 6.5 each plus 20 give 52.5, so Deny starts 12 + 52.5 + 8 = 72.5 from the
  // block's left side.
  EXPECT_FLOAT_EQ(allow.width, 5 * 6.5F + 20.0F);
  EXPECT_FLOAT_EQ(deny.x, allow.x + allow.width + 8.0F);

  const struct {
    std::string button;
    std::uint8_t answer;
  } cases[] = {{"allow", 0}, {"deny", 1}, {"always", 2}};
  // One band serves all three cases: a click only answers an intent and leaves the approval
  // waiting, so the buttons stay.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const std::vector<Intent> out = band.click("thread/turn/0/approval/0/" + c.button);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out.front(), (Intent{Intent::AnswerApproval{"a1", c.answer}}));
  }
  const std::vector<Intent> stop = band.click("thread/turn/0/result/stop");
  ASSERT_EQ(stop.size(), 1U);
  // The intent carries the turn's own id, not its index in the list.
  EXPECT_EQ(stop.front(), (Intent{Intent::StopTurn{"native-1"}}));
  EXPECT_EQ(band.thread.surface.roles.get(role_id("thread/turn/0/result"))->name, "Result row");
}

TEST(Thread, ApprovalsOfTurnsThatEndedShowTheirOutcome) {
  ThreadTurn stopped = turn("t", TurnOutcome::Stopped);
  // The first approval is still waiting although its turn has stopped; it must read "Denied" and
  // offer no buttons.
  stopped.approvals = {approval("a", ApprovalState::Waiting), approval("b", ApprovalState::TimedOut),
                       approval("c", ApprovalState::AlwaysAllowed), approval("d", ApprovalState::Denied)};
  Band band({stopped});
  const char* expected[] = {"Denied", "Denied \u2014 no answer after 120 s", "Allowed for this session", "Denied"};
  for (std::size_t j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const std::string role = "thread/turn/0/approval/" + std::to_string(j);
    EXPECT_FLOAT_EQ(band.box(role)->height, 90.0F);
    EXPECT_EQ(band.text(role + "/status"), expected[j]);
    EXPECT_FALSE(band.has(role + "/allow"));
  }
  EXPECT_FALSE(band.has("thread/turn/0/result/stop"));
}

TEST(Thread, ContextNamesTheFirstTwoAndCountsTheRest) {
  const std::vector<std::string> three = {"a", "b", "c"};
  EXPECT_EQ(context_text(three), "Context: a, b +1");
  // Two names fill the list exactly, so no count follows.
  EXPECT_EQ(context_text(std::span(three).first(2)), "Context: a, b");
  EXPECT_EQ(context_text(std::span(three).first(1)), "Context: a");
  ThreadTurn t = turn("t", TurnOutcome::Done);
  t.context = three;
  Band band({t});
  EXPECT_EQ(band.text("thread/turn/0/context"), "Context: a, b +1");
  Band none({turn("t", TurnOutcome::Done)});
  EXPECT_FALSE(none.has("thread/turn/0/context"));
}

TEST(Thread, ViewportIsLimitedToTheWindowAndPinnedToTheEnd) {
  // 16 + a four-row prompt (65) + lines of 3, 2 and five of 1 rows + the
  // result (16) + 16, with the 4-point gaps: 300 points.
  ThreadTurn t = turn("t", TurnOutcome::Stopped,
                      {std::string(150, 'x'), std::string(100, 'x'), "a", "b", "c", "d", "e"});
  t.title = std::string(200, 'p');
  Band band({t}, 400.0F);
  EXPECT_FLOAT_EQ(band.thread.content_height(), 300.0F);
  // The panel may take 0.6 of the window: 0.6 * 400 = 240. The first layout pins to the end, so
  // the scroll is 300 - 240 = 60.
  EXPECT_FLOAT_EQ(band.thread.viewport_height(), 240.0F);
  EXPECT_FLOAT_EQ(band.thread.scroll(), 60.0F);
  EXPECT_FLOAT_EQ(band.box("thread")->height, 240.0F);

  // Already at the end, Down has no effect: neither the changed flag nor a layout is raised.
  EXPECT_TRUE(band.thread.key(KeyEvent::named(KeyName::ArrowDown)).empty());
  EXPECT_FALSE(band.thread.scroll_changed());
  EXPECT_FALSE(band.thread.needs_layout());
  (void)band.thread.key(KeyEvent::named(KeyName::ArrowUp));
  band.thread.layout(band.measure);
  // One step up: 60 - 16 = 44.
  EXPECT_FLOAT_EQ(band.thread.scroll(), 44.0F);
  EXPECT_TRUE(band.thread.scroll_changed());
  (void)band.thread.pointer(PointerEvent::scroll(-100.0F, 10.0F, 10.0F));
  band.thread.layout(band.measure);
  // The wheel asks for 44 - 100 and is held at the top.
  EXPECT_FLOAT_EQ(band.thread.scroll(), 0.0F);
  // The same turns again keep the scroll; a new line pins to the end.
  EXPECT_FALSE(band.thread.rebuild(std::vector{t}, true, false));
  t.lines.push_back("f");
  // One more short line adds 16 and a gap of 4, so the content is 320 and the pinned scroll 80.
  EXPECT_TRUE(band.thread.rebuild(std::vector{t}, true, false));
  band.thread.layout(band.measure);
  EXPECT_FLOAT_EQ(band.thread.scroll(), band.thread.content_height() - 240.0F);

  // Open but without turns, the panel has no height at all, not even its margins.
  Band empty({}, 400.0F);
  EXPECT_FLOAT_EQ(empty.thread.content_height(), 0.0F);
  EXPECT_FLOAT_EQ(empty.thread.viewport_height(), 0.0F);
}

TEST(Thread, EscapeOrAPressOutsideDismisses) {
  Band band({turn("t", TurnOutcome::Done)});
  const Rect panel = *band.box("thread");
  // Escape only answers the intent; the thread stays open until a `rebuild` closes it, so the
  // presses below still count.
  EXPECT_EQ(band.thread.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::DismissThread{}});
  const struct {
    float x, y;
    bool dismisses;
  } presses[] = {{0.0F, 0.0F, false},
                 {panel.width - 1, panel.height - 1, false},
                 {panel.width, 10.0F, true},
                 {10.0F, panel.height, true},
                 {-1.0F, 10.0F, true}};
  for (const auto& p : presses) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    const std::vector<Intent> out = band.thread.pointer(PointerEvent::press(p.x, p.y));
    // A press inside may answer nothing, so emptiness is checked before the first intent is read.
    EXPECT_EQ(!out.empty() && out.front().is<Intent::DismissThread>(), p.dismisses);
    (void)band.thread.pointer(PointerEvent::cancel());
  }
}

TEST(Thread, ClosedViewIsEmptyAndTakesNothing) {
  Band band({turn("t", TurnOutcome::Done)});
  // Closing is a change by itself, although the turns are the same.
  EXPECT_TRUE(band.thread.rebuild(std::vector{turn("t", TurnOutcome::Done)}, false, false));
  band.thread.layout(band.measure);
  EXPECT_FALSE(band.has("thread"));
  // Escape and an outside press would dismiss an open band; a closed one leaves both without an
  // answer.
  EXPECT_TRUE(band.thread.key(KeyEvent::named(KeyName::Escape)).empty());
  EXPECT_TRUE(band.thread.pointer(PointerEvent::press(-5.0F, -5.0F)).empty());
  // Unchanged: nothing to do; a theme change lays out again.
  EXPECT_FALSE(band.thread.rebuild(std::vector{turn("t", TurnOutcome::Done)}, false, false));
  // The theme is compared even while the band is closed.
  EXPECT_TRUE(band.thread.rebuild(std::vector{turn("t", TurnOutcome::Done)}, false, true));
}

TEST(Thread, WithTheRealTextEngineLongTextWrapsAndButtonsHugTheirLabels) {
  // 300 letters without a space can wrap only inside the word, which the fixed-advance tests can't
  // show for the real shaper.
  ThreadTurn t = turn("t", TurnOutcome::Running, {std::string(300, 'w'), "short"});
  t.approvals = {approval("a", ApprovalState::Waiting)};
  Thread thread;
  thread.set_width(kWidth);
  thread.set_window_height(2000.0F);
  // The shaper takes the place of the fixed-advance measure, so the expected sizes have to be
  // measured, not written as numbers.
  renderer::layout::Shaper shaper;
  (void)thread.rebuild(std::vector{t}, true, false);
  thread.layout(shaper);
  const auto box = [&](const std::string& role) { return *thread.surface.bounds_of(role_id(role)); };
  // A line wider than the panel takes several lines' height; one that fits
  // keeps the least height, 4 below the one before.
  const Rect wide = box("thread/turn/0/line/0");
  const Rect narrow = box("thread/turn/0/line/1");
  // More than two rows of 16, so the line has really wrapped.
  EXPECT_GT(wide.height, 32.0F);
  EXPECT_FLOAT_EQ(narrow.height, 16.0F);
  EXPECT_FLOAT_EQ(narrow.y, wide.y + wide.height + 4.0F);
  // Each button is its label's measured width plus 20; Stop at the row's
  // right end.
  const struct {
    std::string role;
    std::string label;
  } buttons[] = {{"thread/turn/0/approval/0/allow", "Allow"},
                 {"thread/turn/0/approval/0/always", "Always allow"},
                 {"thread/turn/0/result/stop", "Stop"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.label);
    // Font, size and wrapping must match what the band uses for its labels, or the widths would
    // differ.
    const domain::Text label = domain::Text::styled(chrome_span(b.label, "Inter", 13.0F, domain::Rgba{0, 0, 0, 1}));
    EXPECT_NEAR(box(b.role).width, shaper.text(label, false, 0.0F).width + 20.0F, 0.01F);
  }
  const Rect row = box("thread/turn/0/result");
  const Rect stop = box("thread/turn/0/result/stop");
  // Stop is placed from the right, so its right edge meets the row's whatever its label measures.
  EXPECT_NEAR(stop.x + stop.width, row.x + row.width, 0.01F);
  // A running turn has no outcome text; the height comes from the button alone.
  EXPECT_FLOAT_EQ(row.height, 28.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::thread
