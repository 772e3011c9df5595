// Native text entry in process: a double click on a text node opens it,
// keys edit the node's spans, runs of one kind are one undo step each,
// Escape or a node changed elsewhere ends it; the control road's key
// names.

#include "editor/agent/text_entry.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/text/measure.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::EditorWindow;
using C = protocol::Command;
namespace fx = renderer::scene_draw::testing;

// A frame and, apart from it, the text "Type" at (100, 100); at zoom 1 with
// the view centred on (400, 300) of 800 × 600, scene points are pixels.
struct TypingPage {
  TypingPage() {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    frame = fixture.add(fx::at(fx::frame(100, 100), 300, 300));
    text = fixture.add(fx::at(fx::text("Type", 24), 100, 100));
    document.add_scene(fixture.scene);
    window = EditorWindow::create(renderer::window::WindowConfig{}, std::move(document));
    window->context().view.camera = {{400, 300}, {800, 600}, 1.0F};
  }
  void click(std::uint8_t count) { window->areas().commands.execute_command(protocol::Command{C::Click{110, 110, count}}); }
  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      for (const bool down : {true, false}) window->areas().commands.execute_command(protocol::Command{C::Key{name, down}});
    }
  }
  std::string content() const {
    for (const auto& scene : window->context().session.document().scenes()) {
      if (const domain::Node* node = scene.node(text)) return node->data.get_if<domain::Text>()->content();
    }
    return {};
  }
  std::unique_ptr<EditorWindow> window;
  domain::NodeId frame, text;
};

TEST(TextEntry, ADoubleClickOnATextNodeOpensItAndTypingEditsItAsOneStep) {
  TypingPage page;
  page.click(1);
  EXPECT_EQ(page.window->context().session.selection(), std::vector{page.text}) << "a click selects the text node";
  EXPECT_EQ(page.window->areas().text_entry.entry(), nullptr);
  page.click(2);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr) << "the double click opens the text";
  EXPECT_EQ(page.window->context().session.selection(), std::vector{page.text});

  // The caret starts at the end; a character outside the plane is one key.
  page.keys({"arrowright", "d", "😀"});
  EXPECT_EQ(page.content(), "Typed😀");
  EXPECT_TRUE(page.window->context().session.history().undo_entries().empty()) << "the run is still open";
  page.keys({"escape"});
  EXPECT_EQ(page.window->areas().text_entry.entry(), nullptr);
  EXPECT_EQ(page.content(), "Typed😀");
  EXPECT_EQ(page.window->context().session.history().undo_entries().size(), 1U);
  page.window->areas().history_steps.undo();
  EXPECT_EQ(page.content(), "Type");
}

TEST(TextEntry, AChangeOfKindStartsANewStepAndAChangedNodeEndsTheEntry) {
  TypingPage page;
  page.click(1);
  page.click(2);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  page.keys({"a", "b", "backspace", "home", "x"});
  EXPECT_EQ(page.content(), "xTypea");
  // Typing, deleting, and typing after the caret moved: three steps.
  page.keys({"escape"});
  EXPECT_EQ(page.window->context().session.history().undo_entries().size(), 3U);

  // Another node selected: the next key ends the entry and reaches the
  // canvas instead (Escape there clears the selection).
  page.click(2);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  page.keys({"z"});
  page.window->areas().selection_desk.set_selection({page.frame});
  page.keys({"escape"});
  EXPECT_EQ(page.window->areas().text_entry.entry(), nullptr);
  EXPECT_EQ(page.content(), "xTypeaz");
  EXPECT_TRUE(page.window->context().session.selection().empty());
  EXPECT_EQ(page.window->context().session.history().undo_entries().size(), 4U);
}

TEST(TextEntry, ADoubleClickOnAFrameOpensNoText) {
  TypingPage page;
  page.window->areas().commands.execute_command(protocol::Command{C::Click{350, 350, 2}});
  EXPECT_EQ(page.window->areas().text_entry.entry(), nullptr);
}

// Two text nodes: "Type" at (100, 100) and "More" at (100, 400).
struct TwoTexts : TypingPage {
  TwoTexts() {
    fx::SceneFixture fixture;
    text = fixture.add(fx::at(fx::text("Type", 24), 100, 100));
    more = fixture.add(fx::at(fx::text("More", 24), 100, 400));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(renderer::window::WindowConfig{}, std::move(document));
    window->context().view.camera = {{400, 300}, {800, 600}, 1.0F};
    window->hold_clock_at(now);
  }
  void open(float y) {
    for (const std::uint8_t count : {1, 2}) window->areas().commands.execute_command(protocol::Command{C::Click{110, y, count}});
  }
  void route(const shell::WindowEvent& event) { window->route_window_input(event); }
  void later(std::chrono::milliseconds by) {
    now += by;
    window->hold_clock_at(now);
  }
  std::size_t steps() const { return window->context().session.history().undo_entries().size(); }
  std::string content_of(const domain::NodeId& node) const {
    return window->context().session.document().scenes().front().node(node)->data.get_if<domain::Text>()->content();
  }
  renderer::window::Instant now = std::chrono::steady_clock::now();
  domain::NodeId more;
};

TEST(TextEntry, RunsOfTypingAreStepsByPauseAndKind) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> keys;  // key, milliseconds before it
    std::string content;
    std::size_t steps;
  };
  const Case cases[] = {
      {"three fast characters", {{"a", 0}, {"b", 100}, {"c", 100}}, "Typeabc", 1},
      {"a pause of 750 ms", {{"a", 0}, {"b", 750}}, "Typeab", 2},
      {"a pause of 749 ms", {{"a", 0}, {"b", 749}}, "Typeab", 1},
      {"typing then Backspace", {{"a", 0}, {"b", 10}, {"backspace", 10}}, "Typea", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoTexts page;
    page.open(110);
    ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
    for (const auto& [key, pause] : c.keys) {
      page.later(std::chrono::milliseconds(pause));
      page.keys({key});
    }
    page.keys({"escape"});
    EXPECT_EQ(page.content_of(page.text), c.content);
    EXPECT_EQ(page.steps(), c.steps);
  }
}

// Keys typed by a person are timed by when they were pressed, not by when
// the window read them: two presses 100 ms apart read 2 s apart behind a
// long frame are one run; 800 ms apart, read together, two.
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
    TwoTexts page;
    page.open(110);
    ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
    const renderer::window::Instant t0 = page.now;
    const auto press = [&](const char* letter, renderer::window::Instant at) {
      shell::events::KeyboardInput key;
      key.key = std::string(letter);
      key.text = std::string(letter);
      key.pressed = true;
      key.at = at;
      page.route(key);
    };
    press("a", t0);
    page.later(c.routed);
    press("b", t0 + c.apart);
    page.keys({"escape"});
    EXPECT_EQ(page.content_of(page.text), "Typeab");
    EXPECT_EQ(page.steps(), c.steps);
  }
}

// A client types, then thinks past the run's pause: the run closes by
// itself in the window's idle pass, but the text the client saw is the
// text there is, so the version it holds still lets its next key in.
TEST(TextEntry, ARunClosedByItsPauseKeepsTheVersionAClientRead) {
  TwoTexts page;
  page.open(110);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  const auto ask = [&](std::string key, const protocol::ProjectVersion& version) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    page.window->areas().control_road.handle_control_event(renderer::window::ControlEvent{
        protocol::RequestEnvelope{protocol::Request{C::Key{std::move(key), true}}, version}, std::move(sender),
        protocol::ControlClaim::posted()});
    auto outcome = receiver.try_recv();
    EXPECT_TRUE(outcome.has_value());
    const auto* versioned = outcome ? std::get_if<protocol::ControlOutcome::Versioned>(&outcome->value) : nullptr;
    EXPECT_NE(versioned, nullptr);
    return versioned != nullptr ? *versioned : protocol::ControlOutcome::Versioned{};
  };
  const auto typed = ask("d", page.window->context().session.project_version());
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Ok>(typed.reply.value));
  EXPECT_EQ(typed.version, page.window->context().session.project_version());

  page.later(std::chrono::milliseconds(800));
  (void)page.window->idle_pass(nullptr, page.now);
  ASSERT_EQ(page.steps(), 1U) << "the pause closed the run";
  EXPECT_EQ(page.content_of(page.text), "Typed");
  EXPECT_EQ(page.window->context().session.project_version(), typed.version) << "closing the run changed no text";

  const auto next = ask("e", typed.version);
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Ok>(next.reply.value));
  EXPECT_EQ(page.content_of(page.text), "Typede");
  EXPECT_GT(next.version.revision, typed.version.revision);

  // Undoing the run is a change of text like any other.
  page.keys({"escape"});
  const auto before_undo = page.window->context().session.project_version();
  page.window->areas().history_steps.undo();
  EXPECT_GT(page.window->context().session.project_version().revision, before_undo.revision);
}

TEST(TextEntry, ACompositionIsShownMarkedAndItsCommitIsAStepOfItsOwn) {
  TwoTexts page;
  page.open(110);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  page.keys({"a"});
  page.route(shell::events::ImePreedit{"ni", std::pair<std::size_t, std::size_t>{2, 2}});
  EXPECT_TRUE(page.window->areas().text_entry.entry()->composing);
  EXPECT_EQ(page.content_of(page.text), "Typea") << "marked text is not in the document";
  EXPECT_EQ(page.steps(), 1U) << "composing ends the typing run";
  page.route(shell::events::ImeCommit{"你"});
  EXPECT_FALSE(page.window->areas().text_entry.entry()->composing);
  EXPECT_EQ(page.content_of(page.text), "Typea你");
  EXPECT_EQ(page.steps(), 2U) << "the commit is one step at once";
  page.keys({"b"});
  page.keys({"escape"});
  EXPECT_EQ(page.content_of(page.text), "Typea你b");
  EXPECT_EQ(page.steps(), 3U);
  page.window->areas().history_steps.undo();
  page.window->areas().history_steps.undo();
  EXPECT_EQ(page.content_of(page.text), "Typea");

  // A composition given up leaves the text as it was.
  page.open(110);
  page.route(shell::events::ImePreedit{"zh", std::nullopt});
  page.route(shell::events::ImePreedit{"", std::nullopt});
  page.keys({"escape"});
  EXPECT_EQ(page.content_of(page.text), "Typea");
}

// The input method hears where the caret is as soon as the entry opens
// and after each edit or caret move, not only while it composes.
TEST(TextEntry, TheCaretAreaFollowsTheCaretFromTheStart) {
  TypingPage page;
  page.click(1);
  page.click(2);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  const auto opened = page.window->areas().text_entry.entry()->candidate_area;
  ASSERT_TRUE(opened.has_value()) << "placed when the entry opens";
  EXPECT_GT((*opened)[0], 100) << "the caret is at the end of the text";
  page.keys({"d"});
  const auto typed = page.window->areas().text_entry.entry()->candidate_area;
  ASSERT_TRUE(typed.has_value());
  EXPECT_GT((*typed)[0], (*opened)[0]) << "moved on with the typed character";
  EXPECT_EQ((*typed)[1], (*opened)[1]);
  page.keys({"arrowleft"});
  EXPECT_LT((*page.window->areas().text_entry.entry()->candidate_area)[0], (*typed)[0]) << "and with the caret";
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
  TwoTexts page;
  page.open(110);
  const auto bad = [&] { page.route(shell::events::ImePreedit{"é", std::pair<std::size_t, std::size_t>{1, 2}}); };
  const auto shown = [&] {
    std::string joined;
    for (const std::string& span : page.window->areas().text_entry.entry()->session->span_texts()) joined += span;
    return joined;
  };
  page.keys({"a"});
  bad();
  EXPECT_FALSE(page.window->areas().text_entry.entry()->composing);
  page.keys({"b"});
  page.route(shell::events::ImePreedit{"o", std::pair<std::size_t, std::size_t>{1, 1}});
  EXPECT_EQ(page.steps(), 1U) << "\"ab\" typed as one run, ended by the composition";
  bad();
  EXPECT_TRUE(page.window->areas().text_entry.entry()->composing);
  EXPECT_EQ(shown(), "Typeabo");
  page.route(shell::events::ImeCommit{"o"});
  EXPECT_EQ(page.content_of(page.text), "Typeabo");
  EXPECT_EQ(page.steps(), 2U);
}

TEST(TextEntry, AZoomChangeOrASecondTextEndsTheEntryKeepingItsText) {
  {
    TwoTexts page;
    page.open(110);
    page.keys({"a"});
    page.window->context().view.camera.zoom = 2.0F;
    page.keys({"b"});
    EXPECT_EQ(page.window->areas().text_entry.entry(), nullptr) << "the next key ends it";
    EXPECT_EQ(page.content_of(page.text), "Typea");
    EXPECT_EQ(page.steps(), 1U);
  }
  {
    TwoTexts page;
    page.open(110);
    page.keys({"a"});
    page.open(410);
    ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
    EXPECT_EQ(page.window->areas().text_entry.entry()->node, page.more);
    EXPECT_EQ(page.steps(), 1U) << "the first text's run is committed";
    page.keys({"b", "escape"});
    EXPECT_EQ(page.content_of(page.text), "Typea");
    EXPECT_EQ(page.content_of(page.more), "Moreb");
    EXPECT_EQ(page.steps(), 2U);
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

TEST(KeyNames, OnlyLowerCaseNamesAndSingleCharactersAreKeys) {
  TypingPage page;
  const auto refusal = [&](const std::string& name) {
    const protocol::Reply reply = page.window->areas().commands.press_key_by_name(name, true, 0);
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
    return refused != nullptr ? refused->message : std::string();
  };
  // A key it knows takes the key road, whatever the key handling answers.
  for (const std::string name : {"escape", "arrowleft", "space", "x", "é", "😀"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(refusal(name).starts_with("no such key")) << refusal(name);
  }
  for (const std::string name : {"Enter", "ab", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal(name), "no such key: " + name);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
