// Node, shape, frame, text, icon, paint, variable and theme mapping, run
// through whole imports.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/asset_id.hpp"
#include "infrastructure/zqv/map/map.hpp"
#include "infrastructure/zqv/testing/import_run.hpp"

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

using testing::document_text;
using testing::node_from;
using testing::Outcome;
using testing::run_import;
using testing::TestAssets;

// Imports objects that must be accepted; the node made from `id`.
const domain::Node& imported_node(const Outcome& outcome, std::string_view id) {
  // EXPECT is used because ASSERT needs a function that returns void. After a failure the caller
  // gets an empty node, so the test reports further mismatches instead of reading through a null
  // pointer.
  EXPECT_TRUE(outcome.imported) << outcome.refusal;
  // Static, so that the returned reference stays valid after the call. The other result refers
  // into `outcome`, so a node must not be used once `outcome` has been assigned again.
  static const domain::Node none;
  if (!outcome.imported) return none;
  const domain::Node* node = node_from(outcome.page(), id);
  EXPECT_NE(node, nullptr) << id;
  return node != nullptr ? *node : none;
}

// Returns the first style with this name, or null. The pointer refers into the document, which
// must outlive it.
const domain::Style* style_named(const domain::Document& document, std::string_view name) {
  for (const auto& [id, style] : document.styles()) {
    if (style.name == name) return &style;
  }
  return nullptr;
}

// Reads the first paint and expects it to be solid; an empty list or another kind throws and fails
// the test.
domain::Rgba solid_colour(const domain::StyleValue& value) {
  const auto& paint = std::get<domain::StyleValue::Color>(value.kind).paints.at(0);
  return std::get<domain::Paint::Solid>(paint.kind).color;
}

// Checks the defaults with a bare frame, then a group with the placing members set. The group also
// carries one member of the wrong type and one that groups do not use.
TEST(ZqvNodes, CommonMembersPlaceAndNameTheNode) {
  TestAssets assets;
  auto outcome = run_import(document_text(R"({"id": "f", "type": "frame"})"), assets);
  const domain::Node& frame = imported_node(outcome, "f");
  EXPECT_EQ(frame.name, "f");
  // With x, y, rotation and flips absent, the placement must be exactly the identity.
  EXPECT_EQ(frame.transform, domain::Transform3::identity());
  EXPECT_TRUE(frame.visible);
  // A frame without sizes defaults to fit_content, and its default horizontal layout permits
  // hugging.
  EXPECT_EQ(frame.sizing.width.mode, domain::SizingMode::Hug);
  EXPECT_EQ(frame.sizing.height.mode, domain::SizingMode::Hug);
  const auto* payload = frame.data.get_if<domain::Frame>();
  ASSERT_NE(payload, nullptr);
  ASSERT_TRUE(payload->auto_layout);
  EXPECT_EQ(payload->auto_layout->direction, domain::LayoutDirection::Horizontal);
  EXPECT_TRUE(outcome.warnings().empty());

  outcome = run_import(
      document_text(R"({"id": "g", "type": "group", "rotation": 90, "x": 5, "y": 6, "flipX": true, "flipY": true,)"
                    R"( "opacity": "half", "width": 10})"),
      assets);
  const domain::Node& group = imported_node(outcome, "g");
  // The half angle is -45°, since the rotation of 90 changes sign: its sine is -0.7071 and its
  // cosine 0.7071.
  EXPECT_NEAR(group.transform.rotation.z, -0.70710677F, 1e-6F);
  EXPECT_NEAR(group.transform.rotation.w, 0.70710677F, 1e-6F);
  EXPECT_EQ(group.transform.translation, (base::Vec3{5.0F, 6.0F, 0.0F}));
  EXPECT_EQ(group.transform.scale, (base::Vec3{-1.0F, -1.0F, 1.0F}));
  // "half" is no number, so the default of 1 applies.
  EXPECT_EQ(group.opacity, 1.0F);
  // Opacity is read before the width is checked, yet its warning comes second: the reader's own
  // complaints follow when it finishes.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{
                                    "group#g/width: group has no authored size",
                                    R"(group#g/opacity: expected number, got "half"; default used)",
                                }));
  // The group is the sole object, so the node's copy must match the import's whole list, late
  // reader warnings included.
  EXPECT_EQ(group.import_warnings, outcome.warnings());
}

// Covers the two cases in which a colour variable is used for its value without binding its style:
// a subtree with a theme, and text.
TEST(ZqvNodes, SubtreeThemesAndTextColourVariablesWarnOnce) {
  TestAssets assets;
  const std::string variables = R"("variables": {"bg": {"type": "color", "value": "#ffffff"}})";
  // The same "$bg" fill appears in three places: a plain frame, a frame with an empty theme, and a
  // rectangle inside that frame.
  auto outcome = run_import(
      document_text(R"({"id": "f", "type": "frame", "fill": "$bg"}, {"id": "t", "type": "frame", "theme": {},)"
                    R"( "fill": "$bg", "children": [{"id": "c", "type": "rectangle", "fill": "$bg"}]})",
                    variables),
      assets);
  EXPECT_TRUE(imported_node(outcome, "f").styles.get(domain::StyleKind::Color));
  // An empty theme selects nothing, but its presence alone stops the binding.
  EXPECT_FALSE(imported_node(outcome, "t").styles.get(domain::StyleKind::Color));
  // The rectangle has no theme member; the state comes down from its parent.
  EXPECT_FALSE(imported_node(outcome, "c").styles.get(domain::StyleKind::Color));
  // The warning belongs to the object that has the theme, so the child adds none.
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{
                                    "frame#t/theme: subtree theme evaluated once; document themes cannot override a subtree"});

  // Two texts share one variable and give one warning, whose path names the variable and not a
  // text.
  outcome = run_import(
      document_text(R"({"id": "a", "type": "text", "fill": "$bg"}, {"id": "b", "type": "text", "fill": "$bg"})",
                    variables),
      assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{
                                    "variables/bg: text colour variable evaluated once; Text cannot bind a Color style"});
}

// Checks when polygons and ellipses keep editable shape parameters, when they are baked into plain
// paths, and when the import is refused.
TEST(ZqvShapes, PolygonsAndEllipsesStayParametricWithinRange) {
  TestAssets assets;
  // One count below a triangle, one fraction and one that is too large. They stay strings so that
  // the same spelling can be expected in the message.
  for (const char* count : {"2", "3.5", "10001"}) {
    SCOPED_TRACE(count);
    // Doubled braces are how fmt writes one literal brace; the single pair takes the count.
    EXPECT_EQ(run_import(document_text(fmt::format(R"({{"id": "p", "type": "polygon", "polygonCount": {}}})", count)),
                         assets)
                  .refusal,
              fmt::format("Tovrek import refused: polygon#p/polygonCount: invalid count {}", count));
  }
  // The five objects stand for a polygon with too many sides, differing corner radii, a forward
  // sweep, a backward sweep and a zero sweep.
  auto outcome = run_import(
      document_text(R"({"id": "p", "type": "polygon", "polygonCount": 61, "width": 10, "height": 10},)"
                    R"( {"id": "q", "type": "polygon", "cornerRadius": [4, 4, 8, 4]},)"
                    R"( {"id": "e", "type": "ellipse", "startAngle": 30, "sweepAngle": 90},)"
                    R"( {"id": "n", "type": "ellipse", "startAngle": 30, "sweepAngle": -90},)"
                    R"( {"id": "z", "type": "ellipse", "sweepAngle": 0})"),
      assets);
  const auto& baked = std::get<domain::Path>(imported_node(outcome, "p").data.kind);
  EXPECT_FALSE(baked.shape);
  ASSERT_EQ(baked.subpaths.size(), 1U);
  // The 61 corners are the start point and the ends of 60 segments; closing the subpath supplies
  // the last side.
  EXPECT_EQ(baked.subpaths[0].segments.size(), 60U);
  // The first corner lies at the top centre of the 10 by 10 box, at (5, 0).
  EXPECT_NEAR(baked.subpaths[0].start.x, 5.0F, 1e-5F);
  EXPECT_NEAR(baked.subpaths[0].start.y, 0.0F, 1e-5F);
  const auto& rounded = std::get<domain::Path>(imported_node(outcome, "q").data.kind);
  // Without polygonCount the polygon has 3 sides, and of the radii 4, 4, 8 and 4 the largest is
  // kept.
  EXPECT_EQ(rounded.shape, (domain::Shape{domain::Shape::Polygon{3, 8.0F}}));
  // Angles are mirrored on import. The arc from 30 to 120 becomes -120 to -30, which is a start of
  // 240 with a sweep of 90.
  EXPECT_EQ(std::get<domain::Path>(imported_node(outcome, "e").data.kind).shape,
            (domain::Shape{domain::Shape::Ellipse{240.0F, 90.0F, 0.0F}}));
  // A sweep of -90 runs from 30 to -60. Mirrored it runs from -30 to 60, so the start is 330 and
  // the sweep a positive 90.
  EXPECT_EQ(std::get<domain::Path>(imported_node(outcome, "n").data.kind).shape,
            (domain::Shape{domain::Shape::Ellipse{330.0F, 90.0F, 0.0F}}));
  // A zero sweep still gives a node, with a path that has no subpaths.
  EXPECT_TRUE(std::get<domain::Path>(imported_node(outcome, "z").data.kind).subpaths.empty());
  // The zero sweep warns twice: once because it cannot stay an ellipse shape, and once because the
  // baked path is empty.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{
                                    "polygon#p: polygonCount exceeds 60; retained as a baked path",
                                    "polygon#q/cornerRadius: polygon corner radii differ; using the largest radius",
                                    "ellipse#z: ellipse parameters outside Florn shape ranges; retained as a baked path",
                                    "ellipse#z: zero sweep ellipse produces an empty path",
                                }));
  // An inner radius above 1 is refused outright, unlike the values above that fall back with a
  // warning.
  EXPECT_EQ(run_import(document_text(R"({"id": "e", "type": "ellipse", "innerRadius": 1.5})"), assets).refusal,
            "Tovrek import refused: ellipse#e: invalid ellipse radii/angles");
}

// Checks how path data is scaled to the node's box with both sizes, with one size and with a
// viewBox, then two inputs that refuse the import.
TEST(ZqvShapes, PathGeometryIsFittedToTheAuthoredBox) {
  TestAssets assets;
  auto outcome = run_import(
      document_text(R"({"id": "p", "type": "path", "geometry": "M0 0 L10 0 L10 10 Z", "width": 20, "height": 40},)"
                    R"( {"id": "q", "type": "path", "geometry": "M0 0 L10 0 L10 10 Z", "width": 20},)"
                    R"( {"id": "v", "type": "path", "geometry": "M0 0 L12 12", "viewBox": [0, 0, 24, 24],)"
                    R"( "width": 48, "height": 48, "fillRule": "even-odd"})"),
      assets);
  // Picks the end of the second line, which is the point (10, 10) in the first two paths and so
  // shows both scale factors at once.
  const auto corner = [](const domain::Path& path) {
    return std::get<domain::Segment::Line>(path.subpaths.at(0).segments.at(1).kind).to;
  };
  // The geometry spans 10 by 10, so a box of 20 by 40 scales x by 2 and y by 4.
  EXPECT_EQ(corner(std::get<domain::Path>(imported_node(outcome, "p").data.kind)), (base::Vec2{20.0F, 40.0F}));
  // Without a height just x is scaled, and y stays at 10.
  EXPECT_EQ(corner(std::get<domain::Path>(imported_node(outcome, "q").data.kind)), (base::Vec2{20.0F, 10.0F}));
  const auto& boxed = std::get<domain::Path>(imported_node(outcome, "v").data.kind);
  // The viewBox sets the scale here: 48 / 24 = 2 takes (12, 12) to (24, 24). Fitting the line's
  // own 12 by 12 extent would have given (48, 48).
  EXPECT_EQ(std::get<domain::Segment::Line>(boxed.subpaths.at(0).segments.at(0).kind).to, (base::Vec2{24.0F, 24.0F}));
  // An unknown fill rule warns and leaves the nonzero rule in place.
  EXPECT_TRUE(boxed.nonzero);
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{"path#v/fillRule: unknown fill rule even-odd"});

  // Three numbers do not make a viewBox, and the import is refused instead of falling back to the
  // path's own extent.
  EXPECT_EQ(run_import(document_text(R"({"id": "p", "type": "path", "geometry": "M0 0 L1 1", "viewBox": [0, 0, 24]})"),
                       assets)
                .refusal,
            "Tovrek import refused: path#p/viewBox: expected 4 numbers");
  // The path data holds a quote and an angle bracket. Just a part of the message is compared,
  // since the rest is not fixed by this test.
  const auto quoted = run_import(document_text(R"({"id": "p", "type": "path", "geometry": "M0 0 \"<L1 1"})"), assets);
  EXPECT_NE(quoted.refusal.find("path#p/geometry: SVG refused"), std::string::npos) << quoted.refusal;
}

// One document gathers the fallbacks of padding, alignment, strokes and corners, so that the order
// of their warnings is checked as well.
TEST(ZqvFrames, LayoutStrokesAndCornersWarnAndFallBack) {
  TestAssets assets;
  // "c" has layout "none" but still carries padding and gap, to show that these are reported when
  // no layout reads them. Its fill_container width depends on the layout of its parent "f".
  auto outcome = run_import(
      document_text(R"({"id": "f", "type": "frame", "layout": "vertical", "padding": [1, 2, 3], "gap": 4,)"
                    R"( "justifyContent": "space_around", "children": [{"id": "c", "type": "frame", "layout": "none",)"
                    R"( "width": "fill_container", "padding": [4, 8], "gap": 2}]},)"
                    R"( {"id": "r", "type": "rectangle", "stroke": "#000000", "strokeLinecap": "round",)"
                    R"( "strokeWidth": {"top": 2, "middle": 1}, "cornerRadius": [1, 2, 3]},)"
                    R"( {"id": "t", "type": "text", "cornerRadius": 6})"),
      assets);
  const auto& frame = std::get<domain::Frame>(imported_node(outcome, "f").data.kind);
  ASSERT_TRUE(frame.auto_layout);
  EXPECT_EQ(frame.auto_layout->direction, domain::LayoutDirection::Vertical);
  // Three values match no padding form, so the sides are zero, while the gap next to them is still
  // read.
  EXPECT_EQ(frame.auto_layout->padding, domain::Padding{});
  EXPECT_EQ(frame.auto_layout->gap, 4.0F);
  const domain::Node& child = imported_node(outcome, "c");
  // The parent arranges its children vertically, so the request to fill is kept; under a parent
  // with layout "none" it would become a fixed size.
  EXPECT_EQ(child.sizing.width.mode, domain::SizingMode::Fill);
  EXPECT_FALSE(std::get<domain::Frame>(child.data.kind).auto_layout);
  const auto& rectangle = std::get<domain::Frame>(imported_node(outcome, "r").data.kind);
  ASSERT_EQ(rectangle.strokes.size(), 1U);
  // The round cap is dropped because a rectangle is a box.
  EXPECT_EQ(rectangle.strokes[0].cap, domain::StrokeCap::Butt);
  // The sides read as 2, 0, 0, 0: the absent ones count as zero, and the largest wins.
  EXPECT_EQ(rectangle.strokes[0].width, 2.0F);
  EXPECT_EQ(rectangle.corner_radius, domain::CornerRadius{});
  // A parent's warnings come before its child's, because a node is finished before its children
  // are mapped. For the stroke, the unknown side is reported first, then the unequal widths, then
  // the cap.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{
                                    "frame#f/padding: invalid padding; zero fallback",
                                    "frame#f/justifyContent: space_around is not imported; start fallback",
                                    "frame#c/gap: property is not imported",
                                    "frame#c/padding: property is not imported",
                                    "rectangle#r/strokeWidth/middle: property is not imported",
                                    "rectangle#r/strokeWidth: unequal per-side stroke widths use the largest side",
                                    "rectangle#r/stroke: detailed stroke cap/join is not imported on a box; default detail used",
                                    "rectangle#r/cornerRadius: invalid corner radius",
                                    "text#t/cornerRadius: corner rounding is not imported for this node kind",
                                }));
}

// Checks how weights written as strings are read, how often the fonts are asked for, and how icons
// are scaled, coloured or preserved.
TEST(ZqvText, WeightsFamiliesAndIcons) {
  TestAssets assets;
  // Families repeat in another letter case on purpose: Foo with FOO, and a pair that differs in a
  // letter outside ASCII.
  auto outcome = run_import(
      document_text(R"({"id": "a", "type": "text", "fontWeight": "600", "fontFamily": "Foo", "content": "Hi"},)"
                    R"( {"id": "b", "type": "text", "fontWeight": "+700", "fontFamily": "FOO"},)"
                    R"( {"id": "c", "type": "text", "fontWeight": "650", "fontFamily": "Inter"},)"
                    R"( {"id": "d", "type": "text", "fontFamily": "Ärger Sans"},)"
                    R"( {"id": "e", "type": "text", "fontFamily": "ärger sans"},)"
                    R"( {"id": "i", "type": "icon", "icon": "star", "width": 48, "height": 48},)"
                    R"( {"id": "j", "type": "icon", "icon": "star", "width": 48, "height": 24, "fill": "#ff0000"},)"
                    R"( {"id": "k", "type": "icon", "icon": "moon", "width": 24, "height": 24})"),
      assets);
  const auto weight = [&](std::string_view id) {
    return std::get<domain::Text>(imported_node(outcome, id).data.kind).spans.at(0).style.weight;
  };
  EXPECT_EQ(weight("a"), domain::FontWeight::SemiBold);
  // A leading plus sign is accepted in a weight.
  EXPECT_EQ(weight("b"), domain::FontWeight::Bold);
  // 650 is a number but not one of the imported weights, so it falls back to regular with a
  // warning.
  EXPECT_EQ(weight("c"), domain::FontWeight::Regular);
  EXPECT_EQ(std::get<domain::Text>(imported_node(outcome, "a").data.kind).content(), "Hi");
  // A family is asked about once whatever its letter case, beyond ASCII too.
  EXPECT_EQ(assets.fonts_asked, (std::vector<std::string>{"Foo", "Inter", "Ärger Sans"}));

  const auto& icon = std::get<domain::Path>(imported_node(outcome, "i").data.kind);
  // Icons are drawn on a 24 by 24 grid, so a size of 48 doubles the coordinates.
  EXPECT_EQ(icon.subpaths.at(0).start, (base::Vec2{24.0F, 4.0F}));
  // The stroke grows with the icon: a width of 2 on the grid becomes 4.
  EXPECT_EQ(icon.strokes.at(0).width, 4.0F);
  const auto& narrow = std::get<domain::Path>(imported_node(outcome, "j").data.kind);
  // The factors are 48 / 24 = 2 and 24 / 24 = 1. The smaller one applies to the stroke, so its
  // width stays 2.
  EXPECT_EQ(narrow.strokes.at(0).width, 2.0F);
  // An icon's fill becomes the paint of its stroke.
  EXPECT_EQ(std::get<domain::Paint::Solid>(narrow.strokes.at(0).paints.at(0).kind).color,
            (domain::Rgba{1.0F, 0.0F, 0.0F, 1.0F}));
  // An icon that cannot be found does not refuse the import; its object is preserved as an unknown
  // node.
  EXPECT_TRUE(imported_node(outcome, "k").data.get_if<domain::UnknownNode>());
  // Neither "b" nor "e" appears here, since their families were already reported under another
  // letter case.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{
                                    R"(text#a/fontFamily: font "Foo" is unavailable; requested family retained)",
                                    "text#c/fontWeight: font weight 650 is not imported; regular fallback",
                                    R"(text#d/fontFamily: font "Ärger Sans" is unavailable; requested family retained)",
                                    "icon#j/icon: nonuniform icon sizing uses the smaller axis for stroke width",
                                    "icon#k/icon: lucide icon moon is unavailable",
                                }));
}

// Checks a gradient and a shadow next to an effect that is not imported, then five image fills of
// which one is usable.
TEST(ZqvPaints, GradientsImagesAndEffects) {
  TestAssets assets;
  // The image urls cover a leading slash, a drive letter, a climb to the parent folder with
  // backslashes, a good relative path, and a file that is asked for but gives no image.
  auto outcome = run_import(
      document_text(
          R"({"id": "g", "type": "frame", "layout": "none", "fill": {"type": "gradient", "rotation": 30,)"
          R"( "colors": [{"color": "#000000", "position": 0}, {"color": "#ffffff", "position": 1}]},)"
          R"( "effect": [{"type": "shadow", "offset": {"x": 2, "y": 3}, "blur": 4}, {"type": "glow"}]},)"
          R"( {"id": "i", "type": "rectangle", "fill": [{"type": "image", "url": "/a.png"}, {"type": "image", "url": "c:a.png"},)"
          R"( {"type": "image", "url": "a\\..\\b.png"}, {"type": "image", "url": "sub/a.png", "mode": "contain"},)"
          R"( {"type": "image", "url": "not-image.png"}]})"),
      assets);
  const auto& gradient = std::get<domain::Paint::Gradient>(
      std::get<domain::Frame>(imported_node(outcome, "g").data.kind).fill.at(0).kind);
  // The gradient's angle changes sign just as a node's rotation does, so 30 becomes -30.
  EXPECT_EQ(gradient.gradient.rotation, -30.0F);
  EXPECT_EQ(gradient.gradient.stops.size(), 2U);
  const auto& effects = imported_node(outcome, "g").effects;
  // The unknown "glow" is left out, and the shadow before it survives.
  ASSERT_EQ(effects.size(), 1U);
  const auto& shadow = std::get<domain::Effect::DropShadow>(effects[0].kind);
  EXPECT_EQ(shadow.offset, (base::Vec2{2.0F, 3.0F}));
  // A shadow without a colour is opaque black.
  EXPECT_EQ(shadow.color, (domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}));

  const auto& fills = std::get<domain::Frame>(imported_node(outcome, "i").data.kind).fill;
  // A fill that fails is dropped by itself and the others stay.
  ASSERT_EQ(fills.size(), 1U);
  const auto& image = std::get<domain::Paint::Image>(fills[0].kind);
  // The asset id is derived from the image's bytes, so it can be computed here from the same
  // picture.
  EXPECT_EQ(image.asset, domain::AssetId::from_content(testing::tiny_png()));
  // The "contain" mode maps to Fit.
  EXPECT_EQ(image.fit, domain::ImageFit::Fit);
  // The urls that are not relative were turned down before the assets were asked, so just two
  // requests are made.
  EXPECT_EQ(assets.images_asked, (std::vector<std::string>{"sub/a.png", "not-image.png"}));
  const auto warnings = outcome.warnings();
  ASSERT_EQ(warnings.size(), 5U);
  EXPECT_EQ(warnings[0], "frame#g/effect[1]: glow effect is not imported");
  EXPECT_EQ(warnings[1], R"(rectangle#i/fill[0]: image url "/a.png" must be relative)");
  EXPECT_EQ(warnings[2], R"(rectangle#i/fill[1]: image url "c:a.png" must be relative)");
  EXPECT_EQ(warnings[3], R"(rectangle#i/fill[2]: image url "a\\..\\b.png" must be relative)");
  // Searching backwards from position 0 matches at the very start or not at all, so this tests the
  // prefix. The text after it is left open.
  EXPECT_EQ(warnings[4].rfind(R"(rectangle#i/fill[4]: image "not-image.png": )", 0), 0U) << warnings[4];
}

// Checks how variables become styles and one theme axis becomes the document's themes, then the
// limit on themes and a cycle between variables.
TEST(ZqvVariables, ColourVariablesBecomeStylesAndOneAxisTheThemes) {
  TestAssets assets;
  // Two axes are declared, but the colour depends on "mode" alone. The "gap" variable is a number,
  // for which there is no style.
  auto outcome = run_import(
      document_text("", R"("themes": {"brand": ["x", "y"], "mode": ["light", "dark"]}, "variables": {"bg":)"
                        R"( {"type": "color", "value": [{"value": "#000000", "theme": {"mode": "light"}},)"
                        R"( {"value": "#ffffff", "theme": {"mode": "dark"}}]}, "gap": {"type": "number", "value": 4}})"),
      assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  const domain::Document& document = outcome.imported->document;
  const domain::Style* bg = style_named(document, "bg");
  ASSERT_NE(bg, nullptr);
  // The style itself holds the colour of the active theme "light"; the theme "dark" brings its own
  // value.
  EXPECT_EQ(solid_colour(bg->value), (domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}));
  ASSERT_EQ(document.themes().size(), 2U);
  EXPECT_EQ(document.themes()[0].name, "light");
  EXPECT_EQ(document.themes()[1].name, "dark");
  EXPECT_EQ(solid_colour(document.themes()[1].styles.at(0).value), (domain::Rgba{1.0F, 1.0F, 1.0F, 1.0F}));
  EXPECT_EQ(document.active_theme_name(), "light");
  // Of "brand" just the first value is used, and the number variable gives a warning and no style.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{
                                    "themes/brand: additional theme axis uses its first value; Florn has one active axis",
                                    "variables/gap: number variable evaluated once; Florn has no scalar style binding",
                                }));

  std::string values;
  // Joins 130 quoted names, t0 to t129, with a comma before each one but the first.
  for (int index = 0; index < 130; ++index) values += fmt::format(R"({}"t{}")", index ? ", " : "", index);
  outcome = run_import(document_text("", fmt::format(R"("themes": {{"mode": [{}]}}, "variables": {{"bg":)"
                                                     R"( {{"type": "color", "value": "#000000"}}}})",
                                                     values)),
                       assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  // 130 values against a limit of 128 leave out 2, which are counted in one warning.
  EXPECT_EQ(outcome.imported->document.themes().size(), 128U);
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{"themes/mode: theme limit 128: dropped 2 themes"});

  // The two variables refer to each other, so neither can reach a colour.
  outcome = run_import(document_text("", R"("variables": {"a": {"type": "color", "value": "$b"},)"
                                         R"( "b": {"type": "color", "value": "$a"}})"),
                       assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  const auto warnings = outcome.warnings();
  // Just the first four warnings, those for "a", are compared; the size check keeps the iterators
  // below within range.
  ASSERT_GE(warnings.size(), 4U);
  // The cycle is noticed on returning to $a. The failure then passes back through $b and $a until
  // "a" is given up as a style.
  EXPECT_EQ(std::vector<std::string>(warnings.begin(), warnings.begin() + 4),
            (std::vector<std::string>{
                "variables/a: variable cycle at $a",
                "variables/a: variable $b has no matching value of kind color",
                "variables/a: variable $a has no matching value of kind color",
                "variables/a: color variable cannot become a style",
            }));
  // Neither variable yields a style, yet the import itself is accepted.
  EXPECT_EQ(outcome.imported->document.styles().size(), 0U);
}

// Calls the two geometry helpers directly, without an import, so that exact numbers can be
// checked.
TEST(ZqvGeometry, ArcsAndIconScaling) {
  const float pi = 3.14159265F;
  // A full turn is cut into four quarters, as one cubic follows at most a quarter turn closely.
  // Angle 0 lies at the right, at (100, 50).
  const domain::Subpath circle = arc_to_cubics(50.0F, 50.0F, 50.0F, 50.0F, 0.0F, 2.0F * pi);
  ASSERT_EQ(circle.segments.size(), 4U);
  EXPECT_EQ(circle.start, (base::Vec2{100.0F, 50.0F}));
  const auto& first = std::get<domain::Segment::Cubic>(circle.segments[0].kind);
  EXPECT_NEAR(first.to.x, 50.0F, 1e-4F);
  // A positive sweep goes towards larger y, so the first quarter ends at (50, 100).
  EXPECT_NEAR(first.to.y, 100.0F, 1e-4F);
  // The handle of a quarter arc is 4/3 · tan(22.5°) = 0.5523 of the radius, and 50 times that is
  // about 27.6.
  EXPECT_NEAR(first.control1.y - 50.0F, 27.6F, 0.05F);
  // The direction does not change the count: a quarter turn backwards is still one segment.
  EXPECT_EQ(arc_to_cubics(0, 0, 1, 1, 0, -pi / 2.0F).segments.size(), 1U);
  // Slightly more than a quarter needs a second segment, because the count is rounded up.
  EXPECT_EQ(arc_to_cubics(0, 0, 1, 1, 0, pi / 2.0F + 0.01F).segments.size(), 2U);

  std::vector<domain::Subpath> icon{domain::Subpath{base::Vec2{12.0F, 12.0F},
                                                     {domain::Segment{domain::Segment::Line{{24.0F, 6.0F}}}}, false}};
  // On the 24 by 24 grid this scales x by 2 and y by 1, so (12, 12) becomes (24, 12) and (24, 6)
  // becomes (48, 6). The list is changed in place.
  scale_icon_subpaths(icon, 48.0F, 24.0F);
  EXPECT_EQ(icon[0].start, (base::Vec2{24.0F, 12.0F}));
  EXPECT_EQ(std::get<domain::Segment::Line>(icon[0].segments[0].kind).to, (base::Vec2{48.0F, 6.0F}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::zqv
