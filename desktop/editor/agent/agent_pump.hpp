#pragma once
// `AgentPump`: the agent's pump and prompt road. Once per loop turn it takes
// the desk's panel out, drains the agent's control requests (merging one
// turn's edits into a single undo step) and events, starts native runs and
// puts the panel back with the menus, the conversation band and the comment
// mirror refreshed; the agent port's answer to a saved key goes to the
// onboarding screen. It also answers the outside agent's "agentpoll" and
// "agentfinish", sends the omnibar's prompt (its send button, the selection
// context, side-by-side copies) and is the desk's host: it wakes the loop
// through the loop's proxy and names the first recent project as the runs'
// workspace. It reads the window's size, whether the left panel shows and
// whether a gizmo drag is open from its `AgentPumpWindowState`, and the
// window's clock from its `AgentPumpHost`. Start at `pump_agent` and
// `send_agent_prompt`.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/panels/agent_records.hpp"
#include "editor/screens/recent_projects.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/json/agent_context.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class RequestIntake;
class DocumentEdits;

class Bands;
class CommentThreads;
class OmnibarInput;
struct Playback;
class PendingJobs;

// The pump as the comments call it: drained once, polled, and the send
// button's action.
class AgentPumpActions {
 public:
  virtual void pump_agent() = 0;
  virtual void poll_agent(Instant now) = 0;
  virtual void dispatch_agent_prompt() = 0;

 protected:
  ~AgentPumpActions() = default;
};

// The window's state the pump reads when it uses it.
struct AgentPumpWindowState {
  // The window's size in pixels and whether the left panel shows.
  const shell::PhysicalSize& size;
  const bool& left_panel_shown;
  // Whether a gizmo drag is open, by the local pointer or under control.
  const bool& gizmo_drag;
};

// What the pump asks of the window.
class AgentPumpHost {
 public:
  // The window's monotonic clock (pinned in tests).
  [[nodiscard]] virtual Instant window_now() const = 0;
  // The back end's answer to a key the onboarding screen handed it: none
  // when it was saved, else why not.
  virtual void key_saved(const std::optional<std::string>& error) = 0;

 protected:
  ~AgentPumpHost() = default;
};

class AgentPump final : public AgentPumpActions, public AgentStateHost {
 public:
  AgentPump(EditorContext& context, AgentState& desk, CommentThreads& threads, Bands& bands, const Playback& playback,
            const PendingJobs& work, OmnibarInput& omnibar, RequestIntake& intake,
            const RecentProjects& recents, const std::optional<EventProxy>& proxy, DocumentEdits& document,
            AgentPumpWindowState window, AgentPumpHost& host)
      : context_(context),
        agent_state_(desk),
        threads_(threads),
        bands_(bands),
        playback_(playback),
        work_(work),
        omnibar_(omnibar),
        intake_(intake),
        recents_(recents),
        proxy_(proxy),
        document_(document),
        window_(window),
        host_(host) {}
  AgentPump(const AgentPump&) = delete;
  AgentPump& operator=(const AgentPump&) = delete;

  // Drains the agent's control requests and events once per loop turn, with
  // the panel taken out of the desk meanwhile; nothing without a panel.
  void pump_agent() override;
  // The pump, then the composer's deadlines and the back end's answers.
  void poll_agent(Instant now) override;
  // The send button's action: stops running work, else sends the prompt.
  void dispatch_agent_prompt() override;
  // The omnibar's prompt as one to four queued runs; refusals change
  // nothing.
  void send_agent_prompt();
  // Whether the physical point lies on the omnibar's send button.
  [[nodiscard]] bool omnibar_button_hit(float x, float y) const;
  // The selection of the open scene as a prompt's context; none when
  // dismissed, without an open scene or without a selected node.
  [[nodiscard]] std::optional<AgentContext> prompt_context() const;
  // "agentfinish": ends a run an outside agent took from the queue.
  [[nodiscard]] protocol::Reply finish_agent_run(std::uint64_t turn, bool success);
  // "agentpoll": hands the polling agent its next queued run, or refuses;
  // the polling agent becomes the composer agent unless the built-in agent
  // owns the omnibar.
  [[nodiscard]] protocol::Reply answer_agent_poll(const std::string& agent, bool connected);
  // What a context still names in the document as it is now.
  [[nodiscard]] protocol::ResolvedAgentContext resolve_agent_context(const AgentContext& context) const;

  // AgentStateHost.
  void sync_agent_threads() override;
  [[nodiscard]] bool same_project(const protocol::ProjectVersion& version) const override;
  [[nodiscard]] Instant window_now() const override { return host_.window_now(); }
  [[nodiscard]] BackendRequestIds backend_request_ids() const override;
  // The workspace the agent's runs name: the first recent project.
  [[nodiscard]] std::string first_recent_project_path() const override { return recents_.first_recent_project_path(); }
  // Wakes the window's loop from any thread; none without a loop.
  [[nodiscard]] std::function<void()> loop_wake() const override;
  [[nodiscard]] const AgentUi& panels_agent_ui() const override;
  void show_agent_models(std::vector<protocol::AgentModel> models) override;
  void show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) override;
  void sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) override;
  void show_agent_skills(std::vector<protocol::AgentSkill> skills) override;
  void request_redraw() override { context_.redraw.request_redraw(); }

 private:
  // The pump's steps on the taken panel.
  bool note_project_change(AgentPanel& panel);
  bool drain_agent_requests(AgentPanel& panel);
  void handle_agent_request(AgentPanel& panel, protocol::InProcessRequest request);
  void merge_agent_edit(AgentPanel& panel, protocol::InProcessRequest request);
  bool apply_agent_events(AgentPanel& panel);
  void apply_turn_event(AgentPanel& panel, AgentTurnRecord& record,
                        const application::agent::types::TurnEvent& event);
  // True when the composer's connected flag changed.
  bool update_composer(AgentPanel& panel);
  void start_native_runs(AgentPanel& panel);
  [[nodiscard]] std::string native_context_text(const QueuedPrompt& prompt) const;
  [[nodiscard]] std::optional<std::string> native_thread_text(const QueuedPrompt& prompt) const;
  [[nodiscard]] std::string scene_summary_text(const std::optional<protocol::AgentRun>& run) const;
  [[nodiscard]] std::optional<std::vector<AgentContext>> side_by_side_contexts(const AgentContext& context,
                                                                               std::uint32_t runs);

  EditorContext& context_;
  AgentState& agent_state_;
  CommentThreads& threads_;
  Bands& bands_;
  const Playback& playback_;
  const PendingJobs& work_;
  OmnibarInput& omnibar_;
  // Where the agent's requests are posted, as a client's are.
  RequestIntake& intake_;
  const RecentProjects& recents_;
  // The loop's proxy (none without a loop), read when used.
  const std::optional<EventProxy>& proxy_;
  DocumentEdits& document_;
  AgentPumpWindowState window_;
  AgentPumpHost& host_;
};

}  // namespace florn::renderer::window
