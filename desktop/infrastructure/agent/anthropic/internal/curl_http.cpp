/*
 * Runs HTTPS posts through curl's multi-socket interface on an asio executor, without a thread of
 * its own. Curl tells on_socket() and on_timer() what to wait for, the asio waits report back
 * through act(), and check_done() passes finished transfers to their HttpExchange. Curl's
 * callbacks fill the exchange's buffers and flags, then wake the coroutine waiting in headers() or
 * next_frame(). Nothing here is locked, so the callbacks and the coroutines must not run at the
 * same time. An exchange keeps its CurlHttp alive, so the multi handle outlives the transfers on
 * it.
 */
#include "infrastructure/agent/anthropic/internal/curl_http.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <asio/experimental/as_tuple.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <cstring>
#include <mutex>

namespace florn::infrastructure::agent::anthropic::internal {

namespace {

// Past this many unread bytes the transfer pauses until the reader catches up.
constexpr std::size_t kPauseBytes = std::size_t{1} << 20;

// Folds only A to Z, so the result does not depend on the locale.
bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Line ends are stripped only at the back. That is enough to turn the blank line that ends a
// header block into an empty view, which on_header() relies on.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// One curl socket as asio sees it. Curl owns the file descriptor, so the descriptor must be
// released, never just destroyed, or asio would close it too.
struct CurlHttp::Socket {
  Socket(const asio::any_io_executor& executor, int native) : fd(native), descriptor(executor, native) {}
  int fd;
  asio::posix::stream_descriptor descriptor;
  // What curl last asked to wait for, as CURL_POLL bits.
  int what = 0;
  // True while a wait is pending, so watch() does not start a second one in the same direction.
  bool reading = false;
  bool writing = false;
};

namespace {

int socket_callback(CURL*, curl_socket_t fd, int what, void* user, void* socket) {
  return static_cast<CurlHttp*>(user)->on_socket(fd, what, static_cast<CurlHttp::Socket*>(socket));
}

int timer_callback(CURLM*, long timeout_ms, void* user) { return static_cast<CurlHttp*>(user)->on_timer(timeout_ms); }

int sockopt_callback(void*, curl_socket_t fd, curlsocktype) {
  // A spawned child must not keep the connection open.
  const int flags = ::fcntl(fd, F_GETFD);
  // Adds to the flags already set. If this fails, the connection still goes ahead.
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  return CURL_SOCKOPT_OK;
}

}  // namespace

// ---------------------------------------------------------------- CurlHttp

std::shared_ptr<CurlHttp> CurlHttp::create(asio::any_io_executor executor, Options options) {
  // Runs once even when several threads get here first; a failure is remembered, and every later
  // call returns null.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return nullptr;
  std::shared_ptr<CurlHttp> http(new CurlHttp(std::move(executor), std::move(options)));
  if (http->multi_ == nullptr) return nullptr;
  return http;
}

CurlHttp::CurlHttp(asio::any_io_executor executor, Options options)
    : executor_(std::move(executor)), options_(std::move(options)), timer_(executor_) {
  multi_ = curl_multi_init();
  if (multi_ == nullptr) return;
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &socket_callback);
  // Curl keeps this raw pointer until the multi handle is cleaned up in the destructor.
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &timer_callback);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlHttp::~CurlHttp() {
  // Curl closes its sockets itself: the descriptors only let go of them.
  for (auto& [fd, socket] : sockets_) socket->descriptor.release();
  // The map is emptied first; should curl still report a removal during cleanup, on_socket() finds
  // no entry and does nothing.
  sockets_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

int CurlHttp::on_socket(int fd, int what, Socket*) {
  if (what == CURL_POLL_REMOVE) {
    const auto found = sockets_.find(fd);
    if (found != sockets_.end()) {
      // Release cancels pending waits and leaves the descriptor open for curl to close.
      found->second->descriptor.release();
      sockets_.erase(found);
    }
    return 0;
  }
  auto& socket = sockets_[fd];
  if (!socket) socket = std::make_shared<Socket>(executor_, fd);
  socket->what = what;
  watch(*socket);
  return 0;
}

// Starts the waits curl wants that are not already pending. An asio wait fires once, so the
// handler calls watch() again after each event.
void CurlHttp::watch(Socket& socket) {
  std::weak_ptr<CurlHttp> weak = weak_from_this();
  const int fd = socket.fd;
  // Captures the number and a weak pointer rather than the Socket, which may be gone by the time
  // the wait ends.
  const auto handler = [weak, fd](bool read) {
    return [weak, fd, read](std::error_code error) {
      auto http = weak.lock();
      if (!http) return;
      const auto found = http->sockets_.find(fd);
      if (found == http->sockets_.end()) return;
      (read ? found->second->reading : found->second->writing) = false;
      if (error) return;
      http->act(fd, read ? CURL_CSELECT_IN : CURL_CSELECT_OUT);
      // Looked up again because act() can make curl drop this socket and erase its entry.
      const auto again = http->sockets_.find(fd);
      if (again != http->sockets_.end()) http->watch(*again->second);
    };
  };
  if ((socket.what & CURL_POLL_IN) != 0 && !socket.reading) {
    socket.reading = true;
    socket.descriptor.async_wait(asio::posix::stream_descriptor::wait_read, handler(true));
  }
  if ((socket.what & CURL_POLL_OUT) != 0 && !socket.writing) {
    socket.writing = true;
    socket.descriptor.async_wait(asio::posix::stream_descriptor::wait_write, handler(false));
  }
}

// Curl wants a single timer: a negative value stops it, and a new value replaces the wait still
// pending. Even a timeout of 0 goes through the timer, because curl must not be called again from
// inside its own callback.
int CurlHttp::on_timer(long timeout_ms) {
  if (timeout_ms < 0) {
    timer_.cancel();
    return 0;
  }
  timer_.expires_after(std::chrono::milliseconds(timeout_ms));
  std::weak_ptr<CurlHttp> weak = weak_from_this();
  timer_.async_wait([weak](std::error_code error) {
    if (error) return;
    if (auto http = weak.lock()) http->act(CURL_SOCKET_TIMEOUT, 0);
  });
  return 0;
}

void CurlHttp::act(int fd, int events) {
  // Curl requires this count, but finished transfers are found through its message queue instead.
  int running = 0;
  curl_multi_socket_action(multi_, fd, events, &running);
  check_done();
}

void CurlHttp::check_done() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    HttpExchange* exchange = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &exchange);
    // This only sets flags and cancels a timer. The waiting coroutine resumes later from the
    // executor, so it cannot destroy the exchange during this loop.
    if (exchange != nullptr) exchange->on_done(message->data.result == CURLE_OK);
  }
}

void CurlHttp::forget(HttpExchange* exchange) {
  // The handle has to leave the multi before it is cleaned up. Clearing the pointer makes a second
  // call harmless.
  if (exchange->easy_ != nullptr) {
    curl_multi_remove_handle(multi_, exchange->easy_);
    curl_easy_cleanup(exchange->easy_);
    exchange->easy_ = nullptr;
  }
}

// Returns null if any step of the setup fails; the exchange's destructor then frees the handle and
// wipes the headers added so far.
std::unique_ptr<HttpExchange> CurlHttp::post(const std::string& url, std::vector<std::string> headers,
                                             std::string body) {
  std::unique_ptr<HttpExchange> exchange(new HttpExchange(shared_from_this()));
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return nullptr;
  exchange->easy_ = easy;
  for (std::string& header : headers) {
    // Append returns null on failure and leaves the old list intact, so the result is checked
    // before it replaces the list. Curl copies the text, which allows the caller's copy to be
    // wiped right after.
    curl_slist* grown = curl_slist_append(exchange->request_headers_, header.c_str());
    OPENSSL_cleanse(header.data(), header.size());
    if (grown == nullptr) return nullptr;
    exchange->request_headers_ = grown;
  }
  // Curl adds neither unless asked; empty values take them out.
  for (const char* removed : {"Expect:", "Accept:"}) {
    curl_slist* grown = curl_slist_append(exchange->request_headers_, removed);
    if (grown == nullptr) return nullptr;
    exchange->request_headers_ = grown;
  }
  // Curl does not copy the post body, so the exchange must hold it for as long as the transfer
  // runs.
  exchange->body_ = std::move(body);
  // The plus sign turns the lambda into a plain function pointer, which a variadic call such as
  // curl_easy_setopt needs.
  const auto write = +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
    return static_cast<HttpExchange*>(user)->on_data(data, size * count);
  };
  const auto header = +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
    static_cast<HttpExchange*>(user)->on_header(std::string_view(data, size * count));
    return size * count;
  };
  // The chain stops at the first option that fails. Redirects are not followed, HTTP/2 is offered
  // during the TLS handshake with HTTP/1.1 as the fallback, and the certificate must be valid and
  // match the host. Only connecting has a time limit here; after that, the deadlines passed to
  // headers() and next_frame() bound the wait.
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(options_.connect_timeout.count())) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
            // No proxy from the environment ever sees the key.
            curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(exchange->body_.size())) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange->body_.c_str()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->request_headers_) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, header) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, exchange.get()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &sockopt_callback) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_PRIVATE, exchange.get()) == CURLE_OK;
  if (ok && options_.ca_file) ok = curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file->c_str()) == CURLE_OK;
  // Adding the handle makes curl ask for a timeout, and the transfer starts when that timer fires,
  // not inside this call.
  if (!ok || curl_multi_add_handle(multi_, easy) != CURLM_OK) return nullptr;
  return exchange;
}

// ------------------------------------------------------------ HttpExchange

HttpExchange::HttpExchange(std::shared_ptr<CurlHttp> http)
    : http_(std::move(http)), wake_(http_->executor()) {}

HttpExchange::~HttpExchange() {
  // Comes first, because curl may use the header list and call back into this object until the
  // handle is gone.
  http_->forget(this);
  // The key travelled in these headers.
  for (curl_slist* item = request_headers_; item != nullptr; item = item->next) {
    OPENSSL_cleanse(item->data, std::strlen(item->data));
  }
  curl_slist_free_all(request_headers_);
}

// Ends the current wait, and does nothing if there is none. State must therefore be set before
// waking, and waiters check it before they wait.
void HttpExchange::wake() { wake_.cancel(); }

void HttpExchange::on_header(std::string_view line) {
  line = trim(line);
  if (line.starts_with("HTTP/")) {
    // A status line opens a new block, so headers of an earlier answer do not mix with it.
    block_headers_.clear();
    block_status_ = 0;
    const std::size_t space = line.find(' ');
    // For HTTP/2 200 the space is at 6 and the length is 10, just enough for the three digits from
    // position 7.
    if (space != std::string_view::npos && line.size() >= space + 4) {
      std::uint16_t code = 0;
      for (char c : line.substr(space + 1, 3)) code = static_cast<std::uint16_t>(code * 10 + (c - '0'));
      block_status_ = code;
    }
    return;
  }
  if (line.empty()) {
    // Informational answers come before the final one.
    if (block_status_ >= 200 || (block_status_ < 100 && block_status_ != 0)) {
      status_ = block_status_;
      headers_ = std::move(block_headers_);
      headers_done_ = true;
      wake();
    }
    block_headers_.clear();
    return;
  }
  // Splits at the first colon only, so a value may contain more of them.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  block_headers_.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
}

std::size_t HttpExchange::on_data(const char* data, std::size_t size) {
  // Checked before appending, so the buffer can pass the limit by one delivery. Curl keeps refused
  // bytes and delivers them again after the pause, so nothing is lost.
  if (data_.size() >= kPauseBytes) {
    paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  data_.append(data, size);
  wake();
  return size;
}

void HttpExchange::on_done(bool ok) {
  done_ = true;
  ok_ = ok;
  wake();
}

// Ignores case, and the last value wins when a header is repeated.
std::optional<std::string> HttpExchange::header(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : headers_) {
    if (ascii_iequal(key, name)) found = value;
  }
  return found;
}

// Returns false only if the coroutine itself was cancelled. A wake and a passed deadline both
// return true, so callers loop and check the state again.
asio::awaitable<bool> HttpExchange::wait_until(Clock::time_point deadline) {
  wake_.expires_at(deadline);
  (void)co_await wake_.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  auto state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() == asio::cancellation_type::none;
}

asio::awaitable<HttpExchange::HeadersOutcome> HttpExchange::headers(Clock::time_point deadline) {
  while (true) {
    // Checked before done_, so an answer that has already finished still counts as ready.
    if (headers_done_) co_return HeadersOutcome::Ready;
    if (done_) co_return HeadersOutcome::Failed;
    if (Clock::now() >= deadline) co_return HeadersOutcome::TimedOut;
    // Awaited as a statement of its own: GCC 12 miscompiles co_await
    // inside a condition.
    const bool woke = co_await wait_until(deadline);
    if (!woke) co_return HeadersOutcome::Failed;
  }
}

asio::awaitable<HttpExchange::Frame> HttpExchange::next_frame(Clock::time_point deadline) {
  while (true) {
    // Buffered bytes go out before the end or a failure is reported. A frame holds everything
    // received since the last call, not one network read.
    if (!data_.empty()) {
      Frame frame{FrameKind::Data, std::move(data_)};
      data_.clear();
      if (paused_ && easy_ != nullptr) {
        // Cleared before resuming, because curl may deliver data inside that call and on_data()
        // may pause again. The buffer has to be empty by then for the same reason.
        paused_ = false;
        curl_easy_pause(easy_, CURLPAUSE_CONT);
      }
      co_return frame;
    }
    if (done_) co_return Frame{ok_ ? FrameKind::End : FrameKind::Failed, {}};
    if (Clock::now() >= deadline) co_return Frame{FrameKind::TimedOut, {}};
    const bool woke = co_await wait_until(deadline);
    if (!woke) co_return Frame{FrameKind::Failed, {}};
  }
}

}  // namespace florn::infrastructure::agent::anthropic::internal
