#pragma once
// Test access to the image work of an `EditorWindow`: the workspace the run
// asks for at start, the selection an image placement leaves and the waits
// of a frame.

#include <vector>

#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

struct ImageTesting {
  static void begin_workspace_creation(EditorWindow& w) { w.areas().work.begin_workspace_creation(); }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.context().session.selection(); }
  static FrameWaits& frame_waits(EditorWindow& w) { return w.areas().frame_waits; }
};

}  // namespace florn::renderer::window
