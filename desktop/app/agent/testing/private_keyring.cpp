#include "app/agent/testing/private_keyring.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "shell/testing/child_process.hpp"

namespace florn::app::agent::testing {

using namespace std::chrono_literals;

namespace processes {

struct Finished {
  int status = -1;
  std::string out;
};

// Starts `argv` (found on PATH) with `input` on its standard input; its
// output goes to `out_fd` (or nowhere).
pid_t spawn(const std::vector<std::string>& argv, const std::string& input, int out_fd) {
  int in_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
  // It ends with the test that started it, even when that test is killed.
  shell::testing::ChildSetup setup;
  setup.in_fd = in_pipe[0];
  setup.out_fd = out_fd;
  const pid_t pid = shell::testing::start_child(argv, shell::testing::this_environment(), setup);
  ::close(in_pipe[0]);
  if (pid > 0 && !input.empty()) (void)!::write(in_pipe[1], input.data(), input.size());
  ::close(in_pipe[1]);
  return pid > 0 ? pid : -1;
}

pid_t start(const std::vector<std::string>& argv, const std::string& input = {}) { return spawn(argv, input, -1); }

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Runs to its end (at most 30 s, then killed), keeping its output.
Finished run(const std::vector<std::string>& argv, const std::string& input = {}) {
  Finished finished;
  int out_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return finished;
  const pid_t pid = spawn(argv, input, out_pipe[1]);
  ::close(out_pipe[1]);
  if (pid < 0) {
    ::close(out_pipe[0]);
    return finished;
  }
  ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  char buffer[4096];
  for (;;) {
    for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;) finished.out.append(buffer, n);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;) finished.out.append(buffer, n);
      finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      stop(pid);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ::close(out_pipe[0]);
  return finished;
}

bool installed(const std::string& program) {
  return run({"sh", "-c", "command -v " + program + " >/dev/null"}).status == 0;
}

}  // namespace processes

PrivateKeyring::PrivateKeyring() {
  for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "dbus-send"}) {
    if (!processes::installed(tool)) {
      skip_ = std::string("not installed: ") + tool;
      return;
    }
  }
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                           "DBUS_SESSION_BUS_ADDRESS"}) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  char pattern[] = "/tmp/florn-agent-keyring-XXXXXX";
  folder_ = ::mkdtemp(pattern);
  for (const char* sub : {"data", "config", "cache", "run"}) {
    std::filesystem::create_directory(folder_ / sub);
    ::chmod((folder_ / sub).c_str(), 0700);
  }
  ::setenv("HOME", folder_.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
  const std::string socket = (folder_ / "bus").string();
  bus_ = processes::start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
  for (auto give_up = std::chrono::steady_clock::now() + 20s;
       !std::filesystem::exists(socket) && std::chrono::steady_clock::now() < give_up;) {
    std::this_thread::sleep_for(10ms);
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  // The daemon forks; it creates and unlocks the login keyring with the
  // password on its input.
  processes::run({"gnome-keyring-daemon", "--unlock", "--components=secrets"}, "florn-test");
  for (auto give_up = std::chrono::steady_clock::now() + 30s;
       keyring_ <= 0 && std::chrono::steady_clock::now() < give_up;) {
    const auto owner = processes::run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                       "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                       "string:org.freedesktop.secrets"});
    const std::size_t at = owner.out.rfind("uint32 ");
    if (at != std::string::npos) keyring_ = static_cast<pid_t>(std::atoi(owner.out.c_str() + at + 7));
    if (keyring_ <= 0) std::this_thread::sleep_for(20ms);
  }
  if (keyring_ <= 0) skip_ = "the keyring daemon did not start";
}

PrivateKeyring::~PrivateKeyring() {
  processes::stop(keyring_);
  processes::stop(bus_);
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string PrivateKeyring::lookup(const std::string& service, const std::string& account) const {
  return processes::run({"secret-tool", "lookup", "service", service, "account", account}).out;
}

void PrivateKeyring::clear(const std::string& service, const std::string& account) const {
  processes::run({"secret-tool", "clear", "service", service, "account", account});
}

}  // namespace florn::app::agent::testing
