/*
 * Checks the hasher against the digests the b3sum program computes for the same bytes. Inputs of
 * each listed length are written to a private folder, b3sum hashes them in one run, and its output
 * lines are matched to the lengths by position. Each input is then hashed in one call and again in
 * uneven pieces, and both must equal the reference. A second test needs no b3sum: it takes a
 * digest midway and goes on hashing.
 */
#include "base/hash/blake3.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

extern char** environ;

namespace florn::base {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// Lengths around the chunk (1024) and block (64) edges and a few multi-level
// trees.
constexpr size_t kLengths[] = {0,    1,    1023, 1024, 1025,  2048,  2049,
                               3072, 3073, 4096, 4097, 8192, 31744, 102400};

std::vector<uint8_t> pattern(size_t length) {
  std::vector<uint8_t> bytes(length);
  // The period of 251 does not divide 1024, so neighbouring chunks differ: byte 1024 is 1024 - 4 *
  // 251 = 20, not 0. A chunk hashed twice or out of order therefore changes the digest.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

std::string hex(const Blake3Digest& digest) {
  std::string text;
  for (uint8_t byte : digest) text += fmt::format("{:02x}", byte);
  return text;
}

// A private folder under the temporary folder, removed with the fixture.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = fmt::format("{}/florn-blake3-XXXXXX", base ? base : "/tmp");
    // mkdtemp writes the final name over the X's in place, so the path is taken from the string
    // afterwards.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  // A copy would remove the same folder a second time, perhaps while the other still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs `b3sum --no-names` over the files and answers its standard output,
// one digest a line; fails the test when it cannot run or exits non-zero.
std::string run_b3sum(const std::vector<std::string>& files) {
  std::vector<std::string> args = {"b3sum", "--no-names"};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "b3sum", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this close the parent would hold a write end itself, and the read loop would never see
  // the end of the output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    ADD_FAILURE() << "cannot run b3sum: " << spawned;
    return {};
  }
  std::string out;
  char buffer[4096];
  // Drained before the wait: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "b3sum status " << status;
  return out;
}

// Digests of every length as b3sum computes them from real files.
std::vector<std::string> reference_digests() {
  TempFolder folder;
  std::vector<std::string> files;
  for (size_t length : kLengths) {
    const fs::path file = folder.path() / fmt::format("input-{}", length);
    const std::vector<uint8_t> bytes = pattern(length);
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // b3sum opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
    files.push_back(file.string());
  }
  const std::string out = run_b3sum(files);
  std::vector<std::string> digests;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\n', start);
    digests.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return digests;
}

TEST(Blake3, MatchesB3sumOneShotAndInPieces) {
  const std::vector<std::string> expected = reference_digests();
  // Stops here on a short answer, since the loop indexes `expected` by length.
  ASSERT_EQ(expected.size(), std::size(kLengths));
  // Uneven piece sizes that straddle block and chunk edges.
  constexpr size_t kPieces[] = {1, 63, 64, 65, 7, 1024, 1000, 2049, 3};

  for (size_t i = 0; i < std::size(kLengths); ++i) {
    const size_t length = kLengths[i];
    SCOPED_TRACE(fmt::format("{} bytes", length));
    const std::vector<uint8_t> bytes = pattern(length);
    const std::span<const uint8_t> all(bytes);

    EXPECT_EQ(hex(blake3(all)), expected[i]);

    Blake3Hasher hasher;
    // For 1025 bytes the pieces are 1, 63, 64, 65, 7 and then 825, the rest; for 0 bytes there is
    // no update at all.
    for (size_t at = 0, piece = 0; at < length; ++piece) {
      const size_t take = std::min(kPieces[piece % std::size(kPieces)], length - at);
      hasher.update(all.subspan(at, take));
      at += take;
    }
    EXPECT_EQ(hex(hasher.finalize()), expected[i]);
  }
}

TEST(Blake3, FinalizeLeavesTheHasherUsable) {
  const std::vector<uint8_t> bytes = pattern(3000);
  const std::span<const uint8_t> all(bytes);
  Blake3Hasher hasher;
  // 1500 bytes end inside the second chunk and inside a block, so the first digest is taken from a
  // partly filled state.
  hasher.update(all.first(1500));
  EXPECT_EQ(hasher.finalize(), blake3(all.first(1500)));
  hasher.update(std::span<const uint8_t>()).update(all.subspan(1500));
  EXPECT_EQ(hasher.finalize(), blake3(all));
}

}  // namespace
}  // namespace florn::base
