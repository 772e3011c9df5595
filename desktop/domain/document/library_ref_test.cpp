/*
 * Runs tables of library references through validation and compares the exact message of each
 * refusal. The builders supply a valid default for the part a row is not about, so a row normally
 * has a single reason to fail. One shared checker walks the rows and labels failures with the
 * row's name.
 */
#include "domain/document/library_ref.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// These are the full messages as `message()` gives them, with a prefix that the texts in the
// validating code do not carry. Changing either wording breaks the comparison.
constexpr std::string_view bad_name =
    "invalid library: name must be nonempty, at most 256 characters, and not this file";
constexpr std::string_view bad_source =
    "invalid library: source must be builtIn lucide or a .florn display path";

LibraryRef built_in(std::string name, std::string library = "lucide") {
  return {std::move(name), {LibrarySource::BuiltIn{std::move(library)}}};
}

LibraryRef file(std::string path, std::string name = "Kit") {
  return {std::move(name), {LibrarySource::File{std::move(path)}}};
}

// Repeats whole pieces, so a two-byte letter repeated 256 times gives 512 bytes but 256
// characters.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// An empty expectation means the library is valid.
struct Case {
  std::string_view name;
  LibraryRef library;
  std::string_view expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.library.validate();
    if (c.expected.empty()) {
      // The streamed part is evaluated only when the expectation fails, so `error()` is not called
      // on a valid result.
      EXPECT_TRUE(result.has_value()) << result.error().message();
    } else {
      // This has to be fatal, since the next lines read the error. It also ends the loop, leaving
      // the remaining rows unchecked.
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().is<DocumentError::InvalidLibrary>());
      EXPECT_EQ(result.error().message(), c.expected);
    }
  }
}

TEST(LibraryRef, NameMustBeNonBlankShortPrintableAndNotThisFile) {
  // The lengths sit on both sides of the limit, 256 and 257. The last row is wrong in name and
  // source at once and pins down that the name is reported.
  check({
      {"plain name", built_in("Icons"), ""},
      {"256 characters", built_in(repeat("a", 256)), ""},
      {"256 two-byte characters", built_in(repeat("é", 256)), ""},
      {"257 characters", built_in(repeat("a", 257)), bad_name},
      {"empty", built_in(""), bad_name},
      {"only spaces", built_in("   "), bad_name},
      {"only a tab", built_in("\t"), bad_name},
      {"only an ideographic space", built_in("\u3000"), bad_name},
      {"line feed inside", built_in("Ic\nons"), bad_name},
      {"delete character", built_in("Icons\x7f"), bad_name},
      {"C1 control U+0085", built_in("Icons\u0085"), bad_name},
      {"this file", built_in("this file"), bad_name},
      {"This File", built_in("This File"), bad_name},
      {"THIS FILE", built_in("THIS FILE"), bad_name},
      {"this filex", built_in("this filex"), ""},
      {"leading space", built_in(" this file"), ""},
      {"bad name before bad source", built_in("", "feather"), bad_name},
  });
}

TEST(LibraryRef, SourceMustBeTheBuiltInSetOrAFlornPath) {
  // ".florn" has 6 characters, so 4090 + 6 = 4096 is the longest path allowed and 4091 + 6 = 4097
  // is one too many.
  check({
      {"built-in lucide", built_in("Icons"), ""},
      {"capital L", built_in("Icons", "Lucide"), bad_source},
      {"trailing space", built_in("Icons", "lucide "), bad_source},
      {"another built-in set", built_in("Icons", "feather"), bad_source},
      {"empty built-in", built_in("Icons", ""), bad_source},
      {"florn path", file("Shared/Kit.florn"), ""},
      {"only the extension", file(".florn"), ""},
      {"extension in capitals", file("Shared/Kit.FLORN"), bad_source},
      {"no extension", file("Shared/Kit"), bad_source},
      {"4096 characters", file(repeat("a", 4090) + ".florn"), ""},
      {"4097 characters", file(repeat("a", 4091) + ".florn"), bad_source},
      {"U+0085 inside", file("Shared/\u0085Kit.florn"), bad_source},
      {"blank path", file(""), bad_source},
      {"whitespace then extension", file("  .florn"), ""},
  });
}

}  // namespace
}  // namespace florn::domain
