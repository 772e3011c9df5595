#pragma once
// `PanelController` without a window: the real panels (`Bands`), a real
// document session over the test's document and the real component drag,
// with every role the desk is handed answered by a recording stub. A test
// drives the desk's own roads (`pointer`, `key`, `apply_intents`, `sync`,
// `open_held_tool_flyouts`) and reads what the desk asked for in the stubs'
// records: the commands and edits, the layer commands, the pickers opened,
// the agent's and the menus' calls, the presses counted and the keys and
// intents handed to the window.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "editor/bands/agent_panel_actions.hpp"
#include "editor/bands/panel_controller.hpp"
#include "editor/bands/band_intents.hpp"
#include "editor/bands/component_drag.hpp"
#include "editor/bands/inspector_pickers.hpp"
#include "editor/bands/inspector_rows.hpp"
#include "editor/bands/menu_actions.hpp"
#include "editor/bands/panel_edits.hpp"
#include "editor/bands/panel_window.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/omnibar_geometry.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/tool.hpp"
#include "shell/shell.hpp"
#include "ui/intent.hpp"

namespace florn::protocol {

// A command as its line reads, in a failed expectation.
inline void PrintTo(const Command& command, std::ostream* out) { *out << command.encode(); }

}  // namespace florn::protocol

namespace florn::renderer::window {

// The window around the panels: its surface, palette and tool as the test
// sets them, no playback, no welcome screen, no native window and no store
// unless given; the refusals it was asked to show.
struct PanelWindowStub final : PanelWindow {
  shell::PhysicalSize size{1200, 800};
  bool dark_palette = false;
  protocol::Tool chosen_tool = protocol::Tool::Select;
  Playback playing;
  bool welcome = false;
  bool native_window = false;
  const application::documents::DocumentStore* store = nullptr;
  std::vector<std::string> refusals;

  [[nodiscard]] shell::PhysicalSize surface_size() const override { return size; }
  [[nodiscard]] bool dark() const override { return dark_palette; }
  [[nodiscard]] protocol::Tool tool() const override { return chosen_tool; }
  [[nodiscard]] const Playback& playback() const override { return playing; }
  [[nodiscard]] bool welcome_up() const override { return welcome; }
  [[nodiscard]] bool native_window_open() const override { return native_window; }
  [[nodiscard]] const application::documents::DocumentStore* document_store() const override { return store; }
  void toast_refusal(const std::string& text) override { refusals.push_back(text); }
};

// What the intents change of the document, recorded: each command, edit,
// layer command and per-layer prototype intent in order, answered with the
// replies the test sets. A tool command also chooses the tool the window
// shows (`tool`), as the command runner does, so the top bar follows it.
// The per-layer prototype intents are answered by their real road over
// `session` (which intents it takes, its refusals), its scene commands
// taken by a road that changes nothing and its edits recorded in
// `prototype_edits`, so the document stays as it was; without a session, by
// `prototype_outcome`.
struct PanelEditsStub final : PanelEdits {
  std::vector<protocol::Command> commands;
  std::vector<protocol::Edit> edits;
  std::optional<protocol::Reply> edit_reply{protocol::Reply{protocol::Reply::Ok{}}};
  std::vector<protocol::Command> layer_commands;
  protocol::Reply layer_reply{protocol::Reply::Ok{}};
  std::vector<ui::Intent> prototype_intents;
  LayerPrototypeOutcome prototype_outcome;
  const DocumentSession* session = nullptr;
  DocumentEditsStub prototype_document;
  ProtocolEditsRecorder prototype_edits;
  // The layer list's rows, by node; the collapsed layers.
  std::vector<std::pair<domain::NodeId, std::uint64_t>> rows;
  std::vector<domain::NodeId> collapsed;
  int settled = 0;
  protocol::Tool* tool = nullptr;

  void execute_command(protocol::Command command) override {
    if (const auto* chosen = std::get_if<protocol::Command::SelectTool>(&command.value); chosen && tool) {
      *tool = chosen->tool;
    }
    commands.push_back(std::move(command));
  }
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    edits.push_back(std::move(edit));
    return edit_reply;
  }
  [[nodiscard]] protocol::Reply apply_layer_command(const protocol::Command& command) override {
    layer_commands.push_back(command);
    return layer_reply;
  }
  [[nodiscard]] LayerPrototypeOutcome apply_layer_prototype(const ui::Intent& intent) override {
    prototype_intents.push_back(intent);
    if (session == nullptr) return prototype_outcome;
    return apply_layer_prototype_intent(*session, prototype_document, prototype_edits, intent);
  }
  [[nodiscard]] std::optional<std::uint64_t> layer_row_of(const domain::NodeId& node) const override {
    for (const auto& [id, row] : rows) {
      if (id == node) return row;
    }
    return std::nullopt;
  }
  [[nodiscard]] const std::vector<domain::NodeId>& collapsed_layers() const override { return collapsed; }
  void settle_point_editing() override { ++settled; }
};

// The inspector's rows as the test sets them, and what was set through
// them.
struct InspectorRowsStub final : InspectorRows {
  InspectorWindowInputs inputs;
  InspectorView selection;
  std::vector<domain::NodeId> in_open_scene;
  std::vector<domain::SceneId> candidates;
  std::vector<std::pair<std::uint64_t, bool>> stroke_visibility;
  std::optional<BandExportSection> section;
  std::vector<std::uint64_t> destinations;
  std::vector<std::string> paths;
  std::vector<bool> replaces;
  std::vector<ui::Intent> export_rows;
  std::vector<std::uint64_t> exports_run;

  [[nodiscard]] InspectorWindowInputs inspector_inputs() const override { return inputs; }
  [[nodiscard]] InspectorView inspector_selection() const override { return selection; }
  [[nodiscard]] std::vector<domain::NodeId> selection_in_open_scene() const override { return in_open_scene; }
  [[nodiscard]] std::vector<domain::SceneId> main_candidates() const override { return candidates; }
  [[nodiscard]] float row_height(std::string_view /*role*/) const override { return 0.0F; }
  void set_stroke_visibility(std::uint64_t stroke, bool visible) override {
    stroke_visibility.emplace_back(stroke, visible);
  }
  [[nodiscard]] std::optional<BandExportSection> export_section() const override { return section; }
  void choose_export_destination(std::uint64_t index) override { destinations.push_back(index); }
  void set_export_path(std::string path) override { paths.push_back(std::move(path)); }
  void set_replace_existing(bool on) override { replaces.push_back(on); }
  void edit_export_row(const ui::Intent& intent) override { export_rows.push_back(intent); }
  void run_export(std::uint64_t row) override { exports_run.push_back(row); }
};

// What an inspector row opened, and how often the colour picker was asked
// to follow the selection.
struct InspectorPickersStub final : InspectorPickers {
  struct MeshEdit {
    path_edit::MeshPaintList list;
    std::uint64_t owner = 0;
    std::uint64_t index = 0;
  };
  std::vector<ColourPickerRequest> colour_pickers;
  std::vector<float> font_pickers;
  int synced = 0;
  std::vector<MeshEdit> mesh_edits;

  void open_colour_picker(const ColourPickerRequest& request) override { colour_pickers.push_back(request); }
  void open_font_picker(float row_y) override { font_pickers.push_back(row_y); }
  void sync_colour_picker() override { ++synced; }
  void edit_mesh_gradient(path_edit::MeshPaintList list, std::uint64_t owner, std::uint64_t index) override {
    mesh_edits.push_back({list, owner, index});
  }
};

// The agent as the test sets it, and what the panels asked of it.
struct AgentPanelStub final : AgentPanelActions {
  std::string prompt_text;
  bool thread = false;
  bool thread_keyboard = false;
  int menus_synced = 0;
  std::uint8_t effort_level = 0;
  std::vector<workers::ModelChoice> model_settings;
  std::vector<std::string> cancelled;
  std::vector<std::pair<std::string, workers::ApprovalAnswer>> approvals;
  bool in_process = false;
  std::vector<std::pair<std::string, std::string>> approval_states;
  int onboarding_opened = 0;

  [[nodiscard]] const std::string& prompt() const override { return prompt_text; }
  void set_prompt(std::string text) override { prompt_text = std::move(text); }
  [[nodiscard]] bool thread_open() const override { return thread; }
  void close_thread() override { thread = false; }
  void set_thread_keyboard(bool held) override { thread_keyboard = held; }
  void sync_agent_menus() override { ++menus_synced; }
  [[nodiscard]] std::uint8_t effort() const override { return effort_level; }
  void set_effort(std::uint8_t level) override { effort_level = level; }
  void send_model_settings(workers::ModelChoice choice) override { model_settings.push_back(std::move(choice)); }
  void cancel_turn(const std::string& turn) override { cancelled.push_back(turn); }
  void answer_approval(const std::string& approval, workers::ApprovalAnswer answer) override {
    approvals.emplace_back(approval, answer);
  }
  [[nodiscard]] bool in_process_agent() const override { return in_process; }
  void show_approval_state(const std::string& approval, std::string_view state) override {
    approval_states.emplace_back(approval, std::string(state));
  }
  void open_onboarding() override { ++onboarding_opened; }
};

// The top bar's and the menus' other areas: the identity and the scene
// left as the test sets them, and every call recorded.
struct MenuActionsStub final : MenuActions {
  protocol::Event::ProjectIdentity identity;
  std::optional<domain::SceneId> left_scene;
  int picks_taken = 0;
  bool stale = false;
  int project_menus_opened = 0;
  std::vector<std::pair<ProjectMenu::Entry, std::uint64_t>> entries;
  std::vector<std::vector<application::documents::ProjectRoot>> library_choosers;
  std::optional<std::string> chooser_error;
  int scenes_back = 0;
  std::vector<domain::NodeId> entered;
  int presented = 0;
  std::vector<std::pair<widgets::context_menu::MenuContext, std::uint8_t>> context_actions;

  [[nodiscard]] protocol::Event::ProjectIdentity project_identity() const override { return identity; }
  [[nodiscard]] std::optional<domain::SceneId> newest_left_scene() const override { return left_scene; }
  void take_project_picks() override { ++picks_taken; }
  [[nodiscard]] bool project_menu_stale() const override { return stale; }
  void open_project_menu() override { ++project_menus_opened; }
  void project_menu_entry(ProjectMenu::Entry entry, std::uint64_t index) override { entries.emplace_back(entry, index); }
  [[nodiscard]] std::optional<std::string> open_library_chooser(
      const std::vector<application::documents::ProjectRoot>& roots) override {
    library_choosers.push_back(roots);
    return chooser_error;
  }
  void scene_back() override { ++scenes_back; }
  bool enter_scene_instance(domain::NodeId node) override {
    entered.push_back(node);
    return true;
  }
  void present() override { ++presented; }
  void choose_context_action(const widgets::context_menu::MenuContext& context, std::uint8_t action) override {
    context_actions.emplace_back(context, action);
  }
};

// The window as the desk's host: its clock as the test sets it, a panel
// press counted towards a double press as the window's widget input counts
// it, and the text menu keys and welcome intents it was handed.
struct PanelControllerHostStub final : PanelControllerHost {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  std::vector<std::pair<std::chrono::steady_clock::time_point, base::Vec2>> presses;
  PressRepeat repeat;
  std::vector<ui::Intent::MenuKey> menu_keys;
  std::vector<std::vector<ui::Intent>> welcome;

  [[nodiscard]] std::chrono::steady_clock::time_point window_now() const override { return now; }
  bool count_panel_press(std::chrono::steady_clock::time_point at, base::Vec2 position) override {
    presses.emplace_back(at, position);
    return repeat.press(at, position);
  }
  void route_text_menu_key(const ui::Intent::MenuKey& key) override { menu_keys.push_back(key); }
  void welcome_intents(std::vector<ui::Intent> intents) override { welcome.push_back(std::move(intents)); }
};

// The desk over `document` with the window's intent table, the panels
// filling a 1200 × 800 surface at scale 1 (the window's own first size in
// the window tests).
struct PanelControllerFixture {
  explicit PanelControllerFixture(domain::Document document = domain::Document::untitled())
      : fixture(std::move(document)) {
    edits.tool = &window.chosen_tool;
    edits.session = &fixture.session;
    // The panels' clock counts from its first reading, which the window
    // takes as it opens: before any instant a test then takes.
    (void)panel_clock_ms();
  }
  PanelControllerFixture(const PanelControllerFixture&) = delete;
  PanelControllerFixture& operator=(const PanelControllerFixture&) = delete;

  DocumentSession& session() { return fixture.session; }
  // The surface, in device pixels, the panels fill from the next sync.
  void resize(std::uint32_t width, std::uint32_t height) {
    window.size = shell::PhysicalSize{width, height};
    window_size = window.size;
  }

  ContextFixture fixture;
  Bands bands;
  PanelWindowStub window;
  PanelEditsStub edits;
  InspectorRowsStub inspector;
  InspectorPickersStub pickers;
  AgentPanelStub agent;
  MenuActionsStub menus;
  PanelControllerHostStub host;
  SelectionChangesStub selection;
  ProtocolEditsRecorder component_edits;
  shell::PhysicalSize window_size{1200, 800};
  // As the window wires them: the drag is handed the desk declared after it.
  ComponentDrag component_drag{fixture.context, bands, desk, selection, component_edits, window_size};
  PanelController desk{fixture.context,
                PanelRoles{bands, window, edits, inspector, component_drag, pickers, agent, menus},
                host,
                carry_out_band_intent};
};

}  // namespace florn::renderer::window
