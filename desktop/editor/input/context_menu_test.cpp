// The canvas context menu without a window: where a secondary press opens
// it and for which nodes, which actions it offers, each chosen action as
// one undo step over a real session (a refusal rolling the whole action
// back), a row of another menu, and what each action asks of its roles.
// The ways across the window's areas (a layer row's press, the paste's
// copied node, the rows' primary press, an undo, the colour picker, the
// wheel, a theme change) are the window's (window_menus_test.cpp).

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/context/list_helpers.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/testing/context_menu_rig.hpp"
#include "editor/testing/context_fixture.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fx = scene_draw::testing;
namespace menu = widgets::context_menu;

// The menu over a real session on that page, in a 1280 × 800 window.
struct MenuPage : MenuNodes, ContextMenuRig {
  MenuPage() : ContextMenuRig(menu_document(*this)) {}
  // Picks the row of `action` of the menu shown, as its floating band does.
  void choose(menu::Action action) {
    ASSERT_TRUE(menu.session().has_value());
    menu.choose(menu.session()->stamp, static_cast<std::uint8_t>(action));
  }
};

TEST(ContextMenu, ASecondaryPressOnTheSelectionOpensItThereAndEmptyCanvasOpensNothing) {
  MenuPage w;
  w.selection.set_selection({w.a});
  w.right_click(650, 650);
  EXPECT_FALSE(w.menu.session().has_value()) << "empty canvas";

  w.right_click(350, 350);
  ASSERT_TRUE(w.menu.session().has_value());
  const ContextMenuSession& session = *w.menu.session();
  EXPECT_EQ(session.targets, std::vector{w.a});
  EXPECT_EQ(session.menu.surface.origin, (base::Vec2{350, 350}));
  ASSERT_TRUE(w.bands.floating_rect().has_value());
  const ui::Rect shown = *w.bands.floating_rect();
  EXPECT_EQ((base::Vec2{shown.x, shown.y}), session.menu.surface.origin) << "the rows lie where the menu model put them";
  EXPECT_EQ(shown.width, menu::menu_width);
  EXPECT_EQ(shown.height, menu::menu_height);

  // Another secondary press goes to the open menu: outside it, it closes,
  // and the panels are asked to close its floating band.
  const int closed = w.roles.floating_closed;
  w.right_click(900, 700);
  EXPECT_FALSE(w.menu.session().has_value());
  EXPECT_EQ(w.roles.floating_closed, closed + 1);
}

TEST(ContextMenu, TheActionsOnOfferFollowTheTargets) {
  MenuNodes w;
  ContextFixture parts(menu_document(w));
  const domain::Scene& scene = *parts.session.document().scene(w.scene);
  struct Case {
    const char* name;
    std::vector<domain::NodeId> targets;
    bool copy, group, ungroup;
  };
  const std::vector<Case> cases = {
      {"one frame", {w.a}, true, false, false},
      {"two siblings", {w.a, w.b}, false, true, false},
      {"different parents", {w.a, w.k}, false, false, false},
      {"one group", {w.g}, true, false, true},
      {"a group and a frame", {w.g, w.a}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const menu::Enabled enabled = context_menu_enabled(scene, c.targets, false);
    EXPECT_EQ(enabled[0], c.copy);
    EXPECT_FALSE(enabled[1]) << "nothing copied";
    EXPECT_EQ(enabled[4], c.group);
    EXPECT_EQ(enabled[5], c.ungroup);
    for (std::size_t always : {2U, 3U, 6U, 7U, 8U, 9U, 10U, 11U}) EXPECT_TRUE(enabled[always]) << always;
  }
  EXPECT_TRUE(context_menu_enabled(scene, {w.a}, true)[1]);
}

TEST(ContextMenu, AGroupAndItsChildSelectedAreOneTargetAndDeleteErasesTheGroupOnce) {
  MenuPage w;
  w.selection.set_selection({w.k, w.g});
  w.right_click(750, 350);
  ASSERT_TRUE(w.menu.session().has_value());
  EXPECT_EQ(w.menu.session()->targets, std::vector{w.g});
  const std::size_t steps = w.session().history().undo_entries().size();
  const int closed = w.roles.floating_closed;
  w.choose(menu::Action::Delete);
  EXPECT_EQ(w.node(w.g), nullptr);
  EXPECT_EQ(w.node(w.k), nullptr);
  EXPECT_NE(w.node(w.a), nullptr);
  EXPECT_EQ(w.session().history().undo_entries().size(), steps + 1) << "one undo step";
  EXPECT_FALSE(w.menu.session().has_value());
  EXPECT_EQ(w.roles.floating_closed, closed + 1) << "the panels are asked to close the floating band";
}

TEST(ContextMenu, ARefusedEditRollsTheWholeActionBackAndSkipsTheRest) {
  MenuPage w;
  renderer::testing::LogCapture log;
  // The group's erase takes its child with it, so the child's erase is
  // refused; the frame after it is never tried.
  w.menu.run(static_cast<std::uint8_t>(menu::Action::Delete), {w.a, w.k, w.g});
  EXPECT_NE(w.node(w.g), nullptr) << "the first erase is rolled back";
  EXPECT_NE(w.node(w.k), nullptr);
  EXPECT_NE(w.node(w.a), nullptr);
  EXPECT_TRUE(w.session().history().undo_entries().empty());
  EXPECT_FALSE(w.session().gesture().has_value());
  EXPECT_EQ(log.count("context menu operation refused"), 1);
}

TEST(ContextMenu, DuplicateSelectsTheCopiesAndLockAndHideSetRatherThanToggle) {
  MenuPage w;
  w.selection.set_selection({w.a, w.b});
  w.right_click(350, 350);
  w.choose(menu::Action::Duplicate);
  const std::vector<domain::NodeId> copies = w.session().selection();
  ASSERT_EQ(copies.size(), 2U);
  EXPECT_TRUE(std::ranges::none_of(copies, [&](const auto& id) { return id == w.a || id == w.b; }));
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);

  // Locked and hidden twice over: still locked, still hidden.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.menu.run(static_cast<std::uint8_t>(menu::Action::Lock), {w.a});
    w.menu.run(static_cast<std::uint8_t>(menu::Action::Hide), {w.a});
    EXPECT_TRUE(w.node(w.a)->locked);
    EXPECT_FALSE(w.node(w.a)->visible);
  }
}

// The window draws the menu's change only when its stamp moved: opening it,
// a hover and a press over it and its closing move it; a hover, a press or
// a drop with no menu shown leave it.
TEST(ContextMenu, OpeningAHoverAPressAndClosingMoveTheStampAndNoMenuLeavesIt) {
  MenuPage w;
  w.selection.set_selection({w.a});
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  const std::vector<Step> steps{
      {"a hover with no menu", [&] { w.menu.hover(360, 360); }, false},
      {"a press with no menu", [&] { w.menu.pointer(true, true, {360, 360}); }, false},
      {"a drop with no menu", [&] { w.menu.drop(); }, false},
      {"a secondary press on the selection opens it", [&] { w.menu.open({350, 350}, w.window); }, true},
      {"a hover over it", [&] { w.menu.hover(360, 360); }, true},
      {"a secondary release", [&] { w.menu.pointer(false, false, {360, 360}); }, true},
      {"it is dropped", [&] { w.menu.drop(); }, true},
      {"a hover after it went", [&] { w.menu.hover(370, 370); }, false},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = w.menu.shown_stamp();
    step.run();
    EXPECT_EQ(w.menu.shown_stamp() != before, step.moves) << step.what;
  }
}

TEST(ContextMenu, ARowOfAnotherMenuChangesNothing) {
  MenuPage w;
  w.selection.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.menu.session().has_value());
  menu::MenuContext other = w.menu.session()->stamp;
  other[0] ^= 1;
  w.menu.choose(other, 11);
  EXPECT_TRUE(w.node(w.a)->visible);
  EXPECT_TRUE(w.session().history().undo_entries().empty());
}

TEST(WithoutSelectedAncestors, KeepsOnlyTheTopmostSelectedNodes) {
  MenuNodes w;
  ContextFixture parts(menu_document(w));
  const domain::Scene& scene = *parts.session.document().scene(w.scene);
  const std::vector<domain::NodeId> ids{w.k, w.a, w.g};
  const std::set<domain::NodeId> selected(ids.begin(), ids.end());
  EXPECT_EQ(without_selected_ancestors(ids, selected, scene), (std::vector{w.a, w.g}));
  EXPECT_EQ(without_selected_ancestors(ids, {}, scene), ids);
}

TEST(ContextMenu, EachActionAsksItsHostForItsEditsInOneGestureInTheScenesOrder) {
  fx::SceneFixture fixture;
  const domain::NodeId a = fixture.add(fx::at(fx::frame(100, 100), 0, 0));
  const domain::NodeId b = fixture.add(fx::at(fx::frame(100, 100), 200, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  MenuHost host;
  ContextFixture parts(std::move(document));
  parts.session.put_open_scene(fixture.scene.id());
  Bands bands;
  CanvasContextMenu menu(parts.context, bands, host, host, host, host, host, host, host);

  const struct {
    menu::Action action;
    std::optional<std::size_t> refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {menu::Action::Front, {}, {"reorder 2"}},
      {menu::Action::Forward, {}, {"reorder 0"}},
      {menu::Action::Backward, {}, {"reorder 1"}},
      {menu::Action::Back, {}, {"reorder 3"}},
      {menu::Action::Copy, {}, {"copy"}},
      {menu::Action::Group, {}, {"begin", "group", "commit"}},
      {menu::Action::Delete, {}, {"begin", "erase", "erase", "commit"}},
      {menu::Action::Hide, {}, {"begin", "visible", "visible", "commit"}},
      {menu::Action::Delete, 0, {"begin", "erase", "abort"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    host.calls.clear();
    host.edits.clear();
    host.refuse = c.refuse;
    menu.run(static_cast<std::uint8_t>(c.action), {b, a});
    EXPECT_EQ(host.calls, c.calls);
    if (c.action == menu::Action::Copy) {
      ASSERT_EQ(host.edits.size(), 1U);
      EXPECT_EQ(host.edits[0], protocol::Edit{protocol::Edit::Copy{a}}) << "the first in the scene's order";
    }
    if (c.action == menu::Action::Delete && !c.refuse) {
      EXPECT_EQ(host.edits,
                (std::vector{protocol::Edit{protocol::Edit::Erase{a}}, protocol::Edit{protocol::Edit::Erase{b}}}));
    }
  }
  EXPECT_FALSE(menu.session().has_value()) << "running an action opens nothing";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
