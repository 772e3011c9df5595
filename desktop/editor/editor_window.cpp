#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/agent/text_entry.hpp"
#include "editor/lifecycle/early_gpu.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/present/present_window.hpp"
#include "platform/clipboard/sdl_clipboard.hpp"
#include "platform/window/window_furniture.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

// ---------------------------------------------------------------- the clock

namespace {

// The welcome screen's name field copies and pastes through the clipboard
// the window holds when it does (one may be set after the screen shows),
// the system's until the window holds one. The screen is the window's own,
// so the window's slot outlives it.
class WelcomeFieldClipboard final : public application::clipboard::Clipboard {
 public:
  explicit WelcomeFieldClipboard(const std::shared_ptr<const application::clipboard::Clipboard>& held)
      : held_(held) {}
  [[nodiscard]] std::string debug_description() const override { return "WelcomeFieldClipboard"; }
  [[nodiscard]] std::optional<std::string> read_text() const override { return current().read_text(); }
  [[nodiscard]] bool write_text(std::string_view text) const override { return current().write_text(text); }

 private:
  [[nodiscard]] const application::clipboard::Clipboard& current() const {
    return held_ ? *held_ : static_cast<const application::clipboard::Clipboard&>(system_);
  }

  const std::shared_ptr<const application::clipboard::Clipboard>& held_;
  platform::SdlClipboard system_;
};

application::ThemeChoice wire_choice(application::preferences::ThemeChoice choice) {
  using Choice = application::preferences::ThemeChoice;
  switch (choice) {
    case Choice::Light: return {application::ThemeChoice::Value::Light};
    case Choice::Dark: return {application::ThemeChoice::Value::Dark};
    case Choice::System: return {application::ThemeChoice::Value::System};
  }
  std::unreachable();
}

}  // namespace

std::string clock_label(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  const std::int64_t seconds =
      since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return fmt::format("{:02}:{:02} UTC", (seconds / 3600) % 24, (seconds / 60) % 60);
}

// ------------------------------------------------------------ construction

std::unique_ptr<EditorWindow> EditorWindow::create(WindowConfig config, domain::Document document) {
  return std::unique_ptr<EditorWindow>(new EditorWindow(std::move(config), std::move(document)));
}

EditorWindow::EditorWindow(WindowConfig config, domain::Document document)
    : config_(std::move(config)),
      session_(std::move(document), clock_),
      context_{session_, CanvasView{camera_, logical_size_, scale_factor_}, outbox_, *this, clock_} {
  // The panels' clock counts from its first reading: before any instant
  // the window's areas take.
  (void)panel_clock_ms();
  logical_size_ = DesignSize{std::max(config_.design.width, 1.0f), std::max(config_.design.height, 1.0f)};
  camera_.zoom = 1.0f;
  camera_.center = {0.0f, 0.0f};
  camera_.viewport = {logical_size_.width, logical_size_.height};
  areas_ = std::make_unique<Areas>(*this);
}

EditorWindow::~EditorWindow() { release_in_order(); }

// The settings, native furniture, renderer and panels go first; then the
// threads and shared services in their fixed order, the proxy last.
void EditorWindow::release_in_order() {
  areas_->screens.drop_present();
  native_window_.reset();
  // What this run's frames compiled is kept for the next start.
  if (gpu_) {
    if (auto saved = gpu_->device().save_pipeline_cache(); !saved) {
      spdlog::warn("pipeline cache not saved error={}", saved.error());
    }
  }
  gpu_.reset();
  // The thread that made the device ahead of the window lets go of its
  // warm-up renderer and ends before the driver is left to the process end.
  release_early_gpu();
  join_early_gpu();
  areas_->screens.drop_welcome();
  areas_->screens.set_kind(ScreenKind::None);
  // 1. The preferences port, and its queue: the detached thread ends when
  // it sees the queue closed.
  preferences_.reset();
  areas_->work.close_preferences();
  // 2. The listener stops accepting; it is not waited for.
  areas_->control_connection.close();
  // 3.
  document_store_.reset();
  areas_->exports.set_store(nullptr);
  recovery_store_.reset();
  // 4. Each stopped and joined in turn; 5. the image worker is told to stop
  // and let go.
  areas_->work.stop_workers();
  asset_source_.reset();
  import_ports_.reset();
  // 6.
  proxy_.reset();
}

// -------------------------------------------------------------------- ports

void EditorWindow::show_welcome(std::shared_ptr<const application::welcome::WelcomeAccess> access) {
  // The name field copies and pastes through the window's clipboard.
  areas_->welcome.show(std::move(access), std::make_unique<widgets::input::BandTextEditing>(
                                       std::make_shared<WelcomeFieldClipboard>(areas_->widgets.clipboard())));
}

std::unique_ptr<Gpu> EditorWindow::install_gpu(std::unique_ptr<Gpu> gpu) {
  std::swap(gpu_, gpu);
  return gpu;
}

void EditorWindow::set_document_store(std::shared_ptr<const application::documents::DocumentStore> store) {
  document_store_ = std::move(store);
}

void EditorWindow::set_agent_port(std::shared_ptr<const AgentPort> port) {
  areas_->agent_state.attach_port(std::move(port));
}

void EditorWindow::set_theme_packages(std::shared_ptr<const application::themes::ThemePackages> packages) {
  areas_->inspector_edits.set_theme_packages(std::move(packages));
}

void EditorWindow::set_export_store(std::shared_ptr<const application::exports::PngExportStore> store) {
  areas_->exports.set_store(std::move(store));
}

void EditorWindow::set_import_ports(ImportPorts ports) {
  import_ports_.reset();
  import_ports_.emplace(std::move(ports));
}

void EditorWindow::set_recovery_store(std::shared_ptr<const application::recovery::RecoveryStore> store) {
  recovery_store_ = std::move(store);
}

void EditorWindow::set_recovery_off() {
  areas_->screens.set_recovery_off();
  toast_.warn(std::string(kRecoveryOffNotice));
}

void EditorWindow::set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) {
  asset_source_ = source;
  imported_meshes_.set_source(std::move(source));
}

// ------------------------------------------------------------------ theme

void EditorWindow::set_preferences(std::shared_ptr<const application::preferences::Preferences> preferences) {
  if (auto stored = preferences->theme(); !stored) {
    spdlog::warn("preferences unavailable reason={}", stored.error());
  } else {
    areas_->settings.set_theme(*stored);
  }
  preferences_ = std::move(preferences);
  // At start-up the preferences come before the window: laying the welcome
  // screen out now would wait for the installed fonts, which are listed
  // while the window and its renderer come up. `resumed` lays it out.
  if (areas_->screens.welcome() && !native_window_) areas_->screens.defer_welcome_layout(true);
  apply_theme();
}

void EditorWindow::apply_theme() {
  const bool dark = dark_theme(areas_->settings.theme(), system_theme_);
  palette_ = ui::Palette::of(dark);
  theme_palette_ = dark ? Palette::dark() : Palette::light();
  if (native_window_) {
    if (auto painted = platform::set_window_background(*native_window_, background_word(palette_.rgb(ui::Token::Background)));
        !painted) {
      spdlog::warn("could not update the native window background error={}", painted.error().message());
    }
  }
  if (gpu_) gpu_->set_grid_style(canvas_grid_style(palette_, config_.grid));
  outbox_.post(protocol::Event{protocol::Event::Appearance{wire_choice(areas_->settings.theme()), is_dark(palette_)}});
  if (areas_->screens.welcome()) {
    areas_->screens.set_welcome_dark(is_dark(palette_));
    areas_->screens.refresh_welcome();
  }
  areas_->upkeep.rebuild_overlay_bands();
  request_redraw();
}

void EditorWindow::request_redraw() {
  if (shell::Window* present = areas_->present.native_window()) {
    present->request_redraw();
    return;
  }
  if (native_window_) native_window_->request_redraw();
}

namespace {

// FNV-1a over the bits of the cameras' numbers: any move of either camera
// changes it, and a number that is not one compares equal to itself.
struct CameraHash {
  std::uint64_t value = 14695981039346656037ULL;
  void add(float number) {
    const auto bits = std::bit_cast<std::uint32_t>(number);
    for (int i = 0; i < 4; ++i) {
      value ^= (bits >> (8 * i)) & 0xFFU;
      value *= 1099511628211ULL;
    }
  }
};

}  // namespace

EditorWindow::ShownStamps EditorWindow::shown_stamps() const {
  CameraHash cameras;
  for (const float number : {camera_.center.x, camera_.center.y, camera_.viewport.x, camera_.viewport.y, camera_.zoom}) {
    cameras.add(number);
  }
  if (orbit_) {
    for (const float number : {orbit_->width, orbit_->height, orbit_->target.x, orbit_->target.y, orbit_->target.z,
                               orbit_->distance, orbit_->yaw, orbit_->pitch, orbit_->fov_y}) {
      cameras.add(number);
    }
  }
  return ShownStamps{areas_->tools.shown_stamp(), cameras.value, areas_->panel_controller.shown_stamp(),
                     bands_.shown_stamp(), bands_.agent_menus().shown_stamp(), areas_->text_entry.shown_stamp(),
                     areas_->pickers.shown_stamp(), areas_->comment_threads.shown_stamp(), tool_.value(),
                     areas_->screens.shown_stamp(), areas_->onboarding.shown_stamp(),
                     areas_->context_menu.shown_stamp(), areas_->omnibar.shown_stamp(),
                     areas_->project_menu.shown_stamp(), areas_->image_imports.shown_stamp(),
                     areas_->persistence.shown_stamp()};
}

void EditorWindow::ask_frame_for_changes() {
  const ShownStamps shown = shown_stamps();
  if (shown == shown_asked_) return;
  shown_asked_ = shown;
  request_redraw();
}

}  // namespace florn::renderer::window
