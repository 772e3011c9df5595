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

#include <spdlog/spdlog.h>

#include "editor/control/backend_threads.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {
namespace {

constexpr auto kLease = std::chrono::seconds(3);
constexpr auto kFailureQuiet = std::chrono::milliseconds(250);
constexpr std::array<std::string_view, 5> kEffortWords{"low", "medium", "high", "xhigh", "max"};

std::uint8_t effort_level(std::string_view word) {
  for (std::size_t i = 0; i < kEffortWords.size(); ++i) {
    if (kEffortWords[i] == word) return static_cast<std::uint8_t>(i);
  }
  return 2;
}

AgentTurnState turn_state(std::string_view outcome) {
  if (outcome == "done") return AgentTurnState::Done;
  if (outcome == "stopped") return AgentTurnState::Stopped;
  if (outcome == "failed") return AgentTurnState::Failed;
  return AgentTurnState::Running;
}

// 1 to 20 ASCII digits.
bool backend_turn_id(std::string_view id) {
  return !id.empty() && id.size() <= 20 && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ---------------------------------------------------------------- endpoint

void EditorWindow::set_onboarding_endpoint(std::uint16_t port, std::string token) {
  backend_endpoint_ = BackendEndpoint{port, std::move(token), std::chrono::steady_clock::now() + kLease};
}

bool EditorWindow::backend_reachable() const {
  return backend_endpoint_ && std::chrono::steady_clock::now() < backend_endpoint_->lease_end;
}

std::string_view EditorWindow::agent_effort_word() const { return kEffortWords[agent_effort_]; }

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
  if (welcome_access_ && welcome_access_->access) {
    auto recents = welcome_access_->access->recents();
    if (recents && !recents->empty()) request.workspace = recents->front().path.string();
  }
  return request;
}

// ------------------------------------------------------------ model request

void EditorWindow::send_model_settings(std::optional<workers::ModelChoice> choice) {
  if (model_request_) {
    if (choice) pending_model_choice_ = std::move(choice);
    return;
  }
  if (!backend_reachable()) return;
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  if (stored_registry_ && !stored_registry_->effort.empty() && stored_registry_->effort != agent_effort_word()) {
    request.effort = std::string(agent_effort_word());
  }
  request.model_choice = std::move(choice);
  if (!workers::spawn_models_thread(std::move(request))) return;
  model_request_ = std::move(receiver);
}

bool EditorWindow::model_request_failed_lately() const {
  return last_model_failure_ && std::chrono::steady_clock::now() - *last_model_failure_ < kFailureQuiet;
}

void EditorWindow::poll_agent_backend() {
  if (model_request_) {
    auto answer = model_request_->try_recv();
    if (!answer && answer.error() == base::RecvError::Empty) return sync_agent_effort();
    model_request_.reset();
    std::optional<workers::ModelChoice> pending = std::exchange(pending_model_choice_, std::nullopt);
    const bool failed = !answer || !answer->has_value();
    if (failed) {
      last_model_failure_ = std::chrono::steady_clock::now();
    } else {
      apply_models_result(std::move(**answer));
    }
    if (pending) send_model_settings(std::move(pending));
  }
  sync_agent_effort();
}

void EditorWindow::apply_models_result(workers::ModelsResult result) {
  // An answer for another project or document is dropped.
  const auto echoed = result.registry.echoed_ids;
  if (!echoed || echoed->first != document_.id().uuid() || echoed->second != project_id_) return;
  agent_turns_.clear();
  for (const auto& turn : result.turns) agent_turns_.emplace_back(turn.id, turn_state(turn.outcome));
  // A level the person chose meanwhile is kept.
  if (result.registry.request_key == agent_effort_word()) agent_effort_ = effort_level(result.registry.effort);
  stored_registry_ = std::move(result.registry);
  update_agent_status_label();
}

void EditorWindow::sync_agent_effort() {
  if (!stored_registry_ || stored_registry_->effort == agent_effort_word()) return;
  if (model_request_failed_lately()) return;
  send_model_settings(std::nullopt);
}

void EditorWindow::refresh_agent_backend() {
  poll_agent_backend();
  update_agent_status_label();
  if (!model_request_failed_lately()) send_model_settings(std::nullopt);
}

void EditorWindow::set_agent_effort(std::uint8_t level) { agent_effort_ = std::min<std::uint8_t>(level, 4); }

void EditorWindow::cancel_agent_turn(const std::string& turn) {
  // The in-process agent's turns never reach the back end.
  if (turn.starts_with("native-")) return;
  if (agent_turn_state(turn) != AgentTurnState::Running) return;
  if (!backend_reachable() || !backend_turn_id(turn)) return;
  // The answer is never applied: the receiving end goes at once.
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  request.turn = turn;
  (void)workers::spawn_models_thread(std::move(request));
}

void EditorWindow::update_agent_status_label() {
  std::string_view name = "Agent";
  if (stored_registry_ && stored_registry_->active_provider_id) {
    const std::string& provider = *stored_registry_->active_provider_id;
    if (provider == "codex") {
      name = "Codex";
    } else if (provider == "anthropic") {
      name = "Opus 5.5";
      for (const auto& model : stored_registry_->models) {
        if (model.provider_id == provider && model.selected && model.model_id == "claude-sonnet-5-5") name = "Sonnet 5.5";
      }
    }
  }
  const bool running = std::ranges::any_of(agent_turns_, [](const auto& t) { return t.second == AgentTurnState::Running; });
  if (running) {
    agent_.status = fmt::format("{} · Running", name);
    return;
  }
  if (agent_turns_.empty()) return;
  switch (agent_turns_.back().second) {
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

protocol::Reply EditorWindow::agent_poll(const std::string& agent, bool resolved) {
  (void)agent;
  (void)resolved;
  // No prompt waits: number 0 and an empty text.
  return protocol::Reply{protocol::Reply::AgentPrompt{}};
}

protocol::Reply EditorWindow::finish_agent_turn(std::uint64_t turn, bool flag) {
  (void)turn;
  (void)flag;
  if (!agent_.turn_running) return protocol::Reply::refused("agent turn is stale");
  agent_.turn_running = false;
  request_redraw();
  return protocol::Reply{protocol::Reply::Ok{}};
}

std::optional<AgentTurnState> EditorWindow::agent_turn_state(std::string_view turn) const {
  for (const auto& [id, state] : agent_turns_) {
    if (id == turn) return state;
  }
  return std::nullopt;
}

}  // namespace florn::renderer::window
