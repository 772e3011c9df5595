#pragma once
// The project's mutation fuzzer, for targets written against the usual
// fuzzing entry point (`int LLVMFuzzerTestOneInput(const uint8_t*, size_t)`),
// built with the project's own compiler and sanitizers. `fuzz_run` mutates the seed inputs (bit flips, byte values,
// inserts, deletes, copies, splices, dictionary tokens) in a child process
// and saves the input that crashes it, outlasts the time limit or outgrows
// the memory limit. `fuzz_replay` runs saved inputs once each, in process.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace florn::base::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// The tokens of a dictionary in libFuzzer's form: one `"token"` (or
// `name="token"`) a line, `#` comments, escapes \\ \" and \xNN. A line in
// another form is refused with its number.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> parse_dictionary(std::string_view text);

// Makes inputs of at most `max_len` bytes from `seeds` (an empty input when
// there are none), each one to eight mutations away from a seed.
class Mutator {
 public:
  Mutator(std::vector<std::string> seeds, std::vector<std::string> tokens, std::size_t max_len, std::uint64_t seed);
  std::string next();

 private:
  void mutate_once(std::string& input);
  std::size_t below(std::size_t n);  // uniform in [0, n); 0 when n is 0

  std::vector<std::string> seeds_;
  std::vector<std::string> tokens_;
  std::size_t max_len_;
  std::mt19937_64 random_;
};

struct RunOptions {
  std::chrono::seconds duration{60};
  std::chrono::milliseconds time_limit{10000};  // per input
  std::uint64_t memory_limit_mb = 4096;         // resident, beyond what the child inherits
  std::size_t max_len = 65536;
  std::uint64_t random_seed = 1;
  std::vector<std::string> seeds;
  std::vector<std::string> tokens;
  std::filesystem::path findings;  // where a finding's input is saved
};

struct RunReport {
  std::uint64_t inputs = 0;
  double seconds = 0;
  // "crash", "timeout" or "memory" with the saved input; "exit" when the
  // child failed after its last input (a leak report at its end).
  std::optional<std::string> finding;
  std::optional<std::filesystem::path> saved;
};

[[nodiscard]] RunReport fuzz_run(Target target, const RunOptions& options);

// The files of each path (a folder's regular files, sorted by name), or
// the path's error.
[[nodiscard]] std::expected<std::vector<std::filesystem::path>, std::string> input_files(
    const std::vector<std::filesystem::path>& paths);

// Runs every input once, each in a heap block of exactly its size (as
// `fuzz_run` does), so a read past its end is caught; an input running past
// `time_limit` ends the process. The number of inputs run, or the first that could not be read.
[[nodiscard]] std::expected<std::size_t, std::string> fuzz_replay(Target target,
                                                                  const std::vector<std::filesystem::path>& files,
                                                                  std::chrono::seconds time_limit);

}  // namespace florn::base::fuzz
