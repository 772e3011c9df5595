/*
 * Exercises the folder-relative file operations on a real scratch folder: opens that must stay
 * below it, reads held to a byte limit, atomic replacement and random names. The tests set up
 * files, links, a FIFO and folders through the scratch folder's path, then call the functions with
 * its handle, so the answers come from the live file system.
 */
#include "infrastructure/storage/descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using testing::ScratchFolder;

TEST(Descriptor, OpensNeverLeaveTheFolderNorFollowLinks) {
  ScratchFolder scratch;
  scratch.put("inner/file", "x");
  std::filesystem::create_symlink(scratch.path() / "inner", scratch.path() / "link");
  std::filesystem::create_symlink(scratch.path() / "inner" / "file", scratch.path() / "file-link");
  // The plain path opens, so the file is there and readable; the two link names below therefore
  // fail because of the link, not the target.
  EXPECT_TRUE(open_beneath(scratch.fd(), "inner/file", O_RDONLY));
  // A link as a folder on the way, a link as the last part, a climb above the folder, an absolute
  // path, and a path that goes down one level but up two.
  for (const char* name : {"link/file", "file-link", "../x", "/etc/passwd", "inner/../../x"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(open_beneath(scratch.fd(), name, O_RDONLY));
  }
}

TEST(Descriptor, BoundedReadsRefuseOneByteOver) {
  ScratchFolder scratch;
  scratch.put("ten", std::string(10, 'a'));
  EXPECT_EQ(*read_file_bounded(scratch.fd(), "ten", 10), std::string(10, 'a'));
  auto over = read_file_bounded(scratch.fd(), "ten", 9);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), (IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"}));

  // A plain read-only open of a FIFO without a writer waits for one, so a reader that opened it
  // that way would hang here.
  ASSERT_EQ(::mkfifo((scratch.path() / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(read_file_bounded(scratch.fd(), "fifo", 10));  // refused, never blocks
  EXPECT_EQ(read_file_bounded(scratch.fd(), "missing", 10).error().kind, IoError::Kind::NotFound);
}

TEST(Descriptor, LargeFilesAreReadIntoTheirOwnSize) {
  // A growing buffer would end at twice the size or more; the bytes read
  // are the file's, up to the limit's one byte over.
  ScratchFolder scratch;
  const std::string text(3 * 1024 * 1024 + 17, 'q');
  scratch.put("large", text);
  // The exact size is the smallest limit that still fits the file; UINT64_MAX is the edge where
  // limit + 1 would wrap to 0.
  for (const std::uint64_t limit : {std::uint64_t{64} << 20, std::uint64_t{text.size()}, std::uint64_t{UINT64_MAX}}) {
    SCOPED_TRACE(limit);
    const auto read = read_file_bounded(scratch.fd(), "large", limit);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
    EXPECT_LE(read->capacity(), text.size() + 64);
  }
  EXPECT_EQ(read_file_bounded(scratch.fd(), "large", text.size() - 1).error().kind, IoError::Kind::FileTooLarge);
}

TEST(Descriptor, AtomicWritesCheckTheNameAndLeaveNoPendingFile) {
  ScratchFolder scratch;
  for (const char* name : {"a/b", "..", "/x", "", "."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(write_file_atomic(scratch.fd(), name, "x").error(),
              (IoError{IoError::Kind::InvalidInput, "package file name must be one normal relative component"}));
    // Reading applies the same name rule as writing, and refuses before it looks for a file.
    EXPECT_EQ(read_file_bounded(scratch.fd(), name, 1).error().kind, IoError::Kind::InvalidInput);
  }
  scratch.put("state", "old");
  ASSERT_TRUE(write_file_atomic(scratch.fd(), "state", "new"));
  EXPECT_EQ(scratch.get("state"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);

  // A folder in the target's place makes the rename fail: the pending file goes.
  std::filesystem::create_directory(scratch.path() / "taken");
  scratch.put("taken/inside", "keep");
  EXPECT_FALSE(write_file_atomic(scratch.fd(), "taken", "x"));
  EXPECT_EQ(scratch.get("taken/inside"), "keep");
  // Two entries remain, "state" and "taken"; a third would be a leftover pending file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 2);
}

TEST(Descriptor, RandomHexIsFreshLowerCaseHex) {
  const auto a = random_hex(16);
  const auto b = random_hex(16);
  ASSERT_TRUE(a && b);
  // Two digits per byte: 16 bytes give 32.
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace florn::infrastructure::storage
