#pragma once
// Test helper: loopback TCP sockets. A listener on a free port, a client
// whose reads give up after a time-out (so a broken test fails rather than
// hangs), and a port that nothing listens on.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>

namespace florn::protocol {

struct LoopbackListener {
  int fd = -1;
  std::uint16_t port = 0;
};

// Binds port 0 on 127.0.0.1 and listens; fd is -1 when that fails.
inline LoopbackListener listen_loopback(int backlog) {
  LoopbackListener out;
  out.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(out.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(out.fd, backlog) != 0 ||
      ::getsockname(out.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(out.fd);
    return {};
  }
  out.port = ntohs(address.sin_port);
  return out;
}

// Control ports from `low` to `high`, both included.
struct PortRange {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};

// A port that was free a moment ago; nothing listens on it once this returns.
// It lies below the kernel's ephemeral range, so no port 0 listener and no
// outgoing connection's own port (both taken from that range) can be handed
// it while the caller passes it on to the process that will listen there.
// Within `range` when one is given (a machine that hands out ports); 0 when
// none of its ports is free.
inline std::uint16_t free_loopback_port(std::optional<PortRange> range = std::nullopt) {
  unsigned ephemeral_low = 32768;
  if (std::FILE* ports = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    unsigned low = 0;
    unsigned high = 0;
    if (std::fscanf(ports, "%u %u", &low, &high) == 2 && low > 2048 && low <= 65535) ephemeral_low = low;
    std::fclose(ports);
  }
  const unsigned first = range ? range->low : 1024;
  const unsigned end = range ? unsigned{range->high} + 1 : ephemeral_low;
  if (end <= first) return 0;
  const unsigned span = end - first;
  unsigned at = first + std::random_device{}() % span;
  for (unsigned tried = 0; tried < span; ++tried, at = at + 1 < end ? at + 1 : first) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(at));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    if (free) return static_cast<std::uint16_t>(at);
  }
  if (range) return 0;
  const LoopbackListener probe = listen_loopback(1);
  ::close(probe.fd);
  return probe.port;
}

// A connected client socket, or -1 when the connection is refused.
inline int connect_loopback(std::uint16_t port, std::chrono::seconds receive_timeout) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const timeval timeout{static_cast<time_t>(receive_timeout.count()), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

}  // namespace florn::protocol
