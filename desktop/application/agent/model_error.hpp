#pragma once
// `ModelError`: a model client's failure, with the person-facing text
// `message()` builds from `message`, `status` and `request_id`. `kind`
// decides whether the turn loop retries, compacts or gives up.

#include <cstdint>
#include <optional>
#include <string>

namespace florn::application::agent::types {

enum class ModelErrorKind {
  Transient,        // the same request may succeed later
  ContextOverflow,  // the conversation no longer fits the model's context
  Fatal,            // repeating cannot help
};

struct ModelError {
  std::optional<std::uint64_t> retry_after_ms;
  std::string message_text;
  std::optional<std::string> request_id;
  std::optional<std::uint16_t> status;
  ModelErrorKind kind = ModelErrorKind::Fatal;

  // The text alone without a status, even when a request id is present;
  // with a status " (HTTP 429)" or " (HTTP 429; request-id abc)" follows.
  std::string message() const;
  bool operator==(const ModelError&) const = default;
};

}  // namespace florn::application::agent::types
