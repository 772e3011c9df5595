#pragma once
// `EditorWindow`: the editor's main-thread owner. It keeps the native
// window, the renderer, the palettes, the frame's timing, the panels, the
// toast, the view and the ports, and it owns the areas (`Areas`,
// editor_areas.hpp), which own the rest and are wired to each other there.
// Other threads reach it only through `UserEvent`s. Start at `create` and
// `run` (lifecycle.cpp); the event-loop hooks are `resumed`, `user_event`,
// `window_event` and `about_to_wait`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/user_event.hpp"
#include "editor/context/window_config.hpp"
#include "editor/context/window_error.hpp"
#include "editor/workers/import_ports.hpp"
#include "platform/window/window_furniture.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::application::assets {
class AssetSource;
}
namespace florn::application::documents {
class DocumentStore;
}
namespace florn::application::exports {
class PngExportStore;
}
namespace florn::application::preferences {
class Preferences;
}
namespace florn::application::recovery {
class RecoveryStore;
}
namespace florn::application::themes {
class ThemePackages;
}
namespace florn::application::welcome {
class WelcomeAccess;
}
namespace florn::renderer {
class Gpu;
}

namespace florn::renderer::window {

class AgentPort;

using Instant = std::chrono::steady_clock::time_point;

// The wall clock in UTC as "HH:MM UTC"; a time before the epoch counts as 0.
[[nodiscard]] std::string clock_label(std::chrono::system_clock::time_point now);

// What one idle pass decided.
struct IdleOutcome {
  std::optional<Instant> wake_at;  // none: wait for the next event
  bool redraw = false;
};

class EditorWindow final : public shell::ApplicationHandler<UserEvent>, public RedrawHandle {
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
  // The agent's road to its model (none leaves the agent unavailable).
  void set_agent_port(std::shared_ptr<const AgentPort> port);
  void set_theme_packages(std::shared_ptr<const application::themes::ThemePackages> packages);
  void show_welcome(std::shared_ptr<const application::welcome::WelcomeAccess> access);
  void set_document_store(std::shared_ptr<const application::documents::DocumentStore> store);
  void set_export_store(std::shared_ptr<const application::exports::PngExportStore> store);
  // Installs the group, releasing any group installed before.
  void set_import_ports(ImportPorts ports);
  void set_recovery_store(std::shared_ptr<const application::recovery::RecoveryStore> store);
  // This run journals no unsaved work: the welcome screen says so, and a
  // lasting warning in the editing view and in the window's status does.
  void set_recovery_off();
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source);
  // Reads the stored theme at once (a failure is a warning) and keeps the port.
  void set_preferences(std::shared_ptr<const application::preferences::Preferences> preferences);

  // ------------------------------------------------------------- queries
  [[nodiscard]] const WindowConfig& config() const { return config_; }
  // The session, the canvas view, the outbox, the redraw handle and the
  // clock, as every area is handed them (editor_context.hpp).
  [[nodiscard]] const EditorContext& context() const { return context_; }
  // The areas (editor_areas.hpp): the document's road, `ProtocolEdits`, the
  // canvas input and tools, the commands, the screens, the panels' desk,
  // the pickers, `RequestDispatcher`, `BackgroundWork` and the others.
  struct Areas;
  [[nodiscard]] Areas& areas() { return *areas_; }
  [[nodiscard]] const Areas& areas() const { return *areas_; }
  [[nodiscard]] const std::optional<WindowError>& pending_error() const { return pending_error_; }
  // The notice line, which the areas show their notices on.
  [[nodiscard]] const canvas_chrome::Toast& toast() const { return toast_; }
  // A notice on it at `now` (held behind the one shown); `expire_toast`
  // lets the held one take over at its time.
  void show_toast(bool refused, std::string text, bool plain, Instant now) {
    toast_.show(refused, std::move(text), plain, now);
  }
  bool expire_toast(Instant now) { return toast_.expire(now); }
  [[nodiscard]] const ui::Palette& palette() const { return palette_; }
  [[nodiscard]] const Palette& theme_palette() const { return theme_palette_; }
  [[nodiscard]] const std::shared_ptr<shell::Window>& native_window() const { return native_window_; }
  [[nodiscard]] const Gpu* gpu() const { return gpu_.get(); }
  [[nodiscard]] shell::PhysicalSize window_size() const { return window_size_; }
  [[nodiscard]] protocol::Tool tool() const { return tool_; }
  // The panels (bands/bands_host.hpp).
  [[nodiscard]] const Bands& bands() const { return bands_; }
  // The window's one clock, which every area is handed too
  // (`context().clock`): the monotonic clock, unless held (`hold_clock_at`).
  [[nodiscard]] Instant window_now() const { return clock_.now(); }

  // ------------------------------------------------------------- loop
  // One posted event, then the common tail (a redraw); true when the loop
  // must end because a fatal error was recorded.
  [[nodiscard]] bool handle_user_event(UserEvent event);
  // One idle pass at `now`: the timers, then the next wake-up. Without a
  // loop nothing that needs one (opening Present) happens.
  IdleOutcome idle_pass(shell::ActiveEventLoop* loop, Instant now);
  // Asks a redraw of the window on screen.
  void request_redraw() override;
  // Asks for a frame when what the window shows changed since the frame it
  // last asked for: an area's `ShownStamp` moved, or the view's cameras did.
  void ask_frame_for_changes();
  // Every input event of the window, in routing order: full-window
  // screens, the panels, playback, then the canvas. Control clients drive
  // it with synthesized events.
  void route_window_input(const shell::WindowEvent& event);

  // ------------------------------------------- the window and its theme
  // The palette of the preference and the system theme, then the native
  // background, the canvas grid, the clients and the screens follow it.
  void apply_theme();
  // The editor window's minimum size, renderer, furniture and uploads. The
  // renderer it replaces is released first: a window holds one swapchain.
  [[nodiscard]] std::expected<void, WindowError> window_ready(std::shared_ptr<shell::Window> window);
  // Ends the welcome screen and asks for the editor's size on the usable
  // area of the display; the matching resize finishes the fit.
  void fit_window_to_screen();
  void finish_window_fit(shell::PhysicalSize size);
  // Logs ERROR "fatal renderer error", keeps the error for `run` and ends the loop.
  void fatal_renderer_error(shell::ActiveEventLoop& loop, WindowError error);
  void publish_frame_context();
  // A stale size (not the window's current one) is ignored.
  void window_resized(std::uint32_t width, std::uint32_t height);

  // ------------------------------------------------ a host without a loop
  // What the native window, the event loop and a resize give the window, for
  // a host that drives it without them (a benchmark, a headless test).
  // The renderer made without a surface; the one it replaces is handed back.
  std::unique_ptr<Gpu> install_gpu(std::unique_ptr<Gpu> gpu);
  [[nodiscard]] Gpu* gpu() { return gpu_.get(); }
  // The size in physical pixels, as a resize leaves it (the view is not moved).
  void put_window_size(shell::PhysicalSize size) { window_size_ = size; }
  // The proxy the workers and ports post through, as the loop's start makes it.
  void set_event_proxy(EventProxy proxy) { proxy_.emplace(std::move(proxy)); }
  // Holds the window's clock at one instant; none: the monotonic clock again.
  void hold_clock_at(std::optional<Instant> now) { clock_.hold_at(now); }
  // The caret's blink starts over at `at`, as a field taking the keyboard does.
  void restart_caret_blink(Instant at) { caret_blink_epoch_ = at; }
  // The error the loop ends on, for a host with no loop to end.
  void keep_fatal_error(WindowError error) { pending_error_ = std::move(error); }
  // The open 3D scene's orbit camera; none in a 2D scene.
  [[nodiscard]] const std::optional<camera::Camera3d>& orbit() const { return orbit_; }
  // The orbit camera's picture spans `width` × `height` pixels (a resize
  // gives it the window's); nothing in a 2D scene.
  void size_orbit(float width, float height);

 private:
  EditorWindow(WindowConfig config, domain::Document document);
  void release_in_order();
  void draw_frame(shell::ActiveEventLoop& loop);

  // Settings and native furniture.
  WindowConfig config_;
  std::shared_ptr<shell::Window> native_window_;
  // The window system's appearance; none: unknown (X11 tells none).
  std::optional<shell::Theme> system_theme_;
  std::optional<platform::WindowButtons> window_buttons_;
  // Physical pixels, at least 1 each way.
  shell::PhysicalSize window_size_{1, 1};
  // The renderer.
  std::unique_ptr<Gpu> gpu_;
  // The theme palette; light until a theme is applied.
  ui::Palette palette_ = ui::Palette::light();
  Palette theme_palette_ = Palette::light();
  canvas_chrome::Toast toast_;
  // The open document, and what every area is handed.
  EditorClock clock_;
  DocumentSession session_;
  EditorContext context_;
  protocol::Tool tool_ = protocol::Tool::Select;
  import::ImportedMeshes imported_meshes_;
  // The ports.
  std::shared_ptr<const application::preferences::Preferences> preferences_;
  std::shared_ptr<const application::documents::DocumentStore> document_store_;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery_store_;
  std::shared_ptr<const application::assets::AssetSource> asset_source_;
  std::optional<ImportPorts> import_ports_;
  std::optional<WindowError> pending_error_;
  protocol::Outbox outbox_;
  std::optional<EventProxy> proxy_;
  // The view.
  DesignSize logical_size_;
  double scale_factor_ = 1.0;
  camera::Camera2d camera_;
  std::optional<camera::Camera3d> orbit_;
  // The caret's blink starts over from here; the half-period of it (with
  // its epoch) that the idle pass last asked a frame for.
  std::optional<Instant> caret_blink_epoch_;
  std::optional<std::pair<Instant, std::uint64_t>> caret_phase_asked_;
  // What the window showed when it last asked for a frame: the areas'
  // stamps, the cameras' own values, hashed, and the tool.
  struct ShownStamps {
    std::uint64_t tools = 0;
    std::uint64_t cameras = 0;
    std::uint64_t panels = 0;
    std::uint64_t bands = 0;
    std::uint64_t menus = 0;
    std::uint64_t text_entry = 0;
    std::uint64_t pickers = 0;
    std::uint64_t comments = 0;
    std::uint64_t screens = 0;
    std::uint64_t onboarding = 0;
    std::uint64_t context_menu = 0;
    std::uint64_t omnibar = 0;
    std::uint64_t project_menu = 0;
    std::uint64_t image_chooser = 0;
    std::uint64_t project_storage = 0;
    std::uint64_t tool = 0;
    bool operator==(const ShownStamps&) const = default;
  };
  [[nodiscard]] ShownStamps shown_stamps() const;
  ShownStamps shown_asked_;
  // The panels.
  Bands bands_;
  // Built last, after the state above that the areas are handed, and so
  // released first.
  std::unique_ptr<Areas> areas_;
};

}  // namespace florn::renderer::window
