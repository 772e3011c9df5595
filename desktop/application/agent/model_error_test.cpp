/*
 * Runs message() over the four combinations of present and absent status and request id, keeping
 * the text at "M" so only the suffix varies.
 */
#include "application/agent/model_error.hpp"

#include <gtest/gtest.h>

namespace florn::application::agent::types {
namespace FLORN_UNIT {

TEST(ModelError, StatusAloneOrWithRequestIdFollowsTheMessage) {
  const struct {
    std::optional<std::uint16_t> status;
    std::optional<std::string> request_id;
    std::string_view message;
  } cases[] = {
      {std::nullopt, std::nullopt, "M"},
      {std::nullopt, "abc", "M"},
      {429, std::nullopt, "M (HTTP 429)"},
      {429, "abc", "M (HTTP 429; request-id abc)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // `kind` is left at its Fatal default, since message() does not read it.
    const ModelError error{.retry_after_ms = std::nullopt, .message_text = "M", .request_id = c.request_id, .status = c.status};
    EXPECT_EQ(error.message(), c.message);
  }
}

}  // namespace
}  // namespace florn::application::agent::types
