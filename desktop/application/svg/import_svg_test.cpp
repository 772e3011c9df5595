/*
 * Feeds small SVG texts to the importer and checks either the exact refusal message or the list of
 * nodes it yields. `import_text` does the call, and `refusal` folds success into one word so that
 * a table of cases needs a single string comparison. Limits are tried at the last accepted value
 * and at the first refused one. Nodes are addressed by position, so the expectations lean on the
 * pre-order of the list: index 0 is the root and a parent comes before its children.
 */
#include "application/svg/import_svg.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::application::svg {
namespace FLORN_UNIT {

using domain::Node;
using domain::Path;
using domain::Rgba;

// The cast views the characters in place as bytes, with an explicit length and no terminator, so
// odd input such as a lone \xC3 reaches the importer as written.
base::Result<ImportedSvg, SvgError> import_text(std::string_view text) {
  return import_svg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Gives the refusal's message, or "imported" on success. The two cannot be confused, since the
// messages expected here begin with "SVG refused: ".
std::string refusal(std::string_view text) {
  const auto imported = import_text(text);
  if (imported) return "imported";
  return imported.error().message();
}

// A node that is not a path is recorded as a failure under its name, and an empty path is returned
// so that the caller's next checks do not follow a null pointer. Otherwise the reference points
// into `node`, which must outlive it.
const Path& path_of(const Node& node) {
  const Path* path = node.data.get_if<Path>();
  EXPECT_NE(path, nullptr) << node.name;
  static const Path kEmpty;
  return path == nullptr ? kEmpty : *path;
}

// `levels` counts the root, which is why both loops start at 1: `nested(3, "x")` gives
// `<svg><g><g>x</g></g></svg>`.
std::string nested(std::size_t levels, std::string_view innermost) {
  std::string text = "<svg>";
  for (std::size_t i = 1; i < levels; ++i) text += "<g>";
  text += innermost;
  for (std::size_t i = 1; i < levels; ++i) text += "</g>";
  return text + "</svg>";
}

TEST(ImportSvg, DocumentSizeLimitComesFirst) {
  std::string exact = "<svg>";
  // The 6 is the length of the end tag: 5 opening bytes, 4194293 spaces and 6 closing bytes make
  // exactly 4194304.
  exact += std::string(4194304 - exact.size() - 6, ' ');
  exact += "</svg>";
  ASSERT_EQ(exact.size(), 4194304u);
  EXPECT_EQ(refusal(exact), "imported");
  // One byte over the limit and not valid UTF-8 either. Getting the size message shows that the
  // length is checked before the bytes are decoded.
  std::string over(4194305, '\xFF');
  EXPECT_EQ(refusal(over), "SVG refused: document size limit");
}

TEST(ImportSvg, ElementCountAndNestingLimits) {
  std::string many = "<svg>";
  // 9999 `g` elements and the root make 10000 elements, the most accepted. The second expectation
  // adds one more.
  for (int i = 1; i < 10000; ++i) many += "<g/>";
  EXPECT_EQ(refusal(many + "</svg>"), "imported");
  EXPECT_EQ(refusal(many + "<g/></svg>"), "SVG refused: element count limit");

  EXPECT_EQ(refusal(nested(64, "")), "imported");
  // The extra `g` is the 65th level, and it is refused both as a self-closing tag and as a start
  // and end pair.
  EXPECT_EQ(refusal(nested(64, "<g/>")), "SVG refused: nesting depth limit");
  EXPECT_EQ(refusal(nested(64, "<g></g>")), "SVG refused: nesting depth limit");
  // Far deeper than the limit: the reader is flat and the walk stops at 64.
  EXPECT_EQ(refusal(nested(200000, "")), "SVG refused: nesting depth limit");
}

TEST(ImportSvg, EmptySvgIsOneGroupNamedSvg) {
  // A byte order mark, an XML declaration and a DOCTYPE without entity declarations may all
  // precede the root.
  const auto imported = import_text("\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE svg><svg/>");
  ASSERT_TRUE(imported.has_value()) << imported.error().message();
  ASSERT_EQ(imported->nodes.size(), 1u);
  const Node& root = imported->nodes[0];
  EXPECT_EQ(root.name, "svg");
  EXPECT_TRUE(root.data.get_if<domain::Group>() != nullptr);
  EXPECT_FALSE(root.parent.has_value());
  // Provisional ids count from 1 with the lowest byte last, so the first node has 1 in byte 15.
  EXPECT_EQ(root.id.bytes()[15], 1);
}

TEST(ImportSvg, RefusesWhatIsOutsideTheSafeSubset) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Some rows hold two problems, to pin down which is reported: a `script` with an outside `href`
  // is refused for the reference, not for the script. Byte positions count from zero. In
  // `<svg><g></svg>` the mismatched end tag starts at byte 8, and the reported 10 is where its
  // name begins. The "byte 2 of a text" message counts from the start of that text instead, where
  // `a & b` has its ampersand.
  const std::vector<Case> cases = {
      {"<!DOCTYPE svg [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><svg>&b;</svg>",
       "SVG refused: entity declarations"},
      {"<svg>&foo;</svg>", "SVG refused: entity reference"},
      {"<svg>&;</svg>", "SVG refused: entity reference"},
      {"<svg>&lt;&#65;&#x42;&amp;</svg>", "imported"},
      {"<svg a=\"&foo;\"/>", "SVG refused: invalid SVG: unknown entity reference &foo; in attribute a"},
      {"<svg>a & b</svg>", "SVG refused: invalid SVG: malformed reference at byte 2 of a text"},
      {"<svg><use href=\"http://example.com/a.svg#x\"/></svg>", "SVG refused: external reference"},
      {"<svg><use xlink:href=\"data:image/svg+xml,abc\"/></svg>", "SVG refused: external reference"},
      {"<svg><use href=\"\"/></svg>", "SVG refused: external reference"},
      {"<svg><use xlink:href=\"#a\"/></svg>", "imported"},
      {"<svg><image href=\"data:image/png;base64,AAAA\"/></svg>", "imported"},
      {"<svg><rect fill=\"url(#g) url(http://x/y)\"/></svg>", "SVG refused: external reference"},
      {"<svg><rect style=\"fill:url(data:x)\"/></svg>", "SVG refused: external reference"},
      {"<svg onload=\"alert(1)\"/>", "SVG refused: script"},
      {"<svg><g onwhatever=\"\"/></svg>", "SVG refused: script"},
      {"<svg><script/></svg>", "SVG refused: script"},
      {"<svg><script href=\"http://x\"/></svg>", "SVG refused: external reference"},
      {"<?xml-stylesheet href=\"a.css\"?><svg/>", "SVG refused: processing instruction"},
      {"<svg/><?xml version=\"1.0\"?>", "SVG refused: processing instruction"},
      {"<svg/><svg/>", "SVG refused: multiple document roots"},
      {"<SVG/>", "SVG refused: expected svg root"},
      {"<svg:svg/>", "SVG refused: expected svg root"},
      {"<g/>", "SVG refused: expected svg root"},
      {"", "SVG refused: missing svg root"},
      {"<!-- only a comment -->", "SVG refused: missing svg root"},
      {"<svg><g></svg>", "SVG refused: invalid SVG: end tag does not match its start tag at byte 10"},
      {"<svg><g>", "SVG refused: unclosed XML element"},
      {"<svg></svg></g>", "SVG refused: unbalanced XML"},
      {"</g><svg/>", "SVG refused: unbalanced XML"},
      {"<svg a=\"1\" a=\"2\"/>", "SVG refused: invalid SVG: repeated attribute a on element svg"},
      {"<svg>\xC3</svg>", "SVG refused: invalid SVG: invalid UTF-8 sequence at byte 5"},
      // The first problem in document order decides, even before a reader error.
      {"<svg><script/><g></svg>", "SVG refused: script"},
  };
  for (const Case& c : cases) {
    // All rows share one expectation, so the trace is what names the failing one.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(c.text), c.message);
  }
}

TEST(ImportSvg, ImageDataUrlIsRecordedAsIgnored) {
  const auto imported = import_text("<svg><image href=\"data:image/png;base64,AAAA\"/></svg>");
  ASSERT_TRUE(imported.has_value());
  // A `data:image` URL on an `image` is not refused as an outside reference, but the element is
  // skipped and only the root remains.
  EXPECT_EQ(imported->nodes.size(), 1u);
  EXPECT_EQ(imported->nodes[0].import_warnings, std::vector<std::string>{"images"});
}

TEST(ImportSvg, BareRectIsFilledOpaqueBlack) {
  const auto imported = import_text("<svg><rect width=\"10\" height=\"5\"/></svg>");
  ASSERT_TRUE(imported.has_value());
  ASSERT_EQ(imported->nodes.size(), 2u);
  const Node& rect = imported->nodes[1];
  EXPECT_EQ(rect.name, "rect");
  EXPECT_EQ(rect.parent, imported->nodes[0].id);
  EXPECT_EQ(imported->nodes[0].children, std::vector{rect.id});
  const Path& path = path_of(rect);
  // With no `fill` given, the initial style applies: solid black and no stroke.
  EXPECT_EQ(path.fill, domain::Paint::one(Rgba{0, 0, 0, 1}));
  EXPECT_TRUE(path.strokes.empty());
  ASSERT_EQ(path.subpaths.size(), 1u);
  EXPECT_TRUE(path.subpaths[0].closed);
  // Three segments draw three sides; the fourth is the closing edge implied by `closed`.
  EXPECT_EQ(path.subpaths[0].segments.size(), 3u);
}

TEST(ImportSvg, StrokeOnlyShapeGetsTheDefaultStroke) {
  const auto imported = import_text("<svg><circle r=\"5\" fill=\"none\" stroke=\"#ff0000\"/></svg>");
  ASSERT_TRUE(imported.has_value());
  ASSERT_EQ(imported->nodes.size(), 2u);
  const Path& path = path_of(imported->nodes[1]);
  EXPECT_TRUE(path.fill.empty());
  ASSERT_EQ(path.strokes.size(), 1u);
  // Only the colour is given in the SVG. The width of 1 and the cap, join and miter limit checked
  // below are defaults.
  EXPECT_EQ(path.strokes[0], domain::Stroke::solid(Rgba{1, 0, 0, 1}, 1.0F));
  EXPECT_EQ(path.strokes[0].cap, domain::StrokeCap::Butt);
  EXPECT_EQ(path.strokes[0].join, domain::StrokeJoin::Miter);
  EXPECT_EQ(path.strokes[0].miter_limit, 4.0F);
  EXPECT_EQ(path.strokes[0].alignment, domain::StrokeAlignment::Center);

  // No paint at all, or a zero-width stroke only, makes no node.
  EXPECT_EQ(import_text("<svg><rect fill=\"none\"/></svg>")->nodes.size(), 1u);
  EXPECT_EQ(import_text("<svg><rect fill=\"none\" stroke=\"red\" stroke-width=\"0\"/></svg>")->nodes.size(), 1u);
}

TEST(ImportSvg, InheritanceAndOpacity) {
  // Five nodes result: the root, the `g`, two circles and the rect. Opacity is not inherited, so
  // 0.5 stays on the group while the circle under it keeps 1. The fill is inherited, and
  // `fill-opacity` ends up in the alpha of the colour.
  const auto imported = import_text(
      "<svg><g fill=\"blue\" opacity=\"0.5\"><circle r=\"1\"/><circle r=\"1\" fill-opacity=\"0.5\"/>"
      "<rect fill=\"transparent\"/></g></svg>");
  ASSERT_TRUE(imported.has_value()) << imported.error().message();
  ASSERT_EQ(imported->nodes.size(), 5u);
  EXPECT_EQ(imported->nodes[1].opacity, 0.5F);
  EXPECT_EQ(imported->nodes[2].opacity, 1.0F);
  EXPECT_EQ(path_of(imported->nodes[2]).fill, domain::Paint::one(Rgba{0, 0, 1, 1}));
  EXPECT_EQ(path_of(imported->nodes[3]).fill, domain::Paint::one(Rgba{0, 0, 1, 0.5F}));
  // `transparent` is a colour with zero alpha, unlike `none`, so the rect still has a fill and
  // makes a node.
  EXPECT_EQ(path_of(imported->nodes[4]).fill, domain::Paint::one(Rgba{0, 0, 0, 0}));
}

TEST(ImportSvg, IgnoredFeaturesAreRecordedOnceInOrder) {
  const auto imported = import_text(
      "<svg><defs><linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient></defs>"
      "<rect class=\"a\" display=\"none\" fill=\"url(#g)\"/><rect fill=\"url(#g)\" stroke=\"red\"/>"
      "<text>hi</text></svg>");
  ASSERT_TRUE(imported.has_value()) << imported.error().message();
  // The order is that of the first meeting. The gradient counts although it sits in `defs`, and
  // the second `url(#g)` repeats a text already noted, so it adds nothing.
  EXPECT_EQ(imported->nodes[0].import_warnings,
            (std::vector<std::string>{"gradients", "class", "fill paint server", "text"}));
  // The first rect loses its fill and has no stroke: no node; the second
  // keeps its stroke.
  ASSERT_EQ(imported->nodes.size(), 2u);
  EXPECT_TRUE(path_of(imported->nodes[1]).fill.empty());
}

TEST(ImportSvg, ElementRefusals) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Content under `defs` and `text` is still checked for bad values, though an unknown element
  // such as `a` passes there. The coordinate limit is 10000000 inclusive, and `3000000mm` exceeds
  // it only because of its unit. Two scales of 4000 compose to 16000000, which is refused whether
  // they stand in one list or on nested groups. A `width` of 0 or 100% on the root matters only
  // when a `viewBox` is present: without one, both import.
  const std::vector<Case> cases = {
      {"<svg><rect fill=\"currentColor\"/></svg>", "SVG refused: unsupported solid colour: currentColor"},
      {"<svg><a/></svg>", "SVG refused: unsupported element a"},
      {"<svg><foreignObject/></svg>", "SVG refused: unsupported element foreignObject"},
      {"<svg><defs><rect fill=\"bogus\"/></defs></svg>", "SVG refused: unsupported solid colour: bogus"},
      {"<svg><text><a fill=\"bogus\"/></text></svg>", "SVG refused: unsupported solid colour: bogus"},
      {"<svg><defs><a/></defs></svg>", "imported"},
      {"<svg fill-rule=\"odd\"/>", "SVG refused: invalid fill-rule"},
      {"<svg fill-rule=\"inherit\"/>", "imported"},
      {"<svg stroke-width=\"-1\"/>", "SVG refused: negative stroke-width"},
      {"<svg stroke-linecap=\"inherit\"/>", "SVG refused: invalid stroke-linecap"},
      {"<svg stroke-linejoin=\"miter-clip\"/>", "SVG refused: invalid stroke-linejoin"},
      {"<svg><rect width=\"1em\"/></svg>", "SVG refused: unsupported length unit: 1em"},
      {"<svg><rect width=\"1 \"/></svg>", "SVG refused: invalid SVG: unexpected data at position 2"},
      {"<svg><rect width=\"10000001\"/></svg>", "SVG refused: coordinate limit"},
      {"<svg><rect width=\"10000000\"/></svg>", "imported"},
      {"<svg><rect width=\"3000000mm\"/></svg>", "SVG refused: coordinate limit"},
      {"<svg><rect height=\"-1\"/></svg>", "SVG refused: negative rect size"},
      {"<svg><rect rx=\"-1\"/></svg>", "SVG refused: negative rect radius"},
      {"<svg><circle r=\"-1\"/></svg>", "SVG refused: negative ellipse radius"},
      {"<svg><polygon points=\"0 0 1\"/></svg>", "SVG refused: invalid points"},
      {"<svg><path d=\"L 1 1\"/></svg>", "SVG refused: path missing moveto"},
      {"<svg><path d=\"M 1 1 L\"/></svg>", "SVG refused: invalid SVG: unexpected end of data"},
      {"<svg><g transform=\"translate(10000001)\"/></svg>", "SVG refused: coordinate limit"},
      {"<svg><g transform=\"scale(4000) scale(4000)\"/></svg>", "SVG refused: transform coordinate limit"},
      {"<svg><g transform=\"scale(4000)\"><g transform=\"scale(4000)\"/></g></svg>",
       "SVG refused: transform coordinate limit"},
      {"<svg viewBox=\"0 0 0 10\"/>", "SVG refused: invalid viewBox"},
      {"<svg viewBox=\"0 0 10 10\" width=\"0\"/>", "SVG refused: invalid viewport"},
      {"<svg width=\"0\"/>", "imported"},
      {"<svg viewBox=\"0 0 10 10\" width=\"100%\"/>", "SVG refused: unsupported length unit: 100%"},
      {"<svg width=\"100%\"/>", "imported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(c.text), c.message);
  }
}

TEST(ImportSvg, ForeignElementsAreSkippedWithTheirSubtreesAndReportedOncePerName) {
  // The `a` inside `sodipodi:namedview` would be refused as an unsupported element if the walk
  // went into it, so success shows that the subtree is not read. Only `sodipodi` has a namespace
  // declaration; the other prefixes are judged foreign by their spelling alone.
  const auto imported = import_text(
      "<svg xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\">"
      "<sodipodi:namedview pagecolor=\"bogus\"><inkscape:grid fill=\"bogus\"/><a/></sodipodi:namedview>"
      "<rect width=\"4\" height=\"4\"/>"
      "<sodipodi:namedview/><metadata><rdf:RDF/></metadata><defs><cc:Work/></defs>"
      "<g><inkscape:path-effect d=\"L\"/></g></svg>");
  ASSERT_TRUE(imported.has_value()) << imported.error().message();
  // Inside what is skipped anyway (metadata, defs) nothing more is said.
  EXPECT_EQ(imported->nodes[0].import_warnings,
            (std::vector<std::string>{"skipped foreign element sodipodi:namedview",
                                      "skipped foreign element inkscape:path-effect"}));
  ASSERT_EQ(imported->nodes.size(), 3u);  // the svg, the rect, the g
  EXPECT_EQ(imported->nodes[1].name, "rect");
  // The `g` is kept even though its only child was skipped.
  EXPECT_TRUE(imported->nodes[2].children.empty());
  // The SVG and XLink prefixes name this vocabulary: no skipping there, and
  // everything else keeps its refusal.
  EXPECT_EQ(refusal("<svg><svg:a/></svg>"), "SVG refused: unsupported element svg:a");
  EXPECT_EQ(refusal("<svg><xlink:a/></svg>"), "SVG refused: unsupported element xlink:a");
  EXPECT_EQ(refusal("<svg><flowRoot/></svg>"), "SVG refused: unsupported element flowRoot");
  // Skipping a foreign element does not stop the checks on its siblings: the bad fill after it
  // still refuses the document.
  EXPECT_EQ(refusal("<svg><inkscape:x/><rect fill=\"bogus\"/></svg>"), "SVG refused: unsupported solid colour: bogus");
}

TEST(ImportSvg, PathItemLimitCountsEveryShapeIncludingDefs) {
  // 100000 items: 25000 closed triangles of "M L L Z" spread over shapes,
  // half of them inside defs.
  std::string d;
  for (int i = 0; i < 1000; ++i) d += "M0 0L1 0L1 1Z";  // 4000 items a path
  std::string text = "<svg><defs>";
  // 12 paths inside `defs` and 13 outside make 25 x 4000 = 100000 items, exactly the limit. The
  // lone moveto added in the last expectation is item 100001.
  for (int i = 0; i < 12; ++i) text += fmt::format("<path d=\"{}\"/>", d);
  text += "</defs>";
  for (int i = 0; i < 13; ++i) text += fmt::format("<path d=\"{}\"/>", d);
  EXPECT_EQ(refusal(text + "</svg>"), "imported");
  EXPECT_EQ(refusal(text + "<path d=\"M0 0\"/></svg>"), "SVG refused: path segment count limit");
}

TEST(ImportSvg, AffineWrapperForTransformsThatNeedOne) {
  // A list of five nodes is expected from three groups: the root, a wrapper with `tall` inside it,
  // and the two groups whose transforms fit in one node each.
  const auto imported = import_text("<svg><g id=\"tall\" transform=\"scale(1, 2)\"/><g transform=\"scale(2, 1)\"/>"
                                    "<g transform=\"rotate(30)\"/></svg>");
  ASSERT_TRUE(imported.has_value());
  ASSERT_EQ(imported->nodes.size(), 5u);
  const Node& wrapper = imported->nodes[1];
  const Node& tall = imported->nodes[2];
  EXPECT_EQ(wrapper.name, "SVG affine");
  EXPECT_EQ(tall.name, "tall");
  EXPECT_EQ(tall.parent, wrapper.id);
  constexpr float kTolerance = 1e-6F;
  const float half = std::sqrt(0.5F);
  // z and w both equal to the root of 0.5 mean a quarter turn. The wrapper turns by 90 degrees
  // with scale (2, 1) and `tall` turns back by 90 degrees. A point (0, 1) goes to (1, 0), then (2,
  // 0), then (0, 2), which is what `scale(1, 2)` does to it.
  EXPECT_NEAR(wrapper.transform.rotation.z, half, kTolerance);
  EXPECT_NEAR(wrapper.transform.rotation.w, half, kTolerance);
  EXPECT_NEAR(wrapper.transform.scale.x, 2.0F, kTolerance);
  EXPECT_NEAR(wrapper.transform.scale.y, 1.0F, kTolerance);
  EXPECT_NEAR(tall.transform.rotation.z, -half, kTolerance);
  EXPECT_EQ(imported->nodes[3].name, "g");
  EXPECT_EQ(imported->nodes[3].parent, imported->nodes[0].id);
  EXPECT_EQ(imported->nodes[4].parent, imported->nodes[0].id);
  // `tall` is missing from the root's children because it hangs under the wrapper, which takes its
  // place among the siblings.
  EXPECT_EQ(imported->nodes[0].children,
            (std::vector{wrapper.id, imported->nodes[3].id, imported->nodes[4].id}));
}

}  // namespace
}  // namespace florn::application::svg
