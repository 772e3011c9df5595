// The widgets' input: what it is built from, the clipboard the text fields
// share and what the context menu asks of the fields and the selection. The omnibar's side is omnibar_input.cpp, the text menus'
// text_menu_input.cpp.

#include "editor/input/widget_input.hpp"

#include <utility>

#include "domain/document/document.hpp"
#include "editor/agent/agent_desk.hpp"
#include "editor/events/band_road.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/agent/text_entry_desk.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/input/selection_desk.hpp"
#include "editor/documents/selection_road.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "platform/clipboard/sdl_clipboard.hpp"

namespace florn::renderer::window {

WidgetInput::WidgetInput(EditorContext& context, Parts parts, WidgetWindowState window)
    : context_(context), parts_(parts), window_(window) {}

std::shared_ptr<const application::clipboard::Clipboard> WidgetInput::field_clipboard() const {
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = clipboard_;
  if (!clipboard && window_.native_window) clipboard = std::make_shared<platform::SdlClipboard>();
  return clipboard;
}

bool WidgetInput::prepare_context_menu() {
  parts_.text_entry.end();
  return !(window_.canvas.canvas_held(true) || parts_.work.save_commit_pending() || context_.session.gesture() ||
           window_.canvas.canvas_panning() || parts_.pickers.colour_picker() || parts_.orbit);
}

bool WidgetInput::menu_selectable(const domain::NodeId& node) const {
  return parts_.selection.selection_entry(node).has_value();
}

bool WidgetInput::menu_can_paste() const {
  const std::optional<CopiedNode>& copied = parts_.verbs.copied_node();
  if (!copied) return false;
  const domain::Scene* source = context_.session.document().scene(copied->scene);
  return source != nullptr && source->node(copied->node) != nullptr;
}

void WidgetInput::menu_leave_fields() {
  parts_.agent.composer().omnibar_focus = false;
  window_.caret_blink_epoch.reset();
  window_.pointer.space_held = false;
}

void WidgetInput::picker_takes_keyboard(bool panels) {
  if (panels) parts_.bands.blur();
  parts_.agent.composer().omnibar_focus = false;
  window_.caret_blink_epoch.reset();
  if (panels) drop_text_focus();
}

void WidgetInput::picker_closes_menus() {
  parts_.context_menu.forget();
  parts_.band_desk.close_floating();
}

}  // namespace florn::renderer::window
