#pragma once
// `PanelController`: the host of the docked panels and their floating menus. Each
// frame it brings the bands up to date with the document, the selection,
// the tool, the theme and the surface; it offers them the pointer and the
// keys first, keeps the top bar's held tool buttons and the recent device
// models, and carries out the intents the bands hand back through one table
// (bands/band_intents.hpp, handlers in bands/band_intent_handlers.hpp) the
// window hands it.
// What only the window can do it asks of its `PanelControllerHost`.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "base/math/vec2.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/ids.hpp"
#include "editor/bands/library_packages.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/context/mutation_error.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"
#include "shell/shell.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"

namespace florn::domain {
class Document;
}

namespace florn::domain::command {
class Command;
}

namespace florn::renderer::window {

class AgentPanelActions;
class PanelController;
class Bands;
class ComponentDrag;
class InspectorPickers;
class InspectorRows;
class MenuActions;
class PanelEdits;
class PanelWindow;
struct BandIntents;

// Milliseconds since the process-wide start instant (set on first use); 0
// when the clock went backwards. The panels' clock.
std::uint64_t panel_clock_ms();
std::uint64_t panel_clock_ms_at(std::chrono::steady_clock::time_point now);

// How long a press on a top-bar tool button is held before its flyout opens.
inline constexpr std::uint64_t kFlyoutHoldMs = 400;

// A press held on a top-bar tool button: when it began (panel clock).
struct FlyoutHold {
  std::optional<std::uint64_t> shape_started_ms;
  std::optional<std::uint64_t> move_started_ms;
};

struct ToolFlyouts {
  FlyoutHold hold;
  // Which flyout the hold opens.
  bool shape_armed = false;
  bool move_armed = false;
  // The lists as the bands show them.
  bool shape_open = false;
  bool move_open = false;
};

// The desk's flyout state as the bands left it (a row chosen, a press
// outside, Escape).
void follow_tool_flyouts(ToolFlyouts& flyouts, const Bands& bands);

// Carries one of the panels' intents out through the desk; false when this
// build cannot (the desk counts those). The window hands the desk its table
// (bands/band_intents.hpp).
using BandIntentHandler = bool (*)(PanelController& desk, const ui::Intent& intent);

// 64-bit fingerprint of the project id, the revision, the open scene and
// the selected node ids; stamped on the omnibar context rows.
[[nodiscard]] std::uint64_t context_fingerprint(const DocumentSession& session);

// What `PanelController` asks of the window, which answers the last three from
// the widget input and the welcome flow.
class PanelControllerHost {
 public:
  [[nodiscard]] virtual std::chrono::steady_clock::time_point window_now() const = 0;
  // A primary press at `at`, at `position`, counted towards a double
  // press; whether it is the second of one.
  virtual bool count_panel_press(std::chrono::steady_clock::time_point at, base::Vec2 position) = 0;
  // A text menu's row key goes to the field the menu opened on.
  virtual void route_text_menu_key(const ui::Intent::MenuKey& key) = 0;
  // The welcome band's intents, while the welcome screen is up.
  virtual void welcome_intents(std::vector<ui::Intent> intents) = 0;

 protected:
  ~PanelControllerHost() = default;
};

// What `PanelController` works with besides the context and its host, each
// by the role it plays for the desk.
struct PanelRoles {
  Bands& bands;
  // The window around the panels: its surface, palette, tool, screens and
  // toast.
  PanelWindow& window;
  // What the intents change of the document.
  PanelEdits& edits;
  // The inspector's rows and its export section.
  InspectorRows& inspector;
  ComponentDrag& component_drag;
  // What an inspector row opens over the canvas.
  InspectorPickers& pickers;
  // What the agent panel's intents do to the agent.
  AgentPanelActions& agent;
  // What the top bar and the menus show and do.
  MenuActions& menus;
};

class PanelController final : public PanelRequests {
 public:
  // Each of the panels' intents is carried out by `carry_out`.
  PanelController(EditorContext& context, PanelRoles parts, PanelControllerHost& host, BandIntentHandler carry_out);
  PanelController(const PanelController&) = delete;
  PanelController& operator=(const PanelController&) = delete;

  // Per-frame upkeep: the panels follow the document, the selection, the
  // tool, the theme and the window size (rebuilt only when those changed).
  void sync() override;
  // Carries out the panels' intents in order; while the welcome screen is
  // up they are its band's and go to the welcome flow. Intents
  // this build cannot carry out yet are logged at debug level and counted.
  void apply_intents(std::vector<ui::Intent> intents) override;
  // A pointer event (window points) or key offered to the panels and their
  // floating menu; true when a panel took it. The general input handler
  // calls these before the canvas gets the event.
  bool pointer(const ui::PointerEvent& event) override;
  bool key(const ui::KeyEvent& event) override;
  // Opens the flyouts a press held on their tool button for `now_ms`
  // (panel clock) arms, ending the hold; whether one opened.
  bool open_held_tool_flyouts(std::uint64_t now_ms);
  // Closes the floating band and asks for a redraw when one was open.
  void close_floating() override;
  // Whether a panel's field, menu or focused control has the keyboard.
  [[nodiscard]] bool holds_keyboard() const override;

  // 64-bit fingerprint of what the inspector and the left panel are built
  // from: the project id, the revision, the open scene, the left panel's
  // tab and component search, the collapsed layer rows, the selected node
  // ids and whether the palette is dark. The panels are rebuilt when it
  // moves; a component drag places its instance only under the one it
  // started with.
  [[nodiscard]] std::uint64_t panel_fingerprint() const override;
  [[nodiscard]] std::uint64_t context_fingerprint() const override;
  // Moved whenever what the panels show changed: an intent carried out, a
  // pointer or key event a band took and changed with, the bands synced to
  // new fingerprints, a floating band closed, a tool's list opened.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }
  // The inspector's view key: the project, revision, open scene and the
  // playback's session and state, as the Prototype mode event carries it.
  [[nodiscard]] protocol::Event inspector_key() const override;

  // The held tool buttons and the flyouts they open, as the last press,
  // key or idle pass left them.
  [[nodiscard]] const ToolFlyouts& tool_flyouts() const { return flyouts_; }
  // The device models of the last successful device choices, newest first,
  // at most eight, each once; the device picker lists them first.
  [[nodiscard]] const std::vector<std::string>& recent_device_models() const { return recent_devices_; }
  // How many panel intents were left undone.
  [[nodiscard]] std::uint64_t intents_left() const { return band_intents_left_; }

  // The edit that changes effect `effect` of every selected node: kinds 0 to
  // 3 make it that kind, 4 sets a shadow's colour to `colour`. None unless
  // every selected node has the effect (and, for a colour, it is a shadow).
  [[nodiscard]] std::optional<protocol::Edit> effect_row_edit(std::uint64_t effect, std::uint8_t edit,
                                                              std::optional<domain::Rgba> colour) const override;

 private:
  friend struct BandIntents;

  // What the intent handlers reach through the desk.
  void execute_command(protocol::Command command);
  void route_text_menu_key(const ui::Intent::MenuKey& key);
  void close_floating_widgets() { close_floating(); }
  [[nodiscard]] const std::optional<domain::SceneId>& open_scene() const;
  [[nodiscard]] std::optional<std::size_t> open_scene_index() const;
  [[nodiscard]] const domain::Document& document() const;

  EditorContext& context_;
  DocumentSession& session_;
  Bands& bands_;
  PanelWindow& window_;
  PanelEdits& edits_;
  InspectorRows& inspector_;
  ComponentDrag& component_drag_;
  InspectorPickers& pickers_;
  AgentPanelActions& agent_;
  MenuActions& menus_;
  PanelControllerHost& host_;
  BandIntentHandler carry_out_;
  ShownStamp shown_;

  ToolFlyouts flyouts_;
  LibraryPackages library_packages_;
  std::vector<std::string> recent_devices_;
  std::uint64_t band_intents_left_ = 0;
};

}  // namespace florn::renderer::window
