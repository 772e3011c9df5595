// The outside agent's polling ("agentpoll"): while the built-in agent owns
// the omnibar only "codex" runs are handed out; otherwise the polling agent
// becomes the composer agent, its label table and liveness follow its
// polls, and each poll hands out the next queued run with its context
// resolved against the document as it is now.

#include <algorithm>
#include <chrono>

#include "base/text/format.hpp"
#include "domain/scene/frame.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"

namespace florn::renderer::window {

namespace {

constexpr auto kLiveness = std::chrono::seconds(3);

// The run handed to the polling agent; it stays queued, started.
protocol::Reply::AgentPrompt hand_out(const QueuedPrompt& queued, std::string workspace) {
  protocol::Reply::AgentPrompt prompt;
  prompt.number = queued.turn;
  prompt.prompt = queued.prompt;
  prompt.second = std::move(workspace);
  // The control line's selection names at least one node, so a context of
  // a scene alone (a reply in a free comment) goes out as none: a client
  // could not read the line otherwise, and the run would be lost.
  if (queued.context && !queued.context->nodes.empty()) prompt.selection = queued.context;
  prompt.skill = queued.skill;
  prompt.run = queued.run;
  return prompt;
}

}  // namespace

protocol::ResolvedAgentContext AgentPump::resolve_agent_context(const AgentContext& context) const {
  protocol::ResolvedAgentContext resolved;
  const domain::Scene* scene = context_.session.document().scene(context.scene);
  resolved.scene_exists = scene != nullptr;
  resolved.scene_open = scene != nullptr && context_.session.open_scene() == context.scene;
  std::vector<domain::NodeId> frames;
  for (const auto& entry : context.nodes) {
    const domain::Node* node = scene != nullptr ? scene->node(entry.first) : nullptr;
    resolved.nodes.push_back(protocol::ResolvedAgentNode{
        entry.first, node != nullptr ? std::optional(node->name) : std::nullopt, node == nullptr});
    if (node != nullptr && node->data.get_if<domain::Frame>() != nullptr) frames.push_back(entry.first);
  }
  if (scene == nullptr) return resolved;
  // Prompt and context notes whose frame (the frame they lie in, else the
  // top-level frame under them) is a context frame; comments are
  // conversations, not context.
  for (const auto& entry : scene->nodes()) {
    const auto* note = entry.node->data.get_if<domain::Note>();
    if (note == nullptr || note->kind == domain::NoteKind::Comment) continue;
    const std::optional<domain::NodeId> frame = scene_draw::note_target(*scene, entry.node->id);
    if (!frame || std::ranges::find(frames, *frame) == frames.end()) continue;
    resolved.notes.push_back(protocol::AgentContextNote{*frame, entry.node->id, note->kind, note->text});
  }
  // The thread so far of a comment reply with this same context.
  for (const QueuedPrompt& queued : agent_state_.prompt_queue()) {
    if (!queued.thread_reply || !queued.thread_target || queued.context != context) continue;
    const domain::Scene* home = context_.session.document().scene(queued.thread_target->first);
    const domain::Node* node = home != nullptr ? home->node(queued.thread_target->second) : nullptr;
    const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
    if (note == nullptr || note->kind != domain::NoteKind::Comment || note->thread.size() < 2) continue;
    std::string text = comment_thread_so_far(*note);
    const domain::NodeId frame = note->target && note->target->node ? *note->target->node : node->id;
    resolved.notes.push_back(protocol::AgentContextNote{frame, node->id, domain::NoteKind::Context, std::move(text)});
    break;
  }
  return resolved;
}

protocol::Reply AgentPump::answer_agent_poll(const std::string& agent, bool connected) {
  const auto now = context_.clock.now();
  // 1. The built-in agent owns the omnibar.
  if (agent_state_.panel() && agent_state_.panel()->selected_native) {
    if (agent != "codex") return protocol::Reply::refused("Native agent owns this composer");
    poll_agent(now);
    agent_state_.set_composer_deadline(connected ? now + kLiveness : now);
    if (!connected) return protocol::Reply::refused("codex is not connected");
    auto next = std::ranges::find_if(agent_state_.prompt_queue(), [](const QueuedPrompt& q) {
      return !q.started && q.run && q.run->provider == "codex";
    });
    if (next == agent_state_.prompt_queue().end()) return protocol::Reply{protocol::Reply::AgentPrompt{}};
    agent_state_.start_queued(static_cast<std::size_t>(next - agent_state_.prompt_queue().begin()));
    protocol::Reply::AgentPrompt prompt = hand_out(*next, first_recent_project_path());
    if (next->context) prompt.resolved = resolve_agent_context(*next->context);
    return protocol::Reply{std::move(prompt)};
  }
  // 2.
  if (agent_state_.panel() && agent == "anthropic") return protocol::Reply::refused("Claude runs in the app");
  // 3. The polling agent is the composer agent.
  poll_agent(now);
  const bool was_connected = agent_state_.composer().connected;
  const std::string was_label = agent_state_.composer().status;
  ComposerLabels table = ComposerLabels::agent();
  if (agent == "anthropic") {
    const auto& models = bands_.agent_ui().models;
    auto selected = std::ranges::find_if(models, [&](const protocol::AgentModel& m) {
      return m.selected && m.provider_id == agent;
    });
    table = selected != models.end() && selected->model_id == "claude-sonnet-5-5" ? ComposerLabels::sonnet()
                                                                                   : ComposerLabels::opus();
  } else if (agent == "codex") {
    table = ComposerLabels::codex();
  }
  std::uint8_t index = ComposerLabels::Offline;
  for (std::uint8_t i = 0; i < ComposerLabels::Offline; ++i) {
    if (agent_state_.composer().status == agent_state_.composer().labels.texts[i]) {
      index = i;
      break;
    }
  }
  if (agent_state_.prompt_queue().empty()) {
    agent_state_.set_composer_agent(agent, table);
    agent_state_.set_composer_status(table.texts[index]);
  }
  agent_state_.set_composer_connected(connected);
  agent_state_.set_composer_liveness(now + kLiveness);
  if (connected && agent_state_.composer().status == agent_state_.composer().labels[ComposerLabels::Offline]) {
    agent_state_.set_composer_label(ComposerLabels::Name);
  }
  if (!connected) {
    agent_state_.clear_prompt_queue();
    agent_state_.set_composer_label(ComposerLabels::Offline);
  }
  protocol::Reply::AgentPrompt prompt;
  auto next = std::ranges::find_if(agent_state_.prompt_queue(), [](const QueuedPrompt& q) { return !q.started; });
  if (next != agent_state_.prompt_queue().end()) {
    agent_state_.start_queued(static_cast<std::size_t>(next - agent_state_.prompt_queue().begin()));
    prompt = hand_out(*next, first_recent_project_path());
    if (next->context) prompt.resolved = resolve_agent_context(*next->context);
  }
  if (was_connected != agent_state_.composer().connected || was_label != agent_state_.composer().status) request_redraw();
  if (!connected) return protocol::Reply::refused(fmt::format("{} is not connected", agent));
  return protocol::Reply{std::move(prompt)};
}

}  // namespace florn::renderer::window
