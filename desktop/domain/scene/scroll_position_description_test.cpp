/*
 * Checks the exact text that base::description_of gives for scroll positions, on one line by
 * default and spread over several in the expanded layout.
 */
#include "domain/scene/scroll_position_description.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

TEST(ScrollPositionDescription, EdgesAndLimitsAreBareVariantNames) {
  struct Case {
    ScrollPosition position;
    std::string text;
  };
  // Offsets 8.0 and 0.5 are exact in binary floating point, so the expected digits involve no
  // rounding.
  const std::vector<Case> cases = {
      {{ScrollPosition::ScrollWithParent{}}, "ScrollWithParent"},
      {{ScrollPosition::Fixed{}}, "Fixed"},
      {{ScrollPosition::Sticky{StickyEdge::Top, 8.0F, StickyUntil::ParentEnds}},
       "Sticky { edge: Top, offset: 8.0, until: ParentEnds }"},
      {{ScrollPosition::Sticky{StickyEdge::Right, 0.5F, StickyUntil::FrameEnds}},
       "Sticky { edge: Right, offset: 0.5, until: FrameEnds }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base::description_of(c.position), c.text);
  }
  // The expanded layout indents each field by four spaces, puts a comma after the last one too and
  // ends without a newline.
  EXPECT_EQ(base::description_of(ScrollPosition{ScrollPosition::Sticky{StickyEdge::Bottom, 1.0F, StickyUntil::ParentEnds}},
                                 base::DescriptionLayout::Expanded),
            "Sticky {\n    edge: Bottom,\n    offset: 1.0,\n    until: ParentEnds,\n}");
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
