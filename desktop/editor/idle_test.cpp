// The idle pass: timers that come due, and the next wake-up it chooses.

#include <chrono>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "base/channel/channel.hpp"
#include "domain/document/document.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "ui/roles.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::unique_ptr<window::EditorWindow> untitled() {
  return window::EditorWindow::create(window::WindowConfig{}, florn::domain::Document::untitled());
}

// A press on the top bar's tool button `role` at `at`, held: the panels
// start the hold that opens its flyout.
void press_tool_button(window::EditorWindow& w, std::string_view role, std::chrono::steady_clock::time_point at) {
  const std::optional<florn::ui::Rect> button = w.bands().top_bar().bounds(florn::ui::role_id(role));
  ASSERT_TRUE(button.has_value());
  florn::ui::PointerEvent press = florn::ui::PointerEvent::press(button->x + 10.0F, button->y + 10.0F);
  press.at = at;
  EXPECT_TRUE(w.areas().panel_controller.pointer(press));
}

TEST(IdlePass, WithNothingPendingTheLoopWaitsForTheNextEvent) {
  auto w = untitled();
  const auto outcome = w->idle_pass(nullptr, std::chrono::steady_clock::now());
  EXPECT_FALSE(outcome.wake_at.has_value());
  EXPECT_FALSE(outcome.redraw);
}

TEST(IdlePass, AQueuedToastTakesOverAtExpiryForExactlyFiveSeconds) {
  auto w = untitled();
  const auto t0 = std::chrono::steady_clock::now();
  const auto& toast = w->toast();
  w->show_toast(true, "refused first", false, t0);
  w->show_toast(false, "waits behind", true, t0 + seconds(1));
  ASSERT_EQ(toast.display_text().value_or(""), "Refused: refused first");

  auto early = w->idle_pass(nullptr, t0 + milliseconds(4999));
  EXPECT_EQ(early.wake_at, t0 + seconds(5)) << "the toast's expiry wakes the loop";
  EXPECT_EQ(toast.text().value_or(""), "refused first");

  auto at_expiry = w->idle_pass(nullptr, t0 + seconds(5));
  EXPECT_TRUE(at_expiry.redraw);
  EXPECT_EQ(toast.text().value_or(""), "waits behind");
  EXPECT_EQ(toast.expires_at(), t0 + seconds(10));
  EXPECT_EQ(at_expiry.wake_at, t0 + seconds(10));

  auto gone = w->idle_pass(nullptr, t0 + seconds(10));
  EXPECT_TRUE(gone.redraw);
  EXPECT_FALSE(toast.text().has_value());
  EXPECT_FALSE(gone.wake_at.has_value());
}

TEST(IdlePass, AHeldToolButtonOpensItsFlyoutAfter400MillisecondsNot399) {
  auto w = untitled();
  size_window(*w, 1200, 800);
  w->areas().panel_controller.sync();
  const auto t0 = std::chrono::steady_clock::now();
  const window::ToolFlyouts& flyouts = w->areas().panel_controller.tool_flyouts();
  press_tool_button(*w, "top-bar/tool-rectangle", t0);
  ASSERT_TRUE(flyouts.hold.shape_started_ms.has_value());
  ASSERT_TRUE(flyouts.shape_armed);

  auto at_399 = w->idle_pass(nullptr, t0 + milliseconds(399));
  EXPECT_FALSE(flyouts.shape_open);
  EXPECT_EQ(at_399.wake_at, t0 + milliseconds(400)) << "the hold's end wakes the loop";

  auto at_400 = w->idle_pass(nullptr, t0 + milliseconds(400));
  EXPECT_TRUE(flyouts.shape_open);
  EXPECT_TRUE(w->bands().shape_flyout_open());
  EXPECT_FALSE(flyouts.move_open);
  EXPECT_TRUE(at_400.redraw);
  EXPECT_FALSE(flyouts.hold.shape_started_ms.has_value());
  EXPECT_FALSE(at_400.wake_at.has_value());
}

TEST(IdlePass, AHoldOverAnOpenFlyoutOnlyEndsTheHold) {
  auto w = untitled();
  size_window(*w, 1200, 800);
  w->areas().panel_controller.sync();
  const auto t0 = std::chrono::steady_clock::now();
  const window::ToolFlyouts& flyouts = w->areas().panel_controller.tool_flyouts();
  // A hold on the Move button, then its chevron opens the list before the
  // hold is due.
  press_tool_button(*w, "top-bar/tool-select", t0);
  ASSERT_TRUE(flyouts.hold.move_started_ms.has_value());
  w->areas().panel_controller.apply_intents(
      {florn::ui::Intent{florn::ui::Intent::ControlActivated{florn::ui::role_id("top-bar/tool-select/chevron")}}});
  ASSERT_TRUE(flyouts.move_open);
  ASSERT_TRUE(flyouts.hold.move_started_ms.has_value());
  auto outcome = w->idle_pass(nullptr, t0 + milliseconds(450));
  EXPECT_FALSE(outcome.redraw);
  EXPECT_FALSE(flyouts.hold.move_started_ms.has_value());
}

// The frame a pass asks for brings a pass of its own: a caret that asked
// on every pass would have the window draw without end.
TEST(IdlePass, ABlinkingCaretWakesAtItsNextPhaseAndRedrawsOnceAPhase) {
  auto w = untitled();
  const auto t0 = std::chrono::steady_clock::now();
  w->restart_caret_blink(t0);
  auto outcome = w->idle_pass(nullptr, t0 + milliseconds(600));
  EXPECT_TRUE(outcome.redraw);
  EXPECT_EQ(outcome.wake_at, t0 + milliseconds(1060)) << "600 ms is 70 ms into the second phase";
  const auto after_the_frame = w->idle_pass(nullptr, t0 + milliseconds(610));
  EXPECT_FALSE(after_the_frame.redraw) << "the phase is drawn already";
  EXPECT_EQ(after_the_frame.wake_at, t0 + milliseconds(1060));
  EXPECT_TRUE(w->idle_pass(nullptr, t0 + milliseconds(1060)).redraw) << "the caret turns on again";
  EXPECT_FALSE(w->idle_pass(nullptr, t0 + milliseconds(1100)).redraw);
  // A blink started over is drawn anew, also in a phase with the number of
  // the one drawn last (1060 ms into the new blink is its third phase too).
  w->restart_caret_blink(t0 + milliseconds(40));
  EXPECT_TRUE(w->idle_pass(nullptr, t0 + milliseconds(1100)).redraw);
}

TEST(IdlePass, AJournalDeadlineWakesTheLoop) {
  auto w = untitled();
  staged_document(w->context().session).add_scene(
      florn::domain::Scene::new_with_root("S", florn::domain::SceneCamera{florn::domain::SceneCamera::Orthographic{}}));
  w->areas().document_changes.mark_dirty();
  ASSERT_TRUE(w->context().session.journal_deadline().has_value());
  const auto outcome = w->idle_pass(nullptr, std::chrono::steady_clock::now());
  EXPECT_EQ(outcome.wake_at, w->context().session.journal_deadline());
}

// The window has one clock: holding it holds what every area is handed, so
// a deadline the session sets from its clock is the window's time too.
TEST(IdlePass, TheHeldWindowClockIsTheClockTheSessionSetsItsJournalDeadlineBy) {
  auto w = untitled();
  const auto held = std::chrono::steady_clock::now() - std::chrono::hours(2);
  w->hold_clock_at(held);
  EXPECT_EQ(w->window_now(), held);
  EXPECT_EQ(w->context().clock.now(), held);
  w->areas().document_changes.mark_dirty();
  EXPECT_EQ(w->context().session.journal_deadline(), held + seconds(1));
  w->hold_clock_at(std::nullopt);
  EXPECT_GT(w->context().clock.now(), held + std::chrono::hours(1));
  EXPECT_GT(w->window_now(), held + std::chrono::hours(1));
}

// A client's requests back to back keep the frame waiting until the client
// pauses, and never longer than the frame limit; the idle pass asks for the
// frame when its wait is over.
TEST(IdlePass, AFrameWaitsForAClientsPauseOrTheFrameLimitAndIsThenAskedFor) {
  using W = window::FrameWaits;
  auto w = untitled();
  W& waits = w->areas().frame_waits;
  EXPECT_FALSE(waits.for_client(std::chrono::steady_clock::now())) << "no client has asked anything";

  // A posted request marks when it was served.
  auto [sender, receiver] = florn::base::channel<florn::protocol::ControlOutcome>();
  const auto before = std::chrono::steady_clock::now();
  (void)w->handle_user_event(window::UserEvent{window::ControlEvent{
      florn::protocol::RequestEnvelope{
          florn::protocol::Request{florn::protocol::ReadRequest{florn::protocol::ReadRequest::Status{}}}, std::nullopt},
      std::move(sender), florn::protocol::ControlClaim::posted()}});
  ASSERT_TRUE(receiver.try_recv().has_value());
  const auto served = waits.client_request_served();
  ASSERT_TRUE(served.has_value());
  EXPECT_GE(*served, before);

  const auto t0 = *served;
  EXPECT_TRUE(waits.for_client(t0 + milliseconds(1)));
  auto waiting = w->idle_pass(nullptr, t0 + milliseconds(2));
  EXPECT_FALSE(waiting.redraw);
  EXPECT_EQ(waiting.wake_at, t0 + W::kClientPause) << "the pause's end wakes the loop";
  EXPECT_TRUE(w->idle_pass(nullptr, t0 + W::kClientPause).redraw);
  EXPECT_FALSE(waits.for_client(t0 + W::kClientPause)) << "the client paused: the frame is drawn";

  // Requests that keep coming hold the frame back for the limit at most.
  EXPECT_TRUE(waits.for_client(t0 + milliseconds(1)));
  for (auto at = t0 + milliseconds(5); at < t0 + W::kClientFrameLimit; at += milliseconds(5)) {
    waits.client_served(at);
    EXPECT_TRUE(waits.for_client(at + milliseconds(1)));
  }
  const auto last = t0 + W::kClientFrameLimit - milliseconds(1);
  waits.client_served(last);
  EXPECT_EQ(w->idle_pass(nullptr, last).wake_at, t0 + milliseconds(1) + W::kClientFrameLimit);
  EXPECT_TRUE(w->idle_pass(nullptr, t0 + milliseconds(1) + W::kClientFrameLimit).redraw);
  EXPECT_FALSE(waits.for_client(t0 + milliseconds(1) + W::kClientFrameLimit)) << "the limit is reached";
  EXPECT_FALSE(w->idle_pass(nullptr, t0 + milliseconds(1) + W::kClientFrameLimit).wake_at.has_value())
      << "nothing waits once the frame is due";
}

TEST(ClockLabel, HoursAndMinutesInUtcWithTheEpochAsTheFloor) {
  using std::chrono::system_clock;
  EXPECT_EQ(window::clock_label(system_clock::time_point{} + seconds(9 * 3600 + 5 * 60 + 59)), "09:05 UTC");
  EXPECT_EQ(window::clock_label(system_clock::time_point{} + seconds(86400 * 3 + 23 * 3600 + 59 * 60)), "23:59 UTC");
  EXPECT_EQ(window::clock_label(system_clock::time_point{} - seconds(90)), "00:00 UTC");
}

}  // namespace
}  // namespace FLORN_UNIT
