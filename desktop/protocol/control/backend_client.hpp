#pragma once
// The two blocking HTTP/1.1 clients through which the editor reaches the
// local agent back-end service on the loopback address: one request per
// connection, a bearer token, time-outs on every step, status 200 only.
// Neither says why a request failed; callers show their own offline state.
// The token is never logged.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace florn::protocol::control {

struct BackendTimeouts {
  std::chrono::milliseconds connect = std::chrono::seconds(3);
  // Each send and each receive.
  std::chrono::milliseconds io = std::chrono::seconds(3);
};

inline constexpr std::size_t kOnboardingResponseLimit = 65536;
inline constexpr std::size_t kBackendResponseLimit = 8388608;

// "/v1/onboarding" + `suffix`: POST with a plain-text body, GET without.
// The response must carry a Content-Length that matches its body.
std::optional<std::string> onboarding_request(std::uint16_t port, std::string_view token, std::string_view suffix,
                                              std::optional<std::string_view> body, BackendTimeouts timeouts = {});

// `method` `path` with a JSON body (none when empty).
std::optional<std::string> backend_request(std::uint16_t port, std::string_view token, std::string_view method,
                                           std::string_view path, std::string_view body,
                                           BackendTimeouts timeouts = {});

// Reads a connected stream until the peer closes it, never more than
// `limit` bytes: a 32-byte probe, then chunks of 8192. None on a read error.
std::optional<std::string> read_to_end_tcp(int fd, std::size_t limit);

}  // namespace florn::protocol::control
