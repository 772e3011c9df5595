#pragma once
// `MenuActions`: what the top bar and the menus show and do besides the
// panels themselves: the project's title and the scene breadcrumb, the
// project menu and the library chooser, entering and leaving a component,
// Present, and a canvas context menu's row. The composition root answers it
// from the project menu, the scene navigation, `Presenter`, the
// context menu and `DocumentEdits`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "editor/bands/project_menu.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/event.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"

namespace florn::renderer::window {

class MenuActions {
 public:
  // The identity the top bar titles the project with.
  [[nodiscard]] virtual protocol::Event::ProjectIdentity project_identity() const = 0;
  // The scene left for the entered component, newest first; none with
  // nothing entered.
  [[nodiscard]] virtual std::optional<domain::SceneId> newest_left_scene() const = 0;
  // The project menu takes the chooser's picks and the project requests'
  // answers; whether it was made for another context than the current one.
  virtual void take_project_picks() = 0;
  [[nodiscard]] virtual bool project_menu_stale() const = 0;
  virtual void open_project_menu() = 0;
  virtual void project_menu_entry(ProjectMenu::Entry entry, std::uint64_t index = 0) = 0;
  // The library chooser over `roots`; the error text when it cannot show.
  [[nodiscard]] virtual std::optional<std::string> open_library_chooser(
      const std::vector<application::documents::ProjectRoot>& roots) = 0;
  // Back to the scene the entered component was left from; into the main
  // scene of instance `node` (whether it entered).
  virtual void scene_back() = 0;
  virtual bool enter_scene_instance(domain::NodeId node) = 0;
  // Shows the open scene in the presentation window.
  virtual void present() = 0;
  // A canvas context menu's row `action`, under the menu it was shown in.
  virtual void choose_context_action(const widgets::context_menu::MenuContext& context, std::uint8_t action) = 0;

 protected:
  ~MenuActions() = default;
};

}  // namespace florn::renderer::window
