#pragma once
// `Bands`: the editor window's panels — the top bar, the left panel and the
// inspector — and the floating menu band that opens over them. The host
// builds each panel's model from the document and the selection
// (`sync`, only when what it reads changed: the panels compare their models
// themselves), lays the panels out at their places in the window, hands
// their chrome scenes to the frame (`draw_recorded`) and turns pointer and
// key input over them into `Intent` lists. It never changes the document:
// the window carries the intents out.
//
// Places, in window points: the top bar across the top, at most 48 high;
// the left panel under it along the left edge and the inspector along the
// right edge, each at most 280 wide. A narrow window squeezes the
// inspector first: it takes what is left of the width past 280 points,
// whether the left panel shows or not. Floating menus (the floating band
// and the project menu) open beside their anchor inside the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/panels/agent_ui.hpp"
#include "editor/panels/node_inspector_model.hpp"
#include "protocol/capture/capture_report.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "ui/band/band.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/band/shape_flyout.hpp"
#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/thread/thread.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/menu.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::ui {
class Comments;
}

namespace florn::renderer::window {

class AgentMenus;
enum class AgentMenu : std::uint8_t;
struct AgentMenuPlaces;

// The open comment popover as the panels' tooltip search reads it: the
// comments widget and where its popover is placed (window points).
struct CommentPopover {
  const ui::Comments* widget = nullptr;
  ui::Rect place;
};

// The renderer's built-in line icons as the panels' icon source.
class BandIcons final : public ui::Resources {
 public:
  [[nodiscard]] std::optional<domain::Path> icon(std::string_view name) const override;
};

// The inspector's export section as the window keeps it.
struct BandExportSection {
  std::vector<domain::ExportSetting> settings;
  std::vector<std::string> destinations;
  std::uint64_t destination = 0;
  std::string path;
  bool replace = false;
  std::string status;
  bool operator==(const BandExportSection&) const = default;
};

// What the panels show of the editor, read once per sync.
// An attached library file's package as the Components tab lists it: the
// library's name and the document the package holds (one read shared while
// the package is unchanged, so equal sources hold the same document).
struct AttachedLibrary {
  std::string name;
  std::shared_ptr<const domain::Document> document;
  bool operator==(const AttachedLibrary&) const = default;
};

struct BandsSource {
  const domain::Document* document = nullptr;
  std::optional<domain::SceneId> open_scene;
  std::span<const domain::NodeId> selection;
  std::uint64_t revision = 0;
  std::string project_name;  // empty shows "Untitled"
  // While a scene instance is entered: the name of the scene left and of
  // the component shown, which the top bar's breadcrumb pairs.
  std::optional<std::pair<std::string, std::string>> component_crumb;
  std::string tool;          // the tool's wire word
  bool dark = false;
  bool prototype_mode = false;
  // The window's size in points.
  float width = 0.0F;
  float height = 0.0F;
  // None hides the export section's node rows.
  std::optional<BandExportSection> export_section;
  // The thread view's open flag: the conversation band shows and takes
  // input only while it is set.
  bool thread_open = false;
  // What the window derives for the inspector's model; called only while
  // the model is rebuilt for a selection. It reads nothing beyond the
  // document, the open scene and the selection, so the sync's key covers it.
  std::function<InspectorWindowInputs()> inspector_inputs;
  // The open scene's outline key (`OutlineStamps::of`); none takes its node
  // stamp. The layer rows are read again only when it changes.
  std::optional<std::uint64_t> outline;
  // `PanelController::panel_fingerprint`: the inspector and the left panel
  // are built again, and an open floating menu closes, when it moves.
  std::uint64_t panel_fingerprint = 0;
  // The attached library files read, in the document's library order: the
  // Components tab lists their components after the document's own.
  std::vector<AttachedLibrary> libraries;
};

// Which panel an input went to.
enum class BandSlot : std::uint8_t { TopBar, LeftPanel, Inspector, Floating };

// The docked panels' sizes for a window of `width` × `height` points (each
// taken as at least 0): the top bar's height, the left panel's width (0
// while hidden) and the inspector's width.
struct BandGeometry {
  float top_bar = 0.0F;
  float left = 0.0F;
  float inspector = 0.0F;
};
[[nodiscard]] BandGeometry band_geometry(float width, float height, bool left_panel_shown);

// Where a floating menu of natural size `width` × `height` shows beside
// `anchor` in a `window_width` × `window_height` window: below the anchor's
// left edge, moved to the other side on an axis where it would leave the
// window (above the anchor, or ending at its left edge), its size limited
// to the window and its origin clamped into it.
[[nodiscard]] ui::Rect place_floating(const ui::Rect& anchor, float width, float height, float window_width,
                                      float window_height);

// The conversation band's view of the window's turns: approval states from
// their words ("pending", "allow", "deny", "always", "timed_out"; any other
// word reads as denied) and the turn status as its outcome.
[[nodiscard]] std::vector<ui::thread::ThreadTurn> thread_turns_of(std::span<const AgentTurnRecord> turns);

class Bands {
 public:
  static constexpr float kTopBarHeight = 48.0F;
  static constexpr float kDesignHeight = 1050.0F;
  static constexpr float kPanelWidth = 280.0F;
  static constexpr float kMenuWidth = 208.0F;
  static constexpr float kMenuRowHeight = 28.0F;
  static constexpr float kMenuPadding = 8.0F;
  // The conversation band: at most this wide, this far in from the panels,
  // its bottom this far above the window's (over the omnibar strip).
  static constexpr float kThreadWidth = 480.0F;
  static constexpr float kThreadInset = 16.0F;
  static constexpr float kThreadAboveBottom = 74.0F;

  // The panels in their initial state: nothing built until the first sync.
  Bands();
  ~Bands();
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  // Rebuilds and lays out what changed since the last sync; true when a
  // panel was rebuilt or moved.
  bool sync(const BandsSource& source);

  // The three panels' chrome scenes at their places (window points), and
  // their regions "top-bar", "left-panel" and "inspector" recorded into
  // `report` in physical pixels (`scale` the display scale); last, a
  // started component drag's ghost under the pointer (no region of its own).
  [[nodiscard]] std::vector<BandView> draw_recorded(protocol::CaptureReport& report, float scale) const;
  // The open floating band drawn in `view` (with its region recorded), or
  // nothing when none is open.
  [[nodiscard]] std::optional<selection::Overlay> floating_overlay_recorded(protocol::CaptureReport& report,
                                                                            const camera::Camera2d& view,
                                                                            float scale) const;

  // Whether a panel (or the open floating band) lies under the point;
  // anywhere while a menu, flyout, flyout hold or the conversation is open
  // or the bands hold or captured the pointer.
  [[nodiscard]] bool covers(float x, float y) const;
  // The panel control under the point that has something to say, as a
  // tooltip target in window points; none elsewhere.
  [[nodiscard]] std::optional<ui::Target> hovered_control(float x, float y) const;
  // The tooltip of the control under the point (window points): a label
  // cut short or overflowing its fixed box shows its full text, a button
  // without visible text its name; the smallest such control wins. An open
  // floating band answers alone; none elsewhere (bands/tooltip_target.cpp).
  [[nodiscard]] std::optional<ui::Target> tooltip_target(float x, float y) const;
  // Installs the read of the comment popover: none while none shows.
  void set_comment_popover(std::function<std::optional<CommentPopover>()> read) { comment_popover_ = std::move(read); }

  // Opens `rows` as a floating menu beside `anchor` (window points), kept
  // inside the window; picking a row gives its intent. 208 points wide, 28
  // a row and 8 more; an open project menu closes first.
  void open_floating(std::vector<ui::MenuItem> rows, const ui::Rect& anchor);
  // Closes the floating menus (the floating band and the project menu);
  // true when one was open.
  // Opens `rows` as a floating menu exactly at `rect` (window points), as
  // the caller placed it (the canvas context menu).
  void open_floating_at(std::vector<ui::MenuItem> rows, const ui::Rect& rect);
  // Opens a text field's Cut, Copy and Paste menu exactly at `rect`: a
  // press on its rows leaves the field that holds the keyboard editing, so
  // the row's key reaches it (`text_menu_key`).
  void open_text_menu(std::vector<ui::MenuItem> rows, const ui::Rect& rect);
  // The layer row under the point (window points) of the left panel's
  // model, on the row itself or its eye, lock or disclosure; none elsewhere.
  [[nodiscard]] std::optional<std::size_t> context_row_at(float x, float y) const;
  // The second press of a double click at the point (window points): on a
  // layer row's name, or anywhere on the row, the row takes the keyboard
  // focus and its rename begins; on the text being edited in a layer name,
  // the component search, an inspector field or the floating band, the word
  // under the point is selected; nothing elsewhere.
  void double_click(float x, float y);
  // Closes the floating band; true when one was open.
  bool close_floating();
  [[nodiscard]] bool floating_open() const { return floating_rect_.has_value(); }
  // Opens a prototype popup in the floating band beside `anchor`, at its
  // kind's size (device picker 320 × 600, scroll position 280 × 152,
  // transition 248 × 176) limited to the window; answers its rectangle.
  ui::Rect open_prototype_popup(ui::PrototypePopup popup, const ui::Rect& anchor);
  [[nodiscard]] const std::optional<ui::Rect>& floating_rect() const { return floating_rect_; }

  // Opens the project menu under the top bar's breadcrumb (its left edge,
  // 52 points down), in place of any floating menu.
  void open_project_menu(ui::top_bar::ProjectMenuModel model);
  [[nodiscard]] bool project_menu_open() const { return project_menu_rect_.has_value(); }
  [[nodiscard]] const std::optional<ui::Rect>& project_menu_rect() const { return project_menu_rect_; }
  [[nodiscard]] const ui::top_bar::ProjectMenu& project_menu() const { return project_menu_; }

  // A component tile dragged out of the left panel: a copy of the tile's
  // nodes, drawn 116 × 72 points with its corner at the pointer less the
  // grab offset once the drag has started (`draw_recorded`). The window's
  // component drag keeps it up to date and drops it when the drag ends.
  struct ComponentGhost {
    domain::Scene preview;
    base::Vec2 pointer;
    base::Vec2 grab;
    bool started = false;
  };
  static constexpr float kGhostWidth = 116.0F;
  static constexpr float kGhostHeight = 72.0F;
  void set_component_ghost(std::optional<ComponentGhost> ghost) {
    component_ghost_ = std::move(ghost);
    shown_.moved();
  }
  // The ghost follows the pointer at `pointer` from now on; no ghost, no change.
  void move_component_ghost(base::Vec2 pointer) {
    if (!component_ghost_) return;
    component_ghost_->pointer = pointer;
    component_ghost_->started = true;
    shown_.moved();
  }
  [[nodiscard]] const std::optional<ComponentGhost>& component_ghost() const { return component_ghost_; }

  // Shows or hides the left panel; hiding it lets go of the pointer.
  void toggle_left_panel();
  [[nodiscard]] bool left_panel_shown() const { return left_shown_; }
  // The left panel's active tab (0 layers, 1 components, 2 libraries) and
  // the Components tab's search text.
  [[nodiscard]] std::uint8_t left_panel_tab() const { return left_tab_; }
  [[nodiscard]] const std::string& left_panel_search() const { return left_search_; }
  [[nodiscard]] const std::string& style_name() const { return style_name_; }

  // A pointer event in window points. A press goes to the band under it
  // (and closes an open floating band when it lands elsewhere); moves and
  // the release follow the band that took the press. Answers the intents
  // and whether a band took the event.
  struct Routed {
    std::vector<ui::Intent> intents;
    bool consumed = false;
    // A panel's look changed though the event goes on to the canvas.
    bool redraw = false;
    // Taken, and nothing the panels show moved: a wheel over the inspector
    // whose column is already at the end it turns towards.
    bool unchanged = false;
  };
  [[nodiscard]] Routed pointer(const ui::PointerEvent& event);
  // A key for the band that holds the keyboard; not consumed when none does.
  // Tab and Shift+Tab always come here: they move the keyboard focus along
  // the top bar, the left panel, the inspector and the omnibar's context
  // row while it shows, and from the last stop of one band to the next
  // (bands_keys.cpp). A one-letter tool key
  // typed on a focused tool button of the top bar chooses that tool.
  [[nodiscard]] Routed key(const ui::KeyEvent& event);
  // Whether a band menu or text field holds the keyboard, or a band's
  // control has the focus (from a press or Tab). A control a press
  // focused lets Ctrl, Super and Alt chords go by to the canvas (`key`
  // leaves them unconsumed).
  [[nodiscard]] bool holds_keyboard() const;
  // Whether the keyboard is held by more than a focused control: a text
  // edit, a menu, a flyout, a drag or an agent surface.
  [[nodiscard]] bool keyboard_taken() const;
  // Takes the keyboard focus and any text edit from every band and closes
  // the floating menus; what the bands answer waits in `take_pending`.
  void blur();
  // The intents made outside an input call (by `blur`), oldest first; none
  // are kept afterwards.
  [[nodiscard]] std::vector<ui::Intent> take_pending() { return std::exchange(pending_, {}); }
  // Whether the inspector has the keyboard focus on a control while no
  // text of it is being edited.
  [[nodiscard]] bool inspector_focused_without_text() const;
  // The top bar's tool button whose hot zone (36 × 28 points at the
  // button's corner) holds the point, or whose open flyout's list (with the
  // gap between it and the button) does: "select" or "rectangle"; none
  // elsewhere.
  [[nodiscard]] std::optional<std::string_view> tool_zone_at(float x, float y) const;
  // Shows on the top bar's chevrons whether the tool flyouts are open.
  void show_tool_flyouts(bool select_open, bool rectangle_open);
  // The tool flyouts below the select button (Move, Scale) and the
  // rectangle button (the shapes). The window opens one once the pointer
  // has rested on its button (`tool` "select" or "rectangle"); an open one
  // takes the pointer and the keys first, and closes when a row is chosen,
  // on a press outside it, on Escape and with the floating menus.
  void open_tool_flyout(std::string_view tool);
  // Opens the tool's list at the end of a press held on its button; whether
  // it opened.
  bool open_held_tool_flyout(std::string_view tool);
  void close_tool_flyouts();
  [[nodiscard]] bool move_flyout_open() const { return move_flyout_.open; }
  [[nodiscard]] bool shape_flyout_open() const { return shape_flyout_.open; }
  // The open flyout's list in window points; none while both are closed.
  [[nodiscard]] std::optional<ui::Rect> tool_flyout_rect() const;
  // Whether the pointer rests on a tool button whose flyout opens once the
  // hover has lasted long enough (the window keeps the hover's clock);
  // while it does, the bands cover the whole window.
  void set_flyout_hold(bool pending) { flyout_hold_ = pending; }
  [[nodiscard]] bool flyout_hold() const { return flyout_hold_; }
  // Whether a band took a press whose release is still to come.
  [[nodiscard]] bool holds_pointer() const { return pointer_holder_.has_value(); }
  // Whether a press closed a floating menu and the rest of its gesture, up
  // to the release, goes nowhere.
  [[nodiscard]] bool pointer_captured() const { return captured_; }
  // Gives the keyboard back: commits an open field edit.
  [[nodiscard]] std::vector<ui::Intent> release_keyboard();

  // The top bar's Design/Prototype switch as last chosen: the inspector
  // shows only its prototype section while it is on (or while a prototype
  // plays, which the window adds).
  void set_prototype_mode(bool on) { prototype_mode_ = on; }
  [[nodiscard]] bool prototype_mode() const { return prototype_mode_; }
  // The inspector's view key (its fingerprint) as of the last sync: an
  // intent made from the inspector under another key is stale.
  void set_inspector_key(std::uint64_t key) { inspector_key_ = key; }
  [[nodiscard]] std::uint64_t inspector_key() const { return inspector_key_; }
  // The inspector's proportional-scale toggle as last set; the size rows
  // show it.
  void set_proportional(bool on) { proportional_ = on; }
  [[nodiscard]] bool proportional() const { return proportional_; }
  // The text fields' clipboard (none: copies go nowhere, pastes insert
  // nothing); what the fields hold stays.
  void set_clipboard(const std::shared_ptr<const application::clipboard::Clipboard>& clipboard);
  // For a secondary press at the point (window points): the inspector's
  // stacked-row menu there (paints, effects, strokes); none elsewhere.
  [[nodiscard]] std::optional<ui::Intent> inspector_stack_context(float x, float y) const;
  // For a secondary press at the point (window points): none when no text
  // field of the inspector (of the left panel: the field being edited) lies
  // there; else that field edits and holds the keyboard, and the answer is
  // whether its text has a selection to cut or copy.
  [[nodiscard]] std::optional<bool> inspector_text_context(float x, float y);
  [[nodiscard]] std::optional<bool> left_panel_text_context(float x, float y);
  // A text menu row's key for the inspector's or the left panel's field
  // (other slots take nothing); the intents that band answers.
  [[nodiscard]] std::vector<ui::Intent> text_menu_key(BandSlot slot, const ui::KeyEvent& event);

  // Intents the host keeps for itself (the left panel's tab and search);
  // true when `intent` was one.
  bool take_host_intent(const ui::Intent& intent);

  // Places in window points for the current window size.
  [[nodiscard]] ui::Rect top_bar_rect() const;
  [[nodiscard]] ui::Rect left_panel_rect() const;
  [[nodiscard]] ui::Rect inspector_rect() const;

  [[nodiscard]] const ui::Band& top_bar() const { return top_bar_; }
  [[nodiscard]] const ui::Band& inspector() const { return inspector_; }
  [[nodiscard]] const ui::left_panel::LeftPanel& left_panel() const { return left_; }
  [[nodiscard]] const ui::Band& floating() const { return floating_; }
  [[nodiscard]] const ui::left_panel::LeftPanelModel* left_panel_model() const {
    return left_model_ ? &*left_model_ : nullptr;
  }
  // How many times the panels' models were built from the document.
  [[nodiscard]] std::uint64_t model_builds() const { return model_builds_; }
  // How many times the left panel's layer rows were read from the scene.
  [[nodiscard]] std::uint64_t layer_row_builds() const { return layer_row_builds_; }
  // The inspector rebuilds timed so far (each with its layout, the figure
  // the median report is made of) and the last one's microseconds.
  [[nodiscard]] std::uint64_t inspector_rebuilds() const { return inspector_rebuilds_; }
  [[nodiscard]] double last_inspector_rebuild_us() const { return last_inspector_rebuild_us_; }

  // The conversation band and its place in window points: 8 above the
  // omnibar's prompt field and as wide (bands_host.cpp); empty while the
  // view is closed.
  [[nodiscard]] const ui::thread::Thread& thread() const { return thread_; }
  [[nodiscard]] ui::Rect thread_rect() const;
  // Whether a floating band opened over the thread view since the last
  // call, which closes the view: the window clears its flag.
  [[nodiscard]] bool take_thread_closed() { return std::exchange(thread_closed_, false); }
  // Whether the conversation band holds the keyboard (after a press in it).
  [[nodiscard]] bool thread_holds_keyboard() const { return thread_.open() && thread_keys_; }

  // The agent's bands' state: model list, turn list and prompt choices.
  [[nodiscard]] const AgentUi& agent_ui() const { return agent_ui_; }
  // The model list and the menu's rows, the conversation band's turns (only
  // the entries that differ copied) and the skill rows, as `AgentState`
  // reads them.
  void show_agent_models(std::vector<protocol::AgentModel> models) { agent_ui_.models = std::move(models); }
  void show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) { agent_ui_.menu.rows = std::move(rows); }
  void show_agent_turns(std::vector<AgentTurnRecord> turns) { agent_ui_.turns = std::move(turns); }
  void sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) { sync_turns(agent_ui_.turns, turns); }
  void show_agent_skills(std::vector<protocol::AgentSkill> skills) { agent_ui_.skills = std::move(skills); }
  // The prompt's choices: the skill, the context nodes taken out of it (all
  // of them back, with the skill dropped, once it is sent), the parallel
  // runs' count and layout, each run's model row and the menu's effort.
  void choose_agent_skill(ChosenSkill skill) { agent_ui_.selected_skill = std::move(skill); }
  void drop_agent_skill() { agent_ui_.selected_skill.reset(); }
  void remove_context_node(domain::NodeId node) { agent_ui_.removed_context.insert(node); }
  void reset_prompt_choices() {
    agent_ui_.context_dismissed = false;
    agent_ui_.removed_context.clear();
    agent_ui_.selected_skill.reset();
  }
  void set_parallel_count(std::uint32_t count) { agent_ui_.menu.parallel_count = count; }
  void set_parallel_mode(ui::model_menu::ParallelMode mode) { agent_ui_.menu.parallel_mode = mode; }
  void set_run_model(std::size_t slot, std::size_t row) { agent_ui_.menu.agent_models[slot] = row; }
  void set_menu_effort(ui::model_menu::Effort effort) { agent_ui_.menu.effort = effort; }
  // Whether the comments panel and the comment pins show.
  void show_comment_surfaces(bool panel, bool pins) {
    agent_ui_.comments_panel = panel;
    agent_ui_.comment_pins = pins;
  }
  // The agent's floating menus over the omnibar (panels/agent_menus.hpp):
  // drawn over everything, given the pointer and the keys while open.
  [[nodiscard]] const AgentMenus& agent_menus() const { return *agent_menus_; }
  // Opens `menu` in place of the others; it shows from the next sync.
  void open_agent_menu(AgentMenu menu);
  // Closes every agent menu; true when one was open.
  bool close_agent_menus();
  // Records the window's document for the menus: another document than
  // at the last call closes them and drops the skill chosen for the prompt.
  void follow_agent_document(const base::Uuid& document);
  // Places the context row and the open menu for this frame (the model
  // menu shows the menu's rows and choices kept here).
  void sync_agent_menus(const AgentMenuPlaces& places);
  // Moved by the operations that open, close or move what floats over the
  // panels (the floating band, the text and project menus, the tools'
  // lists, a component tile's ghost) and by the left panel shown or hidden.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  // One inspector rebuild and its layout took `micros`; every hundredth
  // sample reports the median and starts the list again.
  void note_inspector_rebuild(double micros);

  AgentUi agent_ui_;
  struct SyncKey {
    std::uint64_t panel_fingerprint = 0;
    const domain::Document* document = nullptr;
    std::optional<domain::SceneId> open_scene;
    std::vector<domain::NodeId> selection;
    std::uint64_t revision = 0;
    std::string project_name;
    std::string tool;
    bool dark = false;
    bool prototype_mode = false;
    std::uint8_t tab = 0;
    std::string search;
    std::string style_name;
    std::optional<BandExportSection> export_section;
    bool proportional = false;
    std::optional<std::pair<std::string, std::string>> component_crumb;
    std::vector<AttachedLibrary> libraries;
    bool operator==(const SyncKey&) const = default;
  };
  [[nodiscard]] std::optional<BandSlot> slot_at(float x, float y) const;
  [[nodiscard]] ui::Rect slot_rect(BandSlot slot) const;
  std::vector<ui::Intent> send_pointer(BandSlot slot, const ui::PointerEvent& event);
  // The caret of the text the band at `slot` is editing moved to the point
  // (band points), `extend` keeping the selection's anchor and `word`
  // choosing the word there; false when the point is off that text.
  bool place_caret(BandSlot slot, float x, float y, bool extend, bool word, domain::layout::Measure& measure);
  void lay_out(BandSlot slot, domain::layout::Measure& measure);
  void lay_out_floating();
  void place_project_menu();
  [[nodiscard]] Routed project_menu_pointer(const ui::PointerEvent& event);
  // The conversation band's share of a pointer event; none when the event
  // goes on to the other bands.
  [[nodiscard]] std::optional<Routed> thread_pointer(const ui::PointerEvent& event);
  // An open tool flyout's share of a pointer event; none when the event
  // goes on to the bands.
  [[nodiscard]] std::optional<Routed> flyout_pointer(const ui::PointerEvent& event);
  // A press that opens a closed tool flyout from its button (the chevron,
  // or the option key), consumed; none for any other press.
  [[nodiscard]] std::optional<Routed> chevron_press(const ui::PointerEvent& event);
  void rebuild_tool_flyouts();
  // Key routing steps (bands_keys.cpp).
  [[nodiscard]] std::optional<Routed> docked_key(const ui::KeyEvent& event);
  std::vector<ui::Intent> top_bar_key(const ui::KeyEvent& event);
  std::vector<ui::Intent> inspector_key(const ui::KeyEvent& event);
  std::vector<ui::Intent> left_panel_key(const ui::KeyEvent& event);
  [[nodiscard]] bool left_panel_active() const;
  // Records which docked band now holds the keyboard focus.
  void follow_keyboard();
  [[nodiscard]] bool left_panel_present() const { return left_shown_ && left_model_.has_value(); }
  // Rebuilds and lays out the conversation band; true when it changed.
  bool sync_thread(bool open, bool dark);
  [[nodiscard]] float thread_rect_width() const;
  // Closes the thread view for a floating band that opens over it.
  void close_thread_for_floating();

  BandIcons icons_;
  std::unique_ptr<AgentMenus> agent_menus_;
  std::function<std::optional<CommentPopover>()> comment_popover_;
  ui::Band top_bar_{ui::BandKind::TopBar};
  ui::Band inspector_{ui::BandKind::Inspector};
  ui::Band floating_{ui::BandKind::Floating};
  // Until the first sync sets the window's own: the design height less the
  // top bar.
  ui::left_panel::LeftPanel left_{kDesignHeight - kTopBarHeight};
  widgets::input::BandTextEditing inspector_text_{nullptr};
  widgets::input::BandTextEditing floating_text_{nullptr};
  // The left panel's session, owned by it.
  widgets::input::BandTextEditing* left_text_ = nullptr;
  // The open floating band is a text menu: pressing it keeps the keyboard
  // where it is.
  bool floating_keeps_keyboard_ = false;
  std::optional<SyncKey> synced_;
  // The shape last chosen for the shape tool (0 rectangle … 4 line): what
  // the top bar's shape button shows and the shape flyout marks.
  std::uint8_t chosen_shape_ = 0;
  std::optional<ui::left_panel::LeftPanelModel> left_model_;
  // What `left_model_`'s layer rows were read from: the open scene's id,
  // root and outline key.
  struct RowsSource {
    domain::SceneId scene;
    domain::NodeId root;
    std::uint64_t outline = 0;
    friend bool operator==(const RowsSource&, const RowsSource&) = default;
  };
  std::optional<RowsSource> rows_source_;
  std::uint64_t layer_row_builds_ = 0;
  // Whether `left_model_` changed since the left panel was last rebuilt.
  bool left_model_new_ = false;
  ui::BandModel band_model_;
  std::uint8_t left_tab_ = 0;
  std::string left_search_;
  // Microseconds per inspector rebuild and layout, since the last report.
  std::vector<double> inspector_samples_;
  std::uint64_t inspector_rebuilds_ = 0;
  double last_inspector_rebuild_us_ = 0;
  // The name typed into the inspector's style name field, offered to the
  // style rows' "From selection".
  std::string style_name_;
  float width_ = 0.0F;
  float height_ = 0.0F;
  std::optional<ui::Rect> floating_rect_;
  // The floating band's anchor and natural size, to place it again on a
  // resize.
  ui::Rect floating_anchor_;
  float floating_width_ = kMenuWidth;
  float floating_height_ = 0.0F;
  ui::top_bar::ProjectMenu project_menu_;
  std::optional<ui::Rect> project_menu_rect_;
  bool captured_ = false;
  bool left_shown_ = true;
  std::optional<ComponentGhost> component_ghost_;
  ShownStamp shown_;
  std::optional<BandSlot> pointer_holder_;
  // The panel the last move went to: the one whose controls may be hovered.
  std::optional<BandSlot> hover_holder_;
  std::optional<BandSlot> keyboard_holder_;
  std::uint64_t model_builds_ = 0;
  ui::thread::Thread thread_;
  // The turns `thread_turns_` was made from, to convert only on a change.
  std::vector<AgentTurnRecord> thread_source_;
  std::vector<ui::thread::ThreadTurn> thread_turns_;
  bool thread_closed_ = false;
  bool thread_keys_ = false;
  bool thread_pressed_ = false;
  // Whether the focus a band holds came from Tab; a press gives it back
  // to the pointer.
  bool tab_focus_ = false;
  bool flyout_hold_ = false;
  bool prototype_mode_ = false;
  bool proportional_ = false;
  std::uint64_t inspector_key_ = 0;
  ui::top_bar::ShapeFlyout shape_flyout_{0.0F, 0.0F};
  ui::top_bar::ShapeFlyout move_flyout_ = ui::top_bar::ShapeFlyout::for_move(0.0F, 0.0F);
  std::vector<ui::Intent> pending_;
};

// The left panel's model of the open scene: the scene list, then every
// node below the scene's root, depth first in display order (topmost
// first), selected rows marked. `scene_key` is the open scene's position.
[[nodiscard]] ui::left_panel::LeftPanelModel left_panel_model_of(const domain::Document& document,
                                                                 const std::optional<domain::SceneId>& open_scene,
                                                                 std::span<const domain::NodeId> selection);
// Whether the document has the built-in icon set attached.
[[nodiscard]] bool icon_set_attached(const domain::Document& document);
}  // namespace florn::renderer::window
