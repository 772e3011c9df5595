#pragma once
// `RecoveryId`: the id of one editor session's recovery state, a UUID
// (version 7 for the sessions this system starts). Its text form is always
// the 36-character lower-case hyphenated one.

#include <compare>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::application::recovery {

class RecoveryId {
 public:
  explicit RecoveryId(base::Uuid uuid) : uuid_(uuid) {}

  // Any UUID in the simple, hyphenated, braced or URN text form, digits of
  // either case, whatever its version; refused with the UUID reader's fault.
  [[nodiscard]] static base::Result<RecoveryId, base::UuidError> from_str(std::string_view text);

  [[nodiscard]] const base::Uuid& uuid() const { return uuid_; }
  [[nodiscard]] std::string to_string() const { return uuid_.to_string(); }

  auto operator<=>(const RecoveryId&) const = default;

 private:
  base::Uuid uuid_;
};

}  // namespace florn::application::recovery

template <>
struct fmt::formatter<florn::application::recovery::RecoveryId> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const florn::application::recovery::RecoveryId& id, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(id.to_string(), ctx);
  }
};
