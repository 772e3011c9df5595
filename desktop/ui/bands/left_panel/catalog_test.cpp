/*
 * Checks the catalogue tabs at two levels. Some tests call library_rows and component_tiles
 * directly on a ChromeSurface with a chosen top, scroll and viewport, and read the returned ends,
 * the stops and the nodes. The others drive a whole panel through Harness: they sync a model,
 * activate a stop or send pointer events, and sync or lay out again before reading what changed.
 * Positions read through top_of are in panel coordinates, tab strip included.
 */
#include <gtest/gtest.h>

#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"
#include "ui/testing/chrome_surface.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using namespace florn::ui::left_panel;
using namespace florn::ui::left_panel::testing;
using Kind = LeftPanelTarget::Kind;

// EXPECT is used because gtest's ASSERT macros need a function returning void. A missing role is
// reported by name and gives -1, so the test goes on.
float top_of(const LeftPanel& panel, const std::string& role) {
  const auto box = panel.bounds(role);
  EXPECT_TRUE(box) << role;
  return box ? box->y : -1.0F;
}

TEST(LeftPanelCatalog, EmptyLibrariesTab) {
  Harness h(900.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.tab = 2;
  h.sync(model);
  EXPECT_EQ(top_of(h.panel, "left-panel/libraries/attached-label"), 68.0F);
  // Both lists are empty, so each ends where it starts: 92 + 26 = 118 for this label, 92 + 50 + 24
  // = 166 for the button, and 166 + 160 = 326 for the whole content.
  EXPECT_EQ(top_of(h.panel, "left-panel/libraries/available-label"), 118.0F);
  EXPECT_EQ(top_of(h.panel, "left-panel/libraries/attach"), 166.0F);
  EXPECT_EQ(top_of(h.panel, "left-panel/libraries/footer/label"), 226.0F);
  EXPECT_EQ(top_of(h.panel, "left-panel/libraries/footer/body"), 250.0F);
  EXPECT_EQ(h.panel.catalog_height, 326.0F);
  ASSERT_EQ(h.panel.stops.size(), 1U);
  EXPECT_EQ(h.panel.stops[0], (CatalogStop{"left-panel/libraries/attach", Intent::OpenAttachLibrary{}, 166.0F, 32.0F}));
  // Taller than the content: scrolling snaps back to 0.
  h.panel.pointer(PointerEvent::scroll(50.0F, 100.0F, 300.0F));
  h.sync(model);
  // Content of 326 in a panel of 900 leaves a scroll limit of 0.
  EXPECT_EQ(h.panel.catalog_scroll[1], 0.0F);
}

TEST(LeftPanelCatalog, EmptyComponentsTab) {
  Harness h(900.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.tab = 1;
  h.sync(model);
  // An empty grid ends at its start, 122, and 32 more gives 154. The message follows 24 below, and
  // the content ends 32 after that.
  EXPECT_EQ(top_of(h.panel, "left-panel/components/from-libraries"), 154.0F);
  EXPECT_EQ(top_of(h.panel, "left-panel/components/empty"), 178.0F);
  EXPECT_EQ(h.panel.catalog_height, 210.0F);
  const auto* value = payload_of<florn::domain::Text>(h.panel.scene, role_id("left-panel/components/search/value"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->content(), "Search components");
  // The placeholder is display text alone; the query in the intent stays empty.
  EXPECT_EQ(h.panel.stops[0].intent, Intent(Intent::SearchComponents{""}));
}

TEST(LeftPanelCatalog, LibraryRowsUseA64Pitch) {
  florn::ui::testing::ChromeSurface surface;
  std::vector<CatalogStop> stops;
  const std::vector<LibraryEntry> one = {{"Icons", false, LibrarySource::BuiltIn}};
  // A single row counts its own 52 with no trailing gap.
  EXPECT_EQ(library_rows(surface.builder, surface.scene.root(), one, false, stops, 0.0F, 0.0F, 500.0F), 52.0F);
  const std::vector<LibraryEntry> two = {{"A", true, LibrarySource::Attached}, {"B", false, LibrarySource::ThisFile}};
  florn::ui::testing::ChromeSurface other;
  // library_rows appends to the vector it is given, so a fresh one limits the count below to the
  // attached section.
  std::vector<CatalogStop> attached;
  EXPECT_EQ(library_rows(other.builder, other.scene.root(), two, true, attached, 0.0F, 0.0F, 500.0F), 116.0F);
  // Only the detachable library has an action.
  ASSERT_EQ(attached.size(), 1U);
  EXPECT_EQ(attached[0], (CatalogStop{"left-panel/libraries/attached/0/action", Intent::DetachLibrary{0}, 18.0F, 16.0F}));
  EXPECT_EQ(other.scene.node(role_id("left-panel/libraries/attached/1/action")), nullptr);
}

TEST(LeftPanelCatalog, TilesRecordEveryStopAndBuildOnlyWhatIsInView) {
  florn::ui::testing::ChromeSurface surface;
  IconCache cache;
  const florn::ui::testing::SquareIcons icons = panel_icons();
  std::vector<CatalogStop> stops;
  const std::vector<ComponentEntry> components = {{"A", 1, 0}, {"B", 2, 0}, {"C", 3, 0}};
  // The visible band is content y 96 to 106: only the third tile.
  const TileBottom bottom = component_tiles(surface.builder, surface.scene.root(), components, {}, 4, 0.0F, 55.0F,
                                            10.0F, stops, icons, cache);
  // Three tiles take two rows, 2 * 96 = 192, less the gap of 24 for the grid's own end.
  EXPECT_EQ(bottom.grid, 168.0F);
  EXPECT_EQ(bottom.next, 192.0F);
  ASSERT_EQ(stops.size(), 3U);
  EXPECT_EQ(stops[2], (CatalogStop{"left-panel/components/tile/6", Intent::PlaceComponent{6}, 96.0F, 72.0F}));
  EXPECT_EQ(surface.scene.node(role_id("left-panel/components/tile/4")), nullptr);
  const auto* third = surface.scene.node(role_id("left-panel/components/tile/6"));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->transform.translation.x, 16.0F);
  // The preview list is empty, so number 6 lies past its end and the tile is built without an
  // image.
  EXPECT_EQ(surface.scene.node(role_id("left-panel/components/tile/6/preview/image")), nullptr);
}

TEST(LeftPanelCatalog, ATileWithAPreviewShowsItsImageInsetInThePreviewArea) {
  florn::ui::testing::ChromeSurface surface;
  IconCache cache;
  const florn::ui::testing::SquareIcons icons = panel_icons();
  std::vector<CatalogStop> stops;
  const std::vector<ComponentEntry> components = {{"A", 0, 0}, {"B", 0, 0}};
  const florn::domain::AssetId asset = florn::domain::AssetId::from_bytes({7});
  // Slot 0 exists but is empty, a different case from a list that is too short.
  const std::vector<std::optional<ComponentPreview>> previews = {std::nullopt,
                                                                 ComponentPreview{asset, florn::domain::ImageFit::Fit}};
  (void)component_tiles(surface.builder, surface.scene.root(), components, previews, 0, 0.0F, 0.0F, 500.0F, stops,
                        icons, cache);
  // The tile without an entry keeps a plain preview area.
  ASSERT_NE(surface.scene.node(role_id("left-panel/components/tile/0/preview")), nullptr);
  EXPECT_EQ(surface.scene.node(role_id("left-panel/components/tile/0/preview/image")), nullptr);
  const auto* image = surface.scene.node(role_id("left-panel/components/tile/1/preview/image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->transform.translation.x, 4.0F);
  EXPECT_EQ(image->transform.translation.y, 4.0F);
  const auto* frame = image->data.get_if<florn::domain::Frame>();
  ASSERT_NE(frame, nullptr);
  // The preview area is 116 by 48, and 4 points off each side leave 108 by 40.
  EXPECT_EQ(frame->size.x, 108.0F);
  EXPECT_EQ(frame->size.y, 40.0F);
  ASSERT_EQ(frame->fill.size(), 1U);
  const auto* paint = std::get_if<florn::domain::Paint::Image>(&frame->fill[0].kind);
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->asset, asset);
  EXPECT_EQ(paint->fit, florn::domain::ImageFit::Fit);
  EXPECT_EQ(paint->opacity, 1.0F);
}

TEST(LeftPanelCatalog, ActivatingATileMarksOnlyThatTile) {
  Harness h(900.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.tab = 1;
  model.components = {{"Button", 2, 0}};
  model.library_components = {{"Kit", {{"Card", 0, 0}, {"Chip", 1, 0}}}};
  h.sync(model);
  // The search field comes first, then the document's tile and the kit's two. Stop 2 is therefore
  // tile 1, the kit's first: stop and component numbers are one apart.
  ASSERT_EQ(h.panel.stops.size(), 4U);
  EXPECT_EQ(h.panel.activate(LeftPanelTarget{Kind::CatalogStop, 2}, 0),
            (std::vector<Intent>{Intent::PlaceComponent{1}}));
  // Selection marks are written during a catalogue rebuild, so the panel is synced again before
  // they are read.
  h.sync(model);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/components/tile/0"))->selected, Tri::Off);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/components/tile/1"))->selected, Tri::On);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/components/tile/2"))->selected, Tri::Off);
  // A click on the library's first tile answers its global index.
  const auto tile = h.panel.bounds("left-panel/components/tile/1");
  ASSERT_TRUE(tile);
  h.panel.pointer(PointerEvent::press(tile->x + 5.0F, tile->y + 5.0F));
  // The intent is returned by the release, not by the press before it.
  EXPECT_EQ(h.panel.pointer(PointerEvent::release(tile->x + 5.0F, tile->y + 5.0F)),
            (std::vector<Intent>{Intent::PlaceComponent{1}}));
}

TEST(LeftPanelCatalog, FeedbackTargetsSkipUnbuiltItemsAndGoOn) {
  Harness h(300.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.tab = 2;
  for (std::size_t i = 0; i < 8; ++i) model.available.push_back({fmt::format("Lib {}", i), false, LibrarySource::BuiltIn});
  // Set before the sync so that the build starts from it. Eight rows end at 642, the button sits
  // at 666 and the content is 826 high, so a panel of 300 allows up to 526 and the 200 is kept.
  h.panel.catalog_scroll[1] = 200.0F;
  h.sync(model);
  // Row 0 is scrolled out of view: their stops stay, their nodes do not.
  ASSERT_EQ(h.panel.stops.size(), 9U);
  // Row 0 covers 142 to 194, above the band's start at 241. Row 1 reaches 258 and is built.
  EXPECT_EQ(h.panel.scene.node(role_id("left-panel/libraries/available/0/action")), nullptr);
  const std::vector<FeedbackTarget> targets = h.panel.feedback_targets();
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(targets.front().id, role_id("left-panel/libraries/available/1/action"));
  // Target k belongs to row k + 1, so the missing row 0 neither ends the list nor leaves a hole in
  // it.
  for (std::size_t k = 1; k < targets.size(); ++k) {
    EXPECT_EQ(targets[k].id, role_id(fmt::format("left-panel/libraries/available/{}/action", k + 1)));
  }
  // Each target has its feedback frame behind it.
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/libraries/available/2/action/feedback")), nullptr);
  // Pressing an action fills its feedback.
  const auto box = h.panel.bounds("left-panel/libraries/available/3/action");
  ASSERT_TRUE(box);
  h.panel.pointer(PointerEvent::press(box->x + 2.0F, box->y + 2.0F));
  h.panel.layout(h.measure);
  const auto* feedback =
      payload_of<florn::domain::Frame>(h.panel.scene, role_id("left-panel/libraries/available/3/action/feedback"));
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->fill.size(), 1U);
  // The intent names the library by its place in the full list, although row 0 has no node.
  EXPECT_EQ(h.panel.pointer(PointerEvent::release(box->x + 2.0F, box->y + 2.0F)),
            (std::vector<Intent>{Intent::AttachLibrary{3}}));
}

}  // namespace FLORN_UNIT
