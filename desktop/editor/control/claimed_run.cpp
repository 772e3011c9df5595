// The window's side of the synchronous road: what a request aims at, what
// `ControlDesk::run_claimed` asks of the window (the run itself and
// whether it refreshed the window, the save commit) and the status capture
// the "status" read asks for. Main thread only.

#include <algorithm>
#include <utility>
#include <variant>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/selection_summary.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

using protocol::Reply;
using protocol::Request;

std::optional<FlashTarget> EditorWindow::control_targets(const Request& request) const {
  if (!session_.open_scene() || !control_.client_name()) return std::nullopt;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::SceneId id = *session_.open_scene();
  const FlashTarget whole{id, std::nullopt};
  const auto nodes = [&id](std::vector<domain::NodeId> list) { return FlashTarget{id, std::move(list)}; };
  if (const auto* command = std::get_if<protocol::Command>(&request.value)) {
    const auto* cursor = std::get_if<protocol::Command::Cursor>(&command->value);
    if (cursor == nullptr || !(camera_.zoom > 0.0F)) return std::nullopt;
    const float x = (cursor->x - camera_.viewport.x * 0.5F) / camera_.zoom + camera_.center.x;
    const float y = (cursor->y - camera_.viewport.y * 0.5F) / camera_.zoom + camera_.center.y;
    const std::optional<hit::Hit> hit = hit::hit_test(*scene, x, y);
    if (!hit) return std::nullopt;
    return nodes({hit->node});
  }
  const auto* query = std::get_if<protocol::ReadRequest>(&request.value);
  if (query == nullptr) return std::nullopt;
  using protocol::ReadRequest;
  return std::visit(
      [&](const auto& read) -> std::optional<FlashTarget> {
        using T = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<T, ReadRequest::Nodes>) {
          // The listing reads the id it carries as the node to list.
          if (!read.scene) return whole;
          return nodes({domain::NodeId::from_uuid(read.scene->uuid())});
        } else if constexpr (std::is_same_v<T, ReadRequest::Screenshot>) {
          return whole;
        } else if constexpr (std::is_same_v<T, ReadRequest::InstanceNodes>) {
          if (read.path.empty()) return std::nullopt;
          return nodes({read.path.front()});
        } else if constexpr (std::is_same_v<T, ReadRequest::Path> || std::is_same_v<T, ReadRequest::Interactions>) {
          return nodes({read.node});
        } else if constexpr (std::is_same_v<T, ReadRequest::Selection>) {
          if (session_.selection().empty()) return std::nullopt;
          return nodes(session_.selection());
        } else if constexpr (std::is_same_v<T, ReadRequest::ScreenshotFrame>) {
          if (read.scene != id) return std::nullopt;
          if (!read.node) return whole;
          return nodes({*read.node});
        } else {
          return std::nullopt;
        }
      },
      query->value);
}

ControlHost::Ran EditorWindow::run_control(const Request& request) {
  const std::uint64_t refreshes = document_refreshes_;
  protocol::Reply reply = control(request);
  return Ran{std::move(reply), document_refreshes_ != refreshes && refreshed_revision_ == session_.revision()};
}

Reply EditorWindow::status_capture() {
  protocol::Outbox kept = std::exchange(outbox_, protocol::Outbox{});
  sync_colour_picker();
  post_omnibar_context();
  const auto index = open_scene_index();
  if (index) outbox_.post(protocol::Event{protocol::Event::SceneActivated{static_cast<std::uint64_t>(*index)}});
  // The selection as the status reads it: its name, kind, box and count.
  if (index) {
    if (auto summary = selection_summary(session_.document().scenes()[*index], selection_entries())) {
      outbox_.post(protocol::Event{protocol::Event::Selected{base::Shared<protocol::Selection>(std::move(*summary))}});
    }
  }
  outbox_.post(protocol::Event{protocol::Event::ToolChanged{tool_}});
  outbox_.post(protocol::Event{protocol::Event::StatusChanged{base::Shared<protocol::Status>(status_record())}});
  std::vector<protocol::Event> events = std::exchange(outbox_, std::move(kept)).release();
  return Reply{Reply::State{std::move(events)}};
}

protocol::Status EditorWindow::status_record() const {
  protocol::Status status;
  if (path_edit_session()) status.editing_path = path_edit_session()->node;
  if (const auto index = open_scene_index()) {
    const auto& scene = session_.document().scenes()[*index];
    status.scene = static_cast<std::int32_t>(std::min<std::size_t>(*index, 0x7fffffff));
    status.scene_name = scene.name();
    status.three_d = scene.kind() == domain::SceneKind::ThreeD;
  }
  status.frames = frame_times_.frames;
  status.quads = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_times_.last.quads, 0xffffffff));
  status.glyphs = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_times_.last.glyphs, 0xffffffff));
  status.mesh_triangles = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_times_.last.mesh_tris, 0xffffffff));
  status.instance_targets_rendered =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_times_.last.instances, 0xffffffff));
  status.cpu_ms = frame_times_.cpu_ms;
  status.cpu_p50_ms = frame_times_.cpu_p50_ms;
  status.cpu_p99_ms = frame_times_.cpu_p99_ms;
  status.cursor = {static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  status.viewport = {camera_.viewport.x, camera_.viewport.y};
  status.zoom = camera_.zoom;
  status.target = {camera_.center.x, camera_.center.y, 0.0F};
  return status;
}

}  // namespace florn::renderer::window
