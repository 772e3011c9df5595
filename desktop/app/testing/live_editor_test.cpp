// The live-editor fixture leaves no process behind: its X server and the
// editors it launched end with the test, whether the test ends, fails,
// throws, or its whole process is killed. Each case counts this process's
// children before and after a fixture. Its patient control client asks
// again what a slow editor did not take, and never makes a mutation that
// landed twice.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "protocol/control/forward.hpp"
#include "protocol/control/user_event.hpp"
#include "protocol/testing/loopback.hpp"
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

// A fixture placed where a machine handed out a display and control ports.
class PlacedFixture : public LiveEditor {
 public:
  explicit PlacedFixture(Placement placement) {
    place(placement);
    SetUp();
  }
  ~PlacedFixture() override { TearDown(); }
  using LiveEditor::launch;
  using LiveEditor::port;
  using LiveEditor::token;
  using LiveEditor::open_package;
  using LiveEditor::save_box_package;
  using LiveEditor::wait_for_token;
  [[nodiscard]] std::string display() const { return server_ != nullptr ? server_->display() : ""; }
  void TestBody() override {}
};

// An X display number no server on this machine holds now.
int unheld_display() {
  for (int number = 990; number > 900; --number) {
    if (!fs::exists(fmt::format("/tmp/.X{}-lock", number))) return number;
  }
  return 0;
}

TEST(LiveEditorPlacement, AnEditorRunsOnTheDisplayAndWithinThePortsHandedOut) {
  const int display = unheld_display();
  ASSERT_NE(display, 0);
  const std::uint16_t low = protocol::free_loopback_port();
  const protocol::PortRange ports{low, static_cast<std::uint16_t>(low + 2)};
  PlacedFixture fixture({display, ports});
  if (::testing::Test::IsSkipped()) return;
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(fixture.display(), fmt::format(":{}", display));
  EXPECT_GE(fixture.port(), ports.low);
  EXPECT_LE(fixture.port(), ports.high);
  (void)fixture.save_box_package("placed.florn");
  auto editor = fixture.launch("placed");
  ASSERT_TRUE(fixture.wait_for_token() && editor->wait_for_log("control surface open")) << editor->output();
  Control control(fixture.port(), fixture.token());
  EXPECT_GT(fixture.open_package(control, *editor, "placed.florn").viewport[0], 0.0F)
      << "the editor took the open on the port handed out: " << editor->output();

  // A display already held is refused by name rather than swapped for another.
  bool missing = false;
  const auto second = shell::testing::Xvfb::start(missing, "640x480x24", display);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), fmt::format("X display :{} is taken", display));
}

TEST(LiveEditorPlacement, APortRangeWithNoFreePortGivesNone) {
  const protocol::LoopbackListener held = protocol::listen_loopback(1);
  ASSERT_GE(held.fd, 0);
  EXPECT_EQ(protocol::free_loopback_port(protocol::PortRange{held.port, held.port}), 0);
  ::close(held.fd);
  EXPECT_EQ(protocol::free_loopback_port(protocol::PortRange{held.port, held.port}), held.port);
  EXPECT_EQ(protocol::free_loopback_port(protocol::PortRange{5000, 4000}), 0) << "an empty range";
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

// A stand-in for the editor's control port: greets each connection, answers
// each request line with the next outcome of its script and, as the
// editor does, ends the connection after a final one. It counts the
// request lines it read.
class ScriptedPort {
 public:
  explicit ScriptedPort(std::vector<protocol::ControlOutcome> script)
      : listener_(protocol::listen_loopback(4)), script_(std::move(script)), thread_([this] { serve(); }) {}
  ~ScriptedPort() {
    ::shutdown(listener_.fd, SHUT_RDWR);
    ::close(listener_.fd);
    thread_.join();
  }
  [[nodiscard]] std::uint16_t port() const { return listener_.port; }
  [[nodiscard]] std::size_t lines() const { return lines_.load(); }

 private:
  static bool read_line(int fd) {
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1) {
      if (c == '\n') return true;
    }
    return false;
  }
  static void write_text(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

  void serve() {
    std::size_t next = 0;
    while (next < script_.size()) {
      const int fd = ::accept(listener_.fd, nullptr, nullptr);
      if (fd < 0) return;
      if (read_line(fd)) write_text(fd, "ok\n");
      while (next < script_.size() && read_line(fd)) {
        ++lines_;
        const protocol::ControlOutcome& outcome = script_[next++];
        write_text(fd, protocol::outcome_line(outcome));
        if (std::holds_alternative<protocol::ControlOutcome::Final>(outcome.value)) break;
      }
      ::close(fd);
    }
  }

  protocol::LoopbackListener listener_;
  std::vector<protocol::ControlOutcome> script_;
  std::atomic<std::size_t> lines_{0};
  std::thread thread_;
};

TEST(LiveEditorControl, APatientClientAsksAgainOnlyWhatDidNotLand) {
  using Outcome = protocol::ControlOutcome;
  const auto at = [](std::uint64_t revision) {
    protocol::ProjectVersion version;
    version.revision = revision;
    return version;
  };
  const auto ok = [&](std::uint64_t revision) { return Outcome{Outcome::Versioned{protocol::Reply{protocol::Reply::Ok{}}, at(revision)}}; };
  const Outcome withdrawn{Outcome::Plain{protocol::Reply::refused(std::string(protocol::control::kNoAnswer))}};
  const Outcome unknown{Outcome::Final{protocol::Reply::refused(std::string(protocol::control::kUnknownOutcome))}};
  const Outcome nothing{Outcome::Plain{protocol::Reply::refused("nothing to undo")}};
  struct Case {
    const char* name;
    // What the port answers after the first read (at revision 7) to the
    // undo and whatever the client asks after it.
    std::vector<Outcome> answers;
    bool served;
    std::size_t late;
    // Request lines after the first read.
    std::size_t asked;
  };
  const std::vector<Case> cases = {
      {"answered at once", {ok(8)}, true, 0, 1},
      {"withdrawn unanswered, then answered", {withdrawn, ok(8)}, true, 1, 2},
      {"its outcome unknown; the re-read finds it landed", {unknown, ok(8)}, true, 1, 2},
      {"its outcome unknown; the re-read finds it did not", {unknown, ok(7), ok(8)}, true, 1, 3},
      {"twice late", {withdrawn, unknown, ok(7), ok(8)}, true, 2, 4},
      {"refused otherwise: not asked again", {nothing}, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Outcome> script{ok(7)};
    script.insert(script.end(), c.answers.begin(), c.answers.end());
    ScriptedPort port(script);
    ASSERT_NE(port.port(), 0);
    Control control(port.port(), "token");
    (void)control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    std::size_t late = 0;
    const protocol::Reply reply = control.ask_patiently(protocol::Request{protocol::Edit{protocol::Edit::Undo{}}}, true, late);
    EXPECT_EQ(!std::holds_alternative<protocol::Reply::Refused>(reply.value), c.served) << refusal_of(reply);
    EXPECT_EQ(late, c.late);
    EXPECT_EQ(port.lines(), 1 + c.asked);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
