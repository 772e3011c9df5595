#pragma once
// `InspectorPickers`: what an inspector row opens over the canvas: the
// colour picker at a paint, the font picker at the family row, the mesh
// gradient's point editing on the canvas; and the colour picker following
// the selection after the panels' intents. The composition root answers it
// from the pickers and the canvas tools.

#include <cstdint>

#include "editor/path_edit/mesh_point_editing.hpp"
#include "editor/picker/colour_picker_session.hpp"

namespace florn::renderer::window {

class InspectorPickers {
 public:
  virtual void open_colour_picker(const ColourPickerRequest& request) = 0;
  // The font picker beside the row whose top is at `row_y` (window points).
  virtual void open_font_picker(float row_y) = 0;
  // The colour picker follows the selection and the open scene.
  virtual void sync_colour_picker() = 0;
  // Point editing of paint `index` of list `list` of the selected node
  // (`owner` the stroke for a stroke's paint).
  virtual void edit_mesh_gradient(path_edit::MeshPaintList list, std::uint64_t owner, std::uint64_t index) = 0;

 protected:
  ~InspectorPickers() = default;
};

}  // namespace florn::renderer::window
