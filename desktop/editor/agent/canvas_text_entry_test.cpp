// `CanvasTextEntry` without a window: changes of one kind closer than the
// run pause are one undo step; a pause, a change of kind or an idle run's
// deadline ends the run.

#include "editor/agent/canvas_text_entry.hpp"
#include "editor/agent/testing/text_entry_fixture.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace fx = scene_draw::testing;
using protocol::Reply;
using std::chrono::milliseconds;

using Desk = TextEntryFixture;

TEST(CanvasTextEntry, ChangesOfOneKindJoinARunUntilAPauseOrAChangeOfKind) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> keys;  // each: key, ms after the start
    std::string content;
    std::size_t steps;
  };
  const std::vector<Case> cases = {
      {"three quick characters", {{"a", 0}, {"b", 200}, {"c", 400}}, "Typeabc", 1},
      {"each within the pause of the one before", {{"a", 0}, {"b", 700}, {"c", 1400}}, "Typeabc", 1},
      {"a pause of exactly the run pause", {{"a", 0}, {"b", 100}, {"c", 850}}, "Typeabc", 2},
      {"a deletion right after typing", {{"a", 0}, {"Backspace", 100}}, "Type", 2},
      {"deletions in a row", {{"Backspace", 0}, {"Backspace", 100}}, "Ty", 1},
  };
  for (const Case& c : cases) {
    Desk d;
    d.desk.begin(d.text);
    ASSERT_NE(d.desk.entry(), nullptr) << c.name;
    for (const auto& [key, ms] : c.keys) EXPECT_TRUE(d.press(key, milliseconds(ms))) << c.name << ": " << key;
    d.desk.end();
    EXPECT_EQ(d.content(), c.content) << c.name;
    EXPECT_EQ(d.steps(), c.steps) << c.name;
    EXPECT_FALSE(d.editor.session.gesture().has_value()) << c.name << ": ending lands the open run";
  }
}

TEST(CanvasTextEntry, AnIdleRunCommitsOnceTheRunPauseHasPassed) {
  Desk d;
  d.desk.begin(d.text);
  EXPECT_EQ(d.desk.idle_deadline(), std::nullopt) << "no run is open before the first change";
  ASSERT_TRUE(d.press("a", milliseconds(0)));
  ASSERT_TRUE(d.press("b", milliseconds(300)));
  EXPECT_EQ(d.desk.idle_deadline(), d.start + milliseconds(1050)) << "due a pause after the last change";
  d.desk.commit_idle_run(d.start + milliseconds(1049));
  EXPECT_EQ(d.steps(), 0U) << "not yet due";
  d.desk.commit_idle_run(d.start + milliseconds(1050));
  EXPECT_EQ(d.steps(), 1U);
  EXPECT_EQ(d.desk.idle_deadline(), std::nullopt);
  EXPECT_NE(d.desk.entry(), nullptr) << "the entry goes on";
  EXPECT_TRUE(d.desk.open());
}

// Ctrl going down before its A is no key of the text: Ctrl+A selects the
// whole text, which the next character replaces; Shift held for a capital
// and Alt pressed alone leave the entry open as well.
TEST(CanvasTextEntry, AModifierKeyGoingDownKeepsTheEntryForTheChordAfterIt) {
  Desk d;
  d.desk.begin(d.text);
  ASSERT_NE(d.desk.entry(), nullptr);
  ASSERT_TRUE(d.chord(shell::NamedKey::control, shell::Modifier::command, "a", milliseconds(0)));
  ASSERT_NE(d.desk.entry(), nullptr) << "Ctrl ended the entry";
  ASSERT_TRUE(d.press("x", milliseconds(100)));
  shell::events::KeyboardInput shift;
  shift.key = shell::NamedKey::shift;
  shift.pressed = true;
  shift.modifiers = shell::Modifier::shift;
  EXPECT_TRUE(d.desk.key(shift));
  ASSERT_TRUE(d.press("Y", milliseconds(200)));
  shell::events::KeyboardInput alt;
  alt.key = shell::NamedKey::alt;
  alt.pressed = true;
  alt.modifiers = shell::Modifier::alt;
  EXPECT_TRUE(d.desk.key(alt));
  ASSERT_NE(d.desk.entry(), nullptr);
  d.desk.end();
  EXPECT_EQ(d.content(), "xY");
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
