#pragma once
// `EditorWindow`: the editor's whole interactive state, owned by the main
// thread: the open document and its history, the view, the screens, the
// renderer, the worker owners, the ports to storage and decoding, the agent
// panel and every timer. Other threads reach it only through `UserEvent`s.
// Start at `create` and `run` (lifecycle.cpp); the event-loop hooks are
// `resumed`, `user_event`, `window_event` and `about_to_wait`.
//
// Members are grouped by area, each area in a titled section of its own.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/exports/png_export_store.hpp"
#include "application/preferences/preferences.hpp"
#include "application/raster/png_decoder.hpp"
#include "application/recovery/recovery_store.hpp"
#include "application/welcome/welcome_access.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "base/channel/channel.hpp"
#include "base/math/affine2.hpp"
#include "base/math/mat4.hpp"
#include "base/math/vec3.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "domain/document/document_error.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/layout/align.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/agent/agent_desk.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/agent/agent_records.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/agent/text_entry_desk.hpp"
#include "editor/bands/agent_menus.hpp"
#include "editor/bands/band_desk.hpp"
#include "editor/bands/bands_host.hpp"
#include "editor/bands/component_drag.hpp"
#include "editor/bands/layer_rows.hpp"
#include "editor/bands/project_menu.hpp"
#include "editor/control/backend_threads.hpp"
#include "editor/control/comment_rows.hpp"
#include "editor/control/control_desk.hpp"
#include "editor/control/control_road.hpp"
#include "editor/control/pointer_cursor.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_changes.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/outline_stamps.hpp"
#include "editor/documents/persistence_desk.hpp"
#include "editor/editor_context.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/edits/inspector_builders.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/edits/inspector_view.hpp"
#include "editor/edits/selection_hints.hpp"
#include "editor/events/pending.hpp"
#include "editor/exports/export_desk.hpp"
#include "editor/events/user_event.hpp"
#include "editor/frames/activity.hpp"
#include "editor/frames/canvas_frame.hpp"
#include "editor/frames/frame_waits.hpp"
#include "editor/images/image_desk.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/images/image_work.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/input/history_steps.hpp"
#include "editor/input/omnibar_field.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_desk.hpp"
#include "editor/input/selection_entry.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/mutation_error.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/present/present_desk.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screen_input.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/screen_upkeep.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/tooltip/control_tooltips.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "editor/welcome/welcome_paths.hpp"
#include "editor/welcome/welcome_state.hpp"
#include "editor/window_config.hpp"
#include "editor/window_error.hpp"
#include "editor/workers/work_hub.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/gpu.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "platform/window/window_furniture.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/canvas/omnibar/field.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/core/gpu/frame_stats.hpp"
#include "renderer/core/gpu/gpu_error.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/prototype/prototype_runtime.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/interaction/selection/snap.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "shell/shell.hpp"
#include "ui/bands/onboarding/onboarding.hpp"
#include "ui/bands/settings/settings.hpp"
#include "ui/palette.hpp"
#include "ui/widgets/comments.hpp"

namespace florn::renderer {
class Gpu;
}
namespace florn::renderer::prototype {
class PrototypeScreenRender;
}
namespace florn::renderer::canvas_chrome {
struct PrototypeLink;
}

namespace florn::renderer::window {

using Instant = std::chrono::steady_clock::time_point;

// The wall clock in UTC as "HH:MM UTC"; a time before the epoch counts as 0.
[[nodiscard]] std::string clock_label(std::chrono::system_clock::time_point now);




// ------------------------------------------------- Canvas input: records
// (the tools' records: editor/input/canvas_tools.hpp)

// What one idle pass decided.
struct IdleOutcome {
  std::optional<Instant> wake_at;  // none: wait for the next event
  bool redraw = false;
};

class EditorWindow final : public shell::ApplicationHandler<UserEvent>,
                           public RedrawHandle,
                           private AgentPumpHost,
                           private CanvasFrameHost,
                           private CanvasInputHost,
                           private BandDeskHost,
                           private CanvasToolHost,
                           private CommandRunnerHost,
                           private DocumentHost,
                           private ContextMenuHost,
                           private ImageImportHost,
                           private OnboardingHost,
                           private PersistenceHost,
                           private SettingsHost,
                           private TextEntryHost,
                           private WidgetHost,
                           private WelcomeHost {
 public:
  // ------------------------------------------------------------ lifecycle
  // Builds the state for `document`; no native window, GPU, thread or file.
  [[nodiscard]] static std::unique_ptr<EditorWindow> create(WindowConfig config, domain::Document document);
  // Creates the event loop, starts the workers and the control surface,
  // runs the loop and shuts down in order. Only one loop per process.
  [[nodiscard]] static std::expected<void, WindowError> run(std::unique_ptr<EditorWindow> window);
  // Releases threads and shared services in the fixed shutdown order.
  ~EditorWindow() override;
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Event-loop hooks.
  void resumed(shell::ActiveEventLoop& loop) override;
  void user_event(shell::ActiveEventLoop& loop, UserEvent event) override;
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) override;
  // The system theme changed: the palette follows it, and the floating band
  // and the canvas context menu close.
  void system_theme_changed(shell::Theme theme);
  void about_to_wait(shell::ActiveEventLoop& loop) override;

  // -------------------------------------------------------------- ports
  void show_welcome(std::shared_ptr<const application::welcome::WelcomeAccess> access);
  void set_document_store(std::shared_ptr<const application::documents::DocumentStore> store);
  void set_export_store(std::shared_ptr<const application::exports::PngExportStore> store);
  // Installs the group, releasing any group installed before.
  void set_import_ports(ImportPorts ports);
  void set_recovery_store(std::shared_ptr<const application::recovery::RecoveryStore> store);
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override;

  // ------------------------------------------------------------- queries
  [[nodiscard]] const WindowConfig& config() const { return config_; }
  // The session, the canvas view, the outbox, the redraw handle and the
  // clock, as every area is handed them (editor_context.hpp).
  [[nodiscard]] const EditorContext& context() const { return context_; }
  [[nodiscard]] AgentDesk& agent_desk() { return agent_desk_; }
  [[nodiscard]] const std::optional<WindowError>& pending_error() const { return pending_error_; }
  [[nodiscard]] const canvas_chrome::Toast& toast() const { return toast_; }
  // The worker area: its owners and the pending job of each kind
  // (workers/work_hub.hpp).
  [[nodiscard]] const WorkHub& work() const { return work_; }

  // ---------------------------------------------------- document changes
  // The document's road: commands, gestures, replacement, the fan-out of a
  // change and the journal (documents/document_changes.hpp).
  [[nodiscard]] DocumentChanges& document_changes() { return document_changes_; }

  // The edit road: every protocol edit, "batch", the clipboard verbs,
  // "scalenodes" and the layer-row commands (edits/edit_verbs.hpp).
  [[nodiscard]] EditVerbs& edit_verbs() { return verbs_; }
  // The inspector's edits over the selection (edits/inspector_edits.hpp).
  [[nodiscard]] InspectorEdits& inspector_edits() { return inspector_edits_; }
  // The command and key road (input/command_runner.hpp).
  [[nodiscard]] CommandRunner& commands() { return commands_; }

  // ------------------------------------------------------------- loop
  // One posted event, then the common tail (a redraw); true when the loop
  // must end because a fatal error was recorded.
  [[nodiscard]] bool handle_user_event(UserEvent event);
  // One idle pass at `now`: the timers, then the next wake-up. Without a
  // loop nothing that needs one (opening Present) happens.
  IdleOutcome idle_pass(shell::ActiveEventLoop* loop, Instant now);
  // Asks a redraw of the window on screen.
  void request_redraw() override;

  // Sections of the other areas. Each lists what the window's loop calls
  // there; the area adds the rest of its members to its own section.

  // ============================================== Screens and window events
  // (resume and readiness, welcome flow, window events, screen upkeep,
  // control tooltips)
  // Reads the stored theme at once (a failure is a warning) and keeps the port.
  void set_preferences(std::shared_ptr<const application::preferences::Preferences> preferences);
  // The control tooltip: its target, timing and drawing
  // (tooltip/control_tooltips.hpp).
  [[nodiscard]] const ControlTooltips& tooltips() const { return tooltips_; }
  // The full-window screens, the window fit, Present and playback
  // (screens/screens.hpp); the window carries out what needs the rest of it.
  [[nodiscard]] Screens& screens() { return screens_; }
  // Prototype playback's requests, starts and stops, clock and pointer
  // (screens/prototype_player.hpp).
  [[nodiscard]] PrototypePlayer& prototype_player() { return player_; }
  // The Present window's life, events and frames
  // (present/present_desk.hpp).
  [[nodiscard]] PresentDesk& present() { return present_; }
  // The image store and what the view loads (images/image_desk.hpp).
  [[nodiscard]] ImageDesk& images() { return images_; }
  // The welcome screen's flow: its access, intents, choosers and outcomes
  // (welcome/welcome_flow.hpp).
  [[nodiscard]] WelcomeFlow& welcome() { return welcome_; }
  // The settings screen's opening, closing, model, theme and notice
  // (settings/settings_screen.hpp).
  [[nodiscard]] SettingsScreen& settings() { return settings_; }
  // The palette of the preference and the system theme, then the native
  // background, the canvas grid, the clients and the screens follow it.
  void apply_theme() override;
  // The editor window's minimum size, renderer, furniture and uploads. The
  // renderer it replaces is released first: a window holds one swapchain.
  [[nodiscard]] std::expected<void, WindowError> window_ready(std::shared_ptr<shell::Window> window);
  // Ends the welcome screen and asks for the editor's size on the usable
  // area of the display; the matching resize finishes the fit.
  void fit_window_to_screen() override;
  void finish_window_fit(shell::PhysicalSize size);
  // Logs ERROR "fatal renderer error", keeps the error for `run` and ends the loop.
  void fatal_renderer_error(shell::ActiveEventLoop& loop, WindowError error);
  void publish_frame_context();
  // A stale size (not the window's current one) is ignored.
  void window_resized(std::uint32_t width, std::uint32_t height) override;

  [[nodiscard]] const ui::Palette& palette() const { return palette_; }
  [[nodiscard]] const std::shared_ptr<shell::Window>& native_window() const { return native_window_; }
  [[nodiscard]] const Gpu* gpu() const { return gpu_.get(); }
  [[nodiscard]] shell::PhysicalSize window_size() const { return window_size_; }

  // ============================================== Frame drawing and overlays
  // The frame's composition, its overlays and statistics, the activity
  // cursor and the control-target highlight (frames/canvas_frame.hpp).
  using FrameResult = CanvasFrame::FrameResult;
  [[nodiscard]] CanvasFrame& canvas_frame() { return canvas_frame_; }
  [[nodiscard]] const Palette& theme_palette() const { return theme_palette_; }
  struct FrameTesting;
  friend struct FrameTesting;

  // ====================================== Prototype mode, point editing
  // The canvas tools, path and mesh-gradient point editing among them.
  [[nodiscard]] CanvasTools& tools() { return tools_; }

  // ========================================== Persistence and recovery work
  // The save, open, import, new and recovery roads, and the answers of the
  // project requests the window posted itself.
  [[nodiscard]] PersistenceDesk& persistence() { return persistence_; }

  // =============================== Export, capture, images and preferences
  // The export and capture roads, the held surface, the inspector's export.
  [[nodiscard]] ExportDesk& exports() { return exports_; }
  // The image import road and the approved-root chooser sheet
  // (images/image_imports.hpp).
  [[nodiscard]] ImageImports& image_imports() { return image_imports_; }
  struct ImageTesting;
  friend struct ImageTesting;

  // ============================================ Control transport and agent
  // The control surface, the client and the cursor code.
  [[nodiscard]] const ControlDesk& control_desk() const { return control_; }
  // The claimed run, the welcome gate, the diagnostics and the status.
  [[nodiscard]] ControlRoad& control_road() { return control_road_; }
  // The canvas pointer's cursor.
  [[nodiscard]] PointerCursor& pointer_cursor() { return pointer_cursor_; }

 private:
  // -------------------------------------- Control transport and agent: state
  // The control surface, the client and the cursor code.
  ControlDesk control_{control_road_};

 public:

  // ================================================== Platform adapters

  // ===================================== Agent panel and playback (least)
  // Native text entry on the canvas (agent/text_entry_desk.hpp).
  [[nodiscard]] const TextEntryDesk& text_entry() const { return text_entry_; }

  // ================================================ Agent conversations
  // The desk (agent/agent_desk.hpp) owns the agent's state, the pump
  // (agent/agent_pump.hpp) drains it and runs the prompt road; the comments
  // and their threads are `CommentThreads`.
  [[nodiscard]] AgentPump& agent_pump() { return agent_pump_; }
  // The comments and their threads (agent/comment_threads.hpp).
  [[nodiscard]] CommentThreads& comment_threads() { return comment_threads_; }
  struct AgentTesting;
  friend struct AgentTesting;

  // ========================================== Canvas input and overlays
  // (the general input handler's canvas side: presses, selection, move
  // drags, marquee, hover, wheel and keys; the overlays they feed; the 3D
  // camera hooks)
  // The selection's operations and the entered container; entering scene
  // instances and going back.
  [[nodiscard]] SelectionDesk& selection_desk() { return selection_; }
  [[nodiscard]] SceneNavigation& scene_navigation() { return scene_navigation_; }
  // Undo and redo, and the step hints the canvas follows.
  [[nodiscard]] HistorySteps& history_steps() { return history_; }
  // Every input event of the window, in routing order: full-window
  // screens, the panels, playback, then the canvas. Control clients drive
  // it with synthesized events.
  void route_window_input(const shell::WindowEvent& event) override;
  [[nodiscard]] protocol::Tool tool() const { return tool_; }
  struct InputTesting;
  friend struct InputTesting;
  // The canvas road of the window's input and the pointer's state
  // (input/canvas_input.hpp).
  [[nodiscard]] const CanvasInput& canvas_input() const { return canvas_input_; }
  struct CanvasTesting;
  friend struct CanvasTesting;

  // ================================================ Panels (band host)
  // The band desk: the panels' upkeep, input, held tool buttons and
  // intents (bands/band_desk.hpp); the other areas are handed it as their
  // `BandRoad`.
  [[nodiscard]] BandDesk& band_desk() { return band_desk_; }
  [[nodiscard]] Bands& bands() { return bands_; }
  [[nodiscard]] LayerRows& layer_rows() { return layer_rows_; }

  // The breadcrumb's project menu, its open panels' picks and the File
  // rows of the shortcut table (bands/project_menu.cpp).
  [[nodiscard]] ProjectMenu& project_menu() { return project_menu_; }
  // The Components tab's tile drag and its instance road
  // (bands/component_drag.cpp).
  [[nodiscard]] ComponentDrag& component_drag() { return component_drag_; }
  struct BandTesting;
  friend struct BandTesting;
  struct PanelTesting;
  friend struct PanelTesting;

  // ================================================ Edit verbs (edits/)
  struct EditTesting;
  friend struct EditTesting;

  // ------------------------------------------------------ test access
  // The pieces the tests drive directly.
  struct Testing;
  friend struct Testing;

 private:
  EditorWindow(WindowConfig config, domain::Document document);
  void release_in_order();

  // 1. Settings and native furniture
  WindowConfig config_;
  std::shared_ptr<shell::Window> native_window_;
  // 2. Renderer
  std::unique_ptr<Gpu> gpu_;
  // 11
  canvas_chrome::Toast toast_;
  // 15. The open document, and what every area is handed
  EditorClock clock_;
  DocumentSession session_;
  EditorContext context_;
  protocol::Tool tool_ = protocol::Tool::Select;
  // The left panel's layer rows and the view they were last shown in.
  LayerRows layer_rows_{session_, outbox_, band_desk_};
  // 16
  import::ImportedMeshes imported_meshes_;
  // 17. Ports
  std::shared_ptr<const application::preferences::Preferences> preferences_;
  std::shared_ptr<const application::documents::DocumentStore> document_store_;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery_store_;
  std::shared_ptr<const application::assets::AssetSource> asset_source_;
  std::optional<ImportPorts> import_ports_;
  // 19
  std::optional<WindowError> pending_error_;
  // 20
  protocol::Outbox outbox_;
  // 21. Workers and pending work: the worker owners, the pending job of
  // each kind with the ids the jobs carry, the image loads and held images.
  WorkHub work_;
  // The canvas road of the input and the pointer's state, which the areas
  // below are handed.
  CanvasInput canvas_input_{context_,
                            CanvasInputParts{tools_, selection_, bands_, canvas_frame_, comment_threads_, text_entry_,
                                             pickers_, widgets_, context_menu_, tooltips_, commands_, control_,
                                             player_, screens_, agent_desk_, screen_input_, document_changes_, orbit_, window_size_,
                                             caret_blink_epoch_, native_window_},
                            *this};
  // Agent conversations: state. The pump is the desk's host; it reads the
  // canvas input's pointer state, so it follows it.
  AgentDesk agent_desk_{agent_pump_};
  AgentPump agent_pump_{context_, agent_desk_, comment_threads_, bands_, screens_, work_, omnibar_, onboarding_,
                        control_road_, welcome_, proxy_, document_changes_,
                        AgentPumpWindowState{window_size_, canvas_input_.left_panel(), canvas_input_.gizmo_drag()},
                        *this};
  // The document's road over the session; the other areas are handed it.
  DocumentChanges document_changes_{context_,
                                    DocumentChangeParts{work_, screens_, history_, tools_, layer_rows_, agent_desk_,
                                                        agent_pump_, canvas_frame_, control_road_, scene_navigation_,
                                                        text_entry_, frame_waits_, gizmo_, pickers_, canvas_input_.hover(),
                                                        canvas_input_.gizmo_drag(),
                                                        caret_blink_epoch_, document_store_, recovery_store_,
                                                        asset_source_},
                                    *this};
  // Export, capture, images and preferences
  // The image store and the loads of what the view draws.
  ImageDesk images_{session_, camera_, work_, screens_, gpu_};
  // The read requests and what a request aims at.
  ReadQueries reads_{control_road_, session_, camera_, images_.assets(), document_store_,
                     [this](std::string_view turn) { return agent_desk_.turn_state(turn); }};
  ExportDesk exports_{context_, work_,         control_,       reads_,
                      images_,  verbs_,
                      ExportWindowParts{gpu_, canvas_frame_, toast_, pickers_, canvas_input_.gizmo_drag()},
                      document_store_, asset_source_};
  // The image import road and the approved-root chooser's sheet over the
  // editor, shared by the image tool, the picker's image paint, Open… and
  // the library file panel.
  ImageImports image_imports_{
      context_, work_, control_, images_, screens_, pickers_, exports_, persistence_, control_road_, document_changes_,
      *this,
      ImageImports::WindowParts{tool_, proxy_, document_store_, asset_source_, window_size_, gpu_, palette_,
                                canvas_input_.gizmo_drag()}};
  // What the control desk and the read queries ask of the editor, and the
  // canvas pointer's cursor (control/control_road.hpp, pointer_cursor.hpp).
  ControlRoad control_road_{context_,
                            ControlRoadParts{control_, work_, screens_, canvas_frame_, images_, layer_rows_,
                                             selection_, tools_, tool_, canvas_input_.gizmo_drag(),
                                             canvas_input_.cursor_position(),
                                             native_window_, gpu_, agent_desk_, band_desk_, toast_, agent_pump_,
                                             text_entry_, reads_, verbs_, inspector_edits_, commands_, player_,
                                             comment_threads_, persistence_, image_imports_, exports_,
                                             pointer_cursor_, import_ports_, pickers_, document_changes_, orbit_}};
  PointerCursor pointer_cursor_{context_,
                                PointerCursorParts{control_, work_, screens_, bands_, context_menu_, pickers_,
                                                   image_imports_, selection_, tools_, tool_,
                                                   canvas_input_.cursor_position(), native_window_},
                                canvas_input_};
  // 23
  std::optional<EventProxy> proxy_;
  // 24. View
  DesignSize logical_size_;
  double scale_factor_ = 1.0;
  camera::Camera2d camera_;
  std::optional<camera::Camera3d> orbit_;
  // 26. Timers.
  std::optional<Instant> caret_blink_epoch_;
  // The onboarding screen (onboarding/onboarding_screen.hpp); its other
  // state is the agent desk's.
  OnboardingScreen onboarding_{context_, agent_desk_, band_desk_, screens_, text_entry_, settings_, document_changes_,
                               *this, upkeep_, native_window_, system_theme_};
  // The waits that hold a frame back: for a client's pause, a new
  // document's images, a project's open.
  FrameWaits frame_waits_{images_, work_, screens_};

  // ---------------------------------------- Screens and window events: state
  void draw_frame(shell::ActiveEventLoop& loop);

  // The window system's appearance; none: unknown (X11 tells none).
  std::optional<shell::Theme> system_theme_;
  // The theme palette; light until a theme is applied.
  ui::Palette palette_ = ui::Palette::light();
  std::optional<platform::WindowButtons> window_buttons_;
  // The welcome and settings screens and their chooser, the fit, Present
  // and prototype playback.
  Screens screens_;
  PrototypePlayer player_{screens_.playback(), context_, work_, band_desk_, commands_, canvas_input_};
  PresentDesk present_{context_, screens_, player_, images_, palette_, imported_meshes_, canvas_input_.modifiers(),
                       config_.grid};
  ControlTooltips tooltips_{context_, screens_, bands_, window_size_, palette_, canvas_input_};
  // Physical pixels, at least 1 each way.
  shell::PhysicalSize window_size_{1, 1};
  // ------------------------------------- persistence and recovery work
  PersistenceDesk persistence_{context_, work_, control_, images_, screens_, toast_, document_changes_, *this, welcome_,
                               document_store_, recovery_store_, asset_source_, import_ports_,
                               canvas_input_.gizmo_drag()};
  WelcomeFlow welcome_{context_,        work_,           screens_,     persistence_, onboarding_, document_changes_,
                       *this,           upkeep_,         native_window_,  proxy_,          document_store_,
                       recovery_store_, import_ports_, palette_};
  SettingsScreen settings_{context_, work_, screens_, *this, upkeep_, system_theme_, onboarding_.shown()};
  // The screens' rebuilds, the keyboard the settings screen takes and the
  // Outbox emptied.
  ScreenUpkeep upkeep_{context_, UpkeepParts{screens_, settings_, text_entry_, agent_desk_, band_desk_, layer_rows_},
                       UpkeepWindowState{palette_, native_window_, gpu_, caret_blink_epoch_}};
  // ------------------------------------------------- Selection: state
  // The selection's operations, asking the canvas tools whether a
  // transform drag runs, and the scene-instance navigation.
  SelectionDesk selection_{context_, imported_meshes_, verbs_, document_changes_,
                           [&tools = tools_] { return tools.transform().active(); }};
  SceneNavigation scene_navigation_{context_, selection_, commands_};
  // ------------------------------------------- History steps: state
  HistorySteps history_{session_, tools_, canvas_input_.hover(), canvas_input_.gizmo_drag(), document_changes_};
  // ------------------------------------------------ Edit verbs: state
  // The edit road.
  EditVerbs verbs_{context_, work_, screens_, reads_, layer_rows_, band_desk_, selection_,
                   EditCanvasState{canvas_input_.hover(), selection_.entered_slot(), history_.follow(),
                                   canvas_input_.gizmo_drag()},
                   history_, text_entry_, document_changes_};
  // Native text entry on the canvas; the window is its host.
  TextEntryDesk text_entry_{context_, work_, screens_, verbs_, selection_, layer_rows_, agent_desk_.composer(),
                            commands_, pickers_, document_changes_,
                            TextEntryWindowState{canvas_input_.gizmo_drag(), native_window_}, *this};
  // ---------------------------------------- Panels (band host): state
  Bands bands_;
  AgentMenuDesk agent_menu_desk_{context_, bands_, band_desk_, agent_desk_, agent_pump_, text_entry_,
                                 omnibar_, widgets_, palette_};
  InspectorEdits inspector_edits_{context_, exports_, bands_, band_desk_, selection_, verbs_, control_road_,
                                  document_changes_, window_size_};
  ProjectMenu project_menu_{context_,      bands_,       band_desk_,     screens_, persistence_, verbs_,
                            text_entry_,   toast_,       image_imports_, control_road_, native_window_, document_store_,
                            palette_};
  ComponentDrag component_drag_{context_, bands_, band_desk_, selection_, verbs_, window_size_};
  BandDesk band_desk_{context_,
                      BandDeskParts{bands_, screens_, welcome_, layer_rows_, verbs_, inspector_edits_, exports_,
                                    project_menu_, component_drag_, agent_menu_desk_, agent_desk_, scene_navigation_,
                                    present_, context_menu_, pickers_, tools_, commands_, onboarding_, omnibar_,
                                    widgets_, toast_, tool_, gpu_, window_size_, native_window_, document_store_,
                                    palette_, document_changes_},
                      *this};
  // 27. Frames
  Palette theme_palette_ = Palette::light();
  CanvasFrame canvas_frame_{context_,
                            gpu_,
                            FrameAreas{screens_, bands_, band_desk_, tools_, tooltips_, images_, pickers_,
                                       image_imports_, frame_waits_, work_, exports_, toast_, agent_desk_,
                                       comment_threads_, selection_, text_entry_, onboarding_, widgets_, upkeep_},
                            FrameInput{canvas_input_, orbit_},
                            theme_palette_,
                            imported_meshes_,
                            *this};

  // ---------------------------------- Canvas input and overlays: state
  // The 3D scene's orbit camera, pick and gizmo drags as the tools reach them.
  GizmoDrag gizmo_{context_, work_, orbit_, selection_, canvas_input_.gizmo_mode(), imported_meshes_,
                   canvas_input_.gizmo_drag(), gpu_};
  // The canvas tools, their drags, the double click's first press and
  // whether the primary button is down.
  CanvasTools tools_{*this,
                     ToolContext{context_, work_, tool_, text_entry_, selection_, scene_navigation_, verbs_, commands_,
                                 gizmo_, image_imports_, control_road_, pickers_, document_changes_},
                     canvas_input_.window_tools(), [this] { return selection_.entered_container(); }};
  // The command and key road; the window is its host, and the areas that
  // run commands or move the keyboard are handed it.
  CommandRunner commands_{context_,
                          CommandParts{screens_, onboarding_, settings_, history_, pickers_, inspector_edits_, bands_,
                                       band_desk_, selection_, scene_navigation_, text_entry_, agent_desk_, player_,
                                       tools_, gizmo_, layer_rows_, verbs_, persistence_, project_menu_, comment_threads_,
                                       omnibar_, widgets_, control_, control_road_, upkeep_, document_changes_},
                          CommandWindowState{tool_, canvas_input_.modifiers(), canvas_input_.cursor_position(),
                                             window_size_, canvas_input_.left_panel(), canvas_input_.space_held(),
                                             canvas_input_.gizmo_mode(), orbit_, imported_meshes_,
                                             caret_blink_epoch_, native_window_},
                          *this};

 public:
  // ============================================================== Pickers
  // (picker/: the colour picker bound to an inspector paint row and the
  // font picker opened from the text family row)
  [[nodiscard]] Pickers& pickers() { return pickers_; }
  struct PickerTesting;
  friend struct PickerTesting;

 private:
  Pickers pickers_{context_,       work_,    images_, verbs_,
                   commands_,      image_imports_,   band_desk_, context_menu_,
                   control_road_,  inspector_edits_, widgets_,   document_changes_, canvas_input_,
                   Pickers::WindowParts{theme_palette_, proxy_, document_store_, canvas_input_.cursor_position(),
                                        window_size_}};

 public:
  // ======================= Widgets input: context menu and omnibar field
  // (input/context_menu.cpp, input/widget_input.hpp)
  // The canvas context menu (input/context_menu.cpp).
  [[nodiscard]] CanvasContextMenu& context_menu() { return context_menu_; }
  // The omnibar's prompt field (input/omnibar_field.cpp).
  [[nodiscard]] OmnibarInput& omnibar() { return omnibar_; }
  // The floating widgets' pointer input, the text menus and the clipboard.
  [[nodiscard]] WidgetInput& widgets() { return widgets_; }

 private:
  WidgetInput widgets_{context_,
                       WidgetInput::Parts{bands_, band_desk_, agent_desk_, agent_menu_desk_, agent_pump_, omnibar_,
                                          context_menu_, pickers_, screens_, comment_threads_, onboarding_, welcome_,
                                          selection_, verbs_, canvas_frame_, commands_, upkeep_, text_entry_, work_,
                                          orbit_},
                       WidgetWindowState{window_size_, caret_blink_epoch_, native_window_, canvas_input_},
                       *this};
  CanvasContextMenu context_menu_{context_,  bands_,    band_desk_,    selection_, verbs_,
                                  commands_, commands_, control_road_, *this,      widgets_.context_menu_fields()};
  OmnibarInput omnibar_{context_, agent_desk_.composer(), widgets_.omnibar_host(), agent_menu_desk_};
  CommentThreads comment_threads_{context_,    agent_desk_, bands_,   selection_, screens_, control_,
                                  canvas_input_.space_held(), agent_pump_, commands_, document_changes_,
                                  CommentWindowState{tool_, window_size_, canvas_input_.left_panel()}, palette_};
  // The full-window screens' and the panels' input.
  ScreenInput screen_input_{context_,
                            ScreenInputParts{screens_, agent_desk_, onboarding_, settings_, welcome_, image_imports_,
                                             tooltips_, widgets_, bands_, band_desk_, text_entry_, comment_threads_,
                                             commands_, persistence_},
                            ScreenInputState{canvas_input_.cursor_position(), canvas_input_.modifiers(),
                                             canvas_input_.button_at()},
                            upkeep_};

  // ============================ Agent back end and project identity
 public:
  // The window's monotonic clock (pinned in tests).
  [[nodiscard]] Instant window_now() const override;

 private:
  std::optional<Instant> pinned_now_;
};

}  // namespace florn::renderer::window
