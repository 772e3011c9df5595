#pragma once
// Child processes of tests and benchmarks that never outlive them: a child
// started here is signalled when the thread that started it ends, so a test
// process that fails, throws, crashes or is killed leaves none behind. A wait
// that gives up shows every thread's stack of the hung child first. And a
// test that needs a process of its own (the window shell allows one event
// loop a process) runs again as a child when its process runs other tests.

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace florn::shell::testing {

struct ChildSetup {
  // Standard input, output and error, opened from these paths (output
  // files created or truncated; output and error may share one).
  std::filesystem::path in = "/dev/null";
  std::filesystem::path out = "/dev/null";
  std::filesystem::path err = "/dev/null";
  // When set, standard input and output are these descriptors (a pipe's
  // ends, say) instead of the paths.
  int in_fd = -1;
  int out_fd = -1;
  // The folder it starts in; this process's when empty.
  std::filesystem::path folder;
  // What it receives when the thread that started it ends: SIGKILL, or
  // SIGTERM for a program that must tidy up (an X server removes its lock).
  int death_signal = SIGKILL;
};

// Starts `argv` (its first entry a path, or a name looked up on PATH) with
// exactly `env`. Start it from the thread that outlives it (a test's own):
// the child is signalled when that thread ends. -1 when it cannot start.
[[nodiscard]] pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                const ChildSetup& setup = {});

// This process's environment, as `start_child` takes it.
[[nodiscard]] std::vector<std::string> this_environment();

// Every thread's stack of the running process `pid` as gdb prints them; what
// went wrong instead when gdb could not attach.
[[nodiscard]] std::string thread_stacks(pid_t pid);

// Waits up to `limit` for the child `pid` to end: its wait status. When it
// is still running then, its thread stacks go to `stacks` (when given)
// and it is killed and reaped: none.
[[nodiscard]] std::optional<int> wait_child(pid_t pid, std::chrono::milliseconds limit, std::string* stacks = nullptr);

// The children of this process that are running now.
[[nodiscard]] std::vector<pid_t> running_children();

// Whether the running test goes on in this process: yes when the process
// runs this test alone (its filter names just it, as CTest's runs and the
// child started here have it). Otherwise the test runs again in a child of
// its own (this program, filtered to the test), which this test waits for
// (its stacks shown and killed past `limit`) and whose failures and skip it
// reports: no.
[[nodiscard]] bool own_process(std::chrono::seconds limit = std::chrono::seconds(600));

}  // namespace florn::shell::testing
