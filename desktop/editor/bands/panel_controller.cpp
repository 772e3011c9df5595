// `PanelController`: the panels' upkeep from the document, the pointer and
// keys they are offered first, the top bar's held tool buttons, the intents
// they hand back and the fingerprints their views are keyed by.

#include "editor/bands/panel_controller.hpp"

#include <algorithm>
#include <chrono>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/hash/siphash.hpp"
#include "domain/scene/command/command.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/agent_panel_actions.hpp"
#include "editor/bands/component_drag.hpp"
#include "editor/bands/inspector_pickers.hpp"
#include "editor/bands/inspector_rows.hpp"
#include "editor/bands/menu_actions.hpp"
#include "editor/bands/panel_edits.hpp"
#include "editor/bands/panel_window.hpp"
#include "editor/bands/project_paths.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/fingerprint_bytes.hpp"
#include "editor/screens/playback.hpp"

namespace florn::renderer::window {

namespace {

std::chrono::steady_clock::time_point process_start() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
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

// While a scene instance is entered, the top bar's breadcrumb: the scene
// left and the component shown (its main scene's name when it refers to
// one); none with nothing entered, or either scene gone.
std::optional<std::pair<std::string, std::string>> component_crumb_of(const domain::Document& document,
                                                                      const std::optional<domain::SceneId>& open,
                                                                      const std::optional<domain::SceneId>& left) {
  if (!left || !open) return std::nullopt;
  const domain::Scene* parent = document.scene(*left);
  const std::optional<domain::SceneId> main = document.scene_main_ref(*open);
  const domain::Scene* shown = document.scene(main.value_or(*open));
  if (parent == nullptr || shown == nullptr) return std::nullopt;
  return std::pair{parent->name(), shown->name()};
}

}  // namespace

std::uint64_t panel_clock_ms_at(std::chrono::steady_clock::time_point now) {
  const std::chrono::steady_clock::time_point start = process_start();
  if (now <= start) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

std::uint64_t panel_clock_ms() { return panel_clock_ms_at(std::chrono::steady_clock::now()); }

PanelController::PanelController(EditorContext& context, PanelRoles parts, PanelControllerHost& host, BandIntentHandler carry_out)
    : context_(context),
      session_(context.session),
      bands_(parts.bands),
      window_(parts.window),
      edits_(parts.edits),
      inspector_(parts.inspector),
      component_drag_(parts.component_drag),
      pickers_(parts.pickers),
      agent_(parts.agent),
      menus_(parts.menus),
      host_(host),
      carry_out_(carry_out) {}

void PanelController::execute_command(protocol::Command command) { edits_.execute_command(std::move(command)); }

void PanelController::route_text_menu_key(const ui::Intent::MenuKey& key) { host_.route_text_menu_key(key); }

std::uint64_t PanelController::context_fingerprint() const { return window::context_fingerprint(session_); }

const std::optional<domain::SceneId>& PanelController::open_scene() const { return session_.open_scene(); }

std::optional<std::size_t> PanelController::open_scene_index() const { return session_.open_scene_index(); }

const domain::Document& PanelController::document() const { return session_.document(); }

void follow_tool_flyouts(ToolFlyouts& flyouts, const Bands& bands) {
  flyouts.shape_open = bands.shape_flyout_open();
  flyouts.move_open = bands.move_flyout_open();
}

// ----------------------------------------------------------------- upkeep

void PanelController::sync() {
  menus_.take_project_picks();
  // A project menu made for another session, document or revision closes;
  // the other floating menus follow their own context in `Bands::sync`.
  if (bands_.project_menu_open() && menus_.project_menu_stale()) bands_.close_floating();
  // A floating band that opened over the thread view closed it.
  if (bands_.take_thread_closed()) agent_.close_thread();
  BandsSource source;
  source.thread_open = agent_.thread_open();
  source.document = &session_.document();
  source.open_scene = session_.open_scene();
  if (const domain::Scene* open = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr) {
    source.outline = session_.outline_stamps().of(*open);
  }
  source.selection = session_.selection();
  source.revision = session_.revision();
  if (session_.package()) {
    const protocol::Event::ProjectIdentity identity = menus_.project_identity();
    source.project_name = bands::band_title(identity.workspace, identity.project);
  }
  source.component_crumb = component_crumb_of(session_.document(), session_.open_scene(), menus_.newest_left_scene());
  source.tool = std::string(window_.tool().word());
  source.dark = window_.dark();
  source.export_section = inspector_.export_section();
  source.prototype_mode = window_.playback().running || bands_.prototype_mode();
  source.panel_fingerprint = panel_fingerprint();
  source.libraries = library_packages_.libraries(session_.document(), session_.revision(),
                                                 bands_.left_panel_tab() == 1 && bands_.left_panel_shown(),
                                                 window_.document_store());
  source.inspector_inputs = [this] { return inspector_.inspector_inputs(); };
  bands_.set_inspector_key(std::get<protocol::Event::PrototypeMode>(inspector_key().value).view);
  bands_.set_flyout_hold(flyout_hold_pending(flyouts_));
  // The panels fill the surface the frame draws on.
  const shell::PhysicalSize size = window_.surface_size();
  source.width = static_cast<float>(size.width / context_.view.scale);
  source.height = static_cast<float>(size.height / context_.view.scale);
  if (bands_.sync(source)) shown_.moved();
  follow_tool_flyouts(flyouts_, bands_);
  // What a blur of the bands answered (a field's edit given up).
  if (std::vector<ui::Intent> pending = bands_.take_pending(); !pending.empty()) {
    apply_intents(std::move(pending));
  }
  agent_.set_thread_keyboard(bands_.thread_holds_keyboard());
  agent_.sync_agent_menus();
}

bool PanelController::open_held_tool_flyouts(std::uint64_t now_ms) {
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

bool PanelController::pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  // A running component drag takes the pointer first.
  if (component_drag_.pointer(event)) return true;
  // A tool button held long enough opens its list before the event lands,
  // timed by when the event happened: a quick click read late behind a
  // long frame stays a click.
  if (open_held_tool_flyouts(panel_clock_ms_at(event.at.value_or(host_.window_now())))) shown_.moved();
  // A press that closes a menu or a list starts no hold, but for one on a
  // tool button, which closes a menu and is the button's all the same.
  const bool on_tool = event.kind == Kind::Press && bands_.tool_zone_at(event.x, event.y).has_value();
  const bool nothing_open = (on_tool || (!bands_.floating_open() && !bands_.project_menu_open())) &&
                            !flyouts_.shape_open && !flyouts_.move_open;
  const bool editing = bands_.inspector().editing;
  Bands::Routed routed = bands_.pointer(event);
  // A press that ended a field's edit and found no control under it may
  // have been aimed at one the edit itself enables ("From selection" once a
  // style has a name): once the panel shows what the edit made, the press
  // is offered again.
  if (event.kind == Kind::Press && routed.consumed && editing && !bands_.inspector().editing &&
      !bands_.inspector().pressed && bands_.inspector_rect().contains(event.x, event.y)) {
    apply_intents(std::exchange(routed.intents, {}));
    sync();
    Bands::Routed again = bands_.pointer(event);
    routed.intents = std::move(again.intents);
    routed.redraw = routed.redraw || again.redraw;
  }
  follow_tool_flyouts(flyouts_, bands_);
  // A press on a tool button that left its list closed (not its chevron)
  // starts the hold that opens the list; its release or a leave ends it.
  if (event.kind == Kind::Press) {
    end_flyout_hold(flyouts_);
    const std::optional<std::string_view> zone =
        nothing_open && routed.consumed && !flyouts_.shape_open && !flyouts_.move_open
            ? bands_.tool_zone_at(event.x, event.y)
            : std::nullopt;
    const std::uint64_t at_ms = panel_clock_ms_at(event.at.value_or(host_.window_now()));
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
      host_.count_panel_press(event.at.value_or(host_.window_now()), base::Vec2{event.x, event.y})) {
    bands_.double_click(event.x, event.y);
  }
  if (!routed.intents.empty()) apply_intents(std::move(routed.intents));
  if (event.kind == ui::PointerEvent::Kind::Press && routed.consumed) component_drag_.start(event);
  if ((routed.consumed && !routed.unchanged) || routed.redraw) shown_.moved();
  return routed.consumed;
}

bool PanelController::key(const ui::KeyEvent& event) {
  if (component_drag_.state()) {
    // Escape cancels a component drag; every other key is dropped.
    if (event.key == ui::KeyName::Escape) (void)component_drag_.pointer(ui::PointerEvent::cancel());
    return true;
  }
  // Undo and redo stay the document's while an inspector control that is
  // no text field has the focus; a field being edited keeps its own.
  if (bands_.inspector_focused_without_text() && event.key == ui::KeyName::Typed &&
      (event.text == "z" || event.text == "Z") && (event.modifiers.command || event.modifiers.control)) {
    execute_command(event.modifiers.shift ? protocol::Command{protocol::Command::HistoryRedo{}}
                                          : protocol::Command{protocol::Command::HistoryUndo{}});
    sync();
    shown_.moved();
    return true;
  }
  const bool held = flyout_hold_pending(flyouts_);
  Bands::Routed routed = bands_.key(event);
  // The bands let go of a tool button's hold (Escape): its list stays shut.
  if (held && !bands_.flyout_hold()) end_flyout_hold(flyouts_);
  follow_tool_flyouts(flyouts_, bands_);
  if (!routed.intents.empty()) apply_intents(std::move(routed.intents));
  if (routed.consumed) shown_.moved();
  return routed.consumed;
}

// ---------------------------------------------------------------- intents

void PanelController::apply_intents(std::vector<ui::Intent> intents) {
  if (window_.welcome_up()) {
    // A text menu open over the welcome or onboarding screen still sends
    // its row's key to the field it opened on.
    std::vector<ui::Intent> screen;
    for (ui::Intent& intent : intents) {
      if (const auto* key = intent.get_if<ui::Intent::MenuKey>()) {
        host_.route_text_menu_key(*key);
      } else {
        screen.push_back(std::move(intent));
      }
    }
    host_.welcome_intents(std::move(screen));
    return;
  }
  // One handler a kind (bands/band_intents.cpp), in the panels' order.
  for (ui::Intent& intent : intents) {
    if (!carry_out_(*this, intent)) {
      ++band_intents_left_;
      spdlog::debug("panel intent not carried out in this build index={}", intent.kind.index());
    }
  }
  // An intent may have moved the selection or the open scene from under
  // the colour picker.
  pickers_.sync_colour_picker();
  shown_.moved();
}

// ---------------------------------------------------------------- keys

bool PanelController::holds_keyboard() const { return bands_.holds_keyboard(); }

void PanelController::close_floating() {
  if (bands_.close_floating()) shown_.moved();
}

// ------------------------------------------------------ context events

namespace {

// The project id, the revision and the open scene, as every view key of
// the panels starts.
std::vector<std::uint8_t> panel_view_bytes(const DocumentSession& session) {
  std::vector<std::uint8_t> bytes;
  feed(bytes, session.project_id().bytes);
  feed_u64(bytes, session.revision());
  feed_u64(bytes, session.open_scene() ? 1 : 0);
  if (session.open_scene()) feed(bytes, session.open_scene()->bytes());
  return bytes;
}

}  // namespace

std::uint64_t context_fingerprint(const DocumentSession& session) {
  std::vector<std::uint8_t> bytes = panel_view_bytes(session);
  for (const domain::NodeId& id : session.selection()) feed(bytes, id.bytes());
  return base::siphash13(0, 0, bytes);
}

std::uint64_t PanelController::panel_fingerprint() const {
  std::vector<std::uint8_t> bytes = panel_view_bytes(session_);
  feed_u64(bytes, bands_.left_panel_tab());
  feed(bytes, bands_.left_panel_search());
  // The search text ends with a byte no UTF-8 text holds.
  bytes.push_back(255);
  for (const domain::NodeId& id : edits_.collapsed_layers()) feed(bytes, id.bytes());
  for (const domain::NodeId& id : session_.selection()) feed(bytes, id.bytes());
  bytes.push_back(window_.dark() ? 1 : 0);
  return base::siphash13(0, 0, bytes);
}

protocol::Event PanelController::inspector_key() const {
  std::vector<std::uint8_t> bytes = panel_view_bytes(session_);
  const Playback& playback = window_.playback();
  feed(bytes, playback.runtime.version().session.bytes);
  bytes.push_back(playback.running ? 1 : 0);
  protocol::Event::PrototypeMode key;
  key.view = base::siphash13(0, 0, bytes);
  // No open scene travels as the all-ones index (−1 as a signed value).
  key.index = open_scene_index().value_or(static_cast<std::uint64_t>(-1));
  key.running = playback.running;
  return protocol::Event{key};
}

}  // namespace florn::renderer::window
