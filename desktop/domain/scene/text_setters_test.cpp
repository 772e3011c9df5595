/*
 * Runs the three setters on a prepared scene and checks both outcomes: an accepted edit answers
 * the old value and changes the node, a refused one gives a fixed message. Tests of refusals copy
 * the scene first and hand the copy, the scene and the result to `expect_refused`.
 */
#include "domain/scene/text_setters.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::add;
using internal::testing::expect_refused;
using internal::testing::node_with;
using internal::testing::SetterScene;
using internal::testing::span_of;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TextSetters, SetTextKeepsOneSpanInTheFirstSpansStyle) {
  SetterScene s;
  // A copy, because the call below replaces the spans it is read from.
  TextSpan first = s.payload<Text>(s.text).spans.front();
  ASSERT_TRUE(set_text_spans(s.scene, s.text,
                             {TextSpan{"Hel", first.style, StyleId::fresh()}, span_of("lo", 20)})
                  .has_value());
  EXPECT_TRUE(s.scene.nodes().styled().contains(s.text));
  // "Hel" and "lo" come back as "Hello": the answer covers all runs, not just the first one.
  EXPECT_EQ(set_text(s.scene, s.text, "Bye"), "Hello");
  // The colour style went with the spans, and so did the node's place among styled nodes.
  EXPECT_FALSE(s.scene.nodes().styled().contains(s.text));
  EXPECT_EQ(s.payload<Text>(s.text).spans, (std::vector<TextSpan>{TextSpan{"Bye", first.style, std::nullopt}}));
  // The empty text is accepted, and the answer is what the previous call stored.
  EXPECT_EQ(set_text(s.scene, s.text, ""), "Bye");
}

TEST(TextSetters, OnlyTextNodesHoldText) {
  SetterScene s;
  // One copy serves all three calls, since none of them may change the scene.
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_text(s.scene, s.note, "x"), "a note node holds no text of its own");
  // The span itself is valid, so only the kind of the node can cause the refusal.
  expect_refused(before, s.scene, set_text_spans(s.scene, s.frame, {span_of("x", 12)}),
                 "a frame node holds no text of its own");
  expect_refused(before, s.scene, set_text_style(s.scene, s.group, TextBlock{}),
                 "a group node holds no text of its own");
}

TEST(TextSetters, ATextWithoutSpansRefusesPlainTextAndStaysUsable) {
  SetterScene s;
  Text broken = SetterScene::two_span_text();
  // `set_text_spans` refuses an empty list, so this state has to be built by hand.
  broken.spans.clear();
  const NodeId id = add(s.scene, node_with(NodeData{broken}));
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_text(s.scene, id, "x"), "a span count is not a number a document may hold");
  // Spans can still be given to it.
  EXPECT_EQ(set_text_spans(s.scene, id, {span_of("x", 12)}), std::vector<TextSpan>{});
}

TEST(TextSetters, SpansAreCountedAndChecked) {
  SetterScene s;
  TextSpan no_size = span_of("x", 0);
  TextSpan nan_spacing = span_of("x", 12);
  nan_spacing.style.letter_spacing = kNaN;
  // Floats near 10000 lie about 0.00098 apart, so this literal becomes the next float above the
  // limit instead of rounding down to 10000.
  TextSpan too_big = span_of("x", 10000.001F);
  struct Case {
    std::string name;
    std::vector<TextSpan> spans;
    std::string message;
  };
  const std::vector<Case> cases{
      {"none", {}, "a span count is not a number a document may hold"},
      {"257", std::vector<TextSpan>(257, span_of("x", 12)), "a span count is not a number a document may hold"},
      // A saved document needs a font size above zero.
      {"size 0", {span_of("a", 12), no_size}, "a span is not a number a document may hold"},
      {"spacing", {nan_spacing}, "a span is not a number a document may hold"},
      {"size", {too_big}, "a span is not a number a document may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = s.scene;
    // A fresh id names no node of the scene, so getting the message about the spans shows that
    // arguments are tested before the node is looked up.
    expect_refused(before, s.scene, set_text_spans(s.scene, NodeId::fresh(), c.spans), c.message);
  }
  // Both limits at once: 256 spans, each with the largest font size.
  const std::vector<TextSpan> most(256, span_of("x", 10000));
  EXPECT_EQ(set_text_spans(s.scene, s.text, most), SetterScene::two_span_text().spans);
  EXPECT_EQ(s.payload<Text>(s.text).spans, most);
}

TEST(TextSetters, ParagraphSettingsFollowTheBlockRules) {
  SetterScene s;
  const auto block = [](LineHeight::Kind height, float spacing = 0) {
    TextBlock b;
    b.line_height = LineHeight{height};
    b.paragraph_spacing = spacing;
    b.align = TextAlign::Justify;
    return b;
  };
  // The edits build on each other; the last block, factor 0 with spacing 10000, stays in the node
  // and is the answer expected from the reset below.
  for (const TextBlock& accepted : {block(LineHeight::Multiple{100}), block(LineHeight::Absolute{10000}),
                                    block(LineHeight::Multiple{0}, 10000)}) {
    EXPECT_TRUE(set_text_style(s.scene, s.text, accepted).has_value());
  }
  EXPECT_EQ(s.payload<Text>(s.text).align, TextAlign::Justify);
  EXPECT_EQ(set_text_style(s.scene, s.text, TextBlock{}), block(LineHeight::Multiple{0}, 10000));
  // The first two blocks fail on the line height; the third has an automatic height, so its NaN
  // spacing alone decides.
  for (const TextBlock& refused : {block(LineHeight::Multiple{100.5F}), block(LineHeight::Absolute{-1}),
                                   block(LineHeight::Auto{}, kNaN)}) {
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_text_style(s.scene, s.text, refused),
                   "a paragraph property is not a number a document may hold");
  }
}

}  // namespace
}  // namespace florn::domain
