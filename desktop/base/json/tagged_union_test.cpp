/*
 * Checks the union, record and name readers by feeding the same JSON text through three inputs: a
 * value tree from `parse`, buffered content from `parse_buffered`, and the text itself through
 * `decode_text`. Successful reads are looped over these inputs and compared by value. Refusals sit
 * in tables whose rows hold the text, then the outcome for the tree, for buffered content and for
 * the text, in that order, with "ok" standing for success. The inputs differ on purpose in places:
 * text outcomes usually end in the line and column reached, buffered content may take integer
 * tags, and a text that doesn't parse gives "unparsable:" for the first two.
 */
#include "base/json/tagged_union.hpp"

#include <array>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/json/adjacent_union.hpp"
#include "base/json/decode.hpp"
#include "base/json/internal/three_inputs.hpp"
#include "base/json/value_names.hpp"

namespace florn::json {
namespace FLORN_UNIT {

using internal::Case;
using internal::expect_outcomes;
using internal::read_three_ways;

using Point = std::array<float, 2>;
struct Line {
  Point to{};
};
// The order of the members here matches the order in the record below, which is the order the
// array form fills them in.
struct Quadratic {
  Point control{};
  Point to{};
};
struct Cubic {
  Point control1{};
  Point control2{};
  Point to{};
};
// Holds nothing, so its variant checks just the shape of what follows the tag and then returns a
// copy of the stored value.
struct Close {};
using Segment = std::variant<Line, Quadratic, Cubic, Close>;

// The order of the variants is part of what the tests check: it fixes the positions that integer
// tags use (`line` 0, `quadratic` 1, `cubic` 2, `close` 3) and the order of names in the "expected
// one of" messages. Inserting or moving a variant changes the expected outcomes below.
const Union<Segment>& segment_reader() {
  // Built on the first call and shared by the tests after it, so the reference returned stays
  // valid until the program ends.
  static const Union<Segment> reader{
      "Segment",
      {
          variant<Segment>("line", Record<Line>{"Segment::Line", {required("to", &Line::to)}, {.variant = true}}),
          variant<Segment>("quadratic", Record<Quadratic>{"Segment::Quadratic",
                                                          {required("control", &Quadratic::control),
                                                           required("to", &Quadratic::to)},
                                                          {.variant = true}}),
          variant<Segment>("cubic", Record<Cubic>{"Segment::Cubic",
                                                  {required("control1", &Cubic::control1),
                                                   required("control2", &Cubic::control2), required("to", &Cubic::to)},
                                                  {.variant = true}}),
          unit_variant<Segment>("close", Segment(Close{})),
      },
      {.tag = "type", .index_tags = true}};
  return reader;
}

TEST(Union, TheTagMayStandAnywhereAndArraysGiveTheMembersInOrder) {
  // The tag last, the tag first, and the array form. The first text is the one that needs
  // buffering, since `to` is met before the variant is known.
  for (const char* text : {R"({"to": [1, 2], "type": "line"})", R"({"type": "line", "to": [1, 2]})",
                           R"(["line", [1, 2]])"}) {
    SCOPED_TRACE(text);
    // The results of `parse` and `parse_buffered` are dereferenced without a check, so a text
    // added to this list must be well-formed JSON.
    for (const auto& outcome : {decode(*parse(text), segment_reader()), decode(*parse_buffered(text), segment_reader()),
                                decode_text(text, segment_reader())}) {
      // A failed assertion leaves the test at once, so the dereferences after it never touch a
      // missing value or the wrong alternative.
      ASSERT_TRUE(outcome) << outcome.error().message();
      ASSERT_TRUE(std::holds_alternative<Line>(*outcome));
      EXPECT_EQ(std::get<Line>(*outcome).to, (Point{1, 2}));
    }
  }
  // Two members of the same type show that position decides: `control` takes [1, 2] and `to` takes
  // [3, 4], so a swapped order would fail the comparison.
  auto quadratic = decode_text(R"(["quadratic", [1, 2], [3, 4]])", segment_reader());
  ASSERT_TRUE(quadratic);
  EXPECT_EQ(std::get<Quadratic>(*quadratic).to, (Point{3, 4}));
}

TEST(Union, RefusalsOfTheTag) {
  // In the row with two tags, the value tree has a single `type` left and goes on to miss `to`,
  // while buffered content and text still see both. The text stops at column 23, just past the
  // second `type` name and before its value. For tag 7, buffered content reports the range 0 <= i
  // < 4, because an integer is an acceptable kind there; -1 and 1.0 are refused by kind on each
  // input.
  const Case cases[] = {
      {R"({"to": [1, 2]})", "missing field `type`", "missing field `type`",
       "missing field `type` at line 1 column 14"},
      {R"([])", "missing field `type`", "missing field `type`", "missing field `type` at line 1 column 2"},
      {R"({"type": "line", "type": "line"})", "missing field `to`", "duplicate field `type`",
       "duplicate field `type` at line 1 column 23"},
      // The tag is read when met, the members only later: its fault wins.
      {R"({"to": "bad", "type": "arc"})", "unknown variant `arc`, expected one of `line`, `quadratic`, `cubic`, `close`",
       "unknown variant `arc`, expected one of `line`, `quadratic`, `cubic`, `close`",
       "unknown variant `arc`, expected one of `line`, `quadratic`, `cubic`, `close` at line 1 column 27"},
      {R"({"type": "Line"})", "unknown variant `Line`, expected one of `line`, `quadratic`, `cubic`, `close`",
       "unknown variant `Line`, expected one of `line`, `quadratic`, `cubic`, `close`",
       "unknown variant `Line`, expected one of `line`, `quadratic`, `cubic`, `close` at line 1 column 15"},
      // Integer tags only from buffered content.
      {R"({"type": 2, "control1": [0, 0], "control2": [1, 1], "to": [2, 2]})",
       "invalid type: integer `2`, expected variant identifier", "ok",
       "invalid type: integer `2`, expected variant identifier at line 1 column 10"},
      {R"({"type": 7})", "invalid type: integer `7`, expected variant identifier",
       "invalid value: integer `7`, expected variant index 0 <= i < 4",
       "invalid type: integer `7`, expected variant identifier at line 1 column 10"},
      {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier",
       "invalid type: integer `-1`, expected variant identifier",
       "invalid type: integer `-1`, expected variant identifier at line 1 column 11"},
      {R"({"type": 1.0})", "invalid type: floating point `1.0`, expected variant identifier",
       "invalid type: floating point `1.0`, expected variant identifier",
       "invalid type: floating point `1.0`, expected variant identifier at line 1 column 12"},
      {R"("line")", "invalid type: string \"line\", expected internally tagged enum Segment",
       "invalid type: string \"line\", expected internally tagged enum Segment",
       "invalid type: string \"line\", expected internally tagged enum Segment at line 1 column 6"},
  };
  for (const Case& c : cases) expect_outcomes(c, segment_reader());
}

// The members are read from the buffered rest, which carries no place in the text, so here even
// the text outcome has no line and column. A syntax fault is different: it's met while the rest is
// still being buffered, and keeps its position.
TEST(Union, RefusalsOfTheVariantsMembersHaveNoPositionAtTheTopLevel) {
  // Lengths leave out the tag: `["line"]` has length 0 and `["line", [1, 2], [3, 4]]` has length
  // 2. `close` ignores an unknown member of an object but refuses an extra array element. In the
  // last row the `}` at column 53 stands where an element should, inside a member the variant
  // doesn't know; this fault is reported rather than the missing `control`, since buffering comes
  // before the variant's reading.
  const Case cases[] = {
      {R"(["line"])", "invalid length 0, expected struct variant Segment::Line with 1 element",
       "invalid length 0, expected struct variant Segment::Line with 1 element",
       "invalid length 0, expected struct variant Segment::Line with 1 element"},
      {R"(["line", [1, 2], [3, 4]])", "invalid length 2, expected 1 element in sequence",
       "invalid length 2, expected 1 element in sequence", "invalid length 2, expected 1 element in sequence"},
      {R"({"type": "line", "to": 5})", "invalid type: integer `5`, expected a sequence of 2 f32 values",
       "invalid type: integer `5`, expected a sequence of 2 f32 values",
       "invalid type: integer `5`, expected a sequence of 2 f32 values"},
      {R"({"type": "line", "to": [1, 2, 3]})", "invalid length 3, expected 2 elements in sequence",
       "invalid length 3, expected 2 elements in sequence", "invalid length 3, expected 2 elements in sequence"},
      {R"({"type": "close", "children": 3})", "ok", "ok", "ok"},
      {R"(["close", 1])", "invalid length 1, expected 0 elements in sequence",
       "invalid length 1, expected 0 elements in sequence", "invalid length 1, expected 0 elements in sequence"},
      {R"({"type": "quadratic", "to": [1, 2], "bogus": {"x": [}})", "unparsable: expected value at line 1 column 53",
       "unparsable: expected value at line 1 column 53", "expected value at line 1 column 53"},
  };
  for (const Case& c : cases) expect_outcomes(c, segment_reader());
}

TEST(Union, AVariantMayKeepItsRestWholeWithoutTheTag) {
  using Kept = std::variant<Close, Value>;
  // No options are given, so the tag is `type` and must be a name on each input.
  const Union<Kept> kept{"NodeData",
                         {unit_variant<Kept>("group", Kept(Close{})),
                          variant_with<Kept>("widget", [](Source& rest) -> Read<Kept> {
                            // Takes whatever is left as one value, an object or an array depending
                            // on the form of the input.
                            auto value = read_any(rest);
                            if (!value) return std::unexpected(std::move(value).error());
                            return Kept(std::move(*value));
                          })}};
  for (const char* text : {R"({"size": 3, "type": "widget", "a": [1]})", R"({"type": "widget", "size": 3, "a": [1]})"}) {
    SCOPED_TRACE(text);
    // Written without the tag and with `a` before `size`, the reverse of the texts above. The
    // comparison therefore fails if `type` is left in the rest, and must not depend on the order
    // of members.
    const Value expected = *parse(R"({"a": [1], "size": 3})");
    for (const auto& outcome : {decode(*parse(text), kept), decode(*parse_buffered(text), kept), decode_text(text, kept)}) {
      ASSERT_TRUE(outcome) << outcome.error().message();
      EXPECT_EQ(std::get<Value>(*outcome), expected);
    }
  }
  // In the array form the rest stays an array, with its first element, the tag, removed.
  auto array = decode(*parse(R"(["widget", 1, 2])"), kept);
  ASSERT_TRUE(array);
  EXPECT_EQ(std::get<Value>(*array), *parse("[1, 2]"));
}

struct Path {
  Segment segment;
  std::uint32_t count = 0;
};

// Here the union is a member of a record read from text, so a fault without a position gets one
// from the enclosing reader, at the point the text has reached by then.
TEST(Union, AFaultInBufferedMembersIsPlacedAfterTheUnionsObject) {
  // `segment` reads through the shared union, while `count` may be absent and then keeps its
  // default of 0.
  const Record<Path> path{"Path", {required("segment", &Path::segment, segment_reader()),
                                   defaulted("count", &Path::count)}};
  // The faulty 5 is at column 36, but column 37 is reported, the `}` that closes the union's
  // object. A comma follows, so nothing of the enclosing object is taken. In the second text
  // below, the outer `}` follows directly and the column becomes 50; the trailing space isn't
  // counted.
  expect_outcomes({R"({"segment": {"type": "line", "to": 5}, "count": 1})",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values at line 1 column 37"},
                  path);
  // As the last member, the enclosing object's end is taken too.
  expect_outcomes({R"({"count": 1, "segment": {"type": "line", "to": 5}} )",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values",
                   "invalid type: integer `5`, expected a sequence of 2 f32 values at line 1 column 50"},
                  path);
}

enum class Property { Text, Visible };
// `value` holds a string for the `text` variant and a bool for `visible`. It has no member name of
// its own in the JSON, because the record flattens it.
struct Override {
  std::optional<std::string> node;
  std::variant<std::string, bool> value;
};
struct TextValue {
  std::string content;
};
struct VisibleValue {
  bool visible = false;
};

// The record reads the members it knows and leaves the others, tag included, to the union as
// buffered content. That is why integer tags work here even when the input is a value tree or
// text, unlike in the tests of the bare union above.
TEST(Union, AFlattenedRecordReadsItsUnionFromTheMembersItDoesNotKnow) {
  using Value_ = std::variant<std::string, bool>;
  const Union<Value_> property{
      "OverrideValueWire",
      {
          variant_with<Value_>("text", [](Source& in) -> Read<Value_> {
            // The record is made and applied to `in` in one expression, so the variant can give
            // the bare string instead of the `TextValue` it was read into.
            auto value = Record<TextValue>{"OverrideValueWire::Text",
                                           {required("content", &TextValue::content)},
                                           {.variant = true}}(in);
            if (!value) return std::unexpected(std::move(value).error());
            return Value_(value->content);
          }),
          variant_with<Value_>("visible", [](Source& in) -> Read<Value_> {
            auto value = Record<VisibleValue>{"OverrideValueWire::Visible",
                                              {required("visible", &VisibleValue::visible)},
                                              {.variant = true}}(in);
            if (!value) return std::unexpected(std::move(value).error());
            return Value_(value->visible);
          }),
      },
      {.index_tags = true}};
  const Record<Override> entry{"OverrideEntry",
                               {optional("node", &Override::node), flattened(&Override::value, property)}};
  // Tag 1 selects `visible`, the second variant. `content` would be a wrong type for `text`, but
  // the chosen variant doesn't know that member and ignores it.
  auto read = decode(*parse(R"({"node": "n", "type": 1, "visible": true, "content": 5})"), entry);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->node, std::optional<std::string>("n"));
  EXPECT_EQ(read->value, Value_(true));
  // A record with a flattened member has no array form, so `[1]` is refused at column 0, before
  // anything is consumed. With `{"type": 5, "node": 3}` the fault of `node` wins although the tag
  // comes first in the text: the record's own members are read when met, the union after them.
  // Alone, tag 5 gives the range error on each of the three inputs.
  const Case cases[] = {
      {R"([1])", "invalid type: sequence, expected struct OverrideEntry",
       "invalid type: sequence, expected struct OverrideEntry",
       "invalid type: sequence, expected struct OverrideEntry at line 1 column 0"},
      {R"({"node": null})", "missing field `type`", "missing field `type`", "missing field `type` at line 1 column 14"},
      {R"({"type": "visible"})", "missing field `visible`", "missing field `visible`",
       "missing field `visible` at line 1 column 19"},
      {R"({"type": 5, "node": 3})", "invalid type: integer `3`, expected a string",
       "invalid type: integer `3`, expected a string", "invalid type: integer `3`, expected a string at line 1 column 21"},
      {R"({"type": 5})", "invalid value: integer `5`, expected variant index 0 <= i < 2",
       "invalid value: integer `5`, expected variant index 0 <= i < 2",
       "invalid value: integer `5`, expected variant index 0 <= i < 2 at line 1 column 11"},
  };
  for (const Case& c : cases) expect_outcomes(c, entry);
}

enum class Cap { Butt, Round, Square };

TEST(ValueNames, EachInputHasItsOwnShapeRules) {
  // The names are listed in the order in which the "unknown variant" message repeats them.
  const Names<Cap> caps{{"butt", Cap::Butt}, {"round", Cap::Round}, {"square", Cap::Square}};
  EXPECT_EQ(*decode_text(R"("round")", caps), Cap::Round);
  // A name may also be given as an object with that name as its single key and null as its value.
  EXPECT_EQ(*decode(*parse(R"({"square": null})"), caps), Cap::Square);
  EXPECT_EQ(*decode_text(R"( { "butt" : null } )", caps), Cap::Butt);
  EXPECT_EQ(caps.name(Cap::Square), "square");
  // Names are matched by case, so `Round` is not `round`. The text outcomes add the position just
  // past the name, which is refused before the value after it is read.
  const std::string unknown = "unknown variant `Round`, expected one of `butt`, `round`, `square`";
  // An empty object counts as a unit for buffered content but not for the other two inputs. With
  // wrong shapes, such as `{}`, two keys or a bare 2, the value tree and buffered content describe
  // what they found, while the text reader reports a plain syntax error where it stopped: for two
  // keys at column 14, the end of the first `null`, since a `}` had to follow.
  const Case cases[] = {
      {R"("Round")", unknown, unknown, unknown + " at line 1 column 7"},
      {R"({"Round": null})", unknown, unknown, unknown + " at line 1 column 8"},
      {R"({"round": {}})", "invalid type: map, expected unit", "ok",
       "invalid type: map, expected unit at line 1 column 10"},
      {R"({"round": 1})", "invalid type: integer `1`, expected unit", "invalid type: integer `1`, expected unit",
       "invalid type: integer `1`, expected unit at line 1 column 11"},
      {R"({})", "invalid value: map, expected map with a single key", "invalid value: map, expected map with a single key",
       "expected value at line 1 column 2"},
      {R"({"round": null, "butt": null})", "invalid value: map, expected map with a single key",
       "invalid value: map, expected map with a single key", "expected value at line 1 column 14"},
      {R"(2)", "invalid type: integer `2`, expected string or map", "invalid type: integer `2`, expected string or map",
       "expected value at line 1 column 1"},
      {R"({1: null})", "unparsable: key must be a string at line 1 column 2",
       "unparsable: key must be a string at line 1 column 2", "key must be a string at line 1 column 2"},
      {R"({"round" null})", "unparsable: expected `:` at line 1 column 10",
       "unparsable: expected `:` at line 1 column 10", "expected `:` at line 1 column 10"},
      {R"({"round": null)", "unparsable: EOF while parsing an object at line 1 column 14",
       "unparsable: EOF while parsing an object at line 1 column 14", "EOF while parsing an object at line 1 column 14"},
  };
  for (const Case& c : cases) expect_outcomes(c, caps);
}

enum class SourceKind { BuiltIn, File };
struct LibrarySource {
  SourceKind kind = SourceKind::BuiltIn;
  std::string text;
};

TEST(AdjacentUnion, TagAndContentMembersOrAPair) {
  // Both variants read their content as a string and differ in the `kind` they set, so a wrong
  // choice of variant shows up in `kind`, not in `text`.
  const AdjacentUnion<LibrarySource> source{
      "LibrarySource",
      {
          adjacent_variant<LibrarySource>("builtIn",
                                          [](Source& in) -> Read<LibrarySource> {
                                            auto text = read_text(in);
                                            if (!text) return std::unexpected(std::move(text).error());
                                            return LibrarySource{SourceKind::BuiltIn, *text};
                                          }),
          adjacent_variant<LibrarySource>("file",
                                          [](Source& in) -> Read<LibrarySource> {
                                            auto text = read_text(in);
                                            if (!text) return std::unexpected(std::move(text).error());
                                            return LibrarySource{SourceKind::File, *text};
                                          }),
      }};
  // The second text puts the content before its tag and writes the tag as an object with a single
  // key and null, a form the tag may take as well as a plain string.
  for (const char* text : {R"({"type": "file", "value": "a.florn"})", R"({"value": "a.florn", "type": {"file": null}})",
                           R"(["file", "a.florn"])"}) {
    SCOPED_TRACE(text);
    for (const auto& outcome : {decode(*parse(text), source), decode_text(text, source)}) {
      ASSERT_TRUE(outcome) << outcome.error().message();
      EXPECT_EQ(outcome->kind, SourceKind::File);
      EXPECT_EQ(outcome->text, "a.florn");
    }
  }
  // Unlike the internally tagged union, this one refuses an unknown member such as `extra`, and
  // its array length includes the tag, so `["file"]` has length 1. A pair with a third element
  // fails on each input, each in its own words. The integer tag in `[1, "p"]` is refused even from
  // buffered content. A null `value` counts as present: the string reader refuses it, with a
  // position at the null itself.
  const Case cases[] = {
      {R"({"type": "file", "value": "p", "extra": 1})", "invalid value: string \"extra\", expected \"type\" or \"value\"",
       "invalid value: string \"extra\", expected \"type\" or \"value\"",
       "invalid value: string \"extra\", expected \"type\" or \"value\" at line 1 column 38"},
      {R"({"type": "file"})", "missing field `value`", "missing field `value`",
       "missing field `value` at line 1 column 16"},
      {R"({"value": "p"})", "missing field `type`", "missing field `type`", "missing field `type` at line 1 column 14"},
      {R"({"type": "disk", "value": "p"})", "unknown variant `disk`, expected `builtIn` or `file`",
       "unknown variant `disk`, expected `builtIn` or `file`",
       "unknown variant `disk`, expected `builtIn` or `file` at line 1 column 15"},
      {R"(["file"])", "invalid length 1, expected adjacently tagged enum LibrarySource",
       "invalid length 1, expected adjacently tagged enum LibrarySource",
       "invalid length 1, expected adjacently tagged enum LibrarySource at line 1 column 8"},
      {R"(["file", "p", 1])", "invalid length 3, expected fewer elements in array",
       "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 15"},
      {R"([1, "p"])", "invalid type: integer `1`, expected variant identifier",
       "invalid type: integer `1`, expected variant identifier",
       "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {R"(5)", "invalid type: integer `5`, expected adjacently tagged enum LibrarySource",
       "invalid type: integer `5`, expected adjacently tagged enum LibrarySource",
       "invalid type: integer `5`, expected adjacently tagged enum LibrarySource at line 1 column 1"},
      {R"({"type": "file", "value": null})", "invalid type: unit value, expected a string",
       "invalid type: unit value, expected a string",
       "invalid type: unit value, expected a string at line 1 column 30"},
  };
  for (const Case& c : cases) expect_outcomes(c, source);
}

}  // namespace
}  // namespace florn::json
