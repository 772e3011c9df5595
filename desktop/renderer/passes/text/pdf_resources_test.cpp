/*
 * Exercises glyph output, effect raster hand-out, debug text, image errors and measuring of
 * `RendererPdfResources`. Each test builds its own object, so shape counts and leftover rasters do
 * not carry over from one test to the next. Most of them pass no asset source and no rasters; the
 * raster and description tests prepare their own. Expected positions rest on one number: a line of
 * 16 pixel text is 20 pixels high.
 */
#include "renderer/passes/text/pdf_resources.hpp"

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "renderer/passes/import/testing_folder_source.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::text {
namespace FLORN_UNIT {

namespace pdf = application::pdf;

// Text of one span. The fixed resize makes the box handed to `shape_text` the frame for alignment
// and truncation; the measuring test switches it to automatic width.
domain::Text fixed_text(std::string content, float size, domain::FontWeight weight = domain::FontWeight::Regular) {
  domain::TextSpan span;
  span.text = std::move(content);
  span.style.family = "Inter";
  span.style.size = size;
  span.style.weight = weight;
  span.style.color = {0.25F, 0.5F, 0.75F, 1.0F};
  domain::Text text = domain::Text::styled(span);
  text.resize = domain::TextResize::Fixed;
  return text;
}

// Returned as a fresh temporary, so the object is built directly in the caller's variable and is
// neither copied nor moved.
RendererPdfResources resources() { return RendererPdfResources(nullptr, {}); }

TEST(RendererPdfResources, GlyphsCarryClusterTextFontWeightAndSpanStyle) {
  auto res = resources();
  // "q" with a combining acute: one cluster of two glyphs.
  const auto glyphs = res.shape_text(fixed_text("aq\u0301", 20.0F, domain::FontWeight::Bold), 200.0F, 30.0F);
  ASSERT_TRUE(glyphs) << glyphs.error();
  ASSERT_EQ(glyphs->size(), 3U);
  EXPECT_EQ((*glyphs)[0].cluster_text, "a");
  EXPECT_EQ((*glyphs)[1].cluster_text, "q\u0301");
  // The accent is the second glyph of its cluster and carries no text, so joining `cluster_text`
  // over the glyphs gives the source text exactly once.
  EXPECT_EQ((*glyphs)[2].cluster_text, "");
  for (const auto& g : *glyphs) {
    EXPECT_EQ(g.font, (*glyphs)[0].font) << "glyphs of one face share one font";
    EXPECT_EQ(g.weight, 700);
    EXPECT_FALSE(g.synthetic_italic);
    EXPECT_EQ(g.font_size, 20.0F);
    EXPECT_EQ(g.color, (domain::Rgba{0.25F, 0.5F, 0.75F, 1.0F}));
  }
  ASSERT_TRUE((*glyphs)[0].font);
  // A lower bound instead of an exact size: the glyph must carry a whole font file, but the test
  // does not depend on its exact length.
  EXPECT_GT((*glyphs)[0].font->bytes.size(), 100000U);
  EXPECT_EQ((*glyphs)[0].font->face_index, 0U);
  EXPECT_LT((*glyphs)[0].x, (*glyphs)[1].x);
}

TEST(RendererPdfResources, VerticalAlignmentOffsetsNeverGoNegative) {
  auto res = resources();
  domain::Text text = fixed_text("x", 16.0F);  // 20 pixels of line
  // The returned glyphs are a temporary that dies with this statement; only the float `y` is kept.
  const float top = res.shape_text(text, 100.0F, 100.0F)->at(0).y;
  text.vertical_align = domain::TextVerticalAlign::Bottom;
  // The free space is 100 - 20 = 80 pixels, all of it above the line for bottom alignment and half
  // of it, 40, for middle.
  EXPECT_FLOAT_EQ(res.shape_text(text, 100.0F, 100.0F)->at(0).y, top + 80.0F);
  text.vertical_align = domain::TextVerticalAlign::Middle;
  EXPECT_FLOAT_EQ(res.shape_text(text, 100.0F, 100.0F)->at(0).y, top + 40.0F);
  // Taller than its box: no negative offset.
  text.vertical_align = domain::TextVerticalAlign::Bottom;
  // Here the free space would be 10 - 20 = -10; it counts as 0, so the glyph sits where top
  // alignment puts it.
  EXPECT_FLOAT_EQ(res.shape_text(text, 100.0F, 10.0F)->at(0).y, top);
}

TEST(RendererPdfResources, AnEllipsizedTextEndsWithTheEllipsisText) {
  auto res = resources();
  domain::Text text = fixed_text("one two three four five six seven", 16.0F);
  text.truncate = domain::TextTruncate::Ellipsis;
  // A box 60 pixels wide and one line high cannot hold the seven words, so the text must be cut.
  const auto glyphs = res.shape_text(text, 60.0F, 20.0F);
  ASSERT_TRUE(glyphs);
  ASSERT_FALSE(glyphs->empty());
  EXPECT_EQ(glyphs->back().cluster_text, "\u2026");
}

TEST(RendererPdfResources, EffectRastersAreHandedOutOnce) {
  const domain::SceneId scene = domain::SceneId::from_str("0190a000-0000-7000-8000-000000000001").value();
  const domain::NodeId node = domain::NodeId::from_str("0190a000-0000-7000-8000-0000000000a2").value();
  std::vector<RendererPdfResources::Raster> rasters;
  // Four bytes are one RGBA pixel, which matches the 1 by 1 image built from them.
  auto pixels = application::images::PixelBuffer::copy_of(std::vector<std::uint8_t>(4, 255));
  // The four numbers are the origin (1, 2) and the size (3, 4), hence the width of 3 expected
  // below.
  rasters.emplace_back(pdf::PdfTarget{scene, node},
                       pdf::PdfRaster{*application::images::DecodedImage::new_rgba8_srgb(1, 1, std::move(pixels)),
                                      1, 2, 3, 4});
  RendererPdfResources res(nullptr, std::move(rasters));
  const domain::Document document = domain::Document::untitled();
  const auto first = res.rasterize_effects(document, {scene, node});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->width, 3.0F);
  // The same target again: the first call took the raster out, so this one must fail, and the
  // error names the node only, not the scene.
  const auto second = res.rasterize_effects(document, {scene, node});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "missing 2x PDF effect raster for 0190a000-0000-7000-8000-0000000000a2");
}

TEST(RendererPdfResources, DescribesItsShaperSourceAndPreparedRasters) {
  EXPECT_EQ(resources().debug_description(),
            "RendererPdfResources { shaper: Shaper { cached_runs: 0, shapes_performed: 0, .. }, source: None, "
            "rasters: [] }");

  const domain::SceneId scene = domain::SceneId::from_str("0190a000-0000-7000-8000-000000000001").value();
  const domain::NodeId node = domain::NodeId::from_str("0190a000-0000-7000-8000-0000000000a2").value();
  std::vector<RendererPdfResources::Raster> rasters;
  auto pixels = application::images::PixelBuffer::copy_of(std::vector<std::uint8_t>{1, 2, 3, 255});
  // The values probe number formatting: -0.0 keeps its sign, 2 gains a decimal point and 1e16 is
  // written with an exponent.
  rasters.emplace_back(pdf::PdfTarget{scene, node},
                       pdf::PdfRaster{*application::images::DecodedImage::new_rgba8_srgb(1, 1, std::move(pixels)),
                                      0.5F, -0.0F, 2, 1e16F});
  RendererPdfResources res(nullptr, std::move(rasters));
  EXPECT_EQ(res.debug_description(),
            "RendererPdfResources { shaper: Shaper { cached_runs: 0, shapes_performed: 0, .. }, source: None, "
            "rasters: [(PdfTarget { scene: SceneId(0190a000-0000-7000-8000-000000000001), "
            "node: NodeId(0190a000-0000-7000-8000-0000000000a2) }, PdfRaster { image: RgbaImage { width: 1, "
            "height: 1, pixels: [1, 2, 3, 255] }, origin: Vec2(0.5, -0.0), size: Vec2(2.0, 1e16) })] }");
  // Only the shaper's part is compared, which shows that nested fields are indented by four more
  // spaces and that the closing brace returns to the outer level.
  const std::string expanded = res.debug_description(base::DescriptionLayout::Expanded);
  EXPECT_NE(expanded.find("\n    shaper: Shaper {\n        cached_runs: 0,\n        shapes_performed: 0,\n        ..\n"
                          "    },\n"),
            std::string::npos)
      << expanded;
  // The port describes the resources it stands for, the asset source by its
  // own description.
  const RendererPdfResources sourced(std::make_shared<import::testing::FolderSource>("/nonexistent"), {});
  const pdf::PdfResources& port = sourced;
  EXPECT_EQ(port.debug_description(),
            "RendererPdfResources { shaper: Shaper { cached_runs: 0, shapes_performed: 0, .. }, "
            "source: Some(FolderSource), rasters: [] }");
  // As a text measure it is the same object, described once.
  const domain::layout::Measure& measure = sourced;
  EXPECT_EQ(measure.debug_description(), port.debug_description());
  // Shaping counts: the description follows the shaper.
  ASSERT_TRUE(res.shape_text(fixed_text("Hi", 12), 100, 20));
  // Checks only that the count has left zero, because how many shapes one text takes is not part
  // of the contract.
  EXPECT_EQ(res.debug_description().find("shapes_performed: 0"), std::string::npos) << res.debug_description();
}

TEST(RendererPdfResources, ImagesNeedASource) {
  auto res = resources();
  // Without a source the id plays no part, so a default one will do.
  const auto image = res.image(domain::AssetId{});
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), "PDF image source unavailable");
}

TEST(RendererPdfResources, MeasuresThroughTheMeasuringShaper) {
  auto res = resources();
  domain::Text text = fixed_text("abc", 16.0F);
  text.resize = domain::TextResize::AutoWidth;
  const auto size = res.text(text, false, 0.0F);
  // Compared exactly, since both sides are meant to come from the same measuring shaper and not
  // from the export's own.
  EXPECT_EQ(size.width, measure::measured_size(text).first);
  EXPECT_EQ(size.height, 20.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
