#pragma once
// `WidgetInput`: the pointer input of the widgets floating over the canvas
// and the panels' text fields: the canvas context menu's presses and hover,
// the model button, the zoom percentage, the send button and the omnibar's
// prompt field (omnibar_input.cpp), and the Cut, Copy and Paste menu of the
// text fields with the field it opened on and the clipboard they share
// (text_menu_input.cpp). It is the prompt field's `OmnibarHost` and the
// context menu's `ContextMenuFields`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/context/editor_context.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/picker/picker_fields.hpp"
#include "editor/picker/canvas_hold.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/panels/omnibar_geometry.hpp"
#include "editor/panels/omnibar_host.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/input/text_menu.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"
#include "shell/shell.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class PanelRequests;
class Bands;
class CanvasPointer;
class ContextMenuChecks;
class PromptStrip;
class TextMenuFields;

// The window's input state the widgets read, and the pieces of it they
// change: the pointer (a text menu follows it), the pan key and the caret's
// blink, which leaving or taking a field resets.
struct WidgetWindowState {
  const shell::PhysicalSize& size;
  std::optional<Instant>& caret_blink_epoch;
  const std::shared_ptr<shell::Window>& native_window;
  // The pointer's state (where it is, the modifiers, the button's time, the
  // pan key, the left panel) and whether the canvas holds the pointer.
  CanvasPointer& pointer;
  const CanvasBusy& canvas;
};

class WidgetInput final : public PickerFields, private OmnibarHost, private ContextMenuFields {
 public:
  struct Parts {
    // The panels: their floating bands, their text fields and the agent's
    // view; then their upkeep and intents.
    Bands& bands;
    PanelRequests& panel_controller;
    // The prompt field takes the keyboard; a command key it does not take.
    KeyboardFocus& keys;
    CanvasContextMenu& context_menu;
    PromptStrip& prompt;
    // The text fields outside the panels a text menu reaches.
    TextMenuFields& fields;
    // What keeps the context menu shut, and its rows' checks.
    ContextMenuChecks& menu_checks;
  };
  WidgetInput(EditorContext& context, Parts parts, WidgetWindowState window);

  // As the prompt field's host.
  [[nodiscard]] OmnibarHost& omnibar_host() { return *this; }
  // As the context menu's fields.
  [[nodiscard]] ContextMenuFields& context_menu_fields() { return *this; }

  // ------------------------------------------- canvas controls and omnibar
  // The window as the canvas controls (the zoom control and the prompt
  // strip) are placed in it: its size in device pixels, the width the left
  // panel covers and the inspector's, in points. Their drawing and their
  // hit tests both take it.
  [[nodiscard]] canvas_chrome::ChromeLayout canvas_controls_layout() const;
  // The model chip's label: the selected model's name, else "Agent".
  [[nodiscard]] std::string prompt_chip_label() const;
  // The prompt strip as the agent panel leaves it at `now`: the chip, the
  // prompt and its caret, focus and the caret's blink phase, a running
  // turn, the model menu, the context row above the prompt.
  [[nodiscard]] canvas_chrome::PromptStripState prompt_strip_state(Instant now) const;
  // Whether the pointer lies on the omnibar's prompt field.
  [[nodiscard]] bool omnibar_field_hit() const;
  // A primary press: focuses the omnibar and places its caret; false when
  // the press is not on the field.
  bool omnibar_click(bool extend, bool double_press);
  [[nodiscard]] std::optional<OmnibarFieldGeometry> omnibar_geometry() const;
  // Pointer events the context menu and the omnibar field take before the
  // panels; false for the rest.
  bool route_widget_input(const shell::WindowEvent& event);

  // ---------------------------------------------------------- text menus
  // A secondary press at the pointer: the inspector's stacked-row menu, or
  // the Cut, Copy and Paste menu of the text field there (the colour
  // picker's while it is open); false when neither is there.
  bool panel_context_menu();
  // Pointer events while a text menu is open over the field it edits: they
  // go to the menu (another button closes it); false for the rest.
  bool text_menu_pointer(const shell::WindowEvent& event);
  // A text menu row's key, for the field the menu opened on.
  void route_text_menu_key(const ui::Intent::MenuKey& key);
  // The field a text menu row's key goes to; none once it went.
  [[nodiscard]] TextFocus text_focus() const { return text_focus_; }
  // The field's menu is gone with the panels' keyboard.
  void drop_text_focus() { text_focus_ = TextFocus::None; }
  // Counts a primary press on a panel or field at `at`, `position`: whether
  // it is the second of a double press.
  bool count_panel_press(Instant at, base::Vec2 position) { return panel_press_.press(at, position); }

  // ----------------------------------------------------------- clipboard
  // The text fields' clipboard: the panels', the omnibar's and the
  // pickers'. The native window installs the system one unless one is set.
  void set_clipboard(std::shared_ptr<const application::clipboard::Clipboard> clipboard);
  // The one set; none before.
  [[nodiscard]] const std::shared_ptr<const application::clipboard::Clipboard>& clipboard() const { return clipboard_; }
  // The one set, else the system's once there is a native window.
  [[nodiscard]] std::shared_ptr<const application::clipboard::Clipboard> field_clipboard() const;

 private:
  // OmnibarHost and PickerFields.
  [[nodiscard]] std::shared_ptr<const application::clipboard::Clipboard> picker_clipboard() const override {
    return field_clipboard();
  }
  // PickerFields.
  void picker_takes_keyboard(bool panels) override;
  void picker_closes_menus() override;
  void omnibar_typing() override;
  void omnibar_left() override;
  [[nodiscard]] protocol::Reply unbound_key(const shell::LogicalKey& key) override { return parts_.keys.unbound_key(key); }
  [[nodiscard]] const PointerState& pointer_state() const;
  // ContextMenuFields.
  bool prepare_context_menu() override;
  [[nodiscard]] bool menu_selectable(const domain::NodeId& node) const override;
  [[nodiscard]] bool menu_can_paste() const override;
  void menu_leave_fields() override;

  EditorContext& context_;
  Parts parts_;
  WidgetWindowState window_;
  TextFocus text_focus_ = TextFocus::None;
  std::shared_ptr<const application::clipboard::Clipboard> clipboard_;
  PressRepeat panel_press_;
};

}  // namespace florn::renderer::window
