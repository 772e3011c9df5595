#include "platform/testing/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

// SDL's video start-up opens the session bus through libdbus, which keeps a
// buffer for the life of the process (SDL does not shut it down at quit).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace florn::platform::testing {

namespace {

struct Spawned {
  pid_t pid = -1;
  int out = -1;  // read end of the child's standard output, or -1
};

Spawned spawn(const std::vector<std::string>& argv, const std::string& input, bool capture) {
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return {};
  if (capture && ::pipe2(out_pipe, O_CLOEXEC) != 0) return {};
  // It ends with the test that started it, even when that test is killed.
  shell::testing::ChildSetup setup;
  setup.in_fd = in_pipe[0];
  if (capture) setup.out_fd = out_pipe[1];
  const pid_t pid = shell::testing::start_child(argv, shell::testing::this_environment(), setup);
  ::close(in_pipe[0]);
  if (capture) ::close(out_pipe[1]);
  if (pid < 0) {
    ::close(in_pipe[1]);
    if (capture) ::close(out_pipe[0]);
    return {};
  }
  // Inputs here are small: they fit the pipe's buffer.
  if (!input.empty()) (void)!::write(in_pipe[1], input.data(), input.size());
  ::close(in_pipe[1]);
  if (capture) ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  return {pid, capture ? out_pipe[0] : -1};
}

}  // namespace

Finished run(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds limit,
             const std::function<void()>& between) {
  Finished finished;
  const Spawned child = spawn(argv, input, true);
  if (child.pid < 0) return finished;
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) finished.out.append(buffer, n);
    int status = 0;
    if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
      for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) finished.out.append(buffer, n);
      finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      stop(child.pid);
      break;
    }
    if (between) between();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(child.out);
  return finished;
}

pid_t start(const std::vector<std::string>& argv, const std::string& input) { return spawn(argv, input, false).pid; }

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return false;
}

namespace {

// The private X server and the shell's SDL video on it, closed when the
// test program ends (SDL first, so it lets go of the display and the bus).
class XSession final : public ::testing::Environment {
 public:
  void TearDown() override {
    core.reset();
    server.reset();
  }
  std::unique_ptr<shell::testing::Xvfb> server;
  std::unique_ptr<shell::LoopCore> core;
  std::string failure;
};

XSession* session = nullptr;

}  // namespace

shell::LoopCore* x_session(std::string& why) {
  if (session == nullptr) {
    // gtest owns the environment from here on.
    session = new XSession();
    ::testing::AddGlobalTestEnvironment(session);
    bool missing = false;
    auto started = shell::testing::Xvfb::start(missing);
    if (!started) {
      session->failure = missing ? "no Xvfb installed" : started.error();
    } else {
      session->server = std::move(*started);
      auto created = shell::LoopCore::create();
      if (created) {
        session->core = std::move(*created);
      } else {
        session->failure = created.error().message();
      }
    }
  }
  why = session->failure;
  return session->core.get();
}

}  // namespace florn::platform::testing
