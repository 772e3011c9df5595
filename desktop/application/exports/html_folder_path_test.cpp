/*
 * Holds one list of accepted and one of refused paths against the folder rule, with lengths 4096
 * and 4097 on either side of the limit.
 */
#include "application/exports/html_folder_path.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::application::html {
namespace {

TEST(ValidateFolderPath, PortableRelativeFoldersOnly) {
  const std::string accepted[] = {"site", "out/site 2", "assets/a.png", std::string(4096, 'a')};
  for (const auto& path : accepted) {
    EXPECT_TRUE(validate_folder_path(path)) << path.substr(0, 20);
  }
  // C2 85 is the control character U+0085; the literal is split there so that "b" is not read as
  // another hex digit.
  const std::string refused[] = {"", std::string(4097, 'a'), "/site", "a//b", "a/", "./a", "a/..", "a\\b",
                                 "a:b", "a?", "dir./x", "x ", "a\tb", "a\xc2\x85" "b"};
  for (const auto& path : refused) {
    SCOPED_TRACE(testing::PrintToString(path.substr(0, 20)));
    const auto checked = validate_folder_path(path);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "HTML destination must be a portable relative folder path");
  }
}

}  // namespace
}  // namespace florn::application::html
