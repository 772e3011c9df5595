#pragma once
// `run_turn`: one turn of a conversation. It loads the thread, answers calls
// an earlier turn left open, records the prompt, then asks the model step by
// step, streams each reply as turn events, runs the reply's tool calls
// (tool_calls.hpp), retries transient failures with back-off and honours
// cancellation at every wait. Every item is stored before the event that
// reports it; the stream always ends with exactly one `Finished`.

#include <asio/awaitable.hpp>
#include <memory>
#include <optional>

#include "application/agent/agent_session.hpp"
#include "application/agent/cancel/cancel_token.hpp"
#include "application/agent/thread_item.hpp"
#include "application/agent/turn_event.hpp"

namespace florn::application::agent::runner {

// The events of one running turn. Nothing runs before the first `next`;
// the turn then advances only while its consumer waits on `next`, at most
// one event ahead. Dropping the stream abandons the turn where it stands.
class TurnStream {
 public:
  TurnStream(std::shared_ptr<AgentSession> session, TurnInput input, cancel::CancelToken token);
  TurnStream(TurnStream&&) noexcept = default;
  TurnStream& operator=(TurnStream&&) noexcept = default;
  ~TurnStream();

  // The next event, or nothing after `Finished`.
  [[nodiscard]] asio::awaitable<std::optional<types::TurnEvent>> next();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The session must stay with the turn until the stream ends; the caller's
// conversation lock keeps other turns of it away meanwhile.
[[nodiscard]] TurnStream run_turn(std::shared_ptr<AgentSession> session, TurnInput input, cancel::CancelToken token);

// The error of a reply that breaks the streaming rules: "Fatal".
[[nodiscard]] types::ModelError protocol_error();

}  // namespace florn::application::agent::runner
