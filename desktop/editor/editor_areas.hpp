#pragma once
// `EditorWindow::Areas`: the editor's areas, each owning its own state, and
// their wiring: which area is handed which. The window owns one, built after
// its own state and released before it; the areas reach the window's state
// (the session, the view, the ports, the native window, the renderer, the
// palettes, the panels) through `w`. What only the window can answer (its
// clock, its size, its theme, the input's routing, the fit to the screen
// and the asset source) the areas ask of their hosts, which `Areas` answers
// from the window.
//
// Members initialise in declaration order: an area handed another by
// reference may be declared before it; one that reads another at
// construction follows it.

#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/agent_records.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/bands/panel_controller.hpp"
#include "editor/bands/band_intents.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/component_drag.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/bands/project_menu.hpp"
#include "editor/agent/backend_threads.hpp"
#include "editor/agent/comment_rows.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/window_control_wiring.hpp"
#include "editor/input/pointer_cursor.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/agent/comment_mirror.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/documents/outline_stamps.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/editor_window.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/documents/selection_hints.hpp"
#include "editor/events/pending.hpp"
#include "editor/exports/exports.hpp"
#include "editor/control/activity.hpp"
#include "editor/canvas_frame.hpp"
#include "editor/frames/frame_waits.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/workers/image_work.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/window_input_wiring.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/window_frame_wiring.hpp"
#include "editor/window_band_wiring.hpp"
#include "editor/window_command_wiring.hpp"
#include "editor/window_screens.hpp"
#include "editor/window_tool_wiring.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/present/presenter.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/input/screen_input.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/screen_upkeep.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/tooltip/control_tooltips.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "editor/documents/welcome_paths.hpp"
#include "editor/screens/welcome_state.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

struct EditorWindow::Areas final : private AgentPumpHost,
                                   private CanvasInputHost,
                                   private PanelControllerHost,
                                   private CanvasClustersSource,
                                   private CommandRunnerHost,
                                   private ChangeFollowers,
                                   private DocumentHost,
                                   private ImageImportHost,
                                   private OnboardingHost,
                                   private PersistenceHost,
                                   private ProjectMenuHost,
                                   private ScreenInputHost,
                                   private PointerCursorHost,
                                   private ScreenLoopHost,
                                   private SettingsHost,
                                   private TextEntryHost,
                                   private WelcomeHost {
  explicit Areas(EditorWindow& window) : w(window) {}
  Areas(const Areas&) = delete;
  Areas& operator=(const Areas&) = delete;

  EditorWindow& w;

  // The welcome and settings screens and their chooser, the fit and
  // Present, and prototype playback's own state, which the prototype player
  // changes. The areas below are handed the parts they read, so they come
  // first.
  Screens screens;
  Playback playback;
  // The control surface, the client and the cursor code.
  ControlConnection control_connection{request_dispatcher};
  // The left panel's layer rows and the view they were last shown in.
  LayerRows layer_rows{w.session_, w.outbox_, panel_controller};
  // The workers and pending work: the worker owners, the pending job of
  // each kind with the ids the jobs carry, the image loads and held images.
  BackgroundWork work;
  // The canvas road of the input and the pointer's state, which the areas
  // below are handed; what it hands input to, as the areas answer it.
  WindowCanvasOverlays canvas_overlays{widgets, pickers, w.bands_, context_menu};
  WindowCanvasPanels canvas_panels{widgets, comment_threads, screen_input, w.bands_, tooltips};
  WindowPlayingPrototype playing_prototype{prototype_player, playback};
  WindowCanvasPressTargets canvas_press_targets{selection_operations, canvas_frame, comment_threads};
  WindowCanvasCommands canvas_commands{commands, control_connection, text_entry, agent_state, w.caret_blink_epoch_};
  CanvasInput canvas_input{w.context_,
                           CanvasInputTargets{canvas_overlays, canvas_panels, playing_prototype, tools,
                                            canvas_press_targets, canvas_commands, document_changes, w.orbit_},
                           *this};
  // The agent's conversations. The pump is the desk's host; it reads the
  // canvas input's pointer state, so it follows it.
  AgentState agent_state{agent_pump};
  AgentPump agent_pump{w.context_,
                       agent_state,
                       comment_threads,
                       w.bands_,
                       playback,
                       work,
                       omnibar,
                       request_dispatcher,
                       welcome,
                       w.proxy_,
                       document_changes,
                       AgentPumpWindowState{w.window_size_, canvas_input.pointer().left_panel_shown, canvas_input.gizmo_drag()},
                       *this};
  // The document's road over the session; the other areas are handed it.
  DocumentChanges document_changes{w.context_,
                                   DocumentChangeParts{work,
                                                       playback,
                                                       history_steps,
                                                       canvas_input.gizmo_drag(),
                                                       *this,
                                                       w.document_store_,
                                                       w.recovery_store_,
                                                       w.asset_source_},
                                   *this};
  // The image store and the loads of what the view draws, for the
  // editor's device and the Present window's.
  PresentWindowDevice present_device{screens.present()};
  ImageStore images{w.session_, w.camera_, work, playback, present_device, w.gpu_};
  // The read requests and what a request aims at.
  ReadQueries reads{request_dispatcher,      w.session_,
                    w.camera_,         images.assets(),
                    w.document_store_, [this](std::string_view turn) { return agent_state.turn_state(turn); }};
  Exports exports{w.context_,
                     work,
                     control_connection,
                     reads,
                     images,
                     edit_verbs,
                     ExportWindowParts{w.gpu_, canvas_frame, w.toast_, pickers, canvas_input.gizmo_drag()},
                     w.document_store_,
                     w.asset_source_};
  // The image import road and the approved-root chooser's sheet over the
  // editor, shared by the image tool, the picker's image paint, Open… and
  // the library file panel.
  ImageImports image_imports{w.context_,
                             work,
                             control_connection,
                             images,
                             playback,
                             pickers,
                             request_dispatcher,
                             document_changes,
                             *this,
                             ImageImports::WindowParts{w.tool_, w.proxy_, w.document_store_, w.asset_source_,
                                                       w.window_size_, w.gpu_, w.palette_, canvas_input.gizmo_drag()}};
  // What `RequestDispatcher`'s requests reach in the other areas
  // (window_control_wiring.hpp).
  WindowAgentRequests agent_requests{agent_pump, agent_state, comment_threads,
                                     agent_state.composer(), panel_controller, w.toast_, w.clock_};
  WindowRequestEdits request_edits{w.context_, edit_verbs,       inspector_edits, commands,
                                   panel_controller,  document_changes, text_entry,      history_steps};
  WindowWorkerRequests worker_requests{persistence,     image_imports,    exports, work,
                                       w.import_ports_, w.native_window_, w.gpu_};
  WindowScreenRequests screen_requests{screens, playback, prototype_player, canvas_frame, pointer_cursor, pickers, layer_rows};
  WindowEditorReadings editor_readings{tools,        selection_operations, w.tool_,  canvas_input.cursor_position(),
                                       canvas_frame, w.toast_,       w.orbit_, images};
  // What `ControlConnection` and the read queries ask of the editor, and the
  // canvas pointer's cursor (control/request_dispatcher.hpp, pointer_cursor.hpp).
  RequestDispatcher request_dispatcher{w.context_, RequestRoles{control_connection, reads, document_changes, editor_readings,
                                                        request_edits, worker_requests, agent_requests,
                                                        screen_requests}};
  PointerCursor pointer_cursor{
      w.context_,
      PointerCursorReadings{work, selection_operations, tools, w.tool_, canvas_input.cursor_position(), w.native_window_},
      *this};
  // The onboarding screen (onboarding/onboarding_screen.hpp); its other
  // state is `AgentState`'s.
  OnboardingScreen onboarding{w.context_,
                              agent_state,
                              panel_controller,
                              screens,
                              text_entry,
                              document_changes,
                              *this,
                              upkeep,
                              w.native_window_};
  // The waits that hold a frame back: for a client's pause, a new
  // document's images, a project's open.
  FrameWaits frame_waits{images, work,
                         WaitScreens{screens.kind(), screens.welcome(), screens.present(), playback}};
  PrototypePlayer prototype_player{playback, w.context_, work, panel_controller, commands, canvas_input};
  Presenter present{w.context_,
                      screens,
                      playback,
                      prototype_player,
                      images,
                      w.palette_,
                      w.imported_meshes_,
                      canvas_input,
                      w.config_.grid};
  ControlTooltips tooltips{w.context_, screens, playback, w.bands_, w.window_size_, w.palette_, canvas_input, &pickers, this};
  // The save, open, import, new and recovery roads.
  ProjectStorage persistence{w.context_,        work,
                              control_connection,      images,
                              screens,           playback,
                              w.toast_,          document_changes,
                              *this,             welcome,
                              w.document_store_, w.recovery_store_,
                              w.asset_source_,   w.import_ports_,
                              canvas_input.gizmo_drag()};
  WelcomeFlow welcome{w.context_,       work,      screens,           document_changes, *this,
                      upkeep,           w.native_window_, w.proxy_, w.document_store_, w.recovery_store_,
                      w.import_ports_,  w.palette_};
  SettingsScreen settings{w.context_, work, screens, *this, upkeep, w.system_theme_, onboarding.shown()};
  // The screens' rebuilds, the keyboard the settings screen takes and the
  // Outbox emptied.
  ScreenUpkeep upkeep{w.context_, UpkeepTargets{screens, settings, text_entry, agent_state, panel_controller, layer_rows},
                      UpkeepWindowState{w.palette_, w.native_window_, w.gpu_, w.caret_blink_epoch_}};
  // The selection's operations, asking the canvas tools whether a
  // transform drag runs, and the scene-instance navigation.
  SelectionOperations selection_operations{w.context_, w.imported_meshes_, edit_verbs, document_changes,
                               [&tools = tools] { return tools.transform().active(); }};
  SceneNavigation scene_navigation{w.context_, selection_operations, commands};
  // Undo and redo, and the step hints the canvas follows.
  HistorySteps history_steps{w.session_, tools, canvas_input, canvas_input.gizmo_drag(), document_changes};
  // `ProtocolEdits`: every protocol edit, "batch", the clipboard verbs,
  // "scalenodes" and the layer-row commands.
  EditVerbs edit_verbs{w.context_,
                       work,
                       playback,
                       reads,
                       layer_rows,
                       panel_controller,
                       selection_operations,
                       EditCanvasState{canvas_input, selection_operations.entered_slot(), history_steps.follow(),
                                       canvas_input.gizmo_drag()},
                       history_steps,
                       text_entry,
                       document_changes};
  // Native text entry on the canvas.
  CanvasTextEntry text_entry{w.context_,
                           work,
                           playback,
                           edit_verbs,
                           selection_operations,
                           layer_rows,
                           agent_state,
                           commands,
                           pickers,
                           document_changes,
                           TextEntryWindowState{canvas_input.gizmo_drag(), w.native_window_},
                           *this};
  AgentMenuOpener agent_menu_opener{w.context_, w.bands_, panel_controller, agent_state, agent_pump,
                                text_entry, omnibar,  widgets,   w.palette_};
  InspectorEdits inspector_edits{w.context_, exports,      w.bands_,         panel_controller,     selection_operations,
                                 edit_verbs, request_dispatcher, document_changes, w.window_size_};
  ProjectMenu project_menu{w.context_,      w.bands_,    panel_controller,        screens.kind(),
                           *this,           edit_verbs,  text_entry,       w.toast_,
                           request_dispatcher,    w.native_window_, w.document_store_, w.palette_};
  ComponentDrag component_drag{w.context_, w.bands_, panel_controller, selection_operations, edit_verbs, w.window_size_};
  // What `PanelController` is handed of the window and the areas, a role each
  // (window_band_wiring.hpp).
  BandWindowState band_window{w.tool_,         w.palette_,        w.gpu_,           w.window_size_,
                              playback, screens.welcome(), w.native_window_, w.document_store_,
                              w.toast_, w.clock_};
  BandEdits band_edits{w.context_.session, commands, edit_verbs, layer_rows, document_changes, tools};
  BandInspector band_inspector{inspector_edits, exports};
  BandPickers band_pickers{pickers, tools};
  BandAgent band_agent{agent_state, agent_menu_opener, omnibar, onboarding};
  BandMenus band_menus{project_menu, scene_navigation, present, context_menu, document_changes};
  PanelController panel_controller{
      w.context_,
      PanelRoles{w.bands_,       band_window,  band_edits, band_inspector,
                    component_drag, band_pickers, band_agent, band_menus},
      *this,
      carry_out_band_intent};
  // What the canvas frame reads and asks of the areas, by role.
  WindowFrameScreens frame_screens{screens, playback, onboarding, agent_state, upkeep};
  WindowFramePanels frame_panels{w.bands_, panel_controller, tooltips};
  WindowFrameChrome frame_chrome{widgets, w.toast_, agent_state, comment_threads};
  WindowFramePickers frame_pickers{pickers, image_imports};
  WindowFrameEdits frame_edits{selection_operations, text_entry};
  WindowFrameWork frame_work{images, work, frame_waits, exports};
  CanvasFrame canvas_frame{w.context_,
                           w.gpu_,
                           FrameAreas{frame_screens, frame_panels, frame_chrome, frame_pickers, tools, frame_edits,
                                      frame_work},
                           FrameInput{canvas_input, w.orbit_},
                           w.theme_palette_,
                           w.imported_meshes_};
  // The 3D scene's orbit camera, pick and gizmo drags as the tools reach them.
  GizmoDrag gizmo{w.context_,
                  work,
                  w.orbit_,
                  selection_operations,
                  canvas_input,
                  w.imported_meshes_,
                  w.gpu_};
  // What the tools call beyond the session, answered by the areas.
  WindowToolEdits tool_edits{edit_verbs, request_dispatcher, commands, image_imports, pickers};
  WindowToolSurroundings tool_surroundings{w.tool_, work, image_imports, scene_navigation};
  // The canvas tools, their drags, the double click's first press and
  // whether the primary button is down.
  CanvasTools tools{ToolContext{w.context_, tool_surroundings, text_entry, selection_operations, gizmo, document_changes,
                                tool_edits},
                    canvas_input.window_tools(), [this] { return selection_operations.entered_container(); }};
  // What the command runner reaches, answered from the areas
  // (window_command_wiring.hpp).
  WindowCommandScreens command_screens{screens, playback, onboarding, settings, upkeep, prototype_player};
  WindowCommandEdits command_edits{w.context_,      history_steps, edit_verbs, request_dispatcher,
                                   inspector_edits, panel_controller,     document_changes};
  WindowCommandSelection command_selection{selection_operations, scene_navigation};
  WindowCommandPanels command_panels{w.bands_, panel_controller, agent_state, pickers, layer_rows, canvas_input};
  WindowCommandTools command_tools{tools, w.tool_, canvas_input};
  WindowCommandView command_view{canvas_input,       canvas_input,     w.window_size_, w.orbit_,
                                 w.imported_meshes_, document_changes, gizmo};
  WindowCommandKeyboard command_keyboard{text_entry,      agent_state,            omnibar,
                                         comment_threads, widgets,               control_connection,
                                         w.caret_blink_epoch_, w.native_window_};
  // The command and key road; the areas that
  // run commands or move the keyboard are handed it.
  CommandRunner commands{
      w.context_,
      command_screens,
      command_edits,
      command_selection,
      command_panels,
      command_keyboard,
      command_tools,
      command_view,
      *this};
  Pickers pickers{w.context_,
                  work,
                  work,
                  images,
                  edit_verbs,
                  commands,
                  image_imports,
                  panel_controller,
                  context_menu,
                  request_dispatcher,
                  inspector_edits,
                  widgets,
                  document_changes,
                  canvas_input,
                  Pickers::WindowParts{w.theme_palette_, w.proxy_, w.document_store_, canvas_input.cursor_position(),
                                       w.window_size_}};
  // The widgets' input; what it reaches, as the areas answer it.
  WindowPromptStrip prompt_strip{agent_state, omnibar, agent_menu_opener, agent_pump};
  WindowTextMenuFields text_menu_fields{pickers, screens,         agent_state,   onboarding,
                                        welcome, comment_threads, canvas_frame, upkeep};
  WindowContextMenuChecks context_menu_checks{text_entry, work, w.orbit_, selection_operations, edit_verbs};
  WidgetInput widgets{
      w.context_,
      WidgetInput::Parts{w.bands_, panel_controller, commands, context_menu, prompt_strip, text_menu_fields,
                         context_menu_checks},
      WidgetWindowState{w.window_size_, w.caret_blink_epoch_, w.native_window_, canvas_input, canvas_input}};
  CanvasContextMenu context_menu{w.context_, w.bands_,     panel_controller,   selection_operations,
                                 edit_verbs, commands,      commands,    request_dispatcher,
                                 widgets.context_menu_fields()};
  OmnibarInput omnibar{w.context_, agent_state, widgets.omnibar_host(), agent_menu_opener};
  CommentThreads comment_threads{w.context_,
                                 agent_state,
                                 w.bands_,
                                 selection_operations,
                                 playback,
                                 control_connection,
                                 canvas_input,
                                 agent_pump,
                                 commands,
                                 document_changes,
                                 CommentWindowState{w.tool_, w.window_size_, canvas_input.pointer().left_panel_shown},
                                 w.palette_};
  // The full-window screens' and the panels' input.
  ScreenInput screen_input{
      w.context_,
      ScreenInputTargets{screens, agent_state.composer(), agent_state, onboarding, settings, welcome, w.bands_,
                       panel_controller},
      canvas_input, upkeep,
      *this};
  // The screens the window's loop asks, each behind `Screen`.
  WindowScreens window_screens{present,
                               [&cursor = canvas_input.cursor_position()] {
                                 return base::Vec2{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
                               },
                               onboarding,
                               screens,
                               upkeep,
                               frame_waits,
                               EditingKeys{agent_state.composer(), panel_controller, agent_pump},
                               *this};

 private:
  // ChangeFollowers: `DocumentEdits`' fan-out over the areas.
  void follow_step(StepHints& hints) override { request_dispatcher.follow_step(hints); }
  void selection_changed() override {
    tools.settle_path_edit();
    if (tools.mesh_point().active()) tools.finish_mesh_point_gesture(true);
    layer_rows.post();
    pickers.sync_colour_picker();
  }
  void contents_changed() override {
    const DocumentSession& session = w.context_.session;
    const domain::Document& document = session.document();
    // The replies are read again only when a scene's outline may have changed.
    std::vector<std::pair<domain::SceneId, std::uint64_t>> outlines;
    outlines.reserve(document.scenes().size());
    for (const domain::Scene& scene : document.scenes()) {
      outlines.emplace_back(scene.id(), session.outline_stamps().of(scene));
    }
    if (!agent_state.replies_mirrored_from(outlines)) {
      agent_state.mirror_replies(mirrored_comments(document), std::move(outlines));
    }
    canvas_frame.activity_cursor().document_changed = true;
    // A point editing session follows its path: gone with it, or keeping only
    // the points that still exist. A drag it held is abandoned with it.
    tools.settle_path_edit();
  }
  void forget_gone_hover() override {
    // A new or reopened document has none of the old nodes.
    const std::optional<NodeHandle>& hover = canvas_input.hover();
    const domain::Scene* scene = w.context_.session.open_scene_ptr();
    if (hover && (scene == nullptr || scene->node(hover->node) == nullptr)) canvas_input.forget_hover();
  }
  void panels_follow_document() override {
    pickers.sync_colour_picker();
    layer_rows.post_view();
  }
  void threads_follow_comments() override { agent_pump.sync_agent_threads(); }
  void window_refreshed(std::uint64_t revision) override { request_dispatcher.note_refresh(revision); }
  void clear_activity() override {
    canvas_frame.clear_activity_flash();
    request_dispatcher.hide_client_pointer();
  }
  void interaction_reset() override {
    request_dispatcher.forget_controller_drag();
    w.caret_blink_epoch_.reset();
    scene_navigation.clear();
    text_entry.end();
  }
  void scene_view_reset() override {
    gizmo.reset_orbit();
    gizmo.collect_open_scene();
  }
  void document_installed() override {
    gizmo.reset_orbit();
    frame_waits.document_installed();
  }

  // PointerCursorHost: what covers the canvas, and the cursor code
  // `ControlConnection` keeps.
  [[nodiscard]] bool canvas_covered() const override {
    return context_menu.session().has_value() || image_imports.placement_open() ||
           pickers.font_picker().has_value() || canvas_input.canvas_panning() || playback.running;
  }
  [[nodiscard]] bool panels_cover(float x, float y) const override { return w.bands_.covers(x, y); }
  [[nodiscard]] bool keep_cursor(std::uint8_t code) override { return control_connection.keep_cursor(code); }

  [[nodiscard]] Instant window_now() const override { return w.window_now(); }
  bool file_shortcut(const shell::LogicalKey& key, shell::Modifiers modifiers) override {
    return project_menu.file_shortcut(key, modifiers);
  }
  void key_saved(const std::optional<std::string>& error) override { onboarding.key_saved(error); }
  [[nodiscard]] CanvasClusters canvas_clusters() const override {
    return CanvasClusters{widgets.canvas_controls_layout(), widgets.prompt_strip_state(w.window_now()).running};
  }
  void window_resized(std::uint32_t width, std::uint32_t height) override { w.window_resized(width, height); }
  [[nodiscard]] shell::PhysicalSize window_size() const override { return w.window_size_; }
  [[nodiscard]] std::expected<void, platform::Error> begin_window_drag() override {
    return drag_native_window(w.native_window_);
  }
  void route_window_input(const shell::WindowEvent& event) override { w.route_window_input(event); }
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override {
    w.set_asset_source(std::move(source));
  }
  bool adopt_prepared_store(image_assets::WorkspaceOutcome& outcome) override {
    return persistence.adopt_prepared_store(outcome);
  }
  void continue_pending_export() override { exports.continue_pending_export(); }
  void fit_window_to_screen() override { w.fit_window_to_screen(); }
  // The welcome flow's onboarding and its installs' persistence steps.
  void open_onboarding() override { onboarding.open(); }
  void rotate_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override {
    persistence.rotate_asset_source(std::move(source));
  }
  void announce_import(const std::vector<application::zqv::ZqvWarning>& warnings) override {
    (void)persistence.announce_import(warnings);
  }
  void onboarding_takes_keyboard() override {
    omnibar.blur();
    pickers.close_colour_picker();
    pickers.close_font_picker();
    context_menu.drop();
  }
  void finish_window_fit(shell::PhysicalSize size) override { w.finish_window_fit(size); }
  void run_requests_held_for_fit() override { request_dispatcher.run_requests_held_for_fit(); }
  void publish_frame_context() override { w.publish_frame_context(); }
  [[nodiscard]] bool error_pending() const override { return w.pending_error().has_value(); }
  void apply_theme() override { w.apply_theme(); }
  // What `PanelController` asks of the widget input and the welcome flow (its
  // press count is the screens' input's, below).
  void route_text_menu_key(const ui::Intent::MenuKey& key) override { widgets.route_text_menu_key(key); }
  void welcome_intents(std::vector<ui::Intent> intents) override { welcome.intents(std::move(intents)); }
  // What the screens' and the panels' input asks of the other areas.
  bool text_menu_pointer(const shell::WindowEvent& event) override { return widgets.text_menu_pointer(event); }
  bool panel_context_menu() override { return widgets.panel_context_menu(); }
  [[nodiscard]] bool panel_text_focused() const override { return widgets.text_focus() != TextFocus::None; }
  bool count_panel_press(Instant at, base::Vec2 position) override { return widgets.count_panel_press(at, position); }
  [[nodiscard]] const application::clipboard::Clipboard* screen_clipboard() const override {
    return widgets.clipboard().get();
  }
  void tooltip_button(bool pressed) override { tooltips.button(pressed); }
  void tooltip_pointer_moved() override { tooltips.update(panel_clock_ms_at(w.window_now()), true); }
  [[nodiscard]] bool image_chooser_up() const override { return image_imports.chooser().has_value(); }
  bool route_image_chooser_input(const shell::WindowEvent& event, double x, double y) override {
    return image_imports.route_chooser_input(event, x, y);
  }
  [[nodiscard]] bool text_entry_open() const override { return text_entry.open(); }
  [[nodiscard]] bool comment_reply_focused() const override {
    return comment_threads.replies().focused && comment_threads.replies().target.has_value();
  }
  [[nodiscard]] bool command_panel_keyboard() const override { return commands.panel_keyboard(); }
  bool save_shortcut_key(const shell::LogicalKey& key, shell::Modifiers modifiers) override {
    return persistence.save_shortcut_key(key, modifiers);
  }
  // The project menu's project requests and approved-root sheet.
  [[nodiscard]] std::optional<std::string> save_shortcut() override { return persistence.save_shortcut(); }
  void await_project_reply(base::Receiver<protocol::ControlOutcome> receiver) override {
    persistence.await_project_reply(std::move(receiver));
  }
  void note_project_refusal(std::string text) override { persistence.note_project_refusal(std::move(text)); }
  [[nodiscard]] std::vector<protocol::Reply> take_project_replies() override {
    return persistence.take_project_replies();
  }
  [[nodiscard]] std::optional<std::string> show_root_sheet(const std::vector<application::documents::ProjectRoot>& roots,
                                                           platform::ChooserOptions options,
                                                           platform::ChooserCompletion done) override {
    return image_imports.show_root_sheet(roots, options, std::move(done), 0);
  }
  [[nodiscard]] bool appearance_dark() const override { return window::dark_theme(settings.theme(), w.system_theme_); }
};

}  // namespace florn::renderer::window
