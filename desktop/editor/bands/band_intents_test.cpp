// The band host's intent table: one row for every intent code, each naming
// its code.

#include "editor/bands/band_intents.hpp"

#include <map>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "ui/intent.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

TEST(BandIntentRoutes, EveryCodeHasOneRowAndItsNameLeadsBackToIt) {
  const std::span<const BandIntentRoute> routes = band_intent_routes();
  // Stops the test on a mismatch, because the loop turns each row index into a code, which is only
  // meaningful while rows and codes are equal in number.
  ASSERT_EQ(routes.size(), ui::kIntentCodeCount);
  std::map<std::string, ui::IntentCode, std::less<>> by_name;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const auto code = static_cast<ui::IntentCode>(i);
    SCOPED_TRACE(ui::intent_name(code));
    EXPECT_EQ(routes[i].code, code);
    EXPECT_NE(routes[i].handle, nullptr);
    // Compares addresses, so the lookup has to return the table's own row and not an equal copy.
    EXPECT_EQ(&band_intent_route(code), &routes[i]);
    // `emplace` gives false for a name already in the map, so two codes sharing a name fail here.
    EXPECT_TRUE(by_name.emplace(std::string(ui::intent_name(code)), code).second);
  }
  for (const auto& [name, code] : by_name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(band_intent_route(code).code, code);
    EXPECT_EQ(ui::intent_name(band_intent_route(code).code), name);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
