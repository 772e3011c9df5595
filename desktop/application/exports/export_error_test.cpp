/*
 * Holds one row per export refusal and compares its full message, so a reworded text or a field
 * printed in the wrong place shows up here.
 */
#include "application/exports/export_error.hpp"

#include <gtest/gtest.h>

namespace florn::application::exports {
namespace FLORN_UNIT {

TEST(ExportError, MessagesNameTheirValuesInOrder) {
  // The dereference needs a non-zero number, since `from_value` gives nothing for 0.
  const auto root = *documents::ProjectRootId::from_value(12);
  // Aggregate initialisation fills fields by position, so `{15, 16}` is actual, then expected. The
  // `InvalidPath` input has one backslash and its message two, because quoting escapes it.
  const struct {
    ExportError error;
    std::string_view message;
  } cases[] = {
      {ExportError::InvalidPath{"a\\b", "r"}, R"(export path "a\\b" is invalid: r)"},
      {ExportError::InvalidDimensions{0, 5, 8192},
       "export dimensions 0x5 are invalid; each edge must be between 1 and 8192"},
      {ExportError::TooLarge{9000, 9000, 268435456}, "export image 9000x9000 exceeds the 268435456-byte raw RGBA limit"},
      {ExportError::ByteLength{15, 16}, "export image has 15 RGBA bytes; expected exactly 16"},
      {ExportError::UnapprovedRoot{root}, "project root 12 is not approved"},
      {ExportError::Exists{"out/a.png"}, R"(export destination "out/a.png" already exists)"},
      {ExportError::Unusable{"out/a.png", "d"}, R"(export destination "out/a.png" is unusable: d)"},
      {ExportError::Write{"out/a.png", "d"}, R"(export destination "out/a.png" could not be written: d)"},
      {ExportError::Encode{"d"}, "export encoding failed: d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

}  // namespace
}  // namespace florn::application::exports
