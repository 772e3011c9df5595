// Entering the main scene of a scene instance and going back: each entry
// remembers the scene left, its camera, its entered container and its
// selection, so that going back shows the place as it was left.

#include "editor/input/scene_navigation.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/scene/scene_instance.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/selection_operations.hpp"

namespace florn::renderer::window {

namespace {

std::optional<std::size_t> scene_index_of(const domain::Document& document, const domain::SceneId& id) {
  const auto& scenes = document.scenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].id() == id) return i;
  }
  return std::nullopt;
}

// Opens the document's scene at `index` as the "scene" command does.
void open_scene_at(CommandExecutor& commands, std::size_t index) {
  commands.execute_command(protocol::Command{protocol::Command::Scene{static_cast<std::uint64_t>(index)}});
}

}  // namespace

SceneNavigation::SceneNavigation(EditorContext& context, SelectionOperations& selection, CommandExecutor& commands)
    : context_(context), session_(context.session), selection_(selection), commands_(commands) {}

bool SceneNavigation::enter_scene_instance(domain::NodeId node) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return false;
  const domain::Node* found = scene->node(node);
  const auto* instance = found != nullptr ? found->data.get_if<domain::SceneInstance>() : nullptr;
  if (instance == nullptr || instance->scene == scene->id()) return false;
  const domain::SceneId main = instance->scene;
  const std::optional<std::size_t> index = scene_index_of(session_.document(), main);
  if (!index) return false;

  selection_.set_selection(selection_.selection_entry(node) ? std::vector<domain::NodeId>{node} : std::vector<domain::NodeId>{});
  SceneBackEntry entry{session_.selection(), scene->id(), context_.view.camera, selection_.entered_container()};

  // Opening a scene starts its navigation afresh; this stack goes on.
  std::vector<SceneBackEntry> stack = std::move(scene_back_stack_);
  scene_back_stack_.clear();
  open_scene_at(commands_, *index);
  scene_back_stack_ = std::move(stack);
  if (session_.open_scene() != main) return false;
  scene_back_stack_.push_back(std::move(entry));
  spdlog::info("entered a scene instance node={}", node.to_string());
  return true;
}

void SceneNavigation::scene_back() {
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
  open_scene_at(commands_, index);
  scene_back_stack_ = std::move(rest);

  camera::Camera2d& camera = context_.view.camera;
  camera.center = entry.camera.center;
  camera.zoom = entry.camera.zoom;
  camera.viewport = {std::max(camera.viewport.x, 1.0F), std::max(camera.viewport.y, 1.0F)};
  const domain::Scene* reopened = session_.document().scene(entry.scene);
  std::optional<domain::NodeId> entered;
  if (entry.container && reopened != nullptr && reopened->node(*entry.container) != nullptr) {
    entered = entry.container;
  }
  selection_.put_entered_container(entered);
  selection_.select_visible_ids(entry.selected);
  context_.redraw.request_redraw();
}

}  // namespace florn::renderer::window
