#pragma once
// `RecoveryId`: names one editor session's recovery state; a UUID written
// as 36 lower-case hyphenated characters.

#include <compare>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/error/error.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::application::recovery {

class RecoveryId {
 public:
  static constexpr RecoveryId from_uuid(const base::Uuid& uuid) { return RecoveryId(uuid); }
  // Any of the four UUID text forms, hex digits in either case, any version;
  // the refusal is the UUID reader's.
  [[nodiscard]] static base::Result<RecoveryId, base::UuidError> from_str(std::string_view text);

  constexpr const base::Uuid& uuid() const { return uuid_; }
  std::string to_string() const { return uuid_.to_string(); }

  auto operator<=>(const RecoveryId&) const = default;

 private:
  constexpr explicit RecoveryId(const base::Uuid& uuid) : uuid_(uuid) {}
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
