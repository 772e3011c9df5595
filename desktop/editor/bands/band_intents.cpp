// The band host's one table of intents, and the handlers of the top bar,
// the menus and floating bands, the project menu, the left panel's rows and
// catalogues, the selection's rows and the prototype intents that edit the
// open scene. The inspector's (the export section's too) and the agent panel's
// handlers live beside their own state.
//
// Each kind has one handler. Where today's behaviour asks for an order,
// the handler writes it down:
// - a text menu row's key (`MenuKey`) goes to the field its menu opened on
//   and never to a command (while the welcome screen is up too:
//   `PanelController::apply_intents` routes it before handing the rest to the
//   screen);
// - the Present button is looked for before the tool chevrons;
// - a band gesture is dropped while the model menu is open;
// - `CloseMenu` closes an open agent menu first, else the floating band;
// - the prototype intents that edit the open scene refuse "no active scene"
//   before anything else; an interaction edit or a device field they do not
//   carry out themselves goes on to its command;
// - an effect row's kind and colour swatch, and a stroke row's eye, need the
//   selection's inspector view; their other actions are their commands;
// - tool button 1 (the image button) asks for its panel and is counted as
//   not carried out.

#include "editor/bands/band_intents.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/prototype/device_catalogue.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/bands/panel_controller.hpp"
#include "editor/bands/band_intent_handlers.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/command_for.hpp"
#include "editor/bands/component_drag.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/layer_walk.hpp"
#include "editor/bands/inspector_rows.hpp"
#include "editor/bands/menu_actions.hpp"
#include "editor/bands/panel_edits.hpp"
#include "editor/bands/panel_window.hpp"
#include "editor/bands/project_menu.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/screens/playback.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

using H = BandIntents;
using I = ui::Intent;

// ------------------------------------------------------------ the table

template <typename F>
struct PayloadOf;
template <typename T>
struct PayloadOf<bool (*)(PanelController&, const T&)> {
  using type = T;
};

// Handler `F` of one kind, called with that kind's payload.
template <auto F>
bool with_payload(PanelController& desk, const ui::Intent& intent) {
  return F(desk, *intent.get_if<typename PayloadOf<decltype(F)>::type>());
}

// The row of the kind handler `F` takes.
template <auto F>
constexpr BandIntentRoute on() {
  return {I::kCodeOf<typename PayloadOf<decltype(F)>::type>, &with_payload<F>};
}

// The row of kind `T` for a handler that reads the whole intent.
template <typename T>
constexpr BandIntentRoute to(BandIntentHandler handler) {
  return {I::kCodeOf<T>, handler};
}

// One row a kind, in code order (checked below).
constexpr std::array kRoutes{
    on<&H::set_tool>(),
    to<I::SetShapeTool>(&H::command),
    to<I::PlaceImage>(&H::command),
    on<&H::set_mode>(),
    on<&H::open_project_menu>(),
    on<&H::scene_back>(),
    on<&H::control_activated>(),
    on<&H::select_layer>(),
    on<&H::rename_layer>(),
    on<&H::move_layer>(),
    on<&H::layer_visible>(),
    on<&H::layer_locked>(),
    on<&H::expand_layer>(),
    to<I::SelectScene>(&H::command),
    to<I::SwitchLeftPanelTab>(&H::bands_field),
    to<I::SearchComponents>(&H::bands_field),
    on<&H::place_component>(),
    on<&H::attach_library>(),
    on<&H::detach_library>(),
    on<&H::open_attach_library>(),
    to<I::BeginGesture>(&H::gesture),
    to<I::CommitGesture>(&H::gesture),
    to<I::AbortGesture>(&H::gesture),
    to<I::Unavailable>(&H::command),
    on<&H::open_choice_menu>(),
    to<I::ToggleDisclosure>(&H::command),
    on<&H::open_font_picker>(),
    on<&H::open_colour_picker>(),
    to<I::OpenTransitionPopup>(&H::prototype_popup),
    to<I::OpenScrollPositionPopup>(&H::prototype_popup),
    to<I::OpenDevicePicker>(&H::prototype_popup),
    on<&H::open_background_picker>(),
    to<I::SetPosition>(&H::command),
    to<I::SetSize>(&H::command),
    to<I::SetProportionalSize>(&H::command),
    to<I::SetRotation>(&H::command),
    to<I::SetOpacity>(&H::command),
    to<I::SetCornerRadius>(&H::command),
    to<I::SetSizeBound>(&H::command),
    to<I::SetSizingMode>(&H::command),
    on<&H::set_shape_field>(),
    to<I::Align>(&H::command),
    to<I::Distribute>(&H::command),
    on<&H::flip>(),
    on<&H::set_proportional>(),
    to<I::SetConstraints>(&H::command),
    on<&H::rename_selection>(),
    to<I::SetBlendMode>(&H::command),
    to<I::SetVisible>(&H::command),
    to<I::SetLocked>(&H::command),
    on<&H::set_mask>(),
    to<I::SetClipsContent>(&H::command),
    to<I::DetachInstance>(&H::command),
    to<I::SetAutoLayout>(&H::command),
    to<I::SetTextStyle>(&H::command),
    to<I::SetTextOption>(&H::command),
    to<I::AddFill>(&H::command),
    to<I::AddStroke>(&H::command),
    to<I::AddEffect>(&H::command),
    on<&H::edit_paint>(),
    on<&H::edit_angular_gradient>(),
    on<&H::edit_mesh_gradient>(),
    on<&H::edit_paint_list>(),
    to<I::EditStroke>(&H::command),
    on<&H::edit_effect>(),
    on<&H::apply_style>(),
    on<&H::detach_style>(),
    on<&H::create_style>(),
    to<I::SetStyleName>(&H::bands_field),
    to<I::AddExport>(&H::export_row),
    to<I::EditExport>(&H::export_row),
    on<&H::choose_export_destination>(),
    on<&H::set_export_path>(),
    on<&H::set_replace_existing>(),
    on<&H::run_export>(),
    on<&H::swap_component>(),
    on<&H::reset_override>(),
    on<&H::reset_all_overrides>(),
    on<&H::open_main_component>(),
    on<&H::edit_interaction>(),
    to<I::EditPrototypeDevice>(&H::prototype_device),
    to<I::SetScrollOverflow>(&H::scroll),
    to<I::EditScrollBehaviour>(&H::scroll),
    to<I::EditScrollPosition>(&H::scroll),
    on<&H::close_menu>(),
    to<I::ScrollOverrides>(&H::command),
    to<I::ReorderFills>(&H::command),
    to<I::ReorderStrokes>(&H::command),
    to<I::ReorderEffects>(&H::command),
    on<&H::show_context_menu>(),
    on<&H::new_project>(),
    // The welcome screen's own intents reach the table only when it is
    // gone; none stands for a command.
    to<I::OpenDocument>(&H::command),
    to<I::ConnectAgent>(&H::command),
    on<&H::open_recent>(),
    to<I::OfferGrant>(&H::command),
    to<I::ChooseFolder>(&H::command),
    to<I::ProjectNameEdited>(&H::command),
    to<I::CreateProject>(&H::command),
    to<I::CancelWelcome>(&H::command),
    to<I::ConfirmGrant>(&H::command),
    to<I::OpenRecovered>(&H::command),
    to<I::OpenSaved>(&H::command),
    to<I::KeepBoth>(&H::command),
    to<I::SetTheme>(&H::command),
    to<I::CloseSettings>(&H::command),
    on<&H::context_action>(),
    to<I::ContextActionDisabled>(&H::ignore),
    to<I::ChooseDevice>(&H::prototype_device),
    to<I::SetScrollPosition>(&H::scroll),
    on<&H::interaction_field>(),
    on<&H::open_project>(),
    on<&H::save_project>(),
    to<I::OpenSettings>(&H::command),
    to<I::ChooseShape>(&H::command),
    to<I::ChooseMoveTool>(&H::command),
    to<I::ChooseScaleTool>(&H::command),
    on<&H::choose_model>(),
    on<&H::choose_agent_model>(),
    on<&H::set_effort>(),
    on<&H::set_parallel_count>(),
    on<&H::set_parallel_mode>(),
    on<&H::add_providers>(),
    to<I::BeginDrag>(&H::count_drag),
    to<I::EndDrag>(&H::count_drag),
    to<I::CancelDrag>(&H::count_drag),
    to<I::ZoomToFit>(&H::command),
    to<I::ZoomToSelection>(&H::command),
    to<I::ZoomToActualSize>(&H::command),
    on<&H::remove_context_item>(),
    on<&H::clear_skill>(),
    on<&H::choose_skill>(),
    on<&H::dismiss_thread>(),
    on<&H::stop_turn>(),
    on<&H::answer_approval>(),
    // The onboarding screen's own intents: likewise.
    to<I::ConnectProvider>(&H::command),
    to<I::SaveProviderKey>(&H::command),
    to<I::FinishOnboarding>(&H::command),
    to<I::OpenOnboarding>(&H::command),
    on<&H::menu_key>(),
};

constexpr bool in_code_order() {
  for (std::size_t i = 0; i < kRoutes.size(); ++i) {
    if (static_cast<std::size_t>(kRoutes[i].code) != i) return false;
  }
  return true;
}
static_assert(kRoutes.size() == ui::kIntentCodeCount, "one route for every intent code");
static_assert(in_code_order(), "the routes are in code order");

// ----------------------------------------------------------- helpers

// The open scene's device after a device intent: a model choice keeps the
// device as it is for the same model, takes the model's first finish for a
// catalogue model and keeps the finish for any other id; none resets the
// finish to "black". None for an intent that names no device field.
std::optional<domain::PrototypeDevice> device_after(domain::PrototypeDevice device, const ui::Intent& intent) {
  if (const auto* chosen = intent.get_if<I::ChooseDevice>()) {
    if (!chosen->device) {
      device.model.reset();
      device.finish = "black";
    } else if (device.model != chosen->device) {
      device.model = chosen->device;
      if (const domain::DeviceModel* preset = domain::find_device_model(*chosen->device);
          preset != nullptr && !preset->finishes.empty()) {
        device.finish = std::string(preset->finishes.front().id);
      }
    }
    return device;
  }
  const auto* edit = intent.get_if<I::EditPrototypeDevice>();
  if (edit == nullptr) return std::nullopt;
  switch (edit->kind) {
    case 1: device.finish = edit->text; return device;
    case 2:
      device.orientation = edit->value == 0 ? domain::DeviceOrientation::Portrait : domain::DeviceOrientation::Landscape;
      return device;
    case 3: device.show = edit->value == 0 ? domain::DeviceShow::DeviceFrame : domain::DeviceShow::ScreenOnly; return device;
    case 4: device.status_bar = edit->value == 0 ? domain::StatusBar::Simulated : domain::StatusBar::Hidden; return device;
    default: return std::nullopt;
  }
}

// Below the inspector control `field`, in window points; a 28-point
// square at the inspector's corner when it is not laid out.
ui::Rect inspector_anchor(const Bands& bands, const ui::NodeId& field) {
  const ui::Rect origin = bands.inspector_rect();
  ui::Rect anchor = bands.inspector().bounds(field).value_or(ui::Rect{0.0F, 0.0F, 28.0F, 28.0F});
  anchor.x += origin.x;
  anchor.y += origin.y;
  return anchor;
}

// An inspector control's list of choices, and a stacked row's own menu
// (paints, effects, strokes), open beside their control.
void open_menu(Bands& bands, const std::vector<ui::ChoiceOption>& options, const ui::NodeId& control) {
  const ui::Rect anchor = inspector_anchor(bands, control);
  std::vector<ui::MenuItem> items;
  for (const ui::ChoiceOption& option : options) items.push_back({option.label, option.intent.clone()});
  bands.open_floating(std::move(items), anchor);
}

// The popup a prototype row asks for, and the control it names: the device
// list starts with the recent devices, newest first; none for other
// intents.
std::optional<std::pair<ui::PrototypePopup, ui::NodeId>> prototype_popup_of(const ui::Intent& intent,
                                                                            const std::vector<std::string>& recents) {
  using P = ui::PrototypePopup;
  if (const auto* devices = intent.get_if<I::OpenDevicePicker>()) {
    return std::pair{P{P::Devices{recents, "", devices->model, 0.0F}}, devices->field};
  }
  if (const auto* transition = intent.get_if<I::OpenTransitionPopup>()) {
    return std::pair{P{P::Transition{transition->interaction, transition->transition}}, transition->field};
  }
  if (const auto* position = intent.get_if<I::OpenScrollPositionPopup>()) {
    domain::ScrollPosition current;
    switch (position->kind) {
      case 0: current.kind = domain::ScrollPosition::ScrollWithParent{}; break;
      case 1: current.kind = domain::ScrollPosition::Fixed{}; break;
      default:
        current.kind = domain::ScrollPosition::Sticky{
            static_cast<domain::StickyEdge>(std::min<std::uint8_t>(position->edge, 3)), position->offset,
            position->until == 0 ? domain::StickyUntil::ParentEnds : domain::StickyUntil::FrameEnds};
        break;
    }
    return std::pair{P{P::ScrollPosition{std::move(current)}}, position->field};
  }
  return std::nullopt;
}

}  // namespace

std::span<const BandIntentRoute> band_intent_routes() { return kRoutes; }

const BandIntentRoute& band_intent_route(ui::IntentCode code) { return kRoutes[static_cast<std::size_t>(code)]; }

bool carry_out_band_intent(PanelController& desk, const ui::Intent& intent) {
  return band_intent_route(intent.code()).handle(desk, intent);
}

// ------------------------------------------------------------ shared

void log_band_refusal(std::string_view intent, std::string_view reason) {
  spdlog::warn("band intent refused intent={} reason={}", intent, reason);
}

bool BandIntents::command(PanelController& w, const ui::Intent& intent) {
  std::optional<protocol::Command> command = bands::command_for(intent);
  if (!command) return false;
  w.execute_command(std::move(*command));
  return true;
}

bool BandIntents::ignore(PanelController& /*w*/, const ui::Intent& /*intent*/) { return true; }

void BandIntents::pass_on(PanelController& w, const std::string& text) {
  w.execute_command(protocol::Command{protocol::Command::Report{text}});
  w.window_.toast_refusal(text);
}

// ------------------------------------ top bar, menus and floating bands

bool BandIntents::menu_key(PanelController& w, const I::MenuKey& key) {
  w.route_text_menu_key(key);
  return true;
}

bool BandIntents::set_tool(PanelController& w, const I::SetTool& tool) {
  // Button 1 is the image button, which asks for its panel instead.
  (void)command(w, I{tool});
  return tool.tool != 1;
}

bool BandIntents::control_activated(PanelController& w, const I::ControlActivated& control) {
  // The Present button shows the open scene in the presentation window; a
  // tool's chevron opens its list at once.
  if (control.control == ui::role_id("top-bar/present")) {
    w.menus_.present();
    return true;
  }
  if (control.control == ui::role_id("top-bar/tool-select/chevron")) {
    w.bands_.open_tool_flyout("select");
  } else if (control.control == ui::role_id("top-bar/tool-rectangle/chevron")) {
    w.bands_.open_tool_flyout("rectangle");
  }
  follow_tool_flyouts(w.flyouts_, w.bands_);
  return true;
}

bool BandIntents::gesture(PanelController& w, const ui::Intent& intent) {
  // A dragged field's gesture is dropped while the model menu is open.
  if (w.bands_.agent_menus().model_open()) return true;
  return command(w, intent);
}

bool BandIntents::open_choice_menu(PanelController& w, const I::OpenChoiceMenu& menu) {
  open_menu(w.bands_, menu.options, menu.field);
  return true;
}

bool BandIntents::show_context_menu(PanelController& w, const I::ShowContextMenu& menu) {
  open_menu(w.bands_, menu.items, menu.anchor);
  return true;
}

bool BandIntents::close_menu(PanelController& w, const I::CloseMenu& /*close*/) {
  // An open agent menu is the one closed.
  if (w.bands_.agent_menus().open()) {
    (void)w.bands_.close_agent_menus();
    return true;
  }
  w.bands_.close_floating();
  return true;
}

bool BandIntents::context_action(PanelController& w, const I::ContextAction& row) {
  w.menus_.choose_context_action(row.context, row.action);
  return true;
}

bool BandIntents::prototype_popup(PanelController& w, const ui::Intent& intent) {
  std::optional<std::pair<ui::PrototypePopup, ui::NodeId>> popup = prototype_popup_of(intent, w.recent_devices_);
  if (!popup) return false;
  w.bands_.open_prototype_popup(std::move(popup->first), inspector_anchor(w.bands_, popup->second));
  return true;
}

bool BandIntents::set_mode(PanelController& w, const I::SetMode& mode) {
  // A switch pressed under another inspector view is stale. Prototype only
  // changes what the inspector shows; Design also ends a playback.
  const auto key = std::get<protocol::Event::PrototypeMode>(w.inspector_key().value);
  if (key.view != w.bands_.inspector_key()) return true;
  w.bands_.set_prototype_mode(mode.mode == 1);
  if (mode.mode != 1 && w.window_.playback().running) {
    w.execute_command(protocol::Command{protocol::Command::PrototypeMode{key.view, key.index, false}});
  }
  return true;
}

bool BandIntents::bands_field(PanelController& w, const ui::Intent& intent) {
  return w.bands_.take_host_intent(intent);
}

// --------------------------------- project menu and scene navigation

bool BandIntents::open_project_menu(PanelController& w, const I::OpenProjectMenu& /*open*/) {
  w.menus_.open_project_menu();
  return true;
}

bool BandIntents::new_project(PanelController& w, const I::NewProject& /*entry*/) {
  w.menus_.project_menu_entry(ProjectMenu::Entry::New);
  return true;
}

bool BandIntents::open_project(PanelController& w, const I::OpenProject& /*entry*/) {
  w.menus_.project_menu_entry(ProjectMenu::Entry::Open);
  return true;
}

bool BandIntents::save_project(PanelController& w, const I::SaveProject& /*entry*/) {
  w.menus_.project_menu_entry(ProjectMenu::Entry::Save);
  return true;
}

bool BandIntents::open_recent(PanelController& w, const I::OpenRecent& entry) {
  w.menus_.project_menu_entry(ProjectMenu::Entry::Recent, entry.index);
  return true;
}

bool BandIntents::scene_back(PanelController& w, const I::OpenBreadcrumbParent& /*back*/) {
  w.menus_.scene_back();
  return true;
}

bool BandIntents::open_main_component(PanelController& w, const I::OpenMainComponent& /*open*/) {
  if (w.session_.selection().size() == 1) (void)w.menus_.enter_scene_instance(w.session_.selection().front());
  return true;
}

// ------------------------------ libraries, components and the left panel

bool BandIntents::place_component(PanelController& w, const I::PlaceComponent& place) {
  if (auto placed = w.component_drag_.create_scene_instance(place.index, std::nullopt); !placed) {
    log_band_refusal(ui::intent_name(ui::IntentCode::PlaceComponent), placed.error());
  }
  return true;
}

bool BandIntents::attach_library(PanelController& w, const I::AttachLibrary& attach) {
  if (attach.index != 0 || icon_set_attached(w.session_.document())) {
    spdlog::warn("no library at available index intent={}", ui::intent_name(ui::IntentCode::AttachLibrary));
    return true;
  }
  const domain::LibraryRef icons{"Lucide icons", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}};
  if (auto refused = refusal_of(w.edits_.apply_edit(protocol::Edit{protocol::Edit::AttachLibrary{icons}}))) {
    log_band_refusal(ui::intent_name(ui::IntentCode::AttachLibrary), *refused);
  }
  return true;
}

bool BandIntents::detach_library(PanelController& w, const I::DetachLibrary& detach) {
  if (detach.index >= w.session_.document().libraries().size()) {
    spdlog::warn("no library at attached index intent={}", ui::intent_name(ui::IntentCode::DetachLibrary));
    return true;
  }
  const std::string name = w.session_.document().libraries()[static_cast<std::size_t>(detach.index)].name;
  if (auto refused = refusal_of(w.edits_.apply_edit(protocol::Edit{protocol::Edit::DetachLibrary{name}}))) {
    log_band_refusal(ui::intent_name(ui::IntentCode::DetachLibrary), *refused);
  }
  return true;
}

bool BandIntents::open_attach_library(PanelController& w, const I::OpenAttachLibrary& /*open*/) {
  // The window first, then the roots.
  const std::string_view intent = ui::intent_name(ui::IntentCode::OpenAttachLibrary);
  if (!w.window_.native_window_open()) {
    spdlog::warn("band intent refused: the platform file picker requires a live window intent={}", intent);
    return true;
  }
  const application::documents::DocumentStore* store = w.window_.document_store();
  const std::vector<application::documents::ProjectRoot> roots =
      store != nullptr ? store->roots() : std::vector<application::documents::ProjectRoot>{};
  if (roots.empty()) {
    spdlog::warn("band intent refused: grant a project root in Welcome first intent={}", intent);
    return true;
  }
  if (std::optional<std::string> error = w.menus_.open_library_chooser(roots)) {
    spdlog::warn("band intent refused intent={} error={}", intent, *error);
  }
  return true;
}

// The component section's rows, under the instance's view.
bool BandIntents::swap_component(PanelController& w, const I::SwapComponent& swap) {
  if (swap.index < w.inspector_.main_candidates().size()) {
    w.execute_command(protocol::Command{protocol::Command::ComponentSwap{w.context_fingerprint(), swap.index}});
  }
  return true;
}

bool BandIntents::reset_override(PanelController& w, const I::ResetOverride& reset) {
  w.execute_command(protocol::Command{protocol::Command::ComponentReset{w.context_fingerprint(), reset.index}});
  return true;
}

bool BandIntents::reset_all_overrides(PanelController& w, const I::ResetAllOverrides& /*reset*/) {
  w.execute_command(protocol::Command{protocol::Command::ComponentResetAll{w.context_fingerprint()}});
  return true;
}

// ------------------------------------------ layer rows and the selection

std::optional<std::uint64_t> BandIntents::open_scene_row(PanelController& w, std::uint64_t scene,
                                                                        const domain::NodeId& node) {
  const std::optional<std::size_t> open = w.open_scene_index();
  if (!open || *open != scene) return std::nullopt;
  return w.edits_.layer_row_of(node);
}

void BandIntents::layer_command(PanelController& w, const protocol::Command& command) {
  if (auto refused = refusal_of(w.edits_.apply_layer_command(command))) {
    log_band_refusal("LayerRow", *refused);
  }
}

bool BandIntents::select_layer(PanelController& w, const I::SelectLayer& select) {
  // A row click takes the layer commands' road: Shift or Command adds the row, or
  // lets a selected one go.
  const bool additive = (select.modifiers & 0xFFFFU) != 0;
  if (const auto row = open_scene_row(w, select.scene, select.node)) {
    layer_command(w, C{C::SelectLayerModified{w.context_fingerprint(), *row, std::nullopt, additive}});
  }
  w.edits_.settle_point_editing();
  return true;
}

bool BandIntents::rename_layer(PanelController& w, const I::RenameLayer& rename) {
  if (const auto row = open_scene_row(w, rename.scene, rename.node)) {
    layer_command(w, C{C::RenameLayer{w.context_fingerprint(), *row, rename.name}});
  }
  return true;
}

bool BandIntents::layer_visible(PanelController& w, const I::SetLayerVisible& shown) {
  if (const auto row = open_scene_row(w, shown.scene, shown.node)) {
    layer_command(w, C{C::LayerVisible{w.context_fingerprint(), *row, shown.visible}});
  }
  return true;
}

bool BandIntents::layer_locked(PanelController& w, const I::SetLayerLocked& lock) {
  if (const auto row = open_scene_row(w, lock.scene, lock.node)) {
    layer_command(w, C{C::LayerLocked{w.context_fingerprint(), *row, lock.locked}});
  }
  return true;
}

bool BandIntents::expand_layer(PanelController& w, const I::ExpandLayer& expand) {
  if (const auto row = open_scene_row(w, expand.scene, expand.node)) {
    layer_command(w, C{C::ExpandLayer{w.context_fingerprint(), *row, expand.expanded}});
  }
  return true;
}

namespace {

// The layers a row drag carries, topmost first as the list shows them: the
// dragged one alone, or, when it is one of several selected layers, every
// selected layer of the open scene that no other selected layer holds.
std::vector<domain::NodeId> dragged_layers(const DocumentSession& session, const domain::NodeId& dragged) {
  const std::vector<domain::NodeId>& selection = session.selection();
  const domain::Scene* scene = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  if (scene == nullptr || selection.size() < 2 || std::ranges::find(selection, dragged) == selection.end()) {
    return {dragged};
  }
  const NodeMembership selected(selection);
  const auto held_by_selected = [&](const domain::Node& node) {
    std::optional<domain::NodeId> up = node.parent;
    for (std::size_t steps = 0; up && steps < scene->nodes().size(); ++steps) {
      if (selected.contains(*up)) return true;
      const domain::Node* parent = scene->node(*up);
      up = parent != nullptr ? parent->parent : std::nullopt;
    }
    return false;
  };
  std::vector<domain::NodeId> carried;
  for (const ui::left_panel::LayerRow& row :
       left_panel_model_of(session.document(), session.open_scene(), selection).rows) {
    if (!row.selected || row.node == scene->root()) continue;
    const domain::Node* node = scene->node(row.node);
    if (node != nullptr && !held_by_selected(*node)) carried.push_back(row.node);
  }
  if (std::ranges::find(carried, dragged) == carried.end()) return {dragged};
  return carried;
}

}  // namespace

bool BandIntents::move_layer(PanelController& w, const I::MoveLayer& move) {
  // The list shows the topmost layer first: dropping before a row puts the
  // layer after that row's node among its siblings; appending puts it at
  // the end of the parent's children.
  std::optional<domain::NodeId> over;
  bool into = false;
  if (move.placement == 1) {
    over = move.sibling;
  } else if (move.has_parent) {
    over = move.parent;
    into = true;
  }
  const std::optional<std::size_t> open = w.open_scene_index();
  if (!open || *open != move.scene) return true;
  // Several selected layers move together and keep their order: each one
  // dropped before a row lands right above it, so they go from the top of
  // the list down; each one appended lands on top of its new siblings, so
  // they go from the bottom up. The drag's gesture makes them one step.
  std::vector<domain::NodeId> carried = dragged_layers(w.session_, move.dragged);
  if (move.placement != 1) std::ranges::reverse(carried);
  for (const domain::NodeId& node : carried) {
    std::optional<std::uint64_t> target;
    if (over) {
      target = w.edits_.layer_row_of(*over);
      if (!target) return true;
    }
    if (const auto row = w.edits_.layer_row_of(node)) {
      layer_command(w, C{C::ReparentLayer{w.context_fingerprint(), *row, target, into, true}});
    }
  }
  return true;
}

bool BandIntents::rename_selection(PanelController& w, const I::RenameSelection& rename) {
  // The inspector's name field names the one selected layer.
  const std::vector<domain::NodeId> selected = w.inspector_.selection_in_open_scene();
  if (selected.size() != 1) return true;
  if (auto refused = refusal_of(w.edits_.apply_edit(protocol::Edit{protocol::Edit::Rename{selected.front(), rename.name}}))) {
    log_band_refusal(ui::intent_name(ui::IntentCode::RenameSelection), *refused);
  }
  return true;
}

bool BandIntents::flip(PanelController& w, const I::Flip& flip) {
  // Every selected node's scale negated on the axis, one undo step.
  const domain::Scene* scene = w.session_.open_scene() ? w.session_.document().scene(*w.session_.open_scene()) : nullptr;
  std::vector<protocol::Edit> edits;
  for (const domain::NodeId& id : w.inspector_.selection_in_open_scene()) {
    const base::Vec3 scale = scene->node(id)->transform.scale;
    edits.push_back(protocol::Edit{
        protocol::Edit::Scale{id, flip.vertical ? scale.x : -scale.x, flip.vertical ? -scale.y : scale.y}});
  }
  (void)w.edits_.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
  return true;
}

bool BandIntents::set_mask(PanelController& w, const I::SetMask& mask) {
  std::vector<protocol::Edit> edits;
  for (const domain::NodeId& id : w.session_.selection()) edits.push_back(protocol::Edit{protocol::Edit::Mask{id, mask.on}});
  if (auto refused = refusal_of(w.edits_.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}}))) {
    pass_on(w, *refused);
  }
  return true;
}

bool BandIntents::set_proportional(PanelController& w, const I::SetProportional& proportional) {
  w.bands_.set_proportional(proportional.on);
  return true;
}

// ------------------- prototype intents that edit the open scene

const domain::Scene* BandIntents::active_scene(PanelController& w) {
  const domain::Scene* scene = w.open_scene() ? w.document().scene(*w.open_scene()) : nullptr;
  if (scene == nullptr) pass_on(w, "no active scene");
  return scene;
}

bool BandIntents::layer_prototype(PanelController& w, const ui::Intent& intent) {
  const LayerPrototypeOutcome layer = w.edits_.apply_layer_prototype(intent);
  if (layer.handled && layer.refusal) pass_on(w, *layer.refusal);
  return layer.handled;
}

bool BandIntents::prototype_device(PanelController& w, const ui::Intent& intent) {
  const domain::Scene* scene = active_scene(w);
  if (scene == nullptr) return true;
  const std::optional<domain::PrototypeDevice> device = device_after(scene->prototype_device(), intent);
  // A device field without a setting of its own has no command either.
  if (!device) return false;
  const protocol::Edit edit{protocol::Edit::PrototypeSettings{
      protocol::PrototypeEdit{protocol::PrototypeEdit::PrototypeDevice{*device}}}};
  if (auto refused = refusal_of(w.edits_.apply_edit(edit))) {
    pass_on(w, *refused);
  } else if (device->model) {
    remember_device_model(w.recent_devices_, *device->model);
  }
  return true;
}

bool BandIntents::edit_interaction(PanelController& w, const I::EditInteraction& edit) {
  if (active_scene(w) == nullptr) return true;
  const I intent{edit};
  // The sub-kinds the per-layer road does not carry out are plain commands.
  return layer_prototype(w, intent) || command(w, intent);
}

bool BandIntents::interaction_field(PanelController& w, const I::SetInteractionField& field) {
  if (active_scene(w) == nullptr) return true;
  if (layer_prototype(w, I{field})) return true;
  // The other fields of an interaction are its plain commands.
  (void)command(w, I{I::EditInteraction{field.field, field.value, 0, field.interaction}});
  return true;
}

bool BandIntents::scroll(PanelController& w, const ui::Intent& intent) {
  if (active_scene(w) == nullptr) return true;
  return layer_prototype(w, intent);
}

}  // namespace florn::renderer::window
