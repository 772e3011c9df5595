#pragma once
// `SceneNavigation`: entering the main scene of a scene instance and going
// back. Each step in remembers the scene left, its camera, its entered
// container and its selection, so that going back shows the place as it was
// left. A scene is opened by the "scene" command, run through the
// `CommandExecutor`.

#include <cstddef>
#include <optional>
#include <vector>

#include "domain/scene/ids.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

struct EditorContext;
class CommandExecutor;
class DocumentSession;
class SelectionOperations;

class SceneNavigation {
 public:
  SceneNavigation(EditorContext& context, SelectionOperations& selection, CommandExecutor& commands);

  // Opens the main scene of the scene instance `node` of the open 2D
  // scene, remembering where it was left; false (nothing changes) for any
  // other node, a missing main scene, or an instance of the open scene.
  // `node` is a copy: callers name a selected node, and opening the scene
  // empties the selection.
  bool enter_scene_instance(domain::NodeId node);
  // Back to the newest remembered scene still in the document, with its
  // camera, entered container and selection; entries of deleted scenes
  // are dropped. Nothing with no entry left.
  void scene_back();
  [[nodiscard]] bool scene_back_available() const { return !scene_back_stack_.empty(); }
  // How many places are remembered.
  [[nodiscard]] std::size_t depth() const { return scene_back_stack_.size(); }
  // The scene the newest step in left; none with nothing remembered.
  [[nodiscard]] std::optional<domain::SceneId> newest_left_scene() const {
    if (scene_back_stack_.empty()) return std::nullopt;
    return scene_back_stack_.back().scene;
  }
  // Forgets every remembered place (another document is open).
  void clear() { scene_back_stack_.clear(); }

 private:
  // Where entering scene instances left from, the newest last.
  struct SceneBackEntry {
    std::vector<domain::NodeId> selected;
    domain::SceneId scene;
    camera::Camera2d camera;
    std::optional<domain::NodeId> container;
  };

  EditorContext& context_;
  DocumentSession& session_;
  SelectionOperations& selection_;
  CommandExecutor& commands_;
  std::vector<SceneBackEntry> scene_back_stack_;
};

}  // namespace florn::renderer::window
