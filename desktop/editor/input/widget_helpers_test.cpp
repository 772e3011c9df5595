// The pure helpers beside the widgets' input: chosen paths turned into
// approved-root pairs, percent-encoding, and the search and paging of named
// items with offsets and limits from clients.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/welcome/approved_root_paths.hpp"
#include "editor/context/list_helpers.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::documents::PackageLocator;
using application::documents::ProjectRoot;
using application::documents::ProjectRootId;

// The roots are nested and their order matters: the inner one comes first, so a path under
// Projects resolves to root 1 although root 2 holds it too.
std::vector<ProjectRoot> two_roots() {
  return {ProjectRoot{*ProjectRootId::from_value(1), "Projects", "/Users/a/Projects"},
          ProjectRoot{*ProjectRootId::from_value(2), "a", "/Users/a"}};
}

TEST(ApprovedRootRelative, FindsTheFirstRootThatHoldsThePathAndRefusesTheRest) {
  struct Case {
    std::string path;
    std::optional<std::pair<std::string, std::uint32_t>> expected;
  };
  // Each path is paired with its expected relative path and root id, or with nullopt for a
  // refusal. "/Users/a/Projects" skips root 1, which is the path itself, and becomes "Projects" in
  // root 2; a trailing slash is dropped. The path with a NUL is built with its length, 21, because
  // a plain literal would end at the NUL and turn into the acceptable "/Users/a/Projects/a".
  const std::vector<Case> cases = {
      {"/Users/a/Projects/x.florn", std::pair{"x.florn", 1U}},
      {"/Users/a/notes/y.florn", std::pair{"notes/y.florn", 2U}},
      {"/Users/a/Projects", std::pair{"Projects", 2U}},  // a root never holds itself
      {"/Users/a/Projects/dir/", std::pair{"dir", 1U}},
      {"/Users/a/Projectsbis/z", std::pair{"Projectsbis/z", 2U}},  // /a/b does not hold /a/bc
      {"Users/a/Projects/x.florn", std::nullopt},
      {"", std::nullopt},
      {"/Users/a/Projects/../x.florn", std::nullopt},
      {"/Users/a/Projects/a:b.florn", std::nullopt},
      {"/Users/a/Projects/a\\b.florn", std::nullopt},
      {"/Users/a/Projects/a//b", std::nullopt},
      {"/Users/a/Projects/a/./b", std::nullopt},
      {"/Users/a/Projects/\xff.florn", std::nullopt},
      {std::string("/Users/a/Projects/a\0b", 21), std::nullopt},
      {"/Users/a", std::nullopt},
      {"/elsewhere/x.florn", std::nullopt},
  };
  const std::vector<ProjectRoot> roots = two_roots();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<PackageLocator> found = approved_root_relative(roots, c.path);
    if (!c.expected) {
      // The streamed message is evaluated only when the expectation fails, that is when `found`
      // holds a value, so the dereference is never made on an empty optional.
      EXPECT_FALSE(found.has_value()) << found->relative;
      continue;
    }
    // Must be an ASSERT: the lines below dereference `found`. A failure here also ends the test
    // before the remaining cases run.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->relative, c.expected->first);
    EXPECT_EQ(found->root.value(), c.expected->second);
  }
  EXPECT_FALSE(approved_root_relative({}, "/Users/a/x").has_value()) << "no roots";
}

TEST(PercentEncode, KeepsUnreservedBytesAndEscapesEveryOtherByte) {
  // Escaping works on bytes, not characters: the two UTF-8 bytes of é become %C3%A9, with
  // upper-case digits. The slash is escaped too, so a whole path does not keep its separators.
  EXPECT_EQ(percent_encode("a b/\xc3\xa9"), "a%20b%2F%C3%A9");
  EXPECT_EQ(percent_encode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percent_encode("a b/c?d&e=f"), "a%20b%2Fc%3Fd%26e%3Df");
  // The explicit length keeps the leading NUL in the string; without it the input would be empty.
  EXPECT_EQ(percent_encode(std::string("\0\n", 2)), "%00%0A");
  EXPECT_EQ(percent_encode(""), "");
}

TEST(NamesPage, AnOffsetPastTheEndIsEmptyAndNoOffsetOrLimitWraps) {
  const std::vector<NamedItem> items = {{"arrow"}, {"arrow-up"}, {"circle"}, {"square"}};
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t offset, limit;
    std::vector<std::string> expected;
  };
  // The cases with `kMax` guard against computing the end as offset + limit: 2 + kMax wraps to 1,
  // which lies before the start, yet the two items from offset 2 are expected. An offset equal to
  // the size, 4, gives an empty page, as does a limit of 0.
  const std::vector<Case> cases = {
      {0, 2, {"arrow", "arrow-up"}},
      {1, 10, {"arrow-up", "circle", "square"}},
      {3, 1, {"square"}},
      {4, 1, {}},
      {0, 0, {}},
      {2, kMax, {"circle", "square"}},
      {kMax, kMax, {}},
      {kMax, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << " " << c.limit);
    EXPECT_EQ(names_page(items, c.offset, c.limit), c.expected);
  }
}

TEST(ItemsMatching, AnEmptyQueryMatchesEveryItemAndOtherwiseTheNamesHoldingIt) {
  const std::vector<NamedItem> items = {{"arrow"}, {"arrow-up"}, {"circle"}};
  EXPECT_EQ(items_matching(items, "").size(), 3U);
  // The query may match inside a name, not just at its start, and the matches keep the order of
  // the items.
  const std::vector<NamedItem> found = items_matching(items, "row");
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[1].name, "arrow-up");
  EXPECT_TRUE(items_matching(items, "Arrow").empty()) << "bytes compared as they are";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
