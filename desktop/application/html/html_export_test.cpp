/*
 * Exports small scenes built in memory and compares parts of the resulting page and sheet as text.
 * `Fixture` holds a document, a scene with one 200 x 100 frame and the loaded assets; a test adds
 * nodes to the scene, then calls `run` or `css`, which put the scene into the document and export
 * the frame. Class names in the expected text come from node names, so nodes a test looks for are
 * named first.
 */
#include "application/html/html_export.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/html/internal/html_writer.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::application::html {
namespace FLORN_UNIT {

using domain::Node;
using domain::NodeData;
using domain::NodeId;
using domain::Paint;
using domain::Rgba;
using domain::Scene;
using domain::SizingMode;
using domain::layout::testing::add;
using domain::layout::testing::empty_scene;
using domain::layout::testing::FixedMeasure;
using domain::layout::testing::frame_node;
using domain::layout::testing::make_node;
using domain::layout::testing::row;
using domain::layout::testing::with_sizing;

constexpr Rgba kRed{1, 0, 0, 1};

// `at` throws when the export has no such file, which fails the test.
std::string text_of(const HtmlExport& result, const std::string& path) {
  const auto& bytes = result.files.at(path);
  return std::string(bytes.begin(), bytes.end());
}

// State for one test. Nodes belong in `scene` before the first `run`, which hands the scene to the
// document.
struct Fixture {
  domain::Document document = domain::Document::untitled();
  Scene scene = empty_scene();
  NodeId frame;
  FixedMeasure measure;
  LoadedAssets assets;

  // `scene` is already built here, as members are initialised before the constructor's body.
  Fixture() { frame = add(scene, scene.root(), named(frame_node(200, 100), "Page")); }

  static Node named(Node node, std::string name) {
    node.name = std::move(name);
    return node;
  }

  base::Result<HtmlExport, HtmlError> run() {
    // Adds the scene on the first call alone, so a test can run again with other assets. Tests
    // that fill the document themselves skip this step.
    if (document.scenes().empty()) document.add_scene(scene);
    return export_html(document, frame, measure, assets);
  }

  std::string css() {
    const auto result = run();
    // An ASSERT cannot be used in a function that returns a value. On failure the empty string
    // makes the caller's searches fail as well.
    EXPECT_TRUE(result.has_value()) << result.error().message();
    return result ? text_of(*result, "styles.css") : std::string();
  }
};

// One styled span; its size is what decides the heading level.
Node text_node(std::string name, std::string content, float size) {
  domain::TextSpan span;
  span.text = std::move(content);
  span.style.family = "Inter";
  span.style.size = size;
  span.style.color = Rgba{0, 0, 0, 1};
  return Fixture::named(make_node(NodeData{domain::Text::styled(span)}), std::move(name));
}

// The outline has a fill and no stroke; tests that need a stroke add it afterwards.
Node path_node(std::string name, std::vector<domain::Subpath> subpaths, Rgba fill) {
  domain::Path path;
  path.subpaths = std::move(subpaths);
  path.fill = domain::Paint::one(fill);
  return Fixture::named(make_node(NodeData{path}), std::move(name));
}

// `true` closes the outline, which the exported path shows as a final Z.
std::vector<domain::Subpath> square(float size) {
  const std::vector<base::Vec2> points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  return {domain::Subpath::polyline(points, true)};
}

TEST(ExportHtml, FrameMustBeAShownTwoDimensionalFrame) {
  Fixture f;
  Node group = Fixture::named(make_node(NodeData{domain::Group{}}), "Hidden");
  // The frame inside this group is itself visible, so its refusal must come from the climb through
  // its ancestors.
  group.visible = false;
  const NodeId group_id = add(f.scene, f.scene.root(), std::move(group));
  const NodeId inner = add(f.scene, group_id, frame_node(10, 10));
  const NodeId text = add(f.scene, f.frame, text_node("T", "hi", 12));
  f.document.add_scene(f.scene);
  // The message names the hidden group, not the frame that was asked for.
  EXPECT_EQ(export_html(f.document, inner, f.measure, f.assets).error().message(),
            fmt::format("HTML frame {} is hidden or a mask", group_id));
  // The text node is found in the scene, so it passes the first check and is refused for its type.
  EXPECT_EQ(export_html(f.document, text, f.measure, f.assets).error().message(), "HTML export requires a 2D frame");
  EXPECT_EQ(export_html(f.document, NodeId::fresh(), f.measure, f.assets).error().message(), "HTML frame not found");
  const auto page = export_html(f.document, f.frame, f.measure, f.assets);
  ASSERT_TRUE(page.has_value()) << page.error().message();
  EXPECT_EQ(page->frame_width, 200.0F);
  EXPECT_EQ(page->frame_height, 100.0F);
  EXPECT_TRUE(text_of(*page, "index.html").starts_with("<!doctype html>\n<html lang=\"en\"><head>"));
  EXPECT_NE(text_of(*page, "index.html").find("<title>Page</title>"), std::string::npos);
}

TEST(ExportHtml, SheetStartsWithThePreambleAndTheRootRule) {
  Fixture f;
  // The whole sheet is compared, so an unexpected rule fails too. Without colour styles there is
  // no `:root` block, and the plain white fill comes out as a gradient between two equal colours.
  EXPECT_EQ(f.css(),
            "* { box-sizing: border-box; }\nbody { margin: 0; }\nh1, h2, h3, p { margin: 0; }\n"
            ".page {\n  position: relative;\n  min-width: 0;\n  min-height: 0;\n  flex-shrink: 0;\n  width: 200px;\n"
            "  height: 100px;\n  overflow: hidden;\n  opacity: 1;\n  border-radius: 0px 0px 0px 0px;\n"
            "  background: linear-gradient(rgb(100.0000% 100.0000% 100.0000% / 1), rgb(100.0000% 100.0000% "
            "100.0000% / 1));\n}\n");
}

TEST(ExportHtml, ColourStylesBecomeCustomPropertiesWithThemes) {
  Fixture f;
  auto color_value = [](Rgba color) { return domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(color)}}; };
  // "Brand" and "brand" give the same identifier, so the second gets the suffix "-2".
  ASSERT_TRUE(f.document.insert_style({domain::StyleId::fresh(), "Brand", color_value(kRed)}).has_value());
  ASSERT_TRUE(f.document.insert_style({domain::StyleId::fresh(), "brand", color_value({0, 1, 0, 1})}).has_value());
  ASSERT_TRUE(f.document.insert_style({domain::StyleId::fresh(), "Accent", color_value({0, 0, 1, 1})}).has_value());
  // Both themes hold "Accent" alone. Its light value 0.5 replaces the style's own blue and gives
  // 50%, and 0.25 gives 25% in the dark block. The two brand colours keep their own value and have
  // no dark line.
  std::vector<domain::Theme> themes = {
      {"Florn Light", 1, {{"Accent", color_value({0.5F, 0, 0, 1})}}},
      {"Florn Dark", 1, {{"Accent", color_value({0, 0.25F, 0, 1})}}},
  };
  ASSERT_TRUE(f.document.set_themes(themes).has_value());
  const std::string css = f.css();
  EXPECT_NE(css.find(":root {\n  --brand: rgb(100.0000% 0.0000% 0.0000% / 1);\n"
                     "  --brand-2: rgb(0.0000% 100.0000% 0.0000% / 1);\n"
                     "  --accent: rgb(50.0000% 0.0000% 0.0000% / 1);\n}\n"
                     "@media (prefers-color-scheme: dark) {\n  :root {\n"
                     "    --accent: rgb(0.0000% 25.0000% 0.0000% / 1);\n  }\n}\n"),
            std::string::npos)
      << css;
}

// Changes the loaded bytes between runs while the id in the scene stays the same, to reach the
// three refusals one after the other.
TEST(ExportHtml, ImageAssetsAreCheckedBeforeUse) {
  Fixture f;
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  const domain::AssetId gif_id = domain::AssetId::from_content(gif);
  domain::Image image;
  image.asset = gif_id;
  image.size = {10, 10};
  add(f.scene, f.frame, make_node(NodeData{image}));
  f.assets[gif_id] = gif;
  EXPECT_EQ(f.run().error().message(), fmt::format("HTML image asset {} is not PNG, JPEG or WebP", gif_id.to_string()));
  // These bytes start as a JPEG does, so the format message no longer applies and the refusal is
  // for corrupt data.
  f.assets[gif_id] = {0xFF, 0xD8, 0xFF, 0xE0};
  EXPECT_EQ(f.run().error().message(), fmt::format("HTML image asset {} is corrupt", gif_id.to_string()));
  f.assets.clear();
  EXPECT_EQ(f.run().error().message(), fmt::format("HTML image asset {} is missing", gif_id.to_string()));
  // Still names the asset although nothing is loaded: this is the list a caller needs before
  // loading.
  EXPECT_EQ(required_assets(f.document, f.frame).value(), std::set{gif_id});
}

TEST(ExportHtml, FlexItemsAndHugFrames) {
  Fixture g;
  // The row leaves 200 - 40 - 10 = 150 for "Grow", the width expected below.
  const NodeId row_frame = add(g.scene, g.frame, Fixture::named(frame_node(200, 50, row(10)), "Row"));
  add(g.scene, row_frame, Fixture::named(frame_node(40, 40), "Fixed"));
  add(g.scene, row_frame, Fixture::named(with_sizing(frame_node(10, 40), SizingMode::Fill, SizingMode::Fixed), "Grow"));
  // The parent has no auto layout, so this frame is placed absolutely, and its hugged width
  // becomes `max-content` instead of a number.
  const NodeId hug = add(g.scene, g.frame,
                         Fixture::named(with_sizing(frame_node(1, 1, row()), SizingMode::Hug, SizingMode::Fixed), "Hug"));
  add(g.scene, hug, frame_node(30, 10));
  const std::string css = g.css();
  // In a row that does not wrap, a fill child may grow from a basis of 0.
  EXPECT_NE(css.find(".grow {\n  position: relative;\n  min-width: 0;\n  min-height: 0;\n  flex-shrink: 0;\n"
                     "  width: 150px;\n  flex: 1 0 0px;\n  height: 40px;\n"),
            std::string::npos)
      << css;
  EXPECT_NE(css.find(".hug {\n  position: absolute;\n  min-width: 0;\n  min-height: 0;\n  flex-shrink: 0;\n"
                     "  left: 0px;\n  top: 0px;\n  width: max-content;\n"),
            std::string::npos)
      << css;

  Fixture w;
  domain::AutoLayout wrapping = row(10);
  // CSS breaks lines by the basis of the items, so a basis of 0 would not take up the room the
  // layout gave the child. In a wrapping row the resolved 150 is written as a fixed basis.
  wrapping.wrap = true;
  const NodeId wrap_frame = add(w.scene, w.frame, frame_node(200, 50, wrapping));
  add(w.scene, wrap_frame, frame_node(40, 40));
  add(w.scene, wrap_frame, Fixture::named(with_sizing(frame_node(10, 40), SizingMode::Fill, SizingMode::Fixed), "Grow"));
  EXPECT_NE(w.css().find("  width: 150px;\n  flex: 0 0 150px;\n"), std::string::npos);
}

TEST(ExportHtml, TextTagsFollowHeadingSizes) {
  Fixture f;
  add(f.scene, f.frame, text_node("A", "big", 48));
  add(f.scene, f.frame, text_node("B", "mid", 32));
  add(f.scene, f.frame, text_node("C", "mid", 32));
  // 14 is the fourth size after 48, 32 and 24, so it is no heading. The line break makes this text
  // a paragraph, while the single line below becomes a span.
  add(f.scene, f.frame, text_node("D", "two\nlines", 14));
  add(f.scene, f.frame, text_node("E", "one line", 14));
  // The third distinct size is h3; a smaller one is a paragraph or a span.
  add(f.scene, f.frame, text_node("F", "third", 24));
  // The 24 was added last and still ranks third: levels follow size, not the order of the nodes.
  const auto result = f.run();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  const std::string html = text_of(*result, "index.html");
  // The text sits in an inner span with a class of its own, named after the node's class.
  EXPECT_NE(html.find("<h1 class=\"a\"><span class=\"a-text\">big</span></h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<h2 class=\"b\">"), std::string::npos);
  EXPECT_NE(html.find("<h2 class=\"c\">"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"d\"><span class=\"d-text\">two\nlines</span></p>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\"e\">"), std::string::npos);
  EXPECT_NE(html.find("<h3 class=\"f\">"), std::string::npos);
}

TEST(ExportHtml, MaskClipsEveryLaterSibling) {
  Fixture f;
  Node mask = Fixture::named(frame_node(50, 50), "Mask");
  // The mask is the first child, so both frames added after it are clipped.
  mask.mask = true;
  add(f.scene, f.frame, std::move(mask));
  add(f.scene, f.frame, Fixture::named(frame_node(10, 10), "One"));
  add(f.scene, f.frame, Fixture::named(frame_node(10, 10), "Two"));
  const auto result = f.run();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  const std::string html = text_of(*result, "index.html");
  // The mask's corners have radius 0, so each Q curve starts and ends on the same corner and the
  // path is a plain 50 x 50 square.
  EXPECT_NE(html.find("<clipPath id=\"florn-clip-1\" clipPathUnits=\"userSpaceOnUse\"><g transform=\"matrix(1 0 0 1 0 0)\">"
                      "<path d=\"M 0 0 H 50 Q 50 0 50 0 V 50 Q 50 50 50 50 H 0 Q 0 50 0 50 V 0 Q 0 0 0 0 Z\"/></g>"),
            std::string::npos)
      << html;
  // One mask gives two clip paths, one for each later sibling, numbered from 1.
  EXPECT_NE(html.find("florn-clip-2"), std::string::npos);
  EXPECT_NE(text_of(*result, "styles.css").find("  clip-path: url(#florn-clip-2);\n"), std::string::npos);
}

TEST(ExportHtml, CornerRadiiAreLimitedToHalfTheShorterSide) {
  Fixture f;
  Node card = Fixture::named(frame_node(100, 40), "Card");
  // Half of the shorter side is 40 / 2 = 20, so 30 is cut to 20 while the zero corners stay as
  // they are.
  std::get<domain::Frame>(card.data.kind).corner_radius = {30, 30, 0, 0};
  add(f.scene, f.frame, std::move(card));
  EXPECT_NE(f.css().find("  border-radius: 20px 20px 0px 0px;\n"), std::string::npos);
}

TEST(ExportHtml, IdenticalMeshFillsShareOnePng) {
  Fixture f;
  // Two columns and two rows need four points, each a position with a colour.
  Paint::MeshGradient mesh;
  mesh.columns = 2;
  mesh.rows = 2;
  mesh.points = {{{0, 0}, {1, 0, 0, 1}}, {{1, 0}, {0, 1, 0, 1}}, {{0, 1}, {0, 0, 1, 1}}, {{1, 1}, {1, 1, 1, 1}}};
  for (int i = 0; i < 2; ++i) {
    Node node = frame_node(20, 20);
    // Both frames get an equal mesh but are separate nodes, so sharing has to come from the
    // content.
    std::get<domain::Frame>(node.data.kind).fill = {Paint{mesh}};
    add(f.scene, f.frame, std::move(node));
  }
  const auto result = f.run();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  std::vector<std::string> meshes;
  for (const auto& [path, bytes] : result->files) {
    if (path.starts_with("assets/mesh-")) meshes.push_back(path);
  }
  ASSERT_EQ(meshes.size(), 1u);
  // The digits in the name depend on the image, so the length alone is compared: 16 characters
  // after "mesh-".
  EXPECT_EQ(meshes[0].size(), std::string("assets/mesh-0123456789abcdef.png").size());
  const std::string css = text_of(*result, "styles.css");
  const std::string layer = fmt::format("  background: url(\"{}\") center / 100% 100% no-repeat;\n", meshes[0]);
  // First and last match differ only when the layer occurs at least twice, once for each frame. If
  // it were absent, both would be `npos` and the check would fail.
  EXPECT_NE(css.find(layer), css.rfind(layer));
}

TEST(ExportHtml, ClosedPathBecomesInlineSvg) {
  Fixture f;
  add(f.scene, f.frame, path_node("Box", square(10), kRed));
  const auto result = f.run();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  // The path data keeps the outline's own coordinates; the final Z closes it.
  EXPECT_NE(text_of(*result, "index.html")
                .find("<path d=\"M 0 0 L 10 0 L 10 10 L 0 10 Z \" fill=\"rgb(100.0000% 0.0000% 0.0000% / 1)\" "
                      "fill-rule=\"nonzero\"/>"),
            std::string::npos);
}

// An icon whose outline lies 2 units inside its own origin: in a row its
// box starts at its flex slot with no offset of its own (the view box
// already starts at the geometry), while outside a layout its box sits at
// its position plus that origin.
TEST(ExportHtml, AnOutlineAwayFromItsOriginIsOffsetOnlyOutsideALayout) {
  // The outline spans x 2 to 22 and y 2 to 21, hence the expected width 20 and height 19.
  const std::vector<base::Vec2> points = {{2, 2}, {22, 2}, {22, 21}, {2, 21}};
  for (const bool in_row : {true, false}) {
    SCOPED_TRACE(in_row ? "in a row" : "absolute");
    Fixture f;
    const NodeId button = add(f.scene, f.frame, Fixture::named(frame_node(100, 40, row(8, {6, 8, 6, 8})), "Button"));
    // The same icon goes either into the row or straight into the page frame, which has no auto
    // layout.
    add(f.scene, in_row ? button : f.frame,
        path_node("Icon", {domain::Subpath::polyline(points, true)}, kRed));
    const auto result = f.run();
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const std::string css = text_of(*result, "styles.css");
    const std::size_t rule = css.find(".icon {");
    ASSERT_NE(rule, std::string::npos) << css;
    // Cuts out the icon's rule up to its closing brace, so that a `left:` or `top:` of another
    // rule cannot match.
    const std::string icon = css.substr(rule, css.find('}', rule) - rule);
    EXPECT_NE(icon.find(in_row ? "position: relative;\n" : "position: absolute;\n"), std::string::npos) << icon;
    if (in_row) {
      EXPECT_EQ(icon.find("left:"), std::string::npos) << icon;
      EXPECT_EQ(icon.find("top:"), std::string::npos) << icon;
    } else {
      // The node is at 0 and its outline starts at 2, so the offset is 0 + 2 on both axes.
      EXPECT_NE(icon.find("  left: 2px;\n  top: 2px;\n"), std::string::npos) << icon;
    }
    EXPECT_NE(icon.find("  width: 20px;\n"), std::string::npos) << icon;
    EXPECT_NE(icon.find("  height: 19px;\n"), std::string::npos) << icon;
    // The view box starts at the outline in both cases, so the drawing itself does not depend on
    // the parent.
    EXPECT_NE(text_of(*result, "index.html").find("viewBox=\"2 2 20 19\""), std::string::npos);
  }
}

TEST(ExportHtml, ShadowBlurIsTheCssRadiusOfTheCanvasDeviation) {
  Fixture f;
  Node card = Fixture::named(frame_node(100, 40), "Card");
  // The blurs 24 and 3 are expected as 48px and 6px, while offsets and spread pass unchanged.
  card.effects = {domain::Effect{domain::Effect::DropShadow{{0, 12}, 24, 2, {0, 0, 0, 0.25F}, true}},
                  domain::Effect{domain::Effect::InnerShadow{{1, 2}, 3, 0, {0, 0, 0, 0.5F}, true}},
                  domain::Effect{domain::Effect::LayerBlur{5, true}},
                  domain::Effect{domain::Effect::BackgroundBlur{7, true}}};
  add(f.scene, f.frame, std::move(card));
  const std::string css = f.css();
  // The canvas blurs by a deviation of the effect's blur: a shadow's CSS
  // blur radius is twice that, filter and backdrop blurs take it as it is.
  EXPECT_NE(css.find("  box-shadow: inset 1px 2px 6px 0px rgb(0.0000% 0.0000% 0.0000% / 0.5), "
                     "0px 12px 48px 2px rgb(0.0000% 0.0000% 0.0000% / 0.25);\n"),
            std::string::npos)
      << css;
  EXPECT_NE(css.find("  filter: blur(5px);\n"), std::string::npos) << css;
  EXPECT_NE(css.find("  backdrop-filter: blur(7px);\n"), std::string::npos) << css;
}

// An SVG with a view box of no width or height is not drawn, so a flat line needs a box made from
// its stroke.
TEST(ExportHtml, AFlatLineKeepsItsStrokeInsideItsSvgBox) {
  struct Case {
    const char* what;
    std::vector<base::Vec2> points;
    float stroke;
    std::string svg;
  };
  // Half the stroke lies on each side of the line. For stroke 2 the box starts at -1 and is 2
  // high; for stroke 3 it starts at -1.5 and is 3 wide. The sloping line has a real area, so its
  // box fills the element and the stroke may overflow.
  const std::vector<Case> cases = {
      {"horizontal", {{0, 0}, {560, 0}}, 2,
       "viewBox=\"0 -1 560 2\" width=\"560\" height=\"2\" "
       "style=\"display:block;overflow:visible;position:absolute;left:0px;top:-1px\">"},
      {"vertical", {{0, 0}, {0, 80}}, 3,
       "viewBox=\"-1.5 0 3 80\" width=\"3\" height=\"80\" "
       "style=\"display:block;overflow:visible;position:absolute;left:-1.5px;top:0px\">"},
      {"with area", {{0, 0}, {40, 20}}, 2,
       "viewBox=\"0 0 40 20\" width=\"100%\" height=\"100%\" style=\"display:block;overflow:visible\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Node line = path_node("Rule", {domain::Subpath::polyline(c.points, false)}, kRed);
    auto& path = std::get<domain::Path>(line.data.kind);
    // The helper gave the path a fill; without it the stroke is the sole thing to draw.
    path.fill.clear();
    path.strokes = {domain::Stroke::solid({0, 0, 0, 1}, c.stroke)};
    add(f.scene, f.frame, std::move(line));
    const auto result = f.run();
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const std::string html = text_of(*result, "index.html");
    EXPECT_NE(html.find(c.svg), std::string::npos) << html;
  }
}

// A main "Card" scene: a 120 x 40 frame with a drop shadow at (100, 50) of
// its root; an instance of it on the page sized `width` x `height`.
struct InstanceCase {
  Fixture f;
  // `x` and `y` move the card inside its own scene; the instance stays at (20, 20) on the page.
  explicit InstanceCase(float width, float height, float x = 100, float y = 50) {
    Scene main = empty_scene();
    Node card = Fixture::named(make_node(NodeData{domain::Frame::with_size(120, 40)}, x, y), "Card");
    card.effects = {domain::Effect{domain::Effect::DropShadow{{0, 4}, 8, 0, {0, 0, 0, 0.25F}, true}}};
    add(main, main.root(), std::move(card));
    domain::SceneInstance instance;
    // The id is read here because `main` is moved into the document further down.
    instance.scene = main.id();
    instance.size = {width, height};
    add(f.scene, f.frame, Fixture::named(make_node(NodeData{instance}, 20, 20), "Plan"));
    // With the scenes added here, `run` finds a filled document and does not add the page scene
    // again.
    f.document.add_scene(f.scene);
    f.document.add_scene(std::move(main));
  }
};

TEST(ExportHtml, AnInstanceFitsItsMainIntoItsBoxAndLetsItsShadowShow) {
  struct Case {
    const char* what;
    float width, height, x, y;
    std::string fit;  // empty: the main's element is not wrapped
  };
  // The main is scaled evenly to fit the box and its origin is moved to the corner. For 240 x 80
  // the scale is 2, so the offset is -200 and -100. For 240 x 40 the height holds the scale at 1
  // and the spare 120 is halved, which gives 60. An identity transform needs no wrapper.
  const std::vector<Case> cases = {
      {"at the main's place and size", 120, 40, 0, 0, ""},
      {"moved in its scene", 120, 40, 100, 50, "matrix(1, 0, 0, 1, -100, -50)"},
      {"twice as large", 240, 80, 100, 50, "matrix(2, 0, 0, 2, -200, -100)"},
      {"wider than the main, centred", 240, 40, 0, 0, "matrix(1, 0, 0, 1, 60, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstanceCase instance(c.width, c.height, c.x, c.y);
    const auto result = instance.f.run();
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const std::string css = text_of(*result, "styles.css");
    const std::string html = text_of(*result, "index.html");
    const std::size_t rule = css.find(".plan {");
    ASSERT_NE(rule, std::string::npos) << css;
    // An `overflow` in this rule could cut off the card's shadow, which reaches beyond the
    // instance's box.
    EXPECT_EQ(css.substr(rule, css.find('}', rule) - rule).find("overflow"), std::string::npos) << css;
    const std::string wrapper =
        "<div style=\"position:absolute;left:0;top:0;transform-origin:0 0;transform:" + c.fit + "\">";
    if (c.fit.empty()) {
      EXPECT_EQ(html.find("transform-origin"), std::string::npos) << html;
    } else {
      EXPECT_NE(html.find(wrapper), std::string::npos) << html;
    }
  }
}

TEST(ExportHtml, InstanceChainDeeperThan128IsRefused) {
  domain::Document document = domain::Document::untitled();
  std::vector<Scene> scenes;
  // The scenes are made first because each instance needs the id of the scene after it; 130
  // instances need 131 scenes.
  for (int i = 0; i < 131; ++i) scenes.push_back(empty_scene());
  NodeId frame;
  for (int i = 0; i < 130; ++i) {
    domain::SceneInstance instance;
    instance.scene = scenes[i + 1].id();
    instance.size = {10, 10};
    // Each scene adds three levels to the walk: its root, this frame and the instance. The limit
    // of 128 is therefore passed long before the last scene.
    const NodeId holder = add(scenes[i], scenes[i].root(), frame_node(10, 10));
    // The export starts at the outermost frame, from which the chain can be followed.
    if (i == 0) frame = holder;
    add(scenes[i], holder, make_node(NodeData{instance}));
  }
  for (Scene& scene : scenes) document.add_scene(std::move(scene));
  FixedMeasure measure;
  EXPECT_EQ(export_html(document, frame, measure, {}).error().message(), "HTML instance/tree depth exceeds 128");
}

TEST(CssIdentifier, Examples) {
  // A change of case starts a new word, and in "HTMLExport" the last capital of the run belongs to
  // the next word. A CSS class name cannot start with a plain digit, hence the "layer-" prefix. A
  // name that leaves no usable character becomes "layer".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hero Card", "hero-card"}, {"primaryButton", "primary-button"}, {"HTMLExport", "html-export"},
      {"3 Columns", "layer-3-columns"}, {"_Foo", "-foo"}, {"\xE2\x98\x85", "layer"},
  };
  for (const auto& [name, identifier] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(internal::css_identifier(name), identifier);
  }
}

TEST(ValidateFolderPath, PortableRelativePathsOnly) {
  // Spaces inside a component and UTF-8 letters beyond ASCII are allowed.
  for (const std::string ok : {"site", "exports/site-1", "d\xC3\xA9j\xC3\xA0 vu"}) {
    SCOPED_TRACE(ok);
    EXPECT_TRUE(validate_folder_path(ok).has_value());
  }
  // A slash at the start, at the end or doubled leaves an empty component. The last entry is one
  // byte over the limit of 4096.
  for (const std::string& bad :
       {std::string(), std::string("/site"), std::string("site/"), std::string("a//b"), std::string("./site"),
        std::string("a/../b"), std::string("site."), std::string("site "), std::string("a:b"), std::string("a\\b"),
        std::string(4097, 'a')}) {
    SCOPED_TRACE(bad);
    const auto checked = validate_folder_path(bad);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message(), "HTML destination must be a portable relative folder path");
  }
}

}  // namespace
}  // namespace florn::application::html
