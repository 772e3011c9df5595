/*
 * Builds the desktop configuration by laying environment variables over defaults, and stops at the
 * first value it rejects. Paths are read as raw bytes, while numbers and free text go through a
 * UTF-8 check that treats a malformed value as unset. The control port is handled before the token
 * file, because the port decides whether a token file is allowed and what its default name is. The
 * recent projects and theme files are derived from the recovery folder on demand, so they move
 * with it.
 */
#include "infrastructure/config/desktop_config.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <string_view>

#include "base/system/temporary_folder.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"

namespace florn::infrastructure::config {
namespace {

using Cases = ConfigErrorCases;

// The view points into the environment itself, so it must be copied before anything changes the
// variable. A variable set to nothing gives an empty view, not `nullopt`.
std::optional<std::string_view> config_raw(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// A variable read as text: unset, or not UTF-8, counts as unset.
std::optional<std::string_view> config_text(const char* name) {
  auto raw = config_raw(name);
  if (!raw || !base::is_valid_utf8(*raw)) return std::nullopt;
  return raw;
}

bool config_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// One or more ASCII digits after an optional "+", within `max`.
std::optional<std::uint64_t> config_decimal(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Covers both an empty text and a lone "+".
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so a long text cannot wrap around. With a maximum of 65535,
    // "65536" stands at 6553 before the last digit, becomes 65536 and is refused.
    if (value > max) return std::nullopt;
  }
  return value;
}

bool config_is_directory(std::string_view path) {
  struct stat status{};
  // `stat` needs a terminated string, hence the copy. It follows symbolic links, so a link to a
  // folder counts; a path that cannot be examined does not.
  return ::stat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string Cases::Invalid::message() const { return variable + " must be a valid " + expectation; }

std::string Cases::RootEntry::message() const {
  return "FLORN_PROJECT_ROOTS entry " + base::quoted_path(entry) + " must be " + expectation;
}

std::filesystem::path default_recovery_dir() {
  if (auto data = base::user_data_folder()) return *data / "florn" / "recovery";
  return base::private_folder_in(base::temporary_folder(), "florn-recovery");
}

DesktopConfig DesktopConfig::defaults() {
  DesktopConfig config;
  config.recovery_dir = default_recovery_dir();
  return config;
}

base::Result<DesktopConfig, ConfigError> DesktopConfig::from_env() {
  DesktopConfig config = defaults();

  if (auto port = config_text("FLORN_CONTROL_PORT")) {
    auto value = config_decimal(*port, std::numeric_limits<std::uint16_t>::max());
    if (!value) return std::unexpected(Cases::Invalid{"FLORN_CONTROL_PORT", "port number"});
    config.control_port = static_cast<std::uint16_t>(*value);
  }

  const auto token = config_raw("FLORN_CONTROL_TOKEN_FILE");
  // Without a token variable, port 8080 gives "florn-control-8080.token" in the private temporary
  // folder. A token file without a port is an error, not ignored.
  if (config.control_port) {
    if (!token) {
      config.control_token_file =
          base::private_temporary_folder() / ("florn-control-" + std::to_string(*config.control_port) + ".token");
    } else if (config_absolute(*token)) {
      config.control_token_file = std::filesystem::path(*token);
    } else {
      return std::unexpected(Cases::Invalid{"FLORN_CONTROL_TOKEN_FILE", "an absolute path"});
    }
  } else if (token) {
    return std::unexpected(
        Cases::Invalid{"FLORN_CONTROL_TOKEN_FILE", "an absolute path paired with FLORN_CONTROL_PORT"});
  }

  if (auto roots = config_raw("FLORN_PROJECT_ROOTS")) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = roots->find(':', start);
      // For "/a:/b" the first entry is "/a" (0 to 2) and the second starts at 3 and runs to the
      // end. A leading, doubled or trailing colon gives an empty entry, which fails the absolute
      // path check.
      const std::string_view entry = roots->substr(start, end == std::string_view::npos ? end : end - start);
      if (!config_absolute(entry)) return std::unexpected(Cases::RootEntry{std::string(entry), "an absolute path"});
      if (!config_is_directory(entry)) {
        return std::unexpected(Cases::RootEntry{std::string(entry), "an existing directory"});
      }
      config.project_roots.emplace_back(entry);
      // Must come before `start` moves on: `npos + 1` wraps to 0 and would begin the list again.
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  if (auto recovery = config_raw("FLORN_RECOVERY_DIR")) {
    // Only the form of the path is checked here; unlike a project root, the folder need not exist.
    if (!config_absolute(*recovery)) return std::unexpected(Cases::Invalid{"FLORN_RECOVERY_DIR", "an absolute path"});
    config.recovery_dir = std::filesystem::path(*recovery);
  }

  if (auto url = config_text("FLORN_BACKEND_URL")) config.backend_url = std::string(*url);
  if (auto log = config_text("FLORN_LOG")) config.log_filter = std::string(*log);

  if (auto fps = config_text("FLORN_RENDER_TARGET_FPS")) {
    auto value = config_decimal(*fps, std::numeric_limits<std::uint16_t>::max());
    if (!value) return std::unexpected(Cases::Invalid{"FLORN_RENDER_TARGET_FPS", "positive integer"});
    config.render_target_fps = static_cast<std::uint16_t>(*value);
  }
  if (auto mib = config_text("FLORN_RENDER_MAX_TEXTURE_MIB")) {
    auto value = config_decimal(*mib, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::unexpected(Cases::Invalid{"FLORN_RENDER_MAX_TEXTURE_MIB", "positive integer"});
    config.render_max_texture_mib = static_cast<std::uint32_t>(*value);
  }
  return config;
}

namespace {

// `folder` with its last component replaced by `name`.
std::filesystem::path config_beside(const std::filesystem::path& folder, const char* name) {
  // A path ending in a slash has no filename, so "/x/recovery/" is first cut to "/x/recovery".
  // Without this step the file would land inside the recovery folder instead of in "/x".
  const std::filesystem::path trimmed = folder.has_filename() ? folder : folder.parent_path();
  return trimmed.parent_path() / name;
}

}  // namespace

std::filesystem::path DesktopConfig::recent_projects_file() const {
  return config_beside(recovery_dir, "recent-projects.json");
}

std::filesystem::path DesktopConfig::theme_preference_file() const {
  return config_beside(recovery_dir, "theme-preference");
}

}  // namespace florn::infrastructure::config
