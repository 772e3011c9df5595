#pragma once
// What the canvas tools call beyond the document session, by role:
// `ToolEdits`, the edits and commands a tool sends on to the rest of the
// editor; `ToolSurroundings`, the editor around the canvas as the tools
// check and switch it. Both are part of the tools' `ToolContext`.

#include <optional>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"

namespace florn::renderer::window {

// The edits and commands a tool sends on, beside the scene commands and
// gestures it makes on the session's road.
class ToolEdits {
 public:
  // A new node (or a text's style and size) made as the panels and menus
  // make it: the reply, a refusal among them, or none.
  [[nodiscard]] virtual std::optional<protocol::Reply> apply_edit(protocol::Edit edit) = 0;
  // A control request (a gesture begun or committed, a dragged mesh point's
  // paint) run with the checks a client's request meets, and its reply.
  [[nodiscard]] virtual protocol::Reply control(const protocol::Request& request) = 0;
  // A command run as the keys and menus run it (a gesture aborted, the
  // Select tool chosen); a refusal is logged and the command dropped.
  virtual void execute_command(protocol::Command command) = 0;
  // The image tool's placement: asks for an image file and places it at
  // the scene point.
  virtual void place_image(const domain::SceneId& scene, base::Vec2 point) = 0;
  // After a gizmo drag's previews: a picker or context menu whose selection
  // context moved on is closed.
  virtual void sync_colour_picker() = 0;

 protected:
  ~ToolEdits() = default;
};

// The editor around the canvas as the tools check it (the tool chosen, a
// save being committed, which holds the document, an image placement
// waiting) and switch it (a point edit's drag goes back to the Select tool,
// a double click enters a scene instance).
class ToolSurroundings {
 public:
  [[nodiscard]] virtual protocol::Tool tool() const = 0;
  virtual void back_to_select_tool() = 0;
  [[nodiscard]] virtual bool save_commit_pending() const = 0;
  // Whether an image placement's panel is open or its import runs.
  [[nodiscard]] virtual bool image_waiting() const = 0;
  // Opens the main scene of the scene instance `node` of the open 2D scene;
  // false (nothing changes) for any other node.
  virtual bool enter_scene_instance(domain::NodeId node) = 0;

 protected:
  ~ToolSurroundings() = default;
};

}  // namespace florn::renderer::window
