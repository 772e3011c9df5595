// Fuzz target for what the editor reads at start besides documents:
// the configuration from the environment and the recent list. Line n of the
// input is the value of the n-th FLORN_* variable (unset past the last
// line); the whole input is the recent list's file. Nothing may crash,
// hang or leak; a configuration that reads pairs the control port with its
// token file, and a recent list that reads writes back to text that reads
// as the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "base/fuzz/fuzz_scratch.hpp"
#include "base/json/writer.hpp"
#include "infrastructure/config/desktop_config.hpp"
#include "infrastructure/welcome/local_welcome_access.hpp"

namespace FLORN_UNIT {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kVariables[] = {
    "FLORN_CONTROL_PORT", "FLORN_CONTROL_TOKEN_FILE", "FLORN_PROJECT_ROOTS",     "FLORN_RECOVERY_DIR",
    "FLORN_BACKEND_URL",  "FLORN_LOG",                "FLORN_RENDER_TARGET_FPS", "FLORN_RENDER_MAX_TEXTURE_MIB",
};

void check_configuration(std::string_view text) {
  bool more = true;
  for (const char* name : kVariables) {
    if (!more) {
      ::unsetenv(name);
      continue;
    }
    const std::size_t end = text.find('\n');
    ::setenv(name, std::string(text.substr(0, end)).c_str(), 1);
    more = end != std::string_view::npos;
    if (more) text.remove_prefix(end + 1);
  }
  auto config = florn::infrastructure::config::DesktopConfig::from_env();
  if (!config) {
    require(!config.error().message().empty());
    return;
  }
  require(config->control_port.has_value() == config->control_token_file.has_value());
  for (const auto& root : config->project_roots) require(root.is_absolute());
}

void check_recent_list(std::string_view text) {
  const auto file = florn::base::fuzz::fuzz_scratch_folder() / "recent-projects.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  auto list = florn::infrastructure::welcome::read_recent_list(file);
  if (!list) {
    require(list.error().starts_with("Recent projects could not be read: "));
    return;
  }
  florn::json::Writer writer;
  writer.begin_array();
  for (const auto& path : *list) writer.string(path);
  writer.end_array();
  const std::string written = writer.take();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(written.data(), static_cast<std::streamsize>(written.size()));
  auto again = florn::infrastructure::welcome::read_recent_list(file);
  require(again.has_value() && *again == *list);
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_configuration(text);
  check_recent_list(text);
  return 0;
}
