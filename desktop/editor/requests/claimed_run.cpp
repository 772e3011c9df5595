// The road's side of the synchronous run: what `ControlConnection::run_claimed`
// asks of the editor (the run itself and whether it refreshed the window,
// the save commit), the status capture the "status" read asks for and the
// client's name. Main thread only.

#include "editor/requests/request_dispatcher.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/input/selection_summary.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/requests/editor_readings.hpp"
#include "editor/requests/request_edits.hpp"
#include "editor/requests/screen_requests.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

using protocol::Reply;
using protocol::Request;

protocol::ProjectVersion RequestDispatcher::control_version() const { return context_.session.project_version(); }

bool RequestDispatcher::save_commit_open() const { return parts_.document.session_locks().save_committing; }

void RequestDispatcher::highlight_control_targets(FlashTarget targets) {
  parts_.screens.highlight_targets(std::move(targets));
}

bool RequestDispatcher::control_gate_open() const {
  // Until the window has grown to the editor's size after the welcome
  // screen the gate stays shut as well.
  return !parts_.screens.welcome_screen_up() && !parts_.screens.window_growing();
}

protocol::PrototypeSnapshot RequestDispatcher::playback_snapshot() const { return parts_.screens.playback_snapshot(); }

ActivityCursor& RequestDispatcher::client_pointer() { return parts_.screens.client_pointer(); }

ControlHost::Ran RequestDispatcher::run_control(const Request& request) {
  const std::uint64_t refreshes = document_refreshes_;
  const std::uint64_t revision = context_.session.revision();
  // A named client's steps are followed: each names its nodes for the
  // client's pointer. A change no step named leaves no hint behind.
  parts_.edits.start_followed_run(parts_.control.under_control());
  protocol::Reply reply = control(request);
  parts_.edits.end_followed_run(context_.session.revision() != revision);
  return Ran{std::move(reply), document_refreshes_ != refreshes && refreshed_revision_ == context_.session.revision()};
}

void RequestDispatcher::set_client_name(std::string name) {
  // The client's pointer starts at the centre of the view; what the last
  // client was shown goes.
  parts_.control.name_client(std::move(name), context_.view.camera.center);
  parts_.screens.clear_activity_flash();
  context_.redraw.request_redraw();
}

Reply RequestDispatcher::status_capture() {
  protocol::Outbox kept = std::exchange(context_.outbox, protocol::Outbox{});
  parts_.screens.post_panel_views();
  const auto index = context_.session.open_scene_index();
  if (index) context_.outbox.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*index)}});
  // The selection as the status reads it: its name, kind, box and count.
  if (index) {
    const auto& scene = context_.session.document().scenes()[*index];
    if (auto summary = selection_summary(scene, parts_.readings.selection_entries())) {
      context_.outbox.post(
          protocol::Event{protocol::Event::Selected{base::Shared<protocol::Selection>(std::move(*summary))}});
    }
  }
  context_.outbox.post(protocol::Event{protocol::Event::ToolChanged{parts_.readings.tool()}});
  context_.outbox.post(
      protocol::Event{protocol::Event::StatusChanged{base::Shared<protocol::Status>(status_record())}});
  std::vector<protocol::Event> events = std::exchange(context_.outbox, std::move(kept)).release();
  return Reply{Reply::State{std::move(events)}};
}

protocol::Status RequestDispatcher::status_record() const {
  protocol::Status status;
  if (const auto& editing = parts_.readings.path_edit_session()) status.editing_path = editing->node;
  if (const auto index = context_.session.open_scene_index()) {
    const auto& scene = context_.session.document().scenes()[*index];
    status.scene = static_cast<std::int32_t>(std::min<std::size_t>(*index, 0x7fffffff));
    status.scene_name = scene.name();
    status.three_d = scene.kind() == domain::SceneKind::ThreeD;
  }
  const FrameTimes& times = parts_.readings.frame_times();
  status.frames = times.frames;
  status.quads = static_cast<std::uint32_t>(std::min<std::uint64_t>(times.last.quads, 0xffffffff));
  status.glyphs = static_cast<std::uint32_t>(std::min<std::uint64_t>(times.last.glyphs, 0xffffffff));
  status.mesh_triangles = static_cast<std::uint32_t>(std::min<std::uint64_t>(times.last.mesh_tris, 0xffffffff));
  status.instance_targets_rendered =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(times.last.instances, 0xffffffff));
  status.cpu_ms = times.cpu_ms;
  status.cpu_p50_ms = times.cpu_p50_ms;
  status.cpu_p99_ms = times.cpu_p99_ms;
  const CursorPosition cursor = parts_.readings.cursor();
  status.cursor = {static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
  status.viewport = {context_.view.camera.viewport.x, context_.view.camera.viewport.y};
  status.zoom = context_.view.camera.zoom;
  status.target = {context_.view.camera.center.x, context_.view.camera.center.y, 0.0F};
  status.journal_warning = parts_.readings.journal_warning();
  return status;
}


ViewSnapshot RequestDispatcher::view_snapshot() const {
  ViewSnapshot view;
  view.logical_size = context_.view.viewport;
  view.scale_factor = context_.view.scale;
  view.camera_2d = context_.view.camera;
  if (auto index = context_.session.open_scene_index()) {
    const auto& scene = context_.session.document().scenes()[*index];
    view.scene_name = scene.name();
    if (*index <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      view.scene_index = static_cast<std::int64_t>(*index);
    }
    view.kind = scene.kind();
    if (scene.kind() == domain::SceneKind::ThreeD) view.camera_3d = parts_.readings.orbit();
    const auto& editing = parts_.readings.path_edit_session();
    const auto& selected = context_.session.selection();
    if (editing && editing->scene == scene.id() && selected.size() == 1 && selected.front() == editing->node) {
      view.editing_path = editing->node;
    }
  }
  return view;
}

}  // namespace florn::renderer::window
