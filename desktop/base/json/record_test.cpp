/*
 * Feeds short JSON texts to the readers and compares the value read, or the exact wording of the
 * refusal, with what is expected. The rows given to `expect_outcomes` hold a text and three
 * outcomes, in the order value tree, buffered content, text. The first two carry no position of
 * their own; they begin with `unparsable:` when the text could not be parsed into a tree or buffer
 * at all. The third ends with the line and column where the text reader stood. Small structs serve
 * as targets for `Record`, so a change to a message, a position or the order of checks shows up as
 * a failing row.
 */
#include "base/json/record.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/internal/three_inputs.hpp"
#include "base/json/path_reader.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::json {
namespace FLORN_UNIT {

using internal::Case;
using internal::expect_outcomes;
using internal::read_three_ways;

TEST(ScalarReaders, UnsignedIntegersTakeOnlyIntegersInRange) {
  // Columns count the characters read so far, so the ten digits of 4294967296 end at column 10. A
  // refused scalar has been consumed by the time it is located, a container has not: ` [1]` is
  // reported at column 1, just past the blank. A number with a fraction or an exponent, and also
  // `-0`, counts as floating point even when its value is whole, so `1e2` is refused as `100.0`.
  const Case cases[] = {
      {"4294967295", "ok", "ok", "ok"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32",
       "invalid value: integer `4294967296`, expected u32",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"-1", "invalid value: integer `-1`, expected u32", "invalid value: integer `-1`, expected u32",
       "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"2.0", "invalid type: floating point `2.0`, expected u32", "invalid type: floating point `2.0`, expected u32",
       "invalid type: floating point `2.0`, expected u32 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u32",
       "invalid type: floating point `100.0`, expected u32",
       "invalid type: floating point `100.0`, expected u32 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32", "invalid type: floating point `-0.0`, expected u32",
       "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
      {"null", "invalid type: unit value, expected u32", "invalid type: unit value, expected u32",
       "invalid type: unit value, expected u32 at line 1 column 4"},
      {"\"5\"", "invalid type: string \"5\", expected u32", "invalid type: string \"5\", expected u32",
       "invalid type: string \"5\", expected u32 at line 1 column 3"},
      {" [1]", "invalid type: sequence, expected u32", "invalid type: sequence, expected u32",
       "invalid type: sequence, expected u32 at line 1 column 1"},
      {"true", "invalid type: boolean `true`, expected u32", "invalid type: boolean `true`, expected u32",
       "invalid type: boolean `true`, expected u32 at line 1 column 4"},
      {"x", "unparsable: expected value at line 1 column 1", "unparsable: expected value at line 1 column 1",
       "expected value at line 1 column 1"},
      // Blanks before the number are skipped; text that ends first is the
      // reader's end-of-input fault.
      {" \t\r\n7", "ok", "ok", "ok"},
      {" \n ", "unparsable: EOF while parsing a value at line 2 column 1",
       "unparsable: EOF while parsing a value at line 2 column 1", "EOF while parsing a value at line 2 column 1"},
  };
  for (const Case& c : cases) expect_outcomes(c, &read_u32);

  // 4294967296 above still fits 64 bits, so it is an integer with an invalid value.
  // 18446744073709551616 is one past the largest 64-bit unsigned integer, can only be held as a
  // double, and is therefore refused for its type instead.
  const Case wide[] = {
      {"18446744073709551615", "ok", "ok", "ok"},
      {"18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected usize",
       "invalid type: floating point `18446744073709552000.0`, expected usize",
       "invalid type: floating point `18446744073709552000.0`, expected usize at line 1 column 20"},
  };
  for (const Case& c : wide) expect_outcomes(c, &read_usize);
  // 256 is one above the largest u8, and the error stands after its third digit.
  EXPECT_EQ(decode_text("256", &read_u8).error().message(), "invalid value: integer `256`, expected u8 at line 1 column 3");
  // A whole value does not help: the written form `1.0` makes it floating point for the 64-bit
  // reader too.
  EXPECT_EQ(decode_text("1.0", &read_u64).error().message(),
            "invalid type: floating point `1.0`, expected u64 at line 1 column 3");
}

TEST(ScalarReaders, F32TakesEveryNumberAndRoundsOnce) {
  // The expected float is given as a value, since these rows must succeed on each path and agree
  // bit for value, infinities included.
  struct F32Case {
    std::string text;
    float value;
  };
  // Numbers too large for a float become infinity and numbers too small become zero; neither is a
  // fault. 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even one,
  // 16777216. 3.4028235677973366e38 becomes the double halfway between the largest float and
  // 2^128, and that tie goes to infinity, while 3.4028235e38 still rounds down to the largest
  // float.
  const F32Case cases[] = {
      {"3", 3.0f},
      {"-1", -1.0f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},
      {"18446744073709551615", 18446744073709551616.0f},
      {"-9223372036854775808", -9223372036854775808.0f},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.4028235677973366e38", std::numeric_limits<float>::infinity()},
      {"3.402823669209385e38", std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
  };
  for (const F32Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto from_text = decode_text(c.text, &read_f32);
    // The assertion ends the test with the reader's message before the next line dereferences a
    // result that holds no value.
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, c.value);
    // The same text must give the same float from a tree and from the direct conversion of a
    // `Value`, so that rounding does not depend on the input form.
    EXPECT_EQ(*decode(*parse(c.text), &read_f32), c.value);
    EXPECT_EQ(*f32_from_json_value(*parse(c.text)), c.value);
  }
  expect_outcomes({"\"1\"", "invalid type: string \"1\", expected f32", "invalid type: string \"1\", expected f32",
                   "invalid type: string \"1\", expected f32 at line 1 column 3"},
                  &read_f32);
  // Straight from a tree member, in the words of the tagged-record readers.
  EXPECT_EQ(f32_from_json_value(Value()).error().message(), "invalid type: null, expected f32");
  // A number inside a string is not converted, whichever entry point is used.
  EXPECT_EQ(f32_from_json_value(Value::string("1")).error().message(), "invalid type: string \"1\", expected f32");
  // Without the second argument a null is worded as `null`; passing `UnitValue` switches this one
  // call to the words of the plain readers.
  EXPECT_EQ(f32_from_json_value(Value(), NullWord::UnitValue).error().message(),
            "invalid type: unit value, expected f32");
}

TEST(ScalarReaders, BooleansTextsAndPaths) {
  // The number 1 does not stand in for true.
  expect_outcomes({"1", "invalid type: integer `1`, expected a boolean", "invalid type: integer `1`, expected a boolean",
                   "invalid type: integer `1`, expected a boolean at line 1 column 1"},
                  &read_bool);
  expect_outcomes({"null", "invalid type: unit value, expected a string",
                   "invalid type: unit value, expected a string",
                   "invalid type: unit value, expected a string at line 1 column 4"},
                  &read_text);
  // The C++ literal holds the JSON escape `\n` as two characters, and the reader must turn them
  // into one line feed.
  EXPECT_EQ(*decode_text("\"a\\nb\"", &read_text), "a\nb");
  // The path reader words its own expectation, so a path member can be told from a plain string
  // member in a message.
  EXPECT_EQ(decode_text("5", &json_read_path_string).error().message(),
            "invalid type: integer `5`, expected path string at line 1 column 1");
  // In the raw literal the two backslashes are one JSON escape, so the path holds a single
  // backslash; the blank is kept as it is.
  EXPECT_EQ(decode_text(R"("/tmp/a b\\c")", &json_read_path_string)->string(), "/tmp/a b\\c");

  // `optional` wraps another reader: null gives an empty optional and any other value goes to the
  // wrapped reader. A refusal therefore names what the wrapped reader expects and does not mention
  // that null would have been accepted.
  const auto optional_text = optional(&read_text);
  EXPECT_EQ(*decode_text("null", optional_text), std::nullopt);
  EXPECT_EQ(*decode_text("\"x\"", optional_text), std::optional<std::string>("x"));
  EXPECT_EQ(decode_text("1", optional_text).error().message(),
            "invalid type: integer `1`, expected a string at line 1 column 1");
}

TEST(ScalarReaders, UuidsInTheirFourFormsAndTheParsersReason) {
  const base::Uuid expected = *base::Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
  // The forms are hyphenated, 32 bare digits, braced, and prefixed with `urn:uuid:`. The bare one
  // is in upper case, so the digits must also be read without regard to case.
  for (const char* form : {"\"67e55044-10b1-426f-9247-bb680e5fe0c8\"", "\"67E5504410B1426F9247BB680E5FE0C8\"",
                           "\"{67e55044-10b1-426f-9247-bb680e5fe0c8}\"",
                           "\"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8\""}) {
    SCOPED_TRACE(form);
    auto uuid = decode_text(form, &read_uuid);
    ASSERT_TRUE(uuid) << uuid.error().message();
    EXPECT_EQ(*uuid, expected);
  }
  // The reason is taken from the UUID parser itself, so this test pins only the prefix and the
  // position added to it and survives a new wording in the parser.
  const std::string reason = base::Uuid::parse("root").error().message();
  // Column 6 is the end of `"root"`, counting both quotes: the string has been taken before its
  // content is judged.
  expect_outcomes({"\"root\"", "UUID parsing failed: " + reason, "UUID parsing failed: " + reason,
                   "UUID parsing failed: " + reason + " at line 1 column 6"},
                  &read_uuid);
  // A value of the wrong type never reaches the parser, so the message has no parsing prefix.
  expect_outcomes({"null", "invalid type: unit value, expected a formatted UUID string",
                   "invalid type: unit value, expected a formatted UUID string",
                   "invalid type: unit value, expected a formatted UUID string at line 1 column 4"},
                  &read_uuid);
}

TEST(ScalarReaders, TuplesNeedExactlyTheirLength) {
  // The three inputs differ on surplus elements. A tree and a buffer know the total and report
  // length 3, each in its own words, while text stops at the first unwanted element, the `3` at
  // column 8. A trailing comma is a syntax fault and not a surplus element. The map is refused at
  // column 0 because nothing has been consumed yet.
  const Case cases[] = {
      {"[1, 2]", "ok", "ok", "ok"},
      {"[1]", "invalid length 1, expected a sequence of 2 f32 values",
       "invalid length 1, expected a sequence of 2 f32 values",
       "invalid length 1, expected a sequence of 2 f32 values at line 1 column 3"},
      {"[1, 2, 3]", "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence",
       "trailing characters at line 1 column 8"},
      {"[1, 2,]", "unparsable: trailing comma at line 1 column 7", "unparsable: trailing comma at line 1 column 7",
       "trailing comma at line 1 column 7"},
      {"{\"x\": 1, \"y\": 2}", "invalid type: map, expected a sequence of 2 f32 values",
       "invalid type: map, expected a sequence of 2 f32 values",
       "invalid type: map, expected a sequence of 2 f32 values at line 1 column 0"},
  };
  for (const Case& c : cases) expect_outcomes(c, &read_f32_tuple<2>);
  // `read_f32_pair` takes the same shape as `read_f32_tuple<2>` but describes itself in other
  // words, so the two are not interchangeable where messages matter.
  EXPECT_EQ(decode(*parse("[1]"), &read_f32_pair).error().message(), "invalid length 1, expected a tuple of size 2");

  // Mixed element readers.
  const auto pair = tuple("a tuple of size 2", &read_f32_tuple<2>, &read_text);
  // Each element goes to the reader at its own place: `[1, 2]` to the pair of floats, `"x"` to the
  // text reader.
  auto read = decode_text(R"([[1, 2], "x"])", pair);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(std::get<1>(*read), "x");
  // The inner array is complete, so the count is that of the outer one, and the position is its
  // closing bracket at column 8.
  expect_outcomes({R"([[1, 2]])", "invalid length 1, expected a tuple of size 2",
                   "invalid length 1, expected a tuple of size 2",
                   "invalid length 1, expected a tuple of size 2 at line 1 column 8"},
                  pair);
  // A bad element is refused in the words of its own reader; the wording of the tuple is used only
  // for a wrong length or type of the whole.
  expect_outcomes({R"([[1, 2], 3])", "invalid type: integer `3`, expected a string",
                   "invalid type: integer `3`, expected a string",
                   "invalid type: integer `3`, expected a string at line 1 column 10"},
                  pair);
}

TEST(Lists, ReadInOrderAndStopAtTheFirstFault) {
  const auto numbers = list(&read_u32);
  auto read = decode_text("[3, 1, 2]", numbers);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<std::uint32_t>{3, 1, 2}));
  // The `-1` would be refused as well, but reading ends at `"x"`, whose closing quote is at column
  // 7.
  expect_outcomes({"[1, \"x\", -1]", "invalid type: string \"x\", expected u32",
                   "invalid type: string \"x\", expected u32",
                   "invalid type: string \"x\", expected u32 at line 1 column 7"},
                  numbers);
  // An empty object is not taken for an empty list.
  expect_outcomes({"{}", "invalid type: map, expected a sequence", "invalid type: map, expected a sequence",
                   "invalid type: map, expected a sequence at line 1 column 0"},
                  numbers);

  // A map takes any names, and a repeated one overwrites the earlier value even when read from
  // text: `b` is first 1, then 3, which leaves two entries. A `Record` refuses the same repetition
  // of its own members in text.
  const auto texts = map(&read_text);
  auto named = decode_text(R"({"b": "1", "a": "2", "b": "3"})", texts);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->size(), 2u);
  EXPECT_EQ(named->at("b"), "3");
  // The message does not name the member; only the position in text, column 10 after the `5`,
  // points to it.
  expect_outcomes({"{\"from\": 5}", "invalid type: integer `5`, expected a string",
                   "invalid type: integer `5`, expected a string",
                   "invalid type: integer `5`, expected a string at line 1 column 10"},
                  texts);
  expect_outcomes({"null", "invalid type: unit value, expected a map", "invalid type: unit value, expected a map",
                   "invalid type: unit value, expected a map at line 1 column 4"},
                  texts);
}

struct Code {
  std::string text;
};
// An error type of its own, unrelated to the `Error` of the readers, to show that what
// `parsed_text` passes on is the result of `message()`.
struct CodeError {
  std::string text;
  std::string message() const { return fmt::format("code `{}` does not start with `b3-`", text); }
};
// Accepts `b3-ab` and refuses `ab`. Both results copy the text into a string, because a view
// handed out by a source lasts only until the next call on that source.
std::expected<Code, CodeError> parse_code(std::string_view text) {
  if (!text.starts_with("b3-")) return std::unexpected(CodeError{std::string(text)});
  return Code{std::string(text)};
}

TEST(ScalarReaders, ParsedTextPassesTheParsersMessageOn) {
  // The wrappers nest: `optional` deals with null first, so `parse_code` is not asked about it.
  const auto code = optional(parsed_text(&parse_code));
  EXPECT_EQ(decode_text("null", code)->has_value(), false);
  EXPECT_EQ((*decode(*parse("\"b3-ab\""), code))->text, "b3-ab");
  // The message arrives without any prefix, unlike that of the UUID reader, and gains only the
  // position in text.
  expect_outcomes({"\"ab\"", "code `ab` does not start with `b3-`", "code `ab` does not start with `b3-`",
                   "code `ab` does not start with `b3-` at line 1 column 4"},
                  code);
  // A number is refused as not being a string, in the words of the text reader, and `parse_code`
  // has no say in it.
  expect_outcomes({"7", "invalid type: integer `7`, expected a string", "invalid type: integer `7`, expected a string",
                   "invalid type: integer `7`, expected a string at line 1 column 1"},
                  code);
}

struct Triple {
  float a = 0;
  float b = 0;
  float c = 0;
};

TEST(Record, LeftoverArrayElementsAreRefusedByEachInputInItsOwnWords) {
  // The order of the member list matters: in array form the first element belongs to `a`, the
  // second to `b` and the third to `c`.
  const Record<Triple> triple{"Triple", {required("a", &Triple::a), required("b", &Triple::b), required("c", &Triple::c)}};
  // As with tuples, the tree and the buffer report the full count of 4, but the buffer also says
  // how many were wanted. Text reports the first surplus element, the `4` at column 8, and does
  // not count further.
  expect_outcomes({"[1,2,3,4]", "invalid length 4, expected fewer elements in array",
                   "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 8"},
                  triple);
  // The comma after the last element is told apart from a surplus element: the column is the same
  // as above, but here a closing bracket follows.
  expect_outcomes({"[1,2,3,]", "unparsable: trailing comma at line 1 column 8",
                   "unparsable: trailing comma at line 1 column 8", "trailing comma at line 1 column 8"},
                  triple);
  expect_outcomes({"[1,2]", "invalid length 2, expected struct Triple with 3 elements",
                   "invalid length 2, expected struct Triple with 3 elements",
                   "invalid length 2, expected struct Triple with 3 elements at line 1 column 5"},
                  triple);
  // Whole numbers are fine for float fields, and the sign is kept.
  auto read = decode_text("[1, 2.5, -3]", triple);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->b, 2.5f);
  EXPECT_EQ(read->c, -3.0f);
}

struct Pair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

TEST(Record, ObjectFormFaultsComeInInputOrder) {
  const Record<Pair> pair{"Pair", {required("a", &Pair::a), required("b", &Pair::b)}};
  // The columns show when each fault is found. A repeated name is refused right after the name, at
  // column 12, before its value is read; an absent member only at the closing brace, at column 8.
  // Unknown members are skipped and may even repeat, as `zz` does, but their values must still be
  // well formed, which is why `[1,}` fails. When both members are absent, the first in the
  // record's list is named.
  const Case cases[] = {
      // A value tree visits members in byte order, text in written order.
      {R"({"b": "x", "a": "y"})", "invalid type: string \"y\", expected u32",
       "invalid type: string \"x\", expected u32", "invalid type: string \"x\", expected u32 at line 1 column 9"},
      // Reading is one pass: a fault met before a later syntax fault wins.
      {R"({"a": "x", "b": [1,})", "unparsable: expected value at line 1 column 20",
       "unparsable: expected value at line 1 column 20", "invalid type: string \"x\", expected u32 at line 1 column 9"},
      // A faulty member is reported before an absent one.
      {R"({"b": -1})", "invalid value: integer `-1`, expected u32", "invalid value: integer `-1`, expected u32",
       "invalid value: integer `-1`, expected u32 at line 1 column 8"},
      {R"({"a": 1})", "missing field `b`", "missing field `b`", "missing field `b` at line 1 column 8"},
      {R"({})", "missing field `a`", "missing field `a`", "missing field `a` at line 1 column 2"},
      // A repeated name: the tree keeps the last value, text refuses it.
      {R"({"a": 1, "a": 2, "b": 3})", "ok", "duplicate field `a`", "duplicate field `a` at line 1 column 12"},
      {R"({"a": 1, "b": 2, "zz": {"deep": [1, {"x": null}]}, "zz": 1})", "ok", "ok", "ok"},
      {R"({"a": 1, "b": 2, "zz": [1,})", "unparsable: expected value at line 1 column 27",
       "unparsable: expected value at line 1 column 27", "expected value at line 1 column 27"},
      {R"("ab")", "invalid type: string \"ab\", expected struct Pair", "invalid type: string \"ab\", expected struct Pair",
       "invalid type: string \"ab\", expected struct Pair at line 1 column 4"},
      {R"(null)", "invalid type: unit value, expected struct Pair", "invalid type: unit value, expected struct Pair",
       "invalid type: unit value, expected struct Pair at line 1 column 4"},
  };
  for (const Case& c : cases) expect_outcomes(c, pair);
}

struct Theme {
  std::uint32_t version = 0;
  std::string name;
  std::vector<std::string> styles;
};

TEST(Record, RefusingUnknownMembersNamesTheRecordsMembers) {
  // The order of this list is also the order in which the names appear in the refusal, and the
  // order in which absent members are looked for.
  const Record<Theme> theme{
      "Theme",
      {required("version", &Theme::version), required("name", &Theme::name), required("styles", &Theme::styles)},
      {.deny_unknown = true}};
  // The unknown name is refused at column 49, right after `"extra"`, without reading its value. In
  // the second row `styles` is absent too, but `version` comes first in the list and is the one
  // reported. Array form has no names, so `deny_unknown` does not affect it.
  const Case cases[] = {
      {R"({"version": 1, "name": "n", "styles": [], "extra": 1})",
       "unknown field `extra`, expected one of `version`, `name`, `styles`",
       "unknown field `extra`, expected one of `version`, `name`, `styles`",
       "unknown field `extra`, expected one of `version`, `name`, `styles` at line 1 column 49"},
      {R"({"name": "n"})", "missing field `version`", "missing field `version`",
       "missing field `version` at line 1 column 13"},
      {R"([1, "n", []])", "ok", "ok", "ok"},
      {R"([1, "n"])", "invalid length 2, expected struct Theme with 3 elements",
       "invalid length 2, expected struct Theme with 3 elements",
       "invalid length 2, expected struct Theme with 3 elements at line 1 column 8"},
  };
  for (const Case& c : cases) expect_outcomes(c, theme);

  struct Two {
    std::string name;
    std::string value;
  };
  // With exactly two members the names are joined by `or` instead of following `one of`. The
  // record's name is free text and need not match the C++ type.
  const Record<Two> two{"ThemeStyle", {required("name", &Two::name), required("value", &Two::value)},
                        {.deny_unknown = true}};
  // Both members are absent here, yet the unknown one is reported, because it is met while the
  // object is still being read.
  EXPECT_EQ(decode(*parse(R"({"x": 1})"), two).error().message(), "unknown field `x`, expected `name` or `value`");

  // A record without members refuses every member and every element.
  struct None {};
  const Record<None> none{"None", {}, {.deny_unknown = true}};
  // Empty input is complete for such a record in either form.
  EXPECT_TRUE(decode(*parse("{}"), none).has_value());
  EXPECT_TRUE(decode(*parse("[]"), none).has_value());
  EXPECT_EQ(decode(*parse(R"({"verbose": true})"), none).error().message(),
            "unknown field `verbose`, there are no fields");
  // Column 10 is the end of the name `"verbose"`; the value after it plays no part.
  EXPECT_EQ(decode_text(R"({"verbose": true})", none).error().message(),
            "unknown field `verbose`, there are no fields at line 1 column 10");
  EXPECT_EQ(decode(*parse("[1]"), none).error().message(), "invalid length 1, expected fewer elements in array");
}

// `opacity` starts at 1 and not at zero, so a test can tell the struct's own initial value from a
// zeroed one.
struct Node {
  std::string id;
  bool mask = false;
  std::optional<std::string> parent;
  float opacity = 1.0f;
};

TEST(Record, AbsentMembersTakeDefaultsOrNothingAndNullIsTakenOnlyByOptionalOnes) {
  // The three kinds differ on absence and on null. A `required` member must be present, a
  // `defaulted` one keeps the struct's initial value when absent but refuses null, and an
  // `optional` one takes both absence and null as nothing.
  const Record<Node> node{"Node",
                          {required("id", &Node::id), defaulted("mask", &Node::mask), optional("parent", &Node::parent),
                           defaulted("opacity", &Node::opacity)}};
  // `comment` is unknown but skipped, since this record does not set `deny_unknown`.
  auto read = decode(*parse(R"({"id": "a", "comment": [1, 2]})"), node);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_FALSE(read->mask);
  EXPECT_EQ(read->parent, std::nullopt);
  EXPECT_EQ(read->opacity, 1.0f);
  EXPECT_EQ(decode(*parse(R"({"id": "a", "parent": null})"), node)->parent, std::nullopt);
  EXPECT_EQ(decode(*parse(R"({"id": "a", "parent": "p"})"), node)->parent, std::optional<std::string>("p"));

  // The reported length is the place of the member that could not be filled, not the number of
  // elements. For `["a"]` the absent `mask` falls back to its default, then `parent` at place 2
  // finds no element, so the message says 2 although the array holds one.
  const Case cases[] = {
      {R"({"id": "a", "mask": null})", "invalid type: unit value, expected a boolean",
       "invalid type: unit value, expected a boolean",
       "invalid type: unit value, expected a boolean at line 1 column 24"},
      // Array form: a defaulted member may be cut off, an optional one needs
      // its element (null is fine).
      {R"(["a"])", "invalid length 2, expected struct Node with 4 elements",
       "invalid length 2, expected struct Node with 4 elements",
       "invalid length 2, expected struct Node with 4 elements at line 1 column 5"},
      {R"(["a", true, null])", "ok", "ok", "ok"},
      {R"([])", "invalid length 0, expected struct Node with 4 elements",
       "invalid length 0, expected struct Node with 4 elements",
       "invalid length 0, expected struct Node with 4 elements at line 1 column 2"},
  };
  for (const Case& c : cases) expect_outcomes(c, node);
}

TEST(Record, TheNullWordIsTheReaderFamilysAndTextAlwaysSaysUnitValue) {
  // The option changes only how a refused null is described; null is still refused for a required
  // member.
  const Record<Pair> pair{"Pair", {required("a", &Pair::a), required("b", &Pair::b)}, {.null_word = NullWord::Null}};
  // Text keeps `unit value` because `Source::null_word` ignores the word that was set when the
  // origin is text.
  const Case c{R"({"a": null, "b": 1})", "invalid type: null, expected u32", "invalid type: null, expected u32",
               "invalid type: unit value, expected u32 at line 1 column 10"};
  expect_outcomes(c, pair);
  // A plain reader takes the word of the caller's family.
  EXPECT_EQ(decode(*parse("null"), &read_f32, NullWord::Null).error().message(), "invalid type: null, expected f32");
}

TEST(Record, ChecksRunAfterAllMembersAndAreLocatedAfterTheObject) {
  // The fourth argument is a check over the whole record, for rules that span several members and
  // so cannot live in the reader of one.
  const Record<Pair> ordered{"Pair",
                             {required("a", &Pair::a), required("b", &Pair::b)},
                             {},
                             [](Pair& p) -> Status {
                               // Equal values pass; an empty `Status` means success.
                               if (p.a <= p.b) return {};
                               return std::unexpected(Error::custom("a must not exceed b"));
                             }};
  // The closing brace is at column 16 and a blank follows it, so the row also shows that the error
  // is located before trailing white space is skipped.
  expect_outcomes({R"({"a": 2, "b": 1} )", "a must not exceed b", "a must not exceed b",
                   "a must not exceed b at line 1 column 16"},
                  ordered);
  expect_outcomes({R"([1, 2])", "ok", "ok", "ok"}, ordered);
}

struct Outer {
  Pair inner;
  std::uint32_t after = 0;
};

TEST(Record, NestedRecordsReportTheInnerFault) {
  const Record<Pair> pair{"Pair", {required("a", &Pair::a), required("b", &Pair::b)}};
  // The third argument names the reader for a member, here another record; `after` has none and is
  // read by the reader for its type.
  const Record<Outer> outer{"Outer", {required("inner", &Outer::inner, pair), required("after", &Outer::after)}};
  // The position is that of the inner closing brace, column 18. `locate` leaves an error alone
  // once it has a position, so the outer record does not move it.
  expect_outcomes({R"({"inner": {"a": 1}, "after": 2})", "missing field `b`", "missing field `b`",
                   "missing field `b` at line 1 column 18"},
                  outer);
  // Each level chooses its form separately: an inner array inside an outer object is read
  // normally, and the fault comes from the member after it.
  expect_outcomes({R"({"inner": [1, 2], "after": 2.5})", "invalid type: floating point `2.5`, expected u32",
                   "invalid type: floating point `2.5`, expected u32",
                   "invalid type: floating point `2.5`, expected u32 at line 1 column 30"},
                  outer);
}

// Members find their fields by place, whatever their type and wherever the
// record's layout puts them: after padding, past a base's fields, and in a
// base reached through the derived record.
struct Base {
  // One byte followed by a string leaves padding between the two fields.
  std::uint8_t flag = 0;
  std::string label;
};
// `small` sits between wider fields for the same reason, and the fields of `Base` come before
// those declared here.
struct Derived : Base {
  double weight = 0;
  std::uint8_t small = 0;
  std::vector<float> values;
  std::optional<std::string> note;
};

TEST(Record, EachMemberReadsIntoItsOwnField) {
  // A pointer to an inherited field has the type of a member of `Base`, even when it is written
  // through `Derived`. The casts turn it into a member of `Derived`, the type this record is for.
  const Record<Derived> derived{"Derived",
                                {required("flag", static_cast<std::uint8_t Derived::*>(&Base::flag)),
                                 required("label", static_cast<std::string Derived::*>(&Base::label)),
                                 required("weight", &Derived::weight), required("small", &Derived::small),
                                 required("values", &Derived::values), optional("note", &Derived::note)}};
  // The object names its members in reverse and the array follows the record's list, yet both must
  // fill the same fields with the same values.
  for (const char* text : {R"({"note": "n", "values": [1.5, 2], "small": 7, "weight": 0.25, "label": "l", "flag": 3})",
                           R"([3, "l", 0.25, 7, [1.5, 2], "n"])"}) {
    SCOPED_TRACE(text);
    auto read = decode(*parse(text), derived);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(read->flag, 3);
    EXPECT_EQ(read->label, "l");
    // 0.25 and the list values 1.5 and 2 are exact in binary, so plain equality is enough.
    EXPECT_EQ(read->weight, 0.25);
    EXPECT_EQ(read->small, 7);
    EXPECT_EQ(read->values, (std::vector<float>{1.5f, 2.0f}));
    EXPECT_EQ(read->note, std::optional<std::string>("n"));
  }
}

TEST(ScalarReaders, SignedIntegersAndDoubles) {
  // Hides the three-outcome `Case` within this test: the two columns are the results of the i64
  // and the f64 reader for the same value.
  struct Case {
    const char* text;
    const char* i64;
    const char* f64;
  };
  // 9223372036854775808 is one past the largest i64 but still fits an unsigned 64-bit integer, so
  // it has an invalid value and not an invalid type. As doubles it and its predecessor are the
  // same number, 2^63, and print alike. The printed result for `2.0` is `2`, although messages
  // write the fraction.
  const Case cases[] = {
      {"-9223372036854775808", "-9223372036854775808", "-9223372036854776000"},
      {"9223372036854775807", "9223372036854775807", "9223372036854776000"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64", "9223372036854776000"},
      {"2.0", "invalid type: floating point `2.0`, expected i64", "2"},
      {"0.5", "invalid type: floating point `0.5`, expected i64", "0.5"},
      {"null", "invalid type: unit value, expected i64", "invalid type: unit value, expected f64"},
      {R"("1")", "invalid type: string \"1\", expected i64", "invalid type: string \"1\", expected f64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = *parse(c.text);
    auto whole = decode(value, &read_i64);
    // Successes and refusals are both turned into text, so that one column can hold either.
    EXPECT_EQ(whole ? fmt::format("{}", *whole) : whole.error().message(), c.i64);
    auto real = decode(value, &read_f64);
    EXPECT_EQ(real ? base::display_f64(*real) : real.error().message(), c.f64);
  }
}

}  // namespace
}  // namespace florn::json
