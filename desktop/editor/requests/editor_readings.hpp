#pragma once
// `EditorReadings`: what the status, the view snapshot, the status capture
// and the diagnostics report read of the editor besides the session and
// the view: the point editing session, the selection's entries, the tool,
// the pointer, the frame times, the journal's warning, the orbit camera and
// the image store. The window answers it from the canvas tools, the
// selection, the canvas frame, the toast, `ImageStore` and its own state
// (window_control_wiring.hpp).

#include <optional>
#include <string>
#include <vector>

#include "editor/context/pointer_state.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/frames/frame_times.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/core/camera/camera_3d.hpp"

namespace florn::renderer::window {

class EditorReadings {
 public:
  // The point editing session, when one is open.
  [[nodiscard]] virtual const std::optional<path_edit::PathEditSession>& path_edit_session() const = 0;
  [[nodiscard]] virtual std::vector<SelectionEntry> selection_entries() const = 0;
  [[nodiscard]] virtual protocol::Tool tool() const = 0;
  [[nodiscard]] virtual CursorPosition cursor() const = 0;
  [[nodiscard]] virtual const FrameTimes& frame_times() const = 0;
  // The journal's lasting warning, when there is one.
  [[nodiscard]] virtual const std::optional<std::string>& journal_warning() const = 0;
  // The 3D scene's orbit camera.
  [[nodiscard]] virtual const std::optional<camera::Camera3d>& orbit() const = 0;
  // The image store, once the import ports are up.
  [[nodiscard]] virtual const std::optional<image_assets::ImageAssets>& image_assets() const = 0;

 protected:
  ~EditorReadings() = default;
};

}  // namespace florn::renderer::window
