#pragma once
// `CurlHttp`: one libcurl multi handle driven by the agent's Asio context
// through curl's socket and timer callbacks, and `HttpExchange`, one POST
// whose response headers and body frames are awaited with deadlines. HTTPS
// only, HTTP/2 when the server offers it, TLS checks on, no redirects, no
// proxies from the environment, never verbose.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace florn::infrastructure::agent::anthropic::internal {

class CurlHttp;

class HttpExchange {
 public:
  using Clock = std::chrono::steady_clock;

  enum class HeadersOutcome { Ready, Failed, TimedOut };
  enum class FrameKind { Data, End, Failed, TimedOut };
  struct Frame {
    FrameKind kind = FrameKind::End;
    std::string bytes;
  };

  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // Waits for the final response's headers until `deadline`.
  [[nodiscard]] asio::awaitable<HeadersOutcome> headers(Clock::time_point deadline);
  std::uint16_t status() const { return status_; }
  // A header's value by name in any letter case; the last one wins.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;

  // Everything that arrived since the last call as one frame, or the end,
  // a failure, or the deadline.
  [[nodiscard]] asio::awaitable<Frame> next_frame(Clock::time_point deadline);

 private:
  friend class CurlHttp;
  explicit HttpExchange(std::shared_ptr<CurlHttp> http);
  void on_header(std::string_view line);
  std::size_t on_data(const char* data, std::size_t size);
  void on_done(bool ok);
  void wake();
  asio::awaitable<bool> wait_until(Clock::time_point deadline);

  std::shared_ptr<CurlHttp> http_;
  CURL* easy_ = nullptr;
  curl_slist* request_headers_ = nullptr;
  std::string body_;
  asio::steady_timer wake_;
  std::uint16_t status_ = 0;
  std::uint16_t block_status_ = 0;
  std::vector<std::pair<std::string, std::string>> block_headers_;
  std::vector<std::pair<std::string, std::string>> headers_;
  bool headers_done_ = false;
  std::string data_;
  bool paused_ = false;
  bool done_ = false;
  bool ok_ = false;
};

class CurlHttp : public std::enable_shared_from_this<CurlHttp> {
 public:
  struct Options {
    std::chrono::milliseconds connect_timeout{30000};
    std::optional<std::string> ca_file;  // tests only: trust this CA instead of the system store
  };

  // Nothing when libcurl cannot be set up.
  [[nodiscard]] static std::shared_ptr<CurlHttp> create(asio::any_io_executor executor, Options options);
  ~CurlHttp();
  const asio::any_io_executor& executor() const { return executor_; }

  // Starts a POST of `body` with `headers` (each "name: value", or "name;"
  // for an empty value). The header texts are wiped when the exchange
  // them at the end. Nothing when curl refuses the request.
  [[nodiscard]] std::unique_ptr<HttpExchange> post(const std::string& url, std::vector<std::string> headers,
                                                   std::string body);

  // Internal: curl's callbacks.
  struct Socket;
  int on_socket(int fd, int what, Socket* socket);
  int on_timer(long timeout_ms);
  void act(int fd, int events);
  void watch(Socket& socket);
  void forget(HttpExchange* exchange);

 private:
  CurlHttp(asio::any_io_executor executor, Options options);
  void check_done();

  asio::any_io_executor executor_;
  Options options_;
  CURLM* multi_ = nullptr;
  asio::steady_timer timer_;
  std::map<int, std::shared_ptr<Socket>> sockets_;
};

}  // namespace florn::infrastructure::agent::anthropic::internal
