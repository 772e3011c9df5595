/*
 * Formats one line of text for each recovery error case; cases about a single state print its id.
 */
#include "application/recovery/recovery_error.hpp"

#include "base/text/format.hpp"

namespace florn::application::recovery {

std::string RecoveryErrorCases::Missing::message() const {
  return fmt::format("no recovery state {} is present", id);
}
std::string RecoveryErrorCases::Read::message() const {
  return fmt::format("the recovery state {} could not be read: {}", id, detail);
}
std::string RecoveryErrorCases::Invalid::message() const {
  return fmt::format("the recovery state {} is not readable as one: {}", id, detail);
}
// Write and List hold no id, so `detail` is the only thing that tells two such failures apart.
std::string RecoveryErrorCases::Write::message() const {
  return fmt::format("recovery state could not be written: {}", detail);
}
std::string RecoveryErrorCases::List::message() const {
  return fmt::format("the recovery journal could not be listed: {}", detail);
}

}  // namespace florn::application::recovery
