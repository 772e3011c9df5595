#pragma once
// `ControlConfig`: where the editor's control port is, how long one exchange
// with it may take and where its credential file lies. `from_env` reads the
// three FLORN_CONTROL_* variables once at start-up.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace florn::mcp::control {

struct ControlConfig {
  static constexpr std::uint16_t kDefaultPort = 4319;
  static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

  std::uint16_t port = kDefaultPort;
  std::chrono::milliseconds timeout = kDefaultTimeout;
  std::string token_file;
  // `token_file` is the default one in the editor's private temporary
  // folder, which may be made after this was read (`credential_path`).
  bool default_token_file = false;

  // Reads the process environment. The error is one whole sentence naming
  // the variable; the first bad variable (port, time-out, token) decides.
  [[nodiscard]] static std::expected<ControlConfig, std::string> from_env();
  // The same over any lookup (a variable that is absent gives nothing).
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  [[nodiscard]] static std::expected<ControlConfig, std::string> from_lookup(const Lookup& lookup);

  // The fixed settings of a server that talks to the editor in process:
  // nothing reads them.
  static ControlConfig in_process() { return ControlConfig{0, kDefaultTimeout, ""}; }

  // Where the credential is now: `token_file`, or for the default one the
  // editor's private temporary folder as it stands (another of its name
  // when another user took the usual one first and the editor made it).
  [[nodiscard]] std::string credential_path() const;

  bool operator==(const ControlConfig&) const = default;
};

}  // namespace florn::mcp::control
