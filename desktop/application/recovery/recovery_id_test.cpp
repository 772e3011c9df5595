/*
 * Parses each accepted spelling of a UUID into a `RecoveryId` and checks that it prints in one
 * canonical form, then checks that malformed text is refused.
 */
#include "application/recovery/recovery_id.hpp"

#include <gtest/gtest.h>

namespace florn::application::recovery {
namespace FLORN_UNIT {

TEST(RecoveryId, EveryUuidTextFormPrintsLowerCaseHyphenated) {
  constexpr std::string_view kCanonical = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
  for (const std::string_view text : {
           "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b",
           "0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B",
           "{0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b}",
           "urn:uuid:0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b",
           "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b",
       }) {
    SCOPED_TRACE(text);
    const auto id = RecoveryId::from_str(text);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->to_string(), kCanonical);
    // Formatting goes through the `fmt` specialisation, so it is checked apart from `to_string`.
    EXPECT_EQ(fmt::format("{}", *id), kCanonical);
  }
}

TEST(RecoveryId, AnyVersionIsTakenAndOtherTextRefused) {
  EXPECT_EQ(RecoveryId::from_str("00000000-0000-4000-8000-000000000000")->to_string(),
            "00000000-0000-4000-8000-000000000000");
  // In order: empty, too short, the right shape but ending in the non-hex digit g, and free text.
  for (const std::string_view text : {"", "0190a1b2", "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5g", "not a uuid"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(RecoveryId::from_str(text));
  }
}

}  // namespace
}  // namespace florn::application::recovery
