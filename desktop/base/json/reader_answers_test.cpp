// The text reader against its recorded answers: a few thousand valid and
// invalid texts (the fuzz seeds, cases at the edges of the grammar, the
// limits and the scanner's block boundaries, and mutations of all of them)
// with what the reader answered for each when they were recorded: the value
// written back compactly, or the error's message with its line and column,
// for `parse`, `parse_buffered` and a skip at depth 4. A faster reader must
// answer every one the same.
//
// The corpus is made by `make_corpus` below, deterministically; the answers
// live in golden/reader_answers.dat. FLORN_UPDATE_GOLDEN=1 rewrites that
// file from the reader as it is, which is only right while the reader's
// behaviour is the one to keep.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/fuzz/fuzz_driver.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/system/testing/checkout_folder.hpp"

namespace FLORN_UNIT {

using namespace florn::json;

// A file that cannot be opened reads as an empty string, as nothing here reports the failure.
// Binary mode matters because the answers file counts its fields in bytes, which a translation of
// line ends would upset.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The leading letter keeps a value and an error apart even where their texts would be equal, and
// the test counts valid texts by it.
std::string answer(const std::expected<Value, Error>& value) {
  return value ? "v" + to_text(*value) : "e" + value.error().message();
}

struct Answers {
  std::string parsed;
  std::string buffered;  // "=" when the same as `parsed`
  std::string skipped;
  bool operator==(const Answers&) const = default;
};

Answers answers_of(std::string_view text) {
  Answers out;
  out.parsed = answer(parse(text));
  auto content = parse_buffered(text);
  out.buffered = content ? "v" + to_text(content->root()) : "e" + content.error().message();
  // A full answer begins with `v` or `e`, so the mark cannot be mistaken for one.
  if (out.buffered == out.parsed) out.buffered = "=";
  TextReader skipper(text, 4);
  auto skipped = skipper.skip_value();
  // `finish` runs only after a skip that succeeded, and its error then becomes the answer. A skip
  // builds no value, so success is a bare `ok`.
  if (skipped) skipped = skipper.finish();
  out.skipped = skipped ? "ok" : skipped.error().message();
  return out;
}

// --- the corpus

std::string nested(std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

std::vector<std::string> edge_cases() {
  // Each plain literal becomes a string only up to its first zero byte. A text that must hold one
  // needs the constructor with a length, as `std::string("1\0", 2)` does.
  std::vector<std::string> cases = {
      // literals and white space
      "", " ", "\n\n  ", "null", "true", "false", " null ", "nul", "nulx", "tru", "truex", "fals", "falsey",
      "n", "t", "f", "x", "\t\r\n null \t\r\n", "null null", "\v1", "\f1", "1\x00", std::string("1\0", 2),
      // integers
      "0", "-0", "1", "-1", "00", "-00", "01", "-01", "+1", "-", "--1", "- 1", "18446744073709551615",
      "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "9223372036854775807",
      "9223372036854775808", "-18446744073709551615", "123456789012345678901234567890",
      "-123456789012345678901234567890", "1x", "1 2",
      // fractions and exponents
      "0.0", "-0.0", "-0.0e0", "0e0", "-0e-0", "1.", "1.e1", ".1", "-.1", "1.5", "-1.5", "0.1", "0.30000000000000004",
      "1e", "1e+", "1e-", "1E5", "1e+5", "1e-5", "1.5e3", "1.5E+3x", "2e308", "-2e308", "1e400", "-1e400", "1e-400",
      "-1e-400", "4.9e-324", "2.4e-324", "2.5e-324", "5e-324", "2.2250738585072011e-308",
      "2.2250738585072014e-308", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "9007199254740993", "9007199254740993.0", "90071992547409930e-1", "0.000000000000000000000000000001e30",
      "0.0000e99999", "0e99999999999999999999", "1e99999999999999999999", "1e-99999999999999999999",
      "123.456e-789", "3.14159265358979323846264338327950288", "1.0000000000000002", "0.1e1", "1.0e+2",
      "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
      "[1.5,-0,0,-0.0,1e2,1E-2,2.5e+0]", "[1,]", "[-]", "[1.]", "[1e]", "{\"a\":1.}", "{\"a\":-}",
      // strings
      "\"\"", "\"a\"", "\"a", "\"", "\"\\", "\"\\\"\"", "\"\\\\\"", "\"\\/\"", "\"\\b\\f\\n\\r\\t\"", "\"\\a\"",
      "\"\\x41\"", "\"\\u\"", "\"\\u0\"", "\"\\u004\"", "\"\\u0041\"", "\"\\u004g\"", "\"\\u00e9\"", "\"\\u00E9\"",
      "\"\\u0000\"", "\"\\u001f\"", "\"\\uffff\"", "\"\\ud800\"", "\"\\ud800x\"", "\"\\ud800\\\"", "\"\\ud800\\u\"",
      "\"\\ud800\\u0041\"", "\"\\ud800\\udc00\"", "\"\\udbff\\udfff\"", "\"\\udc00\"", "\"\\udfff\\ud800\"",
      "\"\\ud83d\\ude00\"", "\"\\ud83d\\ud83d\"", "\"\\ud83d\\n\"", "\"\\ud83d", "\"\\ud83d\\", "\"\\ud83d\\ude0\"",
      "\"\\ud83d\\ude0g\"", "\"\x01\"", "\"\x1f\"", "\"\t\"", "\"a\nb\"", "\"\x7f\"", "\"\xc3\xa9\"", "\"\xc3\"",
      "\"\xc3(\"", "\"\xe2\x82\xac\"", "\"\xe2\x82\"", "\"\xf0\x9f\x98\x80\"", "\"\xf0\x9f\x98\"", "\"\xc0\xaf\"",
      "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xff\"",
      "\"\x80\"", "\"\xbf\"", "\"ok\xc3\xa9\\u00e9\\n\xe2\x82\xac\"", "\"\\u00e9\xff\"", "\xef\xbb\xbfnull",
      "'a'", "[\"a\",\"b\\u0041\",\"\\ud83d\\ude00\\ud83d\\ude00\"]",
      // arrays
      "[]", "[ ]", "[", "[1", "[1,", "[1,2", "[1 2]", "[,]", "[,1]", "[1,,2]", "[1,]", "[1 ,]", "[1, ]", "]", "[]]",
      "[[]", "[[],[]]", "[[[]]]", "[null,true,false]", "[1}", "[\"a\":1]", "[1]x", "[1] ,", "[\n1,\n2\n,\n]",
      // objects
      "{}", "{ }", "{", "{\"a\"", "{\"a\":", "{\"a\":1", "{\"a\":1,", "{\"a\":1,}", "{\"a\" 1}", "{\"a\"::1}",
      "{1:1}", "{a:1}", "{,}", "{\"a\":1,,\"b\":2}", "{\"a\":1 \"b\":2}", "{\"a\":1]", "}", "{}}", "{\"a\"}",
      "{\"b\":1,\"a\":2}", "{\"a\":1,\"a\":2}", "{\"a\":1,\"b\":2,\"a\":3}", "{\"b\":{\"d\":1,\"c\":2},\"a\":[]}",
      "{\"\":0,\"\\u0000\":1,\"\xc3\xa9\":2,\"z\":3,\"Z\":4,\"\x7f\":5}", "{\"a\\nb\":1}", "{\"\\ud800\":1}",
      "{\"a\":{\"a\":{\"a\":{\"a\":{\"a\":1}}}}}", "{\"a\":[{\"b\":[{\"c\":[1]}]}]}", "[{\"a\":1},{\"a\":1}]",
      "{\"k\":\"v\"} {}", "{\"a\":1}\n\n  x", "{\"a\":1\n,\n\"b\"\n:\n2\n}",
      // the recorded texts' multi-line positions
      "[\n  1,\n  2,\n  x\n]", "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    nul\n  ]\n}", "\n\n\n   \"\x01\"",
      "[\r\n1,\r\n2\r\n", "{\n\"a\"\n:\n}", "\n[\n\"\\q\"\n]",
  };
  // The nesting limit: 127 levels read, the 128th fails; skipping at depth 4
  // has no limit of its own.
  for (const std::size_t depth : {1, 4, 5, 126, 127, 128, 200}) {
    // For depth 2 the four texts are `[[]]`, `{"a":{"a":1}}`, `[{"a":[{"a":[]}]}]` and `[[1`, the
    // last one never closed.
    cases.push_back(nested(depth, "[", "", "]"));
    cases.push_back(nested(depth, "{\"a\":", "1", "}"));
    // Each step opens an array and an object, and the innermost `[]` adds one more level: depth 4
    // nests nine deep, and of the depths listed 126 is the first to pass the limit.
    cases.push_back(nested(depth, "[{\"a\":", "[]", "}]"));
    cases.push_back(nested(depth, "[", "1", ""));
  }
  return cases;
}

// Each special byte at each place of a run longer than the scanner's blocks,
// so that a block-wise scan meets it at every offset.
std::vector<std::string> block_cases() {
  std::vector<std::string> cases;
  // The bare quote ends its string early and leaves the rest behind it. The lone backslash makes
  // an escape with the `b` that follows, or at place 40 takes the closing quote and leaves the
  // string open.
  const std::string_view specials[] = {"\\n", "\\u00e9", "\\ud83d\\ude00", "\"", "\x01", "\xc3\xa9", "\xc3",
                                       "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\\"};
  for (const std::string_view special : specials) {
    for (std::size_t at = 0; at <= 40; ++at) {
      // The filler adds up to forty bytes at each place, so the special moves while the text's
      // length stays the same. The opening quote shifts it by one: `at` 15 starts it at byte 16 of
      // the text.
      cases.push_back("\"" + std::string(at, 'a') + std::string(special) + std::string(40 - at, 'b') + "\"");
    }
  }
  for (std::size_t at = 0; at <= 40; ++at) {
    const std::string pad(at, ' ');
    cases.push_back("[" + pad + "1.25e-3" + pad + "," + pad + "\"x\"" + pad + "]");
    cases.push_back("{" + pad + "\"k\"" + pad + ":" + pad + "-0" + pad + "," + pad + "\"j\":tru" + pad + "}");
    // The array is never closed: the text ends after `0.1` and up to forty spaces. The integer
    // before it has 21 digits, more than 64 bits hold.
    cases.push_back(std::string(at, 'z').insert(0, "[\"") + "\",123456789012345678901,0.1" + pad);
    // The line feeds put the bracket on line `at` + 1. With `at` 0 the array is empty; twenty ones
    // still fit in an unsigned 64-bit integer, twenty-one no longer do.
    cases.push_back(std::string(at, '\n') + pad + "[" + std::string(at, '1') + "]");
  }
  return cases;
}

// Small texts of the shapes real documents have.
std::vector<std::string> shaped_cases() {
  return {
      "{\n  \"statuses\": [\n    {\n      \"id\": 505874924095815681,\n      \"text\": \"\\u3042\\u3044 "
      "@user \\u2026\",\n      \"user\": {\n        \"name\": \"\\u30e1\\u30a4\",\n        \"followers\": 1234,\n"
      "        \"verified\": false,\n        \"url\": null\n      },\n      \"entities\": {\"hashtags\": [], "
      "\"urls\": [{\"indices\": [0, 22]}]}\n    }\n  ],\n  \"search_metadata\": {\"count\": 100, \"max_id\": -1}\n}\n",
      "{\"events\":{\"138586341\":{\"id\":138586341,\"logo\":null,\"name\":\"Concert\",\"subTopicIds\":[337184269,"
      "337184283],\"topicIds\":[324846099,107888604]}},\"performances\":[{\"eventId\":138586341,\"prices\":[{"
      "\"amount\":90250,\"audienceSubCategoryId\":337100890,\"seatCategoryId\":338937295}],\"start\":1372701600000}]}",
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\","
      "\"coordinates\":[[[-65.613616999999977,43.420273000000009],[-65.619720000000029,43.418052999999986],"
      "[-65.625,43.421379000000059],[-6.5e1,4.3e+1],[0,-0.0]]]},\"properties\":{\"name\":\"Canada\"}}]}",
  };
}

// The test calls this only while rewriting the answers file; in a normal run the texts come from
// that file. Changing a seed, the dictionary or the order of the families therefore has no effect
// until the next rewrite, which then records other mutations too.
std::vector<std::string> make_corpus() {
  std::vector<std::string> seeds;
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/base/json/fuzz/";
  for (const char* name : {"array_forms.json", "shape.json", "values.json"}) {
    seeds.push_back(read_file(folder + "seeds/" + name));
  }
  for (auto* family : {&edge_cases, &block_cases, &shaped_cases}) {
    for (std::string& text : family()) seeds.push_back(std::move(text));
  }
  std::vector<std::string> corpus = seeds;
  auto tokens = florn::base::fuzz::parse_dictionary(read_file(folder + "json.dict"));
  florn::base::fuzz::Mutator mutator(seeds, tokens.value_or(std::vector<std::string>{}), 256, 92);
  // The block cases give 615 texts (11 specials and 4 padded forms, at 41 places each) and the
  // nested ones 28. With these 2600 that is 3243, already past the 3000 the test asks for.
  for (int i = 0; i < 2600; ++i) corpus.push_back(mutator.next());
  return corpus;
}

// --- the answers file: per text four fields, each its length in decimal,
// a colon, its bytes and a line feed

void put(std::string& out, std::string_view field) {
  // For `[1]` this writes `3:[1]` and a line feed. As the length comes first, a field may itself
  // hold colons, line feeds and zero bytes, and an empty one is just `0:` before its line feed.
  out += std::to_string(field.size());
  out += ':';
  out += field;
  out += '\n';
}

// Takes fields off the front of `rest`. The views it hands out point into the bytes `rest` was
// made from, which must outlive them. A failed `take` leaves both `rest` and `field` as they were.
struct Fields {
  std::string_view rest;
  bool take(std::string_view& field) {
    const std::size_t colon = rest.find(':');
    // At most nine digits of length keep `size` below a thousand million, so the sums below cannot
    // overflow.
    if (colon == std::string_view::npos || colon == 0 || colon > 9) return false;
    std::size_t size = 0;
    for (const char digit : rest.substr(0, colon)) {
      if (digit < '0' || digit > '9') return false;
      size = size * 10 + static_cast<std::size_t>(digit - '0');
    }
    // The size is tested before the byte is read. For `3:[1]` and its line feed, `colon` is 1 and
    // the line feed is at 5, so six bytes must be there.
    if (rest.size() < colon + 1 + size + 1 || rest[colon + 1 + size] != '\n') return false;
    field = rest.substr(colon + 1, size);
    rest.remove_prefix(colon + 1 + size + 1);
    return true;
  }
};

TEST(ReaderAnswers, EveryRecordedTextReadsAsRecorded) {
  const std::string path = florn::base_testing::checkout_folder() + "/desktop/base/json/golden/reader_answers.dat";
  // The variable need only be set: any value, `0` included, rewrites the file. The comparison
  // still runs afterwards, against what has just been written.
  if (std::getenv("FLORN_UPDATE_GOLDEN") != nullptr) {
    std::string out;
    for (const std::string& text : make_corpus()) {
      const Answers recorded = answers_of(text);
      put(out, text);
      put(out, recorded.parsed);
      put(out, recorded.buffered);
      put(out, recorded.skipped);
    }
    // The temporary stream is closed at the end of this statement, so its buffered bytes are
    // written out before `read_file` opens the file below.
    std::ofstream(path, std::ios::binary) << out;
  }
  const std::string file = read_file(path);
  ASSERT_FALSE(file.empty()) << "no answers file " << path;
  Fields fields{file};
  std::size_t texts = 0;
  std::size_t valid = 0;
  while (!fields.rest.empty()) {
    std::string_view text, parsed, buffered, skipped;
    // The fields are taken in the order `put` wrote them, and the first that fails stops the rest.
    // The test ends there, since without a field's end the start of the next is unknown.
    ASSERT_TRUE(fields.take(text) && fields.take(parsed) && fields.take(buffered) && fields.take(skipped))
        << "the answers file breaks off after " << texts << " texts";
    const Answers recorded{std::string(parsed), std::string(buffered), std::string(skipped)};
    const Answers now = answers_of(text);
    EXPECT_TRUE(now == recorded) << "text " << texts << ": " << testing::PrintToString(std::string(text))
                                 << "\nnow: " << now.parsed << " | " << now.buffered << " | " << now.skipped
                                 << "\nwas: " << parsed << " | " << buffered << " | " << skipped;
    ++texts;
    if (parsed.starts_with('v')) ++valid;
  }
  // The corpus is meant to hold both kinds in number.
  EXPECT_GT(texts, 3000u);
  EXPECT_GT(valid, 300u);
  EXPECT_GT(texts - valid, 1000u);
}

}  // namespace FLORN_UNIT
