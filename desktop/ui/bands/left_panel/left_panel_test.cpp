/*
 * Checks a left panel through a test harness: a LeftPanelModel goes in with sync, and the tests
 * then read hit targets, the scroll offset, node bounds or role states back. The geometry tests
 * use literal pixel positions, so a change to the header height, row pitch or tab inset shows up
 * here first. Two further tests need no harness: one derives scene rows from a real document, the
 * other places icons on a bare surface.
 */
#include "ui/bands/left_panel/left_panel.hpp"

#include <gtest/gtest.h>

#include "domain/scene/node_setters.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"
#include "ui/testing/chrome_surface.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using namespace florn::ui::left_panel;
using namespace florn::ui::left_panel::testing;
using Kind = LeftPanelTarget::Kind;

// Rows 1 and 2 are replaced so that the list holds a group with a child at depth 1 beside the
// plain row 0. The same x can then be probed on a leaf and on a group.
TEST(LeftPanelHitTest, EdgesTabsAndRowParts) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(2, 3);
  model.rows[1] = layer(1, 0, LayerKind::Group, true, true);
  model.rows[2] = layer(2, 1);
  h.sync(model);

  // Edges count as outside: y = 400 is the harness height itself, one step past the last row of
  // pixels.
  EXPECT_EQ(h.panel.target_at(280.0F, 100.0F), std::nullopt);
  EXPECT_EQ(h.panel.target_at(100.0F, 400.0F), std::nullopt);
  EXPECT_EQ(h.panel.target_at(20.0F, 10.0F), (LeftPanelTarget{Kind::Tab, 0}));
  EXPECT_EQ(h.panel.target_at(200.0F, 10.0F), (LeftPanelTarget{Kind::Tab, 2}));

  const float row0 = h.row_y(0) + 10.0F;
  const float row1 = h.row_y(1) + 10.0F;
  // The eye wins over its row; a leaf's disclosure area is the row itself.
  EXPECT_EQ(h.panel.target_at(250.0F, row0), (LeftPanelTarget{Kind::Eye, 0}));
  EXPECT_EQ(h.panel.target_at(20.0F, row0), (LeftPanelTarget{Kind::Row, 0}));
  EXPECT_EQ(h.panel.target_at(20.0F, row1), (LeftPanelTarget{Kind::Disclosure, 1}));
  EXPECT_EQ(h.panel.target_at(120.0F, row1), (LeftPanelTarget{Kind::Row, 1}));
  // Scene rows under the header.
  EXPECT_EQ(h.panel.target_at(100.0F, 41.0F + 31.0F + 30.0F + 5.0F), (LeftPanelTarget{Kind::Scene, 1}));
  // The disabled add button is no target.
  EXPECT_EQ(h.panel.target_at(250.0F, 41.0F + 10.0F), std::nullopt);
}

// Covers both directions of reveal_focus: back to a row above the viewport, and forward to one
// below it.
TEST(LeftPanelHitTest, FocusKeepsItsRowInView) {
  {
    Harness h(400.0F);
    h.sync(flat_model(1, 30));
    h.panel.scroll = 100.0F;
    h.panel.focus = LeftPanelTarget{Kind::Scene, 0};
    h.panel.reveal_focus();
    // The scene header takes 31 points of content, so scene 0 starts at 31. Scrolling back from
    // 100 to 31 puts its top exactly at the top of the viewport.
    EXPECT_EQ(h.panel.scroll, 31.0F);
  }
  {
    Harness h(200.0F);
    h.sync(flat_model(10, 20));
    // sync must leave the offset at 0, or the 500 expected below would not come from reveal_focus
    // alone.
    EXPECT_EQ(h.panel.scroll, 0.0F);
    h.panel.focus = LeftPanelTarget{Kind::Row, h.panel.visible_rows[10]};
    h.panel.reveal_focus();
    EXPECT_EQ(h.panel.scroll, 500.0F);
  }
}

TEST(LeftPanelHitTest, TabStripMarksOnlyTheActiveTab) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 1);
  h.sync(model);
  const auto mark = h.panel.bounds("left-panel/tabs/active-mark");
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->x, 16.0F);
  EXPECT_EQ(mark->y, 38.0F);
  // "Layers" is 6 characters of 13-point text: centred in the tab.
  const auto label = h.panel.bounds("left-panel/tabs/tab/0/label");
  ASSERT_TRUE(label);
  // Six glyphs at 6.5 points, half the font size, are 39 wide; half of what is left of the tab
  // goes before the label.
  EXPECT_FLOAT_EQ(label->x, 16.0F + (kTabWidth - 6 * 6.5F) * 0.5F);
  model.tab = 2;
  h.sync(model);
  const auto moved = h.panel.bounds("left-panel/tabs/active-mark");
  ASSERT_TRUE(moved);
  EXPECT_FLOAT_EQ(moved->x, 16.0F + 2.0F * kTabWidth);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/tabs/tab/2"))->active, Tri::On);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/tabs/tab/0"))->active, Tri::Off);
}

// The copy sits between the two listed scenes, so a row index counted after skipping would give 1
// for "Space" instead of its document position 2.
TEST(LeftPanelSceneRows, SkipScenesThatReferToAMainSceneAndKeepIndices) {
  using namespace florn::domain;
  Document document = Document::untitled();
  const SceneCamera camera = new_chrome_scene("Camera", 8).camera();
  const SceneId first = document.add_scene(Scene::new_with_root("Main", camera));
  Scene copy = Scene::new_with_root("Copy", camera);
  // The "main" entry holds the id of the first scene, and this reference is what keeps the copy
  // out of the rows.
  ASSERT_TRUE(set_source(copy, copy.root(), {{"ref", "library"}, {"main", fmt::format("{}", first)}}));
  document.add_scene(std::move(copy));
  const Scene shape = new_chrome_scene("Shape", 9);
  const SceneId third = document.add_scene(Scene(SceneId::from_uuid(role_id("test/scene").uuid()), "Space",
                                                 SceneKind::ThreeD, shape.camera(), shape.prototype_device(),
                                                 shape.root(), shape.nodes()));

  const std::vector<SceneRow> rows = document_scene_rows(document, third);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0], (SceneRow{"Main", 0, false, false}));
  EXPECT_EQ(rows[1], (SceneRow{"Space", 2, true, true}));
  // With no active scene id, no row may be marked active.
  for (const SceneRow& row : document_scene_rows(document, std::nullopt)) EXPECT_FALSE(row.active);
}

// A square icon is asked to fill 24 by 6, so width and height must scale independently instead of
// keeping the aspect ratio.
TEST(LeftPanelIcons, StretchIntoTheirBox) {
  florn::ui::testing::ChromeSurface surface;
  IconCache cache;
  const florn::ui::testing::SquareIcons icons;
  const auto id = place_icon(surface.builder, surface.scene.root(), "i", "square", 3.0F, 4.0F, 24.0F, 6.0F, true,
                             icons, cache);
  ASSERT_TRUE(id);
  const auto* path = payload_of<florn::domain::Path>(surface.scene, *id);
  ASSERT_NE(path, nullptr);
  const auto box = path->local_bounds();
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(box->max_x - box->min_x, 24.0F);
  EXPECT_FLOAT_EQ(box->max_y - box->min_y, 6.0F);
  EXPECT_EQ(surface.roles.get(*id)->name, "square");
  // An icon name the source does not know yields no node id, which callers have to handle.
  EXPECT_EQ(place_icon(surface.builder, surface.scene.root(), "j", "nothing", 0, 0, 1, 1, true, icons, cache),
            std::nullopt);
}

}  // namespace FLORN_UNIT
