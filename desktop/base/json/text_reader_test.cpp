#include "base/json/text_reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <latch>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/internal/tree_blocks.hpp"
#include "base/json/writer.hpp"

namespace florn::json {
namespace FLORN_UNIT {

std::string failure(std::string_view text) {
  auto value = parse(text);
  if (value) return "no fault";
  return value.error().message();
}

TEST(TextReader, SyntaxFaultsCarryTheirPosition) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\": 1 \"b\": 2}", "expected `,` or `}` at line 1 column 9"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru e", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\": 1,}", "trailing comma at line 1 column 9"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      // A bad hex digit is refused just past itself, never past the string.
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\uG000\"", "invalid escape at line 1 column 4"},
      {"[\"\\u12\"]", "invalid escape at line 1 column 7"},
      {"\"\\ud800\\u00g0\"", "invalid escape at line 1 column 12"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n  x", "trailing characters at line 3 column 3"},
      {"[\n  1,\n  ]", "trailing comma at line 3 column 3"},
      {"{\n\"a\": tru\n}", "expected ident at line 3 column 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(c.text), c.message);
  }
}

TEST(TextReader, NumbersKeepTheKindTheyWereWrittenAs) {
  struct Case {
    std::string text;
    Value value;
  };
  const Case cases[] = {
      {"0", Value::unsigned_integer(0)},
      {"18446744073709551615", Value::unsigned_integer(UINT64_MAX)},
      {"18446744073709551616", Value::floating(18446744073709551616.0)},
      {"-1", Value::integer(-1)},
      {"-9223372036854775808", Value::integer(INT64_MIN)},
      {"-9223372036854775809", Value::floating(-9223372036854775809.0)},
      {"-0", Value::floating(-0.0)},
      {"2.0", Value::floating(2.0)},
      {"1e2", Value::floating(100.0)},
      {"1E+2", Value::floating(100.0)},
      {"0.1", Value::floating(0.1)},
      {"1e-400", Value::floating(0.0)},
      {"-1e-400", Value::floating(-0.0)},
      {"0e999999999", Value::floating(0.0)},
      {"1.7976931348623157e308", Value::floating(1.7976931348623157e308)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = parse(c.text);
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(value->kind(), c.value.kind());
    EXPECT_EQ(*value, c.value);
    if (c.value.kind() == Value::Kind::Double) {
      EXPECT_EQ(std::signbit(value->as_double()), std::signbit(c.value.as_double()));
    }
  }
  EXPECT_NE(*parse("1"), *parse("1.0"));
}

TEST(TextReader, StringsDecodeEscapes) {
  auto value = parse(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")");
  ASSERT_TRUE(value) << value.error().message();
  EXPECT_EQ(value->as_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(parse("\"\xC3\xA9\"")->as_string(), "\xC3\xA9");
}

TEST(TextReader, ObjectsSortTheirMembersAndKeepTheLastOfARepeatedName) {
  auto value = parse(R"({"b": 1, "a": 2, "B": 3, "_": 4, "b": 5})");
  ASSERT_TRUE(value) << value.error().message();
  const Value::Object& members = value->as_object();
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].name, "B");
  EXPECT_EQ(members[1].name, "_");
  EXPECT_EQ(members[2].name, "a");
  EXPECT_EQ(members[3].name, "b");
  EXPECT_EQ(members[3].value, Value::unsigned_integer(5));

  // Names too long to lie in a value, one of them repeated, in an object
  // inside an array so that the members are moved twice.
  const std::string longer(40, 'n');
  auto nested = parse(R"([{")" + longer + R"(z": 1, ")" + longer + R"(a": 2, ")" + longer + R"(z": 3}])");
  ASSERT_TRUE(nested) << nested.error().message();
  EXPECT_EQ(*nested, Value::array({Value::object({{longer + "a", Value::unsigned_integer(2)},
                                                  {longer + "z", Value::unsigned_integer(3)}})}));
}

// Lookups on objects read out of order, of sizes around the one past
// which a lookup searches by halves: each name finds its value (of a
// repeated name the last), an absent name nothing, whether the object was
// looked up first, walked first or copied first; and what a lookup found
// stays where it was once the members are walked in order.
TEST(TextReader, LookupsOnObjectsReadOutOfOrderFindWhatTheOrderedObjectHolds) {
  const std::size_t limit = Value::kLinearFind;
  struct Case {
    std::size_t names;
    bool repeat;  // the second name given again, last, with another value
  };
  const Case cases[] = {{1, false}, {2, false}, {2, true},          {limit - 1, true}, {limit, false},
                        {limit, true}, {limit + 1, false}, {limit + 1, true}, {40, true}};
  enum class First { Lookup, Walk, Copy };
  for (const Case& c : cases) {
    for (const First first : {First::Lookup, First::Walk, First::Copy}) {
      SCOPED_TRACE(testing::Message() << c.names << " names, repeat " << c.repeat << ", first " << int(first));
      // Names "n00" … in falling order, so that no two neighbours are in order.
      std::vector<std::string> names;
      for (std::size_t i = c.names; i > 0; --i) names.push_back("n" + std::to_string(100 + i).substr(1));
      std::string text = "{";
      std::map<std::string, std::uint64_t> expected;
      for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i > 0 ? ",\"" : "\"") + names[i] + "\":" + std::to_string(i);
        expected[names[i]] = i;
      }
      if (c.repeat) {
        const std::string& again = names[names.size() > 1 ? 1 : 0];
        text += ",\"" + again + "\":999";
        expected[again] = 999;
      }
      text += "}";
      Value::Object ordered;
      for (const auto& [name, number] : expected) ordered.push_back({name, Value::unsigned_integer(number)});

      auto value = parse(text);
      ASSERT_TRUE(value) << value.error().message();
      const Value& object = *value;
      const Value* found_first = nullptr;
      if (first == First::Lookup) found_first = object.find(names.front());
      if (first == First::Walk) {
        EXPECT_EQ(object.as_object(), ordered);
      } else if (first == First::Copy) {
        EXPECT_EQ(Value(object).as_object(), ordered);
      }
      for (const auto& [name, number] : expected) {
        const Value* found = object.find(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, Value::unsigned_integer(number)) << name;
      }
      for (const char* absent : {"", "n", "n000", "n0", "m", "o", "n99x", "n01 "}) {
        EXPECT_EQ(object.find(absent), nullptr) << absent;
      }
      EXPECT_EQ(object.as_object(), ordered);
      if (found_first != nullptr) {
        EXPECT_EQ(found_first, object.find(names.front()));
        EXPECT_EQ(*found_first, Value::unsigned_integer(expected[names.front()]));
      }
      EXPECT_EQ(to_text(object), to_text(Value::object(ordered)));
    }
  }
}

// One tree read from a large text, its objects out of order and some with
// repeated names holding long strings and containers, looked at from
// several threads at once, each its own way: all see the same ordered
// tree, and dropped, it gives back its blocks.
TEST(TextReader, ObjectsReadOutOfOrderAreSortedOnceWhenSeveralThreadsLookAtThem) {
  const std::size_t before = internal::tree_blocks_alive();
  std::string text = "[";
  const std::string long_text(40, 'x');
  for (int i = 0; i < 3000; ++i) {
    text += i > 0 ? ",{" : "{";
    text += R"("zeta":)" + std::to_string(i) + R"(,"beta":")" + long_text + R"(","alpha":[1,{"y":2,"x":3}],)";
    text += R"("beta":{"late":")" + long_text + R"(","early":null},"m)" + std::to_string(i % 13) + R"(":true})";
  }
  text += "]";
  ASSERT_GE(text.size(), internal::OwnBlocks::kFromBytes);
  const std::string expected = to_text(*parse(text));
  {
    auto read = parse(text);
    ASSERT_TRUE(read) << read.error().message();
    const Value& tree = *read;
    constexpr int kThreads = 4;
    std::vector<std::string> written(kThreads);
    std::vector<int> lookups_right(kThreads, 0);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        const Value::Array& objects = tree.as_array();
        const std::size_t count = objects.size();
        for (std::size_t k = 0; k < count; ++k) {
          // Two threads from each end, one of each pair by lookups first.
          const Value& object = objects[t % 2 == 0 ? k : count - 1 - k];
          if (t < 2) {
            const Value* beta = object.find("beta");
            if (beta != nullptr && beta->find("early") != nullptr && beta->find("late") != nullptr) {
              ++lookups_right[t];
            }
          } else {
            const Value copy = object;
            if (copy.as_object().size() == 4 && copy.as_object()[1].name == "beta") ++lookups_right[t];
          }
        }
        written[t] = to_text(tree);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(written[t], expected) << t;
      EXPECT_EQ(lookups_right[t], 3000) << t;
    }
  }
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

// Names of every length that share long starts, with bytes from 0x80 up
// and escaped NULs, sort as std::string orders them, in objects seen for
// the first time and again.
TEST(TextReader, NamesSortByteForByteWhateverTheirLengthAndSharedStart) {
  const std::string pieces[] = {"profile_", "a", "b", "\u0000", "\u00e9", "\u00ff", "_", "Z", "profile_image_"};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text = "{";
    std::map<std::string, std::uint64_t> expected;
    const std::size_t count = 1 + random() % 12;
    for (std::size_t k = 0; k < count; ++k) {
      std::string name;
      for (std::size_t p = random() % 7; p > 0; --p) name += pieces[random() % std::size(pieces)];
      text += (k > 0 ? ",\"" : "\"") + name + "\":" + std::to_string(k);
      // Of a repeated name the last.
      expected[std::string(parse("\"" + name + "\"")->as_string())] = k;
    }
    text += "}";
    Value::Object members;
    for (const auto& [name, number] : expected) members.push_back({name, Value::unsigned_integer(number)});
    // Twice, the second time as a shape met before.
    for (int again = 0; again < 2; ++again) {
      auto value = parse(text);
      ASSERT_TRUE(value) << value.error().message();
      ASSERT_EQ(value->as_object(), members) << text;
    }
  }
}

// Strings with escapes are decoded a block of the text at a time: escapes,
// raw UTF-8 and faults read alike wherever the blocks fall, the string's
// end close to the text's end included.
TEST(TextReader, EscapedStringsReadAlikeWhereverTheirBlocksFall) {
  struct Piece {
    std::string text;
    std::string decoded;
  };
  const Piece pieces[] = {{R"(\u00e9)", "\xC3\xA9"},   {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
                          {R"(\n)", "\n"},             {R"(\")", "\""},
                          {R"(\\)", "\\"},           {"\xE3\x81\x82", "\xE3\x81\x82"},
                          {"plain text.", "plain text."}};
  for (std::size_t lead = 0; lead < 40; ++lead) {
    for (std::size_t first = 0; first < std::size(pieces); ++first) {
      std::string text = "\"" + std::string(lead, 'a');
      std::string decoded(lead, 'a');
      for (std::size_t i = 0; i < 6; ++i) {
        const Piece& piece = pieces[(first + i * 3) % std::size(pieces)];
        text += piece.text;
        decoded += piece.decoded;
      }
      text += '"';
      for (const std::string& whole : {text, "[" + text + ", 1]   ", "{" + text + ": " + text + "}"}) {
        auto value = parse(whole);
        ASSERT_TRUE(value) << whole << ": " << value.error().message();
        const Value expected = whole[0] == '"'   ? Value::string(decoded)
                               : whole[0] == '[' ? Value::array({Value::string(decoded), Value::unsigned_integer(1)})
                                                 : Value::object({{decoded, Value::string(decoded)}});
        EXPECT_EQ(*value, expected) << whole;
      }
      // A stray continuation byte, a truncated character, a control
      // character and a bad escape after the escapes, at the text's end and
      // a block before it.
      const std::string body = text.substr(0, text.size() - 1);
      auto at = [&](std::size_t column) { return " at line 1 column " + std::to_string(body.size() + column); };
      for (const std::string after : {"", "                    "}) {
        EXPECT_EQ(failure(body + "\x80\"" + after), "invalid unicode code point" + at(2));
        EXPECT_EQ(failure(body + "\xE3\x81\\n\"" + after), "invalid unicode code point" + at(5));
        EXPECT_EQ(failure(body + "\x01\"" + after),
                  "control character (\\u0000-\\u001F) found while parsing a string" + at(1));
        EXPECT_EQ(failure(body + "\\q\"" + after), "invalid escape" + at(2));
      }
      EXPECT_EQ(failure(body), "EOF while parsing a string" + at(0));
    }
  }
}

// Malformed UTF-8 in a string is refused once the string has closed, at the
// position just after its closing quote, wherever the sequence lies in the
// scanner's blocks of sixteen or thirty-two bytes (at every offset within
// one and across the boundaries); a fault the string meets later (a control character, a
// bad escape, the text's end) is reported instead. The same in a name, in
// an array beside other strings, after escapes and on a later line, and
// alike for the tree, buffered content and a skip.
TEST(TextReader, MalformedUtf8IsRefusedAfterItsStringWhereverItsBlockFalls) {
  const std::string malformed[] = {
      "\xC0\xAF",          "\xC1\xBF",          // overlong, two bytes
      "\xE0\x80\xAF",      "\xE0\x9F\xBF",      // overlong, three bytes
      "\xF0\x80\x80\xAF",  "\xF0\x8F\xBF\xBF",  // overlong, four bytes
      "\xED\xA0\x80",      "\xED\xBF\xBF",      // surrogates
      "\xF4\x90\x80\x80",  "\xF7\xBF\xBF\xBF",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80", "\xFE", "\xFF",  // no lead byte of any length
      "\x80",              "\xBF\xBF",          // continuation bytes alone
      "\xC3",              "\xE2\x82",          "\xF0\x9F\x98",  // truncated
      "\xC3\xA9\xA9",      "\xE2\x28\xA1",      "\xF0\x9F\x98\x28",  // a continuation too many, one missing
  };
  // Around each sequence: a valid character of every length, so that the
  // check meets good sequences beside the bad one.
  const std::string after[] = {"", "\xC3\xA9", "\xF0\x9F\x98\x80", "0123456789abcdefghij"};
  struct Context {
    std::string before;  // up to the string's opening quote
    std::string behind;  // after its closing quote
  };
  const Context contexts[] = {
      {"", ""},
      {"{", ": 1}"},
      {"[\"ab\\u00e9\", \"\xE2\x82\xAC\", ", "]"},
      {"{\n  \"k\": \"\\n\",\n  \"v\": ", "\n}"},
  };
  auto position = [](std::string_view text) {
    const std::size_t line_start = text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n') + 1;
    const auto lines = std::count(text.begin(), text.end(), '\n');
    return " at line " + std::to_string(1 + lines) + " column " + std::to_string(text.size() - line_start);
  };
  // Up to thirty-five bytes before it put the sequence at every offset of
  // the first block and across its end.
  for (const std::string& bad : malformed) {
    for (std::size_t lead = 0; lead < 36; ++lead) {
      for (const std::string& tail : after) {
        for (const bool escaped : {false, true}) {
          // An escape before the sequence sends the string down the road of
          // decoded strings.
          const std::string body = (escaped ? std::string("\\t") : std::string()) + std::string(lead, 'a') + bad + tail;
          SCOPED_TRACE(testing::PrintToString(body));
          for (const Context& context : contexts) {
            const std::string text = context.before + "\"" + body + "\"" + context.behind;
            const std::string expected = "invalid unicode code point" + position(context.before + "\"" + body + "\"");
            EXPECT_EQ(failure(text), expected);
            auto buffered = parse_buffered(text);
            ASSERT_FALSE(buffered);
            EXPECT_EQ(buffered.error().message(), expected);
            TextReader skipper(text);
            auto skipped = skipper.skip_value();
            ASSERT_FALSE(skipped);
            EXPECT_EQ(skipped.error().message(), expected);
          }
          // Faults later in the string come first.
          const std::string open = "\"" + body;
          EXPECT_EQ(failure(open + "\x01\""),
                    "control character (\\u0000-\\u001F) found while parsing a string" + position(open + "\x01"));
          EXPECT_EQ(failure(open + "\\q\""), "invalid escape" + position(open + "\\q"));
          EXPECT_EQ(failure(open + "\\ud800\""), "unexpected end of hex escape" + position(open + "\\ud800\""));
          EXPECT_EQ(failure(open), "EOF while parsing a string" + position(open));
          // An escape after the sequence does not hide it.
          EXPECT_EQ(failure(open + "\\n" + tail + "\""), "invalid unicode code point" + position(open + "\\n" + tail + "\""));
        }
      }
    }
  }
}

// Well-formed UTF-8 of every length reads back byte for byte at every
// offset within a block and across the boundaries, the extremes of each
// length included, alone and beside escapes.
TEST(TextReader, WellFormedUtf8ReadsBackWhereverItsBlockFalls) {
  const std::string characters[] = {
      "\x7F",         "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",     "\xED\x9F\xBF",
      "\xEE\x80\x80", "\xEF\xBF\xBF",     "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xE3\x81\x82\xE4\xB8\x80",
  };
  for (const std::string& character : characters) {
    for (std::size_t lead = 0; lead < 36; ++lead) {
      for (const std::string& tail : {std::string(), std::string("z"), character, std::string(20, 'b')}) {
        const std::string plain = std::string(lead, 'a') + character + tail;
        for (const bool escaped : {false, true}) {
          const std::string written = escaped ? "\\u00e9" + plain + "\\/" : plain;
          const std::string decoded = escaped ? "\xC3\xA9" + plain + "/" : plain;
          SCOPED_TRACE(testing::PrintToString(written));
          auto value = parse("\"" + written + "\"");
          ASSERT_TRUE(value) << value.error().message();
          EXPECT_EQ(value->as_string(), decoded);
          auto object = parse("{\"" + written + "\": [\"" + written + "\"]}");
          ASSERT_TRUE(object) << object.error().message();
          EXPECT_EQ(*object, Value::object({{decoded, Value::array({Value::string(decoded)})}}));
        }
      }
    }
  }
}

// Indented text is read with the indent last seen at each depth as a guess:
// indents that change from line to line, run past a block, or hold tabs and
// carriage returns read as written. Every line starts with a number of
// several digits, so that a byte too many stepped over reads as another
// number rather than as a fault.
TEST(TextReader, IndentsOfEveryWidthReadAsWritten) {
  for (const int width : {1, 2, 4, 15, 16, 17, 31, 32, 33, 40}) {
    for (const char* after_indent : {"", "\t", " \t", "\r"}) {
      std::string text = "{\"n\": [";
      Value::Array numbers;
      for (int line = 0; line < 12; ++line) {
        if (line > 0) text += ',';
        text += '\n';
        // The indent is one longer on every other line.
        text.append(static_cast<std::size_t>(width + line % 2), ' ');
        text += after_indent;
        const auto number = static_cast<std::uint64_t>(1234 + 37 * line);
        text += std::to_string(number);
        numbers.push_back(Value::unsigned_integer(number));
      }
      text += "]}\n";
      auto value = parse(text);
      ASSERT_TRUE(value) << text << ": " << value.error().message();
      EXPECT_EQ(*value, Value::object({{"n", Value::array(std::move(numbers))}})) << text;
    }
  }
}

// Names with escapes are decoded while the objects they belong to are
// still open; inner objects decode theirs in between. After a text that
// fails inside such a name, the next text reads clean.
TEST(TextReader, EscapedNamesSurviveInnerObjectsAndFailedTexts) {
  const std::string text =
      R"({"z\u00e9": {"y\n": 1, "\u0078": {"\ud83d\ude00": 2, "w": 3}, "v": 4}, "b\u0061": 5, )"
      R"("a\"": [{"\u0071": 6}], "ba": 7, "z\u00e9!": "t\u00e9xt"})";
  const Value inner = Value::object({{"\xF0\x9F\x98\x80", Value::unsigned_integer(2)}, {"w", Value::unsigned_integer(3)}});
  const Value expected = Value::object({
      {"z\xC3\xA9", Value::object({{"y\n", Value::unsigned_integer(1)}, {"x", inner}, {"v", Value::unsigned_integer(4)}})},
      {"a\"", Value::array({Value::object({{"q", Value::unsigned_integer(6)}})})},
      {"ba", Value::unsigned_integer(7)},
      {"z\xC3\xA9!", Value::string("t\xC3\xA9xt")},
  });
  for (int round = 0; round < 2; ++round) {
    auto value = parse(text);
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(*value, expected);
    auto content = parse_buffered(text);
    ASSERT_TRUE(content) << content.error().message();
    const Value::Object& members = content->root().as_object();
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].name, "z\xC3\xA9");
    EXPECT_EQ(members[0].value.as_object()[1].name, "x");
    EXPECT_EQ(members[1].name, "ba");
    EXPECT_EQ(members[3].name, "ba");
    EXPECT_EQ(members[4].name, "z\xC3\xA9!");
    EXPECT_FALSE(parse(R"({"\u00e9\u00e9": {"\u0061": 1, "b\x": 2}})"));
    EXPECT_FALSE(parse("{\"\\u00e9\": {\"\\u0061\": \"\xC3\"}}"));
  }
}

// Records repeat their names in one order, and the reader reuses the order
// it found; names that share their first eight bytes and their lengths in
// other orders, and repeated names, must still sort as each object says.
TEST(TextReader, ObjectsOfOneShapeAndTheirLookalikesSortAsEachSays) {
  const std::string names[] = {"abcdefgh_1", "abcdefgh_2", "abcdefgh_3", "abcdefgh_10", "b", "a"};
  const std::vector<std::vector<std::size_t>> shapes = {{2, 0, 1}, {4, 5, 3}, {3, 1, 0, 2}};
  std::mt19937 random(96);
  std::string text = "[";
  Value::Array expected;
  for (int i = 0; i < 4000; ++i) {
    std::vector<std::size_t> picked;
    if (random() % 2 == 0) {
      picked = shapes[random() % shapes.size()];
    } else {
      for (std::size_t k = 0, count = 2 + random() % 4; k < count; ++k) picked.push_back(random() % std::size(names));
    }
    Value::Object members;
    text += i > 0 ? ",{" : "{";
    for (std::size_t k = 0; k < picked.size(); ++k) {
      const std::uint64_t number = static_cast<std::uint64_t>(i) * 10 + k;
      members.push_back({names[picked[k]], Value::unsigned_integer(number)});
      text += (k > 0 ? ",\"" : "\"") + names[picked[k]] + "\":" + std::to_string(number);
    }
    text += "}";
    expected.push_back(Value::object(std::move(members)));
  }
  text += "]";
  auto value = parse(text);
  ASSERT_TRUE(value) << value.error().message();
  const Value::Array& objects = value->as_array();
  ASSERT_EQ(objects.size(), expected.size());
  for (std::size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(objects[i], expected[i]) << i;
}

// A text large enough that the reader lets its scratch go, then texts with
// the object shape it had met: what the reader remembers goes with it.
TEST(TextReader, ShapesMetBeforeALargeTextAreNotTakenForKnownAfterIt) {
  const std::string record = R"({"b": 1, "a": 2})";
  std::string large = "[" + record;
  for (int i = 0; i < 5000; ++i) large += "," + record;
  large += "]";
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(parse(large));
    auto value = parse(record);
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(*value, Value::object({{"a", Value::unsigned_integer(2)}, {"b", Value::unsigned_integer(1)}}));
  }
}

TEST(TextReader, BufferedContentKeepsSourceOrderAndRepeats) {
  auto content = parse_buffered(R"({"b": 1, "a": {"d": 1, "c": 2}, "b": 3})");
  ASSERT_TRUE(content) << content.error().message();
  const Value::Object& members = content->root().as_object();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "b");
  EXPECT_EQ(members[1].name, "a");
  EXPECT_EQ(members[1].value.as_object()[0].name, "d");
  EXPECT_EQ(members[2].name, "b");
  EXPECT_EQ(content->to_value(), *parse(R"({"a": {"c": 2, "d": 1}, "b": 3})"));
}

TEST(TextReader, DepthLimitAllows127LevelsAndRefusesThe128th) {
  const std::string deep_enough = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(deep_enough));
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(failure(too_deep), "recursion limit exceeded at line 1 column 128");
  const std::string objects = "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}";
  EXPECT_EQ(failure(objects), "recursion limit exceeded at line 1 column 132");
  // The limit is a parameter.
  auto shallow = parse("[[[]]]", 2);
  ASSERT_FALSE(shallow);
  EXPECT_EQ(shallow.error().message(), "recursion limit exceeded at line 1 column 3");
}

TEST(TextReader, SkipsAndCapturesWholeValues) {
  const std::string text = R"(  {"a": [1, {"b": "x\"]"}], "c": null} , 5)";
  TextReader reader(text);
  auto captured = reader.capture_value();
  ASSERT_TRUE(captured) << captured.error().message();
  EXPECT_EQ(*captured, R"({"a": [1, {"b": "x\"]"}], "c": null})");
  // Skipping has no depth limit of its own.
  const std::string deep = std::string(500, '[') + std::string(500, ']');
  TextReader deep_reader(deep);
  EXPECT_TRUE(deep_reader.skip_value());
  EXPECT_TRUE(deep_reader.finish());

  struct Case {
    std::string text;
    std::string message;
  };
  const Case faults[] = {
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "expected value at line 1 column 4"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.text);
    TextReader fault_reader(c.text);
    auto skipped = fault_reader.skip_value();
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error().message(), c.message);
  }
}


// The reader converts most literals without the library; every double must
// still be the library's correctly rounded one, bit for bit: random digits
// of every length with powers of ten around the exact ranges, and the
// literals that stand exactly between two doubles (ties to even).
TEST(TextReader, NumbersReadAsTheLibraryConvertsThem) {
  std::mt19937_64 random(92);
  std::vector<std::string> literals;
  for (int i = 0; i < 60000; ++i) {
    const std::size_t length = 1 + random() % 21;
    std::string digits = std::to_string(1 + random() % 9);
    while (digits.size() < length) digits += static_cast<char>('0' + random() % 10);
    const std::size_t point = random() % (digits.size() + 1);
    std::string literal = random() % 2 ? "-" : "";
    if (point == 0 || point == digits.size()) {
      literal += digits;
    } else {
      literal += digits.substr(0, point) + "." + digits.substr(point);
    }
    if (random() % 3 != 0) literal += "e" + std::to_string(static_cast<int>(random() % 70) - 35);
    literals.push_back(literal);
  }
  for (std::uint64_t odd = 1; odd < 4000; odd += 2) {
    for (const int shift : {54, 56, 60, 63}) {
      const std::string tie = std::to_string((std::uint64_t{1} << shift) + (odd << (shift - 53 - 1)));
      literals.push_back(tie + ".0");
      literals.push_back(tie.substr(0, tie.size() - 1) + "." + tie.back() + "e1");
      literals.push_back("0." + tie + "e" + std::to_string(tie.size() - 5));
    }
  }
  for (const std::string& literal : literals) {
    auto value = parse(literal);
    ASSERT_TRUE(value) << literal;
    if (value->kind() != Value::Kind::Double) continue;
    double expected = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), expected);
    ASSERT_EQ(error, std::errc{}) << literal;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value->as_double()), std::bit_cast<std::uint64_t>(expected)) << literal;
  }
}

// Digits are taken several to a word: integers of every length, alone and
// inside an array (so that other bytes follow), read as the library
// converts them, and past 64 bits as the double.
TEST(TextReader, IntegersOfEveryLengthReadDigitForDigit) {
  std::mt19937_64 random(96);
  for (std::size_t length = 1; length <= 22; ++length) {
    for (int i = 0; i < 400; ++i) {
      std::string digits = std::to_string(1 + random() % 9);
      while (digits.size() < length) digits += static_cast<char>('0' + random() % 10);
      for (const bool negative : {false, true}) {
        const std::string literal = (negative ? "-" : "") + digits;
        SCOPED_TRACE(literal);
        Value expected;
        if (std::uint64_t magnitude = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec == std::errc{} &&
            (!negative || magnitude <= (std::uint64_t{1} << 63))) {
          expected = negative ? Value::integer(static_cast<std::int64_t>(0 - magnitude))
                              : Value::unsigned_integer(magnitude);
        } else {
          double converted = 0;
          ASSERT_EQ(std::from_chars(literal.data(), literal.data() + literal.size(), converted).ec, std::errc{});
          expected = Value::floating(converted);
        }
        auto alone = parse(literal);
        ASSERT_TRUE(alone) << alone.error().message();
        EXPECT_EQ(*alone, expected);
        auto listed = parse("[" + literal + "," + literal + "]");
        ASSERT_TRUE(listed) << listed.error().message();
        EXPECT_EQ(*listed, Value::array({expected, expected}));
      }
    }
  }
}

}  // namespace
}  // namespace florn::json
