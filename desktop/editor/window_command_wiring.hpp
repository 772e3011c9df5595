/*
 * Forwards the command runner's calls to window areas held by reference, so whatever is passed to
 * a constructor must outlive the adapter, and a later change to it is seen on the next call. Most
 * methods hand their arguments on and return the answer unchanged. The exceptions take several
 * steps whose order counts, such as reading the left panel's state after toggling it, or test a
 * state before passing a key or gesture along. Two methods turn a failed result into an optional
 * message, where an empty optional means that no error is reported.
 */
#pragma once
// What the command runner reaches (input/command_targets.hpp), answered
// from the window's areas: each class below answers one part from the
// areas that hold it. `EditorWindow::Areas` owns one of each beside the
// runner.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/agent/comment_threads.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_targets.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/styles/style_library.hpp"
#include "ui/intent.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// Undo and redo, `ProtocolEdits`, `ControlRequests`, the inspector's edits
// and the style library over the panels, the edits and the document.
class WindowCommandEdits final : public CommandEdits {
 public:
  // The third argument serves two roads: `apply_edit` and `reorder_selection` call it directly,
  // and `style_command` lends it to the style library as the edits to work through.
  WindowCommandEdits(const EditorContext& context, HistorySteps& history, ProtocolEdits& edits, ControlRequests& requests,
                     InspectorEdits& inspector, const PanelRequests& bands, DocumentEdits& document)
      : context_(context),
        history_(history),
        edits_(edits),
        requests_(requests),
        inspector_(inspector),
        bands_(bands),
        document_(document) {}

  void undo() override { history_.undo(); }
  void redo() override { history_.redo(); }
  [[nodiscard]] bool canvas_drag_in_progress() const override { return history_.canvas_drag_in_progress(); }
  // The edit is taken by value and moved on, so a caller that still needs it must pass a copy. An
  // empty reply from `ProtocolEdits` comes back as empty and is not turned into a success or an
  // error here.
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    return edits_.apply_edit(std::move(edit));
  }
  // The direction is passed on as a bare number without a range check, so which values count is
  // settled by `ProtocolEdits`.
  void reorder_selection(std::uint8_t direction) override { edits_.reorder_selection(direction); }
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    return requests_.control(request);
  }
  [[nodiscard]] protocol::Reply inspector_command(const protocol::Command& command) override {
    return inspector_.execute_inspector_command(command);
  }
  [[nodiscard]] protocol::Reply component_command(const protocol::Command& command) override {
    return inspector_.apply_component_command(command);
  }
  [[nodiscard]] protocol::Reply inspector_edit(protocol::Property property) override {
    return inspector_.apply_inspector_edit(std::move(property));
  }
  void edit_field(std::uint8_t index, float value) override { inspector_.edit_field(index, value); }
  // The `StyleRoads` bundle is a temporary that lives until `run_style_command` returns, so
  // nothing reached from the reply may point back into it. It is built anew for each command from
  // the references below.
  [[nodiscard]] protocol::Reply style_command(const protocol::Command& command) override {
    return run_style_command(StyleRoads{context_, bands_, edits_, document_}, command);
  }

 private:
  const EditorContext& context_;
  HistorySteps& history_;
  ProtocolEdits& edits_;
  ControlRequests& requests_;
  InspectorEdits& inspector_;
  const PanelRequests& bands_;
  DocumentEdits& document_;
};

// The bands, the panels' road, `AgentState`, the pickers and the layer
// rows; the canvas input, whose pointer follows the left panel.
class WindowCommandPanels final : public CommandPanels {
 public:
  WindowCommandPanels(Bands& bands, PanelRequests& panel_controller, AgentState& agent, Pickers& pickers, LayerRows& layer_rows,
                      CanvasInput& canvas)
      : bands_(bands), panel_controller_(panel_controller), agent_(agent), pickers_(pickers), layer_rows_(layer_rows),
        canvas_(canvas) {}

  // The canvas side (its chrome, the fits, the comments, playback's room)
  // reads the panel's width from the pointer's state.
  void toggle_left_panel() override {
    // The toggle must come first, because the next line reads the state it leaves behind. If the
    // panel is shown and the toggle hides it, `left_panel_shown()` then gives false and the canvas
    // is told false; in the other order the canvas would be told the old state and lay itself out
    // for a panel that is gone.
    bands_.toggle_left_panel();
    canvas_.set_left_panel_shown(bands_.left_panel_shown());
  }
  void blur_panels() override {
    // The bands let go of the focus before the panels' road syncs, so that the sync works from the
    // blurred state and not from the one before it.
    bands_.blur();
    panel_controller_.sync();
  }
  void close_floating() override { panel_controller_.close_floating(); }
  void set_thread_open(bool open) override { agent_.set_thread_open(open); }
  // The answer of `close_agent_menus` is dropped on purpose by the cast, since this interface
  // returns nothing. A caller that has to know the outcome can't learn it here.
  void close_agent_menus() override { (void)bands_.close_agent_menus(); }
  // The choice travels as a ui intent in a list of one, through the same `apply_intents` call that
  // takes whole lists: row 2 becomes a list holding `ChooseModel{2}`. The effort below goes
  // straight to `AgentState` instead.
  void choose_agent_model(std::uint64_t row) override {
    panel_controller_.apply_intents({ui::Intent{ui::Intent::ChooseModel{row}}});
  }
  void set_agent_effort(std::uint8_t level) override { agent_.set_effort(level); }
  // Both closes are called without asking which picker is up, so `Pickers` has to accept a close
  // for one that isn't.
  void close_pickers() override {
    pickers_.close_colour_picker();
    pickers_.close_font_picker();
  }
  void sync_colour_picker() override { pickers_.sync_colour_picker(); }
  // The test on the left guards the call on the right: with no colour picker the result is false
  // and the key never reaches `colour_picker_key`. With one, the result is whatever the picker
  // says about the key.
  bool colour_picker_key(const shell::events::KeyboardInput& key) override {
    return pickers_.colour_picker() && pickers_.colour_picker_key(key);
  }
  // The font picker has its own guard, independent of the colour picker's, so a false from one
  // says nothing about the other and a caller that wants both must ask both.
  bool font_picker_key(const shell::events::KeyboardInput& key) override {
    return pickers_.font_picker() && pickers_.font_picker_key(key);
  }
  void post_layer_rows() override { layer_rows_.post(); }

 private:
  Bands& bands_;
  PanelRequests& panel_controller_;
  AgentState& agent_;
  Pickers& pickers_;
  LayerRows& layer_rows_;
  CanvasInput& canvas_;
};

// The screens' state, the onboarding and settings screens, the screens'
// upkeep and prototype playback.
class WindowCommandScreens final : public CommandScreens {
 public:
  // The screens' state and the playback are held const: this class reads them, and changes go
  // through the onboarding, the settings, the upkeep or the player.
  WindowCommandScreens(const Screens& screens, const Playback& playback, OnboardingScreen& onboarding,
                       SettingsScreen& settings, UpkeepActions& upkeep, PrototypePlayer& player)
      : screens_(screens), playback_(playback), onboarding_(onboarding), settings_(settings), upkeep_(upkeep), player_(player) {}

  // Whether settings hold a value and whether the current screen's kind is Settings are two
  // separate readings. Neither is derived from the other here, so a caller must pick the one it
  // means.
  [[nodiscard]] bool settings_band_open() const override { return screens_.settings().has_value(); }
  [[nodiscard]] bool settings_screen_up() const override { return screens_.kind() == ScreenKind::Settings; }
  [[nodiscard]] bool onboarding_shown() const override { return onboarding_.shown(); }
  [[nodiscard]] bool playback_running() const override { return playback_.running; }
  void open_settings() override { settings_.open(); }
  void close_settings() override { settings_.close(); }
  // Leaving does more than `close_settings`: after the same close it also resets the outbox. Code
  // that only wants the settings closed, with the outbox kept as it is, should call
  // `close_settings`.
  void leave_settings() override {
    settings_.close();
    upkeep_.reset_outbox();
  }
  void choose_theme(application::ThemeChoice theme) override { settings_.choose_theme(theme); }
  void open_onboarding() override { onboarding_.open(); }
  // The requests' side reaches the same `PrototypePlayer::set_mode`, with the same argument order,
  // so a change to what these numbers mean has to be made for both callers.
  [[nodiscard]] protocol::Reply set_prototype_mode(std::uint64_t view, std::uint64_t index, bool running) override {
    return player_.set_mode(view, index, running);
  }

 private:
  const Screens& screens_;
  const Playback& playback_;
  OnboardingScreen& onboarding_;
  SettingsScreen& settings_;
  UpkeepActions& upkeep_;
  PrototypePlayer& player_;
};

// `SelectionOperations` and the scene navigation.
class WindowCommandSelection final : public CommandSelection {
 public:
  WindowCommandSelection(SelectionOperations& selection, SceneNavigation& navigation)
      : selection_(selection), navigation_(navigation) {}

  // This is the selecting call that can fail: the error string from `SelectionOperations` is
  // handed back and must be looked at. `set_selection`, `select_only` and `select_visible_ids`
  // report nothing to the caller.
  [[nodiscard]] std::expected<void, std::string> select_by_ids(const std::vector<domain::NodeId>& ids,
                                                              bool add) override {
    return selection_.select_by_ids(ids, add);
  }
  // The list is taken by value and moved into the selection, which spares a copy when the caller
  // gives up its own list.
  void set_selection(std::vector<domain::NodeId> nodes) override { selection_.set_selection(std::move(nodes)); }
  void select_only(const domain::NodeId& node) override { selection_.select_only(node); }
  void select_visible_ids(const std::vector<domain::NodeId>& ids) override { selection_.select_visible_ids(ids); }
  [[nodiscard]] std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const override {
    return selection_.selection_entry(node);
  }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override {
    return selection_.selection_entries();
  }
  // Unlike the readings around it, this reply isn't marked nodiscard, so an action may be run for
  // its effect and the reply left unread.
  protocol::Reply selection_action_reply(const SelectionAction& action) override {
    return selection_.selection_action_reply(action);
  }
  [[nodiscard]] domain::NodeId creation_parent() const override { return selection_.creation_parent(); }
  // An empty optional and a value holding an empty list are different answers, and both pass
  // through as they are. A caller that treats them alike loses that difference.
  [[nodiscard]] std::optional<std::vector<domain::NodeId>> node_children(const domain::NodeId& node) const override {
    return selection_.node_children(node);
  }
  [[nodiscard]] std::vector<domain::NodeId> selection_parents() const override {
    return selection_.selection_parents();
  }
  [[nodiscard]] std::vector<domain::NodeId> selection_children() const override {
    return selection_.selection_children();
  }
  [[nodiscard]] std::optional<domain::NodeId> entered_container() const override {
    return selection_.entered_container();
  }
  void leave_container() override { selection_.leave_container(); }
  [[nodiscard]] bool scene_back_available() const override { return navigation_.scene_back_available(); }
  // No check is made here, so a caller that needs to know whether there is a scene to go back to
  // asks `scene_back_available` first.
  void scene_back() override { navigation_.scene_back(); }

 private:
  SelectionOperations& selection_;
  SceneNavigation& navigation_;
};

// The pointer's state and the gizmo mode the canvas input keeps, the
// window's size, orbit camera and meshes, and the document's and the
// gizmo's reset for a newly open scene.
class WindowCommandView final : public CommandView {
 public:
  // The window size, the orbit and the meshes are references to the window's own values, so a
  // resize or a newly set camera shows up without this object being told.
  WindowCommandView(CanvasPointer& pointer, GizmoState& gizmo_state, const shell::PhysicalSize& window_size,
                    std::optional<camera::Camera3d>& orbit, const import::ImportedMeshes& meshes,
                    DocumentEdits& document, GizmoDrag& gizmo)
      : pointer_(pointer),
        gizmo_state_(gizmo_state),
        window_size_(window_size),
        orbit_(orbit),
        meshes_(meshes),
        document_(document),
        gizmo_(gizmo) {}

  // The cursor is returned by value: it is a snapshot, and a caller that keeps it across a pointer
  // move holds an old position.
  [[nodiscard]] CursorPosition cursor() const override { return pointer_.pointer().cursor; }
  [[nodiscard]] shell::Modifiers modifiers() const override { return pointer_.pointer().modifiers; }
  void set_modifiers(shell::Modifiers modifiers) override { pointer_.set_modifiers(modifiers); }
  [[nodiscard]] shell::PhysicalSize window_size() const override { return window_size_; }
  // This reads the copy of the panel's state kept with the pointer, not the bands. The two agree
  // as long as changes go through a path that updates both, as
  // `WindowCommandPanels::toggle_left_panel` does.
  [[nodiscard]] bool left_panel_shown() const override { return pointer_.pointer().left_panel_shown; }
  [[nodiscard]] GizmoMode gizmo_mode() const override { return gizmo_state_.gizmo_mode(); }
  void set_gizmo_mode(GizmoMode mode) override { gizmo_state_.set_gizmo_mode(mode); }
  // The result is a copy, so changing it leaves the window's camera where it was. `aim_orbit` is
  // the way to write to the real one.
  [[nodiscard]] std::optional<camera::Camera3d> orbit() const override { return orbit_; }
  // With no orbit camera the call does nothing and doesn't create one. Otherwise just the target
  // and the distance are overwritten, as given and without a clamp, and the camera's other fields
  // stay. Aiming at (1, 0, 0) with distance 5 therefore moves the centre and the range but keeps
  // the rest of the view.
  void aim_orbit(base::Vec3 target, float distance) override {
    if (!orbit_) return;
    orbit_->target = target;
    orbit_->distance = distance;
  }
  [[nodiscard]] const import::ImportedMeshes& imported_meshes() const override { return meshes_; }
  // The document's interaction state is reset before the gizmo resets the orbit. The orbit is left
  // to `GizmoDrag`; `orbit_` isn't written here.
  void reset_for_scene() override {
    document_.reset_interaction_state();
    gizmo_.reset_orbit();
  }

 private:
  CanvasPointer& pointer_;
  GizmoState& gizmo_state_;
  const shell::PhysicalSize& window_size_;
  std::optional<camera::Camera3d>& orbit_;
  const import::ImportedMeshes& meshes_;
  DocumentEdits& document_;
  GizmoDrag& gizmo_;
};

// Native text entry, the prompt field and its caret, the comment reply
// field (with the widgets' clipboard), `ControlConnection`'s key replies and
// the native window.
class WindowCommandKeyboard final : public CommandKeyboard {
 public:
  // The native window is held as a reference to the window's shared pointer, not as a copy. It
  // adds no owner, and it may still be null when this object is built, which is why
  // `focus_canvas_view` tests it at the time of the call.
  WindowCommandKeyboard(CanvasTextEntry& text_entry, AgentState& agent, OmnibarInput& omnibar,
                        CommentThreads& comments, WidgetInput& widgets, ControlConnection& control,
                        std::optional<Instant>& caret_blink_epoch, const std::shared_ptr<shell::Window>& native_window)
      : text_entry_(text_entry),
        agent_(agent),
        omnibar_(omnibar),
        comments_(comments),
        widgets_(widgets),
        control_(control),
        caret_blink_epoch_(caret_blink_epoch),
        native_window_(native_window) {}

  void end_text_entry() override { text_entry_.end(); }
  [[nodiscard]] bool text_entry_open() const override { return text_entry_.entry() != nullptr; }
  [[nodiscard]] bool text_entry_fits() const override { return text_entry_.fits(); }
  bool text_entry_key(const shell::events::KeyboardInput& key) override { return text_entry_.key(key); }

  [[nodiscard]] bool omnibar_focused() const override { return agent_.composer().omnibar_focus; }
  void set_omnibar_focus(bool focused) override { agent_.set_omnibar_focus(focused); }
  protocol::Reply omnibar_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                              shell::Modifiers modifiers) override {
    return omnibar_.key(key, text, modifiers);
  }
  // The focus flag alone isn't enough, since a reply needs a comment to go to. With `focused` true
  // but no target the answer is false, and the key is left for other handlers.
  [[nodiscard]] bool comment_reply_focused() const override {
    return comments_.replies().focused && comments_.replies().target.has_value();
  }
  protocol::Reply comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                    shell::Modifiers modifiers) override {
    // The clipboard belongs to the widgets and is lent as a plain pointer; ownership doesn't pass
    // to the comment threads.
    return comments_.comment_reply_key(key, text, modifiers, widgets_.clipboard().get());
  }

  void set_native_keyboard(bool held) override { agent_.set_native_keyboard(held); }
  // The value is written straight into the window's own optional, so passing an empty one clears
  // the epoch.
  void set_caret_blink_epoch(std::optional<Instant> epoch) override { caret_blink_epoch_ = epoch; }
  // The optional carries an error, not a result: empty means that the focus was moved or that
  // there is no native window to focus, and a string is the reason why the platform refused. A
  // caller can't tell the first two cases apart.
  [[nodiscard]] std::optional<std::string> focus_canvas_view() override {
    if (!native_window_) return std::nullopt;
    // The result is declared inside the condition so that it is still alive when its error message
    // is read.
    if (auto focused = platform::focus_content_view(*native_window_); !focused) return focused.error().message();
    return std::nullopt;
  }
  [[nodiscard]] protocol::Reply catch_key_reply(const std::function<void()>& route) override {
    return control_.catch_key_reply(route);
  }

 private:
  CanvasTextEntry& text_entry_;
  AgentState& agent_;
  OmnibarInput& omnibar_;
  CommentThreads& comments_;
  WidgetInput& widgets_;
  ControlConnection& control_;
  std::optional<Instant>& caret_blink_epoch_;
  const std::shared_ptr<shell::Window>& native_window_;
};

// The canvas tools, the window's tool and the pointer's Space.
class WindowCommandTools final : public CommandTools {
 public:
  // The tool is a reference to the window's own value, so setting it here changes what every other
  // holder of that reference reads.
  WindowCommandTools(CanvasTools& tools, protocol::Tool& tool, PanKey& pan_key)
      : tools_(tools), tool_(tool), pan_key_(pan_key) {}

  [[nodiscard]] protocol::Tool tool() const override { return tool_; }
  // This is a bare assignment. It doesn't end a path edit, a pen stroke or a drag that is under
  // way, so a caller that switches tools has to settle those through the methods below.
  void set_tool(protocol::Tool tool) override { tool_ = tool; }

  [[nodiscard]] bool path_editing() const override { return tools_.path_edit().session().has_value(); }
  // Zero stands for two cases: no path edit is open, or one is open with nothing selected. Ask
  // `path_editing` to tell them apart. The session is tested before it is dereferenced; with three
  // points selected the answer is 3.
  [[nodiscard]] std::size_t path_points_selected() const override {
    return tools_.path_edit().session() ? tools_.path_edit().session()->selected.size() : 0;
  }
  void settle_path_edit() override { tools_.settle_path_edit(); }
  bool enter_path_edit(const domain::NodeId& node) override { return tools_.enter_path_edit(node); }
  void end_path_edit(bool cancel) override { tools_.end_path_edit(cancel); }
  // Success and failure are turned round for the caller: an empty result means that the removal
  // succeeded, and a string is its error message.
  [[nodiscard]] std::optional<std::string> remove_selected_points() override {
    auto removed = tools_.remove_selected_points();
    if (!removed) return removed.error().message();
    return std::nullopt;
  }

  [[nodiscard]] bool mesh_point_editing() const override { return tools_.mesh_point().edit().on(); }
  // The guard lets this be called at any time, because with no gesture active nothing happens. The
  // `true` is the form of finishing that gives the gesture up.
  void abandon_mesh_point_drag() override {
    if (tools_.mesh_point().active()) tools_.finish_mesh_point_gesture(true);
  }
  // The drag is abandoned while point editing is still on, and the mode is ended after that.
  // Ending the mode first would leave a running gesture without the edit it belongs to.
  void leave_mesh_point_edit() override {
    abandon_mesh_point_drag();
    tools_.end_mesh_points();
  }

  void cancel_create() override { tools_.cancel_create(); }
  [[nodiscard]] bool pen_in_progress() const override { return tools_.create().pen_in_progress(); }
  // The flag is fixed to false here, so commands reach one way of finishing the pen.
  // `cancel_create` is the separate road for giving up.
  void finish_pen() override { tools_.finish_pen(false); }

  [[nodiscard]] bool transform_active() const override { return tools_.transform().active(); }
  void cancel_transform() override { tools_.cancel_transform(); }
  [[nodiscard]] bool marquee_active() const override { return tools_.marquee().active(); }
  void cancel_marquee() override { tools_.cancel_marquee(); }
  void drop_marquee() override { tools_.drop_marquee(); }

  // The one flag is split into the two calls `PanKey` offers. Releasing the key here doesn't call
  // `end_space_pan`; a caller that wants the pan itself ended has to ask for that as well.
  void set_space_held(bool held) override {
    if (held) {
      pan_key_.hold_pan_key();
    } else {
      pan_key_.release_pan_key();
    }
  }
  // `CanvasTools` returns an answer that is dropped here, because the interface has no place for
  // it.
  void end_space_pan() override { (void)tools_.end_space_pan(); }
  void stop_pan(bool keep_middle) override { tools_.stop_pan(keep_middle); }

  // The time may be missing and is passed on as missing, not replaced by the current time.
  // `forget_repeat_click` withdraws the expectation again.
  void expect_repeat_click(base::Vec2 position, std::optional<Instant> at) override {
    tools_.expect_repeat_click(position, at);
  }
  void forget_repeat_click() override { tools_.forget_repeat_click(); }

 private:
  CanvasTools& tools_;
  protocol::Tool& tool_;
  PanKey& pan_key_;
};

}  // namespace florn::renderer::window
