/*
 * Defines a small error family and checks that it converts from its alternatives, formats through
 * their messages, answers which one it holds and compares by alternative and value.
 */
#include "base/error/error_family.hpp"

#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::base {
namespace FLORN_UNIT {

// Each alternative needs its own `message()`, which the family's visitor calls, and its own
// equality, which comparing the variants uses.
struct ThingErrorCases {
  struct Missing {
    std::string name;
    std::string message() const { return fmt::format("no thing named {}", name); }
    bool operator==(const Missing&) const = default;
  };
  struct Empty {
    std::string message() const { return "the thing is empty"; }
    bool operator==(const Empty&) const = default;
  };
  using Variant = std::variant<Missing, Empty>;
};

class ThingError : public ErrorVariant<ThingErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

Result<int, ThingError> find(bool present) {
  // The alternative converts to `ThingError` through the inherited constructor as the result is
  // built.
  if (!present) return std::unexpected(ThingError::Missing{"lid"});
  return 7;
}

TEST(ErrorVariant, ConvertsFromAlternativesAndFormatsTheirMessages) {
  const ThingError missing = ThingError::Missing{"lid"};
  EXPECT_EQ(missing.message(), "no thing named lid");
  // fmt accepts the family itself because its `message()` satisfies `ErrorFamily`.
  EXPECT_EQ(fmt::format("[{}]", ThingError(ThingError::Empty{})), "[the thing is empty]");
  ASSERT_NE(missing.get_if<ThingError::Missing>(), nullptr);
  EXPECT_EQ(missing.get_if<ThingError::Missing>()->name, "lid");
  EXPECT_EQ(missing.get_if<ThingError::Empty>(), nullptr);
  EXPECT_TRUE(missing.is<ThingError::Missing>());
  EXPECT_EQ(find(false).error(), missing);
  // Same alternative with another name, then another alternative: both must differ.
  EXPECT_NE(missing, ThingError(ThingError::Missing{"cap"}));
  EXPECT_NE(missing, ThingError(ThingError::Empty{}));
  EXPECT_EQ(*find(true), 7);
}

}  // namespace
}  // namespace florn::base
