#pragma once
// The host's small ports of the turn loop: `RuntimeClock` (monotonic
// milliseconds since its creation and a cheap jitter), `RuntimeSleeper`
// (a timer on the agent's context) and `ServerCompactor`, which always
// refuses: the native models compact on the provider's side.

#include <asio/awaitable.hpp>
#include <chrono>
#include <string_view>

#include "application/agent/ports/ports.hpp"

namespace florn::app::agent {

inline constexpr std::string_view kServerCompaction = "This conversation uses server compaction";

class RuntimeClock final : public application::agent::ports::Clock {
 public:
  using Steady = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as Asio's timers
  RuntimeClock() : base_(Steady::now()) {}
  explicit RuntimeClock(Steady::time_point base) : base_(base) {}

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] std::uint64_t now_ms() const override;
  [[nodiscard]] std::uint64_t jitter() const override;
  // The two readings at a given instant.
  [[nodiscard]] std::uint64_t ms_at(Steady::time_point now) const;
  [[nodiscard]] std::uint64_t jitter_at(Steady::time_point now) const;

 private:
  Steady::time_point base_;
};

class RuntimeSleeper final : public application::agent::ports::Sleeper {
 public:
  [[nodiscard]] std::string debug_description() const override { return "RuntimeSleeper"; }
  [[nodiscard]] asio::awaitable<void> sleep(std::uint64_t duration_ms) const override;
};

class ServerCompactor final : public application::agent::ports::Compactor {
 public:
  [[nodiscard]] std::string debug_description() const override { return "ServerCompactor"; }
  [[nodiscard]] asio::awaitable<application::agent::ports::Compacted> compact(
      std::vector<application::agent::ThreadItem> items) const override;
};

}  // namespace florn::app::agent
