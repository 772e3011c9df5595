/*
 * Checks which stroke members are written, that written strokes read back equal, and which inputs
 * are refused and how. The cases start from a stroke of width 2 and change only what they are
 * about. Reading uses buffered content throughout, and messages are compared as whole strings.
 */
#include "infrastructure/format/stroke_json.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Stroke;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Width is set before the change runs, so a case can still override it, as the short form check
// does with width 1.
Stroke with(std::function<void(Stroke&)> change) {
  Stroke stroke;
  stroke.width = 2.0F;
  change(stroke);
  return stroke;
}

// The rows cover the defaults alone, values beside a default and all the members at once.
TEST(StrokeJson, WritesAlignmentAlwaysAndOtherDefaultsNever) {
  struct Case {
    std::string label;
    Stroke stroke;
    std::string expected;
  };
  // 4.5 and 10 both differ from the default miter limit of 4 and must be written. An offset of
  // -0.0 equals zero and is left out. The last row shows the keys sorted, with "alignment" first
  // and "width" last.
  const std::vector<Case> cases = {
      {"defaults", with([](Stroke&) {}), R"({"alignment":"center","paints":[],"width":2.0})"},
      {"miter 4.5", with([](Stroke& s) { s.miter_limit = 4.5F; }),
       R"({"alignment":"center","miterLimit":4.5,"paints":[],"width":2.0})"},
      {"miter 10", with([](Stroke& s) { s.miter_limit = 10.0F; }),
       R"({"alignment":"center","miterLimit":10.0,"paints":[],"width":2.0})"},
      {"offset -0", with([](Stroke& s) { s.dash_offset = -0.0F; }), R"({"alignment":"center","paints":[],"width":2.0})"},
      {"everything", with([](Stroke& s) {
         s.alignment = domain::StrokeAlignment::Inside;
         s.cap = domain::StrokeCap::Square;
         s.join = domain::StrokeJoin::Bevel;
         s.dashes = {4.0F, 2.0F};
         s.dash_offset = 1.0F;
         s.paints = domain::Paint::one({0.0F, 0.0F, 0.0F, 1.0F});
       }),
       R"({"alignment":"inside","cap":"square","dashOffset":1.0,"dashes":[4.0,2.0],"join":"bevel",)"
       R"("paints":[{"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"type":"solid"}],"width":2.0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const json::Value written = stroke_to_json_value(c.stroke);
    EXPECT_EQ(compact(written), c.expected);
    // The text just written is read, not the expected literal, so this checks the writer and the
    // reader against each other.
    auto read = read_from(compact(written), stroke_reader(), Context::Buffered);
    ASSERT_TRUE(read) << read.error().message();
    // The "offset -0" row comes back as +0.0, because the member was left out, and still matches
    // since the two zeros compare equal.
    EXPECT_EQ(*read, c.stroke);
  }
  // Non-finite numbers are written as null elements.
  EXPECT_EQ(compact(stroke_to_json_value(with([](Stroke& s) {
              // NaN isn't equal to 4, so the member appears and becomes null. These values are
              // only written: null is refused where a float is expected, so they have no way back.
              s.miter_limit = std::nanf("");
              s.dashes = {INFINITY};
            }))),
            R"({"alignment":"center","dashes":[null],"miterLimit":null,"paints":[],"width":2.0})");
}

TEST(StrokeJson, ReadsDefaultsAndRefusesWhatIsWrong) {
  // One input covers three rules: a name may be given as a one-member object with null, an unknown
  // member such as "opacity" is ignored, and an absent alignment becomes center.
  auto read = read_from(R"({"paints": [], "width": 1, "join": {"bevel": null}, "opacity": 3})", stroke_reader(),
                        Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->join, domain::StrokeJoin::Bevel);
  EXPECT_EQ(read->alignment, domain::StrokeAlignment::Center);
  // The array form gives members by position, here paints and width, and the remaining six take
  // their defaults.
  auto short_form = read_from("[[], 1]", stroke_reader(), Context::Buffered);
  ASSERT_TRUE(short_form);
  EXPECT_EQ(*short_form, with([](Stroke& s) { s.width = 1.0F; }));

  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"width": 2})", "missing field `paints`"},
      {R"({"paints": []})", "missing field `width`"},
      {R"({})", "missing field `paints`"},
      {R"({"paints": [], "width": 1, "cap": "flat"})", "unknown variant `flat`, expected one of `butt`, `round`, `square`"},
      {R"({"paints": [], "width": 1, "alignment": null})", "invalid type: null, expected string or map"},
      {R"({"paints": [], "width": 1, "dashes": null})", "invalid type: null, expected a sequence"},
      {R"({"paints": [], "width": 1, "dashes": [4, "2"]})", "invalid type: string \"2\", expected f32"},
      {R"({"paints": [], "width": null})", "invalid type: null, expected f32"},
      {"[[]]", "invalid length 1, expected struct Stroke with 8 elements"},
      {"[]", "invalid length 0, expected struct Stroke with 8 elements"},
      {R"([[], 1, "center", "butt", "miter", 4, [], 0, 9])", "invalid length 9, expected 8 elements in sequence"},
      {"3", "invalid type: integer `3`, expected struct Stroke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, stroke_reader(), Context::Buffered), c.expected);
  }
  // The list reader wants an array, so a lone object isn't taken as a list of one.
  EXPECT_EQ(outcome("{}", &read_strokes, Context::Buffered), "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace florn::infrastructure::format
