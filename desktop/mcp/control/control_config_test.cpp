/*
 * Feeds `from_lookup` with small maps instead of the environment and checks the settings or the
 * exact error text. The default credential path also depends on XDG_RUNTIME_DIR and TMPDIR, which
 * the tests of that path change in the real process environment. Such a change stays in force
 * after the call that made it, so the order of the set, unset and read steps matters.
 */
#include "mcp/control/control_config.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/system/temporary_folder.hpp"

namespace florn::mcp::control {
namespace FLORN_UNIT {

using Vars = std::map<std::string, std::string, std::less<>>;

std::expected<ControlConfig, std::string> read(const Vars& vars) {
  return ControlConfig::from_lookup([&](std::string_view name) -> std::optional<std::string> {
    // The map's `std::less<>` lets `find` compare a string_view directly, without building a
    // string for the key.
    const auto found = vars.find(name);
    if (found == vars.end()) return std::nullopt;
    return found->second;
  });
}

// Written out again instead of shared with the code under test, so a changed wording there makes
// these tests fail.
constexpr std::string_view kPort = "FLORN_CONTROL_PORT must be between 1 and 65535";
constexpr std::string_view kTimeout = "FLORN_CONTROL_TIMEOUT_MS must be 100..600000";
constexpr std::string_view kToken = "FLORN_CONTROL_TOKEN_FILE must be absolute";

TEST(ControlConfig, DefaultsNameThePortInTheTokenFile) {
  ::setenv("XDG_RUNTIME_DIR", "/run/test-folder", 1);
  // An empty map stands for an environment with none of the three variables set.
  const auto config = read({});
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->port, 4319);
  EXPECT_EQ(config->timeout.count(), 15000);
  EXPECT_EQ(config->token_file, "/run/test-folder/florn-control-4319.token");

  // Only the port is given, yet the token file's name follows it.
  const auto custom = read({{"FLORN_CONTROL_PORT", "5000"}});
  ASSERT_TRUE(custom.has_value());
  EXPECT_EQ(custom->token_file, "/run/test-folder/florn-control-5000.token");

  // Without a runtime folder, the editor's own folder in the shared one.
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", "/var/tmp", 1);
  // The folder's name ends in the effective user id: user 1000 would get
  // /var/tmp/florn-1000/florn-control-4319.token.
  EXPECT_EQ(read({})->token_file, "/var/tmp/florn-" + std::to_string(::geteuid()) + "/florn-control-4319.token");
}

// A server started before the editor, when another user holds the usual
// folder's name: the credential is looked for where the editor made its
// own folder since, not in what the other user made.
TEST(ControlConfig, TheDefaultCredentialIsLookedForInTheFolderTheEditorMadeSince) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a folder for another user needs root";
  namespace fs = std::filesystem;
  // `mkdtemp` replaces the X characters in place, so the string must be writable, and it is the
  // real path only after the call.
  std::string pattern = (fs::temp_directory_path() / "florn-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path shared = pattern;
  // Open to everyone with the sticky bit set, as a shared temporary folder usually is.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path taken = shared / ("florn-" + std::to_string(::geteuid()));
  fs::create_directory(taken);
  // The folder now has the name the editor would use but belongs to somebody else. The test runs
  // as user 0 here, so 65534 is certain to be another id.
  ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", shared.c_str(), 1);

  // Read before the editor's folder exists and never read again: the change seen below must come
  // from `credential_path` alone.
  const auto config = read({});
  ASSERT_TRUE(config.has_value());
  // With no folder made yet, the path falls back to the usual name, even though another user owns
  // it.
  EXPECT_EQ(config->credential_path(), (taken / "florn-control-4319.token").string()) << "nothing of ours yet";
  const auto made = base::make_private_temporary_folder();
  ASSERT_TRUE(made.has_value()) << made.error();
  // The usual name is taken, so the new folder must have another one, and the same config object
  // must now point into it.
  EXPECT_NE(*made, taken);
  EXPECT_EQ(config->credential_path(), (*made / "florn-control-4319.token").string());
  // A file named by the person is taken as it is.
  EXPECT_EQ(read({{"FLORN_CONTROL_TOKEN_FILE", (taken / "x").string()}})->credential_path(), (taken / "x").string());
  ::unsetenv("TMPDIR");
  fs::remove_all(shared);
}

TEST(ControlConfig, ReadsEachVariableOrReportsItsText) {
  struct Case {
    Vars vars;
    std::uint16_t port = 0;  // 0: an error is expected
    std::int64_t timeout = 15000;
    std::string_view error = {};
  };
  const std::string invalid_utf8 = "\xff\xfe";
  // Blank or non-UTF-8 port values count as absent and give 4319, while " 8080" is not blank and
  // fails on its space. Leading zeros are plain decimal: "08080" is 8080. The time-out is tried at
  // both ends, 100 and 600000, and one step outside each. With port and time-out both bad, the
  // port's text is returned.
  const Case cases[] = {
      {{{"FLORN_CONTROL_PORT", "   "}}, 4319},
      {{{"FLORN_CONTROL_PORT", "\xe3\x80\x80\t"}}, 4319},  // ideographic space counts as blank
      {{{"FLORN_CONTROL_PORT", invalid_utf8}}, 4319},
      {{{"FLORN_CONTROL_PORT", "+8080"}}, 8080},
      {{{"FLORN_CONTROL_PORT", "08080"}}, 8080},
      {{{"FLORN_CONTROL_PORT", "65535"}}, 65535},
      {{{"FLORN_CONTROL_PORT", " 8080"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_PORT", "0"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_PORT", "65536"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_PORT", "-1"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_PORT", "+"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_PORT", "-"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_TIMEOUT_MS", ""}}, 0, 15000, kTimeout},
      {{{"FLORN_CONTROL_TIMEOUT_MS", " "}}, 0, 15000, kTimeout},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "100"}}, 4319, 100},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "600000"}}, 4319, 600000},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "+250"}}, 4319, 250},
      {{{"FLORN_CONTROL_TIMEOUT_MS", invalid_utf8}}, 4319, 15000},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "99"}}, 0, 15000, kTimeout},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "600001"}}, 0, 15000, kTimeout},
      {{{"FLORN_CONTROL_TIMEOUT_MS", "18446744073709551616"}}, 0, 15000, kTimeout},
      {{{"FLORN_CONTROL_PORT", "0"}, {"FLORN_CONTROL_TIMEOUT_MS", "1"}}, 0, 15000, kPort},
      {{{"FLORN_CONTROL_TOKEN_FILE", "relative/token"}}, 0, 15000, kToken},
      {{{"FLORN_CONTROL_TOKEN_FILE", " /abs/token"}}, 0, 15000, kToken},
      {{{"FLORN_CONTROL_TOKEN_FILE", "  "}}, 4319},
  };
  for (const auto& c : cases) {
    // Names only the first variable in key order, which in the row with two is the port, the one
    // whose error is expected.
    SCOPED_TRACE(c.vars.begin() == c.vars.end() ? "" : c.vars.begin()->first + "=" + c.vars.begin()->second);
    const auto config = read(c.vars);
    // 0 can mark an expected error because it is never an accepted port.
    if (c.port == 0) {
      ASSERT_FALSE(config.has_value());
      EXPECT_EQ(config.error(), c.error);
      continue;
    }
    ASSERT_TRUE(config.has_value()) << config.error();
    EXPECT_EQ(config->port, c.port);
    EXPECT_EQ(config->timeout.count(), c.timeout);
  }
}

// Blankness only decides whether a path was given; the path itself is never trimmed, so the
// trailing space stays part of the file name.
TEST(ControlConfig, TakesAGivenTokenPathUntrimmed) {
  const auto config = read({{"FLORN_CONTROL_TOKEN_FILE", "/x/token "}});
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->token_file, "/x/token ");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::control
