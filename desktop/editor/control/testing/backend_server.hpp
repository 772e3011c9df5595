/*
 * A background thread accepts, reads, records and answers one connection at a time, while the test
 * thread reads the records and may add prefix answers. One mutex covers the answer tables and
 * records once that thread runs. Destruction stops accepting and joins the thread before the
 * listening descriptor is closed.
 */
#pragma once
// `BackendServer`: a loopback HTTP server standing in for the agent back
// end in tests. It serves connections one after another, keeps every
// request as "METHOD path body" in arrival order and answers from a table
// keyed by "METHOD path", then from one keyed by a leading part of it (404
// for anything not listed).

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"

namespace florn::renderer::workers::testing {

class BackendServer {
 public:
  explicit BackendServer(std::map<std::string, std::string> bodies, std::map<std::string, std::string> prefixes = {})
      : bodies_(std::move(bodies)), prefixes_(std::move(prefixes)) {
    EXPECT_GE(fd_, 0);
    // Started in the body, when every member, including those declared after `thread_`, is already
    // constructed.
    thread_ = std::thread([this] { serve(); });
  }
  ~BackendServer() {
    ::shutdown(fd_, SHUT_RDWR);
    // The shutdown makes the blocked accept fail, which ends `serve`. Closing waits for the join
    // so the thread never uses a descriptor number already released.
    thread_.join();
    ::close(fd_);
  }

  std::uint16_t port() const { return port_; }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string last_head() {
    std::lock_guard lock(mutex_);
    return last_head_;
  }
  // From now on, requests starting with `prefix` are answered with `body`.
  void answer_prefix(const std::string& prefix, std::string body) {
    // Replaces an earlier answer for the same prefix; an exact entry in `bodies_` still wins.
    std::lock_guard lock(mutex_);
    prefixes_.insert_or_assign(prefix, std::move(body));
  }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string received;
      char buffer[4096];
      std::size_t blank = std::string::npos;
      for (;;) {
        blank = received.find("\r\n\r\n");
        if (blank != std::string::npos) {
          // With the blank line at offset 60 and a length of 5, reading stops once 60 + 4 + 5 = 69
          // bytes are in. Without the header the body counts as empty.
          const std::size_t at = received.find("Content-Length: ");
          const std::size_t length = at == std::string::npos ? 0 : std::stoul(received.substr(at + 16));
          if (received.size() >= blank + 4 + length) break;
        }
        const long got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
      }
      const std::string line = received.substr(0, received.find("\r\n"));
      const std::string method = line.substr(0, line.find(' '));
      // For "POST /v1/x HTTP/1.1" the last space is at 10, so this takes 10 - 4 - 1 = 5 characters
      // from offset 5: "/v1/x".
      const std::string path = line.substr(method.size() + 1, line.rfind(' ') - method.size() - 1);
      const std::string body = blank == std::string::npos ? "" : received.substr(blank + 4);
      std::optional<std::string> listed;
      {
        std::lock_guard lock(mutex_);
        // Recorded before the answer is written, so a client holding its answer finds its request
        // in `requests()`.
        requests_.push_back(method + " " + path + (body.empty() ? "" : " " + body));
        last_head_ = received.substr(0, blank);
        const std::string key = method + " " + path;
        if (auto exact = bodies_.find(key); exact != bodies_.end()) {
          listed = exact->second;
        } else if (auto leading = std::ranges::find_if(
                       prefixes_, [&](const auto& entry) { return key.starts_with(entry.first); });
                   leading != prefixes_.end()) {
          listed = leading->second;
        }
      }
      const std::string answer =
          !listed ? std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                  : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(listed->size()) + "\r\n\r\n" + *listed;
      (void)protocol::control::write_all(client, answer);
      ::close(client);
    }
  }

  std::map<std::string, std::string> bodies_;
  std::map<std::string, std::string> prefixes_;
  // Must stay ahead of `fd_` and `port_`, whose initializers read it.
  protocol::LoopbackListener socket_ = protocol::listen_loopback(8);
  int fd_ = socket_.fd;
  std::uint16_t port_ = socket_.port;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::string last_head_;
};

}  // namespace florn::renderer::workers::testing
