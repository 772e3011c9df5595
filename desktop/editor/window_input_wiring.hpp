/*
 * Turns the calls of the canvas and widget input code into calls on the editor's areas. The
 * adapters declare only reference members, so they own nothing and cache nothing: an answer
 * reflects the area at the moment of the call, and the areas must outlive the adapters. Logic of
 * their own is small: the context menu's wheel hit test, the guard in `leave_omnibar()`, and the
 * switches over `TextFocus` that choose which area holds a text field. A text menu first asks
 * `text_context()` about a point, and its chosen key then goes through `menu_key()` to the same
 * field.
 */
#pragma once
// The canvas road's roles (input/canvas_input.hpp) as the window's areas
// answer them: the floating menus and the pickers over the canvas
// (`WindowCanvasOverlays`), the widgets, comments, panels and tooltips
// (`WindowCanvasPanels`), what a canvas press reaches
// (`WindowCanvasPressTargets`), where the canvas's keys go
// (`WindowCanvasCommands`) and the playing prototype
// (`WindowPlayingPrototype`); the widgets' roles (input/widget_input.hpp):
// the prompt strip (`WindowPromptStrip`), the text fields a text menu
// reaches (`WindowTextMenuFields`) and the context menu's checks
// (`WindowContextMenuChecks`). Each only forwards; the areas are built in
// editor_areas.hpp. `drag_native_window` is the host's window drag.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/frames/shown_frame.hpp"
#include "editor/input/canvas_commands.hpp"
#include "editor/input/canvas_overlays.hpp"
#include "editor/input/canvas_panels.hpp"
#include "editor/input/canvas_press_targets.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/context_menu_checks.hpp"
#include "editor/input/playing_prototype.hpp"
#include "editor/input/prompt_strip.hpp"
#include "editor/input/screen_input.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/selection_press_targets.hpp"
#include "editor/input/text_menu_fields.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/tooltip/control_tooltips.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/core/camera/camera_3d.hpp"

namespace florn::renderer::window {

// Asks the window manager to move `window` with the pointer; an error when
// there is none.
inline std::expected<void, platform::Error> drag_native_window(const std::shared_ptr<shell::Window>& window) {
  // An empty pointer has to be turned away here, because the next line dereferences it.
  if (!window) return std::unexpected(platform::Error::Kind::NotInWindow);
  return platform::begin_window_drag(*window);
}

// The text menu and the panels' menus (the widgets), the pickers and the
// canvas context menu, whose list is the panels' floating band.
class WindowCanvasOverlays final : public CanvasOverlays {
 public:
  WindowCanvasOverlays(WidgetInput& widgets, Pickers& pickers, Bands& bands, const CanvasContextMenu& context_menu)
      : widgets_(widgets), pickers_(pickers), bands_(bands), context_menu_(context_menu) {}

  bool text_menu_pointer(const shell::WindowEvent& event) override { return widgets_.text_menu_pointer(event); }
  bool panel_context_menu() override { return widgets_.panel_context_menu(); }
  [[nodiscard]] bool floating_open() const override { return bands_.floating_open(); }
  // Both conditions are needed: the canvas context menu is shown in the same floating band, so an
  // open band alone does not say that the keys belong to a text field's menu.
  [[nodiscard]] bool text_menu_keys() const override {
    return widgets_.text_focus() != TextFocus::None && bands_.floating_open();
  }
  // Asks for the session, not the band. A session whose `closing` was set by a primary release
  // still counts as open until it is dropped, which happens at the next pointer move.
  [[nodiscard]] bool context_menu_open() const override { return context_menu_.session().has_value(); }
  // False says only that the menu did not use the wheel: it has no rect, the pointer is elsewhere,
  // or the band did not consume the event. Whether the menu is open is a separate question for
  // `context_menu_open()`, and the wheel must stay off the canvas while it is, wherever the
  // pointer lies.
  bool scroll_context_menu(float dy, float x, float y) override {
    const std::optional<ui::Rect>& menu = bands_.floating_rect();
    // The empty check comes first because the rest dereferences the rect. The left and top edges
    // are inside, the right and bottom ones outside: a menu at x 100 with width 200 takes 100 up
    // to, but not including, 300.
    if (!menu || x < menu->x || y < menu->y || x >= menu->x + menu->width || y >= menu->y + menu->height) return false;
    // The point is passed on as it came, in the same coordinates as the rect and not relative to
    // the menu's corner.
    return bands_.pointer(ui::PointerEvent::scroll(dy, x, y)).consumed;
  }

  // A const method does not make the object behind a reference member const, so `std::as_const` is
  // what keeps this query on a const accessor.
  [[nodiscard]] bool colour_picker_open() const override { return std::as_const(pickers_).colour_picker().has_value(); }
  bool colour_picker_pointer(std::uint8_t phase) override { return pickers_.colour_picker_pointer(phase); }
  bool colour_picker_key(const shell::events::KeyboardInput& key) override { return pickers_.colour_picker_key(key); }
  bool colour_picker_scroll(float dx, float dy) override { return pickers_.colour_picker_scroll(dx, dy); }
  [[nodiscard]] bool font_picker_open() const override { return std::as_const(pickers_).font_picker().has_value(); }
  bool font_picker_pointer(std::uint8_t phase) override { return pickers_.font_picker_pointer(phase); }
  bool font_picker_key(const shell::events::KeyboardInput& key) override { return pickers_.font_picker_key(key); }
  bool font_picker_scroll(float dx, float dy) override { return pickers_.font_picker_scroll(dx, dy); }

 private:
  WidgetInput& widgets_;
  Pickers& pickers_;
  Bands& bands_;
  // Const, so this adapter can ask about the menu but cannot open or close it through this
  // reference.
  const CanvasContextMenu& context_menu_;
};

// The floating widgets, the comments, the panels' input and the tooltips.
class WindowCanvasPanels final : public CanvasPanels {
 public:
  WindowCanvasPanels(WidgetInput& widgets, CommentThreads& comments, ScreenInput& screen_input, const Bands& bands,
                     ControlTooltips& tooltips)
      : widgets_(widgets), comments_(comments), screen_input_(screen_input), bands_(bands), tooltips_(tooltips) {}

  bool route_widget_input(const shell::WindowEvent& event) override { return widgets_.route_widget_input(event); }
  bool comment_pointer_event(const shell::WindowEvent& event, base::Vec2 cursor) override {
    return comments_.comment_pointer_event(event, cursor);
  }
  bool panels_take_input(const shell::WindowEvent& event) override { return screen_input_.panels_take_input(event); }
  [[nodiscard]] canvas_chrome::ChromeLayout canvas_controls_layout() const override {
    return widgets_.canvas_controls_layout();
  }
  [[nodiscard]] bool panels_cover(float x, float y) const override { return bands_.covers(x, y); }
  void tooltip_button(bool pressed) override { tooltips_.button(pressed); }
  // The time comes from the caller, here and in `tooltip_follows_pointer()`; no clock is read in
  // this class.
  void clear_tooltip(std::uint64_t now_ms) override { tooltips_.clear(now_ms); }
  void tooltip_follows_pointer(std::uint64_t now_ms) override { tooltips_.update(now_ms, true); }

 private:
  WidgetInput& widgets_;
  CommentThreads& comments_;
  ScreenInput& screen_input_;
  const Bands& bands_;
  ControlTooltips& tooltips_;
};

// `SelectionOperations`, the frame's prototype links and the comments.
class WindowCanvasPressTargets final : public SelectionPressTargets {
 public:
  // The selection goes to the base class, which is why no member holds it here; the overrides
  // below add only the prototype links and the comments.
  WindowCanvasPressTargets(SelectionOperations& selection, const ShownFrame& frame, CommentThreads& comments)
      : SelectionPressTargets(selection), frame_(frame), comments_(comments) {}

  // The links come from the shown frame and are not worked out from the document here.
  [[nodiscard]] std::vector<canvas_chrome::PrototypeLink> shown_prototype_links() const override {
    return frame_.shown_prototype_links();
  }
  bool press_comment_tool(base::Vec2 scene) override { return comments_.press_comment_tool(scene); }
  bool send_note_prompt(const domain::NodeId& note) override { return comments_.send_note_prompt(note); }

 private:
  const ShownFrame& frame_;
  CommentThreads& comments_;
};

// The command runner, `ControlConnection`, the text entry and the agent's
// composer with the prompt caret's blink.
class WindowCanvasCommands final : public CanvasCommands {
 public:
  WindowCanvasCommands(CommandRunner& commands, ControlConnection& control, CanvasTextEntry& text_entry, AgentState& agent,
                       std::optional<Instant>& caret_blink_epoch)
      : commands_(commands),
        control_(control),
        text_entry_(text_entry),
        agent_(agent),
        caret_blink_epoch_(caret_blink_epoch) {}

  // Handling a key and answering it are two steps: the reply returned here reaches the control
  // connection only when the caller passes it to `answer_key()`.
  protocol::Reply handle_key(const shell::events::KeyboardInput& key) override { return commands_.handle_key(key); }
  void answer_key(protocol::Reply reply) override { control_.answer_key(std::move(reply)); }
  bool compose_text(const shell::WindowEvent& event) override { return text_entry_.composition(event); }
  void end_text_entry() override { text_entry_.end(); }
  [[nodiscard]] bool panel_keyboard() const override { return commands_.panel_keyboard(); }
  void restore_keyboard_focus() override { commands_.restore_keyboard_focus(); }
  void zoom_about_centre(float factor) override { commands_.zoom_about_centre(factor); }
  void execute_command(protocol::Command command) override { commands_.execute_command(std::move(command)); }
  [[nodiscard]] bool thread_open() const override { return std::as_const(agent_).composer().thread_open; }
  // Without focus in the omnibar nothing changes, the blink epoch included, so repeated calls do
  // no harm.
  void leave_omnibar() override {
    if (!agent_.composer().omnibar_focus) return;
    agent_.set_omnibar_focus(false);
    // The epoch is cleared together with the focus, through a reference, so its owner sees it
    // empty too. `WindowPromptStrip::drop_omnibar_focus()` changes the focus alone.
    caret_blink_epoch_.reset();
  }

 private:
  CommandRunner& commands_;
  ControlConnection& control_;
  CanvasTextEntry& text_entry_;
  AgentState& agent_;
  std::optional<Instant>& caret_blink_epoch_;
};

// The prototype player and whether playback runs.
class WindowPlayingPrototype final : public PlayingPrototype {
 public:
  WindowPlayingPrototype(PrototypePlayer& player, const Playback& playback) : player_(player), playback_(playback) {}

  // Read afresh at each call. `playback_event()` forwards whatever this answers, so the choice of
  // when to send events to the player is the caller's.
  [[nodiscard]] bool playing() const override { return playback_.running; }
  void playback_event(const shell::WindowEvent& event, base::Vec2 pointer) override {
    player_.window_event(event, pointer);
  }

 private:
  PrototypePlayer& player_;
  const Playback& playback_;
};

// The agent's composer, the omnibar's field, the agent menus and the pump.
class WindowPromptStrip final : public PromptStrip {
 public:
  WindowPromptStrip(AgentState& agent, OmnibarInput& omnibar, AgentMenuOpener& agent_menus, AgentPump& pump)
      : agent_(agent), omnibar_(omnibar), agent_menus_(agent_menus), pump_(pump) {}

  [[nodiscard]] const AgentComposer& composer() const override { return std::as_const(agent_).composer(); }
  void drop_omnibar_focus() override { agent_.set_omnibar_focus(false); }
  // Returned by reference, not copied: a caller that needs the value past a later change to the
  // field must copy it.
  [[nodiscard]] const std::optional<omnibar::Field>& reached_field() const override { return omnibar_.reached(); }
  // A selection exists when anchor and caret differ, in either direction: anchor 2 with caret 6 is
  // one, and so is anchor 6 with caret 2, while both at 6 is just a caret.
  [[nodiscard]] bool field_has_selection() override {
    const ui::TextSession& session = omnibar_.field().session();
    return session.anchor() != session.caret();
  }
  void place_caret(float offset, float scale, bool extend, bool double_press) override {
    omnibar_.place_caret(offset, scale, extend, double_press);
  }
  void drop_field() override { omnibar_.drop_field(); }
  void menu_key(const ui::KeyEvent& key) override { omnibar_.menu_key(key); }
  [[nodiscard]] bool raised() const override { return agent_menus_.omnibar_raised(); }
  void open_model_menu() override { agent_menus_.open_model_menu(); }
  void open_zoom_menu() override { agent_menus_.open_zoom_menu(); }
  // Only tests the point. Nothing is sent until the caller follows a hit with `send_prompt()`,
  // which itself checks no position.
  [[nodiscard]] bool send_button_hit(float x, float y) const override { return pump_.omnibar_button_hit(x, y); }
  void send_prompt() override { pump_.dispatch_agent_prompt(); }

 private:
  AgentState& agent_;
  OmnibarInput& omnibar_;
  AgentMenuOpener& agent_menus_;
  AgentPump& pump_;
};

// The pickers' fields, the onboarding screen's key field (its band
// `AgentState`'s), the welcome screen's project name, the open comment's
// reply field, the frame drawn and the screens' upkeep.
class WindowTextMenuFields final : public TextMenuFields {
 public:
  WindowTextMenuFields(Pickers& pickers, Screens& screens, AgentState& agent, OnboardingScreen& onboarding,
                       WelcomeFlow& welcome, CommentThreads& comments, const ShownFrame& frame, UpkeepActions& upkeep)
      : pickers_(pickers),
        screens_(screens),
        agent_(agent),
        onboarding_(onboarding),
        welcome_(welcome),
        comments_(comments),
        frame_(frame),
        upkeep_(upkeep) {}

  // Tells whether the surface holding the field is up, not whether the field has the focus or can
  // be reached by the pointer. `text_context()` is stricter for the welcome screen.
  [[nodiscard]] bool field_shown(TextFocus field) const override {
    switch (field) {
      case TextFocus::ColourPicker:
        return std::as_const(pickers_).colour_picker().has_value();
      case TextFocus::FontFilter:
        return std::as_const(pickers_).font_picker().has_value();
      case TextFocus::Onboarding:
        return std::as_const(agent_).onboarding().band.has_value();
      case TextFocus::Welcome:
        return std::as_const(screens_).welcome().has_value();
      // False for `AgentThread` does not rule out a text menu there: `text_context()` and
      // `menu_key()` still pass that field to the comments. The other cases in this group are
      // answered with nothing in those methods too.
      case TextFocus::AgentThread:
      case TextFocus::Omnibar:
      case TextFocus::Inspector:
      case TextFocus::LeftPanel:
      case TextFocus::None:
        return false;
    }
    // The switch has no default, so a new `TextFocus` value needs a case here and in the two
    // switches below. Without one the call would arrive at `std::unreachable()`, which is
    // undefined behaviour.
    std::unreachable();
  }
  // The pickers do not count as screens, since they float over the canvas. Settings has no case in
  // `field_shown()` and is therefore asked for directly.
  [[nodiscard]] bool screen_shown() const override {
    return field_shown(TextFocus::Onboarding) || field_shown(TextFocus::Welcome) ||
           std::as_const(screens_).settings().has_value();
  }
  [[nodiscard]] base::Vec2 drawn_viewport() const override { return frame_.window_view().viewport; }
  // Three answers: empty when the point is not over the field or the field cannot be reached, true
  // when it is over the field and there is something to copy, false when it is over the field but
  // there is not. Callers must keep empty and false apart.
  std::optional<bool> text_context(TextFocus field, base::Vec2 p) override {
    switch (field) {
      case TextFocus::ColourPicker: {
        if (!pickers_.colour_picker()) return std::nullopt;
        const std::uint8_t answer = pickers_.colour_picker_text_context(p.x, p.y);
        // The picker answers with a number: 2 becomes empty, 1 becomes true and 0 becomes false.
        // The test for 2 has to come first, or a point beside the field would come out as false,
        // which means over it.
        if (answer == 2) return std::nullopt;
        return answer == 1;
      }
      case TextFocus::FontFilter: {
        if (!pickers_.font_picker()) return std::nullopt;
        const widgets::font::TextContext answer = pickers_.font_picker_text_context(p);
        // The same mapping as for the colour picker, from a named enum: `NotOverField` is split
        // off before the rest is reduced to whether copying is possible.
        if (answer == widgets::font::TextContext::NotOverField) return std::nullopt;
        return answer == widgets::font::TextContext::CanCopy;
      }
      case TextFocus::Onboarding: {
        const std::optional<bool> key = agent_.onboarding_text_context(p.x, p.y);
        // Tests that there is an answer, not what it is: an optional holding false still rebuilds
        // the screen. Only a point off the key field skips the rebuild.
        if (key) onboarding_.rebuild();
        return key;
      }
      case TextFocus::Welcome: {
        // The project name cannot be reached while the chooser or the settings are up, although
        // `field_shown()` still reports the welcome screen as shown.
        if (!screens_.welcome() || screens_.welcome_chooser() || screens_.settings()) return std::nullopt;
        const std::optional<bool> name = screens_.welcome_text_context(p.x, p.y);
        // As with onboarding, false counts as a hit. The welcome screen is marked dirty before the
        // refresh, because `refresh_welcome()` is not told what changed.
        if (name) {
          screens_.mark_welcome_dirty();
          screens_.refresh_welcome();
        }
        return name;
      }
      case TextFocus::AgentThread:
        return comments_.comment_reply_text_context(p);
      case TextFocus::Omnibar:
      case TextFocus::Inspector:
      case TextFocus::LeftPanel:
      case TextFocus::None:
        return std::nullopt;
    }
    std::unreachable();
  }
  // The clipboard pointer goes unread to the onboarding and comment reply fields; the pickers and
  // the welcome screen get the key alone. For instance, a typed "v" for `FontFilter` pastes from
  // the clipboard the picker already has: with "Deja" on it, the filter becomes "Deja".
  void menu_key(TextFocus field, const ui::KeyEvent& key,
                const application::clipboard::Clipboard* clipboard) override {
    switch (field) {
      case TextFocus::ColourPicker:
        pickers_.colour_picker_edit_key(key);
        return;
      case TextFocus::FontFilter:
        pickers_.font_picker_edit_key(key);
        return;
      case TextFocus::Onboarding:
        // The key is applied to the field first, and the intents it yields are then carried out by
        // the onboarding screen. With no band up, the key is dropped.
        if (agent_.onboarding().band) onboarding_.apply_intents(agent_.onboarding_key(key, clipboard));
        return;
      case TextFocus::Welcome:
        // The same two steps: the screen takes the key and the welcome flow acts on the resulting
        // intents. A key that arrives after the welcome screen has gone is dropped.
        if (screens_.welcome()) welcome_.intents(screens_.welcome_key(key));
        return;
      case TextFocus::AgentThread:
        comments_.comment_reply_menu_key(key, clipboard);
        return;
      case TextFocus::Omnibar:
      case TextFocus::Inspector:
      case TextFocus::LeftPanel:
      case TextFocus::None:
        return;
    }
    std::unreachable();
  }
  void rebuild_screens() override { upkeep_.rebuild_overlay_bands(); }

 private:
  Pickers& pickers_;
  Screens& screens_;
  AgentState& agent_;
  OnboardingScreen& onboarding_;
  WelcomeFlow& welcome_;
  CommentThreads& comments_;
  const ShownFrame& frame_;
  UpkeepActions& upkeep_;
};

// The text entry, the pending work, the orbit camera, `SelectionOperations`
// and the edit verbs' copied node.
class WindowContextMenuChecks final : public ContextMenuChecks {
 public:
  WindowContextMenuChecks(CanvasTextEntry& text_entry, const PendingJobs& work,
                          const std::optional<camera::Camera3d>& orbit, const SelectionOperations& selection,
                          const EditVerbs& verbs)
      : text_entry_(text_entry), work_(work), orbit_(orbit), selection_(selection), verbs_(verbs) {}

  void end_text_entry() override { text_entry_.end(); }
  // Either condition is enough: a save commit still pending, or an orbit camera being present.
  [[nodiscard]] bool menu_kept_shut() const override { return work_.save_commit_pending() || orbit_.has_value(); }
  // Looks up the node's selection entry only to learn whether there is one; the selection itself
  // is not changed.
  [[nodiscard]] bool selectable(const domain::NodeId& node) const override {
    return selection_.selection_entry(node).has_value();
  }
  // Stands behind the Paste row, which must be off before anything is copied, on after a copy, and
  // off again once the copied node is deleted.
  [[nodiscard]] std::optional<CopiedNode> copied_node() const override { return verbs_.copied_node(); }

 private:
  CanvasTextEntry& text_entry_;
  const PendingJobs& work_;
  // A reference to the optional, not to a camera, so an orbit that starts or ends after
  // construction is noticed.
  const std::optional<camera::Camera3d>& orbit_;
  const SelectionOperations& selection_;
  const EditVerbs& verbs_;
};

}  // namespace florn::renderer::window
