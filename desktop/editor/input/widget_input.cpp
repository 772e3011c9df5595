// The widgets' input: what it is built from, the clipboard the text fields
// share and what the context menu asks of the fields and the selection. The omnibar's side is omnibar_input.cpp, the text menus'
// text_menu_input.cpp.

#include "editor/input/widget_input.hpp"

#include <utility>

#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/input/context_menu_checks.hpp"
#include "editor/input/prompt_strip.hpp"
#include "editor/input/text_menu_fields.hpp"
#include "editor/panels/bands_host.hpp"
#include "platform/clipboard/sdl_clipboard.hpp"

namespace florn::renderer::window {

// `Parts` and `WidgetWindowState` are copied, but their members are references, so what they refer
// to must outlive this object.
WidgetInput::WidgetInput(EditorContext& context, Parts parts, WidgetWindowState window)
    : context_(context), parts_(parts), window_(window) {}

const PointerState& WidgetInput::pointer_state() const { return window_.pointer.pointer(); }

std::shared_ptr<const application::clipboard::Clipboard> WidgetInput::field_clipboard() const {
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = clipboard_;
  // The system clipboard is made anew on each such call and not stored, so `clipboard()` still
  // returns null and one set later takes over. With neither a set clipboard nor a native window
  // the result is null.
  if (!clipboard && window_.native_window) clipboard = std::make_shared<platform::SdlClipboard>();
  return clipboard;
}

bool WidgetInput::prepare_context_menu() {
  // Text entry ends before the checks, so it has ended even when the answer is false and no menu
  // opens.
  parts_.menu_checks.end_text_entry();
  return !(window_.canvas.canvas_held(true) || parts_.menu_checks.menu_kept_shut() || context_.session.gesture() ||
           window_.canvas.canvas_panning() || parts_.fields.field_shown(TextFocus::ColourPicker));
}

bool WidgetInput::menu_selectable(const domain::NodeId& node) const {
  return parts_.menu_checks.selectable(node);
}

// The copy is remembered by scene and node id, so both are looked up again now: pasting is off
// once either has gone from the document.
bool WidgetInput::menu_can_paste() const {
  const std::optional<CopiedNode> copied = parts_.menu_checks.copied_node();
  if (!copied) return false;
  const domain::Scene* source = context_.session.document().scene(copied->scene);
  return source != nullptr && source->node(copied->node) != nullptr;
}

void WidgetInput::menu_leave_fields() {
  parts_.prompt.drop_omnibar_focus();
  window_.caret_blink_epoch.reset();
  window_.pointer.release_pan_key();
}

// With `panels` false the panels' fields keep their focus and an open text menu keeps its target;
// the omnibar loses its focus either way.
void WidgetInput::picker_takes_keyboard(bool panels) {
  if (panels) parts_.bands.blur();
  parts_.prompt.drop_omnibar_focus();
  window_.caret_blink_epoch.reset();
  if (panels) drop_text_focus();
}

void WidgetInput::picker_closes_menus() {
  // `text_focus_` is not cleared here; `text_menu_pointer` drops it once it finds no floating band
  // open.
  parts_.context_menu.forget();
  parts_.panel_controller.close_floating();
}

}  // namespace florn::renderer::window
