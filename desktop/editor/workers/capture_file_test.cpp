// Capture files in a private folder: taken names (final or staging) move to
// the next number, sixteen taken names give up with the exact message, and
// a written file is private to its owner and holds the bytes.

#include "editor/workers/capture_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/text/format.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// Gives each test a folder of its own under the system's temporary folder. The process id and the
// test's name are both part of the folder name, so tests running in parallel processes can't take
// each other's numbers.
class CaptureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              fmt::format("florn-capture-file-{}-{}", ::getpid(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would hold taken names and
    // shift the numbers the tests expect.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The text matters as well as the name: reading "taken" back later proves the writer did not
  // replace the file.
  void touch(const std::filesystem::path& path) { std::ofstream(path) << "taken"; }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::filesystem::path folder_;
  const std::vector<std::uint8_t> bytes_{'B', 'M', 1, 2, 3};
};

TEST_F(CaptureFileTest, TakenFinalOrStagingNamesMoveToTheNextNumber) {
  // 10 and 11 are refused only at the hard link, after their staging files were written. 12 is
  // refused earlier, when the staging file is created exclusively. That leaves 13.
  touch(capture_path(folder_, 77, 10));
  touch(capture_path(folder_, 77, 11));
  std::filesystem::path stale = capture_path(folder_, 77, 12);
  stale += ".stage";
  touch(stale);
  const auto written = write_capture_file(bytes_, folder_, 77, 10);
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->number, 13U);
  EXPECT_EQ(written->path, folder_ / "florn-77-13.bmp");
  EXPECT_EQ(read(written->path), std::string("BM\1\2\3", 5));
  EXPECT_EQ(read(stale), "taken");  // a stale staging file is left alone
  EXPECT_FALSE(std::filesystem::exists(folder_ / "florn-77-13.bmp.stage"));
  EXPECT_EQ(read(capture_path(folder_, 77, 10)), "taken");
}

TEST_F(CaptureFileTest, AWrittenFileIsPrivateWhateverTheCreationMask) {
  // With a mask of 0 the mode given to open is applied unchanged, so 0600 can only come from the
  // writer. The mask belongs to the whole process, so it is restored before an assertion can leave
  // the test.
  const mode_t previous = ::umask(0);
  const auto written = write_capture_file(bytes_, folder_, 5, 0);
  ::umask(previous);
  ASSERT_TRUE(written.has_value()) << written.error();
  struct stat info {};
  ASSERT_EQ(::stat(written->path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST_F(CaptureFileTest, SixteenTakenNamesOrOverflowingNumbersGiveUp) {
  // Takes 100 to 115, all sixteen attempts. The check on 116 shows that no seventeenth is made.
  for (std::uint64_t n = 0; n < 16; ++n) touch(capture_path(folder_, 9, 100 + n));
  const auto full = write_capture_file(bytes_, folder_, 9, 100);
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error(), "could not write screenshot: 16 capture paths already exist");
  EXPECT_FALSE(std::filesystem::exists(capture_path(folder_, 9, 116)));

  // Only the two numbers below the top exist to try.
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  touch(capture_path(folder_, 9, top - 1));
  touch(capture_path(folder_, 9, top));
  // Attempts 0 and 1 give top - 1 and top. At attempt 2, first is greater than top - 2, so the
  // loop ends instead of wrapping round to 0.
  const auto wrapped = write_capture_file(bytes_, folder_, 9, top - 1);
  ASSERT_FALSE(wrapped.has_value());
  EXPECT_EQ(wrapped.error(), "could not write screenshot: 16 capture paths already exist");
}

TEST_F(CaptureFileTest, AFolderThatCannotTakeFilesFailsWithTheSystemText) {
  // Only a taken name moves to the next number; a missing folder ends the call on the first
  // attempt.
  const auto missing = write_capture_file(bytes_, folder_ / "gone", 1, 0);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "could not write screenshot: No such file or directory");
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
