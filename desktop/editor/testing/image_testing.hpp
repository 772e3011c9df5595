#pragma once
// Test access to the image imports of an `EditorWindow`: the workspace the
// run asks for at start, the pending import, the image worker's slot and
// the waits of a frame.

#include <memory>
#include <optional>

#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

struct EditorWindow::ImageTesting {
  static bool& workspace_creating(EditorWindow& w) { return w.areas_->work.workspace_creating(); }
  static std::optional<PendingImageImport>& pending_import(EditorWindow& w) { return w.areas_->work.pending_image_import(); }
  static std::unique_ptr<ImageWorker>& image_worker(EditorWindow& w) { return w.areas_->work.image_worker(); }
  static protocol::Tool tool(const EditorWindow& w) { return w.tool_; }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.session_.selection(); }
  static const HeldImages& held(const EditorWindow& w) { return w.areas_->work.held_images(); }
  static camera::Camera2d& camera(EditorWindow& w) { return w.camera_; }
  static bool& gizmo_drag(EditorWindow& w) { return w.areas_->canvas_input.gizmo_drag(); }
  static FrameWaits& frame_waits(EditorWindow& w) { return w.areas_->frame_waits; }
};

}  // namespace florn::renderer::window
