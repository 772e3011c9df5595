/*
 * Pins the exact text of each store error and the splitting of package entry names into
 * components. The first test builds every alternative from fixed ids and one fixed I/O error, so
 * no file is touched. The second checks that plain names keep their order and that other forms
 * share one refusal.
 */
#include "infrastructure/storage/asset_store_error.hpp"

#include <string>

#include <gtest/gtest.h>

#include "infrastructure/storage/package_entry_components.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

// Both ids are parsed, not computed, so no content with these hashes is needed. They differ from
// the first digit, which shows up any swap of the two in the mismatch message.
constexpr std::string_view kA = "b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr std::string_view kB = "b3-ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

TEST(AssetStoreError, MessagesNameTheirValues) {
  const auto a = *domain::AssetId::from_str(kA);
  const auto b = *domain::AssetId::from_str(kB);
  const IoError denied{IoError::Kind::PermissionDenied, "Permission denied"};
  struct Case {
    AssetStoreError error;
    std::string message;
  };
  // The second path holds a quote, a backslash, a line break and a byte that is not valid UTF-8,
  // and each must come out escaped. In the mismatch case `a` is the name stored under and `b` what
  // the bytes hash to.
  const Case cases[] = {
      {{AssetStoreError::Prepare{"/home/me/My Project.florn", denied}},
       "the package at \"/home/me/My Project.florn\" could not be prepared to hold assets: Permission denied"},
      {{AssetStoreError::Prepare{"/tmp/a\"b\\c\n\xff.florn", denied}},
       "the package at \"/tmp/a\\\"b\\\\c\\n\\xFF.florn\" could not be prepared to hold assets: Permission denied"},
      {{AssetStoreError::Missing{a}}, "no asset `" + std::string(kA) + "` is in this package"},
      {{AssetStoreError::Read{a, denied}}, "the asset `" + std::string(kA) + "` could not be read: Permission denied"},
      {{AssetStoreError::TooLarge{a, 500}}, "the asset `" + std::string(kA) + "` exceeds the 500-byte read limit"},
      {{AssetStoreError::Write{a, denied}},
       "the asset `" + std::string(kA) + "` could not be written: Permission denied"},
      {{AssetStoreError::Mismatch{a, b}}, "the asset stored as `" + std::string(kA) + "` hashes to `" +
                                              std::string(kB) +
                                              "`; its bytes are not the bytes the document asked for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(PackageEntryComponents, PlainNamesAreKeptInOrderAndAnythingElseRefused) {
  EXPECT_EQ(package_entry_components("scenes/0190a000-0000-7000-8000-000000000001.json"),
            (std::vector<std::string>{"scenes", "0190a000-0000-7000-8000-000000000001.json"}));
  EXPECT_EQ(package_entry_components("document.json"), (std::vector<std::string>{"document.json"}));
  // Such paths are refused, not normalised: "assets/../x" does not become "x", and a leading slash
  // or "./" is not stripped.
  for (std::string_view path : {"/document.json", "./document.json", "assets/../x", ".."}) {
    SCOPED_TRACE(path);
    auto names = package_entry_components(path);
    ASSERT_FALSE(names);
    EXPECT_EQ(names.error(), (IoError{IoError::Kind::InvalidInput, "package entry must be relative"}));
  }
}

}  // namespace
}  // namespace florn::infrastructure::storage
