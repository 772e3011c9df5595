#pragma once
// `CanvasInput` without a window: the real canvas road over the real canvas
// tools of a `ToolHost` (a document session, the selection and the gizmo
// drag), its press targets answered by the host's `SelectionOperations` as
// the window answers them, history steps over the session, a pointer
// cursor reading the handles under the pointer, and recording stand-ins
// for the rest of its targets: no menu, picker, widget, comment or panel
// takes the pointer, no prototype plays, and the keys, commands and window
// drags it hands on are recorded. Events are routed as the window routes
// them: a button event notes when it happened (the host's clock unless it
// says) before it is routed.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/input/canvas_commands.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_overlays.hpp"
#include "editor/input/canvas_panels.hpp"
#include "editor/input/canvas_press_targets.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/playing_prototype.hpp"
#include "editor/input/pointer_cursor.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/selection_press_targets.hpp"
#include "editor/input/testing/tool_host.hpp"
#include "platform/window/platform_error.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// Nothing floats over the canvas: no text menu, panel menu, picker or
// context menu takes anything.
struct NoCanvasOverlays final : CanvasOverlays {
  bool text_menu_pointer(const shell::WindowEvent& /*event*/) override { return false; }
  bool panel_context_menu() override { return false; }
  [[nodiscard]] bool floating_open() const override { return false; }
  [[nodiscard]] bool text_menu_keys() const override { return false; }
  [[nodiscard]] bool context_menu_open() const override { return false; }
  bool scroll_context_menu(float /*dy*/, float /*x*/, float /*y*/) override { return false; }
  [[nodiscard]] bool colour_picker_open() const override { return false; }
  bool colour_picker_pointer(std::uint8_t /*phase*/) override { return false; }
  bool colour_picker_key(const shell::events::KeyboardInput& /*key*/) override { return false; }
  bool colour_picker_scroll(float /*dx*/, float /*dy*/) override { return false; }
  [[nodiscard]] bool font_picker_open() const override { return false; }
  bool font_picker_pointer(std::uint8_t /*phase*/) override { return false; }
  bool font_picker_key(const shell::events::KeyboardInput& /*key*/) override { return false; }
  bool font_picker_scroll(float /*dx*/, float /*dy*/) override { return false; }
};

// No widget, comment or panel lies on the canvas, and no canvas control is
// drawn; the tooltips' calls are counted.
struct NoCanvasPanels final : CanvasPanels {
  bool route_widget_input(const shell::WindowEvent& /*event*/) override { return false; }
  bool comment_pointer_event(const shell::WindowEvent& /*event*/, base::Vec2 /*cursor*/) override { return false; }
  bool panels_take_input(const shell::WindowEvent& /*event*/) override { return false; }
  [[nodiscard]] canvas_chrome::ChromeLayout canvas_controls_layout() const override { return {}; }
  [[nodiscard]] bool panels_cover(float /*x*/, float /*y*/) const override { return false; }
  void tooltip_button(bool /*pressed*/) override {}
  void clear_tooltip(std::uint64_t /*now_ms*/) override {}
  void tooltip_follows_pointer(std::uint64_t /*now_ms*/) override { ++tooltip_follows; }
  int tooltip_follows = 0;
};

// No prototype plays.
struct NoPlayingPrototype final : PlayingPrototype {
  [[nodiscard]] bool playing() const override { return false; }
  void playback_event(const shell::WindowEvent& /*event*/, base::Vec2 /*pointer*/) override {
    ADD_FAILURE() << "no prototype plays";
  }
};

// What a canvas press reaches, answered by `SelectionOperations` as the
// window answers it; the prototype links are the ones the test puts, and
// the comment tool's presses and the notes sent are recorded (none is the
// tool's).
class PressTargetsOverSelection final : public SelectionPressTargets {
 public:
  explicit PressTargetsOverSelection(SelectionOperations& selection) : SelectionPressTargets(selection) {}

  [[nodiscard]] std::vector<canvas_chrome::PrototypeLink> shown_prototype_links() const override { return links; }
  bool press_comment_tool(base::Vec2 scene) override {
    comment_presses.push_back(scene);
    return false;
  }
  bool send_note_prompt(const domain::NodeId& note) override {
    notes_sent.push_back(note);
    return true;
  }

  std::vector<canvas_chrome::PrototypeLink> links;
  std::vector<base::Vec2> comment_presses;
  std::vector<domain::NodeId> notes_sent;
};

// The keys and commands the canvas hands on, recorded; no panel holds the
// keyboard and no text entry composes.
struct CanvasCommandsLog final : CanvasCommands {
  protocol::Reply handle_key(const shell::events::KeyboardInput& key) override {
    keys.push_back(key);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void answer_key(protocol::Reply /*reply*/) override { ++keys_answered; }
  bool compose_text(const shell::WindowEvent& /*event*/) override { return false; }
  void end_text_entry() override { ++text_entries_ended; }
  [[nodiscard]] bool panel_keyboard() const override { return false; }
  void restore_keyboard_focus() override {}
  void zoom_about_centre(float factor) override { zooms.push_back(factor); }
  void execute_command(protocol::Command command) override { commands.push_back(std::move(command)); }
  [[nodiscard]] bool thread_open() const override { return false; }
  void leave_omnibar() override {}

  std::vector<shell::events::KeyboardInput> keys;
  int keys_answered = 0;
  int text_entries_ended = 0;
  std::vector<float> zooms;
  std::vector<protocol::Command> commands;
};

// The window as the canvas road asks it: its clock, an 800 × 600 window,
// the resizes and window drags asked for (no native window: each drag is
// refused).
struct CanvasWindowStub final : CanvasInputHost {
  explicit CanvasWindowStub(const EditorClock& clock) : clock(clock) {}
  [[nodiscard]] Instant window_now() const override { return clock.now(); }
  [[nodiscard]] shell::PhysicalSize window_size() const override { return size; }
  void window_resized(std::uint32_t width, std::uint32_t height) override { resizes.push_back({width, height}); }
  [[nodiscard]] std::expected<void, platform::Error> begin_window_drag() override {
    ++window_drags;
    return std::unexpected(platform::Error::Kind::NotInWindow);
  }

  const EditorClock& clock;
  shell::PhysicalSize size{800, 600};
  std::vector<shell::PhysicalSize> resizes;
  int window_drags = 0;
};

// The pointer cursor's host: nothing covers the canvas; the codes kept are
// recorded.
struct CursorKeeper final : PointerCursorHost {
  [[nodiscard]] bool canvas_covered() const override { return false; }
  [[nodiscard]] bool panels_cover(float /*x*/, float /*y*/) const override { return false; }
  [[nodiscard]] bool keep_cursor(std::uint8_t to) override {
    if (code == to) return false;
    code = to;
    return true;
  }
  std::uint8_t code = 0;
};

// The canvas road over the host's page (or a page of the test's). At zoom
// 1 with the view centred on (400, 300) of an 800 × 600 viewport, scene
// points and window pixels coincide.
struct CanvasInputRig {
  explicit CanvasInputRig(std::vector<domain::Node> added = {}) : host(std::move(added)) {}
  explicit CanvasInputRig(ToolPage page) : host(std::move(page)) {}
  // A page of the test's own, its first scene open.
  explicit CanvasInputRig(domain::Document document) : host(page_of(std::move(document))) {}

  static ToolPage page_of(domain::Document document) {
    ToolPage page;
    page.scene = document.scenes().front().id();
    page.document = std::move(document);
    return page;
  }

  void send(const shell::WindowEvent& event) {
    if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
      input.note_button_at(button->at.value_or(window.window_now()));
    }
    input.route_canvas_event(event);
  }
  void modifiers(shell::Modifiers held) { send(shell::events::ModifiersChanged{held}); }
  void move(double x, double y) { send(shell::events::CursorMoved{x, y}); }
  void press(double x, double y) {
    move(x, y);
    send(shell::events::MouseInput{true, shell::MouseButton::left});
  }
  void release() { send(shell::events::MouseInput{false, shell::MouseButton::left}); }
  void click(double x, double y) {
    press(x, y);
    release();
  }

  [[nodiscard]] DocumentSession& session() { return host.session(); }
  [[nodiscard]] const domain::Document& document() const { return host.document(); }
  [[nodiscard]] const std::vector<domain::NodeId>& selection() const { return host.selection(); }
  [[nodiscard]] domain::Transform3 transform(const domain::NodeId& node) const {
    return document().scene(host.scene)->node(node)->transform;
  }
  [[nodiscard]] std::size_t steps() const { return host.history_steps(); }
  [[nodiscard]] camera::Camera2d& camera() { return host.camera(); }

  ToolHost host;
  // The host's page: its scene and frames.
  const domain::SceneId& scene = host.scene;
  const domain::NodeId& a = host.a;
  const domain::NodeId& b = host.b;
  const domain::NodeId& c = host.c;
  NoCanvasOverlays overlays;
  NoCanvasPanels panels;
  NoPlayingPrototype prototype;
  PressTargetsOverSelection targets{host.selection_operations};
  CanvasCommandsLog commands;
  CanvasWindowStub window{host.editor.clock};
  // The tools are built after the road, which hands them its own tools.
  CanvasInput input{host.editor.context,
                    CanvasInputTargets{overlays, panels, prototype, tools, targets, commands, host, host.orbit},
                    window};
  CanvasTools tools{host.tool_context(), input.window_tools(),
                    [this] { return host.selection_operations.entered_container(); }};
  HistorySteps history{host.session(), tools, input, input.gizmo_drag(), host};
  std::shared_ptr<shell::Window> native_window;
  CursorKeeper cursor_host;
  PointerCursor cursor{host.editor.context,
                       PointerCursorReadings{host.work, host.selection_operations, tools, host.tool,
                                             input.cursor_position(), native_window},
                       cursor_host};
};

}  // namespace florn::renderer::window
