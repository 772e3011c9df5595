#pragma once
// Captures what the renderer logs while an object of this type lives: each
// line as "level: message".

#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace florn::renderer::testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // Lines containing `text`.
  std::size_t count(const std::string& text) const;

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace florn::renderer::testing
