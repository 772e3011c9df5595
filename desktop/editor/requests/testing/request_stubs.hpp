#pragma once
// `RequestDispatcher`'s five roles without a window: each stub answers what its
// test sets and records what the road asked of it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/control/activity.hpp"
#include "editor/requests/agent_requests.hpp"
#include "editor/requests/editor_readings.hpp"
#include "editor/requests/request_edits.hpp"
#include "editor/requests/screen_requests.hpp"
#include "editor/requests/worker_requests.hpp"

namespace florn::renderer::window {

// What the status, the view snapshot and the diagnostics read, as the test
// puts it.
struct EditorReadingsStub final : EditorReadings {
  std::optional<path_edit::PathEditSession> editing;
  std::vector<SelectionEntry> selection;
  protocol::Tool current_tool = protocol::Tool::Select;
  // `control` reads this for a press, which brings no point of its own. A test pressing the send
  // button sets it, while a click passes its own coordinates.
  CursorPosition pointer;
  FrameTimes times;
  std::optional<std::string> warning;
  std::optional<camera::Camera3d> orbit_camera;
  std::optional<image_assets::ImageAssets> assets;

  // The getters that return a reference give the field itself, so a change the test makes later
  // shows through a reference already held. The selection, the tool and the cursor are returned as
  // copies.
  [[nodiscard]] const std::optional<path_edit::PathEditSession>& path_edit_session() const override { return editing; }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override { return selection; }
  [[nodiscard]] protocol::Tool tool() const override { return current_tool; }
  [[nodiscard]] CursorPosition cursor() const override { return pointer; }
  [[nodiscard]] const FrameTimes& frame_times() const override { return times; }
  [[nodiscard]] const std::optional<std::string>& journal_warning() const override { return warning; }
  [[nodiscard]] const std::optional<camera::Camera3d>& orbit() const override { return orbit_camera; }
  [[nodiscard]] const std::optional<image_assets::ImageAssets>& image_assets() const override { return assets; }
};

// The edits a request makes: each served ("ok", an edit served) unless the
// test sets an answer; the commands handed on and the followed runs
// recorded.
struct RequestEditsStub final : RequestEdits {
  // Follows the contract of `apply_edit`: none means served, a reply is passed on as it is.
  // `on_property` has no such none and must always give a reply.
  std::function<std::optional<protocol::Reply>(const protocol::Edit&)> on_edit;
  std::function<protocol::Reply(const protocol::Property&)> on_property;
  // Called from `execute_command` only. The layer, inspector, component and style commands are
  // recorded without it.
  std::function<void(const protocol::Command&)> on_command;
  std::vector<protocol::Edit> edits;
  // Property edits land here and not in `commands`: an opacity request sent through `control` adds
  // one entry to this list and none to the other.
  std::vector<protocol::Property> properties;
  // Every command the road handed to any of the command roads.
  std::vector<protocol::Command> commands;
  bool text_entry = false;
  int text_entries_ended = 0;
  // Each run's `follow`, and at its end whether the document changed.
  std::vector<bool> followed_runs;
  // Entry i belongs to entry i of `followed_runs` as long as each run ends before the next one
  // starts.
  std::vector<bool> runs_ended;

  [[nodiscard]] std::optional<protocol::Reply> apply_edit(const protocol::Edit& edit) override {
    edits.push_back(edit);
    return on_edit ? on_edit(edit) : std::nullopt;
  }
  [[nodiscard]] protocol::Reply apply_layer_command(const protocol::Command& command) override {
    return taken(command);
  }
  [[nodiscard]] protocol::Reply apply_inspector_edit(const protocol::Property& property) override {
    properties.push_back(property);
    return on_property ? on_property(property) : protocol::Reply{protocol::Reply::Ok{}};
  }
  [[nodiscard]] protocol::Reply execute_inspector_command(const protocol::Command& command) override {
    return taken(command);
  }
  [[nodiscard]] protocol::Reply apply_component_command(const protocol::Command& command) override {
    return taken(command);
  }
  [[nodiscard]] protocol::Reply run_style_command(const protocol::Command& command) override { return taken(command); }
  // None here and from `select_command` makes `run_command` go on to `execute_command`, so key and
  // selection commands are still recorded, once, in `commands`.
  [[nodiscard]] std::optional<protocol::Reply> press_key_command(const protocol::Command& /*command*/) override {
    return std::nullopt;
  }
  [[nodiscard]] std::optional<protocol::Reply> select_command(const protocol::Command& /*command*/) override {
    return std::nullopt;
  }
  void execute_command(const protocol::Command& command) override {
    // Recorded before the test's function runs, so that function already finds the command at the
    // back of the list.
    commands.push_back(command);
    if (on_command) on_command(command);
  }
  [[nodiscard]] bool text_entry_open() const override { return text_entry; }
  void end_text_entry() override {
    // Closing the entry matters for the count: of two requests in a row that end typing, only the
    // first finds an entry open, and the counter stays at 1.
    text_entry = false;
    ++text_entries_ended;
  }
  void start_followed_run(bool follow) override { followed_runs.push_back(follow); }
  void end_followed_run(bool document_changed) override { runs_ended.push_back(document_changed); }

 private:
  // Shared by four of the command methods, so `commands` shows that a command was taken and in
  // what order, but not which method took it.
  protocol::Reply taken(const protocol::Command& command) {
    commands.push_back(command);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
};

// The requests a worker answers later: the road each was handed to, by
// name, and the events kept unanswered.
struct WorkerRequestsStub final : WorkerRequests {
  bool recovery_pending = false;
  // Set by the test alone. `start_new_project` records its event and leaves this flag as it was.
  bool new_on_worker = false;
  bool surface_up = false;
  // One entry for each request started, in order, while `events` and `pending` grow only with
  // their own sort. After an HTML export and then a PNG export this holds two names, and the PNG
  // request is `pending[0]`, not `pending[1]`.
  std::vector<std::string> started;
  // Keeping the event also keeps its reply sender alive, so the request stays open until the test
  // answers it or the stub goes away.
  std::vector<ControlEvent> events;
  std::vector<PendingRequest> pending;
  std::vector<protocol::Reply> welcome_replies;

  [[nodiscard]] bool recovery_choice_pending() const override { return recovery_pending; }
  [[nodiscard]] bool new_project_on_worker() const override { return new_on_worker; }
  [[nodiscard]] bool capture_surface_up() const override { return surface_up; }

  void start_persistence_request(ControlEvent event) override { keep("persistence", std::move(event)); }
  void start_new_project(ControlEvent event) override { keep("new", std::move(event)); }
  void handle_recovery_request(ControlEvent event) override { keep("recovery", std::move(event)); }
  void start_image_import(ControlEvent event) override { keep("image import", std::move(event)); }
  void start_html_export(ControlEvent event) override { keep("html export", std::move(event)); }
  // The export's settings and version are dropped. A test can check that the export was started
  // and answer it, but not what it asked for.
  void start_png_export(const protocol::PngExport& /*png*/, const std::optional<protocol::ProjectVersion>& /*version*/,
                        PendingRequest request) override {
    hold("png export", std::move(request));
  }
  void start_node_export(const protocol::NodeExport& /*request*/,
                         const std::optional<protocol::ProjectVersion>& /*version*/, PendingRequest request) override {
    hold("node export", std::move(request));
  }
  void start_capture(const std::optional<protocol::ReadRequest::ScreenshotFrame>& frame, bool mutate,
                     PendingRequest request) override {
    // The name tells both choices: a frame with `mutate` gives "framed capture versioned", neither
    // gives "capture".
    hold(std::string(frame ? "framed capture" : "capture") + (mutate ? " versioned" : ""), std::move(request));
  }
  void leave_welcome_after_reply(const protocol::Reply& reply) override { welcome_replies.push_back(reply); }

 private:
  void keep(std::string road, ControlEvent event) {
    started.push_back(std::move(road));
    events.push_back(std::move(event));
  }
  void hold(std::string road, PendingRequest request) {
    started.push_back(std::move(road));
    pending.push_back(std::move(request));
  }
};

// The agent's side: "ok" unless the test sets an answer; the sends, polls
// and activity recorded.
struct AgentRequestsStub final : AgentRequests {
  // Whether a window point lies on the send button.
  std::function<bool(float, float)> send_button = [](float, float) { return false; };
  // While false, Enter reaches the edits stub as an ordinary key command. Set to true, Enter going
  // down raises `prompts_sent` and goes no further.
  bool takes_enter = false;
  // Resolving a comment and replying to one leave no record of their own, so a test that checks
  // the arguments has to set these two functions.
  std::function<protocol::Reply(const base::Uuid&, bool)> on_resolve;
  std::function<protocol::Reply(const base::Uuid&, const std::string&, const std::vector<std::string>&)> on_reply;
  // Where a test hands the agent's requests on, when it sets them.
  std::function<protocol::Reply(const std::string&, bool)> on_poll;
  std::function<protocol::Reply(std::uint64_t, bool)> on_finish;
  std::function<void(std::uint16_t, const std::string&)> on_endpoint;
  // Counts the send button only. Enter in the omnibar goes through `send_prompt` and raises the
  // other counter.
  int send_presses = 0;
  int prompts_sent = 0;
  int backend_refreshes = 0;
  std::vector<std::pair<std::string, bool>> polls;
  std::vector<std::pair<std::uint64_t, bool>> finished;
  // Holds the latest endpoint only, each call replacing the one before.
  std::optional<std::pair<std::uint16_t, std::string>> onboarding;
  // Filled only by activity that `control` passes on: a message it refuses, or the end of
  // "import_zqv", adds nothing.
  std::vector<std::pair<bool, std::string>> activity;

  [[nodiscard]] bool on_send_button(float x, float y) const override { return send_button(x, y); }
  void press_send_button() override { ++send_presses; }
  void send_prompt() override { ++prompts_sent; }
  [[nodiscard]] bool omnibar_takes_enter() const override { return takes_enter; }
  [[nodiscard]] protocol::Reply answer_agent_poll(const std::string& agent, bool connected) override {
    polls.emplace_back(agent, connected);
    return on_poll ? on_poll(agent, connected) : protocol::Reply{protocol::Reply::Ok{}};
  }
  [[nodiscard]] protocol::Reply finish_agent_run(std::uint64_t turn, bool success) override {
    finished.emplace_back(turn, success);
    return on_finish ? on_finish(turn, success) : protocol::Reply{protocol::Reply::Ok{}};
  }
  void refresh_backend() override { ++backend_refreshes; }
  void set_onboarding_endpoint(std::uint16_t port, std::string token) override {
    onboarding.emplace(port, std::move(token));
    // The token was moved into `onboarding` on the line above, so it is handed on from there. The
    // parameter no longer holds it.
    if (on_endpoint) on_endpoint(port, onboarding->second);
  }
  [[nodiscard]] protocol::Reply append_comment_reply(const base::Uuid& comment, const std::string& text,
                                                     const std::vector<std::string>& activity) override {
    return on_reply ? on_reply(comment, text, activity) : protocol::Reply{protocol::Reply::Ok{}};
  }
  [[nodiscard]] protocol::Reply set_comment_resolved(const base::Uuid& comment, bool resolved) override {
    return on_resolve ? on_resolve(comment, resolved) : protocol::Reply{protocol::Reply::Ok{}};
  }
  void show_agent_activity(bool active, std::string message) override {
    activity.emplace_back(active, std::move(message));
  }
};

// The screens: the welcome screen and the window's growth as the test puts
// them; the client's pointer and the activity flash as the canvas frame
// keeps them (a highlight requested, a flash cleared); the cursor updates
// and the panel views posted counted.
struct ScreenRequestsStub final : ScreenRequests {
  bool welcome_up = false;
  bool growing = false;
  protocol::PrototypeSnapshot playback;
  std::vector<protocol::PrototypeRequest> prototype_requests;
  ActivityCursor pointer;
  ActivityFlash flash;
  int cursor_updates = 0;
  int panel_views_posted = 0;

  [[nodiscard]] bool welcome_screen_up() const override { return welcome_up; }
  [[nodiscard]] bool window_growing() const override { return growing; }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override { return playback; }
  [[nodiscard]] protocol::Reply prototype_request(const protocol::PrototypeRequest& request) override {
    prototype_requests.push_back(request);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  // Answers ok and changes nothing: `playback` keeps its value, and a test that wants playback
  // running sets it there. The refusal of authoring in `control` reads the document's session
  // locks, not this stub.
  [[nodiscard]] protocol::Reply set_prototype_mode(std::uint64_t /*fingerprint*/, std::uint64_t /*scene_index*/,
                                                   bool /*on*/) override {
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  // A reference that can be written through, so what the dispatcher does to the client's pointer
  // can be read straight from the field.
  [[nodiscard]] ActivityCursor& client_pointer() override { return pointer; }
  // Puts back a freshly built flash, which drops a highlight requested earlier. A test checking a
  // highlight has to look before the clear.
  void clear_activity_flash() override { flash = ActivityFlash{}; }
  void highlight_targets(FlashTarget targets) override { flash.request(std::move(targets)); }
  void update_pointer_cursor() override { ++cursor_updates; }
  void post_panel_views() override { ++panel_views_posted; }
};

}  // namespace florn::renderer::window
