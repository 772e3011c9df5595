// `CommandExecutor`: control commands from the panels, the window's
// own keys and pointer, and control clients, one handler per kind behind
// one dispatch. Nothing is answered: every refusal is logged and the
// command dropped; kinds that do not apply in the current view are dropped
// without a word.

#include <type_traits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "domain/layout/align.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/input/command_runner.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

namespace {

using C = protocol::Command;

// Ors one shell bit per flag into an empty set: command and shift give just those two bits, no
// flag gives 0. The result stands alone and is not merged with the modifiers the window holds.
shell::Modifiers modifiers_of(const protocol::KeyModifiers& flags) {
  shell::Modifiers bits = 0;
  if (flags.command) bits |= shell::Modifier::command;
  if (flags.shift) bits |= shell::Modifier::shift;
  if (flags.alt) bits |= shell::Modifier::alt;
  if (flags.control) bits |= shell::Modifier::control;
  return bits;
}

// The kinds that run whatever the window shows.
template <typename K>
constexpr bool kAlwaysRuns = std::is_same_v<K, C::Settings> || std::is_same_v<K, C::CloseSettings> ||
                             std::is_same_v<K, C::Onboarding> || std::is_same_v<K, C::SetTheme>;

// Synthetic input, which the routing decides about.
template <typename K>
constexpr bool kInputKind = std::is_same_v<K, C::Cursor> || std::is_same_v<K, C::Scroll> ||
                            std::is_same_v<K, C::Click> || std::is_same_v<K, C::Press> ||
                            std::is_same_v<K, C::Key> || std::is_same_v<K, C::KeyWithModifiers>;

// The kinds that move the keyboard between a panel and the canvas. They still run while playback
// does, but unlike the always-run kinds they are dropped on the settings and onboarding screens.
template <typename K>
constexpr bool kFocusKind = std::is_same_v<K, C::Unfocus> || std::is_same_v<K, C::TakeKeyboard>;

// Kinds carried out by the control handling itself.
template <typename K>
constexpr bool kLayerKind = std::is_same_v<K, C::RenameLayer> || std::is_same_v<K, C::ReorderLayer> ||
                            std::is_same_v<K, C::ReparentLayer> || std::is_same_v<K, C::LayerVisible> ||
                            std::is_same_v<K, C::LayerLocked> || std::is_same_v<K, C::ExpandLayer> ||
                            std::is_same_v<K, C::SelectLayerModified>;

// Gesture steps go to the same `control` call as the layer kinds; the separate constant gives them
// their own log text. They are dropped while playback runs.
template <typename K>
constexpr bool kGestureKind =
    std::is_same_v<K, C::BeginGesture> || std::is_same_v<K, C::CommitGesture> || std::is_same_v<K, C::AbortGesture>;

// The style library's commands.
template <typename K>
constexpr bool kStyleKind =
    std::is_same_v<K, C::StyleLibrary> || std::is_same_v<K, C::StyleCreate> || std::is_same_v<K, C::StyleRename> ||
    std::is_same_v<K, C::StyleDelete> || std::is_same_v<K, C::StyleApply> || std::is_same_v<K, C::StyleUpdate> ||
    std::is_same_v<K, C::StyleDetach>;

// Words for the refusal log of `align_selection`; no reply or event carries them.
std::string_view align_name(domain::Align align) {
  switch (align) {
    case domain::Align::Left:
      return "left";
    case domain::Align::HorizontalCenter:
      return "horizontal center";
    case domain::Align::Right:
      return "right";
    case domain::Align::Top:
      return "top";
    case domain::Align::VerticalCenter:
      return "vertical center";
    case domain::Align::Bottom:
      return "bottom";
  }
  // Reached only by a value outside the enumerators, which is undefined behaviour here. An
  // enumerator added to `domain::Align` needs its own case above.
  std::unreachable();
}

// A node an auto layout places: positioned automatically inside a frame
// with auto layout. A node or parent that cannot be looked up is not.
bool placed_by_auto_layout(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  // The tests are ordered: `found` is read only once it is known not to be null, and its parent id
  // is dereferenced below only because an absent one has already returned.
  if (found == nullptr || found->layout_position != domain::LayoutPosition::Auto || !found->parent) return false;
  const domain::Node* parent = scene.node(*found->parent);
  if (parent == nullptr) return false;
  // A parent of another kind, such as a group, gives null here, and the return below then answers
  // false.
  const auto* frame = parent->data.get_if<domain::Frame>();
  return frame != nullptr && frame->auto_layout.has_value();
}

}  // namespace

// Only references are kept and nothing is called on them here, so all nine objects must outlive
// the runner.
CommandRunner::CommandRunner(EditorContext& context, CommandScreens& screens, CommandEdits& edits,
                             CommandSelection& selection, CommandPanels& panels, CommandKeyboard& keyboard,
                             CommandTools& tools, CommandView& view, CommandRunnerHost& host)
    : context_(context),
      screens_(screens),
      edits_(edits),
      selection_(selection),
      panels_(panels),
      keyboard_(keyboard),
      tools_(tools),
      view_(view),
      host_(host) {}

// Answers from the same `kLayerKind` constant that `run_command` branches on, so a kind added to
// that list changes both together.
bool is_layer_row_command(const protocol::Command& command) {
  return std::visit([](const auto& kind) { return kLayerKind<std::decay_t<decltype(kind)>>; }, command.value);
}

// The two key kinds differ only in where the modifiers come from. With shift held in the window, a
// `Key` is pressed with shift, while a `KeyWithModifiers` with no flags is pressed with none.
// `execute_command` sends its key kinds through here too and discards the reply.
std::optional<protocol::Reply> CommandRunner::press_key_command(const protocol::Command& command) {
  if (const auto* key = std::get_if<C::Key>(&command.value))
    return press_key_by_name(key->key, key->pressed, view_.modifiers());
  if (const auto* key = std::get_if<C::KeyWithModifiers>(&command.value)) {
    return press_key_by_name(key->key, key->pressed, modifiers_of(key->modifiers));
  }
  return std::nullopt;
}

std::optional<protocol::Reply> CommandRunner::select_command(const protocol::Command& command) {
  const auto* select = std::get_if<C::Select>(&command.value);
  const auto* add = std::get_if<C::SelectAdd>(&command.value);
  // Outside the main view the command is dropped, as `execute_command` drops it.
  if ((select == nullptr && add == nullptr) || !main_view()) return std::nullopt;
  // The variant holds one kind, so past the guard exactly one of the two pointers is set. `add`
  // therefore picks both the list to read and whether it extends the selection.
  auto done = selection_.select_by_ids(select != nullptr ? select->nodes : add->nodes, add != nullptr);
  if (!done) return protocol::Reply::refused(std::move(done.error()));
  return protocol::Reply{protocol::Reply::Ok{}};
}

// Running playback does not count here: `execute_command` asks about it separately, and
// `select_command` does not ask at all.
bool CommandRunner::main_view() const {
  return !screens_.settings_band_open() && !screens_.onboarding_shown() && !screens_.settings_screen_up();
}

// Takes the command by value because the handlers move strings, lists and properties out of it.
// The gate comes first, partly settled at compile time by the kind and partly by what the window
// shows.
void CommandRunner::execute_command(protocol::Command command) {
  std::visit(
      [&](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        // With the settings screen up, `SetTheme` skips these tests, `Cursor` passes them and
        // `HistoryUndo` is dropped.
        if constexpr (!kAlwaysRuns<K>) {
          if (!main_view()) {
            if constexpr (!kInputKind<K>) return;
          } else if (screens_.playback_running()) {
            // Playback is asked about only in the main view. `PrototypeMode` has to pass, since it
            // is the command that can set playback off again; an undo or a tool choice is dropped.
            if constexpr (!kInputKind<K> && !kFocusKind<K> && !std::is_same_v<K, C::PrototypeMode>) return;
          }
        }
        // `kind` refers into the local `command`, which nothing reads after this move.
        run_command(std::move(kind));
      },
      command.value);
}

// --------------------------------------------------------------- handlers

template <typename K>
void CommandRunner::run_command(K kind) {
  // Only the branch matching `K` is compiled for each kind, which lets a branch read members other
  // kinds lack, such as `kind.row`. The first match wins, so a kind belongs in one branch only.
  if constexpr (std::is_same_v<K, C::HistoryUndo>) {
    edits_.undo();
  } else if constexpr (std::is_same_v<K, C::HistoryRedo>) {
    edits_.redo();
  } else if constexpr (std::is_same_v<K, C::Settings>) {
    close_omnibar_popovers();
    screens_.open_settings();
  } else if constexpr (std::is_same_v<K, C::CloseSettings>) {
    screens_.close_settings();
  } else if constexpr (std::is_same_v<K, C::Onboarding>) {
    close_omnibar_popovers();
    screens_.open_onboarding();
  } else if constexpr (std::is_same_v<K, C::SetTheme>) {
    screens_.choose_theme(kind.theme);
    panels_.close_floating();
    panels_.close_pickers();
  } else if constexpr (std::is_same_v<K, C::SelectTool>) {
    select_tool(kind.tool);
  } else if constexpr (std::is_same_v<K, C::Scene>) {
    activate_scene(kind.row);
  } else if constexpr (std::is_same_v<K, C::Layer>) {
    select_layer_row(kind.row);
  } else if constexpr (kLayerKind<K>) {
    // The kind is wrapped again as a whole request so that it meets the checks a client's request
    // meets. Only a refusal is looked at; any other reply is ignored.
    const protocol::Reply reply = edits_.control(protocol::Request{protocol::Command{std::move(kind)}});
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::warn("layer edit refused reason={}", refused->message);
    }
  } else if constexpr (std::is_same_v<K, C::SelectionPaint> || std::is_same_v<K, C::SelectionPaintFit> ||
                       std::is_same_v<K, C::SelectionDashes> || std::is_same_v<K, C::SelectionInteraction> ||
                       std::is_same_v<K, C::SelectionInteractionAdd> ||
                       std::is_same_v<K, C::SelectionInteractionRemove>) {
    const protocol::Reply reply = edits_.inspector_command(protocol::Command{std::move(kind)});
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::warn("inspector correction refused reason={}", refused->message);
    }
  } else if constexpr (std::is_same_v<K, C::Component> || std::is_same_v<K, C::ComponentReset> ||
                       std::is_same_v<K, C::ComponentResetAll> || std::is_same_v<K, C::ComponentSwap>) {
    const protocol::Reply reply = edits_.component_command(protocol::Command{std::move(kind)});
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::warn("band intent refused reason={}", refused->message);
    }
  } else if constexpr (std::is_same_v<K, C::Field>) {
    // X, Y, W, H in the field order.
    edits_.edit_field(static_cast<std::uint8_t>(kind.field), kind.value);
  } else if constexpr (kGestureKind<K>) {
    const protocol::Reply reply = edits_.control(protocol::Request{protocol::Command{std::move(kind)}});
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::warn("gesture refused reason={}", refused->message);
    }
  } else if constexpr (std::is_same_v<K, C::SetProperty>) {
    const protocol::Reply reply = edits_.inspector_edit(std::move(kind.property));
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::warn("inspector property refused reason={}", refused->message);
    }
  } else if constexpr (std::is_same_v<K, C::ToggleLeftPanel>) {
    panels_.toggle_left_panel();
  } else if constexpr (std::is_same_v<K, C::Align>) {
    align_selection(kind.align);
  } else if constexpr (std::is_same_v<K, C::Distribute>) {
    distribute_selection(kind.distribute);
  } else if constexpr (std::is_same_v<K, C::Report>) {
    // The control handling answers it.
  } else if constexpr (std::is_same_v<K, C::Cursor>) {
    // The modifiers go first, so that the move is routed with the command's own set already
    // announced. In the other order the move would be handled under the previous modifiers.
    host_.route_window_input(shell::WindowEvent{shell::events::ModifiersChanged{modifiers_of(kind.modifiers)}});
    host_.route_window_input(shell::WindowEvent{shell::events::CursorMoved{kind.x, kind.y}});
  } else if constexpr (std::is_same_v<K, C::Scroll>) {
    // The pointer is moved first so that the wheel event acts at the command's position. No
    // modifiers are sent, so those the window has stay in force.
    host_.route_window_input(shell::WindowEvent{shell::events::CursorMoved{kind.x, kind.y}});
    host_.route_window_input(shell::WindowEvent{shell::events::MouseWheelPixels{kind.dx, kind.dy}});
  } else if constexpr (std::is_same_v<K, C::Click>) {
    click_at(kind.x, kind.y, kind.count);
  } else if constexpr (std::is_same_v<K, C::Press>) {
    // Carries no position: the button acts wherever the last cursor move left the pointer. Press
    // and release are two commands, told apart by `kind.pressed`.
    host_.route_window_input(shell::WindowEvent{shell::events::ModifiersChanged{modifiers_of(kind.modifiers)}});
    host_.route_window_input(shell::WindowEvent{shell::events::MouseInput{kind.pressed, shell::MouseButton::left}});
  } else if constexpr (std::is_same_v<K, C::Unfocus>) {
    restore_keyboard_focus();
  } else if constexpr (std::is_same_v<K, C::TakeKeyboard>) {
    // A panel's native entry takes the keys: no band keeps its focus.
    panels_.blur_panels();
    take_keyboard_from_canvas();
  } else if constexpr (std::is_same_v<K, C::Key> || std::is_same_v<K, C::KeyWithModifiers>) {
    (void)press_key_command(protocol::Command{std::move(kind)});
  } else if constexpr (std::is_same_v<K, C::Select> || std::is_same_v<K, C::SelectAdd>) {
    // The same selection call as in `select_command`, but the refusal ends in the log instead of a
    // reply.
    if (auto done = selection_.select_by_ids(kind.nodes, std::is_same_v<K, C::SelectAdd>); !done) {
      spdlog::warn("selection refused reason={}", done.error());
    }
  } else if constexpr (std::is_same_v<K, C::SelectNone>) {
    selection_.set_selection({});
  } else if constexpr (std::is_same_v<K, C::ThreadPanel>) {
    // These steps run for opening and closing alike: text entry and the omnibar give up the
    // keyboard and the caret stops blinking before the thread panel changes.
    keyboard_.end_text_entry();
    keyboard_.set_omnibar_focus(false);
    keyboard_.set_caret_blink_epoch(std::nullopt);
    panels_.close_floating();
    // The model, skill and zoom menus close with it.
    panels_.close_agent_menus();
    panels_.set_thread_open(kind.open);
    request_redraw();
  } else if constexpr (std::is_same_v<K, C::SelectAgentModel>) {
    // The model menu's row of that index, as a press on it chooses it.
    panels_.choose_agent_model(kind.model);
  } else if constexpr (std::is_same_v<K, C::AgentEffort>) {
    // Level 4 is passed on; 5 and above are dropped without a log line.
    if (kind.level < 5) panels_.set_agent_effort(kind.level);
  } else if constexpr (std::is_same_v<K, C::Zoom100>) {
    zoom_to_actual_size();
  } else if constexpr (std::is_same_v<K, C::ZoomSelection>) {
    // Text entry ends here whatever scene is open, whereas `zoom_to_actual_size` leaves it alone
    // in a 3D scene.
    keyboard_.end_text_entry();
    zoom_to_selection();
  } else if constexpr (std::is_same_v<K, C::ZoomFit>) {
    keyboard_.end_text_entry();
    zoom_to_fit();
  } else if constexpr (kStyleKind<K>) {
    // The library posts its views and a status event itself; the reply
    // goes nowhere from here.
    (void)edits_.style_command(protocol::Command{std::move(kind)});
  } else if constexpr (std::is_same_v<K, C::PrototypeMode>) {
    (void)screens_.set_prototype_mode(kind.view, kind.index, kind.running);
  } else {
    // The condition depends on `K`, so it fails only when a kind with no branch above is
    // instantiated. A new command kind thus stops the build until it is handled.
    static_assert(!sizeof(K), "every command kind needs a handler");
  }
}

// Narrower than the `ThreadPanel` handler: text entry, the omnibar's focus and the agent menus are
// left as they are.
void CommandRunner::close_omnibar_popovers() {
  panels_.set_thread_open(false);
  panels_.close_floating();
}

void CommandRunner::select_tool(protocol::Tool tool) {
  // `Agent` never becomes the current tool: it only moves the keyboard to the omnibar, and no
  // `ToolChanged` is posted.
  if (tool == protocol::Tool::Agent) {
    focus_omnibar();
    return;
  }
  // A path editing session outranks the scale tool: the choice is dropped, and both the session
  // and the current tool stay.
  if (tool == protocol::Tool::Scale && tools_.path_editing()) return;
  // Choosing `Select` keeps path and mesh point editing going. Any other tool abandons the mesh
  // point drag and cancels the path session.
  if (tool != protocol::Tool::Select) {
    tools_.abandon_mesh_point_drag();
    if (tools_.path_editing()) tools_.end_path_edit(true);
  }
  keyboard_.end_text_entry();
  // Tested only after the clean-up above, so choosing the current tool again still ends text
  // entry, but it cancels no creation and posts no event.
  if (tool == tools_.tool()) return;
  // Cancelled before the switch, while `tool()` still names the tool that began the creation.
  tools_.cancel_create();
  tools_.set_tool(tool);
  context_.outbox.post(protocol::Event{protocol::Event::ToolChanged{tool}});
  spdlog::info("tool changed tool={}", tool.word());
}

void CommandRunner::activate_scene(std::uint64_t index) {
  const auto& scenes = context_.session.document().scenes();
  // Checked before the index is narrowed and used: with three scenes 0 to 2 pass, and 3 is logged
  // and dropped.
  if (index >= scenes.size()) {
    spdlog::warn("chrome asked for a scene that is not there index={}", index);
    return;
  }
  // A reference into the document's scene list, read again for the log at the end, so no step in
  // between may replace that list.
  const domain::Scene& scene = scenes[static_cast<std::size_t>(index)];
  // Choosing the scene already open returns before anything is cancelled or reset, so its
  // selection and camera are kept.
  if (context_.session.open_scene() && *context_.session.open_scene() == scene.id()) return;
  // Running edits are ended while the scene they belong to is still the open one; after
  // `open_scene_at` they would be cancelled against the new scene.
  tools_.abandon_mesh_point_drag();
  if (tools_.path_editing()) tools_.end_path_edit(true);
  tools_.cancel_create();
  context_.session.open_scene_at(static_cast<std::size_t>(index));
  // Must precede the fit: the reset starts the orbit camera afresh and would throw away a framing
  // made before it.
  view_.reset_for_scene();
  zoom_to_fit();
  context_.outbox.post(protocol::Event{protocol::Event::SceneActivated{index}});
  panels_.sync_colour_picker();
  panels_.post_layer_rows();
  spdlog::info("scene activated name={} index={}", scene.name(), index);
  request_redraw();
}

void CommandRunner::select_layer_row(std::uint64_t row) {
  if (!context_.session.open_scene_index()) {
    spdlog::warn("chrome asked for a layer row that is not there index={}", row);
    return;
  }
  // The rows are built anew from the current document and selection, so `row` counts in the list
  // as it is now. They are held by value because the model they come from is a temporary.
  const auto rows =
      left_panel_model_of(context_.session.document(), context_.session.open_scene(), context_.session.selection())
          .rows;
  if (row >= rows.size()) {
    spdlog::warn("chrome asked for a layer row that is not there index={}", row);
    return;
  }
  const domain::NodeId node = rows[static_cast<std::size_t>(row)].node;
  // Asked before `select_only`, so a row whose node has no selection entry leaves the present
  // selection untouched.
  if (!selection_.selection_entry(node)) {
    spdlog::warn("that row's node has nothing to select index={}", row);
    return;
  }
  selection_.select_only(node);
}

void CommandRunner::click_at(float x, float y, std::uint8_t count) {
  // Counts other than 1, 2 and 3 are dropped silently, before any event is routed.
  if (count < 1 || count > 3) return;
  host_.route_window_input(shell::WindowEvent{shell::events::ModifiersChanged{view_.modifiers()}});
  // Routed before the cursor is read back, so the expected click is set at the position the window
  // itself recorded for this move.
  host_.route_window_input(shell::WindowEvent{shell::events::CursorMoved{x, y}});
  // Counts 2 and 3 make the press below the second click of a double click.
  tools_.expect_repeat_click({static_cast<float>(view_.cursor().x), static_cast<float>(view_.cursor().y)},
                                   count == 1 ? std::nullopt : std::optional<Instant>(host_.window_now()));
  // One press and release whatever the count: 2 and 3 differ from 1 only in the time handed over
  // above, not in the number of presses.
  host_.route_window_input(shell::WindowEvent{shell::events::MouseInput{true, shell::MouseButton::left}});
  host_.route_window_input(shell::WindowEvent{shell::events::MouseInput{false, shell::MouseButton::left}});
  // Clears the run so that a later press is not taken as a continuation of this one.
  tools_.forget_repeat_click();
}

void CommandRunner::zoom_to_actual_size() {
  const domain::Scene* scene = context_.session.open_scene_ptr();
  // A 3D scene returns before text entry is ended. With no scene open the 2D camera is still set.
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD) return;
  keyboard_.end_text_entry();
  // Actual size means a zoom equal to the view's scale, not always 1: at scale 2 the zoom becomes
  // 2. The fixed point is the middle of the viewport, 600, 400 for one of 1200 by 800.
  context_.view.camera.set_zoom_at(static_cast<float>(context_.view.scale), context_.view.camera.viewport.x * 0.5F,
                                   context_.view.camera.viewport.y * 0.5F);
}

// ------------------------------------------------- alignment, distribution

void CommandRunner::align_selection(domain::Align align) {
  const domain::Scene* scene = context_.session.open_scene_ptr();
  std::vector<domain::NodeId> ids;
  // Nodes placed by auto layout are left out, as their parent's layout decides their position. Of
  // five entries, one not flat and two so placed, two ids remain.
  for (const SelectionEntry& entry : selection_.selection_entries()) {
    if (!std::holds_alternative<SelectionEntry::Flat>(entry.value)) continue;
    if (scene != nullptr && placed_by_auto_layout(*scene, entry.node())) continue;
    ids.push_back(entry.node());
  }
  // Nothing left to align is no refusal: it ends here without an edit or a log line.
  if (ids.empty()) return;
  auto reply = edits_.apply_edit(protocol::Edit{protocol::Edit::Align{align, std::move(ids)}});
  // No reply means there is no refusal to report.
  if (!reply) return;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
    spdlog::warn("alignment refused reason={} align={}", refused->message, align_name(align));
  }
}

void CommandRunner::distribute_selection(domain::Distribute axis) {
  std::vector<domain::NodeId> ids;
  for (const SelectionEntry& entry : selection_.selection_entries()) {
    // Only flat entries count; nodes placed by auto layout stay in, unlike in `align_selection`.
    if (std::holds_alternative<SelectionEntry::Flat>(entry.value)) ids.push_back(entry.node());
  }
  // Counted after the filter: four selected entries of which two are flat make 2, so only the note
  // is logged. Three are needed because spacing has to be evened out between at least two gaps.
  if (ids.size() < 3) {
    spdlog::info("a distribution needs three or more nodes selected");
    return;
  }
  auto reply = edits_.apply_edit(protocol::Edit{protocol::Edit::Distribute{axis, std::move(ids)}});
  if (!reply) return;
  // `ids` was moved into the edit, so the log names only the reason and the axis.
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
    spdlog::warn("distribution refused reason={} along={}", refused->message,
                 axis == domain::Distribute::Horizontally ? "horizontally" : "vertically");
  }
}

}  // namespace florn::renderer::window
