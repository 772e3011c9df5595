/*
 * Runs the destination functions against a real scratch folder. The walk tests put each prepared
 * result in its own block, because the clean-up of created folders happens when the result goes
 * out of scope and can only be checked after the closing brace. The identity test changes one
 * package step by step, from absent to incomplete to unreadable, and checks which answer each
 * state gives.
 */
#include "infrastructure/storage/destination.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using testing::ScratchFolder;

// lstat reports on a link itself, and the mask drops the file type: a folder's 040700 becomes
// 0700.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat status{};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(PrepareDestinationParent, CreatesMissingFoldersAndRemovesThemUnlessKept) {
  ScratchFolder scratch;
  {
    auto prepared = prepare_destination_parent(scratch.fd(), {"a", "b", "x.florn"});
    ASSERT_TRUE(prepared) << prepared.error().message();
    EXPECT_EQ(prepared->name, "x.florn");
    // "a" and "b" were made; "x.florn" is the target's name and is not created.
    EXPECT_EQ(prepared->created.size(), 2u);
    EXPECT_EQ(mode_of(scratch.path() / "a"), 0700u);
    EXPECT_EQ(mode_of(scratch.path() / "a" / "b"), 0700u);
  }
  // Both folders were empty when the result was destroyed, so both are gone.
  EXPECT_FALSE(scratch.has("a"));

  {
    auto prepared = prepare_destination_parent(scratch.fd(), {"a", "b", "x.florn"});
    ASSERT_TRUE(prepared);
    // keep() gives up the clean-up, which is what a committed write needs.
    prepared->created.keep();
  }
  EXPECT_TRUE(scratch.has("a/b"));

  // Existing folders are used and never recorded; a folder that received
  // content stays.
  {
    auto prepared = prepare_destination_parent(scratch.fd(), {"a", "c", "d", "x.png"});
    ASSERT_TRUE(prepared);
    // "a" exists from the block before, so only "c" and "d" are recorded.
    EXPECT_EQ(prepared->created.size(), 2u);
    scratch.put("a/c/keep.txt", "kept");
  }
  EXPECT_TRUE(scratch.has("a/c/keep.txt"));
  // "d" was empty and went; "c" holds keep.txt and stays, although both were recorded.
  EXPECT_FALSE(scratch.has("a/c/d"));
  EXPECT_TRUE(scratch.has("a/b"));
}

TEST(PrepareDestinationParent, RefusesNothingAndLinksOnTheWay) {
  ScratchFolder scratch;
  auto empty = prepare_destination_parent(scratch.fd(), {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), (IoError{IoError::Kind::InvalidInput, "path is not approved or unavailable"}));

  std::filesystem::create_directory(scratch.path() / "real");
  std::filesystem::create_directory_symlink(scratch.path() / "real", scratch.path() / "link");
  EXPECT_FALSE(prepare_destination_parent(scratch.fd(), {"link", "x.florn"}));
  // A failure deep down removes what the call created before it.
  scratch.put("made/file", "a file, not a folder");
  // "new" and "deeper" are created first, then ".." is refused, so there is something to take
  // away.
  EXPECT_FALSE(prepare_destination_parent(scratch.fd(), {"new", "deeper", "..", "x"}));
  EXPECT_FALSE(scratch.has("new"));
}

TEST(DestinationIdentity, NothingALinkOrAPackage) {
  ScratchFolder scratch;
  const auto shown = scratch.path() / "p.florn";
  // An absent package gives an empty digest, not an error.
  EXPECT_EQ(*destination_identity(scratch.fd(), "p.florn", shown), ContentDigest());

  std::filesystem::create_symlink(scratch.path(), scratch.path() / "link.florn");
  EXPECT_EQ(destination_identity(scratch.fd(), "link.florn", shown).error(), "path is not approved or unavailable");

  // A folder whose document names a scene file that is not there is no
  // longer the package that was opened; one whose file cannot be read for
  // another reason gives the package's own words.
  scratch.put("p.florn/document.json", R"({"schemaVersion": 8, "scenes": [{"id": "s", "file": "scenes/s.json"}]})");
  auto gone = destination_identity(scratch.fd(), "p.florn", shown);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), package_part_gone_text("scenes/s.json"));
  EXPECT_EQ(gone.error(),
            "SaveConflict: this document changed in another window; reopen it or save to another path; no window "
            "changed it: \"scenes/s.json\" is gone from the package, so save to another path");
  // A folder now stands where the scene file should be: the name exists, so the failure is no
  // longer NotFound and the package's own message is passed on.
  std::filesystem::create_directories(scratch.path() / "p.florn" / "scenes" / "s.json");
  auto unreadable = destination_identity(scratch.fd(), "p.florn", shown);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().starts_with("the document at \"")) << unreadable.error();

  // The digest needs no valid document: without a schemaVersion only the bytes of document.json
  // are hashed.
  scratch.put("q.florn/document.json", "{}");
  auto identity = destination_identity(scratch.fd(), "q.florn", scratch.path() / "q.florn");
  ASSERT_TRUE(identity) << identity.error();
  EXPECT_TRUE(identity->has_value());
}

}  // namespace
}  // namespace florn::infrastructure::storage
