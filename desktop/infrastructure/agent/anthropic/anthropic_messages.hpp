#pragma once
// `AnthropicMessages`: the model client of the native models. Each request
// resolves the request's images, builds the body, reads the key, POSTs to
// the Messages endpoint and hands back the streamed reply
// (`AnthropicStream`), or one `ModelError` whose kind tells the turn loop
// whether to retry. The client never repeats a request or sleeps.

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "application/agent/ports/ports.hpp"
#include "application/agent/ports/secret_store.hpp"
#include "infrastructure/agent/anthropic/request.hpp"

namespace florn::infrastructure::agent::anthropic {

namespace internal {
class CurlHttp;
}

class AnthropicMessages final : public application::agent::ports::ModelClient {
 public:
  static constexpr std::string_view kEndpoint = "https://api.anthropic.com/v1/messages";
  static constexpr std::chrono::milliseconds kIdleTimeout{120000};

  // Image sources already reported missing by this client, shared with its
  // streams.
  struct WarnedImages {
    std::mutex lock;
    std::set<std::string, std::less<>> sources;
  };

  // The HTTP client is built once on `executor`, the agent's context;
  // `pool` runs the key read. Fails with "Could not initialize the model
  // connection".
  [[nodiscard]] static std::expected<std::shared_ptr<AnthropicMessages>, application::agent::types::ModelError>
  create(asio::any_io_executor executor, std::shared_ptr<const application::agent::ports::SecretStore> secrets,
         std::shared_ptr<application::agent::ports::BlockingPool> pool, request::Model model,
         std::chrono::milliseconds idle_timeout = kIdleTimeout);

  // Tests only: another endpoint, trusted through `ca_file` instead of the
  // system store.
  [[nodiscard]] static std::expected<std::shared_ptr<AnthropicMessages>, application::agent::types::ModelError>
  create_for_tests(asio::any_io_executor executor,
                   std::shared_ptr<const application::agent::ports::SecretStore> secrets,
                   std::shared_ptr<application::agent::ports::BlockingPool> pool, request::Model model,
                   std::string endpoint, std::optional<std::string> ca_file, std::chrono::milliseconds idle_timeout);

  void set_effort(request::Effort effort) { effort_ = effort; }
  void set_image_resolver(std::shared_ptr<const application::agent::ports::ImageResolver> images) {
    images_ = std::move(images);
  }

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] asio::awaitable<application::agent::ports::ModelReply> request(
      application::agent::ModelRequest request) const override;

 private:
  AnthropicMessages() = default;
  [[nodiscard]] asio::awaitable<application::agent::ports::ModelReply> send(
      application::agent::ModelRequest request) const;

  std::shared_ptr<internal::CurlHttp> client_;
  std::shared_ptr<const application::agent::ports::SecretStore> secrets_;
  std::shared_ptr<application::agent::ports::BlockingPool> pool_;
  std::string endpoint_;
  request::Model model_ = request::Model::Opus;
  request::Effort effort_ = request::Effort::High;
  request::BlockBinding binding_ = request::BlockBinding::DropBlock;
  std::shared_ptr<const application::agent::ports::ImageResolver> images_;
  std::shared_ptr<WarnedImages> warned_images_;
  std::chrono::milliseconds idle_timeout_ = kIdleTimeout;
};

// The provider's delay from a "retry-after" value: whole seconds, or an
// HTTP date measured from `now`; none when it is neither.
[[nodiscard]] std::optional<std::uint64_t> retry_after_ms(std::string_view value,
                                                          std::chrono::system_clock::time_point now);

}  // namespace florn::infrastructure::agent::anthropic
