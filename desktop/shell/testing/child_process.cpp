/*
 * Starts programs by fork and exec, waits for them with a deadline, and uses both to print a hung
 * child's stacks through gdb and to run one gtest test again in a fresh process. The children
 * started here write to files that are read after the wait, so no pipe can fill up and stall them.
 * `wait_child` and `thread_stacks` call each other, but the wait for gdb asks for no stacks, which
 * ends the recursion.
 */
#include "shell/testing/child_process.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

extern char** environ;

namespace florn::shell::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// `name` as found on this process's PATH; itself when it names a path or
// is found nowhere (the start then fails).
std::string on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return name;
}

// A file that cannot be opened reads as empty text; a process may vanish from /proc before its
// turn comes.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// In the child between fork and exec: only calls that are safe there.
// `shared_output`: error goes where output does (one file, opened once, so
// the two streams append to it).
[[noreturn]] void become(const char* program, char* const* argv, char* const* envp, const ChildSetup& setup,
                         bool shared_output, pid_t parent) {
  // The death signal is armed only from here on. A parent that ended between the fork and this
  // call would never trigger it, so a changed parent pid ends the child at once.
  if (::prctl(PR_SET_PDEATHSIG, setup.death_signal) != 0 || ::getppid() != parent) ::_exit(127);
  const auto reopen = [](int fd, const fs::path& path, int flags) {
    const int opened = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
    ::close(opened);
  };
  const auto take = [](int fd, int from) {
    if (::dup2(from, fd) < 0) ::_exit(127);
  };
  if (setup.in_fd >= 0) {
    take(0, setup.in_fd);
  } else {
    reopen(0, setup.in, O_RDONLY);
  }
  if (setup.out_fd >= 0) {
    take(1, setup.out_fd);
  } else {
    reopen(1, setup.out, O_WRONLY | O_CREAT | O_TRUNC);
  }
  // Must follow the output step, since it copies whatever descriptor 1 is by now.
  if (shared_output) {
    take(2, 1);
  } else {
    reopen(2, setup.err, O_WRONLY | O_CREAT | O_TRUNC);
  }
  // Changing folder last lets relative stream paths resolve in the parent's folder, while a
  // relative program path with a slash resolves in the new one.
  if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) ::_exit(127);
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

// -1 means an empty `argv` or a failed fork. A failure after the fork, such as a program that is
// not there, still gives a pid and shows up as exit status 127.
pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const ChildSetup& setup) {
  if (argv.empty()) return -1;
  // Everything the child uses is made before the fork.
  const std::string program = on_path(argv.front());
  // execve wants writable, null-terminated arrays. The pointers reach into these copies, so the
  // strings must not change before the fork.
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers;
  for (auto& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  std::vector<std::string> owned = env;
  std::vector<char*> env_pointers;
  for (auto& e : owned) env_pointers.push_back(e.data());
  env_pointers.push_back(nullptr);
  // Opened twice, one file would have two write positions and the streams would overwrite each
  // other.
  const bool shared_output = setup.out_fd < 0 && setup.err == setup.out;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) become(program.c_str(), arg_pointers.data(), env_pointers.data(), setup, shared_output, parent);
  return pid;
}

std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

std::string thread_stacks(pid_t pid) {
  const fs::path out = fs::temp_directory_path() / fmt::format("florn-stacks-{}-{}.txt", ::getpid(), pid);
  ChildSetup setup;
  setup.out = out;
  setup.err = out;
  const pid_t gdb = start_child({"gdb", "-batch", "-nx", "-p", std::to_string(pid), "-ex", "thread apply all bt"},
                                this_environment(), setup);
  if (gdb < 0) return "gdb could not be started";
  const std::optional<int> status = wait_child(gdb, std::chrono::seconds(180));
  std::string stacks = slurp(out);
  std::error_code ignored;
  fs::remove(out, ignored);
  if (!status) return "gdb did not finish within three minutes:\n" + stacks;
  // With no output at all, 127 is taken for the failed exec in `become` rather than a status of
  // gdb's own.
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 127 && stacks.empty()) return "gdb is not installed";
  return stacks;
}

std::optional<int> wait_child(pid_t pid, std::chrono::milliseconds limit, std::string* stacks) {
  // Zero and negative values name groups: waitpid(-1) would reap any child, and kill(-1) would
  // signal every process it may.
  if (pid <= 0) return std::nullopt;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) return std::nullopt;
    // Checked after waitpid, so a child that ended during the last sleep still gives its status,
    // and a zero limit still looks once.
    if (Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // gdb needs the process alive, so this comes before the kill; it can add three minutes to
  // `limit`.
  if (stacks != nullptr) *stacks = thread_stacks(pid);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::nullopt;
}

std::vector<pid_t> running_children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (command) state ppid …": the command may hold spaces and ')'.
    const std::string stat = slurp(entry.path() / "stat");
    // "812 (my (x) app) S 640 …" is cut after the last ')', leaving state S and parent 640.
    const auto closing = stat.rfind(')');
    if (closing == std::string::npos) continue;
    std::istringstream rest(stat.substr(closing + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == self) children.push_back(std::stoi(name));
  }
  return children;
}

bool own_process(std::chrono::seconds limit) {
  // Null outside a running test, so call this from a test's body or fixture.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Run alone already: one process a test (as CTest runs them), or the
  // child started below.
  if (GTEST_FLAG_GET(filter) == name) return true;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    ADD_FAILURE() << "cannot find this test program to run " << name << " alone: " << error.message();
    return false;
  }
  static int runs = 0;
  const fs::path out = fs::temp_directory_path() / fmt::format("florn-own-process-{}-{}.out", ::getpid(), runs++);
  ChildSetup setup;
  setup.out = out;
  setup.err = out;
  // The child writes no report of its own over this one's.
  std::vector<std::string> env = this_environment();
  std::erase_if(env, [](const std::string& e) { return e.starts_with("GTEST_OUTPUT="); });
  // The filter is exactly `name`, so the same call returns true in the child and the test goes on
  // there. Uncoloured output keeps the skip marker searchable as plain text.
  const pid_t pid =
      start_child({self.string(), "--gtest_filter=" + name, "--gtest_repeat=1", "--gtest_color=no"}, env, setup);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start a process of its own for " << name;
    return false;
  }
  std::string stacks;
  const std::optional<int> status = wait_child(pid, limit, &stacks);
  const std::string output = slurp(out);
  fs::remove(out, error);
  if (!status) {
    ADD_FAILURE() << name << " did not end within " << limit.count() << " s in its own process; its threads:\n"
                  << stacks << "\nits output:\n" << output;
  } else if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    const std::string ending = WIFEXITED(*status) ? fmt::format("exit status {}", WEXITSTATUS(*status))
                                                  : fmt::format("signal {}", WTERMSIG(*status));
    ADD_FAILURE() << name << " failed in its own process (" << ending << "):\n" << output;
  } else if (output.find("[  SKIPPED ] " + name) != std::string::npos) {
    // GTEST_SKIP returns without a value, which needs a void function, hence the lambda. A skipped
    // child exits with 0, so its text is the only sign.
    [&] { GTEST_SKIP() << name << " was skipped in its own process:\n" << output; }();
  }
  return false;
}

}  // namespace florn::shell::testing
