#pragma once
// Test access to the image imports of an `EditorWindow`: the workspace the
// run asks for at start, the pending import, the image worker's slot and
// the waits of a frame.

#include <memory>
#include <optional>

#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

struct ImageTesting {
  static bool workspace_creating(const EditorWindow& w) { return w.areas().work.workspace_creating(); }
  static void begin_workspace_creation(EditorWindow& w) { w.areas().work.begin_workspace_creation(); }
  static const std::optional<PendingImageImport>& pending_import(EditorWindow& w) { return w.areas().work.pending_image_import(); }
  static protocol::Tool tool(const EditorWindow& w) { return w.tool(); }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.context().session.selection(); }
  static const HeldImages& held(const EditorWindow& w) { return w.areas().work.held_images(); }
  static camera::Camera2d& camera(EditorWindow& w) { return w.context().view.camera; }
  static void set_gizmo_drag(EditorWindow& w, bool dragging) { w.areas().canvas_input.set_gizmo_drag(dragging); }
  static FrameWaits& frame_waits(EditorWindow& w) { return w.areas().frame_waits; }
};

}  // namespace florn::renderer::window
