/*
 * Exercises `DesktopConfig::from_env` against the real process environment, checking accepted
 * values field by field and refusals by their full text. A `CleanEnvironment` has to be built
 * before `from_env` runs, so that the outcome depends on the listed values and not on the shell
 * that started the test. Refusals go through `refusal`, which reduces a run to one string. The
 * tests go from the default folders to the port and its token file, then the project roots, and
 * last the remaining variables and the order in which they are read.
 */
#include "infrastructure/config/desktop_config.hpp"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/system/testing/scoped_environment.hpp"

namespace florn::infrastructure::config {
namespace FLORN_UNIT {

using base_testing::ScopedEnvironment;

// The last four names matter although they are not settings of the editor: they decide the default
// recovery folder and token file. If the configuration comes to read another variable, it belongs
// here too, or the expected defaults start to depend on the machine.
constexpr const char* kVariables[] = {
    "FLORN_CONTROL_PORT", "FLORN_CONTROL_TOKEN_FILE", "FLORN_PROJECT_ROOTS",          "FLORN_RECOVERY_DIR",
    "FLORN_BACKEND_URL",  "FLORN_LOG",                "FLORN_RENDER_TARGET_FPS",      "FLORN_RENDER_MAX_TEXTURE_MIB",
    "XDG_DATA_HOME",      "XDG_RUNTIME_DIR",          "TMPDIR",                       "HOME",
};

// Every variable the configuration reads unset, then `values` set.
struct CleanEnvironment {
  ScopedEnvironment environment;
  // Unsetting comes first, since the other order would wipe the values just given. Unset and empty
  // are different states: an unset FLORN_RECOVERY_DIR yields the default, an empty one is refused.
  explicit CleanEnvironment(std::initializer_list<std::pair<const char*, std::string>> values = {}) {
    for (const char* name : kVariables) environment.set(name, std::nullopt);
    for (const auto& [name, value] : values) environment.set(name, value);
  }
};

// A configuration that reads gives "accepted", so a case that wrongly passes shows up as a plain
// text mismatch and `error()` is not called on a result that holds a value.
std::string refusal(std::initializer_list<std::pair<const char*, std::string>> values) {
  CleanEnvironment clean(values);
  auto config = DesktopConfig::from_env();
  return config ? std::string("accepted") : config.error().message();
}

TEST(DesktopConfig, DefaultsFollowTheDataAndTemporaryFolders) {
  {
    // With only HOME set, the data folder is ".local/share" below it.
    CleanEnvironment clean({{"HOME", "/home/me"}});
    const auto config = *DesktopConfig::from_env();
    EXPECT_EQ(config.recovery_dir, "/home/me/.local/share/florn/recovery");
    EXPECT_EQ(config.control_port, std::nullopt);
    EXPECT_EQ(config.control_token_file, std::nullopt);
    EXPECT_TRUE(config.project_roots.empty());
    EXPECT_EQ(config.backend_url, "http://127.0.0.1:4317");
    EXPECT_EQ(config.log_filter, "info");
    EXPECT_EQ(config.render_target_fps, 60);
    EXPECT_EQ(config.render_max_texture_mib, 512u);
    // Both files sit next to "recovery", not inside it: the last component of the recovery folder
    // is replaced by the file name.
    EXPECT_EQ(config.recent_projects_file(), "/home/me/.local/share/florn/recent-projects.json");
    EXPECT_EQ(config.theme_preference_file(), "/home/me/.local/share/florn/theme-preference");
  }
  {
    // XDG_DATA_HOME takes precedence over HOME and is used as it is, without ".local/share".
    CleanEnvironment clean({{"HOME", "/home/me"}, {"XDG_DATA_HOME", "/data"}});
    EXPECT_EQ(DesktopConfig::from_env()->recovery_dir, "/data/florn/recovery");
  }
  // An empty or relative HOME gives no data folder, so the recovery folder moves to the temporary
  // one, here taken from XDG_RUNTIME_DIR.
  for (const char* home : {"", "relative"}) {
    CleanEnvironment clean({{"HOME", home}, {"XDG_RUNTIME_DIR", "/run/user/1"}});
    EXPECT_EQ(DesktopConfig::from_env()->recovery_dir, "/run/user/1/florn-recovery");
  }
  // TMPDIR serves when neither HOME nor XDG_RUNTIME_DIR is set. The expected path supposes that no
  // other user holds "florn-recovery" in /var/tmp.
  CleanEnvironment clean({{"TMPDIR", "/var/tmp"}});
  EXPECT_EQ(DesktopConfig::from_env()->recovery_dir, "/var/tmp/florn-recovery");
}

TEST(DesktopConfig, PortAndTokenFile) {
  {
    // A plus sign and leading zeros are accepted and the digits are read as decimal. The token
    // file's name is built from the number, so it says 4319 and not "+04319".
    CleanEnvironment clean({{"FLORN_CONTROL_PORT", "+04319"}, {"TMPDIR", "/var/tmp"}});
    const auto config = *DesktopConfig::from_env();
    EXPECT_EQ(config.control_port, 4319);
    // Not a name others could plant in the shared folder: a folder of ours.
    EXPECT_EQ(config.control_token_file,
              std::filesystem::path("/var/tmp/florn-" + std::to_string(::geteuid()) + "/florn-control-4319.token"));
  }
  {
    // The runtime folder wins over TMPDIR, and the token then lies directly in it, without a
    // "florn-<uid>" folder between.
    CleanEnvironment clean({{"FLORN_CONTROL_PORT", "4319"}, {"XDG_RUNTIME_DIR", "/run/user/1"}, {"TMPDIR", "/var/tmp"}});
    EXPECT_EQ(DesktopConfig::from_env()->control_token_file, std::filesystem::path("/run/user/1/florn-control-4319.token"));
  }
  {
    // 65535 is the largest port that fits 16 bits. A token file given by name replaces the derived
    // one.
    CleanEnvironment clean({{"FLORN_CONTROL_PORT", "65535"}, {"FLORN_CONTROL_TOKEN_FILE", "/t/token"}});
    const auto config = *DesktopConfig::from_env();
    EXPECT_EQ(config.control_port, 65535);
    EXPECT_EQ(config.control_token_file, std::filesystem::path("/t/token"));
  }
  // An empty value is refused, not treated as unset. Blanks on either side, a lone sign and a hex
  // prefix fail as well; 65536 is one past the range, and the long run of nines exceeds even 64
  // bits, so overflow must be detected and not wrap.
  for (const char* port : {"", "+", "-1", " 1", "65536", "1 ", "0x10", "99999999999999999999999"}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(refusal({{"FLORN_CONTROL_PORT", port}}), "FLORN_CONTROL_PORT must be a valid port number");
  }
  EXPECT_EQ(refusal({{"FLORN_CONTROL_PORT", "1"}, {"FLORN_CONTROL_TOKEN_FILE", "token"}}),
            "FLORN_CONTROL_TOKEN_FILE must be a valid an absolute path");
  // Port and token file are present together or not at all, so a token file alone is refused even
  // though its path is absolute.
  const std::string unpaired =
      "FLORN_CONTROL_TOKEN_FILE must be a valid an absolute path paired with FLORN_CONTROL_PORT";
  EXPECT_EQ(refusal({{"FLORN_CONTROL_TOKEN_FILE", "/tmp/token"}}), unpaired);
  // A port that is not UTF-8 counts as unset.
  EXPECT_EQ(refusal({{"FLORN_CONTROL_PORT", "\xff"}, {"FLORN_CONTROL_TOKEN_FILE", "/tmp/token"}}), unpaired);
}

TEST(DesktopConfig, ProjectRootsAreCheckedInOrder) {
  // Read before any `CleanEnvironment` unsets TMPDIR. The path must hold no colon, as the cases
  // below join it into colon-separated lists.
  const std::string tmp = std::filesystem::temp_directory_path().string();
  {
    // The same folder twice stays two entries, and the trailing slash survives: `tmp` and `tmp +
    // "/"` compare unequal as paths.
    CleanEnvironment clean({{"FLORN_PROJECT_ROOTS", tmp + ":" + tmp + "/"}});
    EXPECT_EQ(DesktopConfig::from_env()->project_roots,
              (std::vector<std::filesystem::path>{tmp, tmp + "/"}));
  }
  struct Case {
    std::string value, expected;
  };
  // A leading, trailing or doubled colon makes an empty entry, and so does an empty value. With
  // "relative" before "/no/such", only the first is reported. Bytes outside UTF-8 do not make this
  // variable count as unset; they appear escaped in the message.
  const Case cases[] = {
      {"", R"(FLORN_PROJECT_ROOTS entry "" must be an absolute path)"},
      {":" + tmp, R"(FLORN_PROJECT_ROOTS entry "" must be an absolute path)"},
      {tmp + ":", R"(FLORN_PROJECT_ROOTS entry "" must be an absolute path)"},
      {tmp + "::" + tmp, R"(FLORN_PROJECT_ROOTS entry "" must be an absolute path)"},
      {tmp + ":relative:/no/such", R"(FLORN_PROJECT_ROOTS entry "relative" must be an absolute path)"},
      {"/tmp:/no/such", R"(FLORN_PROJECT_ROOTS entry "/no/such" must be an existing directory)"},
      {"/no/\xff", R"(FLORN_PROJECT_ROOTS entry "/no/\xFF" must be an existing directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(refusal({{"FLORN_PROJECT_ROOTS", c.value}}), c.expected);
  }
}

TEST(DesktopConfig, TheRestAndTheReadingOrder) {
  {
    CleanEnvironment clean({{"FLORN_RECOVERY_DIR", "/r/"},
                            {"FLORN_BACKEND_URL", ""},
                            {"FLORN_LOG", "debug"},
                            {"FLORN_RENDER_TARGET_FPS", "+0120"},
                            {"FLORN_RENDER_MAX_TEXTURE_MIB", "4294967295"}});
    const auto config = *DesktopConfig::from_env();
    EXPECT_EQ(config.recovery_dir, "/r/");
    // The trailing slash of "/r/" must be looked past: `parent_path()` of "/r/" is "/r", which
    // would put the file inside the recovery folder.
    EXPECT_EQ(config.recent_projects_file(), "/recent-projects.json");
    // An empty URL is kept as given; only an unset variable yields the default.
    EXPECT_EQ(config.backend_url, "");
    EXPECT_EQ(config.log_filter, "debug");
    EXPECT_EQ(config.render_target_fps, 120);
    // The largest 32-bit value is accepted; 4294967296, one more, is refused further down.
    EXPECT_EQ(config.render_max_texture_mib, 4294967295u);
  }
  {
    // As with the port, a value that is not UTF-8 counts as unset, so the default filter remains.
    CleanEnvironment clean({{"FLORN_LOG", "\xff"}});
    EXPECT_EQ(DesktopConfig::from_env()->log_filter, "info");
  }
  EXPECT_EQ(refusal({{"FLORN_RECOVERY_DIR", "r"}}), "FLORN_RECOVERY_DIR must be a valid an absolute path");
  EXPECT_EQ(refusal({{"FLORN_RECOVERY_DIR", ""}}), "FLORN_RECOVERY_DIR must be a valid an absolute path");
  EXPECT_EQ(refusal({{"FLORN_RENDER_TARGET_FPS", "60 "}}), "FLORN_RENDER_TARGET_FPS must be a valid positive integer");
  EXPECT_EQ(refusal({{"FLORN_RENDER_TARGET_FPS", "65536"}}),
            "FLORN_RENDER_TARGET_FPS must be a valid positive integer");
  EXPECT_EQ(refusal({{"FLORN_RENDER_MAX_TEXTURE_MIB", "4294967296"}}),
            "FLORN_RENDER_MAX_TEXTURE_MIB must be a valid positive integer");
  // The first bad variable in reading order is the one reported.
  EXPECT_EQ(refusal({{"FLORN_RENDER_TARGET_FPS", "x"}, {"FLORN_RECOVERY_DIR", "r"}, {"FLORN_CONTROL_PORT", "x"}}),
            "FLORN_CONTROL_PORT must be a valid port number");
  // With the port no longer set, the report moves on to the recovery folder, which is read before
  // the frame rate.
  EXPECT_EQ(refusal({{"FLORN_RENDER_TARGET_FPS", "x"}, {"FLORN_RECOVERY_DIR", "r"}}),
            "FLORN_RECOVERY_DIR must be a valid an absolute path");
}

}  // namespace
}  // namespace florn::infrastructure::config
