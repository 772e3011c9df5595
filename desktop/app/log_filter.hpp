#pragma once
// `LogFilter`: the editor's log level directives, read strictly from
// `FLORN_LOG`: a comma-separated list of `level`, `target` or
// `target=level` (empty pieces skipped). `install_logger` makes the one
// global logger (target "florn") that writes to standard output.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>

namespace florn::app {

struct LogDirective {
  // None for a bare level.
  std::optional<std::string> target;
  spdlog::level::level_enum level = spdlog::level::trace;
  bool operator==(const LogDirective&) const = default;
};

struct LogFilter {
  std::vector<LogDirective> directives;

  // None when any directive does not parse.
  [[nodiscard]] static std::optional<LogFilter> parse(std::string_view text);
  // `parse`, or the "info" filter when it fails.
  [[nodiscard]] static LogFilter from_setting(std::string_view text);
  // The level events of `target` pass at: the directive with the longest
  // target that starts `target`, else the last bare level, else off.
  [[nodiscard]] spdlog::level::level_enum level_for(std::string_view target) const;
};

// Colours are on unless `NO_COLOR` holds a non-empty value (a value that is
// not UTF-8 leaves them on).
[[nodiscard]] bool colour_wanted(const char* no_color);

// Installs the global logger "florn" on standard output at the filter's
// level for "florn". Stops the process when a logger of that name exists.
void install_logger(const LogFilter& filter, bool colour);

}  // namespace florn::app
