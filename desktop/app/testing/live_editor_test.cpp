// The live-editor fixture leaves no process behind: its X server and the
// editors it launched end with the test, whether the test ends, fails,
// throws, or its whole process is killed. Each case counts this process's
// children before and after a fixture.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "shell/testing/child_process.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;
using shell::testing::running_children;

// Where the holder below writes its children's ids; set in the process the
// last case starts.
constexpr const char* kHolderFile = "FLORN_FIXTURE_HOLDER_FILE";

// A fixture held in a scope of the test, so the count can be taken after
// it has gone.
class HeldFixture : public LiveEditor {
 public:
  HeldFixture() { SetUp(); }
  ~HeldFixture() override { TearDown(); }
  using LiveEditor::launch;
  void TestBody() override {}
};

std::vector<pid_t> sorted(std::vector<pid_t> pids) {
  std::ranges::sort(pids);
  return pids;
}

// Starts the fixture and one editor, and waits for its window.
std::unique_ptr<EditorProcess> launch_with_window(HeldFixture& fixture, const std::string& tag) {
  auto editor = fixture.launch(tag);
  EXPECT_NE(editor->window(), 0U) << "the editor opened no window: " << editor->output();
  return editor;
}

bool gone(pid_t pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto closing = line.rfind(')');
  // Ended, its status not yet collected by whoever holds it now.
  return closing != std::string::npos && closing + 2 < line.size() &&
         (line[closing + 2] == 'Z' || line[closing + 2] == 'X');
}

TEST(LiveEditorChildren, NoneOutliveAFixtureWhetherTheTestEndsOrThrows) {
  const std::vector<pid_t> before = sorted(running_children());
  {
    HeldFixture fixture;
    if (::testing::Test::IsSkipped()) return;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto editor = launch_with_window(fixture, "ends");
    // The X server and the editor at least.
    EXPECT_GE(running_children().size(), before.size() + 2);
  }
  EXPECT_EQ(sorted(running_children()), before) << "after a test that ended";

  // A test that throws (or fails an assertion) leaves its scope the same way.
  try {
    HeldFixture fixture;
    auto first = launch_with_window(fixture, "throws-1");
    auto second = fixture.launch("throws-2");
    EXPECT_GE(running_children().size(), before.size() + 3);
    throw std::runtime_error("the test gives up");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(sorted(running_children()), before) << "after a test that threw";
}

TEST(LiveEditorChildren, NoneOutliveATestProcessThatIsKilled) {
  // In the process started below: a fixture and an editor, their ids
  // written down, then a wait to be killed.
  if (const char* file = std::getenv(kHolderFile)) {
    HeldFixture fixture;
    ASSERT_FALSE(::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped());
    auto editor = launch_with_window(fixture, "held");
    {
      std::ofstream out(fs::path(file).string() + ".part");
      for (const pid_t pid : running_children()) out << pid << '\n';
    }
    fs::rename(fs::path(file).string() + ".part", file);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    ADD_FAILURE() << "the holder was not killed";
    return;
  }

  const fs::path file = fs::temp_directory_path() / fmt::format("florn-held-children-{}", ::getpid());
  std::error_code ignored;
  fs::remove(file, ignored);
  std::vector<std::string> env = shell::testing::this_environment();
  env.push_back(std::string(kHolderFile) + "=" + file.string());
  const fs::path self = fs::read_symlink("/proc/self/exe");
  shell::testing::ChildSetup setup;
  setup.out = file.string() + ".log";
  setup.err = setup.out;
  const pid_t holder = shell::testing::start_child(
      {self.string(), "--gtest_filter=LiveEditorChildren.NoneOutliveATestProcessThatIsKilled"}, env, setup);
  ASSERT_GT(holder, 0);
  const auto deadline = Clock::now() + kPatience;
  while (!fs::exists(file) && Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(holder, &status, WNOHANG) == holder) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string log = slurp(setup.out);
  if (log.find("[  SKIPPED ]") != std::string::npos) {
    (void)shell::testing::wait_child(holder, std::chrono::seconds(0));
    GTEST_SKIP() << log;
  }
  std::vector<pid_t> held;
  {
    std::ifstream in(file);
    for (pid_t pid = 0; in >> pid;) held.push_back(pid);
  }
  // No handler of the test process runs: nothing but the kernel ends its
  // children now.
  ::kill(holder, SIGKILL);
  (void)shell::testing::wait_child(holder, std::chrono::seconds(30));
  ASSERT_GE(held.size(), 2U) << "the X server and the editor: " << slurp(setup.out);
  const auto settle = Clock::now() + std::chrono::seconds(30);
  while (!std::ranges::all_of(held, gone) && Clock::now() < settle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const pid_t pid : held) EXPECT_TRUE(gone(pid)) << "process " << pid << " outlived the killed test";
  fs::remove(file, ignored);
  fs::remove(setup.out, ignored);
}

}  // namespace
}  // namespace FLORN_UNIT
