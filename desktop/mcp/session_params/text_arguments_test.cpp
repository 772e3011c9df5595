// Text runs, paragraph settings, line heights, style values, overrides and
// the name sets of the style and override tools.

#include "mcp/session_params/text_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// The object form of a colour; the array cases below use [0, 0, 0] for the same thing.
constexpr const char* kColor = R"({"red": 0, "green": 0, "blue": 0})";

// Builds a list with one valid span and appends `members` directly after the colour, so the
// argument must be empty or begin with a comma.
std::string span(const std::string& members) {
  return R"([{"text": "Hi", "family": "Inter", "size": 14, "color": )" + std::string(kColor) + members + "}]";
}

TEST(TextArguments, Spans) {
  using Spans = std::vector<SetTextSpansSpansItem>;
  // The list in the message follows the order of the name table, so adding or moving a weight
  // there breaks this text.
  constexpr const char* kWeights =
      "one of `thin`, `extra light`, `light`, `regular`, `medium`, `semi bold`, `bold`, `extra bold`, `black`";
  const std::string semi = span(R"(, "weight": "semi bold")");
  const std::string camel = span(R"(, "weight": "semiBold")");
  const std::string numeric = span(R"(, "weight": 600)");
  // Null is accepted for the three optional members in the object form too, not just as a
  // placeholder in arrays.
  const std::string nulls = span(R"(, "weight": null, "style": null, "letterSpacing": null)");
  const std::string camel_text = std::string("unknown variant `semiBold`, expected ") + kWeights;
  // Six elements are enough because the seventh, letter spacing, is optional; five lack the
  // colour. The error for five counts all 7 members, and eight gives the other message, about too
  // many elements. The weight 600 fails by type before any name is compared, whereas "semiBold" is
  // a string and fails as an unknown name.
  expect_outcomes<Spans>({
      {"[]", "ok"},
      {"{}", "invalid type: map, expected a sequence"},
      {semi.c_str(), "ok"},
      {camel.c_str(), camel_text.c_str()},
      {numeric.c_str(), "invalid type: integer `600`, expected string or map"},
      {nulls.c_str(), "ok"},
      {R"([{"text": "Hi", "size": 14}])", "missing field `family`"},
      {R"([["Hi", "Inter", 14, null, null]])", "invalid length 5, expected struct SetTextSpansSpansItem with 7 elements"},
      {R"([["Hi", "Inter"]])", "invalid length 2, expected struct SetTextSpansSpansItem with 7 elements"},
      {R"([["Hi", "Inter", 14, null, null, [0, 0, 0]]])", "ok"},
      {R"([["Hi", "Inter", 14, null, null, [0, 0, 0], 1, 2]])", "invalid length 8, expected fewer elements in array"},
      {R"([["Hi", "Inter", "14", null, null, [0, 0, 0]]])", "invalid type: string \"14\", expected f64"},
      {R"([["Hi", "Inter", 1e1, null, null, [0, 0, 0]]])", "ok"},
      {"[5]", "invalid type: integer `5`, expected struct SetTextSpansSpansItem"},
  });
}

TEST(TextArguments, ParagraphSettingsAndLineHeight) {
  constexpr const char* kLine = "data did not match any variant of untagged enum SetTextStyleStyleLineHeight";
  // A bad line height shows the union's message without the field it sits in, while a bad align is
  // reported with the allowed names. Seven nulls are one more than the six members, so the count
  // fails although each null would be allowed in its place. A bare null is refused because the
  // record itself is not optional here.
  expect_outcomes<SetTextStyleStyle>({
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"align": null, "lineHeight": null})", "ok"},
      {R"({"align": "middle"})", "unknown variant `middle`, expected one of `left`, `center`, `right`, `justify`"},
      {R"({"truncate": "clip", "resize": "auto height"})", "ok"},
      {R"({"lineHeight": {"kind": "multiple"}})", kLine},
      {R"({"lineHeight": {"kind": "auto", "value": 2}})", kLine},
      {R"({"lineHeight": {"kind": "multiple", "value": "1.2"}})", kLine},
      {R"({"width": 1})",
       "unknown field `width`, expected one of `lineHeight`, `paragraphSpacing`, `align`, `verticalAlign`, `resize`, "
       "`truncate`"},
      {"[null, null, null, null, null, null, null]", "invalid length 7, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct SetTextStyleStyle"},
  });
  // Each kind maps to its own alternative, and the last case shows that the array form, tag first,
  // gives the same V1 as the object.
  expect_outcomes<SetTextStyleStyleLineHeight>({
      {R"({"kind": "auto"})", "V0"},
      {R"({"kind": "multiple", "value": 1.2})", "V1"},
      {R"({"kind": "absolute", "value": 24})", "V2"},
      {R"(["multiple", 1.2])", "V1"},
  });
}

TEST(TextArguments, StyleValuesAndOverrides) {
  constexpr const char* kStyle = "data did not match any variant of untagged enum CreateStyleValue";
  // The third and fourth cases bracket the nested text record: one lacks the required colour, the
  // other has a "text" member the record does not know. In the array form the two nulls stand for
  // weight and style, and dropping the colour after them fails again.
  expect_outcomes<CreateStyleValue>({
      {R"({"kind": "color", "paints": []})", "V0"},
      {R"({"kind": "text", "text": {"family": "Inter", "size": 12, "color": [0, 0, 0]}})", "V1"},
      {R"({"kind": "text", "text": {"family": "Inter", "size": 12}})", kStyle},
      {R"({"kind": "text", "text": {"text": "x", "family": "Inter", "size": 12, "color": [0, 0, 0]}})", kStyle},
      {R"({"kind": "text", "text": ["Inter", 12, null, null, [0, 0, 0]]})", "V1"},
      {R"({"kind": "text", "text": ["Inter", 12, null, null]})", kStyle},
      {R"({"kind": "effect", "effects": [{"kind": "layer blur", "radius": 2}]})", "V2"},
  });
  constexpr const char* kOverride = "data did not match any variant of untagged enum SetOverrideValue";
  // The second case has the right content under the wrong tag name. The number 1 is not a boolean,
  // and three corners are not four, so both fall out of the alternative their key points to.
  expect_outcomes<SetOverrideValue>({
      {R"({"key": "text", "content": "Hi"})", "V0"},
      {R"({"kind": "text", "content": "Hi"})", kOverride},
      {R"({"key": "fill", "paints": []})", "V1"},
      {R"({"key": "visible", "visible": 1})", kOverride},
      {R"({"key": "opacity", "opacity": 0.5})", "V3"},
      {R"({"key": "corner radius", "corners": [4, 4, 4, 4]})", "V4"},
      {R"({"key": "corner radius", "corners": [4, 4, 4]})", kOverride},
  });
}

TEST(TextArguments, StyleAndOverrideNames) {
  // Turns a read into one comparable string: "ok" on success, otherwise the error message.
  const auto kind = [](const char* text) {
    auto read = params::decode_argument(json_of(text), style_kind_names());
    return read ? "ok" : read.error().message();
  };
  EXPECT_EQ(kind(R"("color")"), "ok");
  EXPECT_EQ(kind(R"("fill")"), "unknown variant `fill`, expected one of `color`, `text`, `effect`");
  // The set is read without json::optional, so null is an error; the slot below is wrapped and
  // takes it.
  EXPECT_EQ(kind("null"), "invalid type: null, expected string or map");
  const auto slot = params::decode_argument(json_of("null"), json::optional(color_style_slot_names()));
  // Success of the read and presence of a value are separate: null decodes well and leaves the
  // inner optional empty.
  ASSERT_TRUE(slot);
  EXPECT_FALSE(*slot);
  const auto key = params::decode_argument(json_of(R"("corner radius")"), override_key_names());
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, ClearOverrideKey::CornerRadius);
  // The camel case spelling is refused, though member names such as "letterSpacing" use it; the
  // names of values are written with spaces.
  const auto camel = params::decode_argument(json_of(R"("cornerRadius")"), override_key_names());
  ASSERT_FALSE(camel);
  EXPECT_EQ(camel.error().message(),
            "unknown variant `cornerRadius`, expected one of `text`, `fill`, `visible`, `opacity`, `corner radius`");
}

}  // namespace
}  // namespace florn::mcp::session_params
