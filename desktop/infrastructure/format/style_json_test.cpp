/*
 * Checks the JSON form of style values, the style table and text styles from both sides. Writing
 * tests build a table in memory and compare its compact text; reading tests pass text through
 * `read_from` when they need the value, or through `outcome` when the message, or "ok", is enough.
 * Styles are read in `Context::Tree` and text styles in `Context::Buffered`. Messages are compared
 * as whole strings, so a change of wording in a reader fails here too.
 */
#include "infrastructure/format/style_json.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/testing/json_cases.hpp"
#include "infrastructure/format/text_style_json.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Effect;
using domain::Paint;
using domain::Style;
using domain::StyleId;
using domain::Styles;
using domain::StyleValue;
using domain::TextStyle;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Pads `n` with zeros to twelve digits, so `id(1)` ends in `000000000001` and a larger `n` gives a
// larger id; the order test rests on this. The parse result is dereferenced unchecked, so `n` must
// not be negative: a minus sign would land among the digits.
StyleId id(int n) { return *StyleId::from_str(fmt::format("0190a000-0000-7000-8000-{:012}", n)); }

// Enabled and opaque, so a list of nothing but this paint can be written as "colors".
const Paint kRed{Paint::Solid{{1, 0, 0, 1}, true}};
// Weight, style and letter spacing hold the values the writer leaves out, so this style's JSON has
// just color, family and size.
const TextStyle kBody{"Inter", 14.0F, domain::FontWeight::Regular, domain::FontStyle::Normal, {0, 0, 0, 1}, 0.0F};

// The result of `insert` is not looked at, so callers must give distinct ids to be sure of finding
// all their styles in the table.
Styles table_of(std::vector<Style> styles) {
  Styles table;
  for (Style& style : styles) table.insert(std::move(style));
  return table;
}

// The styles go in as 3, 1, 2, 4 and must come out as 1, 2, 3, 4. Members inside an entry are in
// alphabetical order, which is why "colors" or "effects" stands before "id" but "text" after
// "name". The colour style without paints still writes an empty "colors" list. Doubled braces are
// single ones once `fmt::format` has run.
TEST(StyleJson, EntriesAreWrittenFlatInIdOrder) {
  const Styles table = table_of({
      Style{id(3), "Body", StyleValue{StyleValue::Text{kBody}}},
      Style{id(1), "Red", StyleValue{StyleValue::Color{{kRed}}}},
      Style{id(2), "Shadow", StyleValue{StyleValue::Effect{{Effect{Effect::LayerBlur{4.0F, true}}}}}},
      Style{id(4), "Empty", StyleValue{StyleValue::Color{}}},
  });
  EXPECT_EQ(compact(styles_to_json_value(table)),
            fmt::format(R"([{{"colors":[{{"alpha":1.0,"blue":0.0,"green":0.0,"red":1.0}}],"id":"{}","kind":"color",)"
                        R"("name":"Red"}},)"
                        R"({{"effects":[{{"enabled":true,"radius":4.0,"type":"layerBlur"}}],"id":"{}","kind":"effect",)"
                        R"("name":"Shadow"}},)"
                        R"({{"id":"{}","kind":"text","name":"Body","text":{{"color":{{"alpha":1.0,"blue":0.0,)"
                        R"("green":0.0,"red":0.0}},"family":"Inter","size":14.0}}}},)"
                        R"({{"colors":[],"id":"{}","kind":"color","name":"Empty"}}])",
                        id(1), id(2), id(3), id(4)));
}

// Style 1 fits the short "colors" form. Style 2 needs "paints" because of its gradient, and style
// 3 because its solid paint is disabled, which a bare colour cannot record. The table is compared
// after reading, and then written again, so that a second trip must give the same text.
TEST(StyleJson, EveryKindRoundTrips) {
  TextStyle fancy = kBody;
  fancy.weight = domain::FontWeight::Bold;
  fancy.style = domain::FontStyle::Italic;
  fancy.letter_spacing = -0.5F;
  domain::Gradient gradient{domain::GradientKind::Radial, {0.5F, 0.5F}, {1, 1}, 0.0F, {{{1, 1, 1, 1}, 0.0F}}};
  const Styles table = table_of({
      Style{id(1), "Red", StyleValue{StyleValue::Color{{kRed, kRed}}}},
      Style{id(2), "Mixed", StyleValue{StyleValue::Color{{kRed, Paint{Paint::Gradient{gradient, true}}}}}},
      Style{id(3), "Off", StyleValue{StyleValue::Color{{Paint{Paint::Solid{{0, 0, 1, 1}, false}}}}}},
      Style{id(4), "Fancy", StyleValue{StyleValue::Text{fancy}}},
      Style{id(5), "None", StyleValue{StyleValue::Effect{}}},
      Style{id(6), "Red", StyleValue{StyleValue::Color{}}},  // names may repeat
  });
  const std::string text = compact(styles_to_json_value(table));
  EXPECT_NE(text.find(R"("paints":[{"color":)"), std::string::npos);
  // Finds the two members side by side, which shows that values other than the defaults are
  // written, and written by name.
  EXPECT_NE(text.find(R"("style":"italic","weight":"bold")"), std::string::npos);
  auto read = read_from(text, &read_styles, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, table);
  EXPECT_EQ(compact(styles_to_json_value(*read)), text);
}

// Indexes follow the order color, text, effect, so 0 is a colour and 1 a text; an effect's own
// "type" takes an index as well, 2 being the layer blur. Unknown members such as "extra" are
// passed over. When "colors" and "paints" are both there, "paints" wins: black in "colors" and red
// in "paints" reads as red. Null for both gives a colour style with no paints.
TEST(StyleJson, TableEntriesReadTheirKindByNameOrIndex) {
  const std::string a = id(1).to_string();
  struct Case {
    std::string text;
    StyleValue expected;
  };
  const Case cases[] = {
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": 0, "colors": [[0, 0, 0, 1]], "extra": 1}}])", a),
       StyleValue{StyleValue::Color{{Paint{Paint::Solid{{0, 0, 0, 1}, true}}}}}},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "color", "colors": [[0, 0, 0, 1]],)"
                   R"( "paints": [{{"type": "solid", "color": [1, 0, 0, 1]}}]}}])",
                   a),
       StyleValue{StyleValue::Color{{kRed}}}},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "color", "colors": null, "paints": null}}])", a),
       StyleValue{StyleValue::Color{}}},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": 1, "text": {{"family": "Inter", "size": 14,)"
                   R"( "color": [0, 0, 0, 1]}}}}])",
                   a),
       StyleValue{StyleValue::Text{kBody}}},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "effect", "effects": [{{"type": 2, "radius": 1,)"
                   R"( "enabled": false}}]}}])",
                   a),
       StyleValue{StyleValue::Effect{{Effect{Effect::LayerBlur{1.0F, false}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_from(c.text, &read_styles, Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->size(), 1U);
    EXPECT_EQ(read->begin()->second.value, c.expected);
  }
}

// The cases follow a reader going inwards: the table, the entry, its id, name and kind, then the
// kind's members. A kind of 3 is out of range, while -1 is refused as the wrong type, and names
// are case-sensitive. The last case holds both a repeated id and an unknown kind, and the unknown
// kind must be the one reported.
TEST(StyleJson, BadTablesAreRefusedWithTheirMessages) {
  const std::string a = id(1).to_string();
  const std::string red = R"("kind": "color", "colors": [])";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"{}", "invalid type: map, expected a sequence"},
      {"[[]]", "invalid type: sequence, expected struct Style"},
      {R"([{"name": "n"}])", "missing field `id`"},
      {fmt::format(R"([{{"id": "{}", "kind": "color"}}])", a), "missing field `name`"},
      {fmt::format(R"([{{"id": "{}", "name": null, "kind": "color"}}])", a),
       "invalid type: unit value, expected a string"},
      {fmt::format(R"([{{"id": "{}", "name": "n"}}])", a), "missing field `kind`"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": 3}}])", a),
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": -1}}])", a),
       "invalid type: integer `-1`, expected variant identifier"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "Color"}}])", a),
       "unknown variant `Color`, expected one of `color`, `text`, `effect`"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "text"}}])", a), "missing field `text`"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "effect"}}])", a), "missing field `effects`"},
      {fmt::format(R"([{{"id": "{}", "name": "n", "kind": "text", "text": {{"family": "F", "size": null,)"
                   R"( "color": [0, 0, 0, 1]}}}}])",
                   a),
       "invalid type: null, expected f32"},
      {fmt::format(R"([{{"id": "{0}", "name": "a", {1}}}, {{"id": "{0}", "name": "b", {1}}}])", a, red),
       "two styles share one identifier"},
      // Every entry is read before ids are compared.
      {fmt::format(R"([{{"id": "{0}", "name": "a", {1}}}, {{"id": "{0}", "name": "b", {1}}},)"
                   R"( {{"id": "{0}", "name": "c", "kind": "shade"}}])",
                   a, red),
       "unknown variant `shade`, expected one of `color`, `text`, `effect`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_styles, Context::Tree), c.message);
  }
}

// Unlike a table entry, a value on its own refuses an index as its kind. In the array form the
// kind comes first and is not counted, so `["text"]` is reported as length 0. A colour may leave
// its list out, whereas text and effect need their one element.
TEST(StyleJson, StandaloneValuesNeedAKindNameAndTakeAnArrayForm) {
  struct Case {
    std::string_view text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"kind": 1, "text": {}})", "invalid type: integer `1`, expected variant identifier"},
      {R"([])", "missing field `kind`"},
      {R"(["text"])", "invalid length 0, expected struct variant StyleValueWire::Text with 1 element"},
      {R"(["effect"])", "invalid length 0, expected struct variant StyleValueWire::Effect with 1 element"},
      {R"("color")", "invalid type: string \"color\", expected internally tagged enum StyleValueWire"},
      {R"(["effect", []])", "ok"},
      {R"(["color"])", "ok"},
      {R"(["color", [[1, 0, 0, 1]]])", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_style_value, Context::Tree), c.message);
  }
  // "ok" says nothing of the value read, so the array form is read once more and compared: four
  // bare numbers become an enabled solid paint.
  auto read = read_from(R"(["color", [[1, 0, 0, 1]]])", &read_style_value, Context::Tree);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (StyleValue{StyleValue::Color{{kRed}}}));
}

TEST(TextStyleJson, DefaultsAreLeftOutAndFilledIn) {
  EXPECT_EQ(compact(text_style_to_json_value(kBody)),
            R"({"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"family":"Inter","size":14.0})");
  // Minus zero equals zero in a float comparison but would print differently, so the writer must
  // treat it as the default and leave it out.
  TextStyle negative_zero = kBody;
  negative_zero.letter_spacing = -0.0F;
  EXPECT_EQ(compact(text_style_to_json_value(negative_zero)), compact(text_style_to_json_value(kBody)));

  auto read = read_from(R"({"family": "Inter", "size": 14, "color": [0, 0, 0, 1], "extra": true})",
                        text_style_reader(), Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, kBody);
  EXPECT_EQ(outcome(R"({"color": [0, 0, 0, 1]})", text_style_reader(), Context::Buffered), "missing field `family`");
  EXPECT_EQ(outcome(R"({"family": "F", "color": [0, 0, 0, 1]})", text_style_reader(), Context::Buffered),
            "missing field `size`");
  // A weight is read by name; the usual numeric weight is refused.
  EXPECT_EQ(outcome(R"({"family": "F", "size": 1, "color": [0, 0, 0, 1], "weight": 600})", text_style_reader(),
                    Context::Buffered),
            "invalid type: integer `600`, expected string or map");
  EXPECT_EQ(outcome(R"("Inter")", text_style_reader(), Context::Buffered),
            "invalid type: string \"Inter\", expected struct TextStyle");
}

}  // namespace
}  // namespace florn::infrastructure::format
