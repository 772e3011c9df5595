#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/system/constant_time.hpp"
#include "base/system/temporary_folder.hpp"
#include "base/system/testing/scoped_environment.hpp"

namespace florn::base {
namespace FLORN_UNIT {

using base_testing::ScopedEnvironment;

TEST(TemporaryFolder, RuntimeThenTmpdirThenTmpIgnoringRelativeValues) {
  struct Case {
    std::optional<std::string> runtime, tmpdir;
    std::string expected;
  };
  const Case cases[] = {
      {"/run/user/7", "/var/tmp", "/run/user/7"},
      {std::nullopt, "/var/tmp", "/var/tmp"},
      {"relative", "/var/tmp", "/var/tmp"},
      {"", "", "/tmp"},
      {std::nullopt, "tmp", "/tmp"},
      {std::nullopt, std::nullopt, "/tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", c.runtime);
    environment.set("TMPDIR", c.tmpdir);
    EXPECT_EQ(temporary_folder(), std::filesystem::path(c.expected));
  }
}

TEST(UserDataFolder, DataHomeThenHome) {
  ScopedEnvironment environment;
  environment.set("XDG_DATA_HOME", "/data");
  environment.set("HOME", "/home/me");
  EXPECT_EQ(user_data_folder(), std::filesystem::path("/data"));
  environment.set("XDG_DATA_HOME", "data");
  EXPECT_EQ(user_data_folder(), std::filesystem::path("/home/me/.local/share"));
  environment.set("HOME", "");
  EXPECT_EQ(user_data_folder(), std::nullopt);
}

TEST(ConstantTimeEqual, ComparesBytesAndLengths) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("token\n", "token\n"));
  EXPECT_FALSE(constant_time_equal("token", "token\n"));
  EXPECT_FALSE(constant_time_equal("tokeN", "token"));
  EXPECT_FALSE(constant_time_equal(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
}

}  // namespace
}  // namespace florn::base
