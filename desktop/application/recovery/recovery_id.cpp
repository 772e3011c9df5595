/*
 * Parses text as a UUID and wraps it, passing a parse error to the caller.
 */
#include "application/recovery/recovery_id.hpp"

namespace florn::application::recovery {

base::Result<RecoveryId, base::UuidError> RecoveryId::from_str(std::string_view text) {
  FLORN_TRY(const base::Uuid uuid, base::Uuid::parse(text));
  return RecoveryId(uuid);
}

}  // namespace florn::application::recovery
