/*
 * Exports small scenes built from fixtures and compares the resulting PDF text, piece by piece,
 * with what is expected. Most tests add nodes to a Page, run export_one or export_text, and search
 * the file or its first content stream for exact operators. The expected strings fix number
 * formatting, line breaks and object numbering, so a change to any of these in the writer shows up
 * here even if the drawing stays the same. Bounds and backdrop answers are also checked directly,
 * and effect rasters are registered on TestPdfResources before the export that asks for them.
 */
#include "application/pdf/pdf_export.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "application/pdf/testing/pdf_fixtures.hpp"
#include "application/pdf/testing/test_pdf_resources.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::application::pdf {
namespace FLORN_UNIT {

using domain::Node;
using domain::NodeId;
using testing::as_text;
using testing::frame_node;
using testing::object_text;
using testing::Page;
using testing::TestPdfResources;

// Finishes the page's document and exports one node as the sole target. The result is returned
// unjudged, so tests of refusals can use it too.
std::expected<PdfExport, PdfError> export_one(Page& page, const NodeId& node,
                                              TestPdfResources& resources) {
  const PdfTarget target{page.scene.id(), node};
  const auto& document = page.done();
  return export_pdf(document, std::span(&target, 1), resources);
}

// For tests that expect success. It records a failure and returns an empty string instead of
// aborting, since a fatal gtest assertion cannot be used in a function that returns a value.
std::string export_text(Page& page, const NodeId& node) {
  TestPdfResources resources;
  auto exported = export_one(page, node, resources);
  EXPECT_TRUE(exported.has_value()) << exported.error().message();
  return exported ? as_text(exported->bytes) : std::string();
}

// The content stream of the first page (object 4 when nothing else was written first).
std::string page_content(const std::string& file) {
  // Finds the stream by its opening: a saved state followed by the start of the flipping matrix.
  // The 7 skipped below is the length of "stream" and its line break, so the returned text begins
  // at "q".
  const auto at = file.find("stream\nq\n1 0 0 -1");
  if (at == std::string::npos) return {};
  const auto end = file.find("\nendstream", at);
  return file.substr(at + 7, end - at - 7);
}

TEST(PdfExport, RefusesTargetsItCannotDraw) {
  TestPdfResources resources;
  Page page;
  const auto doc = page.done();
  // An empty list is refused before the document is looked at.
  auto none = export_pdf(doc, {}, resources);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "PDF requires at least one target");

  Node hidden = frame_node(0, 0, 10, 10, {1, 1, 1, 1});
  hidden.visible = false;
  const NodeId hidden_id = page.add(hidden);
  auto refused = export_one(page, hidden_id, resources);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "PDF target is hidden or a note");

  // A 3D scene is refused once its bounds are known.
  Page solid;
  const NodeId frame = solid.add(frame_node(0, 0, 10, 10, {1, 1, 1, 1}));
  const domain::Scene& made = solid.scene;
  // Rebuilds the scene with the same id, root and nodes and changes the kind alone, so the frame's
  // id still finds its node. The old scene is read through `made` before the assignment replaces
  // it.
  solid.scene = domain::Scene(made.id(), made.name(), domain::SceneKind::ThreeD, made.camera(),
                              made.prototype_device(), made.root(), made.nodes());
  auto flat = export_one(solid, frame, resources);
  ASSERT_FALSE(flat);
  EXPECT_EQ(flat.error().message(), "PDF requires a 2D scene");
}

TEST(PdfExport, PageShowsTheTargetBoundsTheRightWayUp) {
  Page page;
  const NodeId frame = page.add(frame_node(10, 20, 100, 50, {1, 1, 1, 1}));
  TestPdfResources resources;
  auto exported = export_one(page, frame, resources);
  ASSERT_TRUE(exported) << exported.error().message();
  ASSERT_EQ(exported->pages.size(), 1U);
  EXPECT_EQ(exported->pages[0], (PageSize{100, 50}));
  const std::string file = as_text(exported->bytes);
  EXPECT_NE(file.find("/MediaBox [0 0 100 50]"), std::string::npos);
  // rfind with position 0 tests for a prefix. The offsets are -10 for x and 20 + 50 = 70 for y.
  EXPECT_EQ(page_content(file).rfind("q\n1 0 0 -1 -10 70 cm\n", 0), 0U);
}

// Compares the page rectangle with the effect raster's for the same node. They agree for strokes
// and differ for blurs, where the page takes one blur length and the raster takes three.
TEST(PdfExport, PageGrowsByStrokeAndEffectOutsets) {
  struct Case {
    const char* name;
    float scale;
    domain::Stroke stroke;
    std::vector<domain::Effect> effects;
    float grow;
    float raster_grow;  // of the effect raster, which holds the blur's whole tail
  };
  // The larger offset, 8, counts on all four sides: the page grows by 8 + 4 + 1 = 13 and the
  // raster by 8 + 12 + 1 = 21. The layer blur adds 3 * 5 = 15 to the raster, making 36, and leaves
  // the page at 13.
  domain::Effect shadow{domain::Effect::DropShadow{{3, -8}, 4, 1, {0, 0, 0, 1}, true}};
  domain::Effect blur{domain::Effect::LayerBlur{5, true}};
  const Case cases[] = {
      {"centre stroke 4", 1, domain::Stroke::solid({0, 0, 0, 1}, 4), {}, 2, 2},
      {"centre stroke 4 scaled 2", 2, domain::Stroke::solid({0, 0, 0, 1}, 4), {}, 4, 4},
      {"drop shadow", 1, {}, {shadow}, 13, 8 + 3 * 4 + 1},
      {"drop shadow and layer blur", 1, {}, {shadow, blur}, 13, 8 + 3 * 4 + 1 + 3 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    Node node = frame_node(0, 0, 100, 50, {1, 1, 1, 1});
    node.transform.scale = {c.scale, c.scale, 1};
    // A case without a stroke has width 0 here and keeps the strokes the fixture gave the frame.
    if (c.stroke.width > 0) std::get<domain::Frame>(node.data.kind).strokes = {c.stroke};
    node.effects = c.effects;
    const NodeId id = page.add(node);
    // The bounds functions take the measure by non-const reference, which a plain temporary cannot
    // bind to. Dereferencing the unique_ptr gives an lvalue that lives until the call has
    // returned.
    auto bounds = target_bounds(page.done(), {page.scene.id(), id},
                                *std::make_unique<TestPdfResources>());
    ASSERT_TRUE(bounds) << bounds.error().message();
    // The box starts at 0, so its left edge moves to minus the growth. The stroke at scale 2 gives
    // x = -4 and a width of 100 * 2 + 2 * 4 = 208.
    EXPECT_FLOAT_EQ(bounds->x, -c.grow);
    EXPECT_FLOAT_EQ(bounds->width, 100 * c.scale + 2 * c.grow);
    EXPECT_FLOAT_EQ(bounds->height, 50 * c.scale + 2 * c.grow);
    auto raster = effect_raster_bounds(page.done(), {page.scene.id(), id}, *std::make_unique<TestPdfResources>());
    ASSERT_TRUE(raster) << raster.error().message();
    EXPECT_FLOAT_EQ(raster->x, -c.raster_grow);
    EXPECT_FLOAT_EQ(raster->width, 100 * c.scale + 2 * c.raster_grow);
  }
}

TEST(PdfExport, OnePageWithoutResourcesIsObjectThree) {
  Page page;
  domain::Frame frame = domain::Frame::with_size(10, 10);
  // With no fill nothing is painted, so no graphics state takes a number before the page. A filled
  // frame would take object 3 itself, as the shared resource list test shows.
  frame.fill.clear();
  const NodeId id = page.add(testing::make_node("Empty", domain::NodeData{frame}));
  const std::string file = export_text(page, id);
  EXPECT_NE(object_text(file, 3).find("/Type /Page /Parent 2 0 R"), std::string::npos);
  EXPECT_NE(object_text(file, 3).find("/Contents 4 0 R"), std::string::npos);
  EXPECT_NE(object_text(file, 3).find(
                "/Resources << /Font << >> /XObject << >> /ExtGState << >> /Shading << >> "
                "/Pattern << >> >>"),
            std::string::npos);
  EXPECT_EQ(object_text(file, 4).find("<< /Length"), 0U);
  EXPECT_EQ(file.find("/Type /Font"), std::string::npos);  // no text, no fonts
}

TEST(PdfExport, SixtyFiveLevelsDownIsTooDeep) {
  Page page;
  const NodeId top = page.add(frame_node(0, 0, 10, 10, {1, 1, 1, 1}));
  NodeId parent = top;
  // The top frame is at depth 0, so the 65th nested frame is at depth 65, the first one past the
  // limit of 64. Plain children count here; no instance is involved.
  for (int i = 0; i < 65; ++i) parent = page.add_under(parent, frame_node(0, 0, 10, 10, {1, 1, 1, 1}));
  TestPdfResources resources;
  auto exported = export_one(page, top, resources);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(), "PDF instance depth exceeds 64");
}

TEST(PdfDrawing, LeafOpacityGoesIntoGraphicsStatesAndGroupsBecomeForms) {
  {
    Page page;
    Node leaf = testing::path_node({testing::rect_subpath(0, 0, 10, 10)}, {1, 0, 0, 1});
    leaf.opacity = 0.5F;
    const NodeId id = page.add(leaf);
    const std::string file = export_text(page, id);
    // A single painted shape needs no group: its opacity goes straight into the graphics state,
    // and no form is written.
    EXPECT_NE(file.find("/ca 0.5 /CA 0.5 /BM /Normal"), std::string::npos);
    EXPECT_EQ(file.find("/Subtype /Form"), std::string::npos);
  }
  {
    Page page;
    Node frame = frame_node(0, 0, 40, 20, {1, 1, 1, 1});
    frame.opacity = 0.5F;
    const NodeId id = page.add(frame);
    page.add_under(id, frame_node(30, 10, 20, 20, {0, 0, 1, 1}));
    const std::string file = export_text(page, id);
    // The form's box is the union of the 40 x 20 frame and its child, which reaches from (30, 10)
    // to (50, 30).
    EXPECT_NE(file.find("/Subtype /Form /BBox [0 0 50 30]"), std::string::npos);
    // Inside the form the contents are painted at full opacity, and the form is then painted once
    // at 0.5. Giving 0.5 to each shape instead would let the frame show through its child where
    // they overlap.
    EXPECT_NE(file.find("/ca 1 /CA 1"), std::string::npos);
    EXPECT_NE(file.find("/ca 0.5 /CA 0.5"), std::string::npos);
  }
  {
    Page page;
    Node frame = frame_node(0, 0, 40, 20, {1, 1, 1, 1});
    // Opacity stays at 1 here, so the blend mode alone must be enough to turn a frame with a child
    // into a form.
    frame.blend_mode = domain::BlendMode::Multiply;
    const NodeId id = page.add(frame);
    page.add_under(id, frame_node(0, 0, 20, 20, {0, 0, 1, 1}));
    const std::string file = export_text(page, id);
    EXPECT_NE(file.find("/BM /Multiply"), std::string::npos);
    EXPECT_NE(file.find("/Subtype /Form"), std::string::npos);
  }
}

TEST(PdfDrawing, ZeroScaleDrawsNothing) {
  Page page;
  const NodeId top = page.add(frame_node(0, 0, 40, 20, {1, 1, 1, 1}));
  Node flat = frame_node(0, 0, 10, 10, {0, 0, 1, 1});
  flat.transform.scale = {0, 1, 1};
  page.add_under(top, flat);
  const std::string content = page_content(export_text(page, top));
  // Shows that the parent was drawn, so the two absences below are down to the flattened child.
  EXPECT_NE(content.find("q\n1 0 0 1 0 0 cm\n"), std::string::npos) << content;
  // The leading line break ties the match to the start of a matrix, so that a longer first number
  // ending in 0 cannot match.
  EXPECT_EQ(content.find("\n0 0 0 1 0 0 cm"), std::string::npos) << content;
  EXPECT_EQ(content.find("0 0 1 rg"), std::string::npos) << content;
}

TEST(PdfDrawing, MaskClipsOnlyLaterSiblings) {
  Page page;
  const NodeId top = page.add(frame_node(0, 0, 100, 100, {1, 1, 1, 1}));
  page.add_under(top, frame_node(0, 0, 10, 10, {1, 0, 0, 1}));
  // The mask covers (5, 5) to (25, 25), which gives the corner points in the clip searched for
  // below.
  Node mask = testing::path_node({testing::rect_subpath(5, 5, 20, 20)}, {0, 0, 0, 1});
  mask.mask = true;
  page.add_under(top, mask);
  page.add_under(top, frame_node(0, 0, 10, 10, {0, 0, 1, 1}));
  const std::string content = page_content(export_text(page, top));
  const auto red = content.find("1 0 0 rg");
  const auto clip = content.find("25 25 l\n5 25 l\nh\nW n\n");
  const auto blue = content.find("0 0 1 rg");
  // A clip affects what is painted after it, so the order in the stream is the whole test: red
  // before the clip, blue after it.
  ASSERT_NE(clip, std::string::npos) << content;
  EXPECT_LT(red, clip);
  EXPECT_LT(clip, blue);
}

TEST(PdfDrawing, EnabledEffectsDrawFromTheRasterAndAreListed) {
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    Page page;
    Node node = frame_node(0, 0, 10, 10, {1, 0, 0, 1});
    node.effects = {domain::Effect{domain::Effect::DropShadow{{1, 1}, 2, 0, {0, 0, 0, 1}, enabled}}};
    const NodeId id = page.add(node);
    TestPdfResources resources;
    auto pixels = images::PixelBuffer::copy_of(std::vector<std::uint8_t>(2 * 2 * 4, 200));
    // Registered in both rounds, so the enabled flag alone decides whether the raster is used. In
    // the disabled round the file must hold no image and the list must stay empty.
    resources.add_raster({page.scene.id(), id},
                         {*images::DecodedImage::new_rgba8_srgb(2, 2, std::move(pixels)), -3, -3, 16, 16});
    auto exported = export_one(page, id, resources);
    ASSERT_TRUE(exported) << exported.error().message();
    const std::string file = as_text(exported->bytes);
    EXPECT_EQ(exported->rasterised_effects.size(), enabled ? 1U : 0U);
    EXPECT_EQ(file.find("/Subtype /Image") != std::string::npos, enabled);
    if (enabled) {
      EXPECT_EQ(exported->rasterised_effects[0].node, id);
    }
  }
}

TEST(PdfDrawing, QuadraticBecomesCubic) {
  Page page;
  domain::Subpath sub;
  sub.start = {0, 0};
  // The cubic's controls lie two thirds of the way from each end to the quadratic's control (3,
  // 3). From (0, 0) that gives (2, 2) and from (6, 0) it gives (4, 2), hence "2 2 4 2 6 0 c".
  sub.segments.push_back({domain::Segment::Quadratic{{3, 3}, {6, 0}}});
  const NodeId id = page.add(testing::path_node({sub}, {0, 0, 0, 1}));
  const std::string content = page_content(export_text(page, id));
  EXPECT_NE(content.find("0 0 m\n2 2 4 2 6 0 c\n"), std::string::npos) << content;
}

TEST(PdfExport, NonFiniteNumbersRefuseTheExport) {
  Page page;
  const NodeId top = page.add(frame_node(0, 0, 10, 10, {1, 1, 1, 1}));
  Node child = testing::path_node({testing::rect_subpath(0, 0, 10, 10)}, {0, 0, 0, 1});
  // The infinity sits in a child, because the page rectangle comes from the target's own box. The
  // bounds stay finite and the number gets as far as the content stream, where the check at the
  // end of the export must catch it.
  std::get<domain::Path>(child.data.kind).subpaths[0].segments.push_back(
      {domain::Segment::Line{{std::numeric_limits<float>::infinity(), 0}}});
  page.add_under(top, child);
  TestPdfResources resources;
  auto exported = export_one(page, top, resources);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(), "PDF export met a number that is not finite");
}

// A page holding one 100 x 100 instance of `main`, both in its document;
// the instance as the export's target.
PdfTarget instance_page(Page& page, const Page& main) {
  domain::SceneInstance instance;
  instance.scene = main.scene.id();
  instance.size = {100, 100};
  const NodeId id = page.add(testing::make_node("Instance", domain::NodeData{instance}));
  // Both scenes go into one document because the instance names its main scene by id, and the
  // exporter looks that id up in the document it is given.
  page.document = domain::Document::untitled();
  page.document.add_scene(main.scene);
  page.document.add_scene(page.scene);
  return {page.scene.id(), id};
}

TEST(PdfDrawing, SceneInstancesFitTheirMainSceneIntoTheirBox) {
  Page main;
  main.add(frame_node(0, 0, 10, 10, {1, 0, 0, 1}));
  Page page;
  const PdfTarget target = instance_page(page, main);
  TestPdfResources resources;
  auto exported = export_pdf(page.document, std::span(&target, 1), resources);
  ASSERT_TRUE(exported) << exported.error().message();
  const std::string content = page_content(as_text(exported->bytes));
  const auto clip = content.find("0 0 100 100 re\nW n\n");
  // The main scene's 10 x 10 frame fills the 100 x 100 instance at scale 10. Its rectangle is
  // still written in its own units, as "0 0 10 10 re".
  const auto fitted = content.find("10 0 0 10 0 0 cm\n");
  const auto red = content.find("1 0 0 rg\n0 0 10 10 re\nf\n");
  ASSERT_NE(clip, std::string::npos) << content;
  EXPECT_LT(fitted, red);
  // The main's content is not clipped (its shadows reach past the box);
  // the instance's own strokes are.
  EXPECT_LT(red, clip);
}

// A main whose card has a drop shadow fits the card's own box into the
// instance's, not the box grown by the shadow.
TEST(PdfDrawing, AnInstanceFitsItsMainsGeometryNotItsShadow) {
  Page main;
  Node card = frame_node(0, 0, 10, 10, {1, 0, 0, 1});
  card.effects = {domain::Effect{domain::Effect::DropShadow{{0, 2}, 4, 0, {0, 0, 0, 0.5F}, true}}};
  const NodeId card_id = main.add(card);
  Page page;
  const PdfTarget target = instance_page(page, main);
  TestPdfResources resources;
  auto pixels = images::PixelBuffer::copy_of(std::vector<std::uint8_t>(4, 255));
  // The raster is keyed by the main scene and its card, not by the page and the instance, since
  // that is where the effect belongs.
  resources.add_raster({main.scene.id(), card_id},
                       {*images::DecodedImage::new_rgba8_srgb(1, 1, std::move(pixels)), -12, -10, 34, 36});
  auto exported = export_pdf(page.document, std::span(&target, 1), resources);
  ASSERT_TRUE(exported) << exported.error().message();
  const std::string content = page_content(as_text(exported->bytes));
  // The scale is 100 / 10 = 10. Had the shadow's page outset of 2 + 4 = 6 been added on each side,
  // the box would be 22 wide and the scale about 4.5.
  EXPECT_NE(content.find("10 0 0 10 0 0 cm\n"), std::string::npos) << content;
}

TEST(PdfDrawing, BlendsPdfLacksDrawTheWholeTargetFromItsBackdropRaster) {
  Page page;
  const NodeId top = page.add(frame_node(0, 0, 20, 20, {1, 1, 1, 1}));
  Node dodge = frame_node(0, 0, 10, 10, {1, 0, 0, 1});
  dodge.blend_mode = domain::BlendMode::LinearDodge;
  page.add_under(top, dodge);
  // The need is found on the child but answered for the top frame, whose own blend mode does not
  // call for a backdrop.
  const auto need = collect_backdrops(page.done(), {page.scene.id(), top});
  ASSERT_TRUE(need);
  EXPECT_TRUE(need->needed);
  TestPdfResources resources;
  auto pixels = images::PixelBuffer::copy_of(std::vector<std::uint8_t>(4, 255));
  // Keyed by the target, not by the child with the blend mode, because the whole target is drawn
  // from this one raster.
  resources.add_raster({page.scene.id(), top},
                       {*images::DecodedImage::new_rgba8_srgb(1, 1, std::move(pixels)), 0, 0, 20, 20});
  auto exported = export_one(page, top, resources);
  ASSERT_TRUE(exported) << exported.error().message();
  const std::string file = as_text(exported->bytes);
  EXPECT_NE(file.find("/ca 1 /CA 1 /BM /Normal"), std::string::npos);
  EXPECT_EQ(page_content(file).find(" rg\n"), std::string::npos);  // nothing painted over it
}

TEST(PdfExport, PagesShareOneResourceList) {
  Page page;
  const NodeId a = page.add(frame_node(0, 0, 10, 10, {1, 0, 0, 1}));
  const NodeId b = page.add(frame_node(20, 0, 10, 10, {0, 0, 1, 1}));
  const PdfTarget targets[] = {{page.scene.id(), a}, {page.scene.id(), b}};
  TestPdfResources resources;
  auto exported = export_pdf(page.done(), targets, resources);
  ASSERT_TRUE(exported) << exported.error().message();
  ASSERT_EQ(exported->pages.size(), 2U);
  const std::string file = as_text(exported->bytes);
  // Cuts the page object from its resources onwards, leaving out the content reference, which
  // differs between pages. Called on object numbers 4 and 7, the two pages.
  auto resources_of = [&](int number) {
    const std::string page_object = object_text(file, number);
    return page_object.substr(page_object.find("/Resources"));
  };
  EXPECT_EQ(resources_of(4), resources_of(7));
  // The first frame takes object 3, its page 4 and its content 5; the second takes 6, 7 and 8. The
  // first page can list R6 only because page objects are written after both targets have been
  // drawn.
  EXPECT_NE(resources_of(4).find("/R3 3 0 R /R6 6 0 R"), std::string::npos) << resources_of(4);
}

}  // namespace
}  // namespace florn::application::pdf
