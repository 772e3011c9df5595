// The entry writers: key order, replacement, non-finite numbers, absent
// flags, and the names and ids they write.

#include "mcp/session/entry_writers.hpp"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/uuid.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session {
namespace FLORN_UNIT {

using testing::text_of;

// The table goes through put_width and so covers both the fixed key and the finite check in
// put_number. The largest finite double must still come out as a number, while an infinity must
// not.
TEST(EntryWriters, NumbersAndFlags) {
  struct Case {
    double width;
    const char* text;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), R"({"width":null})"},
      {std::numeric_limits<double>::infinity(), R"({"width":null})"},
      {-std::numeric_limits<double>::infinity(), R"({"width":null})"},
      {-0.0, R"({"width":-0.0})"},
      {std::numeric_limits<double>::max(), R"({"width":1.7976931348623157e308})"},
      {2.5, R"({"width":2.5})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    json::Value object = json::Value::object({});
    put_width(object, c.width);
    EXPECT_EQ(text_of(object), c.text);
  }
  // The members are put out of key order, and the expected text has them sorted.
  json::Value object = json::Value::object({});
  put_optional_flag(object, "authored", std::nullopt);
  put_enabled(object, false);
  put_flag(object, "visible", true);
  put_text(object, "node", "N");
  // This second put must replace true by false and leave one "visible" member, not two.
  put_flag(object, "visible", false);
  EXPECT_EQ(text_of(object), R"({"authored":null,"enabled":false,"node":"N","visible":false})");
}

// Upper-case N is byte 0x4E and lower-case n is 0x6E, so "Node" comes first; "node" is a prefix of
// "nodes" and sorts before it.
TEST(EntryWriters, KeysSortByteByByte) {
  json::Value object = json::Value::object({});
  put_text(object, "nodes", "b");
  put_text(object, "node", "a");
  put_text(object, "Node", "c");
  EXPECT_EQ(text_of(object), R"({"Node":"c","node":"a","nodes":"b"})");
}

TEST(EntryWriters, NamesIdsAndLists) {
  json::Value object = json::Value::object({});
  put_weight(object, session_params::CreateStyleValueV1TextWeight::SemiBold);
  put_constraint(object, "horizontal", session_params::SetConstraintsConstraintsHorizontal::Scale);
  // The id is parsed from 32 upper-case digits without hyphens, so the lower-case hyphenated text
  // expected below must come from the writer and not from the input.
  auto scene = base::Uuid::parse("0C1D2E3F4A5B4C6D8E7F8091A2B3C4D5");
  // Ends the test here if the parse failed, since the next line dereferences the result.
  ASSERT_TRUE(scene);
  put_scene_id(object, *scene);
  put_texts(object, "included", std::vector<std::string>{});
  put_texts(object, "activity", std::vector<std::string>{"a", "b"});
  put_root(object, "1");
  put_recovery(object, "r");
  EXPECT_EQ(text_of(object),
            R"({"activity":["a","b"],"horizontal":"scale","included":[],"recovery":"r","root":"1",)"
            R"("scene":"0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5","weight":"semi bold"})");
}

}  // namespace
}  // namespace florn::mcp::session
