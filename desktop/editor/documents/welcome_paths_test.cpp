/*
 * Checks the shown name and the root lookup on literal paths, without touching the disk. Both
 * tests compare whole results, so a lookup must get the root's id and the remainder right
 * together.
 */
#include "editor/documents/welcome_paths.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::documents::PackageLocator;
using application::documents::ProjectRoot;
using application::documents::ProjectRootId;

TEST(WelcomePaths, RecentNameIsTheFileStem) {
  const std::pair<std::string, std::string> cases[] = {
      {"/p/Site.florn", "Site"},
      {"/p/.hidden", ".hidden"},
      {"/p/archive.tar.gz", "archive.tar"},
      {"/p/Site.florn/", "Site"},
      {"/p/plain", "plain"},
      {"/p/..", ""},
      {"/", ""},
      {"", ""},
      {"/p/Bad\xFF.florn", "Bad\xEF\xBF\xBD"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(recent_name(path), name);
  }
}

// The id is dereferenced unchecked, so pass only values that from_value accepts.
ProjectRoot root(std::uint32_t id, std::string path) {
  return ProjectRoot{*ProjectRootId::from_value(id), fmt::format("root {}", id), std::move(path)};
}

TEST(WelcomePaths, LocatesAPathUnderTheFirstRootHoldingItByWholeComponents) {
  // The nested root comes first on purpose: with the order swapped, "/a/b/x.florn" would give root
  // 2 and "b/x.florn".
  const std::vector<ProjectRoot> roots = {root(1, "/a/b"), root(2, "/a")};
  // "bc" is not "b", so root 1 is passed over although its text is a prefix.
  EXPECT_EQ(locate_under_roots("/a/bc/x", roots), (PackageLocator{*ProjectRootId::from_value(2), "bc/x"}));
  EXPECT_EQ(locate_under_roots("/a/b/x.florn", roots), (PackageLocator{*ProjectRootId::from_value(1), "x.florn"}));
  EXPECT_EQ(locate_under_roots("/a//b/./x", roots), (PackageLocator{*ProjectRootId::from_value(1), "x"}));
  // A path equal to the root is held by it, with an empty remainder.
  EXPECT_EQ(locate_under_roots("/a", roots), (PackageLocator{*ProjectRootId::from_value(2), ""}));
  EXPECT_EQ(locate_under_roots("/elsewhere/x", roots), std::nullopt);
  EXPECT_EQ(locate_under_roots("a/b/x", roots), std::nullopt);
  // A remainder that is not UTF-8 falls to the next root, and then to none.
  EXPECT_EQ(locate_under_roots("/a/b/\xFF", roots), std::nullopt);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
