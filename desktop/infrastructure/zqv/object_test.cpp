/*
 * Sends the same JSON down both routes, through a parsed value and straight from text, and
 * compares the results. The two helpers reduce a read to "ok" or its error message, so one table
 * can state where the routes agree and where only the text route adds a position or refuses.
 */
#include "infrastructure/zqv/object.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/writer.hpp"

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

// Bad JSON marks the test as failed but lets it run on with a null value.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << value.error().message();
  return value ? *value : json::Value();
}

std::string from_value(std::string_view text) {
  auto read = objects_from_value(parsed(text));
  return read ? std::string("ok") : read.error().message();
}

std::string from_text(std::string_view text) {
  auto read = json::decode_text(text, &read_objects);
  return read ? std::string("ok") : read.error().message();
}

TEST(ZqvObject, TreesKeepTheirChildrenAndFurtherMembers) {
  // The second object gives "type" before "id", and the first has "x" before "name", to show that
  // key order does not matter and that kept members come out sorted.
  const std::string text =
      R"([{"id": "1", "type": "rect", "x": 10, "name": "A", "children": [{"id": "2", "type": "text", "children": []}]},)"
      R"( {"type": "group", "id": "3"}])";
  for (bool use_text : {false, true}) {
    SCOPED_TRACE(use_text);
    auto read = use_text ? json::decode_text(text, &read_objects) : objects_from_value(parsed(text));
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->size(), 2U);
    const Object& rect = (*read)[0];
    EXPECT_EQ(rect.id, "1");
    EXPECT_EQ(rect.type, "rect");
    EXPECT_EQ(json::to_text(rect.members), R"({"name":"A","x":10})");
    ASSERT_EQ(rect.children.size(), 1U);
    // An empty "children" array equals an absent one, and the comparison also covers `expanded`,
    // which must still be false.
    EXPECT_EQ(rect.children[0], (Object{"2", "text", {}, json::Value::object({})}));
    EXPECT_EQ((*read)[1], (Object{"3", "group", {}, json::Value::object({})}));
  }
}

TEST(ZqvObject, FaultsAreReportedInReadingOrder) {
  struct Case {
    std::string_view text;
    std::string value_message;
    std::string text_message;
  };
  // A missing field is noticed at the closing brace, column 9 in the first case. A repeated "id"
  // passes by way of a value, but the text route refuses it at the end of the second key, column
  // 30. A repeated "x" is accepted by both.
  const Case cases[] = {
      {R"([{"x": 1}])", "missing field `id`", "missing field `id` at line 1 column 9"},
      {R"([{"id": "1"}])", "missing field `type`", "missing field `type` at line 1 column 12"},
      {R"([{"id": 1, "type": "t"}])", "invalid type: integer `1`, expected a string",
       "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"([{"id": "1", "type": "t", "children": null}])", "invalid type: unit value, expected a sequence",
       "invalid type: unit value, expected a sequence at line 1 column 42"},
      {R"([{"id": "1", "type": "t", "children": ["x"]}])", R"(invalid type: string "x", expected struct Object)",
       R"(invalid type: string "x", expected struct Object at line 1 column 42)"},
      {R"({"id": "1"})", "invalid type: map, expected a sequence", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"id": "1", "type": "t", "id": "2"}])", "ok", "duplicate field `id` at line 1 column 30"},
      {R"([{"id": "1", "type": "t", "x": 1, "x": 2}])", "ok", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(from_value(c.text), c.value_message);
    EXPECT_EQ(from_text(c.text), c.text_message);
  }
}

TEST(ZqvObject, NestingPastTheLimitIsRefused) {
  // Every level of the tree takes two levels of nesting.
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"([{"id": "a", "type": "t", "children": )";
    text += "[]";
    for (int i = 0; i < levels; ++i) text += "}]";
    return text;
  };
  // 63 levels open 126 arrays and objects, and the innermost empty array makes 127, which still
  // passes.
  EXPECT_EQ(from_text(nested(63)), "ok");
  // Each level opens with 38 characters, so 63 of them fill 2394 columns. The 64th array opens at
  // 2395 as nesting 127, and its object at 2396 is nesting 128, where reading stops.
  EXPECT_EQ(from_text(nested(64)), "recursion limit exceeded at line 1 column 2396");
}

}  // namespace
}  // namespace florn::infrastructure::zqv
