/*
 * Exercises the folder lookups and the byte comparison of this directory. The folder tests steer
 * the code through environment variables, and those that create folders work inside a fresh
 * `mkdtemp` directory set up like a shared temporary folder. Cases that need files owned by
 * another user run only as root.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
  // The rows walk down the fallback order. "relative", "tmp" and the empty string do not begin
  // with a slash, so each is passed over as if unset.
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

TEST(PrivateTemporaryFolder, TheRuntimeFolderItselfElseOneOfOurOwnInTheSharedOne) {
  ScopedEnvironment environment;
  // This folder need not exist: both functions hand the variable's path back without touching the
  // disk.
  environment.set("XDG_RUNTIME_DIR", "/run/user/7");
  EXPECT_EQ(private_temporary_folder(), std::filesystem::path("/run/user/7"));
  EXPECT_EQ(make_private_temporary_folder(), std::filesystem::path("/run/user/7")) << "nothing is made there";
  environment.set("XDG_RUNTIME_DIR", std::nullopt);
  // Only the lookup is called from here on, so nothing is created in /var/tmp.
  environment.set("TMPDIR", "/var/tmp");
  EXPECT_EQ(private_temporary_folder(), std::filesystem::path("/var/tmp/florn-" + std::to_string(::geteuid())));
}

TEST(PrivateTemporaryFolder, IsMadePrivateAndAnythingElseInItsPlaceIsRefused) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path shared = pattern;
  // Mode 1777, as /tmp usually has: everyone may create names, but the sticky bit limits who may
  // remove or rename them.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  ScopedEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", std::nullopt);
  // With the runtime variable unset, `TMPDIR` sends the code under test into `shared`.
  environment.set("TMPDIR", shared.string());
  const fs::path folder = shared / ("florn-" + std::to_string(::geteuid()));
  const std::string quoted = "\"" + folder.string() + "\"";

  struct Case {
    const char* name;
    std::function<void()> plant;  // what another user left in the folder's place
    std::string error;            // empty: the folder is made (or kept) private
    bool needs_root = false;
  };
  // All of these are planted under our own user id, so they reach the checks on type and mode
  // rather than the search for a folder of another name. Modes are set with `chmod`, since the
  // umask would filter those given at creation.
  const Case cases[] = {
      {"nothing there", [] {}, ""},
      {"our own private folder", [&] { fs::create_directory(folder); ::chmod(folder.c_str(), 0700); }, ""},
      {"a file", [&] { std::FILE* f = std::fopen(folder.c_str(), "w"); std::fclose(f); }, "is not a folder"},
      {"a link to a private folder",
       [&] {
         fs::create_directory(shared / "elsewhere");
         ::chmod((shared / "elsewhere").c_str(), 0700);
         // The target is ours and has mode 0700, so being a link is the only ground for refusal. A
         // check that followed links would accept it.
         fs::create_directory_symlink(shared / "elsewhere", folder);
       },
       "is a link, not a private folder"},
      {"a folder open to others", [&] { fs::create_directory(folder); ::chmod(folder.c_str(), 0777); },
       "has mode 0777, not 0700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;
    c.plant();
    auto made = make_private_temporary_folder();
    if (c.error.empty()) {
      ASSERT_TRUE(made.has_value()) << made.error();
      EXPECT_EQ(*made, folder);
      struct stat info {};
      // `lstat` looks at the name itself, so a link to a good folder could not pass for one.
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 07777, 0700U);
    } else {
      ASSERT_FALSE(made.has_value());
      EXPECT_EQ(made.error(), "the folder " + quoted + " " + c.error);
    }
    // Each case plants at the same path, so it must be free again before the next one.
    fs::remove_all(folder);
    fs::remove_all(shared / "elsewhere");
  }
  fs::remove_all(shared);
}

// Whatever another user put in the folder's place stays theirs and unused:
// a private folder of ours of another name is made beside it, and found
// again; look-alikes beside it that are not ours and private are passed by.
TEST(PrivateTemporaryFolder, ANameAnotherUserTookGivesAFolderOfOursBesideIt) {
  // Giving a file to another user id takes root, so other runs skip the whole test.
  if (::geteuid() != 0) GTEST_SKIP() << "planting for another user needs root";
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path shared = pattern;
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  ScopedEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", std::nullopt);
  environment.set("TMPDIR", shared.string());
  const std::string name = "florn-" + std::to_string(::geteuid());
  const fs::path folder = shared / name;

  // The taken name is tried as each type, and even as a folder with mode 0700: ownership alone
  // must be enough to turn it down.
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"a folder", [&] { fs::create_directory(folder); ::chmod(folder.c_str(), 0700); }},
      {"a folder open to all", [&] { fs::create_directory(folder); ::chmod(folder.c_str(), 0777); }},
      {"a file", [&] { std::FILE* f = std::fopen(folder.c_str(), "w"); std::fclose(f); }},
      {"a link", [&] { fs::create_directory_symlink(shared, folder); }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    plant();
    // `lchown` changes the link itself. Following it would give `shared` away in the last case.
    // The id 65534 only has to differ from the running user's, which is 0 here.
    ASSERT_EQ(::lchown(folder.c_str(), 65534, 65534), 0);
    // Look-alikes: another user's, and one of ours others could reach.
    fs::create_directory(shared / (name + "-AAAAAA"));
    ::chmod((shared / (name + "-AAAAAA")).c_str(), 0700);
    // The six-character suffix and mode 0700 fit, so only the owner rules this one out.
    ASSERT_EQ(::chown((shared / (name + "-AAAAAA")).c_str(), 65534, 65534), 0);
    // This one is ours and its name fits, so only the mode 0755 rules it out.
    fs::create_directory(shared / (name + "-BBBBBB"));
    ::chmod((shared / (name + "-BBBBBB")).c_str(), 0755);

    // With no usable folder beside it, the lookup falls back to the taken name. A path from the
    // lookup is therefore no proof that the folder is ours; the making call is what checks.
    EXPECT_EQ(private_temporary_folder(), folder) << "nothing of ours yet";
    auto made = make_private_temporary_folder();
    ASSERT_TRUE(made.has_value()) << made.error();
    EXPECT_EQ(made->parent_path(), shared);
    EXPECT_TRUE(made->filename().string().starts_with(name + "-"));
    // Both look-alikes pass the name test above, so they are excluded by name here.
    EXPECT_NE(*made, shared / (name + "-AAAAAA"));
    EXPECT_NE(*made, shared / (name + "-BBBBBB"));
    struct stat info {};
    ASSERT_EQ(::lstat(made->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 07777, 0700U);
    // Found again, by the maker and by whoever only looks.
    EXPECT_EQ(private_temporary_folder(), *made);
    // A second call must reuse the folder, or every call would leave another one behind.
    EXPECT_EQ(make_private_temporary_folder(), *made);
    struct stat planted {};
    ASSERT_EQ(::lstat(folder.c_str(), &planted), 0);
    EXPECT_EQ(planted.st_uid, 65534U) << "left as it was";
    // Clears the planted entry, the look-alikes and our folder, but keeps `shared`, which the next
    // round and `TMPDIR` still use.
    for (const auto& entry : fs::directory_iterator(shared)) fs::remove_all(entry.path());
  }
  fs::remove_all(shared);
}

TEST(UserDataFolder, DataHomeThenHome) {
  ScopedEnvironment environment;
  environment.set("XDG_DATA_HOME", "/data");
  environment.set("HOME", "/home/me");
  EXPECT_EQ(user_data_folder(), std::filesystem::path("/data"));
  // A relative value counts as unset, so the lookup moves on to `HOME`.
  environment.set("XDG_DATA_HOME", "data");
  EXPECT_EQ(user_data_folder(), std::filesystem::path("/home/me/.local/share"));
  // Now neither variable holds an absolute path, and there is no further default as there is with
  // /tmp.
  environment.set("HOME", "");
  EXPECT_EQ(user_data_folder(), std::nullopt);
}

TEST(ConstantTimeEqual, ComparesBytesAndLengths) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("token\n", "token\n"));
  EXPECT_FALSE(constant_time_equal("token", "token\n"));
  EXPECT_FALSE(constant_time_equal("tokeN", "token"));
  // The explicit length 3 keeps the bytes after the NUL. Built from the bare literals, both views
  // would be "a" and compare equal.
  EXPECT_FALSE(constant_time_equal(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
}

}  // namespace
}  // namespace florn::base
