#pragma once
// `LoopbackHttpsServer`: a test server for the provider client, on
// 127.0.0.1 with a port of its own, speaking HTTP/1.1 over TLS with chunked
// bodies. It makes a self-signed certificate for 127.0.0.1 when it starts
// (`ca_file()` is the PEM a client trusts). Each request takes the next
// scripted response (status, headers, body pieces with pauses, a stall, a
// close before the last chunk); the server records every request it got.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace florn::infrastructure::agent::testing {

struct ScriptedResponse {
  struct Piece {
    std::string bytes;
    std::chrono::milliseconds pause_before{0};
  };
  std::uint16_t status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<Piece> pieces;
  // After the pieces: keep the connection open without ending the body.
  bool stall = false;
  // After the pieces: close the connection without the final chunk.
  bool close_before_last_chunk = false;
};

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
};

class LoopbackHttpsServer {
 public:
  LoopbackHttpsServer();
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  // Responses for the next requests, in order; without one a request gets
  // a 500 with an empty body.
  void push(ScriptedResponse response);
  // Drops the responses no request has taken yet.
  void clear();

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port>/v1/messages".
  std::string url() const;
  const std::filesystem::path& ca_file() const { return certificate_file_; }
  const std::filesystem::path& key_file() const { return key_file_; }
  std::vector<ReceivedRequest> requests() const;

 private:
  void serve();
  void serve_connection(int fd);

  std::filesystem::path folder_;
  std::filesystem::path certificate_file_;
  std::filesystem::path key_file_;
  void* context_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::deque<ScriptedResponse> scripts_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A few server-sent events as the provider writes them.
[[nodiscard]] std::string sse_event(std::string_view json);

}  // namespace florn::infrastructure::agent::testing
