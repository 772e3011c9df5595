/*
 * Adapters through which the panels read and change the editor while naming only the role
 * interfaces. A question is answered from the referenced object at the moment of the call, and an
 * intent is forwarded to the area that carries it out, so no adapter keeps a copy that could go
 * stale. The classes own nothing: they hold plain references, and whatever they are built from
 * must outlive them. A few methods add a decision or an order of their own, such as the fallback
 * in `surface_size`, the guard in `settle_point_editing` and the two steps of `set_prompt`.
 * Indices and ids are passed on unchecked.
 */
#pragma once
// What `PanelController` is handed, answered from the window's state and its
// areas: each class below answers one of the desk's role interfaces
// (bands/panel_window.hpp, bands/panel_edits.hpp, bands/inspector_rows.hpp,
// bands/inspector_pickers.hpp, bands/agent_panel_actions.hpp,
// bands/menu_actions.hpp) and holds only what that
// role reads. `EditorWindow::Areas` owns one of each beside the desk.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/bands/agent_panel_actions.hpp"
#include "editor/bands/inspector_pickers.hpp"
#include "editor/bands/inspector_rows.hpp"
#include "editor/bands/menu_actions.hpp"
#include "editor/bands/panel_edits.hpp"
#include "editor/bands/project_menu.hpp"
#include "editor/bands/panel_window.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/exports/exports.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/agent_records.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/present/presenter.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/welcome_state.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {

// The window around the panels: its surface, palette and tool, the
// screens' playback and welcome screen, the native window, the document
// store's roots and the toast.
class BandWindowState final : public PanelWindow {
 public:
  // The pointers and the optional are bound by reference to the holders themselves, not to what
  // they hold now, so a `Gpu`, welcome screen or store that is set, replaced or cleared later is
  // seen by the next call. The arguments must therefore be long-lived variables of exactly these
  // types. A `shared_ptr` to a non-const store, for example, would convert to a temporary that
  // dies once construction ends, leaving `document_store_` dangling.
  BandWindowState(const protocol::Tool& tool, const ui::Palette& palette, const std::unique_ptr<Gpu>& gpu,
                  const shell::PhysicalSize& window_size, const Playback& playback,
                  const std::optional<WelcomeScreen>& welcome_screen,
                  const std::shared_ptr<shell::Window>& native_window,
                  const std::shared_ptr<const application::documents::DocumentStore>& document_store,
                  canvas_chrome::Toast& toast, const EditorClock& clock)
      : tool_(tool), palette_(palette), gpu_(gpu), window_size_(window_size), playback_(playback),
        welcome_screen_(welcome_screen), native_window_(native_window), document_store_(document_store),
        toast_(toast), clock_(clock) {}

  // The size the GPU surface is configured with wins over the window's own size, because the two
  // can differ while a resize is under way. With a surface configured at 1280 by 800 and a window
  // size already at 1400 by 900, this gives 1280 by 800; the window size answers only while there
  // is no `Gpu`.
  [[nodiscard]] shell::PhysicalSize surface_size() const override {
    if (gpu_) return {gpu_->configuration().width, gpu_->configuration().height};
    return window_size_;
  }
  [[nodiscard]] bool dark() const override { return is_dark(palette_); }
  [[nodiscard]] protocol::Tool tool() const override { return tool_; }
  [[nodiscard]] const Playback& playback() const override { return playback_; }
  [[nodiscard]] bool welcome_up() const override { return welcome_screen_.has_value(); }
  // Tells only that a window object exists; it says nothing about whether that window is visible
  // or focused.
  [[nodiscard]] bool native_window_open() const override { return native_window_ != nullptr; }
  // A borrowed pointer, null while there is no store. It shares no ownership, so use it within the
  // call at hand and ask again later rather than keeping it.
  [[nodiscard]] const application::documents::DocumentStore* document_store() const override {
    return document_store_.get();
  }
  // The time is read from the editor's clock when the refusal happens, so the caller passes the
  // text alone.
  void toast_refusal(const std::string& text) override {
    toast_.show(true, text, false, clock_.now());
  }

 private:
  const protocol::Tool& tool_;
  const ui::Palette& palette_;
  // The reference is always bound but the pointer in it may be null, so test it before each use as
  // `surface_size` does.
  const std::unique_ptr<Gpu>& gpu_;
  const shell::PhysicalSize& window_size_;
  const Playback& playback_;
  const std::optional<WelcomeScreen>& welcome_screen_;
  const std::shared_ptr<shell::Window>& native_window_;
  const std::shared_ptr<const application::documents::DocumentStore>& document_store_;
  canvas_chrome::Toast& toast_;
  const EditorClock& clock_;
};

// What the panels' intents change: commands through the command runner,
// edits through the verbs, layer rows by the rows the list shows, point
// editing settled by the canvas tools.
class BandEdits final : public PanelEdits {
 public:
  BandEdits(const DocumentSession& session, CommandExecutor& commands, EditVerbs& verbs, const LayerRows& layer_rows,
            DocumentEdits& document, CanvasTools& tools)
      : session_(session), commands_(commands), verbs_(verbs), layer_rows_(layer_rows), document_(document),
        tools_(tools) {}

  // Nothing comes back to the panel from this path. An intent that needs the reply goes through
  // `apply_edit` or `apply_layer_command` instead.
  void execute_command(protocol::Command command) override { commands_.execute_command(std::move(command)); }
  // An empty result is handed on as it is, so the caller must handle having no reply as well as
  // the reply itself.
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    return verbs_.apply_edit(std::move(edit));
  }
  [[nodiscard]] protocol::Reply apply_layer_command(const protocol::Command& command) override {
    return verbs_.apply_panel_layer_command(command);
  }
  // The work is done by a free function that needs the session, the document and the verbs
  // together; this is the one method here that uses `session_` and `document_`.
  [[nodiscard]] LayerPrototypeOutcome apply_layer_prototype(const ui::Intent& intent) override {
    return apply_layer_prototype_intent(session_, document_, verbs_, intent);
  }
  // Row 0 is a real answer and differs from no row at all, so test whether the optional holds a
  // value instead of falling back to 0.
  [[nodiscard]] std::optional<std::uint64_t> layer_row_of(const domain::NodeId& node) const override {
    return layer_rows_.row_of(node);
  }
  // The vector is handed out by reference, not copied. Take a copy before doing anything that may
  // fold or unfold layers while walking it.
  [[nodiscard]] const std::vector<domain::NodeId>& collapsed_layers() const override {
    return layer_rows_.collapsed();
  }
  // Does nothing when no path edit session is open, so a caller may ask for this before another
  // action without checking first.
  void settle_point_editing() override {
    if (tools_.path_edit().session()) tools_.settle_path_edit();
  }

 private:
  const DocumentSession& session_;
  CommandExecutor& commands_;
  EditVerbs& verbs_;
  const LayerRows& layer_rows_;
  // Not const, unlike the document in `BandMenus`, because the prototype intents are given it to
  // change.
  DocumentEdits& document_;
  CanvasTools& tools_;
};

// The inspector's rows as its edits read and set them, and its export
// section as `Exports` keeps it.
class BandInspector final : public InspectorRows {
 public:
  BandInspector(InspectorEdits& edits, Exports& exports) : edits_(edits), exports_(exports) {}

  // The three values are matched to the struct's members by position, so a change in the member
  // order there has to be followed here. The candidates come from the same call as
  // `main_candidates` below, which keeps the two answers alike as long as no edit falls between
  // them.
  [[nodiscard]] InspectorWindowInputs inspector_inputs() const override {
    return InspectorWindowInputs{edits_.prototype_targets(), edits_.main_candidates(), edits_.component_view()};
  }
  [[nodiscard]] InspectorView inspector_selection() const override { return edits_.inspector_selection(); }
  [[nodiscard]] std::vector<domain::NodeId> selection_in_open_scene() const override {
    return edits_.selection_in_open_scene();
  }
  [[nodiscard]] std::vector<domain::SceneId> main_candidates() const override { return edits_.main_candidates(); }
  [[nodiscard]] float row_height(std::string_view role) const override { return edits_.inspector_row_height(role); }
  void set_stroke_visibility(std::uint64_t stroke, bool visible) override {
    edits_.set_stroke_visibility(stroke, visible);
  }
  // Empty when `Exports` has no section to give, and the caller must allow for that.
  [[nodiscard]] std::optional<BandExportSection> export_section() const override {
    return exports_.band_export_section();
  }
  void choose_export_destination(std::uint64_t index) override { exports_.choose_export_destination(index); }
  void set_export_path(std::string path) override { exports_.set_export_path(std::move(path)); }
  void set_replace_existing(bool on) override { exports_.set_replace_existing(on); }
  void edit_export_row(const ui::Intent& intent) override { exports_.edit_export_row(intent); }
  void run_export(std::uint64_t row) override { exports_.run_inspector_export(row); }

 private:
  InspectorEdits& edits_;
  Exports& exports_;
};

// What an inspector row opens: the pickers, and the mesh gradient's point
// editing among the canvas tools.
class BandPickers final : public InspectorPickers {
 public:
  BandPickers(Pickers& pickers, CanvasTools& tools) : pickers_(pickers), tools_(tools) {}

  void open_colour_picker(const ColourPickerRequest& request) override { pickers_.open_colour_picker(request); }
  void open_font_picker(float row_y) override { pickers_.open_font_picker(row_y); }
  void sync_colour_picker() override { pickers_.sync_colour_picker(); }
  // Goes to the canvas tools, not to `pickers_`: the mesh's points are edited on the canvas, so no
  // picker is opened here. `list`, `owner` and `index` together name the paint and are passed on
  // as given.
  void edit_mesh_gradient(path_edit::MeshPaintList list, std::uint64_t owner, std::uint64_t index) override {
    tools_.begin_mesh_points(list, owner, index);
  }

 private:
  Pickers& pickers_;
  CanvasTools& tools_;
};

// The agent as its panel's intents reach it: `AgentState`'s composer and
// runs, the omnibar's field, the agent menus and the onboarding screen.
class BandAgent final : public AgentPanelActions {
 public:
  BandAgent(AgentState& agent, AgentMenuOpener& menus, OmnibarInput& omnibar, OnboardingScreen& onboarding)
      : agent_(agent), menus_(menus), omnibar_(omnibar), onboarding_(onboarding) {}

  // Refers to the composer's own text, so a later `set_prompt` changes what the reference reads.
  // Copy it if the old prompt is still needed.
  [[nodiscard]] const std::string& prompt() const override { return agent_.composer().omnibar_text; }
  // The order matters: the composer stores the text first, then the field's session begins from
  // the stored copy. Going from "a" to "b", the reverse order would start the field on "a" while
  // the composer held "b". The second line reads the composer again because `text` has been moved
  // from by then.
  void set_prompt(std::string text) override {
    agent_.set_omnibar_text(std::move(text));
    omnibar_.field().session().begin(agent_.composer().omnibar_text);
  }
  [[nodiscard]] bool thread_open() const override { return agent_.composer().thread_open; }
  // This role can only close the thread; it offers no way to open one.
  void close_thread() override { agent_.set_thread_open(false); }
  void set_thread_keyboard(bool held) override { agent_.set_thread_keyboard(held); }
  void sync_agent_menus() override { menus_.sync_agent_menus(); }
  [[nodiscard]] std::uint8_t effort() const override { return agent_.effort(); }
  // The level is not range-checked here, so any 8-bit value reaches `AgentState`.
  void set_effort(std::uint8_t level) override { agent_.set_effort(level); }
  void send_model_settings(workers::ModelChoice choice) override { agent_.send_model_settings(std::move(choice)); }
  void cancel_turn(const std::string& turn) override { agent_.cancel_turn(turn); }
  void answer_approval(const std::string& approval, workers::ApprovalAnswer answer) override {
    agent_.answer_approval(approval, answer);
  }
  // True exactly while `AgentState` holds a panel value; the value itself is not looked at.
  [[nodiscard]] bool in_process_agent() const override { return agent_.panel().has_value(); }
  void show_approval_state(const std::string& approval, std::string_view state) override {
    agent_.show_approval_state(approval, state);
  }
  void open_onboarding() override { onboarding_.open(); }

 private:
  AgentState& agent_;
  AgentMenuOpener& menus_;
  OmnibarInput& omnibar_;
  OnboardingScreen& onboarding_;
};

// The top bar and the menus: the project menu, the scene navigation,
// `Presenter`, the canvas context menu and the project's identity.
class BandMenus final : public MenuActions {
 public:
  // The document is taken as const because the menus only read the project's identity from it; the
  // other areas are asked to act and so are not const.
  BandMenus(ProjectMenu& project_menu, SceneNavigation& navigation, Presenter& present,
            CanvasContextMenu& context_menu, const DocumentEdits& document)
      : project_menu_(project_menu), navigation_(navigation), present_(present), context_menu_(context_menu),
        document_(document) {}

  [[nodiscard]] protocol::Event::ProjectIdentity project_identity() const override {
    return document_.project_identity();
  }
  // Empty when the navigation has no such scene, so check it before offering a way back.
  [[nodiscard]] std::optional<domain::SceneId> newest_left_scene() const override {
    return navigation_.newest_left_scene();
  }
  void take_project_picks() override { project_menu_.take_picks_and_notice(); }
  [[nodiscard]] bool project_menu_stale() const override { return project_menu_.stale(); }
  void open_project_menu() override { project_menu_.open(); }
  void project_menu_entry(ProjectMenu::Entry entry, std::uint64_t index) override {
    project_menu_.action(entry, index);
  }
  [[nodiscard]] std::optional<std::string> open_library_chooser(
      const std::vector<application::documents::ProjectRoot>& roots) override {
    return project_menu_.open_library_chooser(roots);
  }
  void scene_back() override { navigation_.scene_back(); }
  // The result is the navigation's own answer, passed through so the caller can tell whether the
  // scene was entered.
  bool enter_scene_instance(domain::NodeId node) override { return navigation_.enter_scene_instance(node); }
  void present() override { present_.request(); }
  // The caller supplies the menu context along with the action, so the choice is applied to the
  // context given here and not to one looked up at this point.
  void choose_context_action(const widgets::context_menu::MenuContext& context, std::uint8_t action) override {
    context_menu_.choose(context, action);
  }

 private:
  ProjectMenu& project_menu_;
  SceneNavigation& navigation_;
  Presenter& present_;
  CanvasContextMenu& context_menu_;
  const DocumentEdits& document_;
};

}  // namespace florn::renderer::window
