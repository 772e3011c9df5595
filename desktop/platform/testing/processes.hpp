#pragma once
// Test helpers: running the desktop's own tools as child processes (xclip,
// secret-tool, xdotool, the keyring daemon) and a private X display with
// the window shell's SDL video on it.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace florn::platform::testing {

struct Finished {
  int status = -1;  // exit status; -1 when killed or timed out
  std::string out;
};

// Runs `argv` (searched on PATH) with `input` on its standard input until
// it exits or `limit` passes (then it is killed). `between` runs while
// waiting, e.g. to pump the caller's X events.
Finished run(const std::vector<std::string>& argv, const std::string& input = {},
             std::chrono::milliseconds limit = std::chrono::seconds(30), const std::function<void()>& between = {});

// Starts `argv` in the background with `input` on its standard input and
// its output discarded; the process id, or -1.
pid_t start(const std::vector<std::string>& argv, const std::string& input = {});
// Ends a process started here and reaps it.
void stop(pid_t pid);

// Whether `program` is found on PATH.
bool installed(const std::string& program);

// A private X server (started once per process) with the shell's SDL video
// on it; none, with the reason in `why`, when no Xvfb is installed.
shell::LoopCore* x_session(std::string& why);

}  // namespace florn::platform::testing
