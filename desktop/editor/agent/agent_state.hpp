#pragma once
// `AgentState`: the window's agent area. It owns the agent port and the
// panel the pump takes out each loop turn, the prompt queue and turn
// numbers, the bindings of turns to comment threads, the agent back end
// (endpoint lease, the one awaited models job, the accepted registry and
// its turns, the effort) and the onboarding screen's state. It reaches the rest of the window only
// through `AgentStateHost`. Start at `poll_backend` and `sync_threads`.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel/channel.hpp"
#include "application/clipboard/clipboard.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/measure.hpp"
#include "domain/scene/ids.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/panels/agent_records.hpp"
#include "editor/panels/agent_ui.hpp"
#include "editor/agent/backend_threads.hpp"
#include "editor/agent/comment_rows.hpp"
#include "protocol/control/agent_turns.hpp"
#include "protocol/control/in_process_control.hpp"
#include "protocol/json/backend_records.hpp"
#include "ui/bands/onboarding/onboarding.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::renderer::window {

using Instant = std::chrono::steady_clock::time_point;

// One turn of the agent back end's history as the window lists it.
struct BackendTurnRecord {
  struct Approval {
    std::string id;
    std::string tool;
    std::string reason;
    // 0 waiting, 1 allowed, 2 denied, 3 always allowed, 4 timed out.
    std::uint8_t state = 0;
    bool operator==(const Approval&) const = default;
  };
  std::vector<Approval> approvals;
  std::string id;
  std::string title;
  std::vector<std::string> context;
  std::vector<std::string> lines;
  AgentTurnState status = AgentTurnState::Running;
  // The failure text of a failed turn.
  std::string failure;
  bool operator==(const BackendTurnRecord&) const = default;
};

// The back end's record of one turn as the window lists it: the title
// "{agent} · {prompt}" when the turn names its agent, the result after the
// lines, a failed turn's text ("Agent turn failed" when it gives none).
[[nodiscard]] BackendTurnRecord backend_turn_record(protocol::AgentHistoryTurn turn);
// The conversation band's record of a back-end turn.
[[nodiscard]] AgentTurnRecord band_turn_record(const BackendTurnRecord& turn);
// The document's conversations from its comment threads, by turn number: one
// per message of the person that names a turn, with the turn's reply (an
// agent's message of that turn) as its lines and status; "stopped" without one.
[[nodiscard]] std::vector<AgentTurnRecord> list_agent_threads(const domain::Document& document);

// Closes the onboarding band's key form and drops what was typed in it.
void close_onboarding_form(ui::onboarding::Onboarding& band);

// The window's agent state once a port is installed: the ends of the
// in-process control channel, the native turns of the project last seen and
// the stored conversations, the selected native model, the merged undo step
// of the agent turn that edited last, and the composer's deadline.
struct AgentPanel {
  // The posting side handed to the port (its wake is the window's).
  std::optional<protocol::InProcessControl> control;
  // The window's end of the in-process control channel.
  std::optional<base::Receiver<protocol::InProcessRequest>> requests;
  // Native turns started since the project was last seen, in start order.
  std::vector<AgentTurnRecord> turns;
  // Conversations listed from the comment threads or the thread band.
  std::vector<AgentTurnRecord> threads;
  std::vector<std::string> thread_ids;
  // None: the outside agent's route is in use.
  std::optional<std::string> selected_native;
  std::optional<AgentUndoGroup> undo_group;
  std::optional<Instant> composer_deadline;
  std::shared_ptr<const AgentPort> port;
  // Each turn's lines at its last tool result.
  std::map<std::string, std::vector<std::string>, std::less<>> snapshots;
  bool wake_installed = false;
  bool codex_failed = false;
  std::optional<std::pair<base::Uuid, domain::DocumentId>> seen_project;
};

// The two ids a models job sends and its answer echoes: the open document
// and the project session.
struct BackendRequestIds {
  base::Uuid scene;
  base::Uuid other;
};

// The window as the desk calls back into it.
class AgentStateHost {
 public:
  // The window's monotonic clock (pinned in tests).
  [[nodiscard]] virtual Instant window_now() const = 0;
  [[nodiscard]] virtual BackendRequestIds backend_request_ids() const = 0;
  // The workspace whose skills a models job lists; empty: none.
  [[nodiscard]] virtual std::string first_recent_project_path() const = 0;
  // Wakes the window's loop from any thread; none: nobody is woken.
  [[nodiscard]] virtual std::function<void()> loop_wake() const = 0;
  // The agent bands' state: the model list and menu, the turn list, skills.
  [[nodiscard]] virtual const AgentUi& panels_agent_ui() const = 0;
  // The model list and the menu's rows, the conversation band's turns (only
  // the entries that differ copied) and the skill rows shown.
  virtual void show_agent_models(std::vector<protocol::AgentModel> models) = 0;
  virtual void show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) = 0;
  virtual void sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) = 0;
  virtual void show_agent_skills(std::vector<protocol::AgentSkill> skills) = 0;
  // Takes the conversation band's list into the panel and the comment
  // threads (it writes the document).
  virtual void sync_agent_threads() = 0;
  // Whether a version names the open project.
  [[nodiscard]] virtual bool same_project(const protocol::ProjectVersion& version) const = 0;
  virtual void request_redraw() = 0;

 protected:
  ~AgentStateHost() = default;
};

class AgentState : public ComposerPrompt {
 public:
  explicit AgentState(AgentStateHost& host);
  AgentState(const AgentState&) = delete;
  AgentState& operator=(const AgentState&) = delete;

  // ------------------------------------------------------------- state
  [[nodiscard]] const AgentComposer& composer() const override { return composer_; }
  // The scenes (ids and outline keys, in document order) comment replies
  // are read from.
  using ReplyOutlines = std::vector<std::pair<domain::SceneId, std::uint64_t>>;
  // Whether the composer's mirrored comment replies were read from scenes
  // with these outlines.
  [[nodiscard]] bool replies_mirrored_from(const ReplyOutlines& outlines) const {
    return mirrored_from_ == outlines;
  }
  // Takes the comment replies read from scenes with these outlines.
  void mirror_replies(std::vector<MirroredComment> replies, ReplyOutlines outlines);
  // Installs `port` with a fresh in-process control channel: the port gets
  // one end, a new panel the other ends and the port; the previous panel's
  // ends go with it. The model menu is read from the port.
  void attach_port(std::shared_ptr<const AgentPort> port);
  [[nodiscard]] const std::shared_ptr<const AgentPort>& port() const { return port_; }
  // `port` alone, in place of the installed one: no channel, the panel
  // stays as it is.
  void put_port(std::shared_ptr<const AgentPort> port) { port_ = std::move(port); }
  // None until a port is installed, and while the pump works.
  [[nodiscard]] const std::optional<AgentPanel>& panel() const { return panel_; }
  // The pump takes the panel out while it works (callees see none) and
  // puts it back.
  [[nodiscard]] std::optional<AgentPanel> take_panel() { return std::exchange(panel_, std::nullopt); }
  void put_panel(AgentPanel panel) { panel_ = std::move(panel); }
  // The outside agent's poll: the composer stays live until `deadline`;
  // nothing without a panel.
  void set_composer_deadline(Instant deadline) {
    if (panel_) panel_->composer_deadline = deadline;
  }
  // The in-process agent's approval rows named `approval` show `state`;
  // nothing without a panel.
  void show_approval_state(std::string_view approval, std::string_view state);
  // The prompts waiting for or taken by their agent, oldest first.
  [[nodiscard]] const std::vector<QueuedPrompt>& prompt_queue() const { return prompt_queue_; }
  void queue_prompt(QueuedPrompt prompt) { prompt_queue_.push_back(std::move(prompt)); }
  // The queued prompt at `position` was handed to its agent.
  void start_queued(std::size_t position) { prompt_queue_[position].started = true; }
  // Drops the queued prompt at `position`, or those `drop` picks, or all.
  void drop_queued(std::size_t position) {
    prompt_queue_.erase(prompt_queue_.begin() + static_cast<std::ptrdiff_t>(position));
  }
  void drop_queued_if(const std::function<bool(const QueuedPrompt&)>& drop) { std::erase_if(prompt_queue_, drop); }
  void clear_prompt_queue() { prompt_queue_.clear(); }
  // The largest turn number handed out.
  [[nodiscard]] std::uint64_t turn_counter() const { return turn_counter_; }
  // Hands out the next turn number; the caller checked one is left.
  [[nodiscard]] std::uint64_t next_turn() { return ++turn_counter_; }
  // Counts `turn` as handed out (a turn the document already names).
  void count_turn(std::uint64_t turn) { turn_counter_ = std::max(turn_counter_, turn); }
  // Where each reply's turn is mirrored, by turn id; and the replies sent
  // to the outside agent whose turn is not known yet.
  [[nodiscard]] const auto& thread_bindings() const { return thread_bindings_; }
  [[nodiscard]] const auto& pending_thread_bindings() const { return pending_thread_bindings_; }
  // Binds reply `turn` to where it is mirrored; a reply to the outside
  // agent waits (`pending`) until its turn shows in the list.
  void bind_reply_thread(const std::string& turn, AgentThreadBinding binding,
                         std::optional<PendingThreadBinding> pending = std::nullopt);
  // Another document: no reply is bound any more.
  void forget_reply_threads();
  [[nodiscard]] const OnboardingScreenState& onboarding() const { return onboarding_; }

  // ----------------------------------------------------------- composer
  void set_composer_label(ComposerLabels::Index index) { composer_.status = composer_.labels[index]; }
  // The label shown as given, outside the agent's table.
  void set_composer_status(std::string status) { composer_.status = std::move(status); }
  // The agent the composer talks to and its labels; the label shown stays.
  void set_composer_agent(std::string agent, ComposerLabels labels) {
    composer_.agent = std::move(agent);
    composer_.labels = std::move(labels);
  }
  void set_composer_connected(bool connected) { composer_.connected = connected; }
  // Until when the outside agent counts as live; none: it has not polled lately.
  void set_composer_liveness(std::optional<Instant> deadline) { composer_.liveness_deadline = deadline; }
  // When the loop next wakes for the composer's deadlines.
  void set_composer_wake(std::optional<Instant> deadline) { composer_.next_deadline = deadline; }
  // The prompt as typed, and whether the omnibar's field or the canvas
  // text entry holds the keyboard.
  void set_omnibar_text(std::string text) override { composer_.omnibar_text = std::move(text); }
  void set_omnibar_focus(bool focused) override { composer_.omnibar_focus = focused; }
  void set_native_keyboard(bool held) { composer_.native_keyboard = held; }
  // The conversation band shown or hidden, and whether it holds the keyboard.
  void set_thread_open(bool open) { composer_.thread_open = open; }
  void set_thread_keyboard(bool held) { composer_.thread_keyboard = held; }
  // Whether the composer agent takes a prompt now: it is connected, nothing
  // is queued, and the built-in agent owns the omnibar or the outside
  // agent's liveness has not run out.
  [[nodiscard]] bool composer_takes_prompt() const;
  // Expired deadlines of the composer and of the outside agent: a native
  // composer's drops the queued outside runs (its label then fails); the
  // outside agent's, or a run queued for another project, empties the queue
  // and takes the composer offline.
  void expire_deadlines(Instant now);

  // ---------------------------------------------------- threads and models
  // Rebuilds the conversation band's list from the panel's thread ids, live
  // turns before stored ones; nothing without a panel.
  void rebuild_thread_list();
  // Re-keys the bindings of replies sent to the outside agent whose turn now
  // shows in the band's list (the thread's messages with them, handed to
  // `write`), then takes the list into the panel.
  void take_thread_list(const domain::Document& document, const CommentThreadWriter& write);
  // Hands each shown turn's bound comment thread, with the turn's message
  // written into it, to `write`, which writes it outside the undo history;
  // an unchanged message writes nothing.
  void mirror_turns_to_comments(const domain::Document& document, const CommentThreadWriter& write) const;
  // Rebuilds the model list and the menu's rows; true when `selection`
  // names a native model. Nothing without a panel.
  bool refresh_model_menu(std::optional<workers::ModelChoice> selection = std::nullopt);

  // ----------------------------------------------------------- back end
  // "onboardingendpoint": the same live port and token only renew the
  // lease; anything else replaces the endpoint and refetches.
  void set_onboarding_endpoint(std::uint16_t port, std::string token);
  [[nodiscard]] bool backend_reachable() const;
  // Starts a models job that reports back, with an optional model choice.
  // A choice of the in-process provider is not sent; while a job is
  // awaited the newest choice waits for its outcome.
  void send_model_settings(std::optional<workers::ModelChoice> choice);
  // Takes a finished models outcome without waiting and keeps the effort in
  // step with the back end.
  void poll_backend();
  // The poll, then the composer's label from the back end's turns.
  void refresh_backend();
  void update_status_label();
  // Cancels a running turn: "native-" turns at the agent port, back-end
  // turns with a job whose outcome is never taken.
  void cancel_turn(const std::string& turn);
  // Answers a tool approval: "native-approval-" ids at the agent port,
  // pending back-end approvals of running turns with a job never awaited.
  void answer_approval(const std::string& approval, workers::ApprovalAnswer answer);
  // The state of the back end's turn `turn`; none when not listed.
  [[nodiscard]] std::optional<AgentTurnState> turn_state(std::string_view turn) const;
  // Takes a models outcome (none: the job failed).
  void take_models_outcome(std::optional<workers::ModelsResult> outcome);
  void apply_models_result(workers::ModelsResult result);
  [[nodiscard]] bool model_request_in_flight() const { return model_request_.has_value(); }
  [[nodiscard]] const protocol::AgentRegistry& accepted_registry() const { return accepted_registry_; }
  // The agent turns the panel lists, oldest first.
  [[nodiscard]] const std::vector<BackendTurnRecord>& backend_turns() const { return backend_turns_; }
  // The effort level, 0 "low" to 4 "max"; a higher level is taken as 4.
  [[nodiscard]] std::uint8_t effort() const { return effort_; }
  void set_effort(std::uint8_t level);

  // --------------------------------------------------------- onboarding
  // Starts the onboarding job, or hands a key for the in-process provider
  // to the agent port.
  void start_agent_setup(std::optional<workers::SetupRequest::ProviderKey> key);
  // The provider rows: the in-process agent's own row first (its back-end
  // twins dropped), offline rows without a live endpoint; nothing without a
  // port or while the screen is closed.
  void refresh_onboarding_providers();
  void install_default_onboarding_model();
  // Once per loop turn: an ended lease drops the endpoint (and the screen's
  // form and rows), a finished setup job's answer becomes the rows, and the
  // loop is set to wake when the lease ends.
  void pump_onboarding();
  // The agent port's answer to a key handed to it: false while the screen
  // is closed (nothing changes).
  bool agent_key_saved(const std::optional<std::string>& error);
  [[nodiscard]] bool setup_request_in_flight() const { return onboarding_.setup_request.has_value(); }
  // The screen's band shown (a fresh one) and let go of.
  void show_onboarding_band() { onboarding_.band.emplace(); }
  void close_onboarding_band() { onboarding_.band.reset(); }
  // The window's size (points) and place when the screen opened, put back
  // when it closes; forgotten when no native window was there to resize.
  void remember_onboarding_window(std::pair<double, double> size, std::pair<std::int32_t, std::int32_t> position);
  void forget_onboarding_window() { onboarding_.had_window = false; }
  // Lays the band out again from the rows, in the dark appearance or not;
  // nothing while the screen is closed.
  void rebuild_onboarding(bool dark, domain::layout::Measure& measure);
  // The band's answer to a pointer event; nothing while the screen is closed.
  [[nodiscard]] std::vector<ui::Intent> onboarding_pointer(const ui::PointerEvent& event);
  // The band's answer to `key`; a paste inserts the first line of
  // `clipboard` (trimmed, the field being masked; nothing without one), and a
  // refused paste shows its refusal under the field. Copy and Cut never leave
  // the masked field (its session asks for neither). Nothing while the
  // screen is closed.
  [[nodiscard]] std::vector<ui::Intent> onboarding_key(const ui::KeyEvent& key,
                                                       const application::clipboard::Clipboard* clipboard);
  // A primary press at (x, y) (window points) on the open key field: its caret
  // goes to the nearer side of the glyph under the point (`extend` keeps the
  // selection's anchor, `word` selects the word, the whole masked key), and the
  // field takes the keyboard. False, changing nothing, elsewhere.
  bool place_onboarding_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure);
  // Whether a text menu at (x, y) may copy from the key field (none: not
  // over it, or the screen is closed); the band is drawn again when it is.
  [[nodiscard]] std::optional<bool> onboarding_text_context(float x, float y);

 private:
  // The back end's announced port and token, live until `expires`.
  struct BackendEndpoint {
    std::uint16_t port = 0;
    std::string token;
    Instant expires;
  };
  [[nodiscard]] std::string_view effort_word() const;
  [[nodiscard]] workers::ModelsRequest models_request(base::Sender<std::optional<workers::ModelsResult>> result) const;

  AgentStateHost& host_;
  AgentComposer composer_;
  std::optional<std::vector<std::pair<domain::SceneId, std::uint64_t>>> mirrored_from_;
  std::shared_ptr<const AgentPort> port_;
  std::optional<AgentPanel> panel_;
  std::vector<QueuedPrompt> prompt_queue_;
  std::uint64_t turn_counter_ = 0;
  std::map<std::string, AgentThreadBinding, std::less<>> thread_bindings_;
  std::map<std::string, PendingThreadBinding, std::less<>> pending_thread_bindings_;
  // The native model the last refresh found selected.
  std::optional<std::string> selected_native_model_;
  std::optional<BackendEndpoint> backend_endpoint_;
  std::uint8_t effort_ = 2;
  // The one awaited models job, the choice parked meanwhile, the last
  // registry accepted and its turns, and when the last outcome was taken.
  std::optional<base::Receiver<std::optional<workers::ModelsResult>>> model_request_;
  std::optional<workers::ModelChoice> pending_model_choice_;
  protocol::AgentRegistry accepted_registry_;
  std::vector<BackendTurnRecord> backend_turns_;
  std::optional<Instant> last_backend_result_;
  OnboardingScreenState onboarding_;
};

}  // namespace florn::renderer::window
