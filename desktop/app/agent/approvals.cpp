#include "app/agent/approvals.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "base/text/format.hpp"

namespace florn::app::agent {

// Written on the window's thread, read on the agent's: the lock guards the
// value and whether the waiter is still there; a wake is posted to the
// waiter's context only while it is.
struct ApprovalReply {
  std::mutex lock;
  std::optional<bool> value;
  bool sender_gone = false;
  bool waiter_open = true;
  asio::any_io_executor executor;
  std::weak_ptr<asio::steady_timer> timer;

  // False when the waiter has gone (the answer is dropped).
  bool send(std::optional<bool> answer) {
    std::lock_guard guard(lock);
    if (!waiter_open) return false;
    if (answer) value = answer;
    sender_gone = true;
    asio::post(executor, [weak = timer] {
      if (auto alive = weak.lock()) alive->cancel();
    });
    return true;
  }
};

namespace {

// Makes the deadline `limit` from now, or one far ahead when that overflows.
asio::steady_timer::time_point deadline_after(std::chrono::milliseconds limit) {
  const auto now = asio::steady_timer::clock_type::now();
  if (limit.count() < 0 || asio::steady_timer::time_point::max() - now <= limit) {
    return now + std::chrono::hours(24 * 365 * 30);
  }
  return now + limit;
}

}  // namespace

void Approvals::resolve(std::string_view id, bool allowed, bool always) {
  std::lock_guard guard(pending_lock_);
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  Pending entry = std::move(found->second);
  pending_.erase(found);
  if (allowed && always) {
    std::lock_guard remember(always_lock_);
    always_.insert(entry.tool);
  }
  (void)entry.reply->send(allowed);
}

std::size_t Approvals::pending_count() const {
  std::lock_guard guard(pending_lock_);
  return pending_.size();
}

bool Approvals::always_allows(std::string_view tool) const {
  std::lock_guard guard(always_lock_);
  return always_.contains(tool);
}

std::string TurnApprover::debug_description() const {
  return fmt::format("TurnApprover {{ turn: \"{}\", limit_ms: {} }}", turn_.id, limit_.count());
}

asio::awaitable<bool> TurnApprover::approve(const application::agent::ToolDescriptor& tool,
                                            const json::Value&) const {
  if (state_->always_allows(tool.name)) co_return true;
  const std::string name = tool.name;
  const std::string id = fmt::format("native-approval-{}", state_->next_.fetch_add(1));
  auto executor = co_await asio::this_coro::executor;
  auto timer = std::make_shared<asio::steady_timer>(executor, deadline_after(limit_));
  auto reply = std::make_shared<ApprovalReply>();
  reply->executor = executor;
  reply->timer = timer;
  {
    std::lock_guard guard(state_->pending_lock_);
    state_->pending_[id] = Approvals::Pending{name, reply};
  }
  // However this wait ends (answered, timed out, or its task dropped), the
  // waiter closes and the pending entry goes.
  struct Leave {
    Approvals& state;
    ApprovalReply& reply;
    const std::string& id;
    ~Leave() {
      {
        std::lock_guard guard(reply.lock);
        reply.waiter_open = false;
      }
      std::lock_guard guard(state.pending_lock_);
      if (const auto found = state.pending_.find(id); found != state.pending_.end() && found->second.reply.get() == &reply) {
        state.pending_.erase(found);
      }
    }
  };
  const Leave leave{*state_, *reply, id};
  events_.send(AgentEvent{AgentEvent::Approval{turn_.id, turn_.project, id, name}});

  bool allowed = false;
  bool timed_out = false;
  for (;;) {
    const auto [error] = co_await timer->async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    {
      std::lock_guard guard(reply->lock);
      if (reply->value || reply->sender_gone) {
        allowed = reply->value.value_or(false);
        break;
      }
      if (!error) {
        reply->waiter_open = false;  // a late answer finds nobody
        timed_out = true;
        break;
      }
    }
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none) co_return false;  // abandoned: no report
  }
  events_.send(AgentEvent{AgentEvent::ApprovalResolved{id, allowed, timed_out}});
  co_return allowed;  // `leave` then removes the entry
}

}  // namespace florn::app::agent
