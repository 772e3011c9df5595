// The small writers of the PDF exporter, each on a fresh writer state:
// graphics states, shadings, image objects, paint fills, strokes and text.

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "application/pdf/internal/gradient_shading.hpp"
#include "application/pdf/internal/image_xobject.hpp"
#include "application/pdf/internal/node_drawing.hpp"
#include "application/pdf/internal/paint_fill.hpp"
#include "application/pdf/internal/stroke_writer.hpp"
#include "application/pdf/testing/pdf_fixtures.hpp"
#include "application/pdf/testing/test_pdf_resources.hpp"
#include "application/raster/testing/image_writers.hpp"

namespace florn::application::pdf::internal {
namespace FLORN_UNIT {

using domain::BlendMode;
using domain::Gradient;
using domain::GradientKind;
using domain::GradientStop;
using domain::Paint;
using testing::object_text;
using testing::TestPdfResources;
using namespace std::string_literals;

// A writer state with its own resources and an empty content stream. `resources` has to stay
// declared before `state`, which holds a reference to it from construction on.
struct Fixture {
  TestPdfResources resources;
  WriterState state{resources};
  PdfSyntax content;

  // Finishes the file and returns its bytes as text. The writer is moved from, so a test draws
  // everything first and keeps the result if it wants to look at several objects.
  std::string file() {
    WriterState& s = state;
    auto bytes = std::move(s.writer).finish(s.next_object);
    return {bytes.begin(), bytes.end()};
  }
};

// Centre and size are fractions of the paint box, so this gradient is centred in the box and spans
// it whole, whatever box the test passes later.
Gradient gradient(GradientKind kind, std::vector<GradientStop> stops, float rotation = 0) {
  Gradient g;
  g.kind = kind;
  g.center = {0.5F, 0.5F};
  g.size = {1, 1};
  g.rotation = rotation;
  g.stops = std::move(stops);
  return g;
}

// `rgba` holds four bytes per pixel: an image of 2 by 1 needs eight. The result is dereferenced at
// once, so the size has to match.
images::DecodedImage image_of(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba) {
  return *images::DecodedImage::new_rgba8_srgb(w, h, images::PixelBuffer::copy_of(rgba));
}

TEST(PdfGraphicsState, BlendNamesAlphaAndResourceNames) {
  Fixture f;
  // Starting at 10 shows that names follow the object number and not a count of resources.
  f.state.next_object = 10;
  // PDF has no linear dodge, so the mode comes out as Normal. The second, equal call must still
  // produce an object of its own.
  write_ext_gstate(f.state, f.content, BlendMode::LinearDodge, 0.5F);
  write_ext_gstate(f.state, f.content, BlendMode::LinearDodge, 0.5F);
  EXPECT_EQ(f.content.text(), "/R10 gs\n/R11 gs\n");
  ASSERT_EQ(f.state.resources.size(), 2U);
  const std::string file = f.file();
  EXPECT_EQ(object_text(file, 10), "<< /Type /ExtGState /ca 0.5 /CA 0.5 /BM /Normal >>\n");
  EXPECT_NE(object_text(file, 11), "");

  PdfSyntax cs;
  write_shading_colour_space(cs, false);
  // The buffer is new, so no space precedes the first key.
  EXPECT_EQ(cs.text(),
            "/ColorSpace [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1 1 1] /Matrix [0.4124 "
            "0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>]");
}

// A stitching function joining k pieces has k - 1 bounds and k pairs in Encode. The cases check
// how stops turn into pieces, above all where they do not reach 0 or 1.
TEST(PdfShading, StitchingFunctionsFollowTheStops) {
  struct Case {
    const char* name;
    std::vector<GradientStop> stops;
    const char* bounds_and_encode;
  };
  const domain::Rgba red{1, 0, 0, 1};
  // A stop at 0.3 alone gives two pieces, 0 to 0.3 and 0.3 to 1, hence one bound and four Encode
  // numbers. Two stops sharing 0.5 add a single bound and no piece of zero width. Stops at 0.2 and
  // 0.8 leave a gap at both ends, which makes three pieces.
  const Case cases[] = {
      {"one stop at 0", {{red, 0}}, "/Bounds [] /Encode [0 1]"},
      {"one stop at 0.3", {{red, 0.3F}}, "/Bounds [0.3] /Encode [0 1 0 1]"},
      {"hard change", {{red, 0}, {red, 0.5F}, {{0, 0, 1, 1}, 0.5F}, {red, 1}},
       "/Bounds [0.5] /Encode [0 1 0 1]"},
      {"extended both ends", {{red, 0.2F}, {red, 0.8F}}, "/Bounds [0.2 0.8] /Encode [0 1 0 1 0 1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(write_gradient_shading(f.state, f.content, gradient(GradientKind::Linear, c.stops),
                                       false, 0, 0, 10, 10));
    // Numbers start at 3 and the shading takes the first, so the stitching function is object 4.
    const std::string stitching = object_text(f.file(), 4);
    EXPECT_NE(stitching.find(c.bounds_and_encode), std::string::npos) << stitching;
  }
}

TEST(PdfShading, PlacementOfEachKind) {
  const std::vector<GradientStop> stops = {{{1, 0, 0, 0.5F}, 0}, {{0, 0, 1, 1}, 1}};
  {
    Fixture f;
    // The matrix stretches the unit square to 10 by 20 at (1, 2), and the shading's coordinates
    // are fractions of it. A rotation of 90 runs the axis from the right edge to the left at half
    // height.
    ASSERT_TRUE(write_gradient_shading(f.state, f.content,
                                       gradient(GradientKind::Linear, stops, 90), false, 1, 2, 10, 20));
    EXPECT_EQ(f.content.text(), "q\n10 0 0 20 1 2 cm\n/R3 sh\nQ\n");
    const std::string file = f.file();
    EXPECT_NE(object_text(file, 3).find("/ShadingType 2 /Coords [1 0.5 0 0.5] /Extend [true true]"),
              std::string::npos) << object_text(file, 3);
    // The first stop has an alpha of 0.5, yet its colour is written in full: transparency is not
    // part of this shading.
    EXPECT_NE(object_text(file, 5).find("/C0 [1 0 0] /C1 [0 0 1]"), std::string::npos);
  }
  {
    // Stops are decoded for the gamma-1 space: sRGB 0.5 is 0.21404114 of
    // the light; a device-space mask keeps its values.
    const std::vector<GradientStop> greys = {{{0.5F, 0.5F, 0.5F, 1}, 0}, {{1, 1, 1, 1}, 1}};
    // The two fixtures differ only in the device-space flag, so the different C0 values come from
    // that flag alone.
    Fixture linear;
    ASSERT_TRUE(write_gradient_shading(linear.state, linear.content, gradient(GradientKind::Linear, greys), false,
                                       0, 0, 1, 1));
    EXPECT_NE(linear.file().find("/C0 [0.21404114 0.21404114 0.21404114] /C1 [1 1 1]"), std::string::npos)
        << linear.file();
    Fixture mask;
    ASSERT_TRUE(write_gradient_shading(mask.state, mask.content, gradient(GradientKind::Linear, greys), true,
                                       0, 0, 1, 1));
    EXPECT_NE(mask.file().find("/C0 [0.5 0.5 0.5] /C1 [1 1 1]"), std::string::npos) << mask.file();
  }
  {
    Fixture f;
    Gradient g = gradient(GradientKind::Radial, stops);
    // A width of 0 would give a matrix that cannot be inverted, so 0.000001 is written in its
    // place. The height of 1 becomes the radius 0.5, around the centre (0.5, 0.5).
    g.size = {0, 1};
    ASSERT_TRUE(write_gradient_shading(f.state, f.content, g, false, 0, 0, 10, 10));
    EXPECT_EQ(f.content.text(), "q\n10 0 0 10 0 0 cm\n0.000001 0 0 0.5 0.5 0.5 cm\n/R3 sh\nQ\n");
  }
  {
    Fixture f;
    // An angular gradient is written as a triangle mesh, shading type 4, whose vertices are stream
    // data; the length pins down the amount of that data.
    ASSERT_TRUE(write_gradient_shading(f.state, f.content, gradient(GradientKind::Angular, stops),
                                       false, 0, 0, 10, 10));
    const std::string shading = object_text(f.file(), 3);
    EXPECT_NE(shading.find("/ShadingType 4"), std::string::npos);
    EXPECT_NE(shading.find("/Length 17280 >>"), std::string::npos);
  }
  {
    Fixture f;
    // Without stops there is no colour to write, so the call must fail with a message instead of
    // producing an empty mesh.
    auto empty = write_gradient_shading(f.state, f.content, gradient(GradientKind::Angular, {}),
                                        false, 0, 0, 10, 10);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "empty PDF gradient");
  }
}

TEST(PdfImage, SplitsColourAndMask) {
  Fixture f;
  f.state.next_object = 5;
  // One opaque red pixel and one fully transparent blue one. The negative height flips the image,
  // so its origin is the bottom edge of the target: 20 + 50 = 70.
  write_image_xobject(f.state, f.content, image_of(2, 1, {255, 0, 0, 255, 0, 0, 255, 0}), 10, 20,
                      100, 50);
  EXPECT_EQ(f.content.text(), "q\n100 0 0 -50 10 70 cm\n/R5 Do\nQ\n");
  const std::string file = f.file();
  // The mask has the higher number but stands first in the file; PDF finds objects by number, so
  // their order is free.
  const auto mask_at = file.find("\n6 0 obj");
  const auto colour_at = file.find("\n5 0 obj");
  EXPECT_LT(mask_at, colour_at);
  EXPECT_NE(object_text(file, 6).find("/DeviceGray /Length 2 >>\nstream\n\xFF"), std::string::npos);
  // The s suffix keeps the zero bytes in the expected text, which a plain C string would cut at
  // the first of them. Blue keeps its colour bytes although its alpha is 0.
  EXPECT_NE(object_text(file, 5).find("/SMask 6 0 R /ColorSpace /DeviceRGB /Length 6 >>\nstream\n"
                                      "\xFF\x00\x00\x00\x00\xFF"s),
            std::string::npos);
}

// Four separate reasons to be invisible: switched off, alpha 0, a gradient whose only stop is
// clear, and an image without an asset. Not even the surrounding q and Q may appear.
TEST(PdfFill, InvisiblePaintsWriteNothing) {
  domain::Paint disabled{Paint::Solid{{1, 0, 0, 1}, false}};
  domain::Paint clear{Paint::Solid{{1, 0, 0, 0}, true}};
  domain::Paint clear_gradient{Paint::Gradient{gradient(GradientKind::Linear, {{{1, 0, 0, 0}, 0}}), true}};
  domain::Paint no_asset{Paint::Image{}};
  for (const Paint& paint : {disabled, clear, clear_gradient, no_asset}) {
    Fixture f;
    ASSERT_TRUE(fill_with_paint(f.state, f.content, paint, BlendMode::Normal, "0 0 1 1 re\n", false,
                                0, 0, 1, 1, 1));
    EXPECT_EQ(f.content.text(), "");
  }
}

TEST(PdfFill, SolidAndGradientFills) {
  {
    Fixture f;
    // Paint alpha and opacity multiply: 0.5 times 0.8 gives the 0.4 expected in the graphics
    // state.
    ASSERT_TRUE(fill_with_paint(f.state, f.content, Paint{Paint::Solid{{1, 0.5F, 0, 0.5F}, true}},
                                BlendMode::Normal, "0 0 1 1 re\n", false, 0, 0, 1, 1, 0.8F));
    // The document's sRGB channels are the device colour as they stand.
    EXPECT_EQ(f.content.text().rfind("q\n/R3 gs\n1 0.5 0 rg\n0 0 1 1 re\nf\nQ\n", 0), 0U)
        << f.content.text();
    EXPECT_NE(object_text(f.file(), 3).find("/ca 0.4 "), std::string::npos);
  }
  {
    Fixture f;
    const Paint opaque{Paint::Gradient{gradient(GradientKind::Linear, {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}), true}};
    ASSERT_TRUE(fill_with_paint(f.state, f.content, opaque, BlendMode::Normal, "0 0 1 1 re\n", true,
                                0, 0, 1, 1, 1));
    // Opaque stops need no mask: the graphics state is R3 and the shading R4. Even-odd filling
    // shows as "W*" in the clip, and the shading brings its own inner q and Q.
    EXPECT_EQ(f.content.text(), "q\n/R3 gs\n0 0 1 1 re\nW* n\nq\n1 0 0 1 0 0 cm\n/R4 sh\nQ\nQ\n");
  }
  {
    Fixture f;
    const Paint translucent{Paint::Gradient{gradient(GradientKind::Linear, {{{1, 0, 0, 0.5F}, 0}, {{0, 0, 1, 1}, 1}}), true}};
    ASSERT_TRUE(fill_with_paint(f.state, f.content, translucent, BlendMode::Normal, "0 0 1 1 re\n",
                                false, 0, 0, 1, 1, 1));
    const std::string file = f.file();
    // The alphas 0.5 and 1 become the greys of a second gradient used as a luminosity mask. They
    // are written in device space, without decoding, so that 0.5 stays half coverage.
    EXPECT_NE(file.find("/C0 [0.5 0.5 0.5] /C1 [1 1 1]"), std::string::npos);
    EXPECT_NE(file.find("/SMask << /S /Luminosity /G "), std::string::npos);
    EXPECT_NE(file.find("/ColorSpace /DeviceRGB /Function"), std::string::npos);
  }
}

TEST(PdfFill, ImagesArePlacedByTheirFit) {
  const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  struct Case {
    domain::ImageFit fit;
    const char* placement;
  };
  // The image is 200 by 100 and the box 100 by 100. Fill scales by the larger ratio, 1, so it
  // sticks out by 50 on either side. Fit scales by the smaller, 0.5, giving 100 by 50 with 25 free
  // above and its bottom edge at 75. Stretch takes the box as it is.
  const Case cases[] = {{domain::ImageFit::Fill, "200 0 0 -100 -50 100 cm"},
                        {domain::ImageFit::Fit, "100 0 0 -50 0 75 cm"},
                        {domain::ImageFit::Stretch, "100 0 0 -100 0 100 cm"}};
  raster::testing::PngSpec spec;
  spec.width = 200;
  spec.height = 100;
  spec.samples.assign(200 * 100 * 4, 128);
  const auto png = raster::testing::write_png(spec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    Fixture f;
    f.resources.add_image(asset, png);
    ASSERT_TRUE(fill_with_paint(f.state, f.content, Paint{Paint::Image{asset, c.fit, 1, true}},
                                BlendMode::Normal, "0 0 100 100 re\n", false, 0, 0, 100, 100, 1));
    EXPECT_NE(f.content.text().find(c.placement), std::string::npos) << f.content.text();
  }
  // The same asset id on a fixture that was given no image must be reported as an error, not drawn
  // as nothing.
  Fixture missing;
  auto refused = fill_with_paint(missing.state, missing.content,
                                 Paint{Paint::Image{asset, domain::ImageFit::Fill, 1, true}},
                                 BlendMode::Normal, "0 0 1 1 re\n", false, 0, 0, 1, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "PDF image source unavailable");
}

// Only the centred case compares a whole group; the others look for the fragment that sets them
// apart, so a failing case names the part that changed.
TEST(PdfStroke, AlignmentsWidthsAndDashes) {
  const std::string outline = "0 0 10 10 re\n";
  const Box box{0, 0, 10, 10};
  struct Case {
    const char* name;
    domain::StrokeAlignment alignment;
    float width;
    bool even_odd;
    std::vector<float> dashes;
    const char* expected;
  };
  // Centre keeps its width of 2, while inside doubles it to 4 and clips to the outline. Outside
  // with 3 becomes 6, clipped by a rectangle grown by 3 + 1 = 4 on each side: -4 -4 18 18. The
  // even-odd flag changes only the clip operator of the inside stroke.
  const Case cases[] = {
      {"centre", domain::StrokeAlignment::Center, 2, false, {},
       "q\n/R3 gs\n1 0 0 RG\n2 w\n4 M\n0 J\n0 j\n[] 0 d\n0 0 10 10 re\nS\nQ\n"},
      {"inside", domain::StrokeAlignment::Inside, 2, false, {}, "0 0 10 10 re\nW n\n/R3 gs\n1 0 0 RG\n4 w\n"},
      {"inside even-odd", domain::StrokeAlignment::Inside, 2, true, {}, "W* n\n"},
      {"outside", domain::StrokeAlignment::Outside, 3, false, {}, "-4 -4 18 18 re\n0 0 10 10 re\nW* n\n"},
      {"outside width", domain::StrokeAlignment::Outside, 3, false, {}, "6 w\n"},
      {"dashes", domain::StrokeAlignment::Center, 2, false, {4, 2.5F}, "[4 2.5] 1 d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    domain::Stroke stroke = domain::Stroke::solid({1, 0, 0, 1}, c.width);
    stroke.alignment = c.alignment;
    stroke.dashes = c.dashes;
    // Without dashes the offset is 0, which matches the "[] 0 d" of a solid line.
    stroke.dash_offset = c.dashes.empty() ? 0 : 1;
    ASSERT_TRUE(write_strokes(f.state, f.content, std::span(&stroke, 1), outline, box, c.even_odd,
                              BlendMode::Normal, 1, {}));
    EXPECT_NE(f.content.text().find(c.expected), std::string::npos) << f.content.text();
  }
  Fixture invisible;
  // A stroke with width but no visible paint must leave the stream untouched.
  domain::Stroke hidden = domain::Stroke::solid({1, 0, 0, 0}, 2);
  ASSERT_TRUE(write_strokes(invisible.state, invisible.content, std::span(&hidden, 1), outline, box,
                            false, BlendMode::Normal, 1, {}));
  EXPECT_EQ(invisible.content.text(), "");
}

TEST(PdfStroke, GradientStrokesUseATilingPattern) {
  Fixture f;
  domain::Stroke stroke = domain::Stroke::solid({0, 0, 0, 1}, 2);
  stroke.paints = {Paint{Paint::Gradient{gradient(GradientKind::Linear, {{{1, 0, 0, 1}, 0}}), true}}};
  // A centred width of 2 reaches 1 beyond the outline, and 1 more is added, so the cell grows by
  // 2: from -2 to 12, with steps of 14. The flipping matrix passed here has to arrive unchanged as
  // the pattern's Matrix.
  ASSERT_TRUE(write_strokes(f.state, f.content, std::span(&stroke, 1), "0 0 10 10 re\n",
                            {0, 0, 10, 10}, false, BlendMode::Normal, 1, {1, 0, 0, -1, 0, 10}));
  const auto at = f.content.text().find("/Pattern CS /R");
  ASSERT_NE(at, std::string::npos);
  const std::string file = f.file();
  // The later searches start here, so an equal entry in an earlier object cannot satisfy them.
  const auto pattern = file.find("/Type /Pattern");
  ASSERT_NE(pattern, std::string::npos);
  EXPECT_NE(file.find("/BBox [-2 -2 12 12] /XStep 14 /YStep 14", pattern), std::string::npos);
  EXPECT_NE(file.find("/Matrix [1 0 0 -1 0 10]", pattern), std::string::npos);
}

TEST(PdfText, GlyphsShareCodesAndRasterModeHidesThem) {
  for (bool raster : {false, true}) {
    SCOPED_TRACE(raster);
    Fixture f;
    ASSERT_TRUE(f.resources.add_font("DejaVu Sans", testing::system_font("DejaVuSans.ttf")));
    f.state.raster_mode = raster;
    // Both letters have the same glyph and the same text, so they must share code 1 and be shown
    // twice with it.
    const domain::Node node = testing::text_node("DejaVu Sans", "oo", 12, domain::FontWeight::Regular, 0, 0);
    ASSERT_TRUE(draw_text_runs(f.state, f.content, std::get<domain::Text>(node.data.kind), 100, 20,
                               BlendMode::Normal, 1));
    const std::string& text = f.content.text();
    ASSERT_EQ(f.state.fonts.size(), 1U);
    // The font's number is reserved when its first glyph is met, before any graphics state, so it
    // gets the first free number, 3.
    EXPECT_EQ(f.state.fonts[0].number, 3);
    EXPECT_EQ(f.state.fonts[0].glyphs.size(), 1U);
    const auto first = text.find("<0001> Tj");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(text.find("<0001> Tj", first + 1), std::string::npos);
    // Raster mode changes the render mode alone; font and codes stay the same.
    EXPECT_NE(text.find(raster ? "BT\n3 Tr\n/F0 12 Tf\n" : "BT\n0 Tr\n/F0 12 Tf\n"), std::string::npos) << text;
  }
}

TEST(PdfText, SyntheticItalicSlantsTheTextMatrixAndWeightsKeepFontsApart) {
  Fixture f;
  ASSERT_TRUE(f.resources.add_font("Inter", testing::system_font("Inter.var.ttf")));
  domain::Node regular = testing::text_node("Inter", "H", 10, domain::FontWeight::Regular, 0, 0);
  domain::Node bold = testing::text_node("Inter", "H", 10, domain::FontWeight::Bold, 0, 0);
  // Only the bold node is made italic, so the upright one shows a shear of 0 next to it.
  std::get<domain::Text>(bold.data.kind).spans[0].style.style = domain::FontStyle::Italic;
  for (const domain::Node* node : {&regular, &bold}) {
    ASSERT_TRUE(draw_text_runs(f.state, f.content, std::get<domain::Text>(node->data.kind), 100,
                               20, BlendMode::Normal, 1));
  }
  // Both nodes use the same font file; the weight alone keeps their entries apart.
  ASSERT_EQ(f.state.fonts.size(), 2U);
  EXPECT_EQ(f.state.fonts[1].weight, 700);
  EXPECT_NE(f.content.text().find("/F0 10 Tf\n1 0 0 -1 "), std::string::npos);
  EXPECT_NE(f.content.text().find("/F1 10 Tf\n1 0 0.21255656 -1 "), std::string::npos) << f.content.text();
}

TEST(PdfOutline, CornerRadiiAreLimitedToHalfTheShorterSide) {
  domain::Frame frame = domain::Frame::with_size(10, 4);
  // Half the shorter side of 4 is 2, so the radii of 5 are cut to 2. The top edge then runs from x
  // = 2 to x = 10 - 2 = 8.
  frame.corner_radius = {5, 5, 5, std::numeric_limits<float>::quiet_NaN()};
  const domain::Node node = testing::make_node("Rounded", domain::NodeData{frame});
  PdfSyntax flag;
  const std::string outline = node_outline_path(node, 0, 0, 10, 4, flag);
  EXPECT_EQ(outline.rfind("2 0 m\n8 0 l\n", 0), 0U) << outline;
  EXPECT_NE(outline.find("2 4 l\n"), std::string::npos) << outline;  // NaN takes the limit too
  EXPECT_TRUE(outline.ends_with("h\n"));
  domain::Frame square = domain::Frame::with_size(10, 4);
  // Without radii the outline is a plain rectangle at the given offset.
  EXPECT_EQ(node_outline_path(testing::make_node("Square", domain::NodeData{square}), 1, 2, 10, 4, flag),
            "1 2 10 4 re\n");
  // The NaN radius was replaced before anything was written, so the flag must still be set.
  EXPECT_TRUE(flag.finite());
}

}  // namespace
}  // namespace florn::application::pdf::internal
