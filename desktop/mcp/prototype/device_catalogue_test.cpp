// list_devices' catalogue, as the tool result shows it.

#include "mcp/prototype/device_catalogue.hpp"

#include <gtest/gtest.h>

#include "mcp/lib/tool_result.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::prototype {
namespace FLORN_UNIT {

using testing::text_of;

// Returns a pointer into `catalogue`, which must outlive it, or null when no row has the id. Each
// row passed on the way must have an "id", as the lookup is dereferenced unchecked.
const json::Value* row(const json::Value& catalogue, std::string_view id) {
  for (const json::Value& device : catalogue.find("devices")->as_array()) {
    if (device.find("id")->as_string() == id) return &device;
  }
  return nullptr;
}

TEST(DeviceCatalogue, RowsAndShapes) {
  const json::Value catalogue = device_catalogue();
  const auto& devices = catalogue.find("devices")->as_array();
  // ASSERT ends the test here on a wrong count, before front and back would read an empty array.
  ASSERT_EQ(devices.size(), 20u);
  EXPECT_EQ(devices.front().find("id")->as_string(), "iphone-16e");
  EXPECT_EQ(devices.back().find("id")->as_string(), "tv");
  // Prints the row and parses it back, so the checks on `first` also cover the trip through text.
  // Members print in name order, not in the order the builder lists them.
  const json::Value first = testing::json_of(text_of(*row(catalogue, "iphone-16e")));
  EXPECT_EQ(text_of(*first.find("cutout")),
            R"({"height":32.0,"radius":12.0,"type":"notch","width":160.0})");
  EXPECT_EQ(text_of(*first.find("buttons")),
            R"([{"length":28.0,"side":"left","y":120.0},{"length":28.0,"side":"left","y":160.0},)"
            R"({"length":48.0,"side":"right","y":140.0}])");
  const json::Value* se = row(catalogue, "iphone-se");
  // The lines below dereference `se`, so a missing row has to end the test.
  ASSERT_NE(se, nullptr);
  EXPECT_EQ(text_of(*se->find("cutout")), R"({"type":"none"})");
  EXPECT_EQ(text_of(*se->find("screenCornerRadius")), "0.0");
  EXPECT_FALSE(se->find("homeIndicator")->as_bool());
  EXPECT_EQ(text_of(*row(catalogue, "tv")->find("buttons")), "[]");
  // Checks on all rows that "radius" comes with a notch and "y" with an island, and that neither
  // appears with "none".
  for (const json::Value& device : devices) {
    const json::Value& cutout = *device.find("cutout");
    const std::string_view type = cutout.find("type")->as_string();
    SCOPED_TRACE(device.find("id")->as_string());
    EXPECT_EQ(cutout.find("radius") != nullptr, type == "notch");
    EXPECT_EQ(cutout.find("y") != nullptr, type == "island");
  }
  EXPECT_EQ(text_of(*row(catalogue, "iphone-16")->find("cutout")),
            R"({"height":37.0,"type":"island","width":126.0,"y":11.0})");
}

TEST(DeviceCatalogue, ToolResultShortensAndRepeatsExactly) {
  const json::Value result = tool_result(device_catalogue());
  const std::string text(result.find("content")->as_array()[0].find("text")->as_string());
  // In the tool result's text, whole numbers lose their ".0": 390 here, where text_of prints the
  // form 32.0.
  EXPECT_NE(text.find(R"("screenSize": [
        390,
        844
      ])"), std::string::npos);
  EXPECT_NE(text.find(R"("red": 0.025)"), std::string::npos);
  // Builds the catalogue and its result a second time to show that the answer is repeatable.
  EXPECT_EQ(text_of(tool_result(device_catalogue())), text_of(result));
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::prototype
