// The window's side of the synchronous road: what a request aims at, and
// what `ControlDesk::run_claimed` asks of the window (the run itself and
// whether it refreshed the window, the save commit). Main thread only.

#include <utility>
#include <variant>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/editor_window.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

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

}  // namespace florn::renderer::window
