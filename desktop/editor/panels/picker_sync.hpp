#pragma once
// `PickerSync`: the follow-up the areas that change the document, the
// selection or the open scene ask for, so that a picker or the canvas
// context menu whose selection context moved on closes. `Pickers` answers it.

namespace florn::renderer::window {

class PickerSync {
 public:
  // After a change of the document, selection or open scene: a picker or
  // context menu whose selection context moved on is closed.
  virtual void sync_colour_picker() = 0;

 protected:
  ~PickerSync() = default;
};

}  // namespace florn::renderer::window
