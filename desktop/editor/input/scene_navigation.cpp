// Entering the main scene of a scene instance and going back: each entry
// remembers the scene left, its camera, its entered container and its
// selection, so that going back shows the place as it was left.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/scene/scene_instance.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

std::optional<std::size_t> scene_index_of(const domain::Document& document, const domain::SceneId& id) {
  const auto& scenes = document.scenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].id() == id) return i;
  }
  return std::nullopt;
}

}  // namespace

bool EditorWindow::enter_scene_instance(domain::NodeId node) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return false;
  const domain::Node* found = scene->node(node);
  const auto* instance = found != nullptr ? found->data.get_if<domain::SceneInstance>() : nullptr;
  if (instance == nullptr || instance->scene == scene->id()) return false;
  const domain::SceneId main = instance->scene;
  const std::optional<std::size_t> index = scene_index_of(session_.document(), main);
  if (!index) return false;

  set_selection(selection_entry(node) ? std::vector<domain::NodeId>{node} : std::vector<domain::NodeId>{});
  SceneBackEntry entry{session_.selection(), scene->id(), camera_, entered_container()};

  // Opening a scene starts its navigation afresh; this stack goes on.
  std::vector<SceneBackEntry> stack = std::move(scene_back_stack_);
  scene_back_stack_.clear();
  execute_command(protocol::Command{protocol::Command::Scene{static_cast<std::uint64_t>(*index)}});
  scene_back_stack_ = std::move(stack);
  if (session_.open_scene() != main) return false;
  scene_back_stack_.push_back(std::move(entry));
  spdlog::info("entered a scene instance node={}", node.to_string());
  return true;
}

void EditorWindow::scene_back() {
  if (session_.document().scenes().empty()) {
    scene_back_stack_.clear();
    return;
  }
  // Scenes deleted since they were left are passed over.
  while (!scene_back_stack_.empty() && !scene_index_of(session_.document(), scene_back_stack_.back().scene)) {
    scene_back_stack_.pop_back();
  }
  if (scene_back_stack_.empty()) return;
  SceneBackEntry entry = std::move(scene_back_stack_.back());
  scene_back_stack_.pop_back();
  const std::size_t index = *scene_index_of(session_.document(), entry.scene);

  std::vector<SceneBackEntry> rest = std::move(scene_back_stack_);
  scene_back_stack_.clear();
  execute_command(protocol::Command{protocol::Command::Scene{static_cast<std::uint64_t>(index)}});
  scene_back_stack_ = std::move(rest);

  camera_.center = entry.camera.center;
  camera_.zoom = entry.camera.zoom;
  camera_.viewport = {std::max(camera_.viewport.x, 1.0F), std::max(camera_.viewport.y, 1.0F)};
  const domain::Scene* reopened = session_.document().scene(entry.scene);
  entered_container_.reset();
  if (entry.container && reopened != nullptr && reopened->node(*entry.container) != nullptr) {
    entered_container_ = entry.container;
  }
  select_visible_ids(entry.selected);
  request_redraw();
}

}  // namespace florn::renderer::window
