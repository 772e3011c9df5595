#pragma once
// `RequestDispatcher`: the editor's request dispatcher and what `ControlConnection`
// and the read queries ask of the editor. It takes a posted request in
// (`handle_control_event`: the welcome gate, the recovery question, the
// open-gesture rule, then the road by kind), runs one request against the
// editor (`control`, `run_command`), tells whether a claimed run already
// refreshed the window, gives the version
// every reply carries and the save-commit and gizmo-drag rules, keeps the
// welcome gate, builds the diagnostics report (reused while nothing it read
// changed), captures the status a client's view needs and what control
// replies read of the view, keeps the client's name and rewinds the drag of
// a client that left. Start with `handle_control_event` and `control`.
// Beyond the session and the view it reaches the other areas through
// `RequestRoles`: `ControlConnection`, the read queries, `DocumentEdits`
// and an interface for each role the rest plays for a request (a header of
// its own in requests/), which the window answers
// (window_control_wiring.hpp).

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/requests/agent_requests.hpp"
#include "editor/requests/editor_readings.hpp"
#include "editor/requests/request_edits.hpp"
#include "editor/requests/screen_requests.hpp"
#include "editor/requests/worker_requests.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/window_config.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/control_requests.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/control/envelope.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"

namespace florn::renderer::window {


// What the road reaches beyond the session and the view, by the role each
// plays in serving a request.
struct RequestRoles {
  // The control surface: replies, the claimed run, the client and its
  // pointer, the diagnostics report kept.
  ControlConnection& control;
  // The read requests and what a request aims at.
  ReadQueries& reads;
  // The gestures, "new", the refresh after a change and the session's locks
  // (a committing save, playback, a gizmo drag).
  DocumentEdits& document;
  // What the status, the view snapshot and the diagnostics read.
  const EditorReadings& readings;
  // The edits and history steps a request makes.
  RequestEdits& edits;
  // The requests a worker answers later.
  WorkerRequests& workers;
  // The agent's and the comments' requests.
  AgentRequests& agent;
  // The screens a request waits for or opens, and what it shows on them.
  ScreenRequests& screens;
};

// What control replies read of the view.
struct ViewSnapshot {
  std::string scene_name;  // empty when no scene is open
  std::int64_t scene_index = -1;  // -1 when none or beyond the 32-bit range
  std::optional<domain::SceneKind> kind;
  // The path under point editing, when its session is in the open scene
  // and the path is the one selected node.
  std::optional<domain::NodeId> editing_path;
  DesignSize logical_size;
  double scale_factor = 1.0;
  camera::Camera2d camera_2d;
  std::optional<camera::Camera3d> camera_3d;  // when a 3D scene is shown
};

class RequestDispatcher final : public ControlHost, public ReadHost, public ControlRequests, public RequestIntake {
 public:
  RequestDispatcher(const EditorContext& context, RequestRoles parts) : context_(context), parts_(parts) {}
  RequestDispatcher(const RequestDispatcher&) = delete;
  RequestDispatcher& operator=(const RequestDispatcher&) = delete;

  // Claims, checks and runs (or hands to a worker) one posted request
  // (control/intake.cpp). While the window grows out of the welcome screen
  // the request waits for it instead; at most 64 wait, and more are
  // refused as the welcome gate refuses them.
  void handle_control_event(ControlEvent event) override;
  // Runs the requests that waited for the window to grow, in the order
  // they came; nothing while it still grows.
  void run_requests_held_for_fit();
  // Runs one control request against the editor on the main thread and
  // gives its reply (control/synchronous_control.cpp).
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override;
  // A command on the synchronous road: gestures, properties, the tool,
  // else `execute_command` (whose refusals the caller shows itself).
  [[nodiscard]] protocol::Reply run_command(const protocol::Command& command);

  // Counts one refresh of the window, made at `revision`.
  void note_refresh(std::uint64_t revision) {
    ++document_refreshes_;
    refreshed_revision_ = revision;
  }

  // Whether requests beyond the welcome screen's own are served now.
  [[nodiscard]] bool control_gate_open() const override;
  // The diagnostics report, reused while nothing it read changed
  // (control/diagnostics.cpp).
  [[nodiscard]] protocol::Reply diagnostics_report() override;
  // The events a client's status view needs, captured without disturbing
  // what the panels still have queued (control/claimed_run.cpp).
  [[nodiscard]] protocol::Reply status_capture() override;
  // The window's status record (the "status" event's payload).
  [[nodiscard]] protocol::Status status_record() const;
  // What control replies read of the view now (control/claimed_run.cpp).
  [[nodiscard]] ViewSnapshot view_snapshot() const;
  // The drag a client is making, kept so that it can be rewound.
  [[nodiscard]] const std::optional<ControllerDrag>& controller_drag() const { return controller_drag_; }
  void record_controller_drag(ControllerDrag drag) { controller_drag_ = std::move(drag); }
  // The interaction state was reset: a drag recorded before is not rewound.
  void forget_controller_drag() { controller_drag_.reset(); }
  // The client left: its open gesture is abandoned and its recorded drag
  // rewound, journalled like any edit (control/intake.cpp).
  void handle_controller_left();
  // Stores the client's name (empty clears it), puts its pointer at the
  // view's centre and forgets any target highlight.
  void set_client_name(std::string name);
  // A history step landed: the client's pointer follows it under control
  // and rests on nothing otherwise (control_connection.hpp).
  void follow_step(StepHints& hints) { parts_.control.follow_step(hints); }
  // The interaction state was reset: the client's pointer rests on nothing.
  void hide_client_pointer() { parts_.control.hide_client_pointer(); }
  // Set by "identitylocal".
  [[nodiscard]] bool local_identity() const { return local_identity_; }
  void set_local_identity(bool local) { local_identity_ = local; }

  // What the desk asks of the editor.
  [[nodiscard]] protocol::ProjectVersion control_version() const override;
  [[nodiscard]] bool save_commit_open() const override;
  [[nodiscard]] bool gizmo_dragging() const override { return parts_.document.session_locks().gizmo_drag; }
  Ran run_control(const protocol::Request& request) override;
  void refresh_after_control() override { parts_.document.document_changed(); }
  void highlight_control_targets(FlashTarget targets) override;
  [[nodiscard]] ActivityCursor& client_pointer() override;

 private:
  // What the read queries ask of the editor besides the above.
  [[nodiscard]] protocol::Reply project_context() const override { return parts_.document.project_context(); }
  [[nodiscard]] bool capture_surface_up() const override { return parts_.workers.capture_surface_up(); }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override;
  // What the last diagnostics report depended on.
  [[nodiscard]] DiagnosticsKey diagnostics_key() const;
  // The intake proper: the welcome gate, the recovery question, the
  // open-gesture rule, then the road by kind.
  void take_control_event(ControlEvent event);

  EditorContext context_;
  RequestRoles parts_;
  // The refreshes `note_refresh` counted, and the revision the last one
  // saw: a client's request whose change already refreshed the window at
  // the revision it ends on is not refreshed once more.
  std::uint64_t document_refreshes_ = 0;
  std::uint64_t refreshed_revision_ = 0;
  bool local_identity_ = false;
  std::optional<ControllerDrag> controller_drag_;
  // Whether the open gesture is the client's own, begun by its request:
  // the only one its leaving abandons (a person's typing run or drag stays).
  bool client_gesture_ = false;
  // Requests that came while the window grew out of the welcome screen.
  std::deque<ControlEvent> held_for_fit_;
};

}  // namespace florn::renderer::window
