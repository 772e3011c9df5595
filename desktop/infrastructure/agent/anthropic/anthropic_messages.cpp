/*
 * Carries one model request to the Messages endpoint and turns the answer into a stream of events
 * or a single error. `send` works in a fixed order: resolve images, build the request, read the
 * key, encode, post, then branch on the status. A 2xx answer hands the connection to an
 * `AnthropicStream`, which reads frames as its consumer asks for events; other answers are read up
 * to a limit and classified. The client and its streams share the set of image sources already
 * reported, guarded by a mutex because streams can outlive the request that made them.
 */
#include "infrastructure/agent/anthropic/anthropic_messages.hpp"

#include <openssl/crypto.h>

#include <ctime>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "application/agent/ports/awaited_secret.hpp"
#include "base/text/format.hpp"
#include "infrastructure/agent/anthropic/internal/curl_http.hpp"
#include "infrastructure/agent/anthropic/stream_decoder.hpp"

namespace florn::infrastructure::agent::anthropic {

using application::agent::ModelRequest;
using application::agent::ThreadItem;
using application::agent::ToolPart;
using application::agent::ports::ModelReply;
using application::agent::types::ModelError;
using application::agent::types::ModelErrorKind;
using application::agent::types::ModelEvent;
using internal::HttpExchange;

namespace {

// Limit of 64 KiB on how much of an error answer is kept for classification.
constexpr std::size_t kErrorBodyBytes = 65536;
constexpr std::string_view kInitFailed = "Could not initialize the model connection";
constexpr std::string_view kImageNotice =
    R"({"kind":"image_unavailable","message":"A saved image is missing or unreadable; it could not be verified visually."})";

// Fills in text and kind alone. Status, request id and retry delay stay empty until a caller that
// has an HTTP answer adds them.
ModelError error(std::string_view message, ModelErrorKind kind) {
  return ModelError{.retry_after_ms = std::nullopt,
                    .message_text = std::string(message),
                    .request_id = std::nullopt,
                    .status = std::nullopt,
                    .kind = kind};
}

std::unexpected<ModelError> fail(std::string_view message, ModelErrorKind kind) {
  return std::unexpected(error(message, kind));
}

// Only a tab or visible ASCII may reach a message.
std::optional<std::string> visible_header(const HttpExchange& exchange, std::string_view name) {
  auto value = exchange.header(name);
  if (!value) return std::nullopt;
  for (const char c : *value) {
    // Bytes of 0x80 and above are refused whether `char` is signed, where they are negative, or
    // unsigned, where they exceed 0x7E. One such byte discards the whole value.
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  }
  return value;
}

bool key_is_sendable(std::string_view key) {
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    // Refuses control characters except tab (0x09), as a line break would end the header the key
    // is placed in. Bytes from 0x80 up pass, and so does an empty key.
    if (byte <= 0x08 || (byte >= 0x0A && byte <= 0x1F) || byte == 0x7F) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters alone, so the result does not depend on the locale and UTF-8 sequences
    // stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Sorts a failed answer by whether trying again can help. Only a 400 looks at the body, since that
// status covers several causes; the search is by phrase, so an empty or cut body may fall back to
// the general message. Statuses not named here, redirects included, are Fatal.
ModelError status_error(std::uint16_t status, std::string_view body) {
  if (status == 400) {
    const std::string lowered = ascii_lower(body);
    if (lowered.find("prompt is too long") != std::string::npos) {
      return error("This conversation exceeds the model's context window", ModelErrorKind::ContextOverflow);
    }
    if (lowered.find("retention") != std::string::npos) {
      return error("This Anthropic model requires an account with 30-day data retention", ModelErrorKind::Fatal);
    }
    return error("Anthropic could not accept this request", ModelErrorKind::Fatal);
  }
  if (status == 401 || status == 403) return error("Your Anthropic key was rejected", ModelErrorKind::Fatal);
  if (status == 429) return error("Anthropic rate limit reached; retrying", ModelErrorKind::Transient);
  if (status == 500 || status == 502 || status == 503 || status == 504) {
    return error("Anthropic is temporarily unavailable; retrying", ModelErrorKind::Transient);
  }
  if (status == 529) return error("Anthropic is overloaded; retrying", ModelErrorKind::Transient);
  return error("Anthropic could not accept this request", ModelErrorKind::Fatal);
}

// The reply of a 2xx answer: image notices first, then the decoded events.
class AnthropicStream final : public application::agent::ports::ModelStream {
 public:
  AnthropicStream(std::unique_ptr<HttpExchange> exchange, std::uint16_t status, std::optional<std::string> request_id,
                  std::chrono::milliseconds idle, std::vector<std::string> notices,
                  std::shared_ptr<AnthropicMessages::WarnedImages> warned)
      : exchange_(std::move(exchange)),
        status_(status),
        request_id_(std::move(request_id)),
        idle_(idle),
        deadline_(HttpExchange::Clock::now() + idle),
        notices_(notices.begin(), notices.end()),
        warned_(std::move(warned)) {}

  // Yields one event per call and an empty optional at the end. Notices come first, then events
  // already decoded, and the connection is read just when the decoder has nothing left.
  asio::awaitable<std::optional<ModelEvent>> next() override {
    while (!notices_.empty()) {
      std::string source = std::move(notices_.front());
      notices_.pop_front();
      bool fresh = false;
      {
        std::lock_guard lock(warned_->lock);
        // `insert` reports whether the source was new, so each source is announced once across all
        // streams of the client. It is marked here, not in `send`, so a request that fails before
        // streaming leaves the notice for a later one.
        fresh = warned_->sources.insert(std::move(source)).second;
      }
      if (fresh) co_return ModelEvent{ModelEvent::Diagnostic{"anthropic", std::string(kImageNotice)}};
    }
    while (true) {
      if (decoder_.has_event()) {
        ModelEvent event = decoder_.pop();
        if (auto* failed = std::get_if<ModelEvent::Failed>(&event.kind)) {
          // The decoder sees just the stream's bytes, so the HTTP details are added here. A
          // failure in mid-stream thus carries the 2xx status of the answer.
          failed->error.status = status_;
          failed->error.request_id = request_id_;
        }
        co_return event;
      }
      // Checked after the queue, so events decoded before the end are still delivered.
      if (decoder_.finished()) co_return std::nullopt;
      // The failure branches below do not return. They tell the decoder and loop, relying on it to
      // then hold an event or be finished; otherwise the exchange would be read again.
      HttpExchange::Frame frame = co_await exchange_->next_frame(deadline_);
      switch (frame.kind) {
        case HttpExchange::FrameKind::TimedOut:
          decoder_.fail_stream("Anthropic stream timed out; retrying");
          break;
        case HttpExchange::FrameKind::Failed:
          decoder_.fail_stream("Anthropic stream interrupted; retrying");
          break;
        case HttpExchange::FrameKind::End:
          decoder_.fail_stream("Anthropic stream ended early; retrying");
          break;
        case HttpExchange::FrameKind::Data:
          switch (decoder_.decode_stream_event(frame.bytes)) {
            case StreamDecoder::Outcome::Invalid:
              decoder_.fail_stream("Anthropic stream was invalid; retrying");
              break;
            case StreamDecoder::Outcome::Decoded:
              // Only a decoded event renews the deadline. Frames with the outcome NoEvent leave it
              // as it was, so a stream that sends nothing else still times out.
              deadline_ = HttpExchange::Clock::now() + idle_;
              break;
            case StreamDecoder::Outcome::NoEvent:
              break;
          }
          break;
      }
    }
  }

 private:
  std::unique_ptr<HttpExchange> exchange_;
  std::uint16_t status_;
  std::optional<std::string> request_id_;
  std::chrono::milliseconds idle_;
  // An absolute time, first set when the stream is constructed, so time the consumer takes before
  // asking for the next event counts too.
  HttpExchange::Clock::time_point deadline_;
  std::deque<std::string> notices_;
  std::shared_ptr<AnthropicMessages::WarnedImages> warned_;
  StreamDecoder decoder_;
};

std::optional<std::uint64_t> saturating_ms(std::uint64_t seconds) {
  // Tested before multiplying, because unsigned overflow would wrap a huge delay into a short one.
  // Above 18446744073709551 seconds the result is pinned to the maximum.
  if (seconds > std::numeric_limits<std::uint64_t>::max() / 1000) return std::numeric_limits<std::uint64_t>::max();
  return seconds * 1000;
}

}  // namespace

std::optional<std::uint64_t> retry_after_ms(std::string_view value, std::chrono::system_clock::time_point now) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
  // A leading plus is accepted, so "+5" gives 5000. A lone "+" or "-5" is not a number and goes on
  // to the date parser, which refuses it.
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::uint64_t seconds = 0;
    for (const char c : digits) {
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Asks whether seconds × 10 + digit still fits. A number too large for 64 bits gives no
      // delay, unlike one that fits and overflows only as milliseconds, which saturates.
      if (seconds > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
      seconds = seconds * 10 + digit;
    }
    return saturating_ms(seconds);
  }
  std::tm parts{};
  // `strptime` needs a terminated string, which a view does not promise.
  const std::string text(value);
  const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  // The whole value has to match; text after GMT makes it invalid.
  if (end == nullptr || *end != '\0') return std::nullopt;
  const std::time_t when = ::timegm(&parts);
  // Refuses dates before 1970 and the -1 that `timegm` returns on failure.
  if (when < 0) return std::nullopt;
  const auto date = std::chrono::system_clock::from_time_t(when);
  // A date already reached means no wait, which differs from no value. A date 2.5 seconds ahead
  // gives 2500.
  if (date <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date - now).count();
  return static_cast<std::uint64_t>(ms);
}

std::expected<std::shared_ptr<AnthropicMessages>, ModelError> AnthropicMessages::create(
    asio::any_io_executor executor, std::shared_ptr<const application::agent::ports::SecretStore> secrets,
    std::shared_ptr<application::agent::ports::BlockingPool> pool, request::Model model,
    std::chrono::milliseconds idle_timeout) {
  // Shares the one construction path; without a CA file the system store applies.
  return create_for_tests(std::move(executor), std::move(secrets), std::move(pool), model, std::string(kEndpoint),
                          std::nullopt, idle_timeout);
}

std::expected<std::shared_ptr<AnthropicMessages>, ModelError> AnthropicMessages::create_for_tests(
    asio::any_io_executor executor, std::shared_ptr<const application::agent::ports::SecretStore> secrets,
    std::shared_ptr<application::agent::ports::BlockingPool> pool, request::Model model, std::string endpoint,
    std::optional<std::string> ca_file, std::chrono::milliseconds idle_timeout) {
  // The constructor is private, which rules out `make_shared`. The object is returned only once
  // its HTTP client exists.
  std::shared_ptr<AnthropicMessages> client(new AnthropicMessages());
  client->client_ = internal::CurlHttp::create(std::move(executor), {.ca_file = std::move(ca_file)});
  if (!client->client_) return fail(kInitFailed, ModelErrorKind::Fatal);
  client->secrets_ = std::move(secrets);
  client->pool_ = std::move(pool);
  client->endpoint_ = std::move(endpoint);
  client->model_ = model;
  client->warned_images_ = std::make_shared<WarnedImages>();
  client->idle_timeout_ = idle_timeout;
  return client;
}

std::string AnthropicMessages::debug_description() const {
  // Doubled braces print as single ones. The key is not held by the client and so cannot appear
  // here.
  return fmt::format("AnthropicMessages {{ endpoint: \"{}\", model: \"{}\", effort: \"{}\" }}", endpoint_,
                     request::model_id(model_), request::effort_text(effort_));
}

asio::awaitable<ModelReply> AnthropicMessages::request(ModelRequest request) const {
  co_return co_await send(std::move(request));
}

// The parameter is taken by value, so the coroutine owns the request across its suspensions.
asio::awaitable<ModelReply> AnthropicMessages::send(ModelRequest request) const {
  // 2. The images that would be sent, one at a time.
  request::ResolvedImages resolved;
  // A set, so a source used by several results yields one notice, in sorted order.
  std::set<std::string, std::less<>> missing;
  if (request.capabilities.image_input && images_) {
    for (const ThreadItem& item : request.items) {
      const auto* result = std::get_if<ThreadItem::ToolResult>(&item.kind);
      if (result == nullptr) continue;
      std::size_t count = 0;
      for (const ToolPart& part : result->result.parts) {
        const auto* image = std::get_if<ToolPart::Image>(&part.kind);
        if (image == nullptr) continue;
        // Counts images per tool result, including ones skipped below. If the second of six does
        // not fit, the first, third and fourth are resolved and the fifth ends the loop.
        if (++count > 4) break;
        // An image that does not fit is passed over without a notice; only a failed resolve counts
        // as missing.
        if (!request::image_fits(*image, count)) continue;
        auto resolving = images_->resolve(image->source, request::image_allowance(*image));
        std::optional<std::string> data = co_await std::move(resolving);
        if (data) {
          resolved[image->source] = std::move(*data);
        } else {
          missing.insert(image->source);
        }
      }
    }
  }
  // 3.
  auto built = request::build_resolved(model_, effort_, binding_, request, resolved);
  // Returning here means a request that cannot be built never causes a key read.
  if (!built) co_return std::unexpected(std::move(built).error());
  // 4.
  std::vector<std::string> notices(missing.begin(), missing.end());
  // 5.
  auto reading = application::agent::ports::read_secret(*secrets_, *pool_, "anthropic");
  application::agent::ports::SecretLookup key = co_await std::move(reading);
  // Two separate cases: the store failed to answer, or it answered that no key is saved.
  if (!key) co_return fail("Could not read your Anthropic key", ModelErrorKind::Fatal);
  if (!*key) co_return fail("Add your Anthropic API key in Settings", ModelErrorKind::Fatal);
  std::string& secret = **key;
  // Overwrites the key string on every way out of the coroutine from here on. It must be declared
  // after `key`, so that it is destroyed first, while the string still exists. `OPENSSL_cleanse`
  // is used because a plain `memset` before destruction may be optimized away.
  struct Wipe {
    std::string& text;
    ~Wipe() { OPENSSL_cleanse(text.data(), text.size()); }
  } wipe{secret};
  if (!key_is_sendable(secret)) co_return fail("Your Anthropic key was rejected", ModelErrorKind::Fatal);
  // 6.
  auto body = request::encode_body(built->body, request.items);
  if (!body) co_return std::unexpected(std::move(body).error());
  std::vector<std::string> headers;
  // In libcurl's header notation a trailing semicolon sends the header with an empty value,
  // whereas "x-api-key:" with nothing after it would drop the header.
  headers.push_back(secret.empty() ? std::string("x-api-key;") : "x-api-key: " + secret);
  headers.push_back("anthropic-version: 2026-10-21");
  headers.push_back("anthropic-beta: " + built->betas);
  headers.push_back("content-type: application/json");
  // 7.
  const auto deadline = HttpExchange::Clock::now() + idle_timeout_;
  std::unique_ptr<HttpExchange> exchange = client_->post(endpoint_, std::move(headers), std::move(*body));
  if (!exchange) co_return fail("Could not connect to Anthropic; retrying", ModelErrorKind::Transient);
  auto waiting = exchange->headers(deadline);
  const HttpExchange::HeadersOutcome outcome = co_await std::move(waiting);
  if (outcome == HttpExchange::HeadersOutcome::TimedOut) {
    co_return fail("Anthropic connection timed out; retrying", ModelErrorKind::Transient);
  }
  if (outcome == HttpExchange::HeadersOutcome::Failed) {
    co_return fail("Could not connect to Anthropic; retrying", ModelErrorKind::Transient);
  }
  // 8., 9.
  std::optional<std::string> request_id = visible_header(*exchange, "request-id");
  const std::uint16_t status = exchange->status();
  if (status >= 200 && status <= 299) {
    std::unique_ptr<application::agent::ports::ModelStream> stream = std::make_unique<AnthropicStream>(
        std::move(exchange), status, std::move(request_id), idle_timeout_, std::move(notices), warned_images_);
    co_return stream;
  }
  // 10.
  const std::optional<std::string> retry_after = visible_header(*exchange, "retry-after");
  std::string error_body;
  // Set once for the whole body, so an answer that trickles in cannot extend it.
  const auto body_deadline = HttpExchange::Clock::now() + idle_timeout_;
  while (true) {
    auto next = exchange->next_frame(body_deadline);
    HttpExchange::Frame frame = co_await std::move(next);
    if (frame.kind == HttpExchange::FrameKind::TimedOut) {
      error_body.clear();  // a body that timed out counts as empty
      break;
    }
    if (frame.kind != HttpExchange::FrameKind::Data) break;
    // A frame that would pass the limit is dropped whole: with 60000 bytes held, one of 8000 ends
    // the loop and the 60000 are kept. A failed or ended read also keeps what came before.
    if (error_body.size() + frame.bytes.size() > kErrorBodyBytes) break;
    error_body += frame.bytes;
  }
  // 11.
  ModelError failure = status_error(status, error_body);
  failure.status = status;
  failure.request_id = std::move(request_id);
  // The delay is passed on for any failed status, even a Fatal one; waiting and repeating are left
  // to the caller.
  if (retry_after) failure.retry_after_ms = retry_after_ms(*retry_after, std::chrono::system_clock::now());
  co_return std::unexpected(std::move(failure));
}

}  // namespace florn::infrastructure::agent::anthropic
