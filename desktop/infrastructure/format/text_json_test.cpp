/*
 * Checks the text payload's JSON in both directions. Whole payloads go through the write and read
 * helpers from the document value, while line heights and span lists go straight to their own
 * readers from buffered content. Most checks are table rows that pair an input with either the
 * result or the exact refusal message, so rewording a message breaks rows here. Expected JSON
 * lists its members in byte order, whatever order the writer adds them in.
 */
#include "infrastructure/format/text_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "infrastructure/format/testing/json_cases.hpp"
#include "infrastructure/format/testing/payload_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::LineHeight;
using domain::Text;
using domain::TextSpan;
using domain::TextStyle;
using testing::compact;
using testing::Context;
using testing::expect_round_trip;
using testing::outcome;
using testing::read_from;
using testing::rewritten;
using testing::written_payload;

// `expected` holds the compact text written back, the word "ok" or the refusal's message,
// depending on which helper the test calls.
struct Case {
  std::string text;
  std::string expected;
};

// Uses whole numbers and the array form of a colour on purpose of input variety: written back,
// they become 16.0 and an object with "red", "green", "blue" and "alpha".
constexpr std::string_view kStyle = R"({"family": "Inter", "size": 16, "color": [0, 0, 0, 1]})";

// With the default weight this is the same style as `kStyle`, and its weight, slant and spacing
// are all values that the writer leaves out.
TextSpan span(std::string text, domain::FontWeight weight = domain::FontWeight::Regular) {
  TextStyle style{"Inter", 16.0F, weight, domain::FontStyle::Normal, {0.0F, 0.0F, 0.0F, 1.0F}, 0.0F};
  return TextSpan{std::move(text), style, std::nullopt};
}

TEST(TextJson, SpansLineHeightsAndAlignmentsRoundTrip) {
  Text text = Text::styled(span("Hello "));
  TextSpan bold = span("world", domain::FontWeight::Bold);
  bold.style.style = domain::FontStyle::Italic;
  bold.style.letter_spacing = -0.5F;
  // The id is new in each run, so the expected text below has to splice it in rather than spell it
  // out.
  bold.color_style = domain::StyleId::fresh();
  text.spans.push_back(bold);
  // The first span shows the short form, with no "weight", "style" or "letterSpacing", and the
  // second shows all of them together with "colorStyle".
  EXPECT_EQ(
      written_payload(domain::NodeData{text}),
      R"({"spans":[{"style":{"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"family":"Inter","size":16.0},)"
      R"("text":"Hello "},{"colorStyle":")" +
          bold.color_style->to_string() +
          R"(","style":{"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"family":"Inter",)"
          R"("letterSpacing":-0.5,"size":16.0,"style":"italic","weight":"bold"},"text":"world"}],"type":"text"})");
  expect_round_trip(domain::NodeData{text});

  // The automatic height is left out of the payload, so its round trip shows that an absent
  // "lineHeight" reads as automatic.
  const std::vector<LineHeight> heights = {LineHeight{LineHeight::Auto{}}, LineHeight{LineHeight::Multiple{1.25F}},
                                           LineHeight{LineHeight::Absolute{20.0F}}};
  for (const LineHeight& height : heights) {
    SCOPED_TRACE(compact(line_height_to_json_value(height)));
    // The same text is reused, so from the first pass on all these members differ from their
    // defaults and only the line height changes between passes.
    text.line_height = height;
    text.paragraph_spacing = 4.0F;
    text.align = domain::TextAlign::Justify;
    text.vertical_align = domain::TextVerticalAlign::Bottom;
    text.resize = domain::TextResize::Fixed;
    text.truncate = domain::TextTruncate::Ellipsis;
    // One part is zero and the other is not, which must still be written.
    text.size = {120.0F, 0.0F};
    expect_round_trip(domain::NodeData{text});
  }
}

TEST(TextJson, TextPayloadsLeaveOutWhatReadsBackAsTheDefault) {
  const std::string style = std::string(kStyle);
  // The rows run from defaults that vanish, through single members that stay, to refusals. Some
  // inputs use another accepted form and come back in the usual one: ["absolute", 20] becomes an
  // object with "type" and "value", and {"justify": null} becomes "justify".
  const std::vector<Case> cases = {
      {R"({"type": "text", "spans": []})", R"({"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "size": [0, 0], "align": "left", "lineHeight": {"type": "auto"},)"
       R"( "truncate": "none", "paragraphSpacing": 0, "verticalAlign": "top", "resize": "autoWidth"})",
       R"({"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "size": [-0.0, 0]})", R"({"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "size": [120, 0]})", R"({"size":[120.0,0.0],"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "paragraphSpacing": 4})",
       R"({"paragraphSpacing":4.0,"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "lineHeight": {"type": "multiple", "factor": 1.25}})",
       R"({"lineHeight":{"factor":1.25,"type":"multiple"},"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "lineHeight": ["absolute", 20]})",
       R"({"lineHeight":{"type":"absolute","value":20.0},"spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [], "align": {"justify": null}, "resize": "autoHeight"})",
       R"({"align":"justify","resize":"autoHeight","spans":[],"type":"text"})"},
      {R"({"type": "text", "spans": [{"text": "Hi", "style": )" + style + R"(, "colorStyle": null}]})",
       R"({"spans":[{"style":{"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"family":"Inter",)"
       R"("size":16.0},"text":"Hi"}],"type":"text"})"},
      {R"({"type": "text"})", "missing field `spans`"},
      {R"({"type": "text", "spans": [], "lineHeight": {"type": "multiple"}})", "missing field `factor`"},
      {R"({"type": "text", "spans": [], "lineHeight": {"type": "absolute", "factor": 2}})", "missing field `value`"},
      {R"({"type": "text", "spans": [], "lineHeight": null})",
       "invalid type: null, expected internally tagged enum LineHeight"},
      {R"({"type": "text", "spans": [], "paragraphSpacing": null})", "invalid type: null, expected f32"},
      {R"({"type": "text", "spans": [], "align": "centre"})",
       "unknown variant `centre`, expected one of `left`, `center`, `right`, `justify`"},
      {R"({"type": "text", "spans": [], "resize": "auto height"})",
       "unknown variant `auto height`, expected one of `autoWidth`, `autoHeight`, `fixed`"},
      {R"({"type": "text", "spans": [], "truncate": 1})", "invalid type: integer `1`, expected string or map"},
      {R"({"type": "text", "spans": [], "size": [1]})", "invalid length 1, expected a sequence of 2 f32 values"},
      {R"({"type": "text", "spans": "Hi"})", R"(invalid type: string "Hi", expected a sequence)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewritten(c.text), c.expected);
  }
  // A NaN spacing is written, as null, and cannot be read back.
  Text text = Text::styled(span("x"));
  // NaN does not equal zero, so the writer puts down null, which the f32 reader refuses.
  // `expect_round_trip` could not be used here, as its read would fail.
  text.paragraph_spacing = std::nanf("");
  EXPECT_EQ(rewritten(written_payload(domain::NodeData{text})), "invalid type: null, expected f32");
}

TEST(TextJson, LineHeightsReadEveryFormTheirRulesAllow) {
  struct HeightCase {
    std::string text;
    std::string expected;  // the line height written back, or the refusal
  };
  // An object may carry a member its kind does not know, so "factor" beside "auto" is ignored, but
  // an array may not carry extra elements. Array lengths in the messages leave out the tag:
  // ["multiple"] has length 0 and ["absolute", 1, 2] has length 2. An index tag runs from 0 to 2,
  // so 2 is absolute and 3 is refused.
  const std::vector<HeightCase> cases = {
      {R"({"type": "auto", "factor": 2})", R"({"type":"auto"})"},
      {R"(["auto"])", R"({"type":"auto"})"},
      {R"({"type": "multiple", "factor": 1.5})", R"({"factor":1.5,"type":"multiple"})"},
      {R"(["absolute", 20])", R"({"type":"absolute","value":20.0})"},
      {R"({"type": 2, "value": 20})", R"({"type":"absolute","value":20.0})"},
      {R"({"type": "multiple", "value": 20})", "missing field `factor`"},
      {R"({"type": 3, "value": 20})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"type": "Auto"})", "unknown variant `Auto`, expected one of `auto`, `multiple`, `absolute`"},
      {R"({"type": true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"(["auto", 2])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["multiple"])", "invalid length 0, expected struct variant LineHeight::Multiple with 1 element"},
      {R"(["absolute", 1, 2])", "invalid length 2, expected 1 element in sequence"},
      {R"({})", "missing field `type`"},
      {R"([])", "missing field `type`"},
      {R"(1.5)", "invalid type: floating point `1.5`, expected internally tagged enum LineHeight"},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Written back on its own rather than inside a payload, so that an automatic height is visible
    // as {"type":"auto"} instead of being left out.
    auto read = read_from(c.text, &read_line_height, Context::Buffered);
    EXPECT_EQ(read ? compact(line_height_to_json_value(*read)) : read.error().message(), c.expected);
  }
}

TEST(TextJson, SpansNeedTextAndStyleAndTakeArrayForms) {
  const std::string style = std::string(kStyle);
  // In the array form the third element, the colour style, may be missing, null or an id. One
  // element is too few, because the style is required, and four are too many. An empty list of
  // spans is accepted.
  const std::vector<Case> cases = {
      {R"([{"text": "Hi", "style": )" + style + "}]", "ok"},
      {R"([["Hi", )" + style + "]]", "ok"},
      {R"([["Hi", )" + style + R"(, "0190a000-0000-7000-8000-00000000000b"]])", "ok"},
      {R"([])", "ok"},
      {R"([["Hi"]])", "invalid length 1, expected struct TextSpan with 3 elements"},
      {R"([["Hi", )" + style + R"(, null, 4]])", "invalid length 4, expected 3 elements in sequence"},
      {R"([{"style": )" + style + "}]", "missing field `text`"},
      {R"([{"text": "Hi"}])", "missing field `style`"},
      {R"([{"text": 5, "style": )" + style + "}]", "invalid type: integer `5`, expected a string"},
      {R"([{"text": "Hi", "style": )" + style + R"(, "colorStyle": "x"}])",
       "UUID parsing failed: invalid character `x` at position 0, expected a hexadecimal digit or a hyphen"},
      {R"([{"text": "Hi", "style": )" + style + R"(, "colorStyle": 5}])",
       "invalid type: integer `5`, expected a formatted UUID string"},
      {R"([{"text": "Hi", "style": {"family": "Inter", "size": 16}}])", "missing field `color`"},
      {R"([{"text": "Hi", "style": ["Inter", 16]}])", "invalid length 4, expected struct TextStyle with 6 elements"},
      {R"(["Hi"])", R"(invalid type: string "Hi", expected struct TextSpan)"},
      {R"("Hi")", R"(invalid type: string "Hi", expected a sequence)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only success or the message is compared here; that the values survive is checked by the
    // round trip test above.
    EXPECT_EQ(outcome(c.text, &read_text_spans, Context::Buffered), c.expected);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
