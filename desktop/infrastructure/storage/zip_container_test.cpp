#include "infrastructure/storage/zip_container.hpp"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using testing::ScratchFolder;

// A stored (uncompressed) archive written byte by byte, so a test can give
// an entry a false declared size or a name no archiver would write.
struct RawEntry {
  std::string name;
  std::string data;
  std::uint32_t declared_size;
};

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

std::uint32_t crc32_of(std::string_view data) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string raw_zip(const std::vector<RawEntry>& entries) {
  std::string out;
  std::string central;
  for (const auto& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50); put16(out, 20); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0x21);
    put32(out, crc32_of(e.data)); put32(out, static_cast<std::uint32_t>(e.data.size())); put32(out, e.declared_size);
    put16(out, static_cast<std::uint32_t>(e.name.size())); put16(out, 0);
    out += e.name;
    out += e.data;
    put32(central, 0x02014b50); put16(central, 0x031e); put16(central, 20); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0x21); put32(central, crc32_of(e.data));
    put32(central, static_cast<std::uint32_t>(e.data.size())); put32(central, e.declared_size);
    put16(central, static_cast<std::uint32_t>(e.name.size())); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0); put32(central, 0100644u << 16); put32(central, offset);
    central += e.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size())); put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size())); put32(out, central_offset); put16(out, 0);
  return out;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

TEST(ZipContainer, ReadsAreBoundedByDeclaredAndActualSize) {
  ScratchFolder scratch;
  scratch.put("p.florn", raw_zip({{"exact", "abc", 3}, {"declared", "abcd", 4}, {"liar", "abcd", 3}}));
  auto zip = ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip) << zip.error().text;
  EXPECT_EQ(*zip->read_bounded("exact", 3), "abc");
  EXPECT_EQ(zip->read_bounded("declared", 3).error(),
            (IoError{IoError::Kind::FileTooLarge, "zip entry exceeds read limit"}));
  EXPECT_EQ(zip->read_bounded("liar", 3).error(),
            (IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"}));
  EXPECT_EQ(zip->read("missing").error().kind, IoError::Kind::NotFound);
  EXPECT_EQ(zip->read("a//b").error().text, "invalid package entry path");
}

TEST(ZipContainer, RefusesLinksDuplicatesAndListsOnlyFiles) {
  ScratchFolder scratch;
  scratch.put("src/scenes/a.json", "{}");
  std::filesystem::create_symlink("scenes/a.json", scratch.path() / "src" / "link");
  ASSERT_EQ(std::system(("cd " + (scratch.path() / "src").string() + " && zip -q -y -r ../p.florn scenes link").c_str()), 0);
  auto zip = ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip) << zip.error().text;
  EXPECT_EQ(zip->read("link").error(), (IoError{IoError::Kind::InvalidData, "zip entry is not a regular file"}));
  EXPECT_EQ(zip->list("scenes/"), std::vector<std::string>{"scenes/a.json"});
  EXPECT_FALSE(zip->exists("scenes/"));
  EXPECT_TRUE(zip->exists("scenes/a.json"));

  scratch.put("twice.florn", raw_zip({{"a", "1", 1}, {"a", "2", 1}}));
  EXPECT_EQ(ZipContainer::open(scratch.fd(), "twice.florn").error().text, "duplicate zip entry");
}

TEST(ZipContainer, CommitRewritesTheArchiveWithFixedEntryOptions) {
  ScratchFolder scratch;
  scratch.put("p.florn", raw_zip({{"document.json", "{\"old\":1}", 9}, {"scenes/a.json", "scene", 5}}));
  auto zip = *ZipContainer::open(scratch.fd(), "p.florn");
  ASSERT_TRUE(zip.write("document.json", std::string(5000, 'x')));
  ASSERT_TRUE(zip.write("assets/caf\xc3\xa9", "asset"));
  ASSERT_TRUE(std::move(zip).commit());

  const std::string file = (scratch.path() / "p.florn").string();
  EXPECT_EQ(run("unzip -p " + file + " document.json"), std::string(5000, 'x'));
  EXPECT_EQ(run("unzip -p " + file + " scenes/a.json"), "scene");
  const std::string listing = run("zipinfo " + file);
  EXPECT_NE(listing.find("-rw-r--r--"), std::string::npos) << listing;
  EXPECT_NE(listing.find("defN 80-Jan-01 00:00 document.json"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" stor "), std::string::npos) << listing;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);

  auto reopened = *ZipContainer::open(scratch.fd(), "p.florn");
  EXPECT_EQ(reopened.list(""), (std::vector<std::string>{"assets/caf\xc3\xa9", "document.json", "scenes/a.json"}));
}

TEST(ZipContainer, FailedCommitLeavesTheArchiveByteIdentical) {
  ScratchFolder scratch;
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
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "new.florn"), 22u);
  auto reopened = ZipContainer::open(scratch.fd(), "new.florn");
  ASSERT_TRUE(reopened) << reopened.error().text;
  EXPECT_TRUE(reopened->list("").empty());
}

}  // namespace
}  // namespace florn::infrastructure::storage
