// Native agent runs: while a native model is selected, the pump keeps the
// composer's connection and label current and submits every unstarted run
// of the native route as a `NativeTurn` with its context, thread and scene
// summary texts. Also "agentfinish", by which an outside agent ends a run
// it took from the queue.

#include <algorithm>
#include <chrono>
#include <map>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/scene/note.hpp"
#include "protocol/json/agent_context.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/panels/omnibar_field.hpp"

namespace florn::renderer::window {

namespace {

// Indexed by the composer's effort setting. "unknown" has to stay last, because
// `start_native_runs` clamps larger values to the final entry: a setting of 7 becomes index 5.
constexpr std::array<std::string_view, 6> kNativeEffortWords{"low", "medium", "high", "xhigh", "max", "unknown"};

// The switch has no default, and a value outside these cases would reach `std::unreachable`, which
// is undefined behaviour. A new run mode therefore needs its word here.
std::string_view run_mode_word(protocol::AgentRunMode mode) {
  switch (mode) {
    case protocol::AgentRunMode::Side:
      return "side";
    case protocol::AgentRunMode::Split:
      return "split";
  }
  std::unreachable();
}

// A prompt without a run is never of this route, so `start_native_runs` takes it.
bool routes_to_codex(const QueuedPrompt& prompt) { return prompt.run && prompt.run->provider == "codex"; }

}  // namespace

// ------------------------------------------------------ composer state

bool AgentPump::update_composer(AgentPanel& panel) {
  // 1.
  const bool connected = panel.port->is_connected();
  // Compared before the new value is stored; the other way round the result would always be false.
  const bool changed = connected != agent_state_.composer().connected;
  agent_state_.set_composer_connected(connected);
  // 2.
  if (std::ranges::any_of(agent_state_.prompt_queue(), routes_to_codex)) {
    // The deadline is shown only while a prompt of that route is in the queue, started or not;
    // otherwise it is cleared.
    agent_state_.set_composer_liveness(panel.composer_deadline);
  } else {
    agent_state_.set_composer_liveness(std::nullopt);
  }
  // 3.
  agent_state_.set_composer_agent("anthropic", panel.selected_native == "claude-sonnet-5-5" ? ComposerLabels::sonnet()
                                                                                      : ComposerLabels::opus());
  // 4.
  auto label = [&]() -> ComposerLabels::Index {
    // The order decides: a waiting or started prompt outranks an earlier failure, and only with an
    // empty queue does the newest turn set the label. Older turns have no say.
    if (!agent_state_.prompt_queue().empty()) return ComposerLabels::Running;
    if (panel.codex_failed) return ComposerLabels::Failed;
    if (panel.turns.empty()) return connected ? ComposerLabels::Name : ComposerLabels::Offline;
    switch (panel.turns.back().status.kind) {
      case TurnStatus::Kind::Stopped:
        // A stopped turn reads the same as no turn at all.
        return connected ? ComposerLabels::Name : ComposerLabels::Offline;
      case TurnStatus::Kind::Running:
        return ComposerLabels::Running;
      case TurnStatus::Kind::Done:
        return ComposerLabels::Done;
      case TurnStatus::Kind::Failed:
        return ComposerLabels::Failed;
    }
    std::unreachable();
  };
  agent_state_.set_composer_label(label());
  return changed;
}

// ------------------------------------------------------------ the inputs

std::string comment_thread_so_far(const domain::Note& note) {
  std::string text = fmt::format("Comment #{} thread so far:\n", note.number);
  // Leaves out the last message, since `native_thread_text` puts the prompt after this text. With
  // three messages the first two are written. Comparing `i + 1` also keeps an empty thread from
  // wrapping the unsigned size.
  for (std::size_t i = 0; i + 1 < note.thread.size(); ++i) {
    const domain::CommentMessage& message = note.thread[i];
    if (i > 0) text += "\n\n";
    text += fmt::format("{}: {}\n{}", message.author, message.text, fmt::join(message.activity, "\n"));
  }
  return text;
}

std::string AgentPump::native_context_text(const QueuedPrompt& prompt) const {
  if (!prompt.context) return {};
  const AgentContext& context = *prompt.context;
  json::Writer out;
  out.begin_object();
  out.key("scene");
  out.string(fmt::format("{}", context.scene));
  out.key("nodes");
  out.begin_array();
  for (const auto& [id, name] : context.nodes) {
    out.begin_object();
    out.key("handle");
    out.string(fmt::format("{}", id));
    out.key("name");
    out.string(name);
    out.end_object();
  }
  out.end_array();
  out.key("resolved");
  // Already JSON text, so it goes in raw; `string` would turn the object into a quoted string.
  out.raw(protocol::agent_context_to_json(resolve_agent_context(context)));
  out.end_object();
  return out.take();
}

// None when the prompt belongs to no thread, or when its scene or note is gone by now; the run
// then starts with the bare prompt.
std::optional<std::string> AgentPump::native_thread_text(const QueuedPrompt& prompt) const {
  if (!prompt.thread_target) return std::nullopt;
  const domain::Scene* scene = context_.session.document().scene(prompt.thread_target->first);
  const domain::Node* node = scene != nullptr ? scene->node(prompt.thread_target->second) : nullptr;
  const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
  if (note == nullptr) return std::nullopt;
  std::string text = comment_thread_so_far(*note);
  text += "\n\n";
  text += prompt.prompt;
  return text;
}

// Describes the scene open at the moment of the call, which need not be the one in the prompt's
// context. With no scene the text is the JSON literal `null`, and the "run" key is absent for a
// prompt without a run.
std::string AgentPump::scene_summary_text(const std::optional<protocol::AgentRun>& run) const {
  const domain::Scene* scene = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  if (scene == nullptr) return "null";
  json::Writer out;
  out.begin_object();
  out.key("handle");
  out.string(fmt::format("{}", scene->id()));
  out.key("name");
  out.string(scene->name());
  out.key("nodes");
  out.unsigned_integer(scene->nodes().size());
  if (run) {
    out.key("run");
    out.begin_object();
    out.key("agent");
    out.unsigned_integer(run->agent);
    out.key("count");
    out.unsigned_integer(run->count);
    out.key("mode");
    out.string(run_mode_word(run->mode));
    out.end_object();
  }
  out.end_object();
  return out.take();
}

// ----------------------------------------------------------- the runs

void AgentPump::start_native_runs(AgentPanel& panel) {
  // Texts are prepared once, before any run starts.
  std::map<std::uint64_t, std::string> contexts;
  std::map<std::uint64_t, std::string> threads;
  for (const QueuedPrompt& prompt : agent_state_.prompt_queue()) {
    if (prompt.started) continue;
    // Keyed by turn number, not by place in the queue, so the loop below finds the text whatever
    // the position.
    contexts.emplace(prompt.turn, native_context_text(prompt));
    if (auto thread = native_thread_text(prompt)) threads.emplace(prompt.turn, std::move(*thread));
  }
  const std::string_view effort = kNativeEffortWords[std::min<std::size_t>(agent_state_.effort(), kNativeEffortWords.size() - 1)];
  // Refused runs are only noted here and dropped after the loop, because removing one midway would
  // shift the positions still to be visited.
  std::vector<std::uint64_t> failed;
  for (std::size_t position = 0; position < agent_state_.prompt_queue().size(); ++position) {
    const QueuedPrompt& prompt = agent_state_.prompt_queue()[position];
    if (prompt.started || routes_to_codex(prompt)) continue;
    // The started mark is what makes the check above skip this prompt on the next pass, so a run
    // is not submitted twice.
    agent_state_.start_queued(position);
    NativeTurn turn;
    turn.id = native_turn_id(prompt.turn);
    auto thread = threads.find(prompt.turn);
    turn.input.text = thread != threads.end() ? thread->second : prompt.prompt;
    auto context = contexts.find(prompt.turn);
    if (context != contexts.end()) turn.input.selection = context->second;
    turn.input.scene_summary = scene_summary_text(prompt.run);
    turn.model = prompt.run ? prompt.run->model : panel.selected_native.value_or("");
    // Runs with the same agent number share a conversation: agent 2 always continues "agent-2",
    // while prompts without a run share "main".
    turn.conversation = prompt.run ? fmt::format("agent-{}", prompt.run->agent) : std::string("main");
    turn.effort = std::string(effort);
    turn.project = prompt.project;
    auto submitted = panel.port->submit(turn);

    AgentTurnRecord record;
    record.id = turn.id;
    record.title = prompt.run ? fmt::format("Agent {} · {}", prompt.run->agent, prompt.prompt) : prompt.prompt;
    if (prompt.context) {
      for (const auto& entry : prompt.context->nodes) record.context.push_back(entry.second);
    }
    // A refused run still gets a record, carrying the error. Once it is dropped and the queue is
    // empty, this last turn is what lets `update_composer` show the failure.
    record.status = submitted ? TurnStatus::running() : TurnStatus::failed(submitted.error());
    if (!submitted) failed.push_back(prompt.turn);
    panel.thread_ids.push_back(turn.id);
    panel.turns.push_back(std::move(record));
  }
  agent_state_.drop_queued_if([&](const QueuedPrompt& p) { return std::ranges::find(failed, p.turn) != failed.end(); });
}

// --------------------------------------------------------- "agentfinish"

protocol::Reply AgentPump::finish_agent_run(std::uint64_t turn, bool success) {
  // Comes before the lookup, so that any change the poll makes to the queue cannot leave `found`
  // pointing at an old entry.
  poll_agent(context_.clock.now());
  // A prompt that is queued but not started is refused like an unknown turn, and so is a second
  // finish of the same turn, whose entry is gone.
  auto found = std::ranges::find_if(agent_state_.prompt_queue(), [&](const QueuedPrompt& p) { return p.turn == turn && p.started; });
  if (found == agent_state_.prompt_queue().end()) return protocol::Reply::refused("agent turn is stale");
  // This and `clear` are worked out before the drop, after which the size has changed and `found`
  // may no longer be used.
  const bool only = agent_state_.prompt_queue().size() == 1;
  // The field is emptied only if it still holds exactly this prompt, so text typed since then
  // stays. A thread reply leaves it alone.
  const bool clear = success && !found->thread_reply && agent_state_.composer().omnibar_text == found->prompt;
  agent_state_.drop_queued(static_cast<std::size_t>(found - agent_state_.prompt_queue().begin()));
  if (clear) {
    omnibar_.clear();
  }
  if (success) {
    agent_state_.set_composer_label(agent_state_.prompt_queue().empty() ? ComposerLabels::Done : ComposerLabels::Running);
  } else {
    // A failure shows only if this was the sole entry; with two queued, the label stays on running
    // for the other one.
    agent_state_.set_composer_label(only ? ComposerLabels::Failed : ComposerLabels::Running);
  }
  request_redraw();
  return protocol::Reply{protocol::Reply::Ok{}};
}

}  // namespace florn::renderer::window
