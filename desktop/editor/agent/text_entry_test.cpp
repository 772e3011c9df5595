// Native text entry in process: a double click on a text node opens it,
// keys edit the node's spans, runs of one kind are one undo step each,
// Escape or a node changed elsewhere ends it; the control road's key
// names.

#include "editor/agent/text_entry.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_window.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/text/measure.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::EditorWindow;
using Testing = EditorWindow::Testing;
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
    Testing::camera(*window) = {{400, 300}, {800, 600}, 1.0F};
  }
  void click(std::uint8_t count) { window->execute_command(protocol::Command{C::Click{110, 110, count}}); }
  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      for (const bool down : {true, false}) window->execute_command(protocol::Command{C::Key{name, down}});
    }
  }
  std::string content() const {
    for (const auto& scene : window->document().scenes()) {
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
  EXPECT_EQ(page.window->selection(), std::vector{page.text}) << "a click selects the text node";
  EXPECT_EQ(page.window->text_entry(), nullptr);
  page.click(2);
  ASSERT_NE(page.window->text_entry(), nullptr) << "the double click opens the text";
  EXPECT_EQ(page.window->selection(), std::vector{page.text});

  // The caret starts at the end; a character outside the plane is one key.
  page.keys({"arrowright", "d", "😀"});
  EXPECT_EQ(page.content(), "Typed😀");
  EXPECT_TRUE(page.window->history().undo_entries().empty()) << "the run is still open";
  page.keys({"escape"});
  EXPECT_EQ(page.window->text_entry(), nullptr);
  EXPECT_EQ(page.content(), "Typed😀");
  EXPECT_EQ(page.window->history().undo_entries().size(), 1U);
  page.window->undo();
  EXPECT_EQ(page.content(), "Type");
}

TEST(TextEntry, AChangeOfKindStartsANewStepAndAChangedNodeEndsTheEntry) {
  TypingPage page;
  page.click(1);
  page.click(2);
  ASSERT_NE(page.window->text_entry(), nullptr);
  page.keys({"a", "b", "backspace", "home", "x"});
  EXPECT_EQ(page.content(), "xTypea");
  // Typing, deleting, and typing after the caret moved: three steps.
  page.keys({"escape"});
  EXPECT_EQ(page.window->history().undo_entries().size(), 3U);

  // Another node selected: the next key ends the entry and reaches the
  // canvas instead (Escape there clears the selection).
  page.click(2);
  ASSERT_NE(page.window->text_entry(), nullptr);
  page.keys({"z"});
  page.window->set_selection({page.frame});
  page.keys({"escape"});
  EXPECT_EQ(page.window->text_entry(), nullptr);
  EXPECT_EQ(page.content(), "xTypeaz");
  EXPECT_TRUE(page.window->selection().empty());
  EXPECT_EQ(page.window->history().undo_entries().size(), 4U);
}

TEST(TextEntry, ADoubleClickOnAFrameOpensNoText) {
  TypingPage page;
  page.window->execute_command(protocol::Command{C::Click{350, 350, 2}});
  EXPECT_EQ(page.window->text_entry(), nullptr);
}

TEST(TextEntry, SpansFromTheSessionKeepTheBaseStylesWithoutColourStyles) {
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
  EXPECT_FALSE(both[0].color_style.has_value());
  EXPECT_EQ(both[1].text, "lo");
  EXPECT_EQ(renderer::window::spans_from_session(session, text.spans, 1).size(), 1U);
}

TEST(KeyNames, OnlyLowerCaseNamesAndSingleCharactersAreKeys) {
  TypingPage page;
  const auto refusal = [&](const std::string& name) {
    const protocol::Reply reply = page.window->press_key_by_name(name, true, 0);
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
    return refused != nullptr ? refused->message : std::string();
  };
  for (const std::string name : {"escape", "arrowleft", "space", "x", "é", "😀"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal(name), "");
  }
  for (const std::string name : {"Enter", "ab", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal(name), "no such key: " + name);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
