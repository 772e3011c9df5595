/*
 * Table-driven checks of the three predicates, each running one loop over literal inputs and the
 * expected result. The two line searches are compared by exact index, so the rows fix which line
 * wins as well as whether one matches.
 */
#include "mcp/params/message_predicates.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

TEST(AnyMemberNotNumber, AbsentOrNonNumericMembers) {
  const std::vector<std::string_view> xy = {"x", "y"};
  const std::vector<std::string_view> none;
  struct Case {
    const char* value;
    bool missing;
  };
  // Only the listed names count: the last row passes although "z" holds a text, while "y": "2"
  // fails because numeric text is not a number.
  const Case cases[] = {
      {R"({"x": 1, "y": 2.5})", false}, {R"({"x": 1})", true},     {R"({"x": 1, "y": "2"})", true},
      {R"("xy")", true},                 {"null", true},            {"[1, 2]", true},
      {"{}", true},                      {R"({"x": -1, "y": 0, "z": "a"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(any_member_not_number(json_of(c.value), xy), c.missing);
    // With no names the loop never runs, so even null gives false.
    EXPECT_FALSE(any_member_not_number(json_of(c.value), none));
  }
}

TEST(FindOriginMessage, FirstLineAboutOriginOrTheRoot) {
  struct Case {
    std::vector<std::string> messages;
    std::optional<std::size_t> index;
  };
  // When a root line at 1 precedes an origin line at 2, the earlier one is the answer.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"  factors: x", "  origin: y"}, 1},
      {{"  origin.x: y"}, 0},
      {{"  originals: y"}, 0},
      {{"  (root) no colon", "  factors: x"}, std::nullopt},
      {{"  a: x", "  (root): y", "  origin: z"}, 1},
      {{"  orig"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_origin_message(c.messages), c.index);
  }
}

TEST(FindShapeMessage, FirstLineAboutTheMemberTheShapeOrTheRoot) {
  struct Case {
    std::vector<std::string> messages;
    std::optional<std::size_t> index;
  };
  // Searching for "width" passes over the "height" line at 0 but accepts "  shape: y" at 1, which
  // concerns the whole shape.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"  shape.height: x", "  shape.width: y"}, 1},
      {{"  shape.widths: x"}, std::nullopt},
      {{"  shape.height: x", "  shape: y"}, 1},
      {{"  (root): x", "  shape.width: y"}, 0},
      {{"  node: x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_shape_message(c.messages, "width"), c.index);
  }
}

}  // namespace
}  // namespace florn::mcp::params
