#include "application/documents/project_root_id.hpp"

#include <string>

#include <gtest/gtest.h>

#include "application/recovery/recovery_id.hpp"

namespace florn::application {
namespace {

TEST(ProjectRootId, TextForms) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"7", 7}, {"+7", 7}, {"007", 7}, {"4294967295", 4294967295u}, {"", {}}, {"0", {}}, {"+0", {}},
      {"-7", {}}, {"+", {}}, {"-", {}}, {" 7", {}}, {"7 ", {}}, {"4294967296", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto id = documents::ProjectRootId::from_str(c.text);
    EXPECT_EQ(id ? std::optional(id->value()) : std::nullopt, c.value);
  }
  EXPECT_EQ(documents::ProjectRootId::from_value(12)->debug(), "ProjectRootId(12)");
  EXPECT_EQ(fmt::format("{}", *documents::ProjectRootId::from_value(12)), "12");
}

TEST(RecoveryId, ReadsEveryUuidFormAndWritesLowerCase) {
  const std::string canonical = "0190a000-0000-7000-8000-00000000000a";
  for (const std::string& text : {canonical, std::string("{0190A000-0000-7000-8000-00000000000A}"),
                                 "urn:uuid:" + canonical, std::string("0190a0000000700080000000000000" "0a")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(recovery::RecoveryId::from_str(text).value().to_string(), canonical);
  }
  EXPECT_FALSE(recovery::RecoveryId::from_str("x"));
}

}  // namespace
}  // namespace florn::application
