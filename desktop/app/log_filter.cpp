/*
 * Turns a comma-separated setting into a list of directives, resolves one level from them and
 * builds the process's logger with it. Parsing is all or nothing, so a caller gets either the full
 * list or the fallback. The level is looked up once, for "florn", when the logger is installed, so
 * later changes to the filter do not reach the logger.
 */
#include "app/log_filter.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "base/text/utf8.hpp"

namespace florn::app {

namespace {

std::optional<spdlog::level::level_enum> parse_level(std::string_view text) {
  std::string lower;
  // Folds ASCII letters only, independent of the locale; other bytes pass through and match no
  // level.
  for (const char c : text) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "off" || lower == "0") return spdlog::level::off;
  if (lower == "error" || lower == "1") return spdlog::level::err;
  if (lower == "warn" || lower == "2") return spdlog::level::warn;
  if (lower == "info" || lower == "3") return spdlog::level::info;
  if (lower == "debug" || lower == "4") return spdlog::level::debug;
  if (lower == "trace" || lower == "5") return spdlog::level::trace;
  return std::nullopt;
}

bool valid_target(std::string_view target) {
  if (target.empty()) return false;
  for (const char c : target) {
    if (c == '=' || c == '[' || c == ']' || c == ' ' || c == '\t') return false;
  }
  return true;
}

// The level word as the log line shows it.
class LevelFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& out) override {
    std::string_view word = "TRACE";
    switch (message.level) {
      case spdlog::level::trace: word = "TRACE"; break;
      case spdlog::level::debug: word = "DEBUG"; break;
      // Padded to five characters, so the logger name starts in the same column at each level.
      case spdlog::level::info: word = " INFO"; break;
      case spdlog::level::warn: word = " WARN"; break;
      case spdlog::level::err:
      case spdlog::level::critical: word = "ERROR"; break;
      case spdlog::level::off:
      case spdlog::level::n_levels: break;
    }
    out.append(word.data(), word.data() + word.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

}  // namespace

std::optional<LogFilter> LogFilter::parse(std::string_view text) {
  LogFilter filter;
  std::size_t start = 0;
  // `<=` lets an empty text or a trailing comma yield one last empty piece, which is skipped. The
  // loop ends because the last piece sets `start` to size + 1.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      // A level word wins over a target of the same spelling: "info" or "3" alone is a bare level,
      // while "info=debug" names a target.
      if (auto level = parse_level(piece)) {
        filter.directives.push_back(LogDirective{std::nullopt, *level});
        continue;
      }
      if (!valid_target(piece)) return std::nullopt;
      filter.directives.push_back(LogDirective{std::string(piece), spdlog::level::trace});
      continue;
    }
    const std::string_view target = piece.substr(0, equals);
    // The split is at the first '=', so "a=b=info" leaves "b=info" as the level and fails, as does
    // the empty level in "florn=".
    auto level = parse_level(piece.substr(equals + 1));
    if (!valid_target(target) || !level) return std::nullopt;
    filter.directives.push_back(LogDirective{std::string(target), *level});
  }
  return filter;
}

LogFilter LogFilter::from_setting(std::string_view text) {
  if (auto parsed = parse(text)) return std::move(*parsed);
  return LogFilter{{LogDirective{std::nullopt, spdlog::level::info}}};
}

spdlog::level::level_enum LogFilter::level_for(std::string_view target) const {
  std::optional<spdlog::level::level_enum> bare;
  std::size_t best_length = 0;
  std::optional<spdlog::level::level_enum> best;
  for (const auto& directive : directives) {
    if (!directive.target) {
      bare = directive.level;
      continue;
    }
    // This is a plain prefix test with no word boundary: "flo" matches "florn". For
    // "flo=error,florn=debug" the lengths 3 then 5 pick debug, in either order. At equal length
    // the later directive replaces the earlier one.
    if (!target.starts_with(*directive.target) || directive.target->size() < best_length) continue;
    best_length = directive.target->size();
    best = directive.level;
  }
  // A matching target beats a bare level wherever it stands: "florn=trace,warn" gives trace.
  if (best) return *best;
  return bare.value_or(spdlog::level::off);
}

bool colour_wanted(const char* no_color) {
  if (no_color == nullptr || *no_color == '\0') return true;
  return !base::is_valid_utf8(no_color);
}

void install_logger(const LogFilter& filter, bool colour) {
  // `set_default_logger` below registers the name, so a second call ends here.
  if (spdlog::get("florn")) {
    std::fputs("Unable to install global subscriber\n", stderr);
    std::abort();
  }
  auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(colour ? spdlog::color_mode::always
                                                                           : spdlog::color_mode::never);
  // The pattern ends the time with a literal Z, so it must be formatted in UTC, not the default
  // local time.
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag must be added before `set_pattern`, which compiles the pattern and looks up `%*`
  // then. `%^` and `%$` limit the colour to the level word.
  formatter->add_flag<LevelFlag>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%*%$ %n: %v");
  sink->set_formatter(std::move(formatter));
  auto logger = std::make_shared<spdlog::logger>("florn", std::move(sink));
  const auto level = filter.level_for("florn");
  logger->set_level(level);
  // Flushes after each message that passes the level, so lines are not left in the stdout buffer
  // if the process dies.
  logger->flush_on(spdlog::level::trace);
  spdlog::set_default_logger(logger);
  // The logger is never destroyed: detached threads may still log while
  // the process ends.
  static auto* const kept = new std::shared_ptr<spdlog::logger>(std::move(logger));
  (void)kept;
}

}  // namespace florn::app
