// Native text entry: `CanvasTextEntry` without a window (agent/testing/
// text_entry_fixture.hpp) typing into a text node it began on, keys editing
// the node's spans, runs of one kind one undo step each, the input method's
// composition, Escape or a node changed elsewhere ending it; the caret area
// and the composition range. A client's key run that its pause closes in the
// window's idle pass crosses the request dispatcher and the idle pass, so it
// stays on the window (window_screens_test.cpp).

#include "editor/agent/text_entry.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/agent/testing/text_entry_fixture.hpp"
#include "renderer/passes/text/measure.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using Typing = renderer::window::TextEntryFixture;
using std::chrono::milliseconds;
using shell::NamedKey;

std::string s(const char* text) { return text; }

// The tools begin the entry on a double click on a text node
// (canvas_tools_test); the keys a client or a person presses then.
TEST(TextEntry, ADoubleClickOnATextNodeOpensItAndTypingEditsItAsOneStep) {
  Typing t;
  EXPECT_EQ(t.desk.entry(), nullptr);
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr) << "the double click opens the text";

  // The caret starts at the end; a character outside the plane is one key.
  t.keys({NamedKey::arrow_right, s("d"), s("😀")});
  EXPECT_EQ(t.content(), "Typed😀");
  EXPECT_EQ(t.editor.session.selection(), std::vector{t.text}) << "the text typed into is selected";
  EXPECT_TRUE(t.editor.session.history().undo_entries().empty()) << "the run is still open";
  EXPECT_TRUE(t.key(NamedKey::escape));
  EXPECT_EQ(t.desk.entry(), nullptr);
  EXPECT_EQ(t.content(), "Typed😀");
  EXPECT_EQ(t.steps(), 1U);
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.content(), "Type");
}

// A key that finds the entry no longer fitting ends it and is not taken:
// it reaches the canvas, whose Escape clears the selection (the key
// handling's test).
TEST(TextEntry, AChangeOfKindStartsANewStepAndAChangedNodeEndsTheEntry) {
  Typing t;
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr);
  t.keys({s("a"), s("b"), NamedKey::backspace, NamedKey::home, s("x")});
  EXPECT_EQ(t.content(), "xTypea");
  // Typing, deleting, and typing after the caret moved: three steps.
  t.keys({NamedKey::escape});
  EXPECT_EQ(t.steps(), 3U);

  // Another node selected: the next key ends the entry and reaches the
  // canvas instead.
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr);
  t.keys({s("z")});
  t.editor.session.put_selection({t.frame});
  EXPECT_FALSE(t.key(NamedKey::escape)) << "the key goes on to the canvas";
  EXPECT_EQ(t.desk.entry(), nullptr);
  EXPECT_EQ(t.content(), "xTypeaz");
  EXPECT_EQ(t.steps(), 4U);
}

TEST(TextEntry, ADoubleClickOnAFrameOpensNoText) {
  Typing t;
  t.desk.begin(t.frame);
  EXPECT_EQ(t.desk.entry(), nullptr);
  EXPECT_FALSE(t.desk.open());
}

// Keys read without a time of their own (a client's key command, a key
// name) are timed by the clock when they are read.
TEST(TextEntry, RunsOfTypingAreStepsByPauseAndKind) {
  struct Case {
    const char* what;
    std::vector<std::pair<shell::LogicalKey, int>> keys;  // key, milliseconds before it
    std::string content;
    std::size_t steps;
  };
  const Case cases[] = {
      {"three fast characters", {{s("a"), 0}, {s("b"), 100}, {s("c"), 100}}, "Typeabc", 1},
      {"a pause of 750 ms", {{s("a"), 0}, {s("b"), 750}}, "Typeab", 2},
      {"a pause of 749 ms", {{s("a"), 0}, {s("b"), 749}}, "Typeab", 1},
      {"typing then Backspace", {{s("a"), 0}, {s("b"), 10}, {NamedKey::backspace, 10}}, "Typea", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typing t;
    t.desk.begin(t.text);
    ASSERT_NE(t.desk.entry(), nullptr);
    for (const auto& [key, pause] : c.keys) {
      t.later(milliseconds(pause));
      t.keys({key});
    }
    t.keys({NamedKey::escape});
    EXPECT_EQ(t.content(), c.content);
    EXPECT_EQ(t.steps(), c.steps);
  }
}

// Keys typed by a person are timed by when they were pressed, not by when
// the window read them: two presses 100 ms apart read 2 s apart behind a
// long frame are one run; 800 ms apart, read together, two. (The window's
// input hands the desk the key as it came, its time with it.)
TEST(TextEntry, TypedKeysJoinARunByWhenTheyWerePressed) {
  struct Case {
    const char* what;
    std::chrono::milliseconds apart;   // by the keys' own times
    std::chrono::milliseconds routed;  // by the window's clock
    std::size_t steps;
  };
  const Case cases[] = {
      {"100 ms apart, read 2 s apart", std::chrono::milliseconds(100), std::chrono::milliseconds(2000), 1},
      {"800 ms apart, read together", std::chrono::milliseconds(800), std::chrono::milliseconds(0), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typing t;
    t.desk.begin(t.text);
    ASSERT_NE(t.desk.entry(), nullptr);
    const renderer::window::Instant t0 = t.now;
    const auto press = [&](const char* letter, renderer::window::Instant at) {
      shell::events::KeyboardInput key;
      key.key = std::string(letter);
      key.text = std::string(letter);
      key.pressed = true;
      key.at = at;
      EXPECT_TRUE(t.desk.key(key));
    };
    press("a", t0);
    t.later(c.routed);
    press("b", t0 + c.apart);
    t.keys({NamedKey::escape});
    EXPECT_EQ(t.content(), "Typeab");
    EXPECT_EQ(t.steps(), c.steps);
  }
}

TEST(TextEntry, ACompositionIsShownMarkedAndItsCommitIsAStepOfItsOwn) {
  Typing t;
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr);
  t.keys({s("a")});
  EXPECT_TRUE(t.desk.composition(shell::events::ImePreedit{"ni", std::pair<std::size_t, std::size_t>{2, 2}}));
  EXPECT_TRUE(t.desk.entry()->composing);
  EXPECT_EQ(t.content(), "Typea") << "marked text is not in the document";
  EXPECT_EQ(t.steps(), 1U) << "composing ends the typing run";
  EXPECT_TRUE(t.desk.composition(shell::events::ImeCommit{"你"}));
  EXPECT_FALSE(t.desk.entry()->composing);
  EXPECT_EQ(t.content(), "Typea你");
  EXPECT_EQ(t.steps(), 2U) << "the commit is one step at once";
  t.keys({s("b")});
  t.keys({NamedKey::escape});
  EXPECT_EQ(t.content(), "Typea你b");
  EXPECT_EQ(t.steps(), 3U);
  ASSERT_TRUE(t.undo());
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.content(), "Typea");

  // A composition given up leaves the text as it was.
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr);
  (void)t.desk.composition(shell::events::ImePreedit{"zh", std::nullopt});
  (void)t.desk.composition(shell::events::ImePreedit{"", std::nullopt});
  t.keys({NamedKey::escape});
  EXPECT_EQ(t.content(), "Typea");
}

// The input method hears where the caret is as soon as the entry opens
// and after each edit or caret move, not only while it composes.
TEST(TextEntry, TheCaretAreaFollowsTheCaretFromTheStart) {
  Typing t;
  t.desk.begin(t.text);
  ASSERT_NE(t.desk.entry(), nullptr);
  const auto opened = t.desk.entry()->candidate_area;
  ASSERT_TRUE(opened.has_value()) << "placed when the entry opens";
  EXPECT_GT((*opened)[0], 100) << "the caret is at the end of the text";
  t.keys({s("d")});
  const auto typed = t.desk.entry()->candidate_area;
  ASSERT_TRUE(typed.has_value());
  EXPECT_GT((*typed)[0], (*opened)[0]) << "moved on with the typed character";
  EXPECT_EQ((*typed)[1], (*opened)[1]);
  t.keys({NamedKey::arrow_left});
  EXPECT_LT((*t.desk.entry()->candidate_area)[0], (*typed)[0]) << "and with the caret";
}

// The caret's top rounds half away from zero, saturating; the area is one
// pixel wide and at least one tall.
TEST(TextEntry, TheCaretAreaRoundsItsPlaceHalfAwayFromZero) {
  struct Case {
    base::Vec2 top;
    float height;
    std::array<std::int32_t, 4> area;
  } cases[] = {{{420.8F, 10.5F}, 17.9F, {421, 11, 1, 17}},
               {{-10.25F, -10.5F}, 0.4F, {-10, -11, 1, 1}},
               {{3.0e9F, -3.0e9F}, 5.0e9F, {2147483647, -2147483647 - 1, 1, 2147483647}},
               {{std::nanf(""), 2.5F}, std::nanf(""), {0, 3, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.top.x << ", " << c.top.y);
    EXPECT_EQ(renderer::window::candidate_area(c.top, c.height), c.area);
  }
}

TEST(TextEntry, TheCompositionRangeIsTakenOnlyWhenItIsOne) {
  using R = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* what;
    std::string text;
    R cursor;
    bool taken;
  };
  const Case cases[] = {
      {"a caret at the end", "ab", R{{2, 2}}, true},
      {"a selected range", "abc", R{{1, 3}}, true},
      {"none given", "ab", std::nullopt, false},
      {"ending before its start", "abc", R{{2, 1}}, false},
      {"inside é", "é", R{{1, 2}}, false},
      {"past the end", "ab", R{{0, 3}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto range = renderer::window::composition_range(c.text, c.cursor);
    EXPECT_EQ(range.has_value(), c.taken);
    if (range && c.cursor) {
      EXPECT_EQ(range->start, c.cursor->first);
      EXPECT_EQ(range->end, c.cursor->second);
    }
  }
  // A composition whose range does not fit its text is ignored whole: it
  // neither ends the typing run before it nor replaces the marked text.
  Typing t;
  t.desk.begin(t.text);
  const auto bad = [&] {
    EXPECT_TRUE(t.desk.composition(shell::events::ImePreedit{"é", std::pair<std::size_t, std::size_t>{1, 2}}));
  };
  const auto shown = [&] {
    std::string joined;
    for (const std::string& span : t.desk.entry()->session->span_texts()) joined += span;
    return joined;
  };
  t.keys({s("a")});
  bad();
  EXPECT_FALSE(t.desk.entry()->composing);
  t.keys({s("b")});
  (void)t.desk.composition(shell::events::ImePreedit{"o", std::pair<std::size_t, std::size_t>{1, 1}});
  EXPECT_EQ(t.steps(), 1U) << "\"ab\" typed as one run, ended by the composition";
  bad();
  EXPECT_TRUE(t.desk.entry()->composing);
  EXPECT_EQ(shown(), "Typeabo");
  (void)t.desk.composition(shell::events::ImeCommit{"o"});
  EXPECT_EQ(t.content(), "Typeabo");
  EXPECT_EQ(t.steps(), 2U);
}

// A second text is selected and begun on by the tools' double click on it
// (canvas_tools_test); beginning one ends the entry before it.
TEST(TextEntry, AZoomChangeOrASecondTextEndsTheEntryKeepingItsText) {
  {
    Typing t;
    t.desk.begin(t.text);
    t.keys({s("a")});
    t.editor.camera.zoom = 2.0F;
    EXPECT_FALSE(t.key(s("b"))) << "the key goes on to the canvas";
    EXPECT_EQ(t.desk.entry(), nullptr) << "the next key ends it";
    EXPECT_EQ(t.content(), "Typea");
    EXPECT_EQ(t.steps(), 1U);
  }
  {
    Typing t;
    t.desk.begin(t.text);
    t.keys({s("a")});
    t.editor.session.put_selection({t.more});  // as the double click on it selects it
    t.desk.begin(t.more);
    ASSERT_NE(t.desk.entry(), nullptr);
    EXPECT_EQ(t.desk.entry()->node, t.more);
    EXPECT_EQ(t.steps(), 1U) << "the first text's run is committed";
    t.keys({s("b"), NamedKey::escape});
    EXPECT_EQ(t.content_of(t.text), "Typea");
    EXPECT_EQ(t.content_of(t.more), "Moreb");
    EXPECT_EQ(t.steps(), 2U);
  }
}

TEST(TextEntry, SpansFromTheSessionKeepTheBaseStyles) {
  domain::TextSpan first{"Hel", {}, domain::StyleId::fresh()};
  first.style.size = 20;
  domain::TextSpan second{"lo", {}, std::nullopt};
  domain::Text text = domain::Text::styled(first);
  text.spans.push_back(second);
  renderer::text::Shaper shaper;
  renderer::text::Session session(shaper, renderer::text::measure::shape_runs_for(text, 0, 0, 1));
  const std::vector<domain::TextSpan> both = renderer::window::spans_from_session(session, text.spans, 2);
  ASSERT_EQ(both.size(), 2U);
  EXPECT_EQ(both[0].text, "Hel");
  EXPECT_EQ(both[0].style, first.style);
  EXPECT_EQ(both[0].color_style, first.color_style) << "typing keeps the colour style";
  EXPECT_EQ(both[1].text, "lo");
  EXPECT_EQ(renderer::window::spans_from_session(session, text.spans, 1).size(), 1U);

  // A session of one run over two stored spans gives one span.
  const domain::Text single = domain::Text::styled(first);
  renderer::text::Session merged(shaper, renderer::text::measure::shape_runs_for(single, 0, 0, 1));
  const std::vector<domain::TextSpan> one = renderer::window::spans_from_session(merged, text.spans, 2);
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one[0].text, "Hel");
}

}  // namespace
}  // namespace FLORN_UNIT
