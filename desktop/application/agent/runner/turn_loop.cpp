/*
 * Drives one agent turn as a coroutine that hands events to its consumer one at a time.
 * `TurnStream::next` starts `drive` on its first call and then receives from a channel without a
 * buffer, so the turn waits at each emit until the consumer asks again. `start` loads the thread
 * and completes what an earlier turn left open; `steps` then repeats request, reply and tool calls
 * until the turn ends. New items reach the store before they join the conversation. A failure
 * travels as the error of `Ending`, which `drive` reports before the finishing event.
 */
#include "application/agent/runner/turn_loop.hpp"

#include <algorithm>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <limits>
#include <set>
#include <utility>

#include "application/agent/policy/policy.hpp"
#include "application/agent/runner/turn.hpp"
#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::application::agent::runner {

using types::ModelError;
using types::ModelErrorKind;
using types::ModelEvent;
using types::RetryKind;
using types::StopReason;
using types::TurnEvent;
using types::TurnOutcome;

namespace {

using Ending = std::expected<TurnOutcome, std::string>;

// These count retries, not requests: with a limit of 4, the fifth transient failure of that kind
// within one step is final.
constexpr std::uint64_t kRetryLimits[] = {4, 5};  // by RetryKind

// ---------------------------------------------------------------- one reply

struct Reply {
  std::vector<AssistantPart> parts;
  // Ids of the calls whose arguments are complete. Further arguments for such a call, or a stop
  // while a call is missing here, break the protocol.
  std::set<std::string> ready;
  // Set after the first handled item, even when that item was a failure. It decides whether a
  // retry counts as Stream or Request.
  bool begun = false;
  bool cancelled = false;
  std::optional<ModelError> error;
  std::optional<StopReason> stop;
};

// The pointer leads into `parts` and holds only until the vector changes.
ToolCall* call_part(std::vector<AssistantPart>& parts, std::string_view id) {
  for (AssistantPart& part : parts) {
    auto* call = std::get_if<ToolCall>(&part.kind);
    if (call != nullptr && call->id == id) return call;
  }
  return nullptr;
}

template <typename PartKind>
void append_text(std::vector<AssistantPart>& parts, const std::string& text) {
  // Only the last part is extended, and only when it has the same kind. Text, reasoning, text
  // therefore stays three parts in their order.
  if (!parts.empty()) {
    if (auto* last = std::get_if<PartKind>(&parts.back().kind)) {
      last->text += text;
      return;
    }
  }
  parts.push_back(AssistantPart{PartKind{text}});
}

// Handles one stream item: true to read on, false when the reply ended
// (stopped, failed or broken).
asio::awaitable<bool> handle(Turn& turn, Reply& reply, ModelEvent event) {
  // Ends the reply with a fatal error, which `steps` does not retry.
  const auto broken = [&] {
    reply.error = protocol_error();
    return false;
  };
  if (auto* part = std::get_if<ModelEvent::Part>(&event.kind)) {
    reply.parts.push_back(std::move(part->part));
  } else if (auto* content = std::get_if<ModelEvent::Content>(&event.kind)) {
    // Replaces everything gathered so far, while `ready` keeps its ids. The calls in the new
    // content are still checked against those ids at the stop.
    reply.parts = std::move(content->parts);
  } else if (auto* thinking = std::get_if<ModelEvent::ThinkingDelta>(&event.kind)) {
    {
      // Shown to the consumer as reasoning but not added to the parts, so it does not enter the
      // recorded reply.
      auto emitting = turn.emit(TurnEvent{TurnEvent::ReasoningDelta{std::move(thinking->text)}});
      co_await std::move(emitting);
    }
  } else if (auto* diagnostic = std::get_if<ModelEvent::Diagnostic>(&event.kind)) {
    {
      auto emitting = turn.emit(TurnEvent{std::move(*diagnostic)});
      co_await std::move(emitting);
    }
  } else if (auto* cache = std::get_if<ModelEvent::CacheUsage>(&event.kind)) {
    {
      auto emitting = turn.emit(TurnEvent{TurnEvent::CacheUsage{cache->tokens}});
      co_await std::move(emitting);
    }
  } else if (auto* refusal = std::get_if<ModelEvent::Refusal>(&event.kind)) {
    {
      auto emitting = turn.emit(TurnEvent{std::move(*refusal)});
      co_await std::move(emitting);
    }
  } else if (auto* text = std::get_if<ModelEvent::TextDelta>(&event.kind)) {
    // The reply takes its copy first, because the event is moved from when it is emitted.
    append_text<AssistantPart::Text>(reply.parts, text->text);
    {
      auto emitting = turn.emit(TurnEvent{std::move(*text)});
      co_await std::move(emitting);
    }
  } else if (auto* reasoning = std::get_if<ModelEvent::ReasoningDelta>(&event.kind)) {
    append_text<AssistantPart::Reasoning>(reply.parts, reasoning->text);
    {
      auto emitting = turn.emit(TurnEvent{std::move(*reasoning)});
      co_await std::move(emitting);
    }
  } else if (auto* started = std::get_if<ModelEvent::ToolCallStarted>(&event.kind)) {
    // Ids must be unique within a reply: `call_part` returns the first match, and results are tied
    // to their calls by id.
    if (call_part(reply.parts, started->id) != nullptr) co_return broken();
    reply.parts.push_back(AssistantPart{ToolCall{started->id, started->name, ""}});
    {
      auto emitting = turn.emit(TurnEvent{std::move(*started)});
      co_await std::move(emitting);
    }
  } else if (auto* delta = std::get_if<ModelEvent::ToolArgumentsDelta>(&event.kind)) {
    ToolCall* call = call_part(reply.parts, delta->id);
    if (call == nullptr || reply.ready.contains(delta->id)) co_return broken();
    call->arguments += delta->delta;
    {
      auto emitting = turn.emit(TurnEvent{std::move(*delta)});
      co_await std::move(emitting);
    }
  } else if (auto* ready = std::get_if<ModelEvent::ToolCallReady>(&event.kind)) {
    ToolCall* call = call_part(reply.parts, ready->id);
    if (call == nullptr || reply.ready.contains(ready->id)) co_return broken();
    reply.ready.insert(ready->id);
    {
      auto emitting = turn.emit(TurnEvent{TurnEvent::ToolCallReady{*call}});
      co_await std::move(emitting);
    }
  } else if (auto* usage = std::get_if<ModelEvent::Usage>(&event.kind)) {
    {
      auto emitting = turn.emit(TurnEvent{*usage});
      co_await std::move(emitting);
    }
  } else if (auto* stop = std::get_if<ModelEvent::Stop>(&event.kind)) {
    // A stop is accepted only when all gathered calls are ready, so a call with half its arguments
    // is not run.
    for (const AssistantPart& gathered : reply.parts) {
      const auto* call = std::get_if<ToolCall>(&gathered.kind);
      if (call != nullptr && !reply.ready.contains(call->id)) co_return broken();
    }
    reply.stop = stop->reason;
    co_return false;
  } else if (auto* failure = std::get_if<ModelEvent::Failed>(&event.kind)) {
    reply.error = std::move(failure->error);
    co_return false;
  }
  co_return true;
}

asio::awaitable<Reply> read_reply(Turn& turn, ports::ModelStream& stream) {
  Reply reply;
  while (true) {
    // Two layers of optional: the outer is empty when the turn was cancelled, the inner when the
    // stream ended without a stop or a failure.
    auto next = cancel::race(turn.token, stream.next());
    std::optional<std::optional<ModelEvent>> item = co_await std::move(next);
    if (!item) {
      reply.cancelled = true;
      co_return reply;
    }
    if (!*item) {
      // Transient, so that `steps` may ask again.
      reply.error = ModelError{.retry_after_ms = std::nullopt,
                               .message_text = "Stream interrupted",
                               .request_id = std::nullopt,
                               .status = std::nullopt,
                               .kind = ModelErrorKind::Transient};
      co_return reply;
    }
    auto handling = handle(turn, reply, std::move(**item));
    const bool more = co_await std::move(handling);
    reply.begun = true;
    if (!more) co_return reply;
  }
}

// ------------------------------------------------------------- compaction

// True when items were replaced.
asio::awaitable<std::expected<bool, std::string>> compact_locally(Turn& turn) {
  const ModelCapabilities& caps = turn.session->capabilities;
  // False is no error: the conversation stays as it is, and the caller decides whether to send it
  // anyway.
  if (caps.server_compaction || caps.thinking_bound_to_prefix) co_return false;
  const std::uint64_t split = policy::compact_split(turn.conversation);
  if (split == 0) co_return false;
  // A copy, because the conversation must stay whole until the summary has been stored.
  std::vector<ThreadItem> replaced(turn.conversation.begin(),
                                   turn.conversation.begin() + static_cast<std::ptrdiff_t>(split));
  auto compacting = cancel::race(turn.token, turn.session->compactor->compact(std::move(replaced)));
  std::optional<ports::Compacted> summary = co_await std::move(compacting);
  if (!summary) co_return false;  // the next wait sees the cancellation
  if (!*summary) co_return std::unexpected(std::move(summary->error()));
  // `split` is the number of leading items that the summary stands for. They are replaced when
  // `record` applies this item, so a failed store leaves them in place.
  auto recording = turn.record(ThreadItem{ThreadItem::Compaction{std::move(**summary), split}});
  Step recorded = co_await std::move(recording);
  if (!recorded) co_return std::unexpected(std::move(recorded).error());
  {
    auto emitting = turn.emit(TurnEvent{TurnEvent::Compacted{split}});
    co_await std::move(emitting);
  }
  co_return true;
}

// ------------------------------------------------------------------ the turn

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares against the room left above `b`, because testing `a + b` itself would already wrap
  // round.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Doubles from 500 ms and spreads the result by a tenth either way. Attempt 2 has a base of 2000,
// so jitter 0 gives 1800, 500 gives 2000 and 1000 or more gives 2200. The cap of 40 on the shift
// keeps the product within 64 bits.
std::uint64_t backoff_ms(std::uint64_t attempt, std::uint64_t jitter) {
  const std::uint64_t base = std::uint64_t{500} << std::min<std::uint64_t>(attempt, 40);
  return base * (900 + std::min<std::uint64_t>(jitter, 1000) / 5) / 1000;
}

std::vector<ToolCall> calls_of(const std::vector<AssistantPart>& parts) {
  std::vector<ToolCall> calls;
  for (const AssistantPart& part : parts) {
    if (const auto* call = std::get_if<ToolCall>(&part.kind)) calls.push_back(*call);
  }
  return calls;
}

// Gives each call an error result without running it. A call recorded without a result would stay
// open until the `start` of a later turn closes it.
asio::awaitable<Step> answer_all(Turn& turn, const std::vector<ToolCall>& calls, std::string_view text) {
  for (const ToolCall& call : calls) {
    std::optional<std::string> undo_group;
    if (const ToolDescriptor* d = turn.descriptor(call.name); d != nullptr && d->kind == ToolKind::Edit) {
      undo_group = turn.undo_group;
    }
    ToolResult result = error_result(std::string(text));
    auto recording = turn.record(ThreadItem{ThreadItem::ToolResult{call.id, result, std::move(undo_group)}});
    Step recorded = co_await std::move(recording);
    if (!recorded) co_return recorded;
    {
      auto emitting = turn.emit(TurnEvent{TurnEvent::ToolResult{call.id, std::move(result)}});
      co_await std::move(emitting);
    }
  }
  co_return Step{};
}

// Nothing when the steps follow; otherwise how the turn ends already.
asio::awaitable<std::optional<Ending>> start(Turn& turn, TurnInput input) {
  AgentSession& session = *turn.session;
  auto loading = session.thread_store->load(session.thread_id);
  ports::LoadedThread loaded = co_await std::move(loading);
  if (!loaded) co_return Ending(std::unexpected(std::move(loaded.error())));
  // Counted on the loaded items, before they are applied, because a compaction can take prompts
  // out of the conversation and group numbers would then repeat. With two earlier prompts this
  // turn's group ends in ":3".
  const auto prompts = std::count_if(loaded->begin(), loaded->end(), [](const ThreadItem& item) {
    return std::holds_alternative<ThreadItem::User>(item.kind);
  });
  turn.undo_group = fmt::format("{}:{}", session.thread_id, prompts + 1);
  // Applied, not recorded, since these items come from the store.
  for (ThreadItem& item : *loaded) turn.apply(std::move(item));

  // Calls an earlier turn left without a result.
  std::vector<ToolCall> pending;
  for (const ThreadItem& item : turn.conversation) {
    if (const auto* assistant = std::get_if<ThreadItem::Assistant>(&item.kind)) {
      for (const AssistantPart& part : assistant->parts) {
        if (const auto* call = std::get_if<ToolCall>(&part.kind)) pending.push_back(*call);
      }
    } else if (const auto* result = std::get_if<ThreadItem::ToolResult>(&item.kind)) {
      // Walking in order leaves just the calls that no later result answers.
      std::erase_if(pending, [&](const ToolCall& call) { return call.id == result->call_id; });
    }
  }
  // Closed before the new prompt is recorded, so that the results stand ahead of it. They carry no
  // undo group, as they belong to an earlier turn.
  for (const ToolCall& call : pending) {
    ToolResult aborted = error_result("aborted");
    auto recording = turn.record(ThreadItem{ThreadItem::ToolResult{call.id, aborted, std::nullopt}});
    Step recorded = co_await std::move(recording);
    if (!recorded) co_return Ending(std::unexpected(std::move(recorded).error()));
    {
      auto emitting = turn.emit(TurnEvent{TurnEvent::ToolResult{call.id, std::move(aborted)}});
      co_await std::move(emitting);
    }
  }

  // The prompt is stored before cancellation is checked, so a turn cancelled at once still keeps
  // it in the thread.
  auto recording = turn.record(ThreadItem{ThreadItem::User{std::move(input), turn.undo_group}});
  Step recorded = co_await std::move(recording);
  if (!recorded) co_return Ending(std::unexpected(std::move(recorded).error()));
  {
    auto emitting = turn.emit(TurnEvent{TurnEvent::Started{turn.undo_group}});
    co_await std::move(emitting);
  }
  if (turn.token.cancelled()) co_return Ending(TurnOutcome::cancelled());

  // The list is fetched once and kept in the session, so later turns on that session reuse it.
  if (!session.descriptors) session.descriptors = session.tools->list();
  turn.descriptors.clear();
  for (const ToolDescriptor& descriptor : *session.descriptors) {
    // The name is reserved for the built-in search, which `one_call` handles itself.
    if (descriptor.name != "find_tools") turn.descriptors.push_back(descriptor);
  }
  std::stable_sort(turn.descriptors.begin(), turn.descriptors.end(),
                   [](const ToolDescriptor& a, const ToolDescriptor& b) { return a.name < b.name; });
  // Sorting has put equal names side by side, so comparing neighbours finds any duplicate. Lookups
  // by name need this, as they return the first match.
  for (std::size_t i = 1; i < turn.descriptors.size(); ++i) {
    if (turn.descriptors[i].name == turn.descriptors[i - 1].name) co_return Ending(std::unexpected("duplicate tool name"));
  }
  turn.prefix = policy::prefix(session, turn.descriptors);
  // Needs both the loaded conversation and the final descriptors, as it keeps only what the two
  // agree on.
  turn.discovered = restore_discovered(turn.conversation, turn.descriptors);
  co_return std::nullopt;
}

ModelRequest build_request(const Turn& turn) {
  return policy::request(*turn.session, turn.prefix, turn.conversation, turn.discovered, turn.descriptors);
}

// The measured length of the request `build_request` makes now.
std::size_t measured_request(Turn& turn) {
  // The frame is the request without its conversation. It is written again only when the
  // discovered tools differ from those it was measured with; the items' lengths are kept in
  // `measured`.
  if (!turn.frame_bytes || turn.frame_discovered != turn.discovered) {
    const ModelRequest frame =
        policy::request(*turn.session, turn.prefix, std::span<const ThreadItem>{}, turn.discovered, turn.descriptors);
    turn.frame_bytes = policy::measured_form(frame).size();
    turn.frame_discovered = turn.discovered;
  }
  return policy::measured_length(*turn.frame_bytes, turn.measured);
}

asio::awaitable<Ending> steps(Turn& turn) {
  AgentSession& session = *turn.session;
  std::uint64_t step = 0;
  // Stands outside the loop, so an overflow leads to compaction at most once in the whole turn,
  // not once in each step.
  bool overflow_tried = false;
  while (true) {
    // A step may hold several requests, because retries do not count. With a limit of 0 the turn
    // ends before it asks the model.
    if (step >= session.step_limit) co_return TurnOutcome::step_limit();
    ++step;
    if (turn.token.cancelled()) co_return TurnOutcome::cancelled();
    if (policy::needs_compaction(session.capabilities, measured_request(turn))) {
      auto compacting = compact_locally(turn);
      auto compacted = co_await std::move(compacting);
      if (!compacted) co_return std::unexpected(std::move(compacted.error()));
    }
    // Each step starts with fresh counts, one for each RetryKind.
    std::uint64_t attempts[2] = {0, 0};
    Reply reply;
    while (true) {
      if (turn.token.cancelled()) co_return TurnOutcome::cancelled();
      // Drops what a failed attempt had gathered, so only the last attempt's parts are recorded.
      // The events already emitted for the earlier one are not taken back.
      reply = Reply{};
      auto requesting = cancel::race(turn.token, session.model_client->request(build_request(turn)));
      std::optional<ports::ModelReply> answered = co_await std::move(requesting);
      if (!answered) co_return TurnOutcome::cancelled();
      RetryKind kind = RetryKind::Request;
      if (!*answered) {
        reply.error = std::move(answered->error());
      } else {
        // Owned by this block, so the stream is destroyed before another request is made.
        std::unique_ptr<ports::ModelStream> stream = std::move(**answered);
        auto reading = read_reply(turn, *stream);
        reply = co_await std::move(reading);
        if (reply.cancelled || !reply.error) break;
        kind = reply.begun ? RetryKind::Stream : RetryKind::Request;
      }
      const ModelError& error = *reply.error;
      if (error.kind == ModelErrorKind::ContextOverflow && !overflow_tried) {
        // Set before compacting, so a second overflow falls through to the failure below.
        overflow_tried = true;
        auto compacting = compact_locally(turn);
        auto compacted = co_await std::move(compacting);
        if (!compacted) co_return std::unexpected(std::move(compacted.error()));
        // Asks again without using up a retry. If nothing was replaced, the same request would
        // overflow again, so the error stands.
        if (*compacted) continue;
      }
      std::uint64_t& attempt = attempts[static_cast<int>(kind)];
      if (error.kind == ModelErrorKind::Transient && attempt < kRetryLimits[static_cast<int>(kind)]) {
        std::uint64_t delay = backoff_ms(attempt, session.clock->jitter());
        ++attempt;
        // The requested wait can lengthen the delay but not shorten it: 5000 against a backoff of
        // 1800 waits 5000, while 1000 leaves 1800.
        if (error.retry_after_ms) delay = std::max(delay, *error.retry_after_ms);
        // Fixed before the event goes out, because `emit` waits for the consumer. With a delay of
        // 2000 and 300 ms spent in `emit`, the sleep lasts 1700; a deadline already passed gives
        // 0.
        const std::uint64_t deadline = saturating_add(session.clock->now_ms(), delay);
        {
          // `attempt` has been raised by now, so the first retry is reported as 1.
          auto emitting = turn.emit(TurnEvent{TurnEvent::Retry{kind, attempt, delay}});
          co_await std::move(emitting);
        }
        const std::uint64_t now = session.clock->now_ms();
        auto sleeping = cancel::race(turn.token, session.sleeper->sleep(deadline > now ? deadline - now : 0));
        const bool slept = co_await std::move(sleeping);
        if (!slept) co_return TurnOutcome::cancelled();
        continue;
      }
      break;
    }

    const std::vector<ToolCall> calls = calls_of(reply.parts);
    // Also records the partial reply of a cancelled or failed attempt, which is why its calls must
    // be answered below. An empty reply is not recorded.
    if (!reply.parts.empty()) {
      auto recording = turn.record(ThreadItem{ThreadItem::Assistant{reply.parts}});
      Step recorded = co_await std::move(recording);
      if (!recorded) co_return std::unexpected(std::move(recorded).error());
    }
    // The calls may have incomplete arguments here, so none is run. Their results are recorded
    // before the turn ends, and cancellation takes precedence over an error.
    if (reply.cancelled || reply.error) {
      auto answering = answer_all(turn, calls, "aborted");
      Step answered = co_await std::move(answering);
      if (!answered) co_return std::unexpected(std::move(answered).error());
      if (reply.cancelled) co_return TurnOutcome::cancelled();
      {
        auto emitting = turn.emit(TurnEvent{TurnEvent::Error{reply.error->message()}});
        co_await std::move(emitting);
      }
      co_return TurnOutcome::failed();
    }
    const StopReason stop = reply.stop.value_or(StopReason::Complete);
    // Even complete calls are not run when the reply was cut short or refused.
    if (stop == StopReason::OutputLimit || stop == StopReason::Refusal) {
      auto answering = answer_all(turn, calls, "not executed: response stopped");
      Step answered = co_await std::move(answering);
      if (!answered) co_return std::unexpected(std::move(answered).error());
      co_return TurnOutcome::model(stop);
    }
    if (calls.empty()) {
      // A pause is not an ending: the next step sends the conversation again with this reply's
      // parts in it.
      if (stop == StopReason::Pause) continue;
      co_return TurnOutcome::model(stop);
    }
    auto running = run_calls(turn, calls);
    std::expected<bool, std::string> ran = co_await std::move(running);
    if (!ran) co_return std::unexpected(std::move(ran).error());
    // Otherwise the results are in the conversation, and the next step shows them to the model.
    if (*ran) co_return TurnOutcome::cancelled();
  }
}

asio::awaitable<Ending> body(Turn& turn, TurnInput input) {
  auto starting = start(turn, std::move(input));
  std::optional<Ending> started = co_await std::move(starting);
  // An ending from `start`, such as a failed load or an early cancellation, means that no request
  // is made.
  if (started) co_return std::move(*started);
  auto stepping = steps(turn);
  co_return co_await std::move(stepping);
}

}  // namespace

// ------------------------------------------------------------- Turn helpers

// Temporaries never stand inside a co_await expression in this file: GCC 12
// destroys them twice there. Awaitables are made first, then awaited.
asio::awaitable<void> Turn::emit(TurnEvent event) {
  (void)co_await channel->async_send(asio::error_code{}, std::move(event),
                                     asio::experimental::as_tuple(asio::use_awaitable));
}

asio::awaitable<Step> Turn::record(ThreadItem item) {
  // Stored first, so that on failure the conversation does not hold an item which the thread
  // lacks. `append` gets the item while it is still needed, and `apply` takes it over afterwards.
  auto appending = session->thread_store->append(session->thread_id, item);
  ports::StoreResult stored = co_await std::move(appending);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  apply(std::move(item));
  co_return Step{};
}

void Turn::apply(ThreadItem item) { policy::apply(conversation, measured, std::move(item)); }

// The pointer leads into `descriptors`, which changes only in `start`, so it stays good while the
// steps run.
const ToolDescriptor* Turn::descriptor(std::string_view name) const {
  for (const ToolDescriptor& d : descriptors) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// -------------------------------------------------------------- the stream

ModelError protocol_error() {
  return ModelError{.retry_after_ms = std::nullopt,
                    .message_text = "Fatal",
                    .request_id = std::nullopt,
                    .status = std::nullopt,
                    .kind = ModelErrorKind::Fatal};
}

// Shared by the stream object and the running coroutine, so that either may go first. The signal
// lives here because the coroutine's cancellation slot belongs to it and must not outlive it.
struct TurnStream::State {
  std::shared_ptr<AgentSession> session;
  TurnInput input;
  cancel::CancelToken token;
  std::shared_ptr<EventChannel> channel;
  asio::cancellation_signal abandon;
  bool started = false;
};

namespace {

// Takes the pointer by value, so the coroutine frame keeps the state alive after the stream object
// is gone.
asio::awaitable<void> drive(std::shared_ptr<TurnStream::State> state) {
  Turn turn;
  turn.session = state->session;
  turn.token = state->token;
  turn.channel = state->channel;
  auto running = body(turn, std::move(state->input));
  Ending ending = co_await std::move(running);
  // An error is reported in its own event and then becomes a failed outcome, so a consumer that
  // reads to the end gets the finishing event in either case.
  if (!ending) {
    {
      auto emitting = turn.emit(TurnEvent{TurnEvent::Error{std::move(ending.error())}});
      co_await std::move(emitting);
    }
    ending = TurnOutcome::failed();
  }
  {
    auto emitting = turn.emit(TurnEvent{TurnEvent::Finished{*ending}});
    co_await std::move(emitting);
  }
  // Closed only after the last event was handed over. The consumer's next receive then fails,
  // which `next` turns into none.
  turn.channel->close();
}

}  // namespace

TurnStream::TurnStream(std::shared_ptr<AgentSession> session, TurnInput input, cancel::CancelToken token)
    : state_(std::make_shared<State>()) {
  state_->session = std::move(session);
  state_->input = std::move(input);
  state_->token = std::move(token);
}

TurnStream::~TurnStream() {
  // Before the first `next` there is neither a coroutine nor a channel, so there is nothing to
  // stop.
  if (!state_ || !state_->started) return;
  // Cancels the coroutine at whatever it is waiting for; closing the channel then ends sends that
  // are still pending.
  state_->abandon.emit(asio::cancellation_type::terminal);
  state_->channel->close();
}

asio::awaitable<std::optional<TurnEvent>> TurnStream::next() {
  // A local copy keeps the state, and the channel in it, alive while this coroutine waits.
  std::shared_ptr<State> state = state_;
  // The turn starts with the first `next` and runs on that caller's executor. The flag is set
  // before the first wait, so the turn is not started twice.
  if (!state->started) {
    state->started = true;
    auto executor = co_await asio::this_coro::executor;
    // With capacity 0, a send completes only when a receive takes the event, which ties the turn's
    // pace to the consumer.
    state->channel = std::make_shared<EventChannel>(executor, 0);
    asio::co_spawn(executor, drive(state), asio::bind_cancellation_slot(state->abandon.slot(), asio::detached));
  }
  auto [error, event] = co_await state->channel->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  if (error) co_return std::nullopt;
  co_return std::move(event);
}

// Only sets up the stream; nothing is loaded, recorded or requested until `next` is awaited.
TurnStream run_turn(std::shared_ptr<AgentSession> session, TurnInput input, cancel::CancelToken token) {
  return TurnStream(std::move(session), std::move(input), std::move(token));
}

}  // namespace florn::application::agent::runner
