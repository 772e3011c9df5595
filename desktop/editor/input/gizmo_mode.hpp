#pragma once
// `GizmoMode`: what a 3D gizmo drag changes, chosen with the keys w, e and
// r. It and a gizmo axis describe themselves for the log by their variant
// names ("Translate", "X").

#include <cstdint>

namespace florn::base {
class Description;
}

namespace florn::renderer::window {

enum class GizmoMode : std::uint8_t { Translate, Rotate, Scale };

void describe(base::Description& out, GizmoMode mode);

// The gizmo's mode and whether one of its handles is dragged, as the canvas
// road keeps them: the keys switch the mode, the gizmo's drags set the flag.
class GizmoState {
 public:
  [[nodiscard]] virtual GizmoMode gizmo_mode() const = 0;
  virtual void set_gizmo_mode(GizmoMode mode) = 0;
  // Set while a gizmo handle is dragged, by the local pointer or under
  // control; the areas that hold edits back during such a drag read it.
  [[nodiscard]] virtual const bool& gizmo_drag() const = 0;
  virtual void set_gizmo_drag(bool dragging) = 0;

 protected:
  ~GizmoState() = default;
};

// One of the gizmo's three axes, by index 0, 1, 2.
struct GizmoAxis {
  unsigned index = 0;
};

// "X", "Y", "Z".
void describe(base::Description& out, GizmoAxis axis);

}  // namespace florn::renderer::window
