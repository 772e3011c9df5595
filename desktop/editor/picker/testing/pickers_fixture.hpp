#pragma once
// `Pickers` without a window: a real document session over the test's
// document (context_fixture.hpp), a real image store and background work,
// the canvas context menu as the menu the pickers' sync drops, and one
// recording host for every role the pickers and the menu are handed. The
// host is a window of 900 × 700 pixels at scale 1 whose canvas may be busy;
// its `RequestDispatcher` answers as told and records what it was given,
// the commands run and the keyboard and menus handed over are recorded, and
// the inspector condenses the session's selection as the panels do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/window_config.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/images/image_store.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/picker/testing/picker_pages.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/background_work.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

class PickerHost final : public PickerFields,
                         public InspectorSelection,
                         public ControlRequests,
                         public ImagePanel,
                         public ProtocolEdits,
                         public CommandExecutor,
                         public PanelRequestsStub,
                         public ContextMenuFields,
                         public SelectionChangesStub,
                         public KeyboardFocus,
                         public DocumentEditsStub,
                         public CanvasHold {
 public:
  explicit PickerHost(const DocumentSession& session) : session_(session) {}
  bool busy = false;
  bool busy_with_path = false;
  CursorPosition cursor;
  shell::PhysicalSize window_size{900, 700};
  std::optional<std::string> refuse_control;
  std::vector<protocol::Request> controlled;
  std::vector<protocol::Command> executed;
  std::shared_ptr<const application::clipboard::Clipboard> clipboard;
  int keyboard_taken = 0;
  int menus_closed = 0;
  int abandoned = 0;

  bool canvas_held(bool path) const override { return busy || (path && busy_with_path); }
  InspectorView inspector_selection() const override {
    return inspector_view(session_.document(), session_.open_scene(), session_.selection(), std::nullopt);
  }
  std::shared_ptr<const application::clipboard::Clipboard> picker_clipboard() const override { return clipboard; }
  void picker_takes_keyboard(bool /*panels*/) override { ++keyboard_taken; }
  void picker_closes_menus() override { ++menus_closed; }
  std::optional<protocol::Reply> apply_edit(protocol::Edit /*edit*/) override { return std::nullopt; }
  void reorder_selection(std::uint8_t /*direction*/) override {}
  protocol::Reply control(const protocol::Request& request) override {
    controlled.push_back(request);
    if (refuse_control) return protocol::Reply::refused(*refuse_control);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void execute_command(protocol::Command command) override { executed.push_back(std::move(command)); }
  void abandon_gesture() override { ++abandoned; }
  std::optional<std::string> open_image_chooser(const std::vector<application::documents::ProjectRoot>&,
                                                std::uint64_t) override {
    return std::nullopt;
  }
  void drop_image_chooser(std::uint64_t /*request*/) override {}
  std::uint64_t next_image_request() override { return ++requests_; }
  bool prepare_context_menu() override { return true; }
  bool menu_selectable(const domain::NodeId& /*node*/) const override { return true; }
  bool menu_can_paste() const override { return false; }
  void menu_leave_fields() override {}
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey& /*key*/) override { return protocol::Reply::refused("unbound"); }

 private:
  const DocumentSession& session_;
  std::uint64_t requests_ = 0;
};

// The pickers over `document`, its first scene open.
struct PickersFixture {
  explicit PickersFixture(domain::Document document) : parts(std::move(document)) {
    if (!session.document().scenes().empty()) session.put_open_scene(session.document().scenes().front().id());
  }
  PickersFixture(const PickersFixture&) = delete;
  PickersFixture& operator=(const PickersFixture&) = delete;

  ContextFixture parts;
  DocumentSession& session = parts.session;
  PickerHost host{session};
  BackgroundWork work;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  Playback playback;
  PresentWindowPtr present;
  PresentWindowDevice present_device{present};
  std::unique_ptr<Gpu> gpu;
  ImageStore images{session, parts.camera, work, playback, present_device, gpu};
  Palette palette{};
  std::optional<EventProxy> proxy;
  Bands bands;
  CanvasContextMenu menu{parts.context, bands, host, host, host, host, host, host, host};
  Pickers pickers{parts.context, work, work, images, host, host, host, host, menu, host, host, host,
                  host, host,
                  Pickers::WindowParts{palette, proxy, documents, host.cursor, host.window_size}};
};

}  // namespace florn::renderer::window
