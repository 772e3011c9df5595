#pragma once
// `CanvasPressTargets`: what a press on the canvas and the hover reach
// besides the tools (canvas_input.hpp): the node under a scene point, the
// selection and the container entered, the prototype links shown, the
// comment tool and a prompt note's "Run". The composition root answers it
// from `SelectionOperations`, the canvas frame and the comments.

#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "editor/documents/node_handle.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"

namespace florn::renderer::window {

class CanvasPressTargets {
 public:
  // The node a press at `scene` takes; none over empty canvas.
  [[nodiscard]] virtual std::optional<NodeHandle> canvas_hit(base::Vec2 scene) const = 0;
  // Whether `node` can be selected (it is an entry of the selection).
  [[nodiscard]] virtual bool selectable(const domain::NodeId& node) const = 0;
  virtual void set_selection(std::vector<domain::NodeId> nodes) = 0;
  // The container entered with a double click, as kept; none at the top.
  [[nodiscard]] virtual std::optional<domain::NodeId> entered_slot() const = 0;
  virtual void set_entered_slot(std::optional<domain::NodeId> container) = 0;
  // The prototype links as the last frame drew them.
  [[nodiscard]] virtual std::vector<canvas_chrome::PrototypeLink> shown_prototype_links() const = 0;
  // The comment tool's press at `scene`; false when it is not the tool's.
  virtual bool press_comment_tool(base::Vec2 scene) = 0;
  // Hands the prompt note `note` to the agent; false when it was not sent.
  virtual bool send_note_prompt(const domain::NodeId& note) = 0;

 protected:
  ~CanvasPressTargets() = default;
};

}  // namespace florn::renderer::window
