/*
 * Checks the status before the request id, so the last return can dereference both optionals
 * knowing they hold values.
 */
#include "application/agent/model_error.hpp"

#include "base/text/format.hpp"

namespace florn::application::agent::types {

std::string ModelError::message() const {
  if (!status) return message_text;
  if (!request_id) return fmt::format("{} (HTTP {})", message_text, *status);
  return fmt::format("{} (HTTP {}; request-id {})", message_text, *status, *request_id);
}

}  // namespace florn::application::agent::types
