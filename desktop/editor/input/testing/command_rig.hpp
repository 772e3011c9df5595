#pragma once
// A `CommandRunner` without a window: a real document session over the
// test's document with a real selection desk and history steps behind the
// runner's selection and undo, and the recording stand-ins of
// command_stubs.hpp for the rest. Its input road is the canvas's: the
// modifiers and the pointer routed are the view's, and a routed key sets
// the modifiers it carries and is handled by the runner, whose reply a
// client's key hears.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/documents/testing/canvas_stubs.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/testing/command_stubs.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

// `SelectionOperations` answering the runner's selection; the scene
// navigation's way back is the navigation the test hands it, as the window
// wires it, else a flag the test sets; its uses are counted either way.
class CommandSelectionOverOperations final : public CommandSelection {
 public:
  explicit CommandSelectionOverOperations(SelectionOperations& desk) : selection_operations_(desk) {}

  bool scene_back_ready = false;
  int scene_backs = 0;
  SceneNavigation* navigation = nullptr;

  [[nodiscard]] std::expected<void, std::string> select_by_ids(const std::vector<domain::NodeId>& ids,
                                                              bool add) override {
    return selection_operations_.select_by_ids(ids, add);
  }
  void set_selection(std::vector<domain::NodeId> nodes) override { selection_operations_.set_selection(std::move(nodes)); }
  void select_only(const domain::NodeId& node) override { selection_operations_.select_only(node); }
  void select_visible_ids(const std::vector<domain::NodeId>& ids) override { selection_operations_.select_visible_ids(ids); }
  [[nodiscard]] std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const override {
    return selection_operations_.selection_entry(node);
  }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override { return selection_operations_.selection_entries(); }
  protocol::Reply selection_action_reply(const SelectionAction& action) override {
    return selection_operations_.selection_action_reply(action);
  }
  [[nodiscard]] domain::NodeId creation_parent() const override { return selection_operations_.creation_parent(); }
  [[nodiscard]] std::optional<std::vector<domain::NodeId>> node_children(const domain::NodeId& node) const override {
    return selection_operations_.node_children(node);
  }
  [[nodiscard]] std::vector<domain::NodeId> selection_parents() const override { return selection_operations_.selection_parents(); }
  [[nodiscard]] std::vector<domain::NodeId> selection_children() const override {
    return selection_operations_.selection_children();
  }
  [[nodiscard]] std::optional<domain::NodeId> entered_container() const override { return selection_operations_.entered_container(); }
  void leave_container() override { selection_operations_.leave_container(); }
  [[nodiscard]] bool scene_back_available() const override {
    return navigation != nullptr ? navigation->scene_back_available() : scene_back_ready;
  }
  void scene_back() override {
    ++scene_backs;
    if (navigation != nullptr) navigation->scene_back();
  }

 private:
  SelectionOperations& selection_operations_;
};

// The edits stand-in with undo, redo and the drag's hold answered by the
// history steps.
class CommandEditsOverHistory final : public CommandEditsStub {
 public:
  explicit CommandEditsOverHistory(HistorySteps& history) : history_(history) {}

  void undo() override {
    CommandEditsStub::undo();
    history_.undo();
  }
  void redo() override {
    CommandEditsStub::redo();
    history_.redo();
  }
  [[nodiscard]] bool canvas_drag_in_progress() const override { return history_.canvas_drag_in_progress(); }

 private:
  HistorySteps& history_;
};

struct CommandRig {
  explicit CommandRig(domain::Document document = domain::Document::untitled()) : parts(std::move(document)) {
    host.route = [this](const shell::WindowEvent& event) {
      if (const auto* changed = std::get_if<shell::events::ModifiersChanged>(&event)) {
        view.held = changed->modifiers;
      } else if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
        view.pointer = {moved->x, moved->y};
      } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
        view.held = key->modifiers;
        keyboard.key_reply = runner.handle_key(*key);
      }
    };
  }

  void run(protocol::Command command) { runner.execute_command(std::move(command)); }
  void set_view(const camera::Camera2d& camera, double scale) {
    parts.camera = camera;
    parts.scale = scale;
  }
  // A key pressed as the window's key road hands it on: the modifiers
  // first, a character key typing itself unless Command is held.
  protocol::Reply press(shell::LogicalKey key, shell::Modifiers modifiers = 0) {
    view.held = modifiers;
    std::optional<std::string> text;
    if (const auto* s = std::get_if<std::string>(&key); s != nullptr && (modifiers & shell::Modifier::command) == 0) {
      text = *s;
    }
    return runner.handle_key(shell::events::KeyboardInput{std::move(key), text, true, false, modifiers});
  }
  static std::string refusal(const protocol::Reply& reply) {
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
    return refused != nullptr ? refused->message : std::string();
  }
  [[nodiscard]] const std::vector<domain::NodeId>& selected() const { return parts.session.selection(); }

  ContextFixture parts;
  CommandScreensStub screens;
  CommandPanelsStub panels;
  CommandKeyboardStub keyboard;
  CommandToolsStub tools;
  CommandViewStub view;
  CommandRunnerHostStub host;
  // `SelectionOperations`' edits: recorded, each answered with no reply.
  ProtocolEditsRecorder protocol_edits{std::nullopt};
  DocumentEditsStub document_edits;
  SelectionOperations desk{parts.context, view.meshes, protocol_edits, document_edits, [] { return false; }};
  CommandSelectionOverOperations selection{desk};
  NoCanvasDrags drags;
  HoverLog hover;
  bool gizmo_drag = false;
  HistorySteps history{parts.session, drags, hover, gizmo_drag, document_edits};
  CommandEditsOverHistory edits{history};
  CommandRunner runner{parts.context, screens, edits, selection, panels, keyboard, tools, view, host};
};

}  // namespace florn::renderer::window
