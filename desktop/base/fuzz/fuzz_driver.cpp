#include "base/fuzz/fuzz_driver.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>

#include <fmt/format.h>

namespace florn::base::fuzz {
namespace {

// ------------------------------------------------------------ dictionary

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The token between the quotes of `line` (from its first quote on), or none.
std::optional<std::string> quoted_token(std::string_view line) {
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  std::string token;
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      const std::string_view rest = line.substr(i + 1);
      if (rest.find_first_not_of(" \t\r") != std::string_view::npos) return std::nullopt;
      return token;
    }
    if (c != '\\') {
      token += c;
      continue;
    }
    if (++i == line.size()) return std::nullopt;
    if (line[i] == '\\' || line[i] == '"') {
      token += line[i];
      continue;
    }
    if (line[i] != 'x' || i + 2 >= line.size()) return std::nullopt;
    const int high = hex_digit(line[i + 1]);
    const int low = hex_digit(line[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    token += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return std::nullopt;
}

// ------------------------------------------------------------ the child's view

// What the fuzzing child shares with its parent: how many inputs it started
// and finished, and the size of the one it runs now, whose bytes follow.
struct Shared {
  std::atomic<std::uint64_t> started;
  std::atomic<std::uint64_t> finished;
  std::atomic<std::uint64_t> size;
};

std::uint8_t* input_bytes(Shared* shared) { return reinterpret_cast<std::uint8_t*>(shared) + sizeof(Shared); }

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

std::uint64_t resident_mb(pid_t pid) {
  std::ifstream statm(fmt::format("/proc/{}/statm", pid));
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Runs `target` on a copy of `input` in a heap block of exactly its size, so
// the sanitizer catches a read even one byte past the input's end (a string's
// or a grown vector's spare capacity would hide it).
void run_exact(Target target, std::string_view input) {
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  target(bytes.data(), bytes.size());
}

[[noreturn]] void child_loop(Target target, const RunOptions& options, Shared* shared) {
  Mutator mutator(options.seeds, options.tokens, options.max_len, options.random_seed);
  // The seeds first, as they are; then mutations until the time is up.
  std::size_t seed = 0;
  const auto deadline = std::chrono::steady_clock::now() + options.duration;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string input = seed < options.seeds.size() ? options.seeds[seed++].substr(0, options.max_len)
                                                          : mutator.next();
    std::copy(input.begin(), input.end(), input_bytes(shared));
    shared->size.store(input.size(), std::memory_order_relaxed);
    shared->started.fetch_add(1, std::memory_order_release);
    run_exact(target, input);
    shared->finished.fetch_add(1, std::memory_order_release);
  }
  // An orderly exit, so the leak check at exit runs.
  std::exit(0);
}

}  // namespace

std::expected<std::vector<std::string>, std::string> parse_dictionary(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    // A name before "=" is allowed, made of letters, digits and "_".
    const std::size_t quote = line.find('"');
    const std::string_view name = line.substr(0, quote);
    const bool named = name.empty() || (name.back() == '=' && std::all_of(name.begin(), name.end() - 1, [](char c) {
                                          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                                        }));
    auto token = named ? quoted_token(line) : std::nullopt;
    if (!token) return std::unexpected(fmt::format("dictionary line {} is not a quoted token", number));
    tokens.push_back(std::move(*token));
  }
  return tokens;
}

// ------------------------------------------------------------ Mutator

Mutator::Mutator(std::vector<std::string> seeds, std::vector<std::string> tokens, std::size_t max_len,
                 std::uint64_t seed)
    : seeds_(std::move(seeds)), tokens_(std::move(tokens)), max_len_(max_len), random_(seed) {
  if (seeds_.empty()) seeds_.emplace_back();
  // Numbers at the edges of the integer types readers often get wrong.
  for (const char* number : {"0", "-1", "255", "256", "65535", "65536", "2147483647", "2147483648", "4294967295",
                             "4294967296", "9223372036854775807", "9223372036854775808", "18446744073709551615",
                             "18446744073709551616", "1e308", "-0"}) {
    tokens_.emplace_back(number);
  }
}

std::size_t Mutator::below(std::size_t n) {
  if (n == 0) return 0;
  return static_cast<std::size_t>(random_() % n);
}

std::string Mutator::next() {
  std::string input = seeds_[below(seeds_.size())];
  // Mostly few mutations, sometimes up to eight.
  const std::size_t count = 1 + std::min<std::size_t>(std::countr_zero(random_() | 0x80), 7);
  for (std::size_t i = 0; i < count; ++i) mutate_once(input);
  if (input.size() > max_len_) input.resize(max_len_);
  return input;
}

void Mutator::mutate_once(std::string& input) {
  const std::size_t size = input.size();
  switch (below(9)) {
    case 0:  // flip one bit
      if (size == 0) break;
      input[below(size)] ^= static_cast<char>(1u << below(8));
      return;
    case 1: {  // a byte set to a value readers treat specially
      if (size == 0) break;
      static constexpr std::uint8_t kValues[] = {0, 1, 0x7f, 0x80, 0xff, '"', '\\', '{', '[', ',', '-', '.'};
      input[below(size)] = static_cast<char>(kValues[below(std::size(kValues))]);
      return;
    }
    case 2: {  // insert random bytes
      std::string bytes(1 + below(8), '\0');
      for (char& c : bytes) c = static_cast<char>(random_());
      input.insert(below(size + 1), bytes);
      return;
    }
    case 3: {  // delete a run
      if (size == 0) break;
      const std::size_t at = below(size);
      input.erase(at, 1 + below(std::min<std::size_t>(size - at, 64)));
      return;
    }
    case 4: {  // copy a run of the input elsewhere into it
      if (size == 0) break;
      const std::size_t from = below(size);
      const std::string run = input.substr(from, 1 + below(std::min<std::size_t>(size - from, 64)));
      input.insert(below(size + 1), run);
      return;
    }
    case 5: {  // splice: this input's head, another seed's tail
      const std::string& other = seeds_[below(seeds_.size())];
      const std::size_t cut = below(other.size() + 1);
      input = input.substr(0, below(size + 1)) + other.substr(cut);
      return;
    }
    case 6:  // insert a dictionary token
      input.insert(below(size + 1), tokens_[below(tokens_.size())]);
      return;
    case 7: {  // overwrite with a dictionary token
      const std::string& token = tokens_[below(tokens_.size())];
      if (size == 0) {
        input = token;
        return;
      }
      const std::size_t at = below(size);
      input.replace(at, std::min(token.size(), size - at), token);
      return;
    }
    case 8: {  // a multi-byte integer near an edge, in either byte order
      if (size < 2) break;
      const std::size_t width = std::min<std::size_t>(size, std::size_t{1} << (1 + below(2)));  // 2 or 4
      const std::size_t at = below(size - width + 1);
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t(std::uint8_t(input[at + i])) << (8 * i);
      static constexpr std::int32_t kSteps[] = {1, -1, 16, -16, 0x7fff, 0x10000};
      value += static_cast<std::uint32_t>(kSteps[below(std::size(kSteps))]);
      const bool big = below(2) == 1;
      for (std::size_t i = 0; i < width; ++i) {
        input[at + (big ? width - 1 - i : i)] = static_cast<char>(value >> (8 * i));
      }
      return;
    }
    default: break;
  }
  // Nothing of that kind applies to an input this short: grow it.
  input += static_cast<char>(random_());
}

// ------------------------------------------------------------ running

RunReport fuzz_run(Target target, const RunOptions& options) {
  RunReport report;
  const std::size_t bytes = sizeof(Shared) + options.max_len;
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    report.finding = "exit";
    return report;
  }
  auto* shared = new (mapped) Shared{};
  std::fflush(nullptr);
  // The child starts with this process's pages mapped and counted as its
  // own: the limit is on what it takes beyond them, what its inputs took.
  const std::uint64_t inherited_mb = resident_mb(::getpid());
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) child_loop(target, options, shared);

  std::uint64_t watched = 0;
  auto watched_since = started;
  int status = 0;
  bool exited = false;
  std::optional<std::string> killed_for;
  while (!exited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      exited = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t begun = shared->started.load(std::memory_order_acquire);
    const bool running = begun != shared->finished.load(std::memory_order_acquire);
    if (begun != watched) {
      watched = begun;
      watched_since = now;
    }
    if (running && now - watched_since > options.time_limit) {
      killed_for = "timeout";
    } else if (resident_mb(child) > inherited_mb + options.memory_limit_mb) {
      killed_for = "memory";
    } else if (now - started > options.duration + options.time_limit + std::chrono::seconds(30)) {
      killed_for = "timeout";  // stuck outside any input
    }
    if (killed_for) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      exited = true;
    }
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.inputs = shared->finished.load(std::memory_order_acquire);
  const bool in_input = shared->started.load(std::memory_order_acquire) != report.inputs;
  const bool failed = killed_for || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  if (failed) {
    report.finding = killed_for ? *killed_for : (in_input ? "crash" : "exit");
    if (in_input) {
      const std::string input(reinterpret_cast<const char*>(input_bytes(shared)),
                              std::min<std::uint64_t>(shared->size.load(), options.max_len));
      std::error_code ignored;
      std::filesystem::create_directories(options.findings, ignored);
      const auto path = options.findings / fmt::format("{}-{:016x}", *report.finding, fnv1a(input));
      std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
      report.saved = path;
    }
  }
  ::munmap(mapped, bytes);
  return report;
}

std::expected<std::vector<std::filesystem::path>, std::string> input_files(
    const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> files;
  for (const auto& path : paths) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      if (!std::filesystem::is_regular_file(path, error)) return std::unexpected(path.string() + " is no input");
      files.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      if (entry.is_regular_file()) found.push_back(entry.path());
    }
    if (error) return std::unexpected(path.string() + ": " + error.message());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

std::expected<std::size_t, std::string> fuzz_replay(Target target, const std::vector<std::filesystem::path>& files,
                                                    std::chrono::seconds time_limit) {
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected(file.string() + " could not be read");
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s\n", file.c_str());
    // SIGALRM's default action ends the process: an input that hangs fails.
    ::alarm(static_cast<unsigned>(time_limit.count()));
    run_exact(target, input);
    ::alarm(0);
  }
  return files.size();
}

}  // namespace florn::base::fuzz
