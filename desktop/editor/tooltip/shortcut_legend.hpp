#pragma once
// `attach_shortcut_legend`: a control tooltip names the shortcut of what
// its control does — the label and key legend of the first binding of the
// same action in the shortcut table.

#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

// Replaces the target's text and detail from the shortcut table. Keys
// without a binding, and the polygon and star shape buttons, stay as they
// are.
void attach_shortcut_legend(ui::Target& target);

}  // namespace florn::renderer::window
