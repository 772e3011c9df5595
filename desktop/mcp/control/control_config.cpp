/*
 * Turns three environment values into a ControlConfig, or into the error text of the first bad
 * one. `from_env` merely supplies `getenv` as the lookup, and `from_lookup` does the checking. The
 * port is settled before the token path because the default file name contains it.
 * `credential_path` works out the default folder again on each call, so its answer can change
 * while the config does not.
 */
#include "mcp/control/control_config.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "base/system/temporary_folder.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace florn::mcp::control {
namespace {

constexpr std::string_view kPortText = "FLORN_CONTROL_PORT must be between 1 and 65535";
constexpr std::string_view kTimeoutText = "FLORN_CONTROL_TIMEOUT_MS must be 100..600000";
constexpr std::string_view kTokenText = "FLORN_CONTROL_TOKEN_FILE must be absolute";
constexpr std::uint64_t kMinTimeoutMs = 100;
constexpr std::uint64_t kMaxTimeoutMs = 600000;

// Empty or only Unicode White_Space.
bool is_blank(std::string_view text) { return base::trim_white_space(text).empty(); }

// An optional "+" then one or more ASCII digits, nothing else; nothing on
// overflow.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, so the sum never wraps. For 18446744073709551616, `value`
    // is 1844674407370955161 at the last digit 6, above the bound of 1844674407370955160, and
    // nothing is returned.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A value that is not UTF-8 counts as absent.
std::optional<std::string> readable(const ControlConfig::Lookup& lookup, std::string_view name) {
  auto value = lookup(name);
  if (!value || !base::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::expected<ControlConfig, std::string> ControlConfig::from_env() {
  return from_lookup([](std::string_view name) -> std::optional<std::string> {
    // `getenv` needs a terminated string, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

std::expected<ControlConfig, std::string> ControlConfig::from_lookup(const Lookup& lookup) {
  ControlConfig config;
  if (auto port = readable(lookup, "FLORN_CONTROL_PORT"); port && !is_blank(*port)) {
    const auto parsed = parse_decimal(*port);
    if (!parsed || *parsed == 0 || *parsed > 65535) return std::unexpected(std::string(kPortText));
    config.port = static_cast<std::uint16_t>(*parsed);
  }
  // Unlike the port and the token path, a blank time-out is an error, not an absent value:
  // `parse_decimal` finds no digit in it.
  if (auto timeout = readable(lookup, "FLORN_CONTROL_TIMEOUT_MS")) {
    const auto parsed = parse_decimal(*timeout);
    if (!parsed || *parsed < kMinTimeoutMs || *parsed > kMaxTimeoutMs) {
      return std::unexpected(std::string(kTimeoutText));
    }
    config.timeout = std::chrono::milliseconds(*parsed);
  }
  if (auto token = readable(lookup, "FLORN_CONTROL_TOKEN_FILE"); token && !is_blank(*token)) {
    config.token_file = std::move(*token);
  } else {
    const std::string name = "florn-control-" + std::to_string(config.port) + ".token";
    config.token_file = (base::private_temporary_folder() / name).string();
    config.default_token_file = true;
  }
  // Tests the untrimmed text, so " /abs/token" fails on its leading space. The default path passes
  // through here as well.
  if (config.token_file.empty() || config.token_file.front() != '/') {
    return std::unexpected(std::string(kTokenText));
  }
  return config;
}

std::string ControlConfig::credential_path() const {
  if (!default_token_file) return token_file;
  // Keeps only the file name, such as florn-control-5000.token, and puts it in the folder that
  // holds now.
  return (base::private_temporary_folder() / std::filesystem::path(token_file).filename()).string();
}

}  // namespace florn::mcp::control
