// Handles read in their four forms and refused in the tool's words; the
// blank test of a reply against Unicode white space.

#include "mcp/lib/tool_handles.hpp"

#include <gtest/gtest.h>

#include <string>

namespace florn::mcp {
namespace FLORN_UNIT {

TEST(ToolHandles, ReadsTheFourFormsAndRefusesTheRest) {
  const std::string lower = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";
  const struct {
    std::string text;
    bool parses;
  } cases[] = {
      {lower, true},
      {"0C1D2E3F-4A5B-4C6D-8E7F-8091A2B3C4D5", true},
      {"0c1d2e3f4a5b4c6d8e7f8091a2b3c4d5", true},
      {"{" + lower + "}", true},
      {"urn:uuid:" + lower, true},
      {"", false},
      {"node-1", false},
      {"0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4dg", false},
      {lower + " ", false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.text);
    for (const HandleKind kind : {HandleKind::Node, HandleKind::Scene}) {
      SCOPED_TRACE(static_cast<int>(kind));
      const auto parsed = parse_handle(item.text, kind);
      ASSERT_EQ(parsed.has_value(), item.parses);
      if (parsed) {
        EXPECT_EQ(parsed->to_string(), lower);
      } else {
        EXPECT_EQ(parsed.error(), kind == HandleKind::Node ? "Invalid node handle." : "Invalid scene handle.");
      }
    }
  }
}

TEST(ToolHandles, BlankMeansOnlyUnicodeWhiteSpace) {
  const struct {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {" \n\t\r\v\f", true},
      {"\xC2\x85", true},          // NEXT LINE
      {"\xC2\xA0\xE3\x80\x80", true},  // NO-BREAK SPACE, IDEOGRAPHIC SPACE
      {"\xE2\x80\xA8\xE2\x80\xA9", true},
      {"\xEF\xBB\xBF", false},  // ZERO WIDTH NO-BREAK SPACE
      {"\xE2\x80\x8B", false},  // ZERO WIDTH SPACE
      {" hi ", false},
      {" \xC2", false},  // a cut sequence is text
      {"\x1C", false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.text);
    EXPECT_EQ(is_blank_text(item.text), item.blank);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
