#pragma once
// Where a benchmark that runs the real editor puts its X server and control
// port: FLORN_BENCH_DISPLAY (":N" or "N") and FLORN_BENCH_PORTS ("LOW-HIGH",
// or one port) when a machine hands them out, so runs beside each other never
// meet; without them the live-editor fixture picks a free display and port.

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"

namespace florn::bench {

namespace internal {

inline bool read_number(std::string_view text, int low, int high, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace internal

// The placement the environment gives; throws with the variable's name when
// one is set to something that is not a display or a range of ports.
inline app::testing::LiveEditor::Placement bench_placement() {
  app::testing::LiveEditor::Placement placement;
  if (const char* value = std::getenv("FLORN_BENCH_DISPLAY"); value != nullptr && *value != '\0') {
    std::string_view text = value;
    if (text.starts_with(':')) text.remove_prefix(1);
    int number = 0;
    if (!internal::read_number(text, 0, 65535, number)) {
      throw std::runtime_error(fmt::format("FLORN_BENCH_DISPLAY is not an X display number: \"{}\"", value));
    }
    placement.display = number;
  }
  if (const char* value = std::getenv("FLORN_BENCH_PORTS"); value != nullptr && *value != '\0') {
    const std::string_view text = value;
    const std::size_t dash = text.find('-');
    int low = 0;
    int high = 0;
    const bool read = dash == std::string_view::npos
                          ? internal::read_number(text, 1, 65535, low) && (high = low, true)
                          : internal::read_number(text.substr(0, dash), 1, 65535, low) &&
                                internal::read_number(text.substr(dash + 1), 1, 65535, high);
    if (!read || high < low) {
      throw std::runtime_error(fmt::format("FLORN_BENCH_PORTS is not a range of ports LOW-HIGH: \"{}\"", value));
    }
    placement.ports = protocol::PortRange{static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high)};
  }
  return placement;
}

}  // namespace florn::bench
