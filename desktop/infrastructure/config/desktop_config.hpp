#pragma once
// `DesktopConfig`: the editor's whole configuration, read once from the
// environment at start-up (there is no configuration file). `from_env`
// reads the FLORN_* variables in a fixed order and refuses with the first
// `ConfigError` met; `default_recovery_dir` places the recovery journal.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error/error_family.hpp"

namespace florn::infrastructure::config {

struct ConfigErrorCases {
  // "<variable> must be a valid <expectation>".
  struct Invalid {
    std::string variable;
    std::string expectation;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  // "FLORN_PROJECT_ROOTS entry <quoted entry> must be <expectation>".
  struct RootEntry {
    std::string entry;
    std::string expectation;
    std::string message() const;
    bool operator==(const RootEntry&) const = default;
  };
  using Variant = std::variant<Invalid, RootEntry>;
};

class ConfigError : public base::ErrorVariant<ConfigErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The recovery folder when FLORN_RECOVERY_DIR is unset: "florn/recovery" in
// the user's data folder, else "florn-recovery" in the temporary folder
// (or, when another user holds that name, the folder of ours beside it).
std::filesystem::path default_recovery_dir();

struct DesktopConfig {
  std::optional<std::uint16_t> control_port;
  // Present exactly when `control_port` is.
  std::optional<std::filesystem::path> control_token_file;
  // Absolute paths of existing folders, as given.
  std::vector<std::filesystem::path> project_roots;
  std::filesystem::path recovery_dir;
  std::string backend_url = "http://127.0.0.1:4317";
  std::string log_filter = "info";
  std::uint16_t render_target_fps = 60;
  std::uint32_t render_max_texture_mib = 512;

  // The defaults; reads only what `default_recovery_dir` reads.
  static DesktopConfig defaults();
  // The defaults overridden by the environment, or the first refusal in
  // reading order.
  [[nodiscard]] static base::Result<DesktopConfig, ConfigError> from_env();

  // "recent-projects.json" and "theme-preference" lie beside the recovery
  // folder.
  std::filesystem::path recent_projects_file() const;
  std::filesystem::path theme_preference_file() const;

  bool operator==(const DesktopConfig&) const = default;
};

}  // namespace florn::infrastructure::config
