/*
 * Answers the request road's questions and carries out its requests through references to the
 * window's areas, which must outlive these objects. Questions about state are worked out at the
 * time of the call, often from whether an optional or a pointer holds something. Work that is
 * answered later takes its event or pending request by value and moves it into the area that does
 * the work. The edits and the prototype mode meet the command runner's adapters in shared areas
 * such as `InspectorEdits` and `PrototypePlayer`, so a change in one of those reaches both roads.
 */
#pragma once
// What `RequestDispatcher`'s requests reach in the other areas: each class
// answers one of the road's interfaces (requests/) from the few areas that
// hold the answer, and `EditorWindow::Areas` hands the road one of each.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/exports/exports.hpp"
#include "editor/frames/frame_activity.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/pointer_cursor.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/requests/agent_requests.hpp"
#include "editor/requests/editor_readings.hpp"
#include "editor/requests/request_edits.hpp"
#include "editor/requests/screen_requests.hpp"
#include "editor/requests/worker_requests.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screens.hpp"
#include "editor/styles/style_library.hpp"
#include "editor/workers/import_ports.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer {
// A forward declaration is enough, because the code below holds a reference to the owning pointer
// and tests it for null without using the object.
class Gpu;
}  // namespace florn::renderer

namespace florn::shell {
class Window;
}  // namespace florn::shell

namespace florn::renderer::window {

// The agent's and the comments' requests: the agent pump and desk, the
// comment threads, the composer and the panels (who has the keyboard), and
// the toast.
class WindowAgentRequests final : public AgentRequests {
 public:
  WindowAgentRequests(AgentPump& pump, AgentState& desk, CommentThreads& comments, const AgentComposer& composer,
                      const PanelRequests& panels, canvas_chrome::Toast& toast, const EditorClock& clock)
      : pump_(pump), agent_state_(desk), comments_(comments), composer_(composer), panels_(panels), toast_(toast),
        clock_(clock) {}

  [[nodiscard]] bool on_send_button(float x, float y) const override { return pump_.omnibar_button_hit(x, y); }
  // Pressing the button and `send_prompt` enter `AgentPump` by two different functions, so they
  // aren't interchangeable.
  void press_send_button() override { pump_.dispatch_agent_prompt(); }
  void send_prompt() override { pump_.send_agent_prompt(); }
  // Enter goes to the prompt when three things hold at once: the prompt field has the focus, no
  // panel holds the keyboard, and the thread doesn't hold it either. With the focus flag set but a
  // panel field being typed in, the answer is false and Enter stays with the panel.
  [[nodiscard]] bool omnibar_takes_enter() const override {
    return composer_.omnibar_focus && !panels_.holds_keyboard() && !composer_.thread_keyboard;
  }
  [[nodiscard]] protocol::Reply answer_agent_poll(const std::string& agent, bool connected) override {
    return pump_.answer_agent_poll(agent, connected);
  }
  [[nodiscard]] protocol::Reply finish_agent_run(std::uint64_t turn, bool success) override {
    return pump_.finish_agent_run(turn, success);
  }
  void refresh_backend() override { agent_state_.refresh_backend(); }
  // The token is moved into `AgentState`, so the string passed in is used up and no copy stays
  // behind here.
  void set_onboarding_endpoint(std::uint16_t port, std::string token) override {
    agent_state_.set_onboarding_endpoint(port, std::move(token));
  }
  [[nodiscard]] protocol::Reply append_comment_reply(const base::Uuid& comment, const std::string& text,
                                                     const std::vector<std::string>& activity) override {
    return comments_.append_comment_reply(comment, text, activity);
  }
  [[nodiscard]] protocol::Reply set_comment_resolved(const base::Uuid& comment, bool resolved) override {
    return comments_.set_comment_resolved(comment, resolved);
  }
  // Both the start and the end of an activity go through this call, told apart by `active`. The
  // third argument is fixed to false, and the time is read from the window's clock at the moment
  // of the call, so the caller supplies none.
  void show_agent_activity(bool active, std::string message) override {
    toast_.show(active, std::move(message), false, clock_.now());
  }

 private:
  AgentPump& pump_;
  AgentState& agent_state_;
  CommentThreads& comments_;
  const AgentComposer& composer_;
  const PanelRequests& panels_;
  canvas_chrome::Toast& toast_;
  const EditorClock& clock_;
};

// The requests a worker answers later: `ProjectStorage` (save, open,
// "new", recovery), the image imports and `Exports` (exports and
// screenshots), with the pending jobs, the import ports and the native
// window and renderer they ask about.
class WindowWorkerRequests final : public WorkerRequests {
 public:
  // The import ports, the native window and the renderer are held as references to their owners'
  // optional or smart pointer. They may be empty when this object is built and filled later, and
  // the questions below see the change.
  WindowWorkerRequests(ProjectStorage& persistence, ImageImports& imports, Exports& exports,
                       const PendingJobs& work, const std::optional<ImportPorts>& import_ports,
                       const std::shared_ptr<shell::Window>& native_window, const std::unique_ptr<Gpu>& gpu)
      : persistence_(persistence),
        imports_(imports),
        exports_(exports),
        work_(work),
        import_ports_(import_ports),
        native_window_(native_window),
        gpu_(gpu) {}

  [[nodiscard]] bool recovery_choice_pending() const override { return work_.pending_recovery().has_value(); }
  // The presence of the import ports is what decides this; nothing about a particular project is
  // looked at.
  [[nodiscard]] bool new_project_on_worker() const override { return import_ports_.has_value(); }
  // A capture needs both the native window and the renderer, so one of them being null is enough
  // for a no.
  [[nodiscard]] bool capture_surface_up() const override { return native_window_ && gpu_; }

  // The event is handed over for good: it is moved from the caller through this method into
  // `ProjectStorage`. The caller must read anything it still needs from the event before calling.
  // The other methods here that take an event work the same way.
  void start_persistence_request(ControlEvent event) override {
    persistence_.start_persistence_request(std::move(event));
  }
  void start_new_project(ControlEvent event) override { persistence_.start_new_project(std::move(event)); }
  void handle_recovery_request(ControlEvent event) override { persistence_.handle_recovery_request(std::move(event)); }
  void start_image_import(ControlEvent event) override { imports_.start_image_import(std::move(event)); }
  void start_html_export(ControlEvent event) override { exports_.start_html_export(std::move(event)); }
  // What to export is lent by reference for the length of the call, while the pending request is
  // moved on. An export that carries on afterwards therefore has to keep its own copy of the
  // options and the version. The node export and the capture below follow the same split.
  void start_png_export(const protocol::PngExport& png, const std::optional<protocol::ProjectVersion>& version,
                        PendingRequest request) override {
    exports_.start_png_export(png, version, std::move(request));
  }
  void start_node_export(const protocol::NodeExport& request, const std::optional<protocol::ProjectVersion>& version,
                         PendingRequest pending) override {
    exports_.start_node_export(request, version, std::move(pending));
  }
  void start_capture(const std::optional<protocol::ReadRequest::ScreenshotFrame>& frame, bool mutate,
                     PendingRequest request) override {
    exports_.start_capture(frame, mutate, std::move(request));
  }
  // This takes the finished reply, so it has to be called once the reply is known and not when the
  // request starts.
  void leave_welcome_after_reply(const protocol::Reply& reply) override {
    persistence_.leave_welcome_after_reply(reply);
  }

 private:
  ProjectStorage& persistence_;
  ImageImports& imports_;
  Exports& exports_;
  const PendingJobs& work_;
  const std::optional<ImportPorts>& import_ports_;
  const std::shared_ptr<shell::Window>& native_window_;
  const std::unique_ptr<Gpu>& gpu_;
};

// The screens a request waits for or opens and what it shows on them: the
// screens' state, the prototype player, the canvas frame, the pointer
// cursor, the pickers and the layer rows.
class WindowScreenRequests final : public ScreenRequests {
 public:
  WindowScreenRequests(const Screens& screens, const Playback& playback, PrototypePlayer& player, FrameActivity& frame,
                       PointerCursor& pointer_cursor, PickerSync& pickers, LayerRows& layer_rows)
      : screens_(screens),
        playback_(playback),
        player_(player),
        frame_(frame),
        pointer_cursor_(pointer_cursor),
        pickers_(pickers),
        layer_rows_(layer_rows) {}

  [[nodiscard]] bool welcome_screen_up() const override { return screens_.welcome().has_value(); }
  // The window counts as growing for as long as the screens hold a fit; there is no separate flag
  // to keep in step.
  [[nodiscard]] bool window_growing() const override { return screens_.fit().has_value(); }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override {
    return playback_.snapshot();
  }
  [[nodiscard]] protocol::Reply prototype_request(const protocol::PrototypeRequest& request) override {
    return player_.request(request);
  }
  // The command runner's `set_prototype_mode` ends in the same player call, so both roads get the
  // same result for the same three values.
  [[nodiscard]] protocol::Reply set_prototype_mode(std::uint64_t fingerprint, std::uint64_t scene_index,
                                                   bool on) override {
    return player_.set_mode(fingerprint, scene_index, on);
  }
  // This is a live, writable reference to the cursor that `FrameActivity` keeps. What the caller
  // changes through it is changed for the frame too, and no setter is called.
  [[nodiscard]] ActivityCursor& client_pointer() override { return frame_.activity_cursor(); }
  void clear_activity_flash() override { frame_.clear_activity_flash(); }
  // The targets are moved into a queue, so the highlight is not drawn by this call itself.
  void highlight_targets(FlashTarget targets) override { frame_.queue_target_highlight(std::move(targets)); }
  void update_pointer_cursor() override { pointer_cursor_.update(); }
  // The colour picker is synced before the layer rows are posted. The rows go out by `post_view`,
  // not by the `post` that the command runner's `post_layer_rows` uses.
  void post_panel_views() override {
    pickers_.sync_colour_picker();
    layer_rows_.post_view();
  }

 private:
  const Screens& screens_;
  const Playback& playback_;
  PrototypePlayer& player_;
  FrameActivity& frame_;
  PointerCursor& pointer_cursor_;
  PickerSync& pickers_;
  LayerRows& layer_rows_;
};

// The edits a request makes: the edit verbs, the inspector edits, the
// command runner, the style library over the panels and `DocumentEdits`,
// the canvas text entry and the history steps' hints.
class WindowRequestEdits final : public RequestEdits {
 public:
  // The edit verbs have two uses: they apply edits and layer commands directly, and they are the
  // edits lent to the style library.
  WindowRequestEdits(const EditorContext& context, EditVerbs& verbs, InspectorEdits& inspector, CommandRunner& commands,
                     const PanelRequests& panels, DocumentEdits& document, CanvasTextEntry& text_entry, HistorySteps& history)
      : context_(context),
        verbs_(verbs),
        inspector_(inspector),
        commands_(commands),
        panels_(panels),
        document_(document),
        text_entry_(text_entry),
        history_(history) {}

  // The edit is only lent here, while the command runner's method of the same name takes it over.
  // An empty reply is passed back as empty for the caller to deal with.
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(const protocol::Edit& edit) override {
    return verbs_.apply_edit(edit);
  }
  [[nodiscard]] protocol::Reply apply_layer_command(const protocol::Command& command) override {
    return verbs_.apply_layer_command(command);
  }
  [[nodiscard]] protocol::Reply apply_inspector_edit(const protocol::Property& property) override {
    return inspector_.apply_inspector_edit(property);
  }
  [[nodiscard]] protocol::Reply execute_inspector_command(const protocol::Command& command) override {
    return inspector_.execute_inspector_command(command);
  }
  [[nodiscard]] protocol::Reply apply_component_command(const protocol::Command& command) override {
    return inspector_.apply_component_command(command);
  }
  [[nodiscard]] protocol::Reply run_style_command(const protocol::Command& command) override {
    // The `window::` is needed: inside the class the plain name finds this method, which hides the
    // free function and doesn't take these two arguments. The `StyleRoads` temporary lives until
    // the call returns, and its edits are the edit verbs, where the command runner's version
    // passes `ProtocolEdits`.
    return window::run_style_command(StyleRoads{context_, panels_, verbs_, document_}, command);
  }
  [[nodiscard]] std::optional<protocol::Reply> press_key_command(const protocol::Command& command) override {
    return commands_.press_key_command(command);
  }
  [[nodiscard]] std::optional<protocol::Reply> select_command(const protocol::Command& command) override {
    return commands_.select_command(command);
  }
  // This variant returns nothing, so a caller that has to answer a request needs another source
  // for its reply. `press_key_command` and `select_command` return an optional one.
  void execute_command(const protocol::Command& command) override { commands_.execute_command(command); }
  [[nodiscard]] bool text_entry_open() const override { return text_entry_.open(); }
  void end_text_entry() override { text_entry_.end(); }
  // Starting and ending a followed run belong together, and nothing here pairs them. A caller that
  // starts one must also reach `end_followed_run` when the work fails, passing whether the
  // document changed.
  void start_followed_run(bool follow) override { history_.start_followed_run(follow); }
  void end_followed_run(bool document_changed) override { history_.end_followed_run(document_changed); }

 private:
  const EditorContext& context_;
  EditVerbs& verbs_;
  InspectorEdits& inspector_;
  CommandRunner& commands_;
  const PanelRequests& panels_;
  DocumentEdits& document_;
  CanvasTextEntry& text_entry_;
  HistorySteps& history_;
};

// What the status, the view snapshot and the diagnostics read: the canvas
// tools (point editing), the selection, the tool and the pointer, the canvas
// frame's times, the toast's warning, the orbit camera and `ImageStore`.
class WindowEditorReadings final : public EditorReadings {
 public:
  // All of these are held const, so reading a status or a snapshot can't change the editor through
  // this object.
  WindowEditorReadings(const CanvasTools& tools, const SelectionChanges& selection, const protocol::Tool& tool,
                       const CursorPosition& cursor, const FrameActivity& frame, const canvas_chrome::Toast& toast,
                       const std::optional<camera::Camera3d>& orbit, const ImageStore& images)
      : tools_(tools),
        selection_(selection),
        tool_(tool),
        cursor_(cursor),
        frame_(frame),
        toast_(toast),
        orbit_(orbit),
        images_(images) {}

  // The result refers to the canvas tools' own optional, not to a copy. It can become empty once
  // the path edit ends, so test it again after anything that may end the edit and don't keep a
  // reference to the session inside.
  [[nodiscard]] const std::optional<path_edit::PathEditSession>& path_edit_session() const override {
    return tools_.path_edit().session();
  }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override {
    return selection_.selection_entries();
  }
  [[nodiscard]] protocol::Tool tool() const override { return tool_; }
  // The tool and the cursor are small values returned as copies, so they stay as they were read
  // even if the window's own values move on.
  [[nodiscard]] CursorPosition cursor() const override { return cursor_; }
  [[nodiscard]] const FrameTimes& frame_times() const override { return frame_.frame_times(); }
  // The warning is whatever the toast holds at the moment; no copy is kept here, and an empty
  // optional means that there is none.
  [[nodiscard]] const std::optional<std::string>& journal_warning() const override { return toast_.warning(); }
  // Here the camera's optional is returned by reference, while `WindowCommandView::orbit` returns
  // a copy. Copy it before keeping it past a change of scene or camera.
  [[nodiscard]] const std::optional<camera::Camera3d>& orbit() const override { return orbit_; }
  [[nodiscard]] const std::optional<image_assets::ImageAssets>& image_assets() const override {
    return images_.assets();
  }

 private:
  const CanvasTools& tools_;
  const SelectionChanges& selection_;
  const protocol::Tool& tool_;
  const CursorPosition& cursor_;
  const FrameActivity& frame_;
  const canvas_chrome::Toast& toast_;
  const std::optional<camera::Camera3d>& orbit_;
  const ImageStore& images_;
};

}  // namespace florn::renderer::window
