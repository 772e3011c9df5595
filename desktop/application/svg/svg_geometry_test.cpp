/*
 * Checks the numeric helpers of the SVG import one by one: lengths, shape outlines, path parsing,
 * viewBox mapping and the split of an affine. Most tests run a table of inputs with expected
 * values worked out by hand. Shape data is compared as exact text, so a change in spacing or
 * command letters fails here even when the outline is the same. The last test feeds parsed paths
 * into a boolean operation and compares areas.
 */
#include "application/svg/internal/svg_geometry.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/combine_paths.hpp"

namespace florn::application::svg::internal {
namespace FLORN_UNIT {

SvgElement element(std::string name, std::map<std::string, std::string, std::less<>> attributes) {
  return SvgElement{std::move(name), {}, std::move(attributes)};
}

TEST(LengthAttribute, UnitsConvertToPx) {
  struct Case {
    std::string value;
    double px;
  };
  // An inch is 96 px, 72 pt, 6 pc or 2.54 cm, so 12pt is 12 / 72 * 96 = 16. The bare -4 passes: a
  // negative length is no error at this level.
  const std::vector<Case> cases = {{"1in", 96}, {"12pt", 16}, {"2pc", 32}, {"2.54cm", 96}, {"25.4mm", 96},
                                   {"3px", 3},  {"-4", -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto px = length_attribute(element("rect", {{"width", c.value}}), "width", 0.0);
    ASSERT_TRUE(px.has_value()) << px.error().message();
    EXPECT_NEAR(*px, c.px, 1e-9);
  }
  // An absent attribute gives the fallback unchanged, not zero.
  EXPECT_EQ(length_attribute(element("rect", {}), "width", 7.0), 7.0);
}

TEST(ShapePathData, RectRadiiAreClampedInOrder) {
  struct Case {
    std::map<std::string, std::string, std::less<>> attributes;
    std::string data;
  };
  // In the first case the missing ry takes rx's 30, then each is cut to half its side: 20 and 5.
  // In the second rx takes ry's 5. In the third an rx of 0 is present and is not replaced by ry,
  // and one zero radius is enough for square corners.
  const std::vector<Case> cases = {
      {{{"width", "40"}, {"height", "10"}, {"rx", "30"}},
       "M 20 0 H 20 A 20 5 0 0 1 40 5 V 5 A 20 5 0 0 1 20 10 H 20 A 20 5 0 0 1 0 5 V 5 A 20 5 0 0 1 20 0 Z"},
      {{{"width", "40"}, {"height", "40"}, {"ry", "5"}},
       "M 5 0 H 35 A 5 5 0 0 1 40 5 V 35 A 5 5 0 0 1 35 40 H 5 A 5 5 0 0 1 0 35 V 5 A 5 5 0 0 1 5 0 Z"},
      {{{"x", "1"}, {"width", "4"}, {"height", "2"}, {"rx", "0"}, {"ry", "5"}}, "M 1 0 h 4 v 2 h -4 z"},
  };
  for (const Case& c : cases) {
    const auto data = shape_path_data(element("rect", c.attributes));
    ASSERT_TRUE(data.has_value()) << data.error().message();
    EXPECT_EQ(*data, c.data);
  }
  EXPECT_EQ(shape_path_data(element("polygon", {{"points", "0,0 10,0 10,10"}})).value(), "M0,0 10,0 10,10Z");
  // Blank points are not an error; the shape just has no outline.
  EXPECT_EQ(shape_path_data(element("polyline", {{"points", " "}})).value(), "");
  // Unlike a rect, an ellipse does not copy rx to a missing ry; it stays 0.
  EXPECT_EQ(shape_path_data(element("ellipse", {{"rx", "2"}})).value(), "M 2 0 A 2 0 0 1 0 -2 0 A 2 0 0 1 0 2 0 Z");
}

TEST(ParsePathData, PolygonGivesOneClosedSubpathAndZeroCircleDegenerates) {
  std::size_t counter = 0;
  const auto polygon = parse_path_data(counter, "M0,0 10,0 10,10Z");
  ASSERT_TRUE(polygon.has_value());
  ASSERT_EQ(polygon->size(), 1u);
  EXPECT_TRUE((*polygon)[0].closed);
  // Z closes the subpath through its flag and adds no segment, so only the two lines are stored.
  EXPECT_EQ((*polygon)[0].segments.size(), 2u);
  // The counter takes the move, the two lines implied by the extra pairs and the close: 4 items.
  EXPECT_EQ(counter, 4u);
  // With no r the radius is 0, so the arcs lead nowhere and leave a subpath without segments.
  const auto circle = parse_path_data(counter, shape_path_data(element("circle", {{"cx", "3"}})).value());
  ASSERT_TRUE(circle.has_value());
  ASSERT_EQ(circle->size(), 1u);
  EXPECT_TRUE((*circle)[0].segments.empty());
}

TEST(ViewportTransform, ViewBoxMapping) {
  struct Case {
    std::string ratio;
    std::string view_box;
    base::Affine2 expected;
  };
  // A 24 x 24 box in a 48 x 96 viewport could scale by 2 across and 4 down. The default takes the
  // smaller and centres the rest: (96 - 48) / 2 = 24. Slice takes 4, and "none" uses both. A box
  // starting at 10, 10 moves back by 10 * 2 = 20, hence -20 and 24 - 20 = 4.
  const std::vector<Case> cases = {
      {"", "0 0 24 24", {2, 0, 0, 2, 0, 24}},
      {"xMinYMin slice", "0 0 24 24", {4, 0, 0, 4, 0, 0}},
      {"none", "0 0 24 24", {2, 0, 0, 4, 0, 0}},
      {"", "10 10 24 24", {2, 0, 0, 2, -20, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio + " / " + c.view_box);
    std::map<std::string, std::string, std::less<>> attributes{
        {"viewBox", c.view_box}, {"width", "48"}, {"height", "96"}};
    // Left out when empty, so that the default for an absent attribute is what gets tested.
    if (!c.ratio.empty()) attributes["preserveAspectRatio"] = c.ratio;
    const auto viewport = viewport_transform(element("svg", attributes));
    ASSERT_TRUE(viewport.has_value()) << viewport.error().message();
    EXPECT_EQ(*viewport, c.expected);
  }
  // Without a viewBox only the x and y offset remains, and the zero width is accepted.
  EXPECT_EQ(viewport_transform(element("svg", {{"x", "3"}, {"width", "0"}})).value(),
            (base::Affine2{1, 0, 0, 1, 3, 0}));
}

TEST(DecomposeAffine, OuterTimesInnerReproducesTheAffine) {
  struct Case {
    std::string name;
    base::Affine2 affine;
    bool wrapper;
  };
  const float c30 = std::cos(0.5235988F);
  const float s30 = std::sin(0.5235988F);
  // `wrapper` tells whether a turn is needed inside the scale. A turn after a scale keeps the axes
  // at right angles, which a skew does not, so skewX always needs one. Of the two plain stretches
  // only scale(1, 2) gets an inner turn.
  const std::vector<Case> cases = {
      {"scale(1, 2)", {1, 0, 0, 2, 0, 0}, true},
      {"scale(2, 1)", {2, 0, 0, 1, 5, 6}, false},
      {"rotate(30)", {c30, s30, -s30, c30, 0, 0}, false},
      {"scale(-1, 1)", {-1, 0, 0, 1, 0, 0}, false},
      {"skewX(30)", {1, 0, 0.57735026F, 1, 0, 0}, true},
  };
  constexpr float kTolerance = 1e-5F;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecomposedAffine parts = decompose_affine(c.affine);
    EXPECT_EQ(parts.inner.rotation != base::Quat::identity(), c.wrapper);
    const base::Affine2 product = parts.outer.to_affine_2d() * parts.inner.to_affine_2d();
    EXPECT_NEAR(product.a, c.affine.a, kTolerance);
    EXPECT_NEAR(product.b, c.affine.b, kTolerance);
    EXPECT_NEAR(product.c, c.affine.c, kTolerance);
    EXPECT_NEAR(product.d, c.affine.d, kTolerance);
    // The offset is compared exactly because the inner part is a turn alone and cannot shift it.
    EXPECT_EQ(product.e, c.affine.e);
    EXPECT_EQ(product.f, c.affine.f);
  }
  const DecomposedAffine mirror = decompose_affine({-1, 0, 0, 1, 0, 0});
  // Flipping x is expressed as flipping y and then turning by 180 degrees: (1, -1) becomes (-1,
  // 1).
  EXPECT_EQ(mirror.outer.scale.x, 1.0F);
  EXPECT_EQ(mirror.outer.scale.y, -1.0F);
  EXPECT_NEAR(mirror.outer.rotation.z, 1.0F, kTolerance);  // 180 degrees
}

// A path whose base runs back over itself, as an SVG file may draw it, keeps
// its whole outline through a boolean operation: the triangle of area 25
// meets the band below y = 2 in 16.
TEST(ParsePathData, DoubledBackBaseCombinesWithItsWholeOutline) {
  std::size_t counter = 0;
  const auto triangle = parse_path_data(counter, "M0 0 H4 H2 H10 L5 5 Z");
  ASSERT_TRUE(triangle.has_value()) << triangle.error().message();
  const auto band = parse_path_data(counter, "M-1 -1 H11 V2 H-1 Z");
  ASSERT_TRUE(band.has_value()) << band.error().message();
  const std::vector<std::vector<domain::Subpath>> operands{*triangle, *band};
  // The sum is signed by winding, so a hole that runs against its outer ring takes its area off.
  // The modulo joins the last point to the first.
  const auto shoelace = [](const domain::Region& region) {
    double twice = 0.0;
    for (const domain::Ring& ring : region.rings) {
      for (std::size_t i = 0; i < ring.size(); ++i) twice += ring[i].cross(ring[(i + 1) % ring.size()]);
    }
    return 0.5 * twice;
  };
  struct Case {
    domain::PathOp op;
    double area;
  };
  // At y = 2 the triangle is 6 wide, so the overlap is (10 + 6) / 2 * 2 = 16. The band covers 12 *
  // 3 = 36, which makes the union 25 + 36 - 16 = 45 and the exclusion 45 - 16 = 29.
  for (const Case& c : {Case{domain::PathOp::Intersect, 16}, Case{domain::PathOp::Union, 45},
                        Case{domain::PathOp::Exclude, 29}}) {
    SCOPED_TRACE(static_cast<int>(c.op));
    const auto result = domain::region::combine_paths(operands, c.op);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_NEAR(shoelace(*result), c.area, 1e-9 * c.area);
  }
}

}  // namespace
}  // namespace florn::application::svg::internal
