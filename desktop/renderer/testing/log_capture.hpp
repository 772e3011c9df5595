#pragma once
// `LogCapture`: while alive, the default logger writes debug and above (or
// from the level it is given) into memory, so tests can look for the events
// the renderer logs.

#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

namespace florn::renderer::testing {

class LogCapture {
 public:
  explicit LogCapture(spdlog::level::level_enum level = spdlog::level::debug);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The formatted messages so far (message text only), oldest first.
  [[nodiscard]] std::vector<std::string> messages() const;
  // How many messages contain the text.
  [[nodiscard]] int count(const std::string& text) const;

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace florn::renderer::testing
