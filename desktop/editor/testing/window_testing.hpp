#pragma once
// Test access to an `EditorWindow`'s state, and small fixtures: a window
// over an untitled document with one 2D scene, and a recording
// `RecoveryStore` for journal tests.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

// The band desk's held tool buttons, as a press held on one leaves them.
struct BandDeskTesting {
  static ToolFlyouts& flyouts(BandDesk& desk) { return desk.flyouts_; }
};

struct EditorWindow::Testing {
  static std::optional<PendingPersistence>& pending_persistence(EditorWindow& w) {
    return w.areas().work.pending_persistence();
  }
  static std::optional<PendingCapture>& pending_capture(EditorWindow& w) { return w.areas().work.pending_capture(); }
  static std::optional<PendingRecovery>& pending_recovery(EditorWindow& w) { return w.areas().work.pending_recovery(); }
  static std::optional<PendingImageStore>& pending_image_store(EditorWindow& w) {
    return w.areas().work.pending_image_store();
  }
  static std::optional<WindowError>& pending_error(EditorWindow& w) { return w.pending_error_; }
  static std::optional<WelcomeScreen>& welcome(EditorWindow& w) { return w.areas().screens.welcome(); }
  static bool route_screen_input(EditorWindow& w, const shell::WindowEvent& event) {
    return w.areas().screen_input.route_screen_input(event);
  }
  static ScreenUpkeep& upkeep(EditorWindow& w) { return w.areas().upkeep; }
  static ToolFlyouts& flyouts(EditorWindow& w) { return BandDeskTesting::flyouts(w.areas().band_desk); }
  // The window's size in physical pixels at `scale`, as a resize gives it.
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale = 1.0) {
    w.window_size_ = shell::PhysicalSize{width, height};
    w.scale_factor_ = scale;
    w.camera_.viewport = {static_cast<float>(width), static_cast<float>(height)};
  }
  static canvas_chrome::Toast& toast(EditorWindow& w) { return w.toast_; }
  // What every area is handed: the session, the view, the Outbox.
  static const EditorContext& context(EditorWindow& w) { return w.context_; }
  static std::optional<Instant>& caret_blink_epoch(EditorWindow& w) { return w.caret_blink_epoch_; }
  static FrameWaits& frame_waits(EditorWindow& w) { return w.areas().frame_waits; }
  static std::unique_ptr<RecoveryWorker>& recovery_worker(EditorWindow& w) { return w.areas().work.recovery_worker(); }
  static std::unique_ptr<PersistenceWorker>& persistence_worker(EditorWindow& w) {
    return w.areas().work.persistence_worker();
  }
  static std::unique_ptr<CaptureWorker>& capture_worker(EditorWindow& w) { return w.areas().work.capture_worker(); }
  static std::unique_ptr<ExportWorker>& export_worker(EditorWindow& w) { return w.areas().work.export_worker(); }
  static std::unique_ptr<ImageWorker>& image_worker(EditorWindow& w) { return w.areas().work.image_worker(); }
  static DesignSize logical_size(const EditorWindow& w) { return w.logical_size_; }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.session_.selection(); }
  static std::uint64_t highest_capture_number(const EditorWindow& w) { return w.areas().work.capture_ids().last; }
  static std::deque<RecoveryId>& discard_queue(EditorWindow& w) { return w.areas().work.discard_queue(); }
  static domain::Document& document(EditorWindow& w) { return w.session_.document(); }
  static std::vector<BackendTurnRecord>& agent_turns(EditorWindow& w) { return w.areas().agent_desk.backend_turns(); }
  static OnboardingScreen& onboarding(EditorWindow& w) { return w.areas().onboarding; }
  // Pins the window's clock; none: the monotonic clock again.
  static void pin_clock(EditorWindow& w, std::optional<Instant> now) { w.pinned_now_ = now; }
  static std::optional<std::pair<std::int32_t, std::int32_t>>& onboarding_saved_position(EditorWindow& w) {
    return w.areas().agent_desk.onboarding().saved_position;
  }
  static bool& gizmo_drag(EditorWindow& w) { return w.areas().canvas_input.gizmo_drag(); }
  // Opens the scene directly (as the scene list would) and notes its place.
  static void open_scene(EditorWindow& w, const domain::SceneId& scene) {
    DocumentSession::Testing::open_scene(w.session_, scene);
  }
  // Marks a window fit as pending (as after leaving the welcome screen).
  static void begin_fit(EditorWindow& w) { w.areas().screens.fit().emplace(); }
  static void end_fit(EditorWindow& w) { w.areas().screens.fit().reset(); }
  static void install_gpu(EditorWindow& w, Gpu gpu) { w.gpu_ = std::make_unique<Gpu>(std::move(gpu)); }
  static std::unique_ptr<Gpu>& gpu(EditorWindow& w) { return w.gpu_; }
  // The window's own state as its areas are handed it.
  static shell::PhysicalSize& window_size(EditorWindow& w) { return w.window_size_; }
  static std::optional<camera::Camera3d>& orbit(EditorWindow& w) { return w.orbit_; }
  static protocol::Tool& tool(EditorWindow& w) { return w.tool_; }
  static std::optional<EventProxy>& proxy(EditorWindow& w) { return w.proxy_; }
  static std::shared_ptr<const application::documents::DocumentStore>& document_store(EditorWindow& w) {
    return w.document_store_;
  }
  static WorkHub& work(EditorWindow& w) { return w.areas().work; }
  static DocumentSession& session(EditorWindow& w) { return w.session_; }
  static AgentComposer& agent(EditorWindow& w) { return w.areas().agent_desk.composer(); }
  static std::shared_ptr<const AgentPort>& agent_port(EditorWindow& w) { return w.areas().agent_desk.port(); }
  static camera::Camera2d& camera(EditorWindow& w) { return w.camera_; }
  static void route(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  static ActivityFlash& activity_flash(EditorWindow& w) { return w.areas().canvas_frame.activity_flash(); }
};

}  // namespace florn::renderer::window
