/*
 * Fixes which texts name a project root and that an id prints as plain decimal, whatever form it
 * was read from.
 */
#include "application/documents/project_root_id.hpp"

#include <gtest/gtest.h>

namespace florn::application::documents {
namespace FLORN_UNIT {

TEST(ProjectRootId, ReadsDecimalWithOptionalPlusAndLeadingZeros) {
  const struct {
    std::string_view text;
    std::uint32_t value;
  } accepted[] = {{"7", 7}, {"+7", 7}, {"007", 7}, {"1", 1}, {"4294967295", 4294967295U}};
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    const auto id = ProjectRootId::from_str(c.text);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value(), c.value);
  }
  // The last two entries are all digits and fail by size: 4294967296 is one above the 32-bit
  // maximum, and the twenty nines exceed 64 bits too.
  for (const std::string_view text : {"", "+", "-", "-7", "0", "+0", "000", " 7", "7 ", "++7", "7a", "4294967296",
                                      "99999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ProjectRootId::from_str(text));
  }
}

TEST(ProjectRootId, TextFormIsPlainDecimal) {
  EXPECT_EQ(ProjectRootId::from_str("+007")->to_string(), "7");
  EXPECT_EQ(fmt::format("{}", *ProjectRootId::from_value(4294967295U)), "4294967295");
  EXPECT_FALSE(ProjectRootId::from_value(0));
}

}  // namespace
}  // namespace florn::application::documents
