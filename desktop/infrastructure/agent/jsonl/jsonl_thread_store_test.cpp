/*
 * Checks the store against real files in a scratch folder: names, order, permissions, torn tails,
 * unreadable lines and failed writes. The fixture runs the store's coroutines to completion, while
 * the tests that need a second process call append_line directly in forked children. The parent
 * waits for a child, then judges the file it left by loading it or comparing its bytes. Valid
 * lines are built with thread_line, so the tests do not spell out the encoding of an item.
 */
#include "infrastructure/agent/jsonl/jsonl_thread_store.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::agent::jsonl {
namespace FLORN_UNIT {

using application::agent::ThreadItem;
using application::agent::TurnInput;
using application::agent::testing::run_awaitable;

ThreadItem user(std::string text) { return ThreadItem{ThreadItem::User{TurnInput{std::move(text), "", ""}, "g"}}; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the parent folders itself, so a test can place a file before the store has created its
// root.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The order of the members matters: root is built from folder, and store from root and pool.
// Destruction runs the other way, so the store is gone before the scratch folder.
struct StoreFixture {
  storage::testing::ScratchFolder folder;
  std::filesystem::path root = folder.path() / "threads" / "doc";
  asio::io_context io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool =
      std::make_shared<application::agent::ports::AsioBlockingPool>(2);
  JsonlThreadStore store{root, pool};

  application::agent::ports::LoadedThread load(const std::string& id) { return run_awaitable(io, store.load(id)); }
  application::agent::ports::StoreResult append(const std::string& id, const ThreadItem& item) {
    return run_awaitable(io, store.append(id, item));
  }
};

TEST(JsonlThreadStore, NamesFilesByTheIdsHexadecimalBytesInsideTheRoot) {
  const std::filesystem::path root = "/r";
  EXPECT_EQ(JsonlThreadStore::thread_path(root, "abc"), "/r/616263.jsonl");
  EXPECT_EQ(JsonlThreadStore::thread_path(root, ""), "/r/.jsonl");
  // Dots and slashes become digits like any other byte (2e, 2e, 2f, 78), so the id cannot climb
  // out of the root.
  EXPECT_EQ(JsonlThreadStore::thread_path(root, "../x"), "/r/2e2e2f78.jsonl");
  EXPECT_EQ(JsonlThreadStore::thread_path(root, "\xff/"), "/r/ff2f.jsonl");
}

TEST(JsonlThreadStore, LoadCreatesNothingAndAppendsComeBackInOrder) {
  StoreFixture f;
  auto empty = f.load("abc");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Looks at the folder above the root, as a load must not create even that.
  EXPECT_FALSE(std::filesystem::exists(f.folder.path() / "threads"));

  ASSERT_TRUE(f.append("abc", user("one")));
  // The line feed inside the text must not end up raw in the file, or the load would split this
  // item into two lines.
  ASSERT_TRUE(f.append("abc", user("two\nlines")));
  auto loaded = f.load("abc");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (std::vector<ThreadItem>{user("one"), user("two\nlines")}));

  const auto path = f.root / "616263.jsonl";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask removes the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  ASSERT_EQ(::stat(f.root.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
}

TEST(JsonlThreadStore, TornTailsAreSkippedOnLoadAndCutOffByTheNextAppend) {
  const std::string a = application::agent::thread_line(user("A"));
  std::string b = application::agent::thread_line(user("B"));
  b.pop_back();  // a complete item without its line feed is torn all the same
  // Longer than two of the store's 4096-byte chunks, so the backward search has to step back more
  // than once, and down to offset 0 when there is no line feed.
  const std::string long_tail = std::string(10000, 'x');
  const struct {
    std::string name;
    std::string file;
    std::vector<ThreadItem> before;
  } cases[] = {
      {"torn item", a + b, {user("A")}},
      {"half an item", a + b.substr(0, 9), {user("A")}},
      {"tail past one chunk", a + long_tail, {user("A")}},
      {"no line feed at all", long_tail, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case starts its torn tail counter at zero.
    StoreFixture f;
    const auto path = JsonlThreadStore::thread_path(f.root, "t");
    write_file(path, c.file);
    auto loaded = f.load("t");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, c.before);
    EXPECT_EQ(f.store.torn_tails(), 1U);
    EXPECT_EQ(read_file(path), c.file);  // a load leaves the tail in place

    ASSERT_TRUE(f.append("t", user("C")));
    auto after = f.load("t");
    ASSERT_TRUE(after);
    std::vector<ThreadItem> expected = c.before;
    expected.push_back(user("C"));
    EXPECT_EQ(*after, expected);
    // Still 1, because the append removed the tail and the second load had nothing to skip.
    EXPECT_EQ(f.store.torn_tails(), 1U);
  }
}

TEST(JsonlThreadStore, AnUnreadableCompleteLineFailsTheWholeLoad) {
  const std::string a = application::agent::thread_line(user("A"));
  // In order: a blank line between items, one at the end, one alone, a second JSON value after an
  // item, and an object that is not an item. The bad line ends in a line feed each time, so the
  // rule for torn tails does not excuse it.
  const std::string cases[] = {a + "\n" + a, a + "\n", "\n", a + a.substr(0, a.size() - 1) + " {}\n", "{}\n" + a};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    StoreFixture f;
    write_file(JsonlThreadStore::thread_path(f.root, "t"), file);
    auto loaded = f.load("t");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "Could not access the local agent thread");
  }
  StoreFixture f;
  std::string crlf = a;
  // Puts a carriage return before the line feed; lines ending in both must still load as items.
  crlf.insert(crlf.size() - 1, "\r");
  write_file(JsonlThreadStore::thread_path(f.root, "t"), crlf + crlf);
  auto loaded = f.load("t");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), 2U);
}

TEST(JsonlThreadStore, AppendFailsWhenTheRootCannotBeMade) {
  StoreFixture f;
  // mkdir reports that "threads" exists, which is passed over, and then fails for "doc" below it
  // because "threads" is not a folder.
  write_file(f.folder.path() / "threads", "a file where the folder should be");
  auto appended = f.append("t", user("A"));
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), "Could not access the local agent thread");
}

TEST(JsonlThreadStore, AFailedWriteIsCutBackToTheLastWholeLine) {
  StoreFixture f;
  const auto path = JsonlThreadStore::thread_path(f.root, "t");
  const std::string a = application::agent::thread_line(user("A"));
  // The leftover "torn" must go as well, so the test covers the cut before the write and the one
  // after it.
  write_file(path, a + "torn");
  // A child whose file size limit stops the write part-way, as a full disk
  // would.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The old tail is cut first, so about 100 bytes of the 5000-letter item fit before the write
    // fails. With the signal ignored, the child sees an error instead of being killed, and the
    // limit does not touch the parent.
    const rlimit limit{static_cast<rlim_t>(a.size() + 100), static_cast<rlim_t>(a.size() + 100)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto appended = JsonlThreadStore::append_line(f.root, path, application::agent::thread_line(user(std::string(5000, 'b'))));
    // Exit code 0 means that the append failed, as wanted. _exit keeps the child from running the
    // exit handlers and destructors of the parent's test run.
    _exit(appended ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(path), a);
}

// A child process that appends large items until it is killed.
[[noreturn]] void append_forever(const std::filesystem::path& root, const std::filesystem::path& path,
                                 const std::string& line) {
  while (true) {
    // A normal exit shows up in the parent, which expects the child to have died by a signal.
    if (!JsonlThreadStore::append_line(root, path, line)) _exit(3);
  }
}

TEST(JsonlThreadStore, KilledAppendsLeaveWholeItemsAndTheNextAppendFollowsTheLast) {
  StoreFixture f;
  // 4 MiB of text makes each write last long enough to be interrupted part-way.
  const std::string big(4 << 20, 'z');
  const std::string line = application::agent::thread_line(user(big));
  const auto path = JsonlThreadStore::thread_path(f.root, "t");
  int torn_rounds = 0;
  std::size_t items = 0;
  // Runs at least 4 rounds, and up to 40 while no torn line has been seen.
  for (int round = 0; round < 40 && (torn_rounds == 0 || round < 4); ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) append_forever(f.root, path, line);
    // Kill as soon as the file is seen in the middle of a line, or after a
    // few whole lines when that is never seen.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      struct stat info {};
      if (::stat(path.c_str(), &info) != 0) continue;
      const auto size = static_cast<std::size_t>(info.st_size);
      // All lines here have the same length, so a remainder means an unfinished one. With 2 items
      // so far, 5 whole lines also end the wait.
      if (size % line.size() != 0 || size >= (items + 3) * line.size()) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    if (static_cast<std::size_t>(info.st_size) % line.size() != 0) ++torn_rounds;

    auto loaded = f.load("t");
    ASSERT_TRUE(loaded);
    for (const ThreadItem& item : *loaded) ASSERT_TRUE(item == user(big));
    // Sets the starting point for the next round's limit and for the final count.
    items = loaded->size();
  }
  EXPECT_GT(torn_rounds, 0);
  ASSERT_TRUE(f.append("t", user("last")));
  auto loaded = f.load("t");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), items + 1);
  EXPECT_EQ(loaded->back(), user("last"));
  // The exact size shows that the last append left no bytes of a torn line behind.
  EXPECT_EQ(read_file(path).size(), items * line.size() + application::agent::thread_line(user("last")).size());
}

TEST(JsonlThreadStore, TwoProcessesAppendingAtOnceLeaveWholeLines) {
  StoreFixture f;
  const auto path = JsonlThreadStore::thread_path(f.root, "t");
  constexpr int kEach = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // The two children differ in letter and length (20000 and 20001), so mixed output would not
      // pass as whole lines.
      const std::string line = application::agent::thread_line(user(std::string(20000 + c, c == 0 ? 'a' : 'b')));
      for (int i = 0; i < kEach; ++i) {
        if (!JsonlThreadStore::append_line(f.root, path, line)) _exit(3);
      }
      _exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto loaded = f.load("t");
  ASSERT_TRUE(loaded);
  // 80 items: neither process overwrote or cut off a line of the other.
  EXPECT_EQ(loaded->size(), 2U * kEach);
  EXPECT_EQ(f.store.torn_tails(), 0U);
}

}  // namespace
}  // namespace florn::infrastructure::agent::jsonl
