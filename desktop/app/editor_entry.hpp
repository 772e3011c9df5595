#pragma once
// `run_editor`: the editor role of the `Florn` executable. It builds every
// long-lived object of the process in a fixed order (configuration,
// logging, control credential, document, window, agent port, stores,
// recovery session), runs the window and tears down. It never returns: the
// process ends with status 0, 1 (the window ended with an error) or 2 (a
// fatal start-up error, one line on standard error).

#include <cstdint>

namespace florn::app {

// 1000000 / max(target_fps, 1).
[[nodiscard]] constexpr std::uint64_t frame_budget_us(std::uint16_t target_fps) {
  return 1000000 / (target_fps < 1 ? 1u : target_fps);
}

[[noreturn]] void run_editor();

}  // namespace florn::app
