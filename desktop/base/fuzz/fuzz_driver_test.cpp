#include "base/fuzz/fuzz_driver.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace florn::base::fuzz {
namespace FLORN_UNIT {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Findings {
  std::filesystem::path path;
  Findings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "florn-fuzz-test-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path = pattern;
  }
  ~Findings() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

bool holds(const std::uint8_t* data, std::size_t size, std::string_view token) {
  return std::string_view(reinterpret_cast<const char*>(data), size).find(token) != std::string_view::npos;
}

int aborts_on_boom(const std::uint8_t* data, std::size_t size) {
  if (holds(data, size, "boom")) std::abort();
  return 0;
}

int hangs_on_wait(const std::uint8_t* data, std::size_t size) {
  volatile bool waiting = holds(data, size, "wait");
  while (waiting) {
  }
  return 0;
}

// Takes 16 MiB after 16 MiB, touching all of it, until it is stopped.
int grows_on_more(const std::uint8_t* data, std::size_t size) {
  static std::vector<std::string> kept;
  volatile bool growing = holds(data, size, "more");
  while (growing) kept.emplace_back(16 << 20, 'x');
  return 0;
}

int reads_anything(const std::uint8_t*, std::size_t) { return 0; }

// Reads the byte just past the input, as a reader forgetting a header would.
int reads_one_past(const std::uint8_t* data, std::size_t size) {
  volatile std::uint8_t past = data[size];
  (void)past;
  return 0;
}

TEST(FuzzDictionary, ReadsQuotedTokensAndRefusesOtherLines) {
  const auto read = parse_dictionary(
      "# comment\n\n\"plain\"\nkw_1=\"a\\\"b\\\\c\"\n  \"\\x00\\xFF\" \r\n\"\"\n");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (std::vector<std::string>{"plain", "a\"b\\c", std::string("\0\xff", 2), ""}));
  const std::pair<std::string_view, std::string> refused[] = {
      {"bare\n", "dictionary line 1 is not a quoted token"},
      {"\"ok\"\n\"open\n", "dictionary line 2 is not a quoted token"},
      {"\"a\" b\n", "dictionary line 1 is not a quoted token"},
      {"\"\\x4\"\n", "dictionary line 1 is not a quoted token"},
      {"\"\\n\"\n", "dictionary line 1 is not a quoted token"},
      {"a b=\"x\"\n", "dictionary line 1 is not a quoted token"},
  };
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_dictionary(text).error(), message);
  }
}

TEST(FuzzMutator, MakesVariedInputsWithinTheBoundFromSeedsAndTokens) {
  Mutator mutator({"abcdefgh", "{\"k\":1}"}, {"TOKEN"}, 16, 7);
  std::set<std::string> seen;
  bool token = false;
  bool spliced = false;
  for (int i = 0; i < 20000; ++i) {
    const std::string input = mutator.next();
    ASSERT_LE(input.size(), 16u);
    token |= input.find("TOKEN") != std::string::npos;
    spliced |= input.find("ab") != std::string::npos && input.find("\":") != std::string::npos;
    seen.insert(input);
  }
  EXPECT_TRUE(token);
  EXPECT_TRUE(spliced);
  EXPECT_GT(seen.size(), 10000u);
  // Without seeds the inputs grow from nothing.
  Mutator empty({}, {}, 8, 7);
  bool grew = false;
  for (int i = 0; i < 100; ++i) grew |= !empty.next().empty();
  EXPECT_TRUE(grew);
}

// A finding ends the run at once and leaves its input behind. Only the hang
// is found by its time limit; the others have one they never come near, so
// that a growth slowed down by a busy machine is still found as a growth.
TEST(FuzzRun, SavesTheInputOfACrashAHangOrAGrowth) {
  struct Case {
    Target target;
    std::string token;
    std::string finding;
    std::chrono::milliseconds time_limit;
  };
  const Case cases[] = {
      {&aborts_on_boom, "boom", "crash", std::chrono::seconds(30)},
      {&hangs_on_wait, "wait", "timeout", std::chrono::milliseconds(500)},
      {&grows_on_more, "more", "memory", std::chrono::seconds(30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finding);
    Findings findings;
    RunOptions options;
    options.duration = std::chrono::seconds(120);
    options.time_limit = c.time_limit;
    options.memory_limit_mb = 256;
    options.seeds = {"seed"};
    options.tokens = {c.token};
    options.findings = findings.path;
    const auto started = std::chrono::steady_clock::now();
    const RunReport report = fuzz_run(c.target, options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    ASSERT_EQ(report.finding, c.finding);
    ASSERT_TRUE(report.saved);
    EXPECT_EQ(report.saved->parent_path(), findings.path);
    EXPECT_TRUE(report.saved->filename().string().starts_with(c.finding + "-"));
    EXPECT_NE(slurp(*report.saved).find(c.token), std::string::npos);
  }
}

TEST(FuzzRun, ACleanRunCountsItsInputs) {
  Findings findings;
  RunOptions options;
  options.duration = std::chrono::seconds(1);
  options.seeds = {"a", "b"};
  options.findings = findings.path;
  const RunReport report = fuzz_run(&reads_anything, options);
  EXPECT_FALSE(report.finding);
  EXPECT_FALSE(report.saved);
  EXPECT_GT(report.inputs, 100u);
  EXPECT_GE(report.seconds, 1.0);
  EXPECT_TRUE(std::filesystem::is_empty(findings.path));
}

// A replayed input sits in a block of exactly its size: a read one byte past
// it is a sanitizer report, not a read of spare capacity. Five bytes read
// through a stream iterator would leave three spare in a grown vector.
TEST(FuzzReplay, AReadPastTheInputFailsTheReplay) {
#if defined(__SANITIZE_ADDRESS__)
  Findings folder;
  const std::filesystem::path file = folder.path / "five";
  std::ofstream(file, std::ios::binary) << "12345";
  const auto clean = fuzz_replay(&reads_anything, {file}, std::chrono::seconds(30));
  ASSERT_TRUE(clean) << clean.error();
  EXPECT_EQ(*clean, 1u);
  EXPECT_DEATH((void)fuzz_replay(&reads_one_past, {file}, std::chrono::seconds(30)), "heap-buffer-overflow");
#else
  GTEST_SKIP() << "a read past the input is caught by AddressSanitizer only";
#endif
}

}  // namespace
}  // namespace florn::base::fuzz
