/*
 * Tests the override table's JSON form from both sides: the order and shape in which entries are
 * written, how the two kinds of address and the fill members are resolved on reading, and the
 * exact message for each refused list. Tables are built with `Overrides::set` and compared either
 * as compact text or as whole tables.
 */
#include "infrastructure/format/overrides_json.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::NodeId;
using domain::OverrideValue;
using domain::Overrides;
using domain::Paint;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Ids whose text order is known.
NodeId id(int n) { return *NodeId::from_str(fmt::format("0190a000-0000-7000-8000-{:012}", n)); }

// Reads a list that is expected to be good. On failure it records the message and returns an empty
// table, so the calling test goes on. The error is only asked for when the expectation fails,
// since the streamed part is not evaluated otherwise.
Overrides read_ok(const std::string& text) {
  auto read = read_from(text, &read_overrides, Context::Buffered);
  EXPECT_TRUE(read) << text << ": " << read.error().message();
  return read ? *read : Overrides{};
}

TEST(OverridesJson, EntriesAreWrittenInTableOrder) {
  Overrides table;
  // The entries are set out of order on purpose. In the text, node 1 comes before node 2, its text
  // before its opacity although it was set later, and the path 1, 3 after the entries for node 1
  // alone.
  table.set({id(2)}, OverrideValue{OverrideValue::Visible{false}});
  table.set({id(1)}, OverrideValue{OverrideValue::Opacity{0.5F}});
  table.set({id(1)}, OverrideValue{OverrideValue::Text{"Hi"}});
  // The four radii run clockwise from the top left: top left 1, top right 2, bottom right 3,
  // bottom left 4.
  table.set({id(1), id(3)}, OverrideValue{OverrideValue::CornerRadius{{1, 2, 3, 4}}});
  EXPECT_EQ(compact(overrides_to_json_value(table)),
            fmt::format(R"([{{"content":"Hi","node":"{0}","type":"text"}},)"
                        R"({{"node":"{0}","opacity":0.5,"type":"opacity"}},)"
                        R"({{"path":["{0}","{2}"],"radius":{{"bottomLeft":4.0,"bottomRight":3.0,"topLeft":1.0,)"
                        R"("topRight":2.0}},"type":"cornerRadius"}},)"
                        R"({{"node":"{1}","type":"visible","visible":false}}])",
                        id(1), id(2), id(3)));
}

TEST(OverridesJson, FillsAreWrittenAsColoursOnlyWhenEverythingIsAnEnabledSolid) {
  const Paint red{Paint::Solid{{1, 0, 0, 1}, true}};
  const Paint off{Paint::Solid{{0, 0, 1, 1}, false}};
  struct Case {
    std::vector<Paint> paints;
    std::string written;
  };
  // An empty fill counts as colours. In the last case a single disabled paint sends the whole
  // fill, the enabled red included, to the "paints" form.
  const Case cases[] = {
      {{}, R"("colors":[])"},
      {{red, red}, R"("colors":[{"alpha":1.0,"blue":0.0,"green":0.0,"red":1.0},{"alpha":1.0,"blue":0.0,)"},
      {{red, off}, R"("paints":[{"color":)"},
  };
  for (const Case& c : cases) {
    Overrides table;
    table.set({id(1)}, OverrideValue{OverrideValue::Fill{c.paints}});
    const std::string text = compact(overrides_to_json_value(table));
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(c.written), std::string::npos);
    // The character after the opening quote tells which member is expected, 'c' for "colors" and
    // otherwise "paints"; the other name must not occur. A paint's own "color" member does not
    // disturb this, as it lacks the final s.
    EXPECT_EQ(text.find(c.written[1] == 'c' ? "paints" : "colors"), std::string::npos);
    // Whichever form was written, reading it must give back the same table, including the paint
    // that is switched off.
    EXPECT_EQ(read_ok(text), table);
  }
}

TEST(OverridesJson, EntriesAreAddressedByPathBeforeNode) {
  const std::string a = id(1).to_string();
  const std::string b = id(2).to_string();
  Overrides by_node;
  by_node.set({id(1)}, OverrideValue{OverrideValue::Text{"x"}});
  // A path of one node gives the same table as naming that node directly.
  EXPECT_EQ(read_ok(fmt::format(R"([{{"path": ["{}"], "type": "text", "content": "x"}}])", a)), by_node);

  Overrides by_path;
  by_path.set({id(1), id(2)}, OverrideValue{OverrideValue::Visible{true}});
  // The path decides and the "node" beside it is ignored. The integer type 2 picks the third
  // variant, "visible".
  EXPECT_EQ(read_ok(fmt::format(R"([{{"path": ["{}", "{}"], "node": "{}", "type": 2, "visible": true}}])", a, b, b)),
            by_path);

  // The first entry gives both members, and the disabled green from "paints" wins over the red
  // from "colors". The second gives neither and becomes an empty fill; its unknown member "name"
  // is passed over.
  Overrides fills;
  fills.set({id(1)}, OverrideValue{OverrideValue::Fill{{Paint{Paint::Solid{{0, 1, 0, 1}, false}}}}});
  fills.set({id(2)}, OverrideValue{OverrideValue::Fill{}});
  EXPECT_EQ(read_ok(fmt::format(R"([{{"node": "{}", "type": "fill", "colors": [[1, 0, 0, 1]],)"
                                R"( "paints": [{{"type": "solid", "color": [0, 1, 0, 1], "enabled": false}}]}},)"
                                R"( {{"node": "{}", "type": "fill", "name": "ignored"}}])",
                                a, b)),
            fills);
  // Two properties of one node are no duplicate, even when one entry uses "node" and the other
  // "path".
  Overrides both;
  both.set({id(1)}, OverrideValue{OverrideValue::Visible{true}});
  both.set({id(1)}, OverrideValue{OverrideValue::Opacity{0.25F}});
  EXPECT_EQ(read_ok(fmt::format(R"([{{"node": "{0}", "type": "visible", "visible": true}},)"
                                R"( {{"path": ["{0}"], "type": "opacity", "opacity": 0.25}}])",
                                a)),
            both);
  EXPECT_EQ(read_ok("[]"), Overrides{});
}

TEST(OverridesJson, BadListsAreRefusedWithTheirMessages) {
  const std::string a = id(1).to_string();
  const std::string b = id(2).to_string();
  struct Case {
    std::string text;
    std::string message;
  };
  // Some cases are less obvious. An entry must be an object, so an array in its place is refused.
  // Tags are case-sensitive, so "Fill" is unknown. A malformed "node" is refused even beside a
  // valid path that would have been used instead, because both members are parsed before either is
  // chosen. The duplicate case addresses one node in two ways and is refused although the two
  // values differ.
  const Case cases[] = {
      {"{}", "invalid type: map, expected a sequence"},
      {"[[]]", "invalid type: sequence, expected struct OverrideEntry"},
      {R"([{"type": "visible", "visible": true}])", "an override addresses neither a node nor a path"},
      {R"([{"node": null, "path": null, "type": "visible", "visible": true}])",
       "an override addresses neither a node nor a path"},
      {R"([{"path": [], "type": "visible", "visible": true}])",
       "an override path names no node, or more of them than one may name"},
      {fmt::format(R"([{{"path": ["{0}", "{0}", "{0}"], "type": "visible", "visible": true}}])", a),
       "an override path names no node, or more of them than one may name"},
      {fmt::format(R"([{{"node": "{0}", "type": "visible", "visible": true}},)"
                   R"( {{"path": ["{0}"], "type": "visible", "visible": false}}])",
                   a),
       "two overrides address the same node and property"},
      {fmt::format(R"([{{"node": "{}", "visible": true}}])", a), "missing field `type`"},
      {fmt::format(R"([{{"node": "{}", "type": "Fill"}}])", a),
       "unknown variant `Fill`, expected one of `text`, `fill`, `visible`, `opacity`, `cornerRadius`"},
      {fmt::format(R"([{{"node": "{}", "type": 5}}])", a), "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {fmt::format(R"([{{"node": "{}", "type": 1.0}}])", a),
       "invalid type: floating point `1.0`, expected variant identifier"},
      {fmt::format(R"([{{"node": "{}", "type": "visible"}}])", a), "missing field `visible`"},
      {fmt::format(R"([{{"node": "{}", "type": "text", "content": 1}}])", a),
       "invalid type: integer `1`, expected a string"},
      {fmt::format(R"([{{"node": "{}", "type": "cornerRadius"}}])", a), "missing field `radius`"},
      {fmt::format(R"([{{"path": ["{}", "{}"], "node": "c", "type": "visible", "visible": true}}])", a, b),
       "UUID parsing failed: invalid length 1, expected 32 hexadecimal digits, or 36 characters with hyphens"},
      {R"([{"node": 5, "type": "visible", "visible": true}])", "invalid type: integer `5`, expected a formatted UUID string"},
      // Every entry is read before any is addressed.
      {fmt::format(R"([{{"type": "visible", "visible": true}}, {{"node": "{}", "type": "opacity", "opacity": "1"}}])",
                   a),
       "invalid type: string \"1\", expected f32"},
  };
  // Each list holds the fault it is named for, and the refusal must match to the letter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_overrides, Context::Buffered), c.message);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
