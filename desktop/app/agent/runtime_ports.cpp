#include "app/agent/runtime_ports.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "base/text/format.hpp"

namespace florn::app::agent {

std::string RuntimeClock::debug_description() const {
  return fmt::format("RuntimeClock {{ base_ns: {} }}",
                     std::chrono::duration_cast<std::chrono::nanoseconds>(base_.time_since_epoch()).count());
}

std::uint64_t RuntimeClock::ms_at(Steady::time_point now) const {
  if (now < base_) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - base_).count());
}

std::uint64_t RuntimeClock::jitter_at(Steady::time_point now) const {
  if (now < base_) return 0;
  const auto elapsed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - base_).count());
  return elapsed % 1001;
}

std::uint64_t RuntimeClock::now_ms() const { return ms_at(Steady::now()); }
std::uint64_t RuntimeClock::jitter() const { return jitter_at(Steady::now()); }

asio::awaitable<void> RuntimeSleeper::sleep(std::uint64_t duration_ms) const {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(std::chrono::seconds(duration_ms / 1000) + std::chrono::milliseconds(duration_ms % 1000));
  (void)co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
}

asio::awaitable<application::agent::ports::Compacted> ServerCompactor::compact(
    std::vector<application::agent::ThreadItem>) const {
  co_return std::unexpected(std::string(kServerCompaction));
}

}  // namespace florn::app::agent
