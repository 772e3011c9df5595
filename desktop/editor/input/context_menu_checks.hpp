#pragma once
// `ContextMenuChecks`: what the widgets (widget_input.hpp) check before the
// canvas context menu opens and for its rows: the canvas text entry that
// ends first, a save being committed or a 3D scene's orbit camera that keep
// it shut, whether a node can be selected and whether the copied node is
// there to paste. The composition root answers it from the text entry, the
// pending work, `SelectionOperations` and the edit verbs.

#include <optional>

#include "domain/scene/ids.hpp"

namespace florn::renderer::window {

struct CopiedNode;

class ContextMenuChecks {
 public:
  virtual void end_text_entry() = 0;
  // A save being committed, or a 3D scene shown with its orbit camera.
  [[nodiscard]] virtual bool menu_kept_shut() const = 0;
  [[nodiscard]] virtual bool selectable(const domain::NodeId& node) const = 0;
  // The node "copy" named; none before.
  [[nodiscard]] virtual std::optional<CopiedNode> copied_node() const = 0;

 protected:
  ~ContextMenuChecks() = default;
};

}  // namespace florn::renderer::window
