/*
 * Drives `ZipContainer` against real files in a scratch folder, from reading and listing through
 * to buffered writes and the commit. Each test puts an archive there, opens it through the
 * folder's handle and checks either values or exact error texts. `raw_zip` takes name, bytes and
 * declared size per entry, so an archive can disagree with itself in ways an ordinary tool would
 * not produce. A commit consumes its container, so its outcome is judged from the folder: by
 * opening the file again, by comparing bytes, or through the `unzip` and `zipinfo` programs, which
 * must be installed.
 */
#include "infrastructure/storage/zip_container.hpp"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/raw_zip.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using testing::ScratchFolder;

using testing::raw_zip;

// Returns what the command prints to standard output. A pipe that cannot be opened gives an empty
// string and the exit status is dropped, so a missing tool shows up as a failed comparison in the
// caller.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  // `fread` returns 0 at the end of the output, which ends the loop. Appending `got` bytes keeps a
  // short last block and embedded zero bytes exact.
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

TEST(ZipContainer, ReadsAreBoundedByDeclaredAndActualSize) {
  ScratchFolder scratch;
  // The third value is the declared size: "liar" holds four bytes but declares three.
  scratch.put("p.florn", raw_zip({{"exact", "abc", 3}, {"declared", "abcd", 4}, {"liar", "abcd", 3}}));
  auto zip = ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip) << zip.error().text;
  EXPECT_EQ(*zip->read_bounded("exact", 3), "abc");
  // Four declared bytes against a limit of 3: refused on the declared size, hence the "zip entry"
  // wording.
  EXPECT_EQ(zip->read_bounded("declared", 3).error(),
            (IoError{IoError::Kind::FileTooLarge, "zip entry exceeds read limit"}));
  // Here the declared 3 passes the first check, and the fourth byte is found while inflating, so
  // the other message proves that the second bound works by itself.
  EXPECT_EQ(zip->read_bounded("liar", 3).error(),
            (IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"}));
  EXPECT_EQ(zip->read("missing").error().kind, IoError::Kind::NotFound);
  // An empty path segment is a bad name, reported as such and not as a missing entry.
  EXPECT_EQ(zip->read("a//b").error().text, "invalid package entry path");
}

TEST(ZipContainer, RefusesLinksDuplicatesAndListsOnlyFiles) {
  ScratchFolder scratch;
  scratch.put("src/scenes/a.json", "{}");
  // The target is relative to the folder of the link, so it resolves inside `src`.
  std::filesystem::create_symlink("scenes/a.json", scratch.path() / "src" / "link");
  // `-y` stores the link itself instead of the file it points to, and `-r` adds an entry for the
  // folder "scenes/", which the list and exists checks below rely on.
  ASSERT_EQ(std::system(("cd " + (scratch.path() / "src").string() + " && zip -q -y -r ../p.florn scenes link").c_str()), 0);
  auto zip = ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip) << zip.error().text;
  EXPECT_EQ(zip->read("link").error(), (IoError{IoError::Kind::InvalidData, "zip entry is not a regular file"}));
  EXPECT_EQ(zip->list("scenes/"), std::vector<std::string>{"scenes/a.json"});
  EXPECT_FALSE(zip->exists("scenes/"));
  EXPECT_TRUE(zip->exists("scenes/a.json"));

  // Both entries are sound alone; the repeated name makes `open` itself fail, before any read
  // could pick one of them.
  scratch.put("twice.florn", raw_zip({{"a", "1", 1}, {"a", "2", 1}}));
  EXPECT_EQ(ZipContainer::open(scratch.fd(), "twice.florn").error().text, "duplicate zip entry");
}

TEST(ZipContainer, CommitRewritesTheArchiveWithFixedEntryOptions) {
  ScratchFolder scratch;
  scratch.put("p.florn", raw_zip({{"document.json", "{\"old\":1}", 9}, {"scenes/a.json", "scene", 5}}));
  auto zip = *ZipContainer::open(scratch.fd(), "p.florn");
  // Replaces an existing entry, while "scenes/a.json" is not written and has to be carried over
  // from the old archive. A run of 5000 equal bytes also gives deflate something to shrink.
  ASSERT_TRUE(zip.write("document.json", std::string(5000, 'x')));
  ASSERT_TRUE(zip.write("assets/caf\xc3\xa9", "asset"));
  ASSERT_TRUE(std::move(zip).commit());

  const std::string file = (scratch.path() / "p.florn").string();
  EXPECT_EQ(run("unzip -p " + file + " document.json"), std::string(5000, 'x'));
  EXPECT_EQ(run("unzip -p " + file + " scenes/a.json"), "scene");
  const std::string listing = run("zipinfo " + file);
  EXPECT_NE(listing.find("-rw-r--r--"), std::string::npos) << listing;
  EXPECT_NE(listing.find("defN 80-Jan-01 00:00 document.json"), std::string::npos) << listing;
  // No entry may be stored uncompressed. An empty listing would pass this line too, but the two
  // searches above rule that out.
  EXPECT_EQ(listing.find(" stor "), std::string::npos) << listing;
  // One item in the folder means that the pending file is gone and only the archive remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);

  auto reopened = *ZipContainer::open(scratch.fd(), "p.florn");
  EXPECT_EQ(reopened.list(""), (std::vector<std::string>{"assets/caf\xc3\xa9", "document.json", "scenes/a.json"}));
}

// An entry name without the UTF-8 mark that is no UTF-8 text is CP437, as
// every zip reader shows it: listed, read and written back under that
// name, instead of a commit that can never copy it.
TEST(ZipContainer, NamesThatAreNoUtf8TextAreReadAsCp437) {
  ScratchFolder scratch;
  // CP437 shows byte 0x0F as U+263C and byte 0xE9 as U+0398, which gives the two names expected
  // below.
  scratch.put("p.florn", raw_zip({{"document.json", "{}", 2}, {"scenes\x0f", "c", 1}, {"assets/caf\xe9", "l", 1}}));
  auto zip = *ZipContainer::open(scratch.fd(), "p.florn");
  const std::string sun = "scenes\u263c";
  const std::string theta = "assets/caf\u0398";
  EXPECT_EQ(zip.list(""), (std::vector<std::string>{theta, "document.json", sun}));
  EXPECT_EQ(*zip.read(sun), "c");
  ASSERT_TRUE(zip.write("document.json", "{\"new\":1}"));
  auto committed = std::move(zip).commit();
  ASSERT_TRUE(committed) << committed.error().message();

  auto reopened = *ZipContainer::open(scratch.fd(), "p.florn");
  EXPECT_EQ(reopened.list(""), (std::vector<std::string>{theta, "document.json", sun}));
  EXPECT_EQ(*reopened.read("document.json"), "{\"new\":1}");
  EXPECT_EQ(*reopened.read(sun), "c");
  EXPECT_EQ(*reopened.read(theta), "l");
  const std::string listing = run("zipinfo " + (scratch.path() / "p.florn").string());
  EXPECT_NE(listing.find(theta), std::string::npos) << listing;
}

TEST(ZipContainer, FailedCommitLeavesTheArchiveByteIdentical) {
  ScratchFolder scratch;
  // `open` accepts the entry "a/../b". The commit meets its path when it carries the old entries
  // over, so it fails although the buffered write was fine.
  const std::string before = raw_zip({{"document.json", "{}", 2}, {"a/../b", "x", 1}});
  scratch.put("p.florn", before);
  auto zip = *ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip.write("document.json", "new"));
  EXPECT_EQ(std::move(zip).commit().error().text, "invalid package entry path");
  EXPECT_EQ(scratch.get("p.florn"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
}

TEST(ZipContainer, EmptyCommitWritesAnEmptyArchive) {
  ScratchFolder scratch;
  auto zip = ZipContainer::open(scratch.fd(), "new.florn", true);
  ASSERT_TRUE(zip);
  EXPECT_TRUE(zip->list("").empty());
  ASSERT_TRUE(std::move(*zip).commit());
  // An archive without entries is just the end-of-central-directory record, which takes 22 bytes
  // when it has no comment.
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "new.florn"), 22u);
  // Opened without `missing_is_empty`, so this succeeds only if the commit really made the file.
  auto reopened = ZipContainer::open(scratch.fd(), "new.florn");
  ASSERT_TRUE(reopened) << reopened.error().text;
  EXPECT_TRUE(reopened->list("").empty());
}

}  // namespace
}  // namespace florn::infrastructure::storage
