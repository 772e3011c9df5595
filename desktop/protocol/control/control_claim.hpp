#pragma once
// `ControlClaim`: the shared state of one request handed to the window. The
// window moves it posted -> claimed -> done; the waiter moves it posted ->
// withdrawn or claimed -> abandoned. Every move is one compare-and-swap from
// an exact state, so a request is either run or reported unanswered, never
// both. `ControlOutcome`: what a request ends in.

#include <atomic>
#include <cstdint>
#include <memory>
#include <variant>

#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::protocol {

enum class ClaimState : std::uint8_t {
  Posted = 0,
  Claimed = 1,
  Withdrawn = 2,
  Done = 3,
  Abandoned = 4,
};

class ControlClaim {
 public:
  static std::shared_ptr<ControlClaim> posted() { return std::make_shared<ControlClaim>(); }

  ClaimState state() const { return state_.load(std::memory_order_acquire); }
  // Moves from exactly `from` to `to`; false when the state was another.
  bool move(ClaimState from, ClaimState to) {
    return state_.compare_exchange_strong(from, to, std::memory_order_acq_rel, std::memory_order_acquire);
  }

 private:
  std::atomic<ClaimState> state_{ClaimState::Posted};
};

struct ControlOutcome {
  // Written as a "result" envelope.
  struct Versioned {
    Reply reply;
    ProjectVersion version;
    bool operator==(const Versioned&) const = default;
  };
  struct Plain {
    Reply reply;
    bool operator==(const Plain&) const = default;
  };
  // Written plain; then the connection closes.
  struct Final {
    Reply reply;
    bool operator==(const Final&) const = default;
  };
  std::variant<Versioned, Plain, Final> value;
  bool operator==(const ControlOutcome&) const = default;
};

}  // namespace florn::protocol
