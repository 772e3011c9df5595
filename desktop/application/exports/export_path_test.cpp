/*
 * Tests the export path check and the format lookup through their public functions. The refusal
 * table holds the path and the expected reason side by side, and comparing whole errors also
 * proves that the path is returned unchanged.
 */
#include "application/exports/export_path.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::application::exports {
namespace {

TEST(ValidateExportPath, AcceptsPortableRelativeFileNames) {
  for (const char* path : {"a.png", "exports/frame.jpeg", "x/y/z.webp", "report.pdf", "my frame.png"}) {
    EXPECT_TRUE(validate_export_path(path)) << path;
  }
}

TEST(ValidateExportPath, TheFirstBrokenRuleDecides) {
  // Named here because several rows share each of these reasons.
  const std::string extension = "path must end in a lowercase .png, .jpeg, .webp or .pdf file name";
  const std::string normal = "path must contain only normal components";
  const std::string portable = "path contains characters that are not portable";
  const std::string trailing = "path components must not end in a dot or space";
  // The literal with C2 85 is split in two because "b" is a hexadecimal digit and would otherwise
  // be read as part of the `\x85` escape.
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {"", "path must not be empty"},
      {"/a\\b.PNG", "path must be relative"},
      {"a\\b.jpg", "backslashes are not portable path separators"},
      {"a\tb.png", "control characters are not permitted"},
      {"a\xc2\x85" "b.png", "control characters are not permitted"},
      {".png", extension},
      {"a.PNG", extension},
      {"a.jpg", extension},
      {"dir/.png", extension},
      {"dir//a.png", normal},
      {"dir/", normal},
      {"../a.png", normal},
      {"./a.png", normal},
      {"a:b.png", portable},
      {"what?.png", portable},
      {"x|y.pdf", portable},
      {"dir /a.png", trailing},
      {"b.png.", trailing},
  };
  for (const auto& c : cases) {
    // `PrintToString` escapes the control characters, so a failing tab row stays legible in the
    // trace.
    SCOPED_TRACE(testing::PrintToString(c.path));
    const auto checked = validate_export_path(c.path);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), ExportError(ExportError::InvalidPath{c.path, c.reason}));
  }
  // The path has no valid suffix either, yet the backslash is reported since it is checked first.
  // The four backslashes in this literal are two in the message: the original one, escaped by the
  // quoting.
  EXPECT_EQ(validate_export_path("a\\b").error().message(),
            "export path \"a\\\\b\" is invalid: backslashes are not portable path separators");
}

TEST(ExportLocator, FormatFromTheLastExtension) {
  const auto root = *documents::ProjectRootId::from_value(1);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((ExportLocator{root, "a.png"}).format(), domain::ExportFormat::Png);
  EXPECT_EQ((ExportLocator{root, "x/y.jpeg"}).format(), domain::ExportFormat::Jpeg);
  EXPECT_EQ((ExportLocator{root, "z.webp"}).format(), domain::ExportFormat::Webp);
  // With no dot the whole path is compared, so a file called "pdf" counts as PDF although
  // validation would refuse it.
  EXPECT_EQ((ExportLocator{root, "pdf"}).format(), domain::ExportFormat::Pdf);
  EXPECT_EQ((ExportLocator{root, "a.JPEG"}).format(), domain::ExportFormat::Png);
}

}  // namespace
}  // namespace florn::application::exports
