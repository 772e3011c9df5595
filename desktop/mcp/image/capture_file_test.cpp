// The bounded read of the capture file: only a regular file, no final
// symbolic link, and never more than the header promises, so a FIFO, a
// lying header or a huge file neither hangs nor exhausts the server.

#include "mcp/image/capture_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace florn::mcp::image {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

class CaptureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "capture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path folder_;
};

// The 54-byte header of a `width` × `height` 24-bit capture.
std::vector<std::uint8_t> header(std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> bytes(54);
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(10, 54);
  put(14, 40);
  put(18, static_cast<std::uint32_t>(width));
  put(22, static_cast<std::uint32_t>(height));
  bytes[28] = 24;
  return bytes;
}

TEST_F(CaptureFile, ReadsTheHeaderAndOnlyTheRowsItPromises) {
  auto bytes = header(4, 10);
  bytes[10] = 60;  // six bytes between the header and the rows
  bytes.resize(60 + 120 + 500, 7);  // 500 bytes past the last row
  const auto read = read_capture_file(write("a.bmp", bytes));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->header.size(), 54u);
  EXPECT_EQ(read->rows.size(), 120u);
  EXPECT_EQ(read->length, bytes.size());
  // The same picture as from the whole file's bytes.
  const auto from_file = capture_to_png(*read, 3);
  const auto from_bytes = bmp_to_png(bytes, 3);
  ASSERT_TRUE(from_file && from_bytes);
  EXPECT_EQ(*from_file, *from_bytes);
}

TEST_F(CaptureFile, AShortFileIsRefusedWithItsLength) {
  const struct {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"short rows", [] {
         auto bytes = header(4, 10);
         bytes.resize(100);
         return bytes;
       }(), "it promises 10 rows of 12 bytes from 54 but holds 100"},
      {"short header", std::vector<std::uint8_t>(20, 'B'), "it is too short to hold a header"},
      {"empty", {}, "it is too short to hold a header"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.label);
    const auto read = read_capture_file(write("short.bmp", item.bytes));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->rows.empty());
    const auto png = capture_to_png(*read, 1024);
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error().message(), "The editor's screenshot could not be read: " + item.reason);
  }
}

// A sparse 8 GiB file: a refused header stops the read at the header, a
// valid one reads its rows alone, wherever they start.
TEST_F(CaptureFile, AHugeFileIsNeverReadWhole) {
  const auto huge = [&](const std::string& name, std::vector<std::uint8_t> start) {
    const std::string path = write(name, start);
    EXPECT_EQ(::truncate(path.c_str(), off_t{8} << 30), 0);
    return path;
  };
  auto deep = header(1, 1);
  deep[28] = 32;
  const auto refused = read_capture_file(huge("refused.bmp", deep));
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->rows.empty());
  EXPECT_EQ(capture_to_png(*refused, 10).error().reason(), "it is 32 bits per pixel, not 24");

  auto far = header(2, -3);
  for (int i = 10; i < 14; ++i) far[i] = 0xFF;  // rows from 4 GiB on
  const auto read = read_capture_file(huge("far.bmp", far));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rows.size(), 3u * 8);
  const auto png = capture_to_png(*read, 1024);
  EXPECT_TRUE(png) << png.error().message();
}

TEST_F(CaptureFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
  const std::string fifo = (folder_ / "fifo.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto from_fifo = read_capture_file(fifo);
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().message(), "The editor's screenshot could not be read: it is not a regular file");
  const auto from_folder = read_capture_file(folder_.string());
  ASSERT_FALSE(from_folder);
  EXPECT_EQ(from_folder.error().kind, CaptureError::Kind::NotRegular);

  auto bytes = header(1, 1);
  bytes.resize(58);
  ASSERT_TRUE(read_capture_file(write("real.bmp", bytes)));
  const std::string target = write("real.bmp", bytes);
  const std::string link = (folder_ / "link.bmp").string();
  fs::create_symlink(target, link);
  const auto through_link = read_capture_file(link);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().message(), link + ": Too many levels of symbolic links");
  const auto missing = read_capture_file((folder_ / "missing.bmp").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), (folder_ / "missing.bmp").string() + ": No such file or directory");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::image
