// The font picker session: opening it from the inspector's text
// family row for the selected text, its placement under the row, the keys
// and pointer events it takes while open, the pick as one inspector edit of
// every selected text node, and closing it when what it edits moved on.
// Closing (Escape, a press outside) changes nothing.

#include "editor/picker/font_picker_session.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/edits/inspector_view.hpp"
#include "editor/frames/chrome_palette.hpp"
#include "editor/input/field_keys.hpp"
#include "editor/input/command_road.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/workers/font_threads.hpp"
#include "editor/workers/pending_jobs.hpp"

namespace florn::renderer::window {

namespace {

using widgets::font::FontPicker;
using widgets::surface::PointerPhase;
using widgets::surface::WidgetKey;

std::optional<WidgetKey> widget_key(shell::NamedKey key) {
  switch (key) {
    case shell::NamedKey::tab: return WidgetKey::Tab;
    case shell::NamedKey::escape: return WidgetKey::Escape;
    case shell::NamedKey::arrow_left: return WidgetKey::Left;
    case shell::NamedKey::arrow_right: return WidgetKey::Right;
    case shell::NamedKey::home: return WidgetKey::Home;
    case shell::NamedKey::end: return WidgetKey::End;
    case shell::NamedKey::backspace: return WidgetKey::Backspace;
    case shell::NamedKey::delete_key: return WidgetKey::Delete;
    default: return std::nullopt;
  }
}

}  // namespace

widgets::surface::Rect font_picker_rect(float anchor_y, float width, float height) {
  width = std::max(width, 0.0F);
  height = std::max(height, 0.0F);
  const float w = std::min(widgets::font::picker_width, width);
  const float h = std::min(widgets::font::picker_height, height);
  float x = width - kInspectorWidth;
  float y = anchor_y + kAnchorSize;
  if (x + w > width) x = width - w;
  if (y + h > height) y = anchor_y - h;
  x = std::clamp(x, 0.0F, width - w);
  y = std::clamp(y, 0.0F, height - h);
  return {{x, y}, {w, h}};
}

// ---------------------------------------------------------------- opening

void Pickers::open_font_picker(float row_y) {
  if (canvas_.canvas_held(false) || work_.save_commit_pending() || context_.session.gesture()) return;
  const InspectorView view = inspector_.inspector_selection();
  constexpr std::size_t kFamily = property_kind<protocol::Property::TextFamily>;
  if (!view.applies(kFamily)) return;
  std::string current;
  if (const protocol::Property* family = view.uniform_value(kFamily)) {
    current = std::get<protocol::Property::TextFamily>(family->value).family;
  }

  // The keyboard leaves the panels' fields and the omnibar.
  fields_.picker_takes_keyboard(true);

  const auto [width, height] = window_points();
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = fields_.picker_clipboard();
  const std::optional<EventProxy>& proxy = window_.proxy;
  std::shared_ptr<const widgets::font::FontCatalogue> catalogue =
      start_picker_fonts(proxy ? redraw_through(*proxy) : FontRedraw{});
  FontPicker picker = FontPicker::open(
      widgets::surface::Rect{{width - kInspectorWidth, row_y}, {kAnchorSize, kAnchorSize}}, std::move(catalogue),
      std::move(current), base::Vec2{width, height}, std::move(clipboard));
  font_picker_.emplace(FontPickerSession{std::move(picker), context_.session.operation_context(),
                                         context_.session.open_scene(), context_.session.selection(), row_y});
  place_font_picker();
  commands_.execute_command(protocol::Command{protocol::Command::Unfocus{}});
  context_.redraw.request_redraw();
}

void Pickers::place_font_picker() {
  if (!font_picker_) return;
  const auto [width, height] = window_points();
  const widgets::surface::Rect rect = font_picker_rect(font_picker_->anchor_y, width, height);
  widgets::surface::Surface& surface = font_picker_->picker.surface();
  surface.origin = rect.origin;
  surface.size = rect.size;
}

bool Pickers::font_picker_current(const FontPickerSession& session) const {
  return !colour_picker_ && session.context == context_.session.operation_context() &&
         session.open_scene == context_.session.open_scene() && session.selected == context_.session.selection();
}

void Pickers::sync_font_picker() {
  if (font_picker_ && !font_picker_current(*font_picker_)) {
    font_picker_.reset();
    context_.redraw.request_redraw();
  }
}

// ------------------------------------------------------------------ input

void Pickers::finish_font_picker_step(FontPickerSession session, std::vector<protocol::Command> commands) {
  // A pick made under another context edits nothing.
  if (!commands.empty() && font_picker_current(session)) {
    for (protocol::Command& command : commands) commands_.execute_command(std::move(command));
  }
  if (!session.picker.closed()) font_picker_.emplace(std::move(session));
  context_.redraw.request_redraw();
}

bool Pickers::font_picker_pointer(std::uint8_t phase) {
  if (!font_picker_) return false;
  const base::Vec2 point = cursor_points();
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  std::vector<protocol::Command> commands = session.picker.pointer(static_cast<PointerPhase>(phase), point);
  finish_font_picker_step(std::move(session), std::move(commands));
  return true;
}

bool Pickers::font_picker_scroll(float dx, float dy) {
  if (!font_picker_) return false;
  const base::Vec2 point = cursor_points();
  if (!font_picker_->picker.surface().scroll(point, dx, dy)) return false;
  context_.redraw.request_redraw();
  return true;
}

bool Pickers::font_picker_key(const shell::events::KeyboardInput& key) {
  if (!font_picker_) return false;
  if (!key.pressed) return true;
  const bool command = (key.modifiers & shell::Modifier::command) != 0;
  const ui::Modifiers modifiers = ui_modifiers(key.modifiers);
  if (const auto* character = std::get_if<std::string>(&key.key)) {
    // Undo, redo and save stay the window's.
    if (command && (*character == "z" || *character == "Z" || *character == "s" || *character == "S")) return false;
    std::string text = *character;
    if (!command && key.text && !key.text->empty()) text = *key.text;
    font_picker_edit_key(ui::KeyEvent::typed(std::move(text), modifiers));
    return true;
  }
  const shell::NamedKey named = std::get<shell::NamedKey>(key.key);
  // The space key types a space: family names hold them.
  if (named == shell::NamedKey::space && !command) {
    font_picker_edit_key(ui::KeyEvent::typed(" ", modifiers));
    return true;
  }
  // Every other named key is taken and does nothing.
  const std::optional<WidgetKey> widget = widget_key(named);
  if (!widget) return true;
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  session.picker.key(*widget, modifiers.shift);
  finish_font_picker_step(std::move(session), {});
  return true;
}

void Pickers::font_picker_edit_key(const ui::KeyEvent& edit) {
  if (!font_picker_) return;
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  session.picker.edit_key(edit);
  finish_font_picker_step(std::move(session), {});
}

// ---------------------------------------------------------------- drawing

selection::Overlay Pickers::font_picker_overlay(const camera::Camera2d& view) {
  sync_font_picker();
  if (!font_picker_) return {};
  place_font_picker();
  font_picker_->picker.refresh();
  const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  return window_points_overlay(font_picker_->picker.overlay(chrome_palette_of(window_.theme)), view.viewport, scale);
}

}  // namespace florn::renderer::window
