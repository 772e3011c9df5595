#pragma once
// `CanvasContextMenu` without a window, two ways. `MenuHost` records what
// each chosen action asks of the menu's roles (the edits, the reorders, the
// gesture's begin and end, the selection) and refuses the edit the test
// names. `ContextMenuRig` runs the menu over a real document session: the
// real edit verbs (edits/testing/edit_verbs_rig.hpp) take its edits, a real
// `SelectionOperations` its selection and hit test, the gesture a client's
// command would open and end is opened and ended on the session, and the
// floating band is a real `Bands` whose closing the panels are asked for
// (recorded). The window's size is 1280 × 800 pixels at scale 1, the canvas
// points and window pixels coinciding.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/testing/menu_document.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// The menu's roles as calls: what each chosen action asks of its host, the
// edit at place `refuse` refused.
class MenuHost final : public ControlRequests,
                       public ContextMenuFields,
                       public ProtocolEdits,
                       public CommandExecutor,
                       public PanelRequestsStub,
                       public SelectionChangesStub,
                       public KeyboardFocus {
 public:
  std::vector<std::string> calls;
  std::vector<protocol::Edit> edits;
  // The edit (by its place) the document refuses.
  std::optional<std::size_t> refuse;

  bool prepare_context_menu() override { return true; }
  void set_selection(std::vector<domain::NodeId> nodes) override {
    calls.push_back(fmt::format("select {}", nodes.size()));
  }
  bool menu_selectable(const domain::NodeId&) const override { return true; }
  bool menu_can_paste() const override { return false; }
  void menu_leave_fields() override {}
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  void reorder_selection(std::uint8_t direction) override { calls.push_back(fmt::format("reorder {}", direction)); }
  std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    calls.push_back(edit.verb());
    edits.push_back(std::move(edit));
    if (refuse == edits.size() - 1) return protocol::Reply{protocol::Reply::Refused{"no"}};
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  protocol::Reply control(const protocol::Request&) override {
    calls.emplace_back("begin");
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void execute_command(protocol::Command command) override {
    calls.emplace_back(std::holds_alternative<protocol::Command::CommitGesture>(command.value) ? "commit" : "abort");
  }
};

// The roles the real-session rig answers itself: the gesture's begin (the
// control road's command), commit and abort on the session; the panels
// asked to close the floating band, counted; every node selectable; Paste
// live as the test sets it.
class MenuSessionRoles final : public ControlRequests,
                               public ContextMenuFields,
                               public CommandExecutor,
                               public PanelRequestsStub,
                               public KeyboardFocus {
 public:
  explicit MenuSessionRoles(SessionDocumentEdits& document) : document_(document) {}

  bool can_paste = false;
  int floating_closed = 0;

  bool prepare_context_menu() override { return true; }
  bool menu_selectable(const domain::NodeId&) const override { return true; }
  bool menu_can_paste() const override { return can_paste; }
  void menu_leave_fields() override {}
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  void close_floating() override { ++floating_closed; }
  protocol::Reply control(const protocol::Request& request) override {
    const auto* command = std::get_if<protocol::Command>(&request.value);
    if (command == nullptr || !std::holds_alternative<protocol::Command::BeginGesture>(command->value)) {
      return protocol::Reply::refused("not a gesture's begin");
    }
    if (auto begun = document_.begin_gesture(); !begun) return protocol::Reply::refused(begun.error().message());
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void execute_command(protocol::Command command) override {
    if (std::holds_alternative<protocol::Command::CommitGesture>(command.value)) (void)document_.commit_gesture();
    if (std::holds_alternative<protocol::Command::AbortGesture>(command.value)) (void)document_.abort_gesture();
  }

 private:
  SessionDocumentEdits& document_;
};

struct ContextMenuRig {
  explicit ContextMenuRig(domain::Document document) : edits(std::move(document)) {
    DocumentSession& session = edits.session();
    if (!session.document().scenes().empty()) session.put_open_scene(session.document().scenes().front().id());
    edits.base.camera = {{640.0F, 400.0F}, {1280.0F, 800.0F}, 1.0F};
  }
  ContextMenuRig(const ContextMenuRig&) = delete;
  ContextMenuRig& operator=(const ContextMenuRig&) = delete;

  DocumentSession& session() { return edits.session(); }
  [[nodiscard]] const domain::Node* node(const domain::NodeId& id) {
    const domain::Scene* scene = session().document().scene(*session().open_scene());
    return scene != nullptr ? scene->node(id) : nullptr;
  }
  // A secondary press and release at (`x`, `y`) as the floating widgets'
  // input hands them on: the press opens the menu, or goes to the open one.
  void right_click(float x, float y) {
    if (menu.session()) {
      menu.pointer(true, false, {x, y});
    } else {
      menu.open({x, y}, window);
    }
    if (menu.session()) menu.pointer(false, false, {x, y});
  }

  EditVerbsRig edits;
  shell::PhysicalSize window{1280, 800};
  import::ImportedMeshes meshes;
  SelectionOperations selection{edits.base.context, meshes, edits.verbs, edits.document, [] { return false; }};
  MenuSessionRoles roles{edits.document};
  Bands bands;
  CanvasContextMenu menu{edits.base.context, bands, roles, selection, edits.verbs, roles, roles, roles, roles};
};

}  // namespace florn::renderer::window
