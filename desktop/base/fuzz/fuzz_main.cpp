// `florn_fuzz`: runs the readers' fuzz targets with the project's driver.
//   florn_fuzz list
//   florn_fuzz replay TARGET PATH...     each input once (files or folders),
//                                        after reading the dictionary
//   florn_fuzz run TARGET SECONDS [OUT]  the seeds, then mutations of them
// Paths of seeds and dictionaries are taken from FLORN_SOURCE_DIR, else
// from the working folder. A finding's input is saved in OUT (default
// "fuzz-findings"); the exit status is 1 for a finding, 2 for a usage error.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/fuzz/fuzz_driver.hpp"
#include "base/fuzz/fuzz_targets.hpp"

namespace FLORN_UNIT {

using namespace florn::base::fuzz;
namespace fs = std::filesystem;

const RegisteredTarget* find_target(std::string_view name) {
  for (const auto& target : registered_targets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

fs::path from_source(std::string_view relative) {
  const char* root = std::getenv("FLORN_SOURCE_DIR");
  return root != nullptr && *root != '\0' ? fs::path(root) / relative : fs::path(relative);
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int usage() {
  std::fputs("usage: florn_fuzz list | replay TARGET PATH... | run TARGET SECONDS [OUT]\n", stderr);
  return 2;
}

// The target's dictionary tokens (none without a dictionary); false, with
// the reason printed, when its dictionary does not read.
bool load_dictionary(const RegisteredTarget& target, std::vector<std::string>& tokens) {
  if (target.dictionary.empty()) return true;
  auto read = parse_dictionary(slurp(from_source(target.dictionary)));
  if (!read) {
    std::fprintf(stderr, "%s: %s\n", std::string(target.dictionary).c_str(), read.error().c_str());
    return false;
  }
  tokens = std::move(*read);
  return true;
}

int run(const RegisteredTarget& target, long seconds, const fs::path& out) {
  RunOptions options;
  options.duration = std::chrono::seconds(seconds);
  options.max_len = target.max_len;
  options.findings = out;
  options.random_seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (!target.corpus.empty()) {
    auto files = input_files({from_source(target.corpus)});
    if (!files) {
      std::fprintf(stderr, "%s\n", files.error().c_str());
      return 2;
    }
    for (const auto& file : *files) options.seeds.push_back(slurp(file));
  }
  if (!load_dictionary(target, options.tokens)) return 2;
  const RunReport report = fuzz_run(target.target, options);
  const double rate = report.seconds > 0 ? static_cast<double>(report.inputs) / report.seconds : 0;
  fmt::print("{}: {} inputs in {:.1f} s ({:.0f} inputs/s) from {} seeds, {}\n", target.name, report.inputs,
             report.seconds, rate, options.seeds.size(), report.finding ? "finding: " + *report.finding : "no finding");
  if (report.saved) fmt::print("{}: input saved as {}\n", target.name, report.saved->string());
  std::fflush(stdout);
  return report.finding ? 1 : 0;
}

}  // namespace FLORN_UNIT

int main(int argc, char** argv) {
  using namespace FLORN_UNIT;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "list") {
    for (const auto& target : registered_targets()) fmt::print("{}\n", target.name);
    return 0;
  }
  if (args.size() < 2) return usage();
  const RegisteredTarget* target = find_target(args[1]);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target is named %.*s\n", static_cast<int>(args[1].size()), args[1].data());
    return 2;
  }
  if (args[0] == "replay" && args.size() >= 3) {
    // A replay also keeps the dictionary readable for the runs.
    std::vector<std::string> tokens;
    if (!load_dictionary(*target, tokens)) return 2;
    auto files = input_files(std::vector<fs::path>(args.begin() + 2, args.end()));
    if (!files) {
      std::fprintf(stderr, "%s\n", files.error().c_str());
      return 2;
    }
    auto replayed = fuzz_replay(target->target, *files, std::chrono::seconds(60));
    if (!replayed) {
      std::fprintf(stderr, "%s\n", replayed.error().c_str());
      return 2;
    }
    fmt::print("{}: {} inputs replayed\n", target->name, *replayed);
    return 0;
  }
  if (args[0] == "run" && (args.size() == 3 || args.size() == 4)) {
    const long seconds = std::strtol(std::string(args[2]).c_str(), nullptr, 10);
    if (seconds <= 0) return usage();
    return run(*target, seconds, args.size() == 4 ? fs::path(args[3]) : fs::path("fuzz-findings"));
  }
  return usage();
}
