/*
 * Runs `ScopedPackageStore::read_bounded` on real files, links and a FIFO in a scratch folder and
 * compares the bytes or the exact message. The first test takes well-formed paths and varies the
 * limit, the root and whether the file is there. The second takes paths refused for their form or
 * for what they name, and checks that the reason comes through.
 */
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::assets::Bytes;
using application::documents::ProjectRootId;
using testing::ScratchFolder;

// The id under which `open` registers the one folder these tests pass it.
const ProjectRootId kRoot = *ProjectRootId::from_value(1);

TEST(AssetImportSource, ReadsRegularFilesBelowTheRootWithinTheLimit) {
  ScratchFolder scratch;
  scratch.put("root/images/a.png", "12345");
  auto store = *ScopedPackageStore::open({scratch.path() / "root"});
  // The file holds five bytes, so 5 is the largest size that still passes and 4 below is the first
  // limit that fails.
  EXPECT_EQ(store->read_bounded(kRoot, "images/a.png", 5), Bytes({'1', '2', '3', '4', '5'}));
  EXPECT_EQ(store->read_bounded(kRoot, "images\\a.png", 5), Bytes({'1', '2', '3', '4', '5'}));
  EXPECT_EQ(store->read_bounded(kRoot, "images/a.png", 4).error().message(),
            "import source at \"images/a.png\" exceeds the 4-byte limit");
  EXPECT_EQ(store->read_bounded(*ProjectRootId::from_value(7), "images/a.png", 5).error().message(),
            "project root 7 is not approved");
  // A missing file, a regular file used as a folder and a missing folder give one message, so a
  // caller cannot tell which it met.
  for (const char* missing : {"images/b.png", "images/a.png/x", "none/a.png"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(store->read_bounded(kRoot, missing, 5).error().message(),
              "import source is not approved or unavailable");
  }
}

TEST(AssetImportSource, RefusesUnusablePathsWithTheirReason) {
  ScratchFolder scratch;
  scratch.put("root/a.png", "png");
  scratch.put("outside.png", "secret");
  const auto root = scratch.path() / "root";
  std::filesystem::create_symlink(root / "a.png", root / "link.png");
  // `up` leads to the folder above the root, where outside.png does exist, so following the link
  // would succeed in reading it.
  std::filesystem::create_directory_symlink(scratch.path(), root / "up");
  std::filesystem::create_directory(root / "folder");
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  auto store = *ScopedPackageStore::open({root});
  const std::string reason1 = "import path must not be empty or contain NUL";
  const std::string reason2 = "import path must not contain a drive or stream prefix";
  const std::string reason3 = "import path must contain only portable normal relative components";
  const std::string reason4 = "import source must be a regular file and not a link or directory";
  struct Case {
    std::string path, reason;
  };
  // The checks run in order: NUL, colon, components. "../a:b.png" breaks two rules and reports the
  // colon. The NUL case needs its explicit length of 6, or the string would end after "a".
  const Case cases[] = {
      {"", reason1},
      {std::string("a\0.png", 6), reason1},
      {"../a:b.png", reason2},
      {"C:a.png", reason2},
      {"a.png:stream", reason2},
      {"sub/../x.png", reason3},
      {"/a.png", reason3},
      {"a.png/", reason3},
      {"x//a.png", reason3},
      {"./a.png", reason3},
      {"link.png", reason4},
      {"folder", reason4},
      {"fifo", reason4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto refused = store->read_bounded(kRoot, c.path, 100);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().ends_with(" is not usable: " + c.reason)) << refused.error().message();
  }
  EXPECT_EQ(store->read_bounded(kRoot, "../a:b.png", 100).error().message(),
            "asset import path \"../a:b.png\" is not usable: " + reason2);
  // A link on the way is never followed out of the root.
  EXPECT_EQ(store->read_bounded(kRoot, "up/outside.png", 100).error().message(),
            "import source is not approved or unavailable");
}

}  // namespace
}  // namespace florn::infrastructure::storage
