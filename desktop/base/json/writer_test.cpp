/*
 * Checks the JSON writer from two sides: fixed cases compare the exact text for spliced fragments,
 * numbers, layouts and escapes, and a seeded generator then sends 500 nested values from text to
 * value and back. The fixed cases drive a Writer call by call, or go through to_text and
 * float_text, so the streaming and whole-value paths are held to the same expectations.
 * RandomValues holds one engine from which its draws come, so changing the order or number of
 * draws changes the values that follow.
 */
#include "base/json/writer.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"

namespace florn::json {
namespace FLORN_UNIT {

// The writer still places the commas around a raw fragment, but leaves its inside alone: the odd
// spacing and the order of b before a survive.
TEST(Writer, RawSplicesAValueByteForByteAmongOthers) {
  Writer writer;
  writer.begin_array();
  writer.unsigned_integer(1);
  writer.raw(R"({"b" : 1,"a":[ 2 ]})");
  writer.begin_object();
  writer.key("k");
  writer.raw("true");
  writer.end_object();
  writer.end_array();
  EXPECT_EQ(writer.text(), R"([1,{"b" : 1,"a":[ 2 ]},{"k":true}])");
}

TEST(Writer, PrintsF32ValuesWidenedToDouble) {
  struct Case {
    float value;
    std::string text;
  };
  // By default an f32 is printed with the digits of the double it widens to. 0.1f is not exactly
  // 0.1, so its text is 0.10000000149011612. JSON has no NaN or infinity, so these become null.
  const Case cases[] = {
      {0.1f, "0.10000000149011612"},
      {1.0f, "1.0"},
      {100.0f, "100.0"},
      {-0.0f, "-0.0"},
      {0.0f, "0.0"},
      {1e16f, "1.0000000272564224e16"},
      {1e10f, "10000000000.0"},
      {1e-6f, "9.999999974752427e-7"},
      {1e-4f, "0.00009999999747378752"},
      {123456789.0f, "123456792.0"},
      {-2.5f, "-2.5"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Writer writer;
    writer.f32(c.value);
    EXPECT_EQ(writer.text(), c.text);
    // A stored f32 must give the same text as a streamed one.
    EXPECT_EQ(to_text(Value::from_f32(c.value)), c.text);
  }
}

TEST(Writer, PrintsDoublesAtTheExponentThresholds) {
  struct Case {
    double value;
    std::string text;
  };
  // These pairs sit on both sides of the switch to exponent form: 9999999999999998.0 is still
  // plain while 1e16 is not, and 0.00001 is plain while 0.000009 becomes 9e-6.
  const Case cases[] = {
      {1e16, "1e16"},           {9999999999999998.0, "9999999999999998.0"},
      {0.00001, "0.00001"},     {0.000009, "9e-6"},
      {1.5e-7, "1.5e-7"},       {-1.5e300, "-1.5e300"},
      {5e-324, "5e-324"},       {0.3, "0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(float_text(c.value), c.text);
  }
}

TEST(Writer, ShortestF32PrintsTheDigitsOfTheNarrowedValue) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {0.1F, "0.1"},   {12.0F, "12.0"},     {12.5F, "12.5"},   {-0.0F, "-0.0"},
      {1e-7F, "1e-7"}, {3.4028235e38F, "3.4028235e38"},      {38.0F / 255.0F, "0.14901961"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Writer writer({.floats = FloatPolicy::ShortestF32});
    writer.f32(c.value);
    EXPECT_EQ(writer.text(), c.text);
    // float_text takes a double, so the widened value must still come out with its short f32
    // digits.
    EXPECT_EQ(float_text(static_cast<double>(c.value), FloatPolicy::ShortestF32), c.text);
  }
  // Beyond the f32 range there is no f32 to print.
  EXPECT_EQ(float_text(1e300, FloatPolicy::ShortestF32), "null");
}

TEST(Writer, PrettyPrintsWithTwoSpacesAndSortedMembers) {
  // The input order is c, a, b, which shows that the sorted output does not just repeat it. Empty
  // containers stay on one line even in the pretty layout.
  auto value = parse(R"({"c":[1,{"d":null}],"a":[],"b":{}})");
  ASSERT_TRUE(value) << value.error().message();
  EXPECT_EQ(to_text(*value, {.layout = Layout::Pretty}),
            "{\n"
            "  \"a\": [],\n"
            "  \"b\": {},\n"
            "  \"c\": [\n"
            "    1,\n"
            "    {\n"
            "      \"d\": null\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(to_text(*value), R"({"a":[],"b":{},"c":[1,{"d":null}]})");
}

TEST(Writer, StreamingKeepsTheCallersMemberOrder) {
  Writer writer({.layout = Layout::Pretty});
  writer.begin_object();
  // z comes before a on purpose: streamed members are not sorted, unlike those of a parsed value.
  writer.key("z");
  writer.integer(-3);
  writer.key("a");
  writer.begin_array();
  writer.boolean(true);
  writer.unsigned_integer(7);
  writer.end_array();
  writer.end_object();
  EXPECT_EQ(writer.text(), "{\n  \"z\": -3,\n  \"a\": [\n    true,\n    7\n  ]\n}");
}

TEST(Writer, EscapesQuotesBackslashesAndControlCharactersOnly) {
  // The NUL is appended as a char because a literal converted to std::string would end there. DEL,
  // the slash and the two UTF-8 bytes must pass through unescaped.
  const std::string text = std::string("q\"b\\\b\t\n\f\r") + '\0' + "\x1f\x7f/\xC3\xA9";
  EXPECT_EQ(to_text(Value::string(text)), "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0000\\u001f\x7f/\xC3\xA9\"");
}

// Random values of every kind, nested, with strings that need escapes.
class RandomValues {
 public:
  explicit RandomValues(std::uint32_t seed) : engine_(seed) {}

  // Kinds 6 and 7 are the containers, and they are drawn only while depth is above 0, so the
  // recursion ends: make(4) nests at most four containers around a scalar.
  Value make(int depth) {
    const int kind = pick(0, depth > 0 ? 7 : 5);
    switch (kind) {
      case 0: return Value();
      case 1: return Value::boolean(pick(0, 1) == 1);
      // About one draw in three lies within 4 of UINT64_MAX, where a detour through double or a
      // signed integer would lose the value.
      case 2: return Value::unsigned_integer(engine_() % 3 == 0 ? UINT64_MAX - engine_() % 5 : engine_() % 100000);
      // Strictly negative, from -1 down to -1000000000, so this case never overlaps the unsigned
      // one.
      case 3: return Value::integer(-1 - static_cast<std::int64_t>(engine_() % 1000000000));
      case 4: return Value::floating(random_double());
      case 5: return Value::string(random_text());
      case 6: {
        Value::Array elements;
        for (int i = pick(0, 4); i > 0; --i) elements.push_back(make(depth - 1));
        return Value::array(std::move(elements));
      }
      default: {
        Value::Object members;
        // Keys may repeat within an object. The braces evaluate left to right, so the key is drawn
        // before its value.
        for (int i = pick(0, 4); i > 0; --i) members.push_back({random_text(), make(depth - 1)});
        return Value::object(std::move(members));
      }
    }
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

  double random_double() {
    switch (pick(0, 3)) {
      case 0: return static_cast<double>(static_cast<float>(std::uniform_real_distribution<double>(-1e6, 1e6)(engine_)));
      case 1: {
        // Arbitrary bit patterns reach subnormals and extreme exponents. NaN and infinities are
        // replaced by 0.5, as they have no JSON number to come back from.
        std::uint64_t bits = (static_cast<std::uint64_t>(engine_()) << 32) | engine_();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? value : 0.5;
      }
      // Powers from 2^-70 to 2^70 cross both exponent thresholds.
      case 2: return std::ldexp(1.0 + pick(0, 1000) / 1000.0, pick(-70, 70));
      default: return pick(0, 1) ? -0.0 : static_cast<double>(pick(-5, 5));
    }
  }

  std::string random_text() {
    // The NUL piece needs the count constructor, since a plain "\0" literal would give an empty
    // string.
    static const std::string pieces[] = {"a", "Z", "\"", "\\", "\n", "\t", std::string(1, '\0'), "\x1f", "\xC3\xA9",
                                         "\xF0\x9F\x98\x80", "/", " ", "_"};
    std::string text;
    // The upper bound 12 is the last index of the 13 pieces, so it must change along with the
    // array.
    for (int i = pick(0, 5); i > 0; --i) text += pieces[pick(0, 12)];
    return text;
  }

  std::mt19937 engine_;
};

TEST(Writer, TextAndValuesRoundTrip) {
  RandomValues random(20260101);
  for (int i = 0; i < 500; ++i) {
    const Value value = random.make(4);
    for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
      const std::string text = to_text(value, {.layout = layout});
      SCOPED_TRACE(text);
      auto parsed = parse(text);
      // ASSERT leaves the test on a parse failure, before *parsed is read.
      ASSERT_TRUE(parsed) << parsed.error().message();
      EXPECT_EQ(*parsed, value);
      // Printing the parsed value again must reproduce the text exactly, which also reveals a lost
      // sign on -0.0.
      EXPECT_EQ(to_text(*parsed, {.layout = layout}), text);
    }
  }
}

}  // namespace
}  // namespace florn::json
