#include <gtest/gtest.h>

#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using namespace florn::ui::left_panel;
using namespace florn::ui::left_panel::testing;
using Kind = LeftPanelTarget::Kind;

const florn::domain::Frame* frame_at(const LeftPanel& panel, const std::string& role) {
  return payload_of<florn::domain::Frame>(panel.scene, role_id(role));
}

TEST(LeftPanelContent, NoRowsClampsTheScroll) {
  Harness h(60.0F);
  const LeftPanelModel model = flat_model(2, 0);
  h.panel.scroll = 1000.0F;
  h.sync(model);
  // top 111 + 36 − viewport 19.
  EXPECT_EQ(h.panel.scroll, 128.0F);
  EXPECT_TRUE(h.panel.built_rows.empty());
  EXPECT_FALSE(h.panel.rebuild(model, h.icons));
}

TEST(LeftPanelContent, SelectingADeepRowRevealsItOnce) {
  Harness h(300.0F);
  LeftPanelModel model = flat_model(1, 30);
  model.rows.push_back(layer(30, 0, LayerKind::Group, true, false));
  model.rows.push_back(layer(31, 1, LayerKind::Group, true, false));
  model.rows.push_back(layer(32, 2));
  model.rows.push_back(layer(33, 0));
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows.size(), 32U);
  EXPECT_EQ(h.panel.scroll, 0.0F);

  model.rows[32].selected = true;
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows.size(), 34U);
  EXPECT_TRUE(h.panel.expanded.at(30));
  EXPECT_TRUE(h.panel.expanded.at(31));
  const float z = 81.0F + 28.0F * 32.0F;
  EXPECT_EQ(h.panel.scroll, z + 28.0F - h.panel.viewport());
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/row/32")), nullptr);

  // The person scrolls away; the same selection again does not pull back.
  h.panel.pointer(PointerEvent::scroll(-10000.0F, 100.0F, 100.0F));
  h.sync(model);
  EXPECT_EQ(h.panel.scroll, 0.0F);
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{32}));
}

TEST(LeftPanelContent, DisclosuresOfLeavesAndParents) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.rows = {layer(0, 0, LayerKind::Group, true, true), layer(1, 1), layer(2, 0, LayerKind::Frame, true, false),
                layer(3, 1)};
  model.rows[3].kind = LayerKind::SceneInstance;
  model.rows[3].mask = true;
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 1, 2}));
  const RoleEntry* leaf = h.panel.roles.get(role_id("left-panel/row/1/disclosure"));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->kind, RoleKind::FieldPart);
  EXPECT_EQ(leaf->open, Tri::Unset);
  EXPECT_EQ(h.panel.scene.node(role_id("left-panel/row/1/chevron")), nullptr);
  const RoleEntry* parent = h.panel.roles.get(role_id("left-panel/row/0/disclosure"));
  EXPECT_EQ(parent->kind, RoleKind::Disclosure);
  EXPECT_EQ(parent->open, Tri::On);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/2/chevron"))->name, "chevron-right");

  // Opening row 2 shows its masked scene instance with the crop icon.
  const std::vector<Intent> opened = h.panel.activate(LeftPanelTarget{Kind::Disclosure, 2}, 0);
  EXPECT_EQ(opened, (std::vector<Intent>{Intent::ExpandLayer{7, test_node(2), true}}));
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows.size(), 4U);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/3/icon"))->name, "crop");
  // Collapsing row 0 hides row 1 only.
  h.panel.activate(LeftPanelTarget{Kind::Disclosure, 0}, 0);
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2, 3}));
}

// An edit that adds or removes rows before a closed row (a drawing on top,
// its undo) keeps that row closed and every other row as it was: what the
// person chose stays with the layer, not with the place in the list.
TEST(LeftPanelContent, AClosedRowStaysClosedWhileRowsComeAndGoBeforeIt) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.rows = {layer(0, 0, LayerKind::Frame, true, true), layer(1, 1), layer(2, 0, LayerKind::Frame, true, true),
                layer(3, 1)};
  h.sync(model);
  h.panel.activate(LeftPanelTarget{Kind::Disclosure, 0}, 0);
  h.sync(model);
  ASSERT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2, 3}));

  // A new layer on top, selected: the frame is row 1 now and stays closed.
  LeftPanelModel drawn = model;
  drawn.rows.insert(drawn.rows.begin(), layer(9, 0));
  drawn.rows.front().selected = true;
  h.sync(drawn);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/1/chevron"))->name, "chevron-right");
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/3/chevron"))->name, "chevron-down");
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{0}));

  // Taken back: the frame is row 0 again, still closed.
  h.sync(model);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_TRUE(h.panel.selected_rows.empty());

  // The second frame's child selected (revealed, it is open), then a row
  // removed before it: the same node stays selected on its new row and the
  // first frame stays closed.
  model.rows[3].selected = true;
  h.sync(model);
  LeftPanelModel removed = model;
  removed.rows.erase(removed.rows.begin() + 1);
  removed.rows[0].has_children = false;
  h.sync(removed);
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{2}));
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 1, 2}));
  removed.rows[0].has_children = true;
  removed.rows.insert(removed.rows.begin() + 1, layer(1, 1));
  h.sync(removed);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{3}));

  // The first frame's child selected opens it; closed again by the
  // person, it stays closed when a row comes on top while the same child
  // stays selected: that selection was revealed already.
  removed.rows[3].selected = false;
  removed.rows[1].selected = true;
  h.sync(removed);
  ASSERT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 1, 2, 3}));
  h.panel.activate(LeftPanelTarget{Kind::Disclosure, 0}, 0);
  h.sync(removed);
  ASSERT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2, 3}));
  removed.rows.insert(removed.rows.begin(), layer(10, 0));
  h.sync(removed);
  EXPECT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{2}));
}

TEST(LeftPanelContent, LockShowsOnHoveredFocusedOrLockedRows) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 3);
  model.rows[2].locked = true;
  h.sync(model);
  EXPECT_EQ(h.panel.scene.node(role_id("left-panel/row/0/lock")), nullptr);
  EXPECT_EQ(frame_at(h.panel, "left-panel/row/0/name")->size.x, 232.0F - 42.0F);
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/row/2/lock")), nullptr);
  EXPECT_EQ(frame_at(h.panel, "left-panel/row/2/name")->size.x, 208.0F - 42.0F);

  h.panel.pointer(PointerEvent::move(100.0F, h.row_y(0) + 5.0F));
  h.sync(model);
  EXPECT_EQ(h.panel.hovered_row, 0U);
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/row/0/lock")), nullptr);
  EXPECT_EQ(frame_at(h.panel, "left-panel/row/0/name")->size.x, 208.0F - 42.0F);

  h.panel.focus = LeftPanelTarget{Kind::Eye, 1};
  h.panel.needs_rebuild = true;
  h.sync(model);
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/row/1/lock")), nullptr);
}

TEST(LeftPanelContent, ViewChangesEndGesturesAndNewScenesDropOverrides) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.rows = {layer(0, 0, LayerKind::Group, true, true), layer(1, 1), layer(2, 0)};
  h.sync(model);
  h.panel.activate(LeftPanelTarget{Kind::Disclosure, 0}, 0);
  h.panel.begin_rename(2);
  h.sync(model);
  ASSERT_TRUE(h.panel.rename);

  LeftPanelModel other = model;
  other.scene_key = 8;
  h.sync(other);
  EXPECT_EQ(h.panel.pending_intents, (std::vector<Intent>{Intent::AbortGesture{}}));
  EXPECT_TRUE(h.panel.expanded.empty());
  EXPECT_FALSE(h.panel.rename);
  // Queued intents come first in the next answer.
  EXPECT_EQ(h.panel.pointer(PointerEvent::move(1.0F, 1.0F)), (std::vector<Intent>{Intent::AbortGesture{}}));

  h.panel.activate(LeftPanelTarget{Kind::Disclosure, 0}, 0);
  h.sync(other);
  ASSERT_EQ(h.panel.visible_rows, (std::vector<std::size_t>{0, 2}));
  const float y = h.row_y(1) + 5.0F;
  h.panel.pointer(PointerEvent::press(100.0F, y));
  h.panel.pointer(PointerEvent::move(100.0F, y + 4.0F));
  ASSERT_TRUE(h.panel.drag);
  other.tab = 1;
  h.sync(other);
  EXPECT_EQ(h.panel.pending_intents, (std::vector<Intent>{Intent::AbortGesture{}}));
  EXPECT_FALSE(h.panel.drag);
  EXPECT_EQ(h.panel.expanded.at(0), false);
}

TEST(LeftPanelContent, RenameFieldOnlyOverABuiltRow) {
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.rows = {layer(0, 0, LayerKind::Group, true, false), layer(1, 1)};
  h.sync(model);
  // Row 1 is hidden under its collapsed parent: no field, no fault.
  h.panel.begin_rename(1);
  h.sync(model);
  EXPECT_EQ(h.panel.scene.node(role_id("left-panel/row/1/rename")), nullptr);
  h.panel.key(KeyEvent::named(KeyName::Escape));
  h.panel.begin_rename(0);
  h.sync(model);
  const auto* value = payload_of<florn::domain::Text>(h.panel.scene, role_id("left-panel/row/0/rename/value"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->content(), "Layer 0");
  EXPECT_FALSE(h.panel.scene.node(role_id("left-panel/row/0/name/value"))->visible);
  // The whole name is selected and shown so.
  EXPECT_TRUE(h.panel.scene.node(role_id("left-panel/row/0/rename/selection"))->visible);
  EXPECT_EQ(frame_at(h.panel, "left-panel/row/0/rename/selection")->size.x, 7 * 6.25F);
  EXPECT_EQ(h.panel.key(KeyEvent::named(KeyName::Escape)), (std::vector<Intent>{Intent::AbortGesture{}}));
}

TEST(LeftPanelContent, HugeNamesAreCutToWhatTheirBoxShows) {
  // A document may hold a name of megabytes: the row's and the scene row's
  // text keep its two ends, as much of each as could fill the box, so what
  // is measured and drawn is bounded by the box. The row still names the
  // layer whole, and a rename starts from the whole name.
  Harness h(400.0F);
  LeftPanelModel model = flat_model(1, 2);
  const std::string huge = "Start " + std::string(4 << 20, 'n') + " end";
  model.rows[0].name = huge;
  model.scenes[0].name = huge;
  h.sync(model);
  struct Case {
    const char* role;
    float box;  // points, at the role's font size
    float size;
  };
  for (const Case& c : {Case{"left-panel/row/0/name/value", 232.0F - 42.0F, 12.0F},
                        Case{"left-panel/scene/0/name", 280.0F - 38.0F, 13.0F}}) {
    SCOPED_TRACE(c.role);
    const auto* text = payload_of<florn::domain::Text>(h.panel.scene, role_id(c.role));
    ASSERT_NE(text, nullptr);
    const std::string shown = text->content();
    EXPECT_LE(shown.size(), 2 * static_cast<std::size_t>(c.box / (c.size * 0.05F) + 2.0F));
    EXPECT_TRUE(shown.starts_with("Start n"));
    EXPECT_TRUE(shown.ends_with("n end"));
    EXPECT_GT(florn::ui::testing::FixedAdvanceMeasure::width_of(*text), 4.0F * c.box) << "still overflows its box";
  }
  EXPECT_EQ(payload_of<florn::domain::Text>(h.panel.scene, role_id("left-panel/row/1/name/value"))->content(),
            "Layer 1");
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/0"))->name, huge);
  h.panel.begin_rename(0);
  h.sync(model);
  EXPECT_EQ(payload_of<florn::domain::Text>(h.panel.scene, role_id("left-panel/row/0/rename/value"))->content(), huge);
}

}  // namespace FLORN_UNIT
