#pragma once
// Test peers of the control link: a private folder for credential files and
// a stand-in editor listening on a loopback port, served with blocking calls
// on its own thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace florn::mcp::testing {

// A private folder removed with its contents at the end.
struct Folder {
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // Writes `content` to `name` with `mode`; returns the path.
  std::filesystem::path write(const std::string& name, const std::string& content, mode_t mode = 0600) const;
  std::filesystem::path path;
};

// Each accepted connection runs `serve` on the listening thread, one after
// another; the connection is closed when `serve` returns.
class StandIn {
 public:
  using Serve = std::function<void(int fd)>;
  explicit StandIn(Serve serve);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// One line without its line feed; empty at end of stream.
std::string read_line(int fd);
void send_all(int fd, std::string_view bytes);
// A loopback port where nothing listens (bound once, then closed).
std::uint16_t unused_port();

}  // namespace florn::mcp::testing
