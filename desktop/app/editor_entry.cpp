#include "app/editor_entry.hpp"
#include "app/editor_entry_with.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/agent/host.hpp"
#include "app/log_filter.hpp"
#include "base/system/temporary_folder.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/lifecycle/early_gpu.hpp"
#include "editor/window_launch.hpp"
#include "infrastructure/config/desktop_config.hpp"
#include "infrastructure/credential/control_credential.hpp"
#include "infrastructure/preferences/local_preferences.hpp"
#include "infrastructure/raster/process_raster_decoder.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/themes/theme_package.hpp"
#include "infrastructure/welcome/local_welcome_access.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "platform/secrets/keyring_secret_store.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::app {

namespace {

namespace window = renderer::window;

// Ends the process without running static destructors: detached threads
// (the agent, the welcome and image workers, the control listener) may
// still use what those would destroy.
[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

[[noreturn]] void fatal(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  end_process(2);
}

std::string control_port_text(const std::optional<std::uint16_t>& port) {
  return port ? fmt::format("Some({})", *port) : std::string("None");
}

// The running executable's own path.
std::optional<std::filesystem::path> own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

// The agent port: the host on its own thread, with the provider key in the
// keyring and the threads under the user's data folder; the offline port
// when any of that cannot start.
std::shared_ptr<const window::AgentPort> start_agent(agent::ModelClientFactory model_clients) {
  const auto data = base::user_data_folder();
  std::expected<std::shared_ptr<agent::Host>, std::string> host =
      std::unexpected(std::string(agent::kNoThreadFolder));
  if (data) {
    host = agent::start_host(std::make_shared<const platform::KeyringSecretStore>(agent::kProviderService),
                             *data / "Florn" / "threads", std::move(model_clients));
  }
  if (host) return std::move(*host);
  spdlog::error("native agent unavailable reason={}", host.error());
  return std::make_shared<const window::UnavailableAgent>();
}

// Listing the installed fonts takes tens of milliseconds and nothing needs
// them until the welcome screen is laid out, after the window and its
// renderer are up: a thread of its own lists them meanwhile. Without the
// thread the first text shaper lists them.
void start_listing_fonts() {
  try {
    std::thread([] { (void)renderer::text::shaper::face_catalogue(); }).detach();
  } catch (const std::system_error&) {
  }
}

// The GPU device and the first frame's shaders take longest to come up:
// they start at once, beside everything else the editor sets up before its
// window, which then finds them ready. Without an X display no window comes
// up to use them. The window's start hook starts them otherwise.
//
// Not in address-sanitizer builds: that allocator is not guarded across
// fork(), and SDL's start may fork (D-Bus autolaunch when no session bus is
// set) while this thread allocates, leaving the child blocked for good
// before it can exec. There they start after SDL's, from the start hook.
void start_device_early() {
#if !defined(__SANITIZE_ADDRESS__)
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    window::start_early_gpu();
  }
#endif
}

}  // namespace

void run_editor() { run_editor_with(agent::model_client_factory()); }

void run_editor_with(agent::ModelClientFactory model_clients) {
  start_device_early();
  start_listing_fonts();
  // 2. Configuration.
  auto config = infrastructure::config::DesktopConfig::from_env();
  if (!config) fatal(fmt::format("configuration error: {}", config.error().message()));

  // 3 to 5. Logging.
  install_logger(LogFilter::from_setting(config->log_filter), colour_wanted(std::getenv("NO_COLOR")));

  // 6. The control credential, when a token file is configured.
  std::optional<infrastructure::control_credential::ControlCredential> credential;
  std::optional<std::string> token;
  if (config->control_token_file) {
    auto published = infrastructure::control_credential::ControlCredential::publish(*config->control_token_file);
    if (!published) fatal(fmt::format("control credential error: {}", published.error().message()));
    credential.emplace(std::move(*published));
    token = credential->token();
  }

  // 7.
  window::WindowConfig window_config;
  window_config.application_name = "florn";
  window_config.control_token = std::move(token);
  window_config.control_port = config->control_port;
  spdlog::info(
      "starting florn desktop backend_url={} control_port={} target_fps={} frame_budget_us={} design_width={:.1f} "
      "design_height={:.1f}",
      config->backend_url, control_port_text(config->control_port), config->render_target_fps,
      frame_budget_us(config->render_target_fps), window_config.design.width, window_config.design.height);

  // 8. The initial document.
  domain::Document document = domain::Document::untitled();
  if (spdlog::should_log(spdlog::level::info)) {
    for (const auto& scene : document.scenes()) {
      spdlog::info("loaded scene scene={} kind={} nodes={} dependencies={}", scene.name(),
                   domain::scene_kind_name(scene.kind()), scene.nodes().size(), scene.dependencies().size());
    }
  }

  // 9, 10. The window's state is built as it runs (18, 19), with what it
  // is handed here; first the design agent.
  window::WindowPorts ports;
  ports.agent = start_agent(std::move(model_clients));

  // 11. The package store over the approved roots.
  auto store = infrastructure::storage::ScopedPackageStore::open(config->project_roots);
  if (!store) fatal(fmt::format("project root error: {}", store.error().message()));
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> shared_store = std::move(*store);

  // 12, 13.
  ports.welcome = std::make_shared<const infrastructure::welcome::LocalWelcomeAccess>(
      shared_store, config->recent_projects_file());
  ports.preferences =
      std::make_shared<const infrastructure::preferences::LocalPreferences>(config->theme_preference_file());

  // 14.
  ports.documents = shared_store;
  ports.exports = shared_store;
  ports.theme_packages = std::make_shared<const infrastructure::themes::ThemePackageFormat>();

  // 15, 16.
  auto executable = own_executable();
  if (!executable) fatal("image decoder executable unavailable");
  ports.imports = window::ImportPorts{
      shared_store, shared_store,
      std::make_shared<const infrastructure::raster_worker::ProcessRasterDecoder>(executable->parent_path() /
                                                                           "florn-raster-worker"),
      std::make_shared<const infrastructure::zqv::TovrekImporter>()};

  // 17. This run's recovery session.
  const application::recovery::RecoveryId session(base::new_v7());
  auto recovery = infrastructure::recovery::FileRecoveryStore::open_as(config->recovery_dir, session);
  // Another user may have taken the shared temporary folder's name first:
  // the journal goes to a folder of our own beside it, found again later.
  const std::filesystem::path shared_recovery = base::temporary_folder() / "florn-recovery";
  if (!recovery && config->recovery_dir == shared_recovery) {
    if (auto own = base::make_private_folder_in(base::temporary_folder(), "florn-recovery");
        own && *own != shared_recovery) {
      recovery = infrastructure::recovery::FileRecoveryStore::open_as(*own, session);
    }
  }
  if (!recovery) {
    spdlog::error("unsaved work will not survive a crash: the recovery journal is unavailable error={}",
                  recovery.error().message());
  } else {
    spdlog::info("journalling unsaved work journal={} session={}",
                 ((*recovery)->display_path() / (session.to_string() + ".recovery.json")).string(),
                 session.to_string());
    ports.recovery = std::move(*recovery);
  }

  // 18, 19.
  auto ran = window::launch_window(std::move(window_config), std::move(document), std::move(ports));
  if (!ran) {
    spdlog::error("editor window exited with an error error={}", ran.error().message());
    end_process(1);
  }
  shared_store.reset();
  credential.reset();
  end_process(0);
}

}  // namespace florn::app
