#include "renderer/testing/log_capture.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace florn::renderer::testing {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> lines;
  std::mutex lines_mutex;

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    std::lock_guard lock(lines_mutex);
    const auto level = spdlog::level::to_string_view(message.level);
    lines.push_back(std::string(level.data(), level.size()) + ": " +
                    std::string(message.payload.data(), message.payload.size()));
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
  auto logger = std::make_shared<spdlog::logger>("capture", sink_);
  logger->set_level(spdlog::level::trace);
  spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture() { spdlog::set_default_logger(previous_); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(sink_->lines_mutex);
  return sink_->lines;
}

std::size_t LogCapture::count(const std::string& text) const {
  std::size_t n = 0;
  for (const std::string& line : lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace florn::renderer::testing
