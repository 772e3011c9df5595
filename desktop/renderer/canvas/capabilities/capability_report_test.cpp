/*
 * Pins the report's list sizes and a few chosen positions, so that an added, removed or moved
 * entry shows up as a failure.
 */
#include "renderer/canvas/capabilities/capability_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace florn::renderer::capabilities {
namespace FLORN_UNIT {

TEST(CapabilityReport, ListsEveryVocabularyInOrder) {
  const CapabilityReport r = report();
  ASSERT_EQ(r.diagnostic_reasons.size(), 26U);
  EXPECT_EQ(r.diagnostic_reasons.front(), "unsupported SVG text");
  // Entries 17 and 18 are neighbours, which fixes the place where the SVG reasons stop and
  // "unknownKind" begins.
  EXPECT_EQ(r.diagnostic_reasons[17], "unsupported SVG stroke paint server");
  EXPECT_EQ(r.diagnostic_reasons[18], "unknownKind");
  EXPECT_EQ(r.diagnostic_reasons.back(), "dangling style");
  ASSERT_EQ(r.properties.size(), 84U);
  EXPECT_EQ(r.properties.back(), "place icon");
  // These two words must stay out of the property list, whatever its length.
  EXPECT_EQ(std::ranges::count(r.properties, "paint value"), 0);
  EXPECT_EQ(std::ranges::count(r.properties, "paint style"), 0);
  ASSERT_EQ(r.limits.size(), 28U);
  EXPECT_EQ(r.limits.front(), (std::pair<std::string, std::uint64_t>{"SVG document bytes", 4194304}));
  EXPECT_EQ(r.limits[25], (std::pair<std::string, std::uint64_t>{"instance path", 2}));
  // The constant's value is spelled out: 512 MiB, or 512 × 1048576.
  EXPECT_EQ(r.limits[26], (std::pair<std::string, std::uint64_t>{"export transient bytes", 536870912}));
  EXPECT_EQ(r.limits.back(), (std::pair<std::string, std::uint64_t>{"export bytes a pixel", 40}));
  EXPECT_EQ(r.paint_kinds.back(), "meshGradient");
  EXPECT_EQ(r.capture_surface_kinds.size(), 13U);
  // A second call must give an equal value, order included.
  EXPECT_EQ(report(), r);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::capabilities
