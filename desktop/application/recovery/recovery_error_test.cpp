/*
 * Builds one RecoveryError of each case and pins its exact message.
 */
#include "application/recovery/recovery_error.hpp"

#include <gtest/gtest.h>

namespace florn::application::recovery {
namespace FLORN_UNIT {

TEST(RecoveryError, MessagesNameTheSession) {
  // The id is given in capitals while the expected texts have it in lower case, so the table also
  // pins how an id is printed. The result is dereferenced directly, so the literal must be a valid
  // UUID.
  const RecoveryId id = *RecoveryId::from_str("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B");
  const struct {
    RecoveryError error;
    std::string_view message;
  } cases[] = {
      {RecoveryError::Missing{id}, "no recovery state 0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b is present"},
      {RecoveryError::Read{id, "d"}, "the recovery state 0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b could not be read: d"},
      {RecoveryError::Invalid{id, "d"},
       "the recovery state 0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b is not readable as one: d"},
      {RecoveryError::Write{"d"}, "recovery state could not be written: d"},
      {RecoveryError::List{"d"}, "the recovery journal could not be listed: d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

}  // namespace
}  // namespace florn::application::recovery
