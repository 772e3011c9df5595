/*
 * Checks the text factory with an empty string and with JSON text, which must come back unparsed.
 */
#include "application/agent/tool_result.hpp"

#include <gtest/gtest.h>

namespace florn::application::agent {
namespace FLORN_UNIT {

TEST(ToolResult, FromTextIsOneSuccessfulTextPart) {
  for (const char* text : {"", "{\"tools\":[]}"}) {
    const ToolResult result = ToolResult::from_text(text);
    EXPECT_FALSE(result.is_error);
    // Asserted because indexing an empty list below would be undefined.
    ASSERT_EQ(result.parts.size(), 1U);
    EXPECT_EQ(result.parts[0], ToolPart{ToolPart::Text{text}});
  }
}

}  // namespace
}  // namespace florn::application::agent
