/*
 * Covers the export path rules and the format lookup, separately and together: accepted paths must
 * pass the check and give their format, while refused ones must give the exact reason. The order
 * of the rules is part of what is tested, so moving a check in the code can fail these cases
 * without any rule having changed.
 */
#include "application/exports/export_locator.hpp"

#include <gtest/gtest.h>

namespace florn::application::exports {
namespace FLORN_UNIT {

using domain::ExportFormat;

// Skips `validate_export_path`, which lets the tests ask `format` about paths the check refuses,
// such as "a.jpg".
ExportLocator at(std::string path) { return ExportLocator{*documents::ProjectRootId::from_value(1), std::move(path)}; }

TEST(ExportLocator, AcceptedPathsGiveTheirFormats) {
  // "my frame .png" passes because a space counts against a component only at its very end. The
  // last row has accented letters in UTF-8, which are neither control characters nor on the
  // forbidden list.
  const struct {
    std::string_view path;
    ExportFormat format;
  } cases[] = {
      {"a.png", ExportFormat::Png},        {"exports/frame.jpeg", ExportFormat::Jpeg},
      {"x/y/z.webp", ExportFormat::Webp},  {"report.pdf", ExportFormat::Pdf},
      {"my frame .png", ExportFormat::Png}, {"d\xc3\xa9j\xc3\xa0/a.png", ExportFormat::Png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(validate_export_path(c.path));
    EXPECT_EQ(at(std::string(c.path)).format(), c.format);
  }
}

TEST(ExportLocator, FormatIsPngForAnyOtherEnding) {
  // "a." leaves an empty extension and "png" has no dot at all; both reach the PNG default.
  for (const std::string_view path : {"a.jpg", "a.PNG", "a.JPEG", "a.", "png", "a"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(at(std::string(path)).format(), ExportFormat::Png);
  }
  // Without any ".", the whole path is compared.
  EXPECT_EQ(at("pdf").format(), ExportFormat::Pdf);
  EXPECT_EQ(at("jpeg").format(), ExportFormat::Jpeg);
  EXPECT_EQ(at("webp").format(), ExportFormat::Webp);
}

TEST(ExportLocator, FirstFailingRuleGivesTheReason) {
  constexpr std::string_view kNormal = "path must contain only normal components";
  constexpr std::string_view kPortable = "path contains characters that are not portable";
  constexpr std::string_view kTrailing = "path components must not end in a dot or space";
  constexpr std::string_view kExtension = "path must end in a lowercase .png, .jpeg, .webp or .pdf file name";
  constexpr std::string_view kControl = "control characters are not permitted";
  // Several rows break two rules to fix which one wins: "/a\\b" is absolute before it has a
  // backslash, and "b.png." ends in a dot before it lacks a suffix. "dir/" fails on its empty last
  // component, not on the extension. The bytes C2 85 are one control character, U+0085, in UTF-8.
  const struct {
    std::string_view path;
    std::string_view reason;
  } cases[] = {
      {"", "path must not be empty"},
      {"/a.png", "path must be relative"},
      {"/a\\b", "path must be relative"},
      {"a\\b.png", "backslashes are not portable path separators"},
      {"a\\b.txt", "backslashes are not portable path separators"},
      {"a\tb.png", kControl},
      {"a\xc2\x85.png", kControl},
      {"a\x7f.png", kControl},
      {"dir//a.png", kNormal},
      {"dir/", kNormal},
      {"../a.png", kNormal},
      {"./a.png", kNormal},
      {"a:b.png", kPortable},
      {"what?.png", kPortable},
      {"x|y.pdf", kPortable},
      {"dir./a.png", kTrailing},
      {"dir /a.png", kTrailing},
      {"b.png.", kTrailing},
      {".png", kExtension},
      {"dir/.png", kExtension},
      {"a.PNG", kExtension},
      {"a.jpg", kExtension},
      {"a", kExtension},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = validate_export_path(c.path);
    // Reading `error()` below requires a failed result.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExportError(ExportError::InvalidPath{std::string(c.path), std::string(c.reason)}));
  }
  EXPECT_EQ(validate_export_path("a\\b.png").error().message(),
            R"(export path "a\\b.png" is invalid: backslashes are not portable path separators)");
}

}  // namespace
}  // namespace florn::application::exports
