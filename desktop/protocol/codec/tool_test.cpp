/*
 * Checks that each tool's word reads back to that tool, that near misses in case or spacing give
 * none, and that keys map to tools with upper-case letters folded.
 */
#include "protocol/codec/tool.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(Tool, WordsReadBackInOrder) {
  for (int i = 0; i < Tool::kCount; ++i) {
    const Tool tool(static_cast<Tool::Value>(i));
    EXPECT_EQ(Tool::from_wire(tool.word()), tool) << tool.word();
  }
  EXPECT_EQ(Tool(Tool::Agent).word(), "agent");
  EXPECT_EQ(Tool::from_wire("Frame"), std::nullopt);
  EXPECT_EQ(Tool::from_wire("frame "), std::nullopt);
  EXPECT_EQ(Tool::from_wire(""), std::nullopt);
}

TEST(Tool, ShortcutKeys) {
  struct Case {
    std::string key;
    // The last two rows differ in kind: "\xc3\xa9" is refused for being two bytes long, while
    // "\xd2" is a single byte that passes the length check and matches no letter.
    std::optional<Tool> tool;
  } cases[] = {
      {"R", Tool::Rectangle}, {"r", Tool::Rectangle}, {"v", Tool::Select}, {"K", Tool::Scale},
      {"o", Tool::Ellipse},   {"c", Tool::Comment},   {"s", std::nullopt}, {"i", std::nullopt},
      {"a", std::nullopt},    {"", std::nullopt},     {"rr", std::nullopt}, {"\xc3\xa9", std::nullopt},
      {"\xd2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Tool::from_key(c.key), c.tool);
  }
}

}  // namespace
}  // namespace florn::protocol
