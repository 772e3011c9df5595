/*
 * Exercises the entry name checks, the opening of an entry's parent folder and DirectoryContainer
 * on real files in a scratch folder. A container is opened on the folder's descriptor and collects
 * writes, which its reads and listings see at once. They reach the disk when commit consumes the
 * container, so the commit tests compare the folder before and after, also for commits that are
 * refused or fail part-way.
 */
#include "infrastructure/storage/package_container.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using testing::ScratchFolder;

const IoError kInvalidEntry{IoError::Kind::InvalidInput, "invalid package entry path"};

TEST(PackageEntryName, RefusesEveryMalformedForm) {
  for (const char* name : {"", "a//b", "/a", "a/", "./a", "a/../b", "a\\b", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(validate_entry_name(name).error(), kInvalidEntry);
  }
  // The explicit length 3 keeps the zero byte in the view; built from the pointer alone, the view
  // would end there and the check would see just "a".
  EXPECT_EQ(validate_entry_name(std::string_view("a\0b", 3)).error(), kInvalidEntry);
  EXPECT_TRUE(validate_entry_name("assets/b3-x"));
  ScratchFolder scratch;
  auto container = *DirectoryContainer::open(scratch.fd());
  EXPECT_EQ(container.write("a//b", "x").error(), kInvalidEntry);
  EXPECT_EQ(container.read("/a").error(), kInvalidEntry);
}

TEST(PackageEntryName, ReadLimitIsInclusive) {
  EXPECT_EQ(*copy_within_limit("abc", 3), "abc");
  EXPECT_EQ(copy_within_limit("abcd", 3).error(),
            (IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"}));
}

TEST(OpenEntryParent, CreatesOnlyWhenAskedAndNeverFollowsLinks) {
  ScratchFolder scratch;
  // With false, the missing "scenes" is reported as NotFound; the same path with true makes the
  // folder and hands back the last name, whose file need not exist.
  EXPECT_EQ(open_entry_parent(scratch.fd(), "scenes/a.json", false).error().kind, IoError::Kind::NotFound);
  auto parent = open_entry_parent(scratch.fd(), "scenes/a.json", true);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->name, "a.json");
  EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "scenes"));

  std::filesystem::create_directory(scratch.path() / "elsewhere");
  std::filesystem::create_directory_symlink(scratch.path() / "elsewhere", scratch.path() / "assets");
  // The link leads to a real folder, so this fails because links are refused and not because
  // something is missing.
  EXPECT_FALSE(open_entry_parent(scratch.fd(), "assets/x", true));
  EXPECT_EQ(open_entry_parent(scratch.fd(), "//", true).error(), kInvalidEntry);
}

TEST(DirectoryContainer, PendingWritesWinAndListOnce) {
  ScratchFolder scratch;
  scratch.put("document.json", "{}");
  scratch.put("scenes/a.json", "old");
  // The link points at an existing file, so the checks on "scenes/link.json" below fail for being
  // a link, not for a missing target.
  std::filesystem::create_symlink(scratch.path() / "document.json", scratch.path() / "scenes" / "link.json");
  auto container = *DirectoryContainer::open(scratch.fd());
  ASSERT_TRUE(container.write("scenes/a.json", "new"));
  ASSERT_TRUE(container.write("scenes/b.json", "b"));
  EXPECT_EQ(*container.read("scenes/a.json"), "new");
  EXPECT_EQ(container.list("scenes/"), (std::vector<std::string>{"scenes/a.json", "scenes/b.json"}));
  // The three are "document.json", "scenes/a.json" and "scenes/b.json"; the link and the folder
  // itself do not count.
  EXPECT_EQ(container.list("").size(), 3u);
  EXPECT_TRUE(container.exists("scenes/b.json"));
  EXPECT_FALSE(container.exists("scenes/link.json"));
  EXPECT_FALSE(container.exists("scenes"));
  EXPECT_FALSE(container.read("scenes/link.json"));
  EXPECT_EQ(container.read_bounded("document.json", 1).error().text, "package entry exceeds read limit");
  EXPECT_EQ(scratch.get("scenes/a.json"), "old");  // nothing on disk before the commit
  ASSERT_TRUE(std::move(container).commit());
  EXPECT_EQ(scratch.get("scenes/a.json"), "new");
  EXPECT_EQ(scratch.get("scenes/b.json"), "b");
}

TEST(DirectoryContainer, FailedDocumentWriteUndoesEarlierEntries) {
  ScratchFolder scratch;
  scratch.put("scenes/a.json", "old scene");
  auto container = *DirectoryContainer::open(scratch.fd());
  ASSERT_TRUE(container.write("assets/b3-1", "asset"));
  // 64 KiB is twice the limit set below, while the other two entries are a few bytes each.
  ASSERT_TRUE(container.write("document.json", std::string(64 * 1024, 'd')));
  ASSERT_TRUE(container.write("scenes/a.json", "new scene"));
  // A file size limit lets the small entries through and stops the large
  // "document.json", which is written last.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with EFBIG instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 32 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is checked after the limit and the handler are back, since both are process-wide
  // and a failed ASSERT leaves the test at once.
  auto committed = std::move(container).commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().text, std::strerror(EFBIG));
  EXPECT_EQ(scratch.get("scenes/a.json"), "old scene");
  EXPECT_FALSE(scratch.has("assets/b3-1"));
  EXPECT_FALSE(scratch.has("document.json"));
  // One name in "scenes" means that undoing the commit left no temporary or backup file beside
  // "a.json".
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() / "scenes"), {}), 1);
}

TEST(DirectoryContainer, FolderInTheWayIsNotWritable) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() / "document.json" / "inner");
  auto container = *DirectoryContainer::open(scratch.fd());
  ASSERT_TRUE(container.write("document.json", "{}"));
  EXPECT_EQ(std::move(container).commit().error().text, "package entry is not writable");
}

TEST(DirectoryContainer, ReadOnlyEntryIsRefusedBeforeAnyWrite) {
  ScratchFolder scratch;
  scratch.put("document.json", "{}");
  scratch.put("scenes/a.json", "old");
  std::filesystem::permissions(scratch.path() / "scenes" / "a.json", std::filesystem::perms::owner_read);
  auto container = *DirectoryContainer::open(scratch.fd());
  ASSERT_TRUE(container.write("assets/x", "asset"));
  ASSERT_TRUE(container.write("scenes/a.json", "new"));
  EXPECT_EQ(std::move(container).commit().error(),
            (IoError{IoError::Kind::PermissionDenied, "package entry is not writable"}));
  // Nothing stood in the way of "assets/x" itself, so its absence shows that one refused entry
  // holds back the whole commit.
  EXPECT_FALSE(scratch.has("assets/x"));
  EXPECT_EQ(scratch.get("scenes/a.json"), "old");
}

}  // namespace
}  // namespace florn::infrastructure::storage
