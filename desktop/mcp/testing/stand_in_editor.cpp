/*
 * Gives control link tests a throwaway folder and a scripted peer on a real loopback socket.
 * StandIn listens before it starts its thread, so a client can connect as soon as the constructor
 * returns; the thread then accepts, serves and closes until the destructor shuts the listener
 * down. read_line and send_all are blocking helpers for the serve callbacks.
 */
#include "mcp/testing/stand_in_editor.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace florn::mcp::testing {

namespace fs = std::filesystem;

Folder::Folder() {
  std::string pattern = (fs::temp_directory_path() / "florn-control-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and it creates the folder
  // for the owner alone.
  path = ::mkdtemp(pattern.data());
}

Folder::~Folder() { fs::remove_all(path); }

fs::path Folder::write(const std::string& name, const std::string& content, mode_t mode) const {
  const auto file = path / name;
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the mode changes.
  std::ofstream(file, std::ios::binary) << content;
  ::chmod(file.c_str(), mode);
  return file;
}

namespace {

// A listening loopback socket on a port the system picks.
int listen_loopback(std::uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the system to pick one; getsockname reads it back below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 4);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

}  // namespace

StandIn::StandIn(Serve serve) {
  listener_ = listen_loopback(port_);
  thread_ = std::thread([this, serve = std::move(serve)] {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      serve(fd);
      ::close(fd);
    }
  });
}

// The shutdown makes a blocked accept fail, which ends the loop. The join waits for a running
// serve, so a callback must return by itself.
StandIn::~StandIn() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  thread_.join();
}

std::string read_line(int fd) {
  // Read byte by byte, so nothing after the line feed is consumed.
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE.
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::uint16_t unused_port() {
  std::uint16_t port = 0;
  ::close(listen_loopback(port));
  return port;
}

}  // namespace florn::mcp::testing
