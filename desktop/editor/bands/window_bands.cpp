// The window's side of the panels: their upkeep from the document, the
// intents they hand back, their tooltips and keyboard; and the least of the
// agent panel, the omnibar context and the onboarding screen that the
// window's loop calls.

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <span>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/hash/siphash.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/bands/agent_menus.hpp"
#include "editor/bands/command_for.hpp"
#include "editor/bands/layer_walk.hpp"
#include "editor/bands/project_paths.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "editor/editor_window.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "editor/workers/font_threads.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;


template <typename Bytes>
void feed(std::vector<std::uint8_t>& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void feed_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The open scene's layer rows in the left panel's order (every node
// listed) with their nodes, in one walk: each node is looked up once.
void layer_list(const domain::Scene& scene, std::span<const domain::NodeId> selection,
                std::span<const domain::NodeId> collapsed, std::vector<protocol::Layer>& rows,
                std::vector<domain::NodeId>& nodes) {
  const NodeMembership selected(selection);
  const NodeMembership closed(collapsed);
  walk_layers(scene, [&](const domain::Node& node, std::uint64_t depth) {
    protocol::Layer& layer = rows.emplace_back();
    layer.visible = node.visible;
    layer.locked = node.locked;
    if (!node.children.empty()) layer.expanded = !closed.contains(node.id);
    layer.name = node.name;
    layer.icon = node.data.kind_name();
    layer.depth = static_cast<std::uint8_t>(std::min<std::uint64_t>(depth, 255));
    layer.selected = selected.contains(node.id);
    nodes.push_back(node.id);
  });
}

// A list without rows carries no stamp: the wire writes it with each row.
void stamp_layers(protocol::Event::Layers& layers, std::uint64_t fingerprint) {
  layers.view = layers.rows->empty() ? 0 : fingerprint;
}

// Whether a press held on a tool button is under way and will open its
// flyout.
bool flyout_hold_pending(const ToolFlyouts& flyouts) {
  return flyouts.hold.shape_started_ms.has_value() || flyouts.hold.move_started_ms.has_value();
}

void end_flyout_hold(ToolFlyouts& flyouts) {
  flyouts.hold = FlyoutHold{};
  flyouts.shape_armed = false;
  flyouts.move_armed = false;
}

// The window's flyout state as the bands left it (a row chosen, a press
// outside, Escape).
void follow_tool_flyouts(ToolFlyouts& flyouts, const Bands& bands) {
  flyouts.shape_open = bands.shape_flyout_open();
  flyouts.move_open = bands.move_flyout_open();
}

}  // namespace

// ----------------------------------------------------------------- upkeep

void EditorWindow::sync_bands() {
  band_clock_ms_ = panel_clock_ms();
  take_band_picks_and_notice();
  // A project menu made for another session, document or revision closes;
  // the other floating menus follow their own context in `Bands::sync`.
  if (bands_.project_menu_open() && project_menu_context_ != current_project_context()) bands_.close_floating();
  // A floating band that opened over the thread view closed it.
  if (bands_.take_thread_closed()) agent_desk_.composer().thread_open = false;
  BandsSource source;
  source.thread_open = agent_desk_.composer().thread_open;
  source.document = &document_;
  source.open_scene = open_scene_;
  if (const domain::Scene* open = open_scene_ ? document_.scene(*open_scene_) : nullptr) {
    source.outline = outline_stamps_.of(*open);
  }
  source.selection = selection_;
  source.revision = revision_;
  if (package_) {
    const protocol::Event::ProjectIdentity identity = project_identity();
    source.project_name = bands::band_title(identity.workspace, identity.project);
  }
  source.tool = std::string(tool_.word());
  source.dark = palette_is_dark();
  source.export_section = band_export_section();
  source.prototype_mode = prototype_running_ || bands_.prototype_mode();
  source.panel_fingerprint = panel_fingerprint();
  source.inspector_inputs = [this] {
    return InspectorWindowInputs{prototype_targets(), main_candidates(), component_view()};
  };
  bands_.set_inspector_key(std::get<protocol::Event::PrototypeMode>(inspector_key().value).view);
  bands_.set_flyout_hold(flyout_hold_pending(flyouts_));
  // The panels fill the surface the frame draws on.
  shell::PhysicalSize size = window_size_;
  if (gpu_) size = {gpu_->configuration().width, gpu_->configuration().height};
  source.width = static_cast<float>(size.width / scale_factor_);
  source.height = static_cast<float>(size.height / scale_factor_);
  if (bands_.sync(source)) request_redraw();
  follow_tool_flyouts(flyouts_, bands_);
  // What a blur of the bands answered (a field's edit given up).
  if (std::vector<ui::Intent> pending = bands_.take_pending(); !pending.empty()) {
    apply_band_intents(std::move(pending));
  }
  agent_desk_.composer().thread_keyboard = bands_.thread_holds_keyboard();
  sync_agent_menus();
}

bool EditorWindow::open_held_tool_flyouts(std::uint64_t now_ms) {
  const std::optional<std::uint64_t> start =
      flyouts_.hold.shape_started_ms ? flyouts_.hold.shape_started_ms : flyouts_.hold.move_started_ms;
  if (!start || now_ms < *start || now_ms - *start < kFlyoutHoldMs) return false;
  bool opened = false;
  if (flyouts_.shape_armed && !flyouts_.shape_open) opened = bands_.open_held_tool_flyout("rectangle");
  if (flyouts_.move_armed && !flyouts_.move_open) opened = bands_.open_held_tool_flyout("select") || opened;
  end_flyout_hold(flyouts_);
  bands_.set_flyout_hold(false);
  follow_tool_flyouts(flyouts_, bands_);
  return opened;
}

bool EditorWindow::band_pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  // A running component drag takes the pointer first.
  if (component_drag_pointer(event)) return true;
  // A tool button held long enough opens its list before the event lands,
  // timed by when the event happened: a quick click read late behind a
  // long frame stays a click.
  if (open_held_tool_flyouts(panel_clock_ms_at(event.at.value_or(window_now())))) request_redraw();
  // A press that closes a menu or a list starts no hold.
  const bool nothing_open = !bands_.floating_open() && !bands_.project_menu_open() && !flyouts_.shape_open &&
                            !flyouts_.move_open;
  Bands::Routed routed = bands_.pointer(event);
  follow_tool_flyouts(flyouts_, bands_);
  // A press on a tool button that left its list closed (not its chevron)
  // starts the hold that opens the list; its release or a leave ends it.
  if (event.kind == Kind::Press) {
    end_flyout_hold(flyouts_);
    const std::optional<std::string_view> zone =
        nothing_open && routed.consumed && !flyouts_.shape_open && !flyouts_.move_open
            ? bands_.tool_zone_at(event.x, event.y)
            : std::nullopt;
    const std::uint64_t at_ms = panel_clock_ms_at(event.at.value_or(window_now()));
    if (zone == std::string_view("rectangle")) {
      flyouts_.hold.shape_started_ms = at_ms;
      flyouts_.shape_armed = true;
    } else if (zone == std::string_view("select")) {
      flyouts_.hold.move_started_ms = at_ms;
      flyouts_.move_armed = true;
    }
  } else if (event.kind == Kind::Release || event.kind == Kind::Cancel) {
    end_flyout_hold(flyouts_);
  }
  bands_.set_flyout_hold(flyout_hold_pending(flyouts_));
  // The second press of a double click on a layer row begins its rename.
  if (event.kind == ui::PointerEvent::Kind::Press && routed.consumed &&
      panel_press_.press(event.at.value_or(window_now()), base::Vec2{event.x, event.y})) {
    bands_.double_click(event.x, event.y);
  }
  if (!routed.intents.empty()) apply_band_intents(std::move(routed.intents));
  if (event.kind == ui::PointerEvent::Kind::Press && routed.consumed) start_component_drag(event);
  if (routed.consumed || routed.redraw) request_redraw();
  return routed.consumed;
}

bool EditorWindow::band_key(const ui::KeyEvent& event) {
  if (component_drag_) {
    // Escape cancels a component drag; every other key is dropped.
    if (event.key == ui::KeyName::Escape) (void)component_drag_pointer(ui::PointerEvent::cancel());
    return true;
  }
  // Undo and redo stay the document's while an inspector control that is
  // no text field has the focus; a field being edited keeps its own.
  if (bands_.inspector_focused_without_text() && event.key == ui::KeyName::Typed &&
      (event.text == "z" || event.text == "Z") && (event.modifiers.command || event.modifiers.control)) {
    execute_command(event.modifiers.shift ? protocol::Command{protocol::Command::HistoryRedo{}}
                                          : protocol::Command{protocol::Command::HistoryUndo{}});
    sync_bands();
    request_redraw();
    return true;
  }
  Bands::Routed routed = bands_.key(event);
  follow_tool_flyouts(flyouts_, bands_);
  if (!routed.intents.empty()) apply_band_intents(std::move(routed.intents));
  if (routed.consumed) request_redraw();
  return routed.consumed;
}

// ---------------------------------------------------------------- intents

void EditorWindow::apply_band_intents(std::vector<ui::Intent> intents) {
  if (welcome_) {
    // A text menu open over the welcome or onboarding screen still sends
    // its row's key to the field it opened on.
    std::vector<ui::Intent> screen;
    for (ui::Intent& intent : intents) {
      if (const auto* key = intent.get_if<ui::Intent::MenuKey>()) {
        route_text_menu_key(*key);
      } else {
        screen.push_back(std::move(intent));
      }
    }
    handle_welcome_intents(std::move(screen));
    return;
  }
  for (ui::Intent& intent : intents) {
    if (!apply_band_intent(intent)) {
      ++band_intents_left_;
      spdlog::debug("panel intent not carried out in this build index={}", intent.kind.index());
    }
  }
  // An intent may have moved the selection or the open scene from under
  // the colour picker.
  sync_colour_picker();
  request_redraw();
}

std::optional<std::uint64_t> EditorWindow::layer_row_of(const domain::NodeId& node) const {
  const auto rows = left_panel_model_of(document_, open_scene_, selection_).rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].node == node) return i;
  }
  return std::nullopt;
}

std::vector<domain::NodeId> EditorWindow::selection_in_open_scene() const {
  std::vector<domain::NodeId> out;
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  if (scene == nullptr) return out;
  for (const domain::NodeId& id : selection_) {
    if (scene->node(id) != nullptr) out.push_back(id);
  }
  return out;
}

namespace {

// The refusal an edit's reply carries, if any.
std::optional<std::string> refusal_of(const std::optional<protocol::Reply>& reply) {
  if (!reply) return std::nullopt;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) return refused->message;
  return std::nullopt;
}

// The open scene's device after a device intent: a model choice keeps the
// device as it is for the same model, takes the model's first finish for a
// catalogue model and keeps the finish for any other id; none resets the
// finish to "black". None for an intent that names no device field.
std::optional<domain::PrototypeDevice> device_after(domain::PrototypeDevice device, const ui::Intent& intent) {
  if (const auto* chosen = intent.get_if<ui::Intent::ChooseDevice>()) {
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
  const auto* edit = intent.get_if<ui::Intent::EditPrototypeDevice>();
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

// The popup a prototype row asks for: the device list starts with the
// window's recent devices, newest first; none for other intents.
std::optional<ui::PrototypePopup> prototype_popup_of(const ui::Intent& intent, const std::vector<std::string>& recents) {
  using I = ui::Intent;
  using P = ui::PrototypePopup;
  if (const auto* devices = intent.get_if<I::OpenDevicePicker>()) {
    return P{P::Devices{recents, "", devices->model, 0.0F}};
  }
  if (const auto* transition = intent.get_if<I::OpenTransitionPopup>()) {
    return P{P::Transition{transition->interaction, transition->transition}};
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
    return P{P::ScrollPosition{std::move(current)}};
  }
  return std::nullopt;
}

// The inspector control a popup intent names.
ui::NodeId popup_field(const ui::Intent& intent) {
  using I = ui::Intent;
  if (const auto* devices = intent.get_if<I::OpenDevicePicker>()) return devices->field;
  if (const auto* transition = intent.get_if<I::OpenTransitionPopup>()) return transition->field;
  if (const auto* position = intent.get_if<I::OpenScrollPositionPopup>()) return position->field;
  return {};
}

// The prototype intents that edit the open scene.
bool scene_bound(const ui::Intent& intent) {
  using I = ui::Intent;
  return intent.is<I::EditInteraction>() || intent.is<I::EditPrototypeDevice>() || intent.is<I::ChooseDevice>() ||
         intent.is<I::SetScrollOverflow>() || intent.is<I::EditScrollBehaviour>() ||
         intent.is<I::EditScrollPosition>() || intent.is<I::SetScrollPosition>() ||
         intent.is<I::SetInteractionField>();
}

}  // namespace

void EditorWindow::apply_to_selection(
    const std::function<cmd::Command(const domain::SceneId&, const domain::Node&)>& make) {
  // Kept for the panels' callers that still build scene commands; every
  // panel intent below goes through the edit and command roads instead.
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  if (scene == nullptr) return;
  std::vector<cmd::Command> commands;
  for (const domain::NodeId& id : selection_in_open_scene()) commands.push_back(make(*open_scene_, *scene->node(id)));
  if (commands.empty()) return;
  auto applied = commands.size() == 1 ? apply_command(std::move(commands.front()))
                                      : apply_command(cmd::Batch(std::move(commands)));
  if (!applied) log_band_refusal("Selection", applied.error().message());
}

bool EditorWindow::apply_band_intent(const ui::Intent& intent) {
  using I = ui::Intent;
  // A text menu row's key goes to the field the menu opened on, never to a
  // command.
  if (const auto* key = intent.get_if<I::MenuKey>()) {
    route_text_menu_key(*key);
    return true;
  }
  if (bands_.take_host_intent(intent)) return true;
  if (const auto* row = intent.get_if<ui::Intent::ContextAction>()) {
    choose_context_row(row->context, row->action);
    return true;
  }
  if (intent.get_if<ui::Intent::ContextActionDisabled>() != nullptr) return true;
  if (const auto* control = intent.get_if<I::ControlActivated>();
      control != nullptr && control->control == ui::role_id("top-bar/present")) {
    request_present();
    return true;
  }
  if (apply_export_intent(intent)) return true;
  const auto open_index = open_scene_index();
  const auto in_open_scene = [&](std::uint64_t scene) { return open_index && *open_index == scene; };
  // A refusal that is the intent's outcome goes on as a report and shows
  // as "Refused: {text}".
  const auto pass_on = [&](const std::string& text) {
    execute_command(protocol::Command{protocol::Command::Report{text}});
    toast_.show(true, text, false, std::chrono::steady_clock::now());
    request_redraw();
  };

  if (scene_bound(intent)) {
    const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
    if (scene == nullptr) {
      pass_on("no active scene");
      return true;
    }
    if (const std::optional<domain::PrototypeDevice> device = device_after(scene->prototype_device(), intent)) {
      const protocol::Edit edit{protocol::Edit::PrototypeSettings{
          protocol::PrototypeEdit{protocol::PrototypeEdit::PrototypeDevice{*device}}}};
      if (auto refused = refusal_of(apply_edit(edit))) {
        pass_on(*refused);
      } else if (device->model) {
        remember_device_model(recent_devices_, *device->model);
      }
      return true;
    }
    const LayerPrototypeOutcome layer = apply_layer_prototype_intent(*this, intent);
    if (layer.handled) {
      if (layer.refusal) pass_on(*layer.refusal);
      return true;
    }
    // The other fields of an interaction are its plain commands.
    if (const auto* field = intent.get_if<I::SetInteractionField>()) {
      if (auto command = bands::command_for(I{I::EditInteraction{field->field, field->value, 0, field->interaction}})) {
        execute_command(std::move(*command));
      }
      return true;
    }
  }
  // Layer rows name their node; the command names its row in the view.
  const auto layer_command = [&](std::uint64_t scene, const domain::NodeId& node, auto&& make) {
    if (!in_open_scene(scene)) return;
    const std::optional<std::uint64_t> row = layer_row_of(node);
    if (!row) return;
    const protocol::Command command{make(context_fingerprint(), *row)};
    if (auto refused = refusal_of(apply_layer_command(command))) log_band_refusal("LayerRow", *refused);
  };
  using C = protocol::Command;
  // A row click takes the clients' road: Shift or Command adds the row, or
  // lets a selected one go.
  if (const auto* select = intent.get_if<I::SelectLayer>()) {
    const bool additive = (select->modifiers & 0xFFFFU) != 0;
    layer_command(select->scene, select->node, [&](std::uint64_t view, std::uint64_t row) {
      return C::SelectLayerModified{view, row, std::nullopt, additive};
    });
    if (path_edit_) settle_path_edit();
    request_redraw();
    return true;
  }
  if (const auto* rename = intent.get_if<I::RenameLayer>()) {
    layer_command(rename->scene, rename->node,
                  [&](std::uint64_t view, std::uint64_t row) { return C::RenameLayer{view, row, rename->name}; });
    return true;
  }
  if (const auto* shown = intent.get_if<I::SetLayerVisible>()) {
    layer_command(shown->scene, shown->node,
                  [&](std::uint64_t view, std::uint64_t row) { return C::LayerVisible{view, row, shown->visible}; });
    return true;
  }
  if (const auto* lock = intent.get_if<I::SetLayerLocked>()) {
    layer_command(lock->scene, lock->node,
                  [&](std::uint64_t view, std::uint64_t row) { return C::LayerLocked{view, row, lock->locked}; });
    return true;
  }
  if (const auto* expand = intent.get_if<I::ExpandLayer>()) {
    layer_command(expand->scene, expand->node,
                  [&](std::uint64_t view, std::uint64_t row) { return C::ExpandLayer{view, row, expand->expanded}; });
    return true;
  }
  if (const auto* move = intent.get_if<I::MoveLayer>()) {
    // The list shows the topmost layer first: dropping before a row puts
    // the layer after that row's node among its siblings; appending puts
    // it at the end of the parent's children.
    std::optional<std::uint64_t> target;
    bool into = false;
    if (move->placement == 1) {
      target = layer_row_of(move->sibling);
      if (!target) return true;
    } else if (move->has_parent) {
      target = layer_row_of(move->parent);
      if (!target) return true;
      into = true;
    }
    layer_command(move->scene, move->dragged, [&](std::uint64_t view, std::uint64_t row) {
      return C::ReparentLayer{view, row, target, into, true};
    });
    return true;
  }
  if (const auto* rename = intent.get_if<I::RenameSelection>()) {
    // The inspector's name field names the one selected layer.
    const std::vector<domain::NodeId> selected = selection_in_open_scene();
    if (selected.size() != 1) return true;
    if (auto refused = refusal_of(apply_edit(protocol::Edit{protocol::Edit::Rename{selected.front(), rename->name}}))) {
      log_band_refusal("RenameSelection", *refused);
    }
    return true;
  }
  if (const auto* flip = intent.get_if<I::Flip>()) {
    // Every selected node's scale negated on the axis, one undo step.
    const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
    std::vector<protocol::Edit> edits;
    for (const domain::NodeId& id : selection_in_open_scene()) {
      const base::Vec3 scale = scene->node(id)->transform.scale;
      edits.push_back(protocol::Edit{protocol::Edit::Scale{id, flip->vertical ? scale.x : -scale.x,
                                                           flip->vertical ? -scale.y : scale.y}});
    }
    (void)apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
    return true;
  }
  if (const auto* mask = intent.get_if<I::SetMask>()) {
    std::vector<protocol::Edit> edits;
    for (const domain::NodeId& id : selection_) edits.push_back(protocol::Edit{protocol::Edit::Mask{id, mask->on}});
    if (auto refused = refusal_of(apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}}))) {
      pass_on(*refused);
    }
    return true;
  }
  if (const auto* tool = intent.get_if<I::SetTool>()) {
    // Button 1 is the image button, which asks for its panel instead.
    if (auto command = bands::command_for(intent)) execute_command(std::move(*command));
    return tool->tool != 1;
  }
  if (apply_inspector_row_intent(intent)) return true;
  if (apply_agent_intent(intent)) return true;
  if (const auto* edit_mesh = intent.get_if<I::EditMeshGradient>()) {
    const auto list = edit_mesh->list == 0 ? path_edit::MeshPaintList::Fills : path_edit::MeshPaintList::Strokes;
    begin_mesh_point_edit(list, edit_mesh->owner, edit_mesh->index);
    return true;
  }
  // An inspector control's list of choices, and a stacked row's own menu
  // (paints, effects, strokes), open beside their control.
  const auto open_menu = [&](const std::vector<ui::ChoiceOption>& options, const ui::NodeId& control) {
    const ui::Rect anchor = inspector_anchor(bands_, control);
    std::vector<ui::MenuItem> items;
    for (const ui::ChoiceOption& option : options) items.push_back({option.label, option.intent.clone()});
    bands_.open_floating(std::move(items), anchor);
  };
  if (const auto* menu = intent.get_if<I::OpenChoiceMenu>()) {
    open_menu(menu->options, menu->field);
    return true;
  }
  if (const auto* menu = intent.get_if<I::ShowContextMenu>()) {
    open_menu(menu->items, menu->anchor);
    return true;
  }
  if (const auto* control = intent.get_if<I::ControlActivated>()) {
    // A tool's chevron opens its list at once; the Present button shows
    // the open scene in the presentation window.
    if (control->control == ui::role_id("top-bar/tool-select/chevron")) {
      bands_.open_tool_flyout("select");
    } else if (control->control == ui::role_id("top-bar/tool-rectangle/chevron")) {
      bands_.open_tool_flyout("rectangle");
    } else if (control->control == ui::role_id("top-bar/present")) {
      request_present();
    }
    follow_tool_flyouts(flyouts_, bands_);
    return true;
  }
  if (std::optional<ui::PrototypePopup> popup = prototype_popup_of(intent, recent_devices_)) {
    bands_.open_prototype_popup(std::move(*popup), inspector_anchor(bands_, popup_field(intent)));
    return true;
  }
  if (intent.is<I::CloseMenu>()) {
    bands_.close_floating();
    return true;
  }
  if (const auto* mode = intent.get_if<I::SetMode>()) {
    // A switch pressed under another inspector view is stale. Prototype
    // only changes what the inspector shows; Design also ends a playback.
    const auto key = std::get<protocol::Event::PrototypeMode>(inspector_key().value);
    if (key.view != bands_.inspector_key()) return true;
    bands_.set_prototype_mode(mode->mode == 1);
    if (mode->mode != 1 && prototype_running_) {
      execute_command(protocol::Command{protocol::Command::PrototypeMode{key.view, key.index, false}});
    }
    return true;
  }
  if (intent.is<I::OpenBreadcrumbParent>()) {
    scene_back();
    return true;
  }
  if (intent.is<I::OpenMainComponent>()) {
    if (selection_.size() == 1) (void)enter_scene_instance(selection_.front());
    return true;
  }
  if (const auto* proportional = intent.get_if<I::SetProportional>()) {
    bands_.set_proportional(proportional->on);
    return true;
  }
  // The component section's rows, under the instance's view.
  if (const auto* swap = intent.get_if<I::SwapComponent>()) {
    if (swap->index < main_candidates().size()) {
      execute_command(protocol::Command{protocol::Command::ComponentSwap{context_fingerprint(), swap->index}});
    }
    return true;
  }
  if (const auto* reset = intent.get_if<I::ResetOverride>()) {
    execute_command(protocol::Command{protocol::Command::ComponentReset{context_fingerprint(), reset->index}});
    return true;
  }
  if (intent.is<I::ResetAllOverrides>()) {
    execute_command(protocol::Command{protocol::Command::ComponentResetAll{context_fingerprint()}});
    return true;
  }
  // The breadcrumb's project menu and its entries.
  if (intent.is<I::OpenProjectMenu>()) {
    open_project_menu();
    return true;
  }
  if (intent.is<I::NewProject>()) {
    project_menu_action(ProjectMenuEntry::New);
    return true;
  }
  if (intent.is<I::OpenProject>()) {
    project_menu_action(ProjectMenuEntry::Open);
    return true;
  }
  if (intent.is<I::SaveProject>()) {
    project_menu_action(ProjectMenuEntry::Save);
    return true;
  }
  if (const auto* recent = intent.get_if<I::OpenRecent>()) {
    project_menu_action(ProjectMenuEntry::Recent, recent->index);
    return true;
  }
  // Components and libraries.
  if (const auto* place = intent.get_if<I::PlaceComponent>()) {
    if (auto placed = create_scene_instance(place->index, std::nullopt); !placed) {
      log_band_refusal("PlaceComponent", placed.error());
    }
    return true;
  }
  if (const auto* attach = intent.get_if<I::AttachLibrary>()) {
    if (attach->index != 0 || icon_set_attached(document_)) {
      spdlog::warn("no library at available index intent=AttachLibrary");
      return true;
    }
    const domain::LibraryRef icons{"Lucide icons", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}};
    if (auto refused = refusal_of(apply_edit(protocol::Edit{protocol::Edit::AttachLibrary{icons}}))) {
      log_band_refusal("AttachLibrary", *refused);
    }
    return true;
  }
  if (const auto* detach = intent.get_if<I::DetachLibrary>()) {
    if (detach->index >= document_.libraries().size()) {
      spdlog::warn("no library at attached index intent=DetachLibrary");
      return true;
    }
    const std::string name = document_.libraries()[static_cast<std::size_t>(detach->index)].name;
    if (auto refused = refusal_of(apply_edit(protocol::Edit{protocol::Edit::DetachLibrary{name}}))) {
      log_band_refusal("DetachLibrary", *refused);
    }
    return true;
  }
  if (intent.is<I::OpenAttachLibrary>()) {
    // The window first, then the roots.
    if (!native_window_) {
      spdlog::warn("band intent refused: the platform file picker requires a live window intent=OpenAttachLibrary");
      return true;
    }
    const bool no_roots = !document_store_ || document_store_->roots().empty();
    if (no_roots) {
      spdlog::warn("band intent refused: grant a project root in Welcome first intent=OpenAttachLibrary");
      return true;
    }
    if (std::optional<std::string> error = open_library_chooser(document_store_->roots())) {
      spdlog::warn("band intent refused intent=OpenAttachLibrary error={}", *error);
    }
    return true;
  }
  // A dragged field's gesture is dropped while the model menu is open.
  if ((intent.is<I::BeginGesture>() || intent.is<I::CommitGesture>() || intent.is<I::AbortGesture>()) &&
      bands_.agent_menus().model_open()) {
    return true;
  }
  if (auto command = bands::command_for(intent)) {
    execute_command(std::move(*command));
    return true;
  }
  return false;
}

// -------------------------------------------------------- tooltips, keys

std::optional<ui::Target> EditorWindow::panel_tooltip_target(float x, float y) const {
  std::optional<ui::Target> target = bands_.tooltip_target(x, y);
  if (!target) return std::nullopt;
  // The font family control shows its own font list instead.
  if (target->role == "inspector/text/family" || target->role.starts_with("inspector/text/family/")) {
    return std::nullopt;
  }
  attach_shortcut_legend(*target);
  return target;
}

bool EditorWindow::panel_holds_keyboard() const { return bands_.holds_keyboard(); }

void EditorWindow::close_floating_widgets() {
  if (bands_.close_floating()) request_redraw();
}

// ------------------------------------------------------ context events

std::uint64_t EditorWindow::context_fingerprint() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, project_id_.bytes);
  feed_u64(bytes, revision_);
  feed_u64(bytes, open_scene_ ? 1 : 0);
  if (open_scene_) feed(bytes, open_scene_->bytes());
  for (const domain::NodeId& id : selection_) feed(bytes, id.bytes());
  return base::siphash13(0, 0, bytes);
}

std::uint64_t EditorWindow::panel_fingerprint() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, project_id_.bytes);
  feed_u64(bytes, revision_);
  feed_u64(bytes, open_scene_ ? 1 : 0);
  if (open_scene_) feed(bytes, open_scene_->bytes());
  feed_u64(bytes, bands_.left_panel_tab());
  feed(bytes, bands_.left_panel_search());
  // The search text ends with a byte no UTF-8 text holds.
  bytes.push_back(255);
  for (const domain::NodeId& id : collapsed_layers_) feed(bytes, id.bytes());
  for (const domain::NodeId& id : selection_) feed(bytes, id.bytes());
  bytes.push_back(palette_is_dark() ? 1 : 0);
  return base::siphash13(0, 0, bytes);
}

protocol::Event EditorWindow::omnibar_context() const { return layers_event(); }

const protocol::Event& EditorWindow::layers_event() const {
  static const protocol::Event kNoRows{protocol::Event::Layers{}};
  const std::optional<std::size_t> index = open_scene_index();
  if (!index) return kNoRows;
  const std::uint64_t fingerprint = context_fingerprint();
  const domain::Scene& scene = document_.scenes()[*index];
  if (layer_rows_memo_ && layer_rows_memo_->collapsed == collapsed_layers_) {
    LayerRowsMemo& memo = *layer_rows_memo_;
    if (memo.fingerprint == fingerprint) return memo.event;
    // The same rows under the new stamp: the rows themselves stay as they
    // are, shared with every copy of the list.
    if (memo.selection == selection_ && memo.scene == scene.id() && memo.root == scene.root() &&
        memo.outline == outline_stamps_.of(scene)) {
      stamp_layers(std::get<protocol::Event::Layers>(memo.event.value), fingerprint);
      memo.fingerprint = fingerprint;
      memo.post.reset();
      return memo.event;
    }
  }
  // The rows are built afresh into the last list's storage, unless a post or
  // a reply still holds that list.
  std::vector<domain::NodeId> nodes;
  std::vector<protocol::Layer> rows;
  if (layer_rows_memo_) {
    nodes = std::move(layer_rows_memo_->nodes);
    nodes.clear();
    auto& kept = std::get<protocol::Event::Layers>(layer_rows_memo_->event.value).rows;
    if (kept.is_unique()) {
      rows = std::move(kept.make_mut());
      rows.clear();
    }
  }
  nodes.reserve(scene.nodes().size());
  rows.reserve(scene.nodes().size());
  layer_list(scene, selection_, collapsed_layers_, rows, nodes);
  ++layer_row_builds_;
  protocol::Event::Layers layers{base::Shared<std::vector<protocol::Layer>>(std::move(rows))};
  stamp_layers(layers, fingerprint);
  layer_rows_memo_ = LayerRowsMemo{fingerprint,         collapsed_layers_, protocol::Event{std::move(layers)},
                                   scene.id(),          scene.root(),      outline_stamps_.of(scene),
                                   selection_,          std::move(nodes),  std::nullopt,
                                   layer_row_builds_};
  return layer_rows_memo_->event;
}

void EditorWindow::post_layers(const protocol::Event& layers) {
  if (layer_rows_memo_ && &layers == &layer_rows_memo_->event) {
    LayerRowsMemo& memo = *layer_rows_memo_;
    if (memo.post && outbox_.last_posted(layers, *memo.post)) return;
    memo.post = outbox_.post(layers);
    return;
  }
  outbox_.post(layers);
}

std::vector<domain::NodeId> EditorWindow::layer_row_nodes(std::uint64_t fingerprint) const {
  if (layer_rows_memo_ && layer_rows_memo_->fingerprint == fingerprint && open_scene_index()) {
    return layer_rows_memo_->nodes;
  }
  std::vector<domain::NodeId> nodes;
  for (const ui::left_panel::LayerRow& row : left_panel_model_of(document_, open_scene_, selection_).rows) {
    nodes.push_back(row.node);
  }
  return nodes;
}

protocol::Event EditorWindow::inspector_key() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, project_id_.bytes);
  feed_u64(bytes, revision_);
  feed_u64(bytes, open_scene_ ? 1 : 0);
  if (open_scene_) feed(bytes, open_scene_->bytes());
  feed(bytes, prototype_runtime_.version().session.bytes);
  bytes.push_back(prototype_running_ ? 1 : 0);
  protocol::Event::PrototypeMode key;
  key.view = base::siphash13(0, 0, bytes);
  // No open scene travels as the all-ones index (−1 as a signed value).
  key.index = open_scene_index().value_or(static_cast<std::uint64_t>(-1));
  key.running = prototype_running_;
  return protocol::Event{key};
}

void EditorWindow::start_font_warm_up(std::shared_ptr<shell::Window> /*window*/) {
  // The native window's own redraw request is main-thread only; the font
  // thread asks through the loop instead.
  start_font_warmup(proxy_ ? redraw_through(*proxy_) : FontRedraw{});
}

}  // namespace florn::renderer::window
