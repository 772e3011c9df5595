// `AgentState`: the composer's deadlines, the conversation threads (listed
// from the document's comment threads, rebuilt for the band, mirrored into
// the bound comment threads past the undo history, re-keyed once an outside
// agent's turn shows up), the model list merged from the port's catalogue
// and the back end's registry, the back end's endpoint lease and its one
// awaited models job, and the onboarding screen's rows and setup job. The
// HTTP exchanges run on the "florn-models" and "florn-setup" threads
// (backend_threads.hpp); answers are taken without waiting. The bearer
// token and a typed key never reach a log.

#include "editor/agent/agent_state.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace {

namespace onboarding = ui::onboarding;

// An endpoint is good for this long after the last `set_onboarding_endpoint` that named it.
// Announcing the same one again before then moves the end; otherwise `pump_onboarding` drops it.
constexpr auto kLease = std::chrono::seconds(3);
// The least pause after an outcome before the effort is asked again.
constexpr auto kResyncPause = std::chrono::milliseconds(250);
// The position is the level: `effort_` is an index into this table, so the order is the scale. A
// change in its length must go with the clamp to 4 in `set_effort`, and a change in order moves
// the fallback in `effort_level`.
constexpr std::array<std::string_view, 5> kEffortWords{"low", "medium", "high", "xhigh", "max"};
// The provider the in-process agent serves; its choices never reach the
// back end.
constexpr std::string_view kNativeProvider = "anthropic";

// Both marks are stored in the document's comments: `compose_message` appends them and
// `status_of_reply` reads a turn's outcome back out of them. With different wording, replies
// already stored would list as done.
constexpr std::string_view kFailedMark = "\nFailed: ";
constexpr std::string_view kStoppedMark = "\nStopped";

// The row standing for the in-process agent's own provider.
constexpr std::uint64_t kNativeProviderRow = 10000;
constexpr std::string_view kNativeProviderName = "Anthropic";
constexpr std::string_view kKeyRefused = "AgentApiKeyRefused: the key could not be saved. ";

// The reverse of `effort_word`. A word outside the table gives 2, which is "high", so the result
// is in range for `kEffortWords` whatever the back end sends.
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
std::vector<protocol::AgentModel> take_backend_models(std::vector<protocol::AgentModel> list,
                                                     const std::vector<protocol::AgentModel>& backend) {
  // The earlier back end rows go first, so taking a list twice does not double them. With the list
  // [anthropic A, codex X] and the back end's [anthropic B, codex Y], the result is [A, Y]: the
  // native row stays in front and B is left out.
  std::erase_if(list, [](const protocol::AgentModel& m) { return m.provider_id != kNativeProvider; });
  for (const protocol::AgentModel& model : backend) {
    if (model.provider_id != kNativeProvider) list.push_back(model);
  }
  return list;
}

// Any other word, the empty one included, counts as Running, so such a turn can still be cancelled
// and keeps the composer's "Running" label up.
AgentTurnState turn_state_of(std::string_view outcome) {
  if (outcome == "done") return AgentTurnState::Done;
  if (outcome == "stopped") return AgentTurnState::Stopped;
  if (outcome == "failed") return AgentTurnState::Failed;
  return AgentTurnState::Running;
}

// The numbers index `kWords` in `band_turn_record`, and 0 is what `answer_approval` looks for, so
// the three must change together. An unknown word gives 2, denied, and thus never shows as waiting
// for an answer.
std::uint8_t approval_state(std::string_view word) {
  if (word == "pending") return 0;
  if (word == "allow") return 1;
  if (word == "always") return 3;
  if (word == "timed_out") return 4;
  return 2;
}

// The outcome is not stored beside the text, so it is read from the marks. "Drew it\nFailed: no
// network" gives failed with "no network", "Drew it\nStopped" gives stopped, and text without a
// mark gives done. The last failure mark counts, as `compose_message` puts its own at the end.
TurnStatus status_of_reply(const std::string& text) {
  if (const auto at = text.rfind(kFailedMark); at != std::string::npos) {
    return TurnStatus::failed(text.substr(at + kFailedMark.size()));
  }
  if (text.ends_with(kStoppedMark)) return TurnStatus::stopped();
  return TurnStatus::done();
}

// Whether a listed turn answers the prompt a reply sent: a back end that
// names its agent titles the turn "{agent} · {prompt}", anything else by
// the prompt alone.
bool answers_prompt(std::string_view title, std::string_view prompt) {
  constexpr std::string_view kAgentSeparator = " · ";
  if (title == prompt) return true;
  // The first separator is taken, so a prompt that holds one itself still matches: "Codex · Add ·
  // remove" leaves "Add · remove" to compare.
  const std::size_t at = title.find(kAgentSeparator);
  return at != std::string_view::npos && title.substr(at + kAgentSeparator.size()) == prompt;
}

// Finds the reply to a turn, not the prompt: the person's own message carries the same turn id, so
// the author has to be tested too. A message without a turn never matches.
bool agent_message_of(const domain::CommentMessage& message, std::string_view turn) {
  return message.author != "person" && message.turn == turn;
}

// Writes a turn as one comment message: activity lines go to their own list, the others are joined
// in order, and the outcome follows as a mark. Lines "A" and "B" with the failure "x" become
// "A\nB\nFailed: x". Running and done add no mark. A change here needs the same change in
// `composes_to`, or `mirror_turns_to_comments` would rewrite the thread at each call.
domain::CommentMessage compose_message(const AgentTurnRecord& record, const AgentThreadBinding& binding) {
  domain::CommentMessage message;
  message.author = binding.author;
  // The time comes from the binding, not the clock, so it stays the same while the turn's lines
  // grow and an unchanged turn still compares equal.
  message.time = binding.time;
  message.turn = record.id;
  std::vector<std::string> text;
  for (const std::string& line : record.lines) {
    if (is_activity_line(line)) {
      message.activity.push_back(line);
    } else {
      text.push_back(line);
    }
  }
  message.text = fmt::format("{}", fmt::join(text, "\n"));
  if (record.status.kind == TurnStatus::Kind::Stopped) message.text += kStoppedMark;
  if (record.status.kind == TurnStatus::Kind::Failed) {
    message.text += kFailedMark;
    message.text += record.status.message;
  }
  return message;
}

// Whether `message` reads as `compose_message` would write it, without
// writing it: a pump over many unchanged turns allocates nothing.
bool composes_to(const domain::CommentMessage& message, const AgentTurnRecord& record,
                 const AgentThreadBinding& binding) {
  if (message.author != binding.author || message.time != binding.time || message.turn != record.id) return false;
  // The view is eaten from the front, piece by piece, in the order `compose_message` writes. Each
  // `take` fails at the first difference, so a match needs every piece present and nothing left at
  // the end.
  std::string_view text = message.text;
  const auto take = [&text](std::string_view piece) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
    return true;
  };
  std::size_t activity = 0;
  bool first = true;
  for (const std::string& line : record.lines) {
    if (is_activity_line(line)) {
      // The size test comes first because the record may have more activity lines than the
      // message; without it the index would run past the end.
      if (activity == message.activity.size() || message.activity[activity] != line) return false;
      ++activity;
      continue;
    }
    // The line break stands only between text lines, as the join writes it, so the first text line
    // is taken without one. Activity lines in between do not count as first.
    if (!first && !take("\n")) return false;
    first = false;
    if (!take(line)) return false;
  }
  // Catches a message that still holds more activity lines than the record; the loop alone only
  // proves that the record's lines are all there.
  if (activity != message.activity.size()) return false;
  if (record.status.kind == TurnStatus::Kind::Stopped && !take(kStoppedMark)) return false;
  if (record.status.kind == TurnStatus::Kind::Failed && !(take(kFailedMark) && take(record.status.message))) {
    return false;
  }
  // Text left over means the message holds more than the record, for example a "\nStopped" mark on
  // a turn that is not stopped.
  return text.empty();
}

// The model shown until the back end has answered, and again after its lease ends or a request for
// the rows alone fails.
onboarding::OnboardingModel default_onboarding_model() {
  onboarding::OnboardingModel model;
  model.plan = onboarding::Plan{"Plan service unavailable", "The editor works offline."};
  return model;
}

onboarding::Provider onboarding_row(protocol::OnboardingProvider provider) {
  return onboarding::Provider{provider.index, std::move(provider.display_name), provider.connectable,
                              provider.connected, std::move(provider.reason)};
}

}  // namespace

// ------------------------------------------------------------ the records

std::optional<std::uint64_t> native_turn_number(std::string_view id) {
  // "native-12" and "native-+12" both give 12. "native-", "native-12a" and "native-approval-3"
  // give none, and so does a number too large for 64 bits.
  if (!id.starts_with("native-")) return std::nullopt;
  id.remove_prefix(7);
  // `std::from_chars` takes no plus sign, so one is removed by hand. A second one is left in place
  // and makes the parse fail.
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  // The error covers text that does not start with a digit and values out of range; the end
  // pointer covers digits followed by something else, which `std::from_chars` accepts by itself.
  if (error != std::errc{} || end != id.data() + id.size()) return std::nullopt;
  return value;
}

BackendTurnRecord backend_turn_record(protocol::AgentHistoryTurn turn) {
  BackendTurnRecord record;
  record.id = std::move(turn.id);
  // The separator must stay the one `answers_prompt` splits at, or a reply sent to an outside
  // agent would no longer find its turn. The prompt is moved only in the branch that does not
  // format it.
  record.title = turn.agent ? fmt::format("{} · {}", *turn.agent, turn.prompt) : std::move(turn.prompt);
  if (turn.context) {
    for (auto& node : turn.context->nodes) record.context.push_back(std::move(node.name));
  }
  record.lines = std::move(turn.lines);
  // The result goes in as the last line, after the lines of the run, since the record has no
  // separate place for it.
  if (turn.result) record.lines.push_back(std::move(*turn.result));
  for (auto& approval : turn.approvals) {
    record.approvals.push_back(BackendTurnRecord::Approval{std::move(approval.id), std::move(approval.tool),
                                                           std::move(approval.reason), approval_state(approval.state)});
  }
  record.status = turn_state_of(turn.outcome);
  // The failure text is filled for failed turns only, and a failed turn without a reason gets a
  // stock one, so the band has words to show.
  if (record.status == AgentTurnState::Failed) record.failure = turn.failure.value_or("Agent turn failed");
  return record;
}

AgentTurnRecord band_turn_record(const BackendTurnRecord& turn) {
  // In the order of the codes from `approval_state`: 0 waiting, 1 allowed, 2 denied, 3 always, 4
  // timed out. The `min` below keeps a larger code from reading past the table.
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

// Rebuilds the turns from the document alone. Each message of a person that carries a turn id
// starts a record titled with its text, and the agent's message with the same id supplies the
// lines and the outcome. A message without a turn id is plain conversation and is left out.
std::vector<AgentTurnRecord> list_agent_threads(const domain::Document& document) {
  std::vector<AgentTurnRecord> records;
  for (const domain::Scene& scene : document.scenes()) {
    for (const auto& entry : scene.nodes()) {
      const auto* note = entry.node->data.get_if<domain::Note>();
      if (note == nullptr || note->kind != domain::NoteKind::Comment) continue;
      std::vector<std::string> context;
      if (note->target && note->target->node) {
        // A target node that has since been deleted leaves the context empty; the turn is still
        // listed.
        if (const domain::Node* target = scene.node(*note->target->node)) context.push_back(target->name);
      }
      for (const domain::CommentMessage& message : note->thread) {
        if (message.author != "person" || !message.turn) continue;
        AgentTurnRecord record;
        record.id = *message.turn;
        record.title = message.text;
        record.context = context;
        auto reply = std::ranges::find_if(note->thread, [&](const auto& m) { return agent_message_of(m, record.id); });
        if (reply == note->thread.end()) {
          // With no reply in the thread there is no mark to read an outcome from, so the turn
          // lists as stopped, not as running.
          record.status = TurnStatus::stopped();
        } else {
          record.lines = reply->activity;
          if (!reply->text.empty()) record.lines.push_back(reply->text);
          record.status = status_of_reply(reply->text);
        }
        records.push_back(std::move(record));
      }
    }
  }
  // Native turns sort by their number, not as text, so "native-3" comes before "native-12". Ids
  // without a number count as 0 and come first, and the stable sort keeps those in document order.
  std::ranges::stable_sort(records, {}, [](const AgentTurnRecord& r) { return native_turn_number(r.id).value_or(0); });
  return records;
}

// Ends the key entry when the endpoint changes, its lease runs out or an answer arrives. The
// model's busy flag and status text are not touched here; callers set those themselves.
void close_onboarding_form(ui::onboarding::Onboarding& band) {
  // The typed text goes with the form.
  band.session.begin("");
  band.editing.reset();
  band.key_focused = false;
  band.dirty = true;
}

AgentState::AgentState(AgentStateHost& host) : host_(host) {}

// ------------------------------------------------------------- the composer

bool AgentState::composer_takes_prompt() const {
  const bool native = panel_ && panel_->selected_native;
  // Without a deadline no outside agent has polled, which counts as not live. At the deadline
  // itself the agent is no longer live, in step with the `>=` in `expire_deadlines`.
  const bool outside_live =
      composer_.liveness_deadline && host_.window_now() < *composer_.liveness_deadline;
  // A connected composer is not enough: the queue must be empty, so a prompt is refused while
  // earlier runs wait, and either a native model is selected or an outside agent has polled
  // recently.
  return composer_.connected && prompt_queue_.empty() && (native || outside_live);
}

// Has two separate ways. While a native model is selected, only the "codex" runs depend on an
// outside agent, so only they are dropped and the composer stays connected. Otherwise the whole
// queue belongs to the outside agent and goes with it.
void AgentState::expire_deadlines(Instant now) {
  if (panel_ && panel_->selected_native) {
    AgentPanel& panel = *panel_;
    if (!panel.composer_deadline || now < *panel.composer_deadline) return;
    panel.composer_deadline.reset();
    auto codex = [](const QueuedPrompt& prompt) { return prompt.run && prompt.run->provider == "codex"; };
    // Must be noted before the erase below, which removes the evidence that runs were lost. With
    // no such run queued, the deadline passes without a new failure.
    if (std::ranges::any_of(prompt_queue_, codex)) panel.codex_failed = true;
    std::erase_if(prompt_queue_, codex);
    composer_.liveness_deadline.reset();
    if (panel.codex_failed) {
      set_composer_label(ComposerLabels::Failed);
      host_.request_redraw();
    }
    return;
  }
  // One queued prompt from another project is enough to clear the queue and go offline, even when
  // the outside agent is still within its deadline.
  const bool foreign =
      std::ranges::any_of(prompt_queue_, [&](const QueuedPrompt& p) { return !host_.same_project(p.project); });
  const bool expired = composer_.liveness_deadline && now >= *composer_.liveness_deadline;
  if (!foreign && !expired) return;
  prompt_queue_.clear();
  composer_.liveness_deadline.reset();
  composer_.connected = false;
  set_composer_label(ComposerLabels::Offline);
  host_.request_redraw();
}

// ---------------------------------------------------------------- threads

void AgentState::rebuild_thread_list() {
  // The order shown is that of `thread_ids`. For an id found in both lists the live turn wins over
  // the stored thread, because it has the newer lines; an id found in neither is skipped but stays
  // listed.
  if (!panel_) return;
  const AgentPanel& panel = *panel_;
  // Rebuilt in place: only the entries that differ are copied, so a pump
  // that changed one turn copies one turn.
  std::vector<const AgentTurnRecord*> sources;
  sources.reserve(panel.thread_ids.size());
  for (const std::string& id : panel.thread_ids) {
    const AgentTurnRecord* source = nullptr;
    if (auto live = std::ranges::find(panel.turns, id, &AgentTurnRecord::id); live != panel.turns.end()) {
      source = &*live;
    } else if (auto stored = std::ranges::find(panel.threads, id, &AgentTurnRecord::id);
               stored != panel.threads.end()) {
      source = &*stored;
    }
    if (source == nullptr) continue;
    sources.push_back(source);
  }
  // These point into the panel's own vectors, so they hold only while `turns` and `threads` are
  // not changed.
  host_.sync_agent_turns(sources);
}

// Brings each bound turn's message in its comment thread up to the band's record. The document is
// only read here; changes go out through `write`. A turn without a binding, or whose note is gone,
// is skipped.
void AgentState::mirror_turns_to_comments(const domain::Document& document, const CommentThreadWriter& write) const {
  for (const AgentTurnRecord& record : host_.panels_agent_ui().turns) {
    auto binding = thread_bindings_.find(record.id);
    if (binding == thread_bindings_.end()) continue;
    const domain::Scene* scene = document.scene(binding->second.scene);
    const domain::Node* node = scene != nullptr ? scene->node(binding->second.note) : nullptr;
    const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
    if (note == nullptr) continue;
    // The thread is copied only when the turn's message changed.
    auto found = std::ranges::find_if(note->thread, [&](const auto& m) { return agent_message_of(m, record.id); });
    if (found != note->thread.end() && composes_to(*found, record, binding->second)) continue;
    domain::CommentMessage message = compose_message(record, binding->second);
    // Taken as an index because `found` points into the document's thread and cannot be used on
    // the copy made next. It is only used when a message was found; otherwise the reply is
    // appended.
    const auto at = found - note->thread.begin();
    std::vector<domain::CommentMessage> thread = note->thread;
    if (found != note->thread.end()) {
      thread[static_cast<std::size_t>(at)] = std::move(message);
    } else {
      thread.push_back(std::move(message));
    }
    (void)write(CommentThreadWrite{binding->second.scene, binding->second.note, std::move(thread)});
  }
}

void AgentState::mirror_replies(std::vector<MirroredComment> replies, ReplyOutlines outlines) {
  composer_.mirrored_comments = std::move(replies);
  mirrored_from_ = std::move(outlines);
}

// A second binding for the same turn replaces the first. `pending` is given for a turn whose final
// id is still to come; `take_thread_list` later moves the binding to that id.
void AgentState::bind_reply_thread(const std::string& turn, AgentThreadBinding binding,
                                  std::optional<PendingThreadBinding> pending) {
  if (pending) pending_thread_bindings_.insert_or_assign(turn, std::move(*pending));
  thread_bindings_.insert_or_assign(turn, std::move(binding));
}

// Changes the rows of the panel's live turns only, and an unknown approval changes nothing. The
// band's own records follow when the thread list is rebuilt.
void AgentState::show_approval_state(std::string_view approval, std::string_view state) {
  if (!panel_) return;
  for (AgentTurnRecord& record : panel_->turns) {
    for (protocol::AgentApproval& row : record.approvals) {
      if (row.id == approval) row.state = std::string(state);
    }
  }
}

// Both go together: a pending entry without its binding has nothing left to re-key.
void AgentState::forget_reply_threads() {
  thread_bindings_.clear();
  pending_thread_bindings_.clear();
}

void AgentState::take_thread_list(const domain::Document& document, const CommentThreadWriter& write) {
  const std::vector<AgentTurnRecord>& list = host_.panels_agent_ui().turns;
  // The matches are collected first and applied afterwards, because applying them erases from the
  // map this loop walks.
  std::vector<std::pair<std::string, std::string>> rekeyed;
  for (const auto& [key, pending] : pending_thread_bindings_) {
    auto match = std::ranges::find_if(list, [&](const AgentTurnRecord& r) {
      // Turns that were already known when the prompt was sent are passed over, so a repeated
      // prompt does not bind to its older answer. With "t1" known and "t1" and "t2" both titled by
      // the prompt, "t2" is taken.
      return answers_prompt(r.title, pending.prompt) && !pending.known.contains(r.id);
    });
    if (match != list.end()) rekeyed.emplace_back(key, match->id);
  }
  for (const auto& [key, turn] : rekeyed) {
    pending_thread_bindings_.erase(key);
    auto binding = thread_bindings_.find(key);
    if (binding == thread_bindings_.end()) continue;
    // Moved out before the erase, which destroys the entry; it goes back in under the new id
    // below, even when the note no longer exists.
    AgentThreadBinding moved = std::move(binding->second);
    thread_bindings_.erase(binding);
    const domain::Scene* scene = document.scene(moved.scene);
    const domain::Node* node = scene != nullptr ? scene->node(moved.note) : nullptr;
    if (const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr) {
      std::vector<domain::CommentMessage> thread = note->thread;
      for (auto& message : thread) {
        // The person's message and any reply both carry the temporary key, so all of them are
        // changed. If the old key stayed, `mirror_turns_to_comments` would not find the reply and
        // would append a second one.
        if (message.turn == key) message.turn = turn;
      }
      (void)write(CommentThreadWrite{moved.scene, moved.note, std::move(thread)});
    }
    thread_bindings_.insert_or_assign(turn, std::move(moved));
  }
  if (!panel_) return;
  // The stored threads are replaced whole, while `thread_ids` only gains new ids at its end, so
  // conversations already listed keep their places.
  panel_->threads = list;
  for (const AgentTurnRecord& record : list) {
    if (std::ranges::find(panel_->thread_ids, record.id) == panel_->thread_ids.end()) {
      panel_->thread_ids.push_back(record.id);
    }
  }
}

// ------------------------------------------------------------- model list

void AgentState::attach_port(std::shared_ptr<const AgentPort> port) {
  // Kept apart from the panel's own copy, so that cancelling, approvals and onboarding reach the
  // port while the pump has the panel taken out.
  port_ = port;
  auto channel = protocol::InProcessControl::channel();
  // The port gets its handle before the panel takes the same one by move. The receiving end of the
  // channel goes to the panel alone, which is where the requests are drained.
  port->attach_control(channel.handle);
  AgentPanel fresh;
  fresh.port = std::move(port);
  fresh.control.emplace(std::move(channel.handle));
  fresh.requests.emplace(std::move(channel.requests));
  // Replaces a former panel with all it held: turns, threads, selected model and waiting requests.
  panel_ = std::move(fresh);
  refresh_model_menu();
}

// Rebuilds the model list and its menu rows from the port's catalogue and the other providers'
// models. Without a selection the current one stays. Returns whether a native model is selected
// afterwards, and false without a panel.
bool AgentState::refresh_model_menu(std::optional<workers::ModelChoice> selection) {
  if (!panel_) return false;
  AgentPanel& panel = *panel_;
  if (selection) {
    if (selection->provider_id == kNativeProvider) {
      panel.selected_native = selection->model_id;
    } else {
      panel.selected_native.reset();
    }
  }
  std::vector<protocol::AgentModel> models = host_.panels_agent_ui().models;
  // The native entries are removed and made afresh from the port, so repeated calls add no
  // duplicates and a change of availability shows.
  std::erase_if(models, [](const protocol::AgentModel& m) { return m.provider_id == kNativeProvider; });
  std::vector<protocol::AgentModel> native;
  for (const NativeModel& model : panel.port->models()) {
    if (!model.available) continue;
    native.push_back(protocol::AgentModel{std::string(kNativeProvider), model.id, model.display_name, model.note, true,
                                          panel.selected_native == model.id});
  }
  models.insert(models.begin(), native.begin(), native.end());
  // One model at most may show as selected across both sources, so a native choice clears the
  // marks that came with the back end's list.
  if (panel.selected_native) {
    for (auto& model : models) {
      if (model.provider_id != kNativeProvider) model.selected = false;
    }
  }
  using ui::model_menu::Effort;
  std::vector<ui::model_menu::ModelMenuRow> rows;
  for (const protocol::AgentModel& model : models) {
    const bool anthropic = model.provider_id == kNativeProvider;
    ui::model_menu::ModelMenuRow row;
    row.label = model.name;
    row.detail = model.available ? model.descriptor : "not connected";
    row.group = anthropic ? "ANTHROPIC" : "OPENAI";
    // Only the native provider's rows offer all five levels. The rows of other providers share one
    // group and stop at high.
    row.levels = anthropic ? std::vector{Effort::Low, Effort::Medium, Effort::High, Effort::XHigh, Effort::Max}
                           : std::vector{Effort::Low, Effort::Medium, Effort::High};
    row.available = model.available;
    // An unavailable model keeps its row but does not show as selected, even when the registry
    // marks it so.
    row.selected = model.selected && model.available;
    rows.push_back(std::move(row));
  }
  host_.show_agent_models(std::move(models));
  host_.show_model_menu_rows(std::move(rows));
  selected_native_model_ = panel.selected_native;
  return panel.selected_native.has_value();
}

// --------------------------------------------------------------- endpoint

void AgentState::set_onboarding_endpoint(std::uint16_t port, std::string token) {
  const Instant expires = host_.window_now() + kLease;
  // The same port and token within the lease only extend it: announced at 0 s and again at 2 s,
  // the endpoint lasts until 5 s, and a form being filled in stays open. After the lease has
  // ended, the same pair counts as new. `backend_reachable` comes first because it proves that
  // there is an endpoint to compare.
  if (backend_reachable() && backend_endpoint_->port == port && backend_endpoint_->token == token) {
    backend_endpoint_->expires = expires;
    host_.request_redraw();
    return;
  }
  backend_endpoint_ = BackendEndpoint{port, std::move(token), expires};
  if (onboarding_.band) {
    close_onboarding_form(*onboarding_.band);
    // The answer still to come belongs to the former endpoint. It also has to go because
    // `start_agent_setup` sends nothing while a request is open, so the new endpoint would not be
    // asked.
    onboarding_.setup_request.reset();
    install_default_onboarding_model();
  }
  start_agent_setup(std::nullopt);
  host_.request_redraw();
}

// To be asked before `models_request` or a setup request is built, as both read the endpoint
// without testing for it. The lease may have ended before `pump_onboarding` has removed the
// endpoint, hence the clock.
bool AgentState::backend_reachable() const {
  return backend_endpoint_ && host_.window_now() < backend_endpoint_->expires;
}

std::string_view AgentState::effort_word() const { return kEffortWords[effort_]; }

// The clamp keeps `effort_word` inside its table: 9 becomes 4, "max".
void AgentState::set_effort(std::uint8_t level) { effort_ = std::min<std::uint8_t>(level, 4); }

// Needs an endpoint; callers check `backend_reachable` first. It fills in what the models, cancel
// and approval requests share, and each caller then adds its own part.
workers::ModelsRequest AgentState::models_request(base::Sender<std::optional<workers::ModelsResult>> result) const {
  const BackendRequestIds ids = host_.backend_request_ids();
  workers::ModelsRequest request{std::move(result)};
  request.redraw = host_.loop_wake();
  request.port = backend_endpoint_->port;
  request.token = backend_endpoint_->token;
  request.scene = ids.scene;
  request.other = ids.other;
  // Comes back in the registry, where `apply_models_result` uses it to tell whether the person has
  // changed the effort since the request was sent.
  request.request_key = std::string(effort_word());
  request.workspace = host_.first_recent_project_path();
  return request;
}

// ---------------------------------------------------------- model request

void AgentState::send_model_settings(std::optional<workers::ModelChoice> choice) {
  // The menu shows a choice at once; the in-process agent takes a choice of
  // its own provider, which never reaches the back end.
  const bool native = refresh_model_menu(choice);
  // The provider is tested as well because `refresh_model_menu` returns false without a panel.
  // With no choice given the method goes on even while a native model is selected, so the registry
  // and the effort are still kept up to date.
  if (choice && (native || choice->provider_id == kNativeProvider)) return;
  if (model_request_) {
    // One models request runs at a time. A choice made meanwhile waits, the latest replacing an
    // earlier one, and `take_models_outcome` sends it. A call without a choice leaves the waiting
    // one alone.
    if (choice) pending_model_choice_ = std::move(choice);
    return;
  }
  if (!backend_reachable()) return;
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  // The first request has no accepted effort to differ from, so it sends none. The back end's own
  // level is then adopted in `apply_models_result`, not overwritten with the window's default.
  if (!accepted_registry_.effort.empty() && accepted_registry_.effort != effort_word()) {
    request.effort = std::string(effort_word());
  }
  request.model_choice = std::move(choice);
  // A thread that cannot start drops its sender: the closed channel then
  // reads as a failure.
  (void)workers::spawn_models_thread(std::move(request));
  model_request_ = std::move(receiver);
}

void AgentState::poll_backend() {
  if (model_request_) {
    auto answer = model_request_->try_recv();
    // Empty means the thread is still working. Any other error means the channel closed without an
    // answer, which is passed on as a failure.
    if (answer || answer.error() != base::RecvError::Empty) {
      // Must come before the outcome is taken: that may send a parked choice, which would only be
      // parked again while a request still stands here.
      model_request_.reset();
      take_models_outcome(answer ? std::move(*answer) : std::nullopt);
    }
  }
  // Before the first outcome the accepted effort is empty, so this is also
  // what fetches the registry once an endpoint is live. An outcome of any
  // kind holds the next request back for a while.
  if (accepted_registry_.effort == effort_word()) return;
  if (last_backend_result_ && host_.window_now() - *last_backend_result_ < kResyncPause) return;
  // Sends nothing while a request is under way or no endpoint is live, so a standing difference in
  // effort can be handed over at each poll.
  send_model_settings(std::nullopt);
}

void AgentState::take_models_outcome(std::optional<workers::ModelsResult> outcome) {
  // Taken out first and sent last, after the outcome has been dealt with, so the choice goes out
  // once, whether that outcome was applied, dropped or a failure.
  std::optional<workers::ModelChoice> parked = std::exchange(pending_model_choice_, std::nullopt);
  if (!outcome) {
    // The models stay listed but unavailable; the last accepted registry is otherwise kept.
    for (auto& model : accepted_registry_.models) model.available = false;
    last_backend_result_ = host_.window_now();
    // Their rows now read "not connected" and none of them can take a run.
    host_.show_agent_models(take_backend_models(host_.panels_agent_ui().models, accepted_registry_.models));
    refresh_model_menu();
  } else {
    // An answer for another session or document is dropped.
    const auto& echoed = outcome->registry.echoed_ids;
    const BackendRequestIds ids = host_.backend_request_ids();
    // An answer without echoed ids is dropped too. A dropped answer leaves `last_backend_result_`
    // alone, so it does not hold the next request back.
    if (echoed && echoed->first == ids.scene && echoed->second == ids.other) {
      apply_models_result(std::move(*outcome));
    }
  }
  if (parked) send_model_settings(std::move(parked));
}

void AgentState::apply_models_result(workers::ModelsResult result) {
  backend_turns_.clear();
  // The turns are moved out of the registry before it is stored, so `backend_turns_`, not the
  // history in `accepted_registry_`, is what to read afterwards.
  for (auto& turn : result.registry.history.turns) backend_turns_.push_back(backend_turn_record(std::move(turn)));
  // A level the person chose meanwhile is kept.
  if (result.registry.request_key == effort_word()) effort_ = effort_level(result.registry.effort);
  accepted_registry_ = std::move(result.registry);
  host_.show_agent_skills(accepted_registry_.skills);
  // The threads step below rebuilds the model menu from this list.
  host_.show_agent_models(take_backend_models(host_.panels_agent_ui().models, accepted_registry_.models));
  last_backend_result_ = host_.window_now();
  // The back end's history is the conversation band's list; the threads
  // step takes it into the agent panel and the comment threads.
  std::vector<AgentTurnRecord> shown;
  shown.reserve(backend_turns_.size());
  for (const BackendTurnRecord& turn : backend_turns_) shown.push_back(band_turn_record(turn));
  std::vector<const AgentTurnRecord*> sources;
  sources.reserve(shown.size());
  // The addresses are taken only once `shown` is complete, since a growing vector could move its
  // records. `shown` has to live until the sync call returns.
  for (const AgentTurnRecord& record : shown) sources.push_back(&record);
  host_.sync_agent_turns(sources);
  host_.sync_agent_threads();
  update_status_label();
  spdlog::info("agent back end taken in models={} skills={}", accepted_registry_.models.size(),
               accepted_registry_.skills.size());
}

void AgentState::refresh_backend() {
  poll_backend();
  update_status_label();
}

void AgentState::cancel_turn(const std::string& turn) {
  // The prefix tells whose turn it is. A native one goes to the port; any other must be running in
  // the back end's last history, so an unknown or finished turn sends nothing.
  if (turn.starts_with("native-")) {
    if (port_) port_->cancel(turn);
    return;
  }
  if (turn_state(turn) != AgentTurnState::Running || !backend_reachable()) return;
  // The outcome is never applied: the receiving end goes at once.
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  // Runs beside `model_request_`, so a cancel does not wait for a models request under way. The
  // turn keeps its shown state until a later registry replaces `backend_turns_`.
  workers::ModelsRequest request = models_request(std::move(sender));
  request.turn = turn;
  (void)workers::spawn_models_thread(std::move(request));
}

void AgentState::answer_approval(const std::string& approval, workers::ApprovalAnswer answer) {
  if (approval.starts_with("native-approval-")) {
    if (port_) {
      // The three answers become two flags: Deny is false and false, Allow is true and false,
      // Always is true and true.
      port_->resolve_approval(approval, answer != workers::ApprovalAnswer::Deny,
                              answer == workers::ApprovalAnswer::Always);
    }
    return;
  }
  // Only an approval still waiting on a running turn is answered, judged by the last registry
  // taken in. One already decided or timed out there sends nothing.
  const bool pending = std::ranges::any_of(backend_turns_, [&approval](const BackendTurnRecord& turn) {
    return turn.status == AgentTurnState::Running &&
           std::ranges::any_of(turn.approvals, [&approval](const auto& a) { return a.id == approval && a.state == 0; });
  });
  if (!pending || !backend_reachable()) return;
  auto [sender, receiver] = base::channel<std::optional<workers::ModelsResult>>();
  workers::ModelsRequest request = models_request(std::move(sender));
  request.approval = workers::ApprovalReply{approval, answer};
  (void)workers::spawn_models_thread(std::move(request));
}

// Names the composer's status after the active provider and its turns. Any running turn wins;
// otherwise the last turn in the history decides, and without turns the status stays as it is.
void AgentState::update_status_label() {
  std::string_view name = "Agent";
  if (accepted_registry_.active_provider_id) {
    const std::string& provider = *accepted_registry_.active_provider_id;
    if (provider == "codex") {
      name = "Codex";
    } else if (provider == kNativeProvider) {
      name = "Opus 5.5";
      for (const auto& model : accepted_registry_.models) {
        if (model.provider_id == provider && model.selected && model.model_id == "claude-sonnet-5-5") name = "Sonnet 5.5";
      }
    }
  }
  const bool running =
      std::ranges::any_of(backend_turns_, [](const auto& t) { return t.status == AgentTurnState::Running; });
  if (running) {
    composer_.status = fmt::format("{} · Running", name);
    return;
  }
  if (backend_turns_.empty()) return;
  switch (backend_turns_.back().status) {
    case AgentTurnState::Stopped:
      composer_.status = std::string(name);
      return;
    case AgentTurnState::Failed:
      // Failed and done replace only a status ending in "Running", so the outcome shows at the
      // change and a status set since then is not overwritten. "Codex · Running" becomes "Codex ·
      // Failed", while a stopped turn puts back the plain name in every case.
      if (composer_.status.ends_with(" · Running")) composer_.status = fmt::format("{} · Failed", name);
      return;
    case AgentTurnState::Done:
      if (composer_.status.ends_with(" · Running")) composer_.status = fmt::format("{} · Done", name);
      return;
    case AgentTurnState::Running:
      return;
  }
  std::unreachable();
}

std::optional<AgentTurnState> AgentState::turn_state(std::string_view turn) const {
  for (const auto& record : backend_turns_) {
    if (record.id == turn) return record.status;
  }
  return std::nullopt;
}

// ------------------------------------------------------------- onboarding

void AgentState::install_default_onboarding_model() { onboarding_.model = default_onboarding_model(); }

// Called at each onboarding pump, so it has to leave the same rows when repeated: rows are looked
// up and updated, and added only when missing.
void AgentState::refresh_onboarding_providers() {
  if (!port_) return;
  const std::optional<std::string> reason = port_->unavailable_reason();
  if (!onboarding_.band) return;
  onboarding::OnboardingModel& model = onboarding_.model;
  model.rows_known = true;
  // The back end's own rows for the provider the in-process agent serves.
  std::erase_if(model.providers, [](const onboarding::Provider& row) {
    // The rows are matched by name, and the in-process agent's own row bears one of those names,
    // so its index is spared.
    return row.index != kNativeProviderRow && (row.display_name == "Claude" || row.display_name == kNativeProviderName);
  });
  const bool connected = port_->is_connected();
  auto native = std::ranges::find(model.providers, kNativeProviderRow, &onboarding::Provider::index);
  if (native == model.providers.end()) {
    // The row can be connected exactly when the port gives no reason against it; that reason is
    // also the row's text.
    model.providers.insert(model.providers.begin(), onboarding::Provider{kNativeProviderRow,
                                                                         std::string(kNativeProviderName), !reason,
                                                                         connected, reason});
  } else {
    native->connected = connected;
    native->connectable = !reason;
    native->reason = reason;
  }
  if (!backend_reachable()) {
    // While no endpoint is live the plan is written anew each time, and "Codex" gets a row that
    // cannot be connected, looked up by name so that it is added once.
    model.plan = onboarding::Plan{"Local — no account", "The editor works offline."};
    if (std::ranges::find(model.providers, std::string_view("Codex"), &onboarding::Provider::display_name) ==
        model.providers.end()) {
      model.providers.push_back(onboarding::Provider{0, "Codex", false, false, std::string(onboarding::kOffline)});
    }
  }
}

void AgentState::start_agent_setup(std::optional<workers::SetupRequest::ProviderKey> key) {
  if (port_) refresh_onboarding_providers();
  // Comes before the tests for a band and an endpoint, because the in-process provider needs
  // neither. The busy mark set here is lifted by `agent_key_saved`, not by `pump_onboarding`.
  if (key && key->index == kNativeProviderRow) {
    // The in-process provider keeps its own keys; the back end never sees it.
    if (!port_) return;
    onboarding_.model.busy = true;
    onboarding_.key_pending = true;
    port_->save_key(std::move(key->key));
    return;
  }
  // One setup request runs at a time, and a second is not kept for later.
  if (!onboarding_.band || onboarding_.setup_request || !backend_reachable()) return;
  // Tells `pump_onboarding` how to read a failure: after a key the rows stay and the refusal is
  // shown, after a request for the rows alone the default model comes back.
  onboarding_.key_pending = key.has_value();
  if (key) onboarding_.model.busy = true;
  auto [sender, receiver] = base::channel<std::optional<protocol::OnboardingState>>();
  workers::SetupRequest request{std::move(sender)};
  request.redraw = host_.loop_wake();
  request.port = backend_endpoint_->port;
  request.token = backend_endpoint_->token;
  request.provider_key = std::move(key);
  // A thread that cannot start drops its sender: the pump reads the closed
  // channel as a failure.
  (void)workers::spawn_setup_thread(std::move(request));
  onboarding_.setup_request = std::move(receiver);
}

void AgentState::pump_onboarding() {
  // The lease is checked before the answer is read, so an answer from an endpoint that has just
  // lapsed is thrown away with its request.
  if (backend_endpoint_ && host_.window_now() >= backend_endpoint_->expires) {
    backend_endpoint_.reset();
    if (onboarding_.band) {
      onboarding_.setup_request.reset();
      close_onboarding_form(*onboarding_.band);
      install_default_onboarding_model();
      host_.request_redraw();
    }
  }
  if (onboarding_.setup_request) {
    auto answer = onboarding_.setup_request->try_recv();
    if (answer || answer.error() != base::RecvError::Empty) {
      onboarding_.setup_request.reset();
      if (onboarding_.band) close_onboarding_form(*onboarding_.band);
      std::optional<protocol::OnboardingState> state = answer ? std::move(*answer) : std::nullopt;
      onboarding::OnboardingModel& model = onboarding_.model;
      if (state) {
        // The answer replaces all rows, the in-process agent's among them;
        // `refresh_onboarding_providers` puts that one back at the end of the pump.
        model.providers.clear();
        for (auto& provider : state->providers) model.providers.push_back(onboarding_row(std::move(provider)));
        model.plan = onboarding::Plan{std::move(state->plan.label), std::move(state->plan.terms)};
        model.status.clear();
        model.rows_known = true;
      } else if (onboarding_.key_pending) {
        model.status = std::string(kKeyRefused) + std::string(onboarding::kOffline);
      } else {
        model = default_onboarding_model();
        model.status = std::string(onboarding::kOffline);
      }
      model.busy = false;
    }
  }
  refresh_onboarding_providers();
  // The loop wakes when the lease ends, so the offline rows come back
  // without any other event.
  composer_.onboarding_poll_deadline =
      backend_endpoint_ ? std::optional<Instant>(backend_endpoint_->expires) : std::nullopt;
}

// Returns false when no onboarding band is open, and then changes nothing. With the band open, no
// error clears the status text, and the refresh reads the port's new connection state into the
// row.
bool AgentState::agent_key_saved(const std::optional<std::string>& error) {
  // The in-process provider's key came back: the entry ends with its text.
  if (!onboarding_.band) return false;
  onboarding_.model.busy = false;
  onboarding_.key_pending = false;
  close_onboarding_form(*onboarding_.band);
  onboarding_.model.status = error.value_or(std::string());
  refresh_onboarding_providers();
  return true;
}

// ------------------------------------------------------ the onboarding band

void AgentState::remember_onboarding_window(std::pair<double, double> size,
                                           std::pair<std::int32_t, std::int32_t> position) {
  onboarding_.saved_size = size;
  onboarding_.saved_position = position;
  onboarding_.had_window = true;
}

void AgentState::rebuild_onboarding(bool dark, domain::layout::Measure& measure) {
  if (!onboarding_.band) return;
  // Set at each rebuild, because putting the default model back replaces the whole model, this
  // flag included.
  onboarding_.model.dark = dark;
  onboarding::Onboarding& band = *onboarding_.band;
  band.rebuild(onboarding_.model, measure);
  // The key field is laid out with the live session, since the text typed is held there and not in
  // the model the band was rebuilt from.
  if (band.editing && band.key_focused) {
    band.surface.relayout_text_field("onboarding/key", band.session, true, measure);
  }
  band.surface.layout(measure);
}

std::vector<ui::Intent> AgentState::onboarding_pointer(const ui::PointerEvent& event) {
  if (!onboarding_.band) return {};
  return onboarding_.band->pointer(event);
}

std::vector<ui::Intent> AgentState::onboarding_key(const ui::KeyEvent& key,
                                                  const application::clipboard::Clipboard* clipboard) {
  if (!onboarding_.band) return {};
  onboarding::Onboarding& band = *onboarding_.band;
  std::vector<ui::Intent> intents = band.key(key);
  const ui::TextOutcome pasted = widgets::input::serve_clipboard(band.session, clipboard, ui::TextOutcome::Ignored);
  if (pasted == ui::TextOutcome::Handled) {
    // A paste clears the former error before the session is asked for its own, so a paste that is
    // refused still ends with its message shown.
    band.error.clear();
    band.dirty = true;
  }
  // A key pasted past the field's limit says so.
  if (const std::optional<std::string_view> refusal = band.session.error()) {
    band.error = std::string(*refusal);
    band.dirty = true;
  }
  return intents;
}

bool AgentState::place_onboarding_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure) {
  if (!onboarding_.band) return false;
  onboarding::Onboarding& band = *onboarding_.band;
  // A point outside the key field returns false and leaves the focus as it was.
  if (!band.editing || !band.surface.place_text("onboarding/key", band.session, true, x, y, extend, word, measure)) {
    return false;
  }
  band.key_focused = true;
  band.surface.focused = ui::role_id("onboarding/key");
  band.dirty = true;
  return true;
}

std::optional<bool> AgentState::onboarding_text_context(float x, float y) {
  if (!onboarding_.band) return std::nullopt;
  const std::optional<bool> key = onboarding_.band->text_context(x, y);
  // Tests whether there is an answer, not what it says: an answer of false also marks the band for
  // a rebuild.
  if (key) onboarding_.band->dirty = true;
  return key;
}

}  // namespace florn::renderer::window
