// BLAKE3 throughput on one large buffer, beside the b3sum tool hashing the
// same bytes from a file with one thread, so the two figures compare directly.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/hash/blake3.hpp"
#include "base/text/format.hpp"

extern char** environ;

namespace {

constexpr size_t kBufferBytes = size_t{256} << 20;

const std::vector<uint8_t>& buffer() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kBufferBytes);
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (uint8_t& byte : b) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<uint8_t>(state);
    }
    return b;
  }();
  return bytes;
}

void BM_Blake3OneShot(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(florn::base::blake3(bytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Blake3OneShot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The buffer written once to a file in the temporary folder.
class BufferFile {
 public:
  BufferFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = fmt::format("{}/florn-blake3-bench-{}", dir ? dir : "/tmp", getpid());
    const std::vector<uint8_t>& bytes = buffer();
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  BufferFile(const BufferFile&) = delete;
  BufferFile& operator=(const BufferFile&) = delete;
  ~BufferFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs `b3sum --num-threads 1` over the file, output discarded; false when it
// cannot run or fails.
bool run_b3sum(const std::string& path) {
  std::string args[] = {"b3sum", "--num-threads", "1", "--no-names", path};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                  args[4].data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "b3sum", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_B3sumOneThread(benchmark::State& state) {
  const BufferFile file;
  if (!run_b3sum(file.path())) {  // also brings the file into the page cache
    state.SkipWithError("b3sum did not run");
    return;
  }
  for (auto _ : state) {
    if (!run_b3sum(file.path())) {
      state.SkipWithError("b3sum failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferBytes));
}
BENCHMARK(BM_B3sumOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
