/*
 * Checks the path from a chosen file to its request in two stages, then the title. The root lookup
 * runs first on made-up root paths, and `project_open_request` then runs on a real store opened
 * over a temporary folder, which the test removes at its end.
 */
#include "editor/bands/project_paths.hpp"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "editor/welcome/approved_root_paths.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::renderer::window::bands {
namespace FLORN_UNIT {
namespace {

using application::documents::ProjectRoot;
using application::documents::ProjectRootId;

// The second root ends in a slash and the first does not, so the lookup must give "y.florn"
// without a leading slash for either spelling.
std::vector<ProjectRoot> roots() {
  return {ProjectRoot{*ProjectRootId::from_value(1), "a", "/roots/a"},
          ProjectRoot{*ProjectRootId::from_value(2), "b", "/roots/b/"}};
}

// Chosen project files are located by the window's one approved-root
// lookup.
TEST(ApprovedRootRelative, OnlyPlainNamesStrictlyBelowARootCount) {
  struct Case {
    const char* path;
    std::optional<std::pair<std::uint64_t, std::string>> located;
  };
  // "/roots/a-b" begins with the text of root "/roots/a" but is a sibling, so a bare prefix
  // comparison would fail here. The ".." path is refused even though it would resolve into root b,
  // and a root itself is not a file below it.
  for (const Case& c : {Case{"/roots/a/x.florn", std::pair<std::uint64_t, std::string>{1, "x.florn"}},
                        Case{"/roots/a/deep/x.florn", std::pair<std::uint64_t, std::string>{1, "deep/x.florn"}},
                        Case{"/roots/b/y.florn", std::pair<std::uint64_t, std::string>{2, "y.florn"}},
                        Case{"/roots/a", std::nullopt},
                        Case{"/roots/a/", std::nullopt},
                        Case{"/roots/a-b/x.florn", std::nullopt},
                        Case{"/roots/a/../b/x.florn", std::nullopt},
                        Case{"/roots/a/./x.florn", std::nullopt},
                        Case{"/elsewhere/x.florn", std::nullopt},
                        Case{"roots/a/x.florn", std::nullopt}}) {
    SCOPED_TRACE(c.path);
    const auto all = roots();
    const auto found = approved_root_relative(all, c.path);
    // A mismatch ends the test here, so past the `continue` both optionals hold a value.
    ASSERT_EQ(found.has_value(), c.located.has_value());
    if (!found) continue;
    EXPECT_EQ(found->root.value(), c.located->first);
    EXPECT_EQ(found->relative, c.located->second);
  }
}

TEST(ProjectOpenRequest, FlornOpensZqvImportsAnythingElseIsRefused) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-open-XXXXXX").string();
  // `mkdtemp` replaces the X's inside the string itself, so the folder's path may only be read
  // from `pattern` after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path base(pattern);
  fs::create_directories(base / "a");
  // Exists on disk but is not handed to the store, so its refusal below cannot be put down to a
  // missing folder.
  fs::create_directories(base / "a-b");
  auto store = infrastructure::storage::ScopedPackageStore::open({base / "a"});
  ASSERT_TRUE(store.has_value());
  const std::string a = (base / "a").string();
  struct Case {
    std::string path;
    const char* expected;
  };
  // None of the Poster files is created: the request is formed from the path alone, whether or not
  // the file exists.
  for (const Case& c : {Case{a + "/Poster.florn", "open"}, Case{a + "/Poster.zqv", "import"},
                        Case{a + "/Poster.FLORN", "Open accepts .florn and .zqv projects"},
                        Case{a + "/.florn", "Open accepts .florn and .zqv projects"},
                        Case{a + "/Poster", "Open accepts .florn and .zqv projects"},
                        Case{"/elsewhere/Poster.florn", "Project path is not approved or unavailable"},
                        Case{(base / "a-b").string() + "/Poster.florn", "Project path is not approved or unavailable"}}) {
    SCOPED_TRACE(c.path);
    const auto request = project_open_request(store->get(), c.path);
    // A request returned where a refusal was expected gets past this branch and fails on the
    // "open" or "import" comparison below.
    if (const auto* text = std::get_if<std::string>(&request)) {
      EXPECT_EQ(*text, c.expected);
      continue;
    }
    const auto& value = std::get<protocol::Request>(request).value;
    if (const auto* project = std::get_if<protocol::Project>(&value)) {
      const auto& open = std::get<protocol::Project::Open>(project->value);
      EXPECT_STREQ(c.expected, "open");
      EXPECT_EQ(open.path, "Poster.florn");
      EXPECT_FALSE(open.discard);
    } else {
      const auto& import = std::get<protocol::ZqvImport>(value);
      EXPECT_STREQ(c.expected, "import");
      EXPECT_EQ(import.path, "Poster.zqv");
    }
  }
  // The same path opened above with the store, so the missing store alone causes this refusal.
  EXPECT_EQ(std::get<std::string>(project_open_request(nullptr, a + "/Poster.florn")),
            "Project path is not approved or unavailable");
  // The `error_code` overload reports a failed removal instead of throwing, so cleanup cannot fail
  // the test.
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

TEST(BandTitle, WorkspaceSlashProjectOrUntitled) {
  EXPECT_EQ(band_title("", ""), "Untitled");
  EXPECT_EQ(band_title("W", "P"), "W / P");
  // The project is shown as given, extension included.
  EXPECT_EQ(band_title("", "Poster.florn"), "Poster.florn");
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::bands
