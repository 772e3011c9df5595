/*
 * Compares the message of every case in the three asset error families with its full expected
 * sentence. Each table row wraps a case in its family's error class before asking for the text, so
 * the forwarding from the class to the case is tested along with the wording.
 */
#include "application/assets/asset_error.hpp"

#include <gtest/gtest.h>

namespace florn::application::assets {
namespace FLORN_UNIT {

// Two different ids, each "b3-" and 64 hex digits, so that a mismatch message with its ids swapped
// would fail.
constexpr std::string_view kA = "b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr std::string_view kB = "b3-ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

TEST(AssetErrors, MessagesNameTheirValues) {
  // The parse results are dereferenced unchecked, so both constants must stay well-formed ids.
  const auto a = *domain::AssetId::from_str(kA);
  const auto b = *domain::AssetId::from_str(kB);
  const auto root = *documents::ProjectRootId::from_value(3);
  const std::string sa(kA);
  const std::string sb(kB);
  // The limits 5, 9 and 7 differ between the families, which ties each number to its own row. In
  // the invalid path row the C++ literal holds one backslash, while the raw expected string shows
  // the two that quoting produces.
  const struct {
    std::string message;
    std::string expected;
  } cases[] = {
      {AssetError(AssetError::Missing{a}).message(), "no asset `" + sa + "` is in this package"},
      {AssetError(AssetError::Read{a, "d"}).message(), "the asset `" + sa + "` could not be read: d"},
      {AssetError(AssetError::TooLarge{a, 5}).message(), "the asset `" + sa + "` exceeds the 5-byte read limit"},
      {AssetError(AssetError::Mismatch{a, b}).message(),
       "the asset stored as `" + sa + "` hashes to `" + sb + "`; its bytes are not the bytes the document asked for"},
      {AssetWorkspaceError(AssetWorkspaceError::Create{"d"}).message(),
       "a private asset workspace could not be created: d"},
      {AssetWorkspaceError(AssetWorkspaceError::TooLarge{a, 9}).message(),
       "asset `" + sa + "` exceeds the 9-byte workspace limit"},
      {AssetWorkspaceError(AssetWorkspaceError::Write{a, "d"}).message(),
       "asset `" + sa + "` could not be written to its private workspace: d"},
      {AssetImportError(AssetImportError::Unavailable{}).message(), "import source is not approved or unavailable"},
      {AssetImportError(AssetImportError::UnapprovedRoot{root}).message(), "project root 3 is not approved"},
      {AssetImportError(AssetImportError::InvalidPath{"a\\b", "d"}).message(),
       R"(asset import path "a\\b" is not usable: d)"},
      {AssetImportError(AssetImportError::Missing{"x.png"}).message(), R"(no import source is at "x.png")"},
      {AssetImportError(AssetImportError::Read{"x.png", "d"}).message(),
       R"(import source at "x.png" could not be read: d)"},
      {AssetImportError(AssetImportError::TooLarge{"x.png", 7}).message(),
       R"(import source at "x.png" exceeds the 7-byte limit)"},
  };
  // A failed expectation does not stop the loop, so one run reports every wrong message.
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

}  // namespace
}  // namespace florn::application::assets
