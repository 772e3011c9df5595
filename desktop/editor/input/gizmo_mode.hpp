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

// One of the gizmo's three axes, by index 0, 1, 2.
struct GizmoAxis {
  unsigned index = 0;
};

// "X", "Y", "Z".
void describe(base::Description& out, GizmoAxis axis);

}  // namespace florn::renderer::window
