/*
 * Drives the left panel with pointer and key events and checks the intents it returns together
 * with the state it keeps. A harness owns the panel, and syncing it with a model rebuilds and lays
 * out the panel as a host would between events. Tests that depend on what an earlier event changed
 * on screen must sync first, because hits are tested against the built panel. Models use scene key
 * 7 and numbered test nodes, which is how expected intents name their scene and layer.
 */
#include <gtest/gtest.h>

#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using namespace florn::ui::left_panel;
using namespace florn::ui::left_panel::testing;
using Kind = LeftPanelTarget::Kind;

// Gathers the intents of both halves, since a press can commit a rename before the release
// activates the target. The sync in between lets the release meet the panel as the press left it;
// the modifiers matter on release.
std::vector<Intent> click(Harness& h, const LeftPanelModel& model, float x, float y, Modifiers modifiers = {}) {
  std::vector<Intent> out = h.panel.pointer(PointerEvent::press(x, y));
  h.sync(model);
  for (Intent& intent : h.panel.pointer(PointerEvent::release(x, y, modifiers))) out.push_back(std::move(intent));
  h.sync(model);
  return out;
}

// Rows: 0 frame { 1 text, 2 group { 3 text } }, 4 text.
LeftPanelModel tree_model() {
  // Depths are 0, 1, 1, 2, 0, which gives a nested container, a last child followed by a shallower
  // row, and a last row at the root.
  LeftPanelModel model = flat_model(1, 0);
  model.rows = {layer(0, 0, LayerKind::Frame, true), layer(1, 1), layer(2, 1, LayerKind::Group, true), layer(3, 2),
                layer(4, 0)};
  return model;
}

TEST(LeftPanelPointer, AClickIsAPressAndReleaseOnOneTarget) {
  Harness h(600.0F);
  const LeftPanelModel model = flat_model(1, 6);
  h.sync(model);
  const float y = h.row_y(3) + 10.0F;
  // Press on the eye, release on the lock (shown once the row is focused).
  EXPECT_TRUE(h.panel.pointer(PointerEvent::press(250.0F, y)).empty());
  // Without this sync the lock would not be there to hit, and the release would miss for the wrong
  // reason.
  h.sync(model);
  ASSERT_EQ(h.panel.target_at(230.0F, y), (LeftPanelTarget{Kind::Lock, 3}));
  EXPECT_TRUE(h.panel.pointer(PointerEvent::release(230.0F, y)).empty());

  const std::vector<Intent> intents = click(h, model, 100.0F, y);
  ASSERT_EQ(intents.size(), 1U);
  EXPECT_EQ(intents[0], Intent(Intent::SelectLayer{7, test_node(3), 0}));
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{3}));

  const std::vector<Intent> eye = click(h, model, 250.0F, y);
  ASSERT_EQ(eye.size(), 1U);
  // The layer is visible by default, so the eye asks for the opposite, false.
  EXPECT_EQ(eye[0], Intent(Intent::SetLayerVisible{7, test_node(3), false}));
}

TEST(LeftPanelPointer, ShiftAndCommandShiftExtendFromTheAnchor) {
  Harness h(600.0F);
  const LeftPanelModel model = flat_model(1, 10);
  h.sync(model);
  // A plain click puts the anchor on row 2; both shift-clicks below measure from it.
  click(h, model, 100.0F, h.row_y(2) + 5.0F);
  click(h, model, 100.0F, h.row_y(5) + 5.0F, Modifiers{.shift = true});
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{2, 3, 4, 5}));
  click(h, model, 100.0F, h.row_y(8) + 5.0F, Modifiers{.shift = true, .command = true});
  // The added range 2 to 8 overlaps 2 to 5, and each row still appears once.
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(h.panel.anchor, 2U);
  // Command-click on a selected row removes it and moves the anchor there.
  click(h, model, 100.0F, h.row_y(4) + 5.0F, Modifiers{.command = true});
  EXPECT_EQ(h.panel.selected_rows, (std::vector<std::size_t>{2, 3, 5, 6, 7, 8}));
  EXPECT_EQ(h.panel.anchor, 4U);
}

TEST(LeftPanelPointer, AnyMovementOfAPressedRowStartsADrag) {
  Harness h(600.0F);
  const LeftPanelModel model = flat_model(1, 4);
  h.sync(model);
  const float y = h.row_y(1) + 5.0F;
  h.panel.pointer(PointerEvent::press(100.0F, y));
  // A move to the very point of the press is no movement, so nothing starts.
  EXPECT_TRUE(h.panel.pointer(PointerEvent::move(100.0F, y)).empty());
  EXPECT_FALSE(h.panel.drag);
  // A tenth of a unit is enough, as the positions are compared for inequality.
  const std::vector<Intent> started = h.panel.pointer(PointerEvent::move(100.1F, y));
  ASSERT_EQ(started.size(), 1U);
  EXPECT_EQ(started[0], Intent(Intent::BeginGesture{}));
  h.sync(model);
  EXPECT_EQ(h.panel.roles.get(role_id("left-panel/row/1"))->dimmed, true);
  // Escape ends it without touching the selection.
  const std::vector<Intent> ended = h.panel.key(KeyEvent::named(KeyName::Escape));
  EXPECT_EQ(ended, (std::vector<Intent>{Intent::AbortGesture{}}));
  // Rows are selected on release, and Escape has dropped the press, so the selection stays empty.
  EXPECT_TRUE(h.panel.selected_rows.empty());
}

TEST(LeftPanelPointer, APressOnARowThatARebuildRemovedStartsNoDrag) {
  Harness h(600.0F);
  h.sync(flat_model(1, 6));
  const float y = h.row_y(5) + 5.0F;
  h.panel.pointer(PointerEvent::press(100.0F, y));
  // The press holds row index 5 while two rows remain, so the move must stop at the bounds check
  // before it reads a row or begins a gesture.
  h.sync(flat_model(1, 2));
  EXPECT_TRUE(h.panel.pointer(PointerEvent::move(100.0F, y + 3.0F)).empty());
  EXPECT_FALSE(h.panel.drag);
}

TEST(LeftPanelPointer, DropPositions) {
  Harness h(600.0F);
  const LeftPanelModel model = tree_model();
  h.sync(model);
  // Expected marks are relative to this value, with rows 28 apart, so top + 56 is the top of the
  // third row.
  const float top = h.panel.first_row_top();
  struct Case {
    const char* name;
    std::size_t position;
    float fraction;
    DropTarget expected;
  };
  using P = DropTarget::Placement;
  const std::vector<Case> cases = {
      {"middle of a frame drops inside", 0, 0.5F, {P::Append, {}, true, test_node(0), 0, top, true}},
      {"upper half of a text goes before it", 1, 0.3F, {P::Before, test_node(1), true, test_node(0), 1, top + 28, false}},
      {"lower half of a text goes before its next sibling", 1, 0.7F,
       {P::Before, test_node(2), true, test_node(0), 1, top + 56 - 1, false}},
      {"middle of a group drops inside", 2, 0.5F, {P::Append, {}, true, test_node(2), 1, top + 56, true}},
      {"lower half of a group's last child appends to the group", 3, 0.9F,
       {P::Append, {}, true, test_node(2), 2, top + 112 - 1, false}},
      {"below the last row appends to the root", 7, 0.1F, {P::Append, {}, false, {}, 0, top + 140, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turns a visible position and a fraction of the row into a panel y. Position 7 lies past the
    // five rows and so tests the end of the list.
    const float y = h.row_y(c.position) + c.fraction * kRowPitch;
    EXPECT_EQ(h.panel.drop_target_at(100.0F, y), c.expected);
  }
}

TEST(LeftPanelPointer, DraggingASelectedRowOverTheSelectionDropsNowhere) {
  Harness h(600.0F);
  LeftPanelModel model = tree_model();
  // The selection comes in through the model, so the drag starts on a row that is already selected
  // along with its neighbour.
  model.rows[1].selected = true;
  model.rows[2].selected = true;
  h.sync(model);
  const float from = h.row_y(1) + 5.0F;
  h.panel.pointer(PointerEvent::press(100.0F, from));
  h.panel.pointer(PointerEvent::move(100.0F, from + 1.0F));
  ASSERT_TRUE(h.panel.drag);
  // Row 3 lies inside selected row 2.
  const float over = h.row_y(3) + 5.0F;
  h.panel.pointer(PointerEvent::move(100.0F, over));
  h.sync(model);
  EXPECT_FALSE(h.panel.drop);
  EXPECT_EQ(h.panel.scene.node(role_id("left-panel/drop-indicator")), nullptr);
  // Releasing where no drop is possible aborts the gesture instead of moving anything.
  EXPECT_EQ(h.panel.pointer(PointerEvent::release(100.0F, over)), (std::vector<Intent>{Intent::AbortGesture{}}));
  h.sync(model);

  // A drop that lands moves the row and commits the gesture.
  h.panel.pointer(PointerEvent::press(100.0F, from));
  h.panel.pointer(PointerEvent::move(100.0F, from + 1.0F));
  // 20 of 28 is the lower half of the last row. No row follows it, so the layer is appended at the
  // root.
  const float below = h.row_y(4) + 20.0F;
  h.panel.pointer(PointerEvent::move(100.0F, below));
  h.sync(model);
  EXPECT_NE(h.panel.scene.node(role_id("left-panel/drop-indicator")), nullptr);
  const std::vector<Intent> moved = h.panel.pointer(PointerEvent::release(100.0F, below));
  ASSERT_EQ(moved.size(), 2U);
  // The intent names the dragged row's node alone, though two rows are selected.
  EXPECT_EQ(moved[0], Intent(Intent::MoveLayer{0, {}, false, {}, 7, test_node(1)}));
  EXPECT_EQ(moved[1], Intent(Intent::CommitGesture{}));
}

TEST(LeftPanelPointer, ClickingAnotherRowWhileRenamingCommitsFirst) {
  Harness h(600.0F);
  const LeftPanelModel model = flat_model(1, 4);
  h.sync(model);
  // Setting the focus directly avoids a click, which would also select the row.
  h.panel.focus = LeftPanelTarget{Kind::Row, 1};
  h.panel.key(KeyEvent::named(KeyName::Enter));
  ASSERT_TRUE(h.panel.rename);
  h.sync(model);
  ASSERT_NE(h.panel.scene.node(role_id("left-panel/row/1/rename")), nullptr);
  // The whole name is selected: typing replaces it.
  h.panel.key(KeyEvent::typed("Title"));
  h.sync(model);
  // The same row's eye keeps the rename going.
  EXPECT_TRUE(click(h, model, 250.0F, h.row_y(1) + 10.0F).size() == 1U);
  // The eye belongs to the renamed row, so its press does not commit.
  EXPECT_TRUE(h.panel.rename);
  const std::vector<Intent> intents = click(h, model, 100.0F, h.row_y(2) + 10.0F);
  ASSERT_EQ(intents.size(), 2U);
  // The press sends the rename and the release sends the selection, hence this order.
  EXPECT_EQ(intents[0], Intent(Intent::RenameLayer{"Title", 7, test_node(1)}));
  EXPECT_EQ(intents[1], Intent(Intent::SelectLayer{7, test_node(2), 0}));
  EXPECT_FALSE(h.panel.rename);
}

TEST(LeftPanelKeys, TabWalksStopsAndArrowsSelect) {
  Harness h(600.0F);
  const LeftPanelModel model = flat_model(1, 3);
  h.sync(model);
  EXPECT_TRUE(h.panel.key(KeyEvent::named(KeyName::Tab)).empty());
  // With no focus yet, Tab enters at the first stop, the scene.
  EXPECT_EQ(h.panel.focus, (LeftPanelTarget{Kind::Scene, 0}));
  EXPECT_TRUE(h.panel.at_tab_boundary(true));
  // From a scene row, ArrowDown selects the row at visible position 1.
  const std::vector<Intent> down = h.panel.key(KeyEvent::named(KeyName::ArrowDown));
  EXPECT_EQ(down, (std::vector<Intent>{Intent::SelectLayer{7, test_node(1), 0}}));
  h.panel.key(KeyEvent::named(KeyName::Tab, Modifiers{.shift = true}));
  // Going back from row 1 reaches row 0 itself, because the eye and lock of an unfocused row are
  // not stops.
  EXPECT_EQ(h.panel.focus, (LeftPanelTarget{Kind::Row, 0}));
  h.panel.focus = LeftPanelTarget{Kind::Tab, 2};
  EXPECT_TRUE(h.panel.at_tab_boundary(false));
  h.panel.key(KeyEvent::named(KeyName::Tab));
  // The third tab is the last stop, so walking on wraps round to the scene.
  EXPECT_EQ(h.panel.focus, (LeftPanelTarget{Kind::Scene, 0}));
}

TEST(LeftPanelKeys, SearchFieldSendsTheWholeTextAfterEveryKey) {
  Harness h(600.0F);
  LeftPanelModel model = flat_model(1, 0);
  model.tab = 1;
  model.search = "bu";
  h.sync(model);
  ASSERT_FALSE(h.panel.stops.empty());
  // Stop 0 is the search field; activating it loads "bu" into the session and reports nothing.
  EXPECT_TRUE(h.panel.activate(LeftPanelTarget{Kind::CatalogStop, 0}, 0).empty());
  EXPECT_TRUE(h.panel.search_focused);
  h.sync(model);
  // Moves the caret to the end of the loaded text, so the next letter is added and gives "but"
  // instead of replacing what was there.
  h.panel.key(KeyEvent::named(KeyName::ArrowRight));
  EXPECT_EQ(h.panel.key(KeyEvent::typed("t")), (std::vector<Intent>{Intent::SearchComponents{"but"}}));
  h.sync(model);
  EXPECT_TRUE(h.panel.scene.node(role_id("left-panel/components/search/caret"))->visible);
  // Enter sends nothing more, since the last key already reported the full text; it just leaves
  // the field.
  EXPECT_TRUE(h.panel.key(KeyEvent::named(KeyName::Enter)).empty());
  EXPECT_FALSE(h.panel.search_focused);
}

}  // namespace FLORN_UNIT
