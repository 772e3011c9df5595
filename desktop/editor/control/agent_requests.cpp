// The agent requests' window side: the back end's endpoint and its lease,
// the model request (at most one in flight; a choice made meanwhile waits),
// the effort kept in step with the back end, turn cancellation, the
// omnibar's poll and the end of a turn. The HTTP exchanges run on the
// "florn-models" threads (backend_threads.hpp); answers are taken without
// waiting. The bearer token never reaches a log.

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "editor/control/backend_threads.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {
namespace {

constexpr auto kLease = std::chrono::seconds(3);
// The least pause after an outcome before the effort is asked again.
constexpr auto kResyncPause = std::chrono::milliseconds(250);
constexpr std::array<std::string_view, 5> kEffortWords{"low", "medium", "high", "xhigh", "max"};
// The provider the in-process agent serves; its choices never reach the
// back end.
constexpr std::string_view kNativeProvider = "anthropic";

std::uint8_t effort_level(std::string_view word) {
  for (std::size_t i = 0; i < kEffortWords.size(); ++i) {
    if (kEffortWords[i] == word) return static_cast<std::uint8_t>(i);
  }
  return 2;
}

// The window's model list takes the back end's models after the in-process
// agent's: its own provider stays out (the agent port's catalogue stands in
// its place), the others keep the registry's order, availability and
// selection.
void take_backend_models(std::vector<protocol::AgentModel>& list, const std::vector<protocol::AgentModel>& backend) {
  std::erase_if(list, [](const protocol::AgentModel& m) { return m.provider_id != kNativeProvider; });
  for (const protocol::AgentModel& model : backend) {
    if (model.provider_id != kNativeProvider) list.push_back(model);
  }
}

AgentTurnState turn_state(std::string_view outcome) {
  if (outcome == "done") return AgentTurnState::Done;
  if (outcome == "stopped") return AgentTurnState::Stopped;
  if (outcome == "failed") return AgentTurnState::Failed;
  return AgentTurnState::Running;
}

std::uint8_t approval_state(std::string_view word) {
  if (word == "pending") return 0;
  if (word == "allow") return 1;
  if (word == "always") return 3;
  if (word == "timed_out") return 4;
  return 2;
}

BackendTurnRecord turn_record(protocol::AgentHistoryTurn turn) {
  BackendTurnRecord record;
  record.id = std::move(turn.id);
  record.title = turn.agent ? fmt::format("{} · {}", *turn.agent, turn.prompt) : std::move(turn.prompt);
  if (turn.context) {
    for (auto& node : turn.context->nodes) record.context.push_back(std::move(node.name));
  }
  record.lines = std::move(turn.lines);
  if (turn.result) record.lines.push_back(std::move(*turn.result));
  for (auto& approval : turn.approvals) {
    record.approvals.push_back(BackendTurnRecord::Approval{std::move(approval.id), std::move(approval.tool),
                                                           std::move(approval.reason), approval_state(approval.state)});
  }
  record.status = turn_state(turn.outcome);
  if (record.status == AgentTurnState::Failed) record.failure = turn.failure.value_or("Agent turn failed");
  return record;
}

// The conversation band's record of a back-end turn.
AgentTurnRecord band_record(const BackendTurnRecord& turn) {
  constexpr std::array<std::string_view, 5> kWords = {kApprovalWaiting, kApprovalAllowed, kApprovalDenied,
                                                      kApprovalAlways, kApprovalTimedOut};
  AgentTurnRecord record;
  for (const BackendTurnRecord::Approval& approval : turn.approvals) {
    record.approvals.push_back(protocol::AgentApproval{approval.id, approval.tool, approval.reason,
                                                       std::string(kWords[std::min<std::size_t>(approval.state, 4)])});
  }
  record.id = turn.id;
  record.title = turn.title;
  record.context = turn.context;
  record.lines = turn.lines;
  switch (turn.status) {
    case AgentTurnState::Running: record.status = TurnStatus::running(); break;
    case AgentTurnState::Done: record.status = TurnStatus::done(); break;
    case AgentTurnState::Stopped: record.status = TurnStatus::stopped(); break;
    case AgentTurnState::Failed: record.status = TurnStatus::failed(turn.failure); break;
  }
  return record;
}

}  // namespace

// ---------------------------------------------------------------- endpoint

Instant EditorWindow::window_now() const { return pinned_now_.value_or(std::chrono::steady_clock::now()); }

void EditorWindow::set_onboarding_endpoint(std::uint16_t port, std::string token) {
  const Instant expires = window_now() + kLease;
  if (backend_reachable() && backend_endpoint_->port == port && backend_endpoint_->token == token) {
    backend_endpoint_->expires = expires;
    request_redraw();
    return;
  }
  backend_endpoint_ = BackendEndpoint{port, std::move(token), expires};
  if (onboarding_band_) {
    close_onboarding_form(*onboarding_band_);
    setup_request_.reset();
    install_default_onboarding_model();
  }
  start_agent_setup(std::nullopt);
  request_redraw();
}

bool EditorWindow::backend_reachable() const { return backend_endpoint_ && window_now() < backend_endpoint_->expires; }

std::string_view EditorWindow::agent_effort_word() const { return kEffortWords[agent_effort_]; }

std::string EditorWindow::first_recent_project_path() const {
  const std::shared_ptr<const application::welcome::WelcomeAccess>& access =
      welcome_access_ ? welcome_access_->access : recents_access_;
  if (!access) return {};
  auto recents = access->recents();
  if (!recents || recents->empty()) return {};
  return recents->front().path.string();
}

workers::ModelsRequest EditorWindow::models_request(base::Sender<std::optional<workers::ModelsResult>> result) const {
  workers::ModelsRequest request{std::move(result)};
  if (proxy_) {
    auto queue = proxy_->queue_;
    request.redraw = [queue] { queue->wake(); };
  }
  request.port = backend_endpoint_->port;
  request.token = backend_endpoint_->token;
  request.scene = document_.id().uuid();
  request.other = project_id_;
  request.request_key = std::string(agent_effort_word());
  request.workspace = first_recent_project_path();
  return request;
}

// ------------------------------------------------------------ model request

void EditorWindow::send_model_settings(std::optional<workers::ModelChoice> choice) {
  // The menu shows a choice at once; the in-process agent takes a choice of
  // its own provider, which never reaches the back end.
  const bool native = refresh_model_menu(choice);
  if (choice && (native || choice->provider_id == kNativeProvider)) return;
  if (model_request_) {
    if (choice) pending_model_choice_ = std::move(choice);
    return;
  }
  if (!backend_reachable()) return;
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  if (!accepted_registry_.effort.empty() && accepted_registry_.effort != agent_effort_word()) {
    request.effort = std::string(agent_effort_word());
  }
  request.model_choice = std::move(choice);
  // A thread that cannot start drops its sender: the closed channel then
  // reads as a failure.
  (void)workers::spawn_models_thread(std::move(request));
  model_request_ = std::move(receiver);
}

void EditorWindow::poll_agent_backend() {
  if (model_request_) {
    auto answer = model_request_->try_recv();
    if (answer || answer.error() != base::RecvError::Empty) {
      model_request_.reset();
      take_models_outcome(answer ? std::move(*answer) : std::nullopt);
    }
  }
  // Before the first outcome the accepted effort is empty, so this is also
  // what fetches the registry once an endpoint is live. An outcome of any
  // kind holds the next request back for a while.
  if (accepted_registry_.effort == agent_effort_word()) return;
  if (last_backend_result_ && window_now() - *last_backend_result_ < kResyncPause) return;
  send_model_settings(std::nullopt);
}

void EditorWindow::take_models_outcome(std::optional<workers::ModelsResult> outcome) {
  std::optional<workers::ModelChoice> parked = std::exchange(pending_model_choice_, std::nullopt);
  if (!outcome) {
    for (auto& model : accepted_registry_.models) model.available = false;
    last_backend_result_ = window_now();
    // Their rows now read "not connected" and none of them can take a run.
    take_backend_models(bands_.agent_ui().models, accepted_registry_.models);
    refresh_model_menu();
  } else {
    // An answer for another session or document is dropped.
    const auto& echoed = outcome->registry.echoed_ids;
    if (echoed && echoed->first == document_.id().uuid() && echoed->second == project_id_) {
      apply_models_result(std::move(*outcome));
    }
  }
  if (parked) send_model_settings(std::move(parked));
}

void EditorWindow::apply_models_result(workers::ModelsResult result) {
  agent_turns_.clear();
  for (auto& turn : result.registry.history.turns) agent_turns_.push_back(turn_record(std::move(turn)));
  // A level the person chose meanwhile is kept.
  if (result.registry.request_key == agent_effort_word()) agent_effort_ = effort_level(result.registry.effort);
  accepted_registry_ = std::move(result.registry);
  bands_.agent_ui().skills = accepted_registry_.skills;
  // The threads step below rebuilds the model menu from this list.
  take_backend_models(bands_.agent_ui().models, accepted_registry_.models);
  last_backend_result_ = window_now();
  // The back end's history is the conversation band's list; the threads
  // step takes it into the agent panel and the comment threads.
  std::vector<AgentTurnRecord> shown;
  shown.reserve(agent_turns_.size());
  for (const BackendTurnRecord& turn : agent_turns_) shown.push_back(band_record(turn));
  bands_.agent_ui().turns = std::move(shown);
  sync_agent_threads();
  update_agent_status_label();
  spdlog::info("agent back end taken in models={} skills={}", accepted_registry_.models.size(),
               accepted_registry_.skills.size());
}

void EditorWindow::refresh_agent_backend() {
  poll_agent_backend();
  update_agent_status_label();
}

void EditorWindow::set_agent_effort(std::uint8_t level) { agent_effort_ = std::min<std::uint8_t>(level, 4); }

void EditorWindow::cancel_agent_turn(const std::string& turn) {
  if (turn.starts_with("native-")) {
    if (agent_port_) agent_port_->cancel(turn);
    return;
  }
  if (agent_turn_state(turn) != AgentTurnState::Running || !backend_reachable()) return;
  // The outcome is never applied: the receiving end goes at once.
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  request.turn = turn;
  (void)workers::spawn_models_thread(std::move(request));
}

void EditorWindow::answer_agent_approval(const std::string& approval, workers::ApprovalAnswer answer) {
  if (approval.starts_with("native-approval-")) {
    if (agent_port_) {
      agent_port_->resolve_approval(approval, answer != workers::ApprovalAnswer::Deny,
                                    answer == workers::ApprovalAnswer::Always);
    }
    return;
  }
  const bool pending = std::ranges::any_of(agent_turns_, [&approval](const BackendTurnRecord& turn) {
    return turn.status == AgentTurnState::Running &&
           std::ranges::any_of(turn.approvals, [&approval](const auto& a) { return a.id == approval && a.state == 0; });
  });
  if (!pending || !backend_reachable()) return;
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  request.approval = workers::ApprovalReply{approval, answer};
  (void)workers::spawn_models_thread(std::move(request));
}

void EditorWindow::update_agent_status_label() {
  std::string_view name = "Agent";
  if (accepted_registry_.active_provider_id) {
    const std::string& provider = *accepted_registry_.active_provider_id;
    if (provider == "codex") {
      name = "Codex";
    } else if (provider == "anthropic") {
      name = "Opus 5.5";
      for (const auto& model : accepted_registry_.models) {
        if (model.provider_id == provider && model.selected && model.model_id == "claude-sonnet-5-5") name = "Sonnet 5.5";
      }
    }
  }
  const bool running = std::ranges::any_of(agent_turns_, [](const auto& t) { return t.status == AgentTurnState::Running; });
  if (running) {
    agent_.status = fmt::format("{} · Running", name);
    return;
  }
  if (agent_turns_.empty()) return;
  switch (agent_turns_.back().status) {
    case AgentTurnState::Stopped:
      agent_.status = std::string(name);
      return;
    case AgentTurnState::Failed:
      if (agent_.status.ends_with(" · Running")) agent_.status = fmt::format("{} · Failed", name);
      return;
    case AgentTurnState::Done:
      if (agent_.status.ends_with(" · Running")) agent_.status = fmt::format("{} · Done", name);
      return;
    case AgentTurnState::Running:
      return;
  }
  std::unreachable();
}

// ------------------------------------------------------------- the omnibar

std::optional<AgentTurnState> EditorWindow::agent_turn_state(std::string_view turn) const {
  for (const auto& record : agent_turns_) {
    if (record.id == turn) return record.status;
  }
  return std::nullopt;
}

}  // namespace florn::renderer::window
