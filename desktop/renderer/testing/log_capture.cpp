/*
 * Swaps spdlog's default logger for one writing to a ring buffer, and puts the previous logger
 * back on destruction. The buffer holds 4096 messages, after which the oldest are overwritten.
 */
#include "renderer/testing/log_capture.hpp"

#include <spdlog/spdlog.h>

namespace florn::renderer::testing {

LogCapture::LogCapture(spdlog::level::level_enum level)
    : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)), previous_(spdlog::default_logger()) {
  sink_->set_pattern("%v");
  auto logger = std::make_shared<spdlog::logger>("capture", sink_);
  logger->set_level(level);
  spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture() { spdlog::set_default_logger(previous_); }

std::vector<std::string> LogCapture::messages() const { return sink_->last_formatted(); }

// Counts messages, not occurrences: a message containing the text twice adds one.
int LogCapture::count(const std::string& text) const {
  int found = 0;
  for (const std::string& message : messages()) {
    if (message.find(text) != std::string::npos) ++found;
  }
  return found;
}

}  // namespace florn::renderer::testing
