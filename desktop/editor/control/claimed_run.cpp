// The window's side of the synchronous road: what `ControlDesk::run_claimed`
// asks of the window (the run itself and whether it refreshed the window,
// the save commit) and the status capture the "status" read asks for. Main
// thread only.

#include <algorithm>
#include <utility>
#include <variant>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/selection_summary.hpp"

namespace florn::renderer::window {

using protocol::Reply;
using protocol::Request;

// The refresh count is read before the run and compared after it. The flag is true only if a
// refresh happened during the run and the last one covered the session's present revision; a
// change made after that refresh turns it false.
ControlHost::Ran EditorWindow::run_control(const Request& request) {
  const std::uint64_t refreshes = document_refreshes_;
  protocol::Reply reply = control(request);
  return Ran{std::move(reply), document_refreshes_ != refreshes && refreshed_revision_ == session_.revision()};
}

// Borrows the window's outbox: the waiting events are set aside, the capture is posted into an
// empty one, and the two are swapped back. Events already waiting are neither lost nor mixed into
// the reply.
Reply EditorWindow::status_capture() {
  protocol::Outbox kept = std::exchange(outbox_, protocol::Outbox{});
  // Both calls must follow the swap, so that anything they post lands in the capture.
  sync_colour_picker();
  layer_rows_.post_view();
  const auto index = open_scene_index();
  // Without an open scene the reply has neither the scene event nor a selection; tool and status
  // are still posted.
  if (index) outbox_.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*index)}});
  // The selection as the status reads it: its name, kind, box and count.
  if (index) {
    if (auto summary = selection_summary(session_.document().scenes()[*index], selection_.selection_entries())) {
      outbox_.post(protocol::Event{protocol::Event::Selected{base::Shared<protocol::Selection>(std::move(*summary))}});
    }
  }
  outbox_.post(protocol::Event{protocol::Event::ToolChanged{tool_}});
  outbox_.post(protocol::Event{protocol::Event::StatusChanged{base::Shared<protocol::Status>(status_record())}});
  // Restores the kept events and takes the captured ones in one step, so nothing may be posted for
  // the capture after this.
  std::vector<protocol::Event> events = std::exchange(outbox_, std::move(kept)).release();
  return Reply{Reply::State{std::move(events)}};
}

protocol::Status EditorWindow::status_record() const {
  protocol::Status status;
  // Stays at its default unless a path is being edited.
  if (tools_.path_edit().session()) status.editing_path = tools_.path_edit().session()->node;
  if (const auto index = open_scene_index()) {
    const auto& scene = session_.document().scenes()[*index];
    // Capped before narrowing, as a larger index could turn negative in 32 bits.
    status.scene = static_cast<std::int32_t>(std::min<std::size_t>(*index, 0x7fffffff));
    status.scene_name = scene.name();
    status.three_d = scene.kind() == domain::SceneKind::ThreeD;
  }
  status.frames = canvas_frame_.frame_times().frames;
  // The counters stop at the 32-bit maximum instead of wrapping: 4294967296 quads would otherwise
  // read as 0.
  status.quads = static_cast<std::uint32_t>(std::min<std::uint64_t>(canvas_frame_.frame_times().last.quads, 0xffffffff));
  status.glyphs = static_cast<std::uint32_t>(std::min<std::uint64_t>(canvas_frame_.frame_times().last.glyphs, 0xffffffff));
  status.mesh_triangles = static_cast<std::uint32_t>(std::min<std::uint64_t>(canvas_frame_.frame_times().last.mesh_tris, 0xffffffff));
  status.instance_targets_rendered =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(canvas_frame_.frame_times().last.instances, 0xffffffff));
  status.cpu_ms = canvas_frame_.frame_times().cpu_ms;
  status.cpu_p50_ms = canvas_frame_.frame_times().cpu_p50_ms;
  status.cpu_p99_ms = canvas_frame_.frame_times().cpu_p99_ms;
  status.cursor = {static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  status.viewport = {camera_.viewport.x, camera_.viewport.y};
  status.zoom = camera_.zoom;
  // The camera is two-dimensional, so the third coordinate is fixed at 0.
  status.target = {camera_.center.x, camera_.center.y, 0.0F};
  return status;
}

}  // namespace florn::renderer::window
