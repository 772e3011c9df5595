// The agent panel's pump: once per loop turn the panel is taken out of the
// desk, the wake is installed, a change of project resets it, the agent's
// control requests and events are drained without blocking, native runs
// start, and the panel goes back with the model menu, the conversation band
// and the comment mirror refreshed. Also the agent poll the idle hook calls
// (the pump plus the composer's deadlines).

#include <algorithm>
#include <functional>
#include <memory>

#include <spdlog/spdlog.h>

#include "editor/agent/agent_pump.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/panels/omnibar_field.hpp"

namespace florn::renderer::window {

namespace {

using application::agent::types::TurnEvent;
using application::agent::types::TurnOutcome;

constexpr std::string_view kApprovalReason = "This tool reads or writes files or changes the document";
// Used only when a turn fails without an `Error` event having given its own text.
constexpr std::string_view kTurnFailed = "Agent turn failed";

// Settles a record once its turn is over. Approvals still waiting become denied whatever the
// outcome; answered ones keep their state. Only a model outcome that stopped as complete counts as
// done, so a model stop for another reason ends as failed.
void end_turn(AgentTurnRecord& record, const TurnOutcome& outcome) {
  for (auto& approval : record.approvals) {
    if (approval.state == kApprovalWaiting) approval.state = std::string(kApprovalDenied);
  }
  if (outcome.kind == TurnOutcome::Kind::Model && outcome.stop == application::agent::types::StopReason::Complete) {
    record.status = TurnStatus::done();
    return;
  }
  if (outcome.kind == TurnOutcome::Kind::Cancelled) {
    record.status = TurnStatus::stopped();
    return;
  }
  // A failure set by an earlier `Error` event stays, since its text says more than the general
  // one.
  if (record.status.kind != TurnStatus::Kind::Failed) record.status = TurnStatus::failed(std::string(kTurnFailed));
}

// Null for an unknown id. The pointer leads into `panel.turns` and must not be kept across a
// change of that vector.
AgentTurnRecord* find_turn(AgentPanel& panel, std::string_view id) {
  auto found = std::ranges::find(panel.turns, id, &AgentTurnRecord::id);
  return found == panel.turns.end() ? nullptr : &*found;
}

}  // namespace

// Matches the lines written for `ToolCallReady`; the prefix is 10 characters long. Streamed text
// is not appended to such a line.
bool is_activity_line(std::string_view line) { return line.size() >= 10 && line.starts_with("Agent did:"); }

// Links a queued prompt to its turn record: turn 7 has the id "native-7". The `Finished` handling
// finds the prompt by comparing these ids.
std::string native_turn_id(std::uint64_t turn) { return fmt::format("native-{}", turn); }

ComposerLabels ComposerLabels::named(std::string_view name) {
  return ComposerLabels{{std::string(name), fmt::format("{} · Running", name), fmt::format("{} · Done", name),
                         fmt::format("{} · Failed", name), fmt::format("{} · Offline", name)}};
}

// ------------------------------------------------------------- the pump

void AgentPump::pump_agent() {
  // 1. Callees (control handling, gestures, the menu refresh) see no panel.
  if (!agent_state_.panel()) return;
  // From here to `put_panel` this local holds the only panel, so a return in between would lose
  // it.
  AgentPanel panel = std::move(*agent_state_.take_panel());
  // 2. The agent calls the wake on its own thread, so it only wakes the
  // loop (safe from any thread, also after the loop ended); the idle pass
  // that follows drains the port and asks the redraw.
  if (std::function<void()> loop = panel.wake_installed ? std::function<void()>{} : loop_wake()) {
    // Control and port share one wake function. Without a proxy `loop_wake` is empty, the flag
    // stays false and the next pump tries again.
    auto wake = std::make_shared<const std::function<void()>>(std::move(loop));
    if (panel.control) panel.control->wake().set(wake);
    panel.port->set_wake(std::move(wake));
    panel.wake_installed = true;
  }
  // 3.
  note_project_change(panel);
  // 4. and 5.
  const bool requests_taken = drain_agent_requests(panel);
  // Events come after the requests because a `Finished` event drops the undo group; an edit
  // already waiting can still merge into its turn's step.
  const bool events_taken = apply_agent_events(panel);
  // 6.
  bool connection_changed = false;
  if (panel.selected_native) {
    connection_changed = update_composer(panel);
    start_native_runs(panel);
  }
  // The wake is the earlier of the two deadlines: with the composer's at 5 s and the liveness one
  // at 3 s it is 3 s. With neither set, an empty wake replaces the last one.
  std::optional<Instant> wake = panel.composer_deadline;
  const std::optional<Instant>& live = agent_state_.composer().liveness_deadline;
  if (live && (!wake || *live < *wake)) wake = live;
  agent_state_.set_composer_wake(wake);
  // 7.
  agent_state_.put_panel(std::move(panel));
  agent_state_.refresh_model_menu();
  agent_state_.rebuild_thread_list();
  threads_.mirror_turns_to_comments();
  // 8.
  if (requests_taken || events_taken || connection_changed) request_redraw();
}

// The closure captures a copy of the queue handle and not `this`, so calling it on another thread
// does not touch the pump.
std::function<void()> AgentPump::loop_wake() const {
  if (!proxy_) return {};
  auto queue = proxy_->queue_;
  return [queue] { queue->wake(); };
}

// Compares the two ids only, so a request or event from before an edit still belongs to the
// project. Merging an edit asks for more, the whole version being equal.
bool AgentPump::same_project(const protocol::ProjectVersion& version) const {
  return version.session == context_.session.project_id() && version.document == context_.session.document().id();
}

// Must run before the drains, so that they work on the lists of the current project. Returns false
// and changes nothing while session and document stay the same.
bool AgentPump::note_project_change(AgentPanel& panel) {
  const std::pair<base::Uuid, domain::DocumentId> current{context_.session.project_id(), context_.session.document().id()};
  if (panel.seen_project == current) return false;
  // Cancelling reads the ids from `turns`, so it has to come before the clear. Events those turns
  // still send are dropped by the project check.
  for (const AgentTurnRecord& record : panel.turns) {
    if (record.status.kind == TurnStatus::Kind::Running) panel.port->cancel(record.id);
  }
  panel.undo_group.reset();
  panel.turns.clear();
  panel.snapshots.clear();
  panel.threads = list_agent_threads(context_.session.document());
  panel.thread_ids.clear();
  for (const AgentTurnRecord& record : panel.threads) panel.thread_ids.push_back(record.id);
  panel.codex_failed = false;
  panel.composer_deadline.reset();
  // Prompts already queued for the new project stay.
  agent_state_.drop_queued_if([&](const QueuedPrompt& prompt) { return !same_project(prompt.project); });
  panel.seen_project = current;
  return true;
}

// ------------------------------------------------------------ the events

bool AgentPump::apply_agent_events(AgentPanel& panel) {
  // Takes the whole batch at once. Events of another project or an unknown turn are skipped, but
  // they still count for the result, so they too lead to a redraw.
  std::vector<AgentEvent> events = panel.port->take_events();
  for (AgentEvent& event : events) {
    if (auto* turn = std::get_if<AgentEvent::Turn>(&event.kind)) {
      if (!same_project(turn->project)) continue;
      if (AgentTurnRecord* record = find_turn(panel, turn->id)) apply_turn_event(panel, *record, turn->event);
    } else if (auto* approval = std::get_if<AgentEvent::Approval>(&event.kind)) {
      if (!same_project(approval->project)) continue;
      AgentTurnRecord* record = find_turn(panel, approval->turn);
      if (record == nullptr) continue;
      record->approvals.push_back(protocol::AgentApproval{std::move(approval->id), std::move(approval->tool),
                                                          std::string(kApprovalReason), std::string(kApprovalWaiting)});
      agent_state_.set_thread_open(true);
    } else if (auto* resolved = std::get_if<AgentEvent::ApprovalResolved>(&event.kind)) {
      // A timeout wins over `allowed`, whatever that flag holds.
      const std::string_view state = resolved->timed_out ? kApprovalTimedOut
                                     : resolved->allowed ? kApprovalAllowed
                                                         : kApprovalDenied;
      // The approval is searched by id over all turns. Only a waiting entry changes, so one that
      // `end_turn` has denied is not reopened by a late answer.
      for (AgentTurnRecord& record : panel.turns) {
        for (auto& entry : record.approvals) {
          if (entry.id == resolved->id && entry.state == kApprovalWaiting) entry.state = std::string(state);
        }
      }
    } else if (auto* saved = std::get_if<AgentEvent::KeySaved>(&event.kind)) {
      host_.key_saved(saved->error);
    }
  }
  return !events.empty();
}

void AgentPump::apply_turn_event(AgentPanel& panel, AgentTurnRecord& record, const TurnEvent& event) {
  // Pieces of text join the last line: "hel" and "lo" give "hello". A new line starts only when
  // there is none yet or the last one reports a tool call.
  auto append_text = [&record](const std::string& text) {
    if (record.lines.empty() || is_activity_line(record.lines.back())) record.lines.emplace_back();
    record.lines.back() += text;
  };
  std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, TurnEvent::TextDelta> || std::is_same_v<Kind, TurnEvent::ReasoningDelta>) {
          append_text(kind.text);
        } else if constexpr (std::is_same_v<Kind, TurnEvent::ToolCallReady>) {
          record.lines.push_back(fmt::format("Agent did: {}", kind.call.name));
        } else if constexpr (std::is_same_v<Kind, TurnEvent::ToolResult>) {
          // The lines up to the latest tool result are the point a `Retry` goes back to.
          panel.snapshots.insert_or_assign(record.id, record.lines);
        } else if constexpr (std::is_same_v<Kind, TurnEvent::Retry>) {
          auto snapshot = panel.snapshots.find(record.id);
          // Text streamed since the snapshot is dropped, so the repeated attempt does not show it
          // twice. Before any tool result there is no snapshot and the record starts empty.
          record.lines = snapshot == panel.snapshots.end() ? std::vector<std::string>{} : snapshot->second;
        } else if constexpr (std::is_same_v<Kind, TurnEvent::Error>) {
          record.status = TurnStatus::failed(kind.text);
        } else if constexpr (std::is_same_v<Kind, TurnEvent::Finished>) {
          // The turn is over, so a later edit starts its own undo step.
          panel.undo_group.reset();
          end_turn(record, kind.outcome);
          auto queued = std::ranges::find_if(
              agent_state_.prompt_queue(), [&](const QueuedPrompt& prompt) { return native_turn_id(prompt.turn) == record.id; });
          // A turn without a queued prompt leaves the composer alone.
          if (queued == agent_state_.prompt_queue().end()) return;
          // Worked out before `drop_queued`, which ends the use of `queued`. The field is cleared
          // only if the turn is done, was no thread reply and the text still equals its prompt, so
          // words typed meanwhile are kept.
          const bool clear = record.status.kind == TurnStatus::Kind::Done && !queued->thread_reply &&
                             agent_state_.composer().omnibar_text == queued->prompt;
          agent_state_.drop_queued(static_cast<std::size_t>(queued - agent_state_.prompt_queue().begin()));
          if (!clear) return;
          omnibar_.clear();
        }
      },
      event.kind);
}

// ------------------------------------------------------------ the poll

void AgentPump::poll_agent(Instant now) {
  // Waiting requests and events are handled before deadlines are checked.
  pump_agent();
  agent_state_.expire_deadlines(now);
  // The back end's answers are taken here, never waited for.
  agent_state_.poll_backend();
}

}  // namespace florn::renderer::window
