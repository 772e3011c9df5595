// The component drag without a window: the components the left panel
// lists under its search, and the one instance edit a placement makes.

#include "editor/bands/component_drag.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/panels/bands_host.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using scene_draw::testing::SceneFixture;

// The panels at fingerprint 0 and a selection where every node has an
// entry, keeping each selection it is handed.
struct DragHost final : PanelRequestsStub, SelectionChangesStub {
  std::vector<std::vector<domain::NodeId>> selections;
  std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const override {
    return SelectionEntry{SelectionEntry::Spatial{node, {}}};
  }
  void set_selection(std::vector<domain::NodeId> nodes) override { selections.push_back(std::move(nodes)); }
};

// "Page" (open) holding one frame; "Card", a component of two frames, the
// second turned out to (200, 10); "Badge", a component of none.
domain::Document components(domain::SceneId& card) {
  SceneFixture page;
  page.add(scene_draw::testing::frame(20, 20));
  page.scene.set_name("Page");
  SceneFixture card_scene;
  card_scene.add(scene_draw::testing::frame(120, 80));
  card_scene.add(scene_draw::testing::at(scene_draw::testing::frame(30, 40), 200, 10));
  card_scene.scene.set_name("Card");
  SceneFixture badge;
  badge.scene.set_name("Badge");
  domain::Document document = domain::Document::untitled();
  (void)document.add_scene(page.scene);
  card = document.add_scene(card_scene.scene);
  (void)document.add_scene(badge.scene);
  return document;
}

class ComponentDragTest : public ::testing::Test {
 protected:
  ComponentDragTest() : fixture(components(card)) {}

  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const domain::Scene* scene : drag.listed_components()) names.push_back(scene->name());
    return names;
  }

  domain::SceneId card;
  ContextFixture fixture;
  Bands bands;
  ProtocolEditsRecorder edits;
  DragHost host;
  shell::PhysicalSize window_size{1200, 800};
  ComponentDrag drag{fixture.context, bands, host, host, edits, window_size};
};

TEST_F(ComponentDragTest, TheListFollowsTheSearchInAnyCase) {
  struct Case {
    std::string search;
    std::vector<std::string> names;
  };
  for (const Case& c : std::vector<Case>{{"", {"Page", "Card", "Badge"}},
                                         {"CAR", {"Card"}},
                                         {"a", {"Page", "Card", "Badge"}},
                                         {"dg", {"Badge"}},
                                         {"zz", {}}}) {
    ASSERT_TRUE(bands.take_host_intent(ui::Intent{ui::Intent::SearchComponents{c.search}}));
    EXPECT_EQ(listed(), c.names) << "search " << c.search;
  }
}

TEST_F(ComponentDragTest, APlacementIsOneInstanceEditSizedToTheComponentAndSelected) {
  const domain::NodeId placed = domain::NodeId::fresh();
  edits.reply = protocol::Reply{protocol::Reply::Batched{{placed}}};
  ASSERT_TRUE(drag.create_scene_instance(1, base::Vec2{5, 6}).has_value());
  ASSERT_EQ(edits.edits.size(), 1u);
  const auto* made = std::get_if<protocol::Edit::NewInstance>(&edits.edits[0].value);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->scene, card);
  // After the open scene's one child, at the point given, as large as the
  // children's extent.
  EXPECT_EQ(made->index, 1u);
  EXPECT_EQ(made->x, 5.0F);
  EXPECT_EQ(made->y, 6.0F);
  EXPECT_EQ(made->width, 230.0F);
  EXPECT_EQ(made->height, 80.0F);
  EXPECT_EQ(host.selections, (std::vector<std::vector<domain::NodeId>>{{placed}}));

  // A component without children is placed 100 × 100.
  ASSERT_TRUE(drag.create_scene_instance(2, base::Vec2{0, 0}).has_value());
  const auto* empty = std::get_if<protocol::Edit::NewInstance>(&edits.edits.back().value);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->width, 100.0F);
  EXPECT_EQ(empty->height, 100.0F);
}

TEST_F(ComponentDragTest, APlacementRefusesWithTheReasonAndSelectsNothing) {
  edits.reply = protocol::Reply::refused("cycle");
  EXPECT_EQ(drag.create_scene_instance(1, base::Vec2{0, 0}).error(), "cycle");
  EXPECT_EQ(drag.create_scene_instance(3, base::Vec2{0, 0}).error(), "no component at that tile");
  fixture.session.put_open_scene(std::nullopt);
  EXPECT_EQ(drag.create_scene_instance(1, std::nullopt).error(), "no scene is open");
  EXPECT_EQ(edits.edits.size(), 1u);
  EXPECT_TRUE(host.selections.empty());
}

TEST_F(ComponentDragTest, AStartedDragDrawsItsTileHalfOpaqueUnderThePointerUntilTheRelease) {
  BandsSource source;
  source.document = &fixture.session.document();
  source.open_scene = fixture.session.open_scene();
  source.tool = "select";
  source.width = 1200;
  source.height = 800;
  ASSERT_TRUE(bands.sync(source));
  ASSERT_TRUE(bands.take_host_intent(ui::Intent{ui::Intent::SwitchLeftPanelTab{1}}));
  (void)bands.sync(source);
  const std::string role = "left-panel/components/tile/1";
  const std::optional<ui::Rect> tile = bands.left_panel().bounds(role);
  ASSERT_TRUE(tile.has_value());
  const float top = bands.top_bar_rect().height;
  const base::Vec2 press{tile->x + 30.0F, top + tile->y + 20.0F};
  protocol::CaptureReport report;
  const auto entries = [&] {
    report = {};
    return bands.draw_recorded(report, 1.0F);
  };
  const std::size_t docked = entries().size();

  drag.start(ui::PointerEvent::press(press.x, press.y));
  ASSERT_TRUE(drag.state().has_value());
  ASSERT_TRUE(bands.component_ghost().has_value());
  // The copy: the tile's whole subtree under a new root, the tile itself
  // at the origin, unturned and half opaque, its children as they were.
  const domain::Scene& panel = bands.left_panel().scene;
  const domain::Scene& preview = bands.component_ghost()->preview;
  const domain::NodeId tile_id = ui::role_id(role);
  EXPECT_EQ(preview.name(), "Component drag");
  EXPECT_EQ(preview.subtree(preview.root()).size(), panel.subtree(tile_id).size() + 1);
  const domain::Node* copied = preview.node(tile_id);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->parent, preview.root());
  EXPECT_EQ(copied->transform, domain::Transform3::identity());
  EXPECT_EQ(copied->opacity, 0.5F);
  EXPECT_EQ(copied->children, panel.node(tile_id)->children);
  for (const domain::NodeId& child : copied->children) {
    ASSERT_NE(preview.node(child), nullptr);
    EXPECT_EQ(preview.node(child)->transform, panel.node(child)->transform);
  }

  // Nothing is drawn until the pointer has gone more than 4 points.
  struct Step {
    float dx, dy;
    bool started;
  };
  for (const Step step : {Step{4.0F, 0.0F, false}, Step{0.0F, -4.0F, false}, Step{4.01F, 0.0F, true},
                          Step{300.0F, 200.0F, true}}) {
    const base::Vec2 at{press.x + step.dx, press.y + step.dy};
    EXPECT_EQ(drag.pointer(ui::PointerEvent::move(at.x, at.y)), step.started) << step.dx << " " << step.dy;
    const std::vector<BandView> views = entries();
    if (!step.started) {
      EXPECT_EQ(views.size(), docked);
      continue;
    }
    ASSERT_EQ(views.size(), docked + 1);
    // 116 × 72 at the pointer less the grab offset: where the tile would
    // lie had it followed the pointer from the press.
    const BandView& ghost = views.back();
    EXPECT_EQ(ghost.scene, &bands.component_ghost()->preview);
    EXPECT_FLOAT_EQ(ghost.rect.min_x, at.x - 30.0F);
    EXPECT_FLOAT_EQ(ghost.rect.min_y, at.y - 20.0F);
    EXPECT_FLOAT_EQ(ghost.rect.max_x - ghost.rect.min_x, 116.0F);
    EXPECT_FLOAT_EQ(ghost.rect.max_y - ghost.rect.min_y, 72.0F);
    // The ghost is no panel: it records no region of its own.
    EXPECT_EQ(report.surfaces.size(), docked);
  }
  EXPECT_TRUE(drag.pointer(ui::PointerEvent::release(press.x + 300.0F, press.y + 200.0F)));
  EXPECT_FALSE(bands.component_ghost().has_value());
  EXPECT_EQ(entries().size(), docked);

  // A drag cancelled, or dropped with the left panel, draws nothing more.
  drag.start(ui::PointerEvent::press(press.x, press.y));
  EXPECT_TRUE(drag.pointer(ui::PointerEvent::move(press.x + 50.0F, press.y)));
  EXPECT_TRUE(drag.pointer(ui::PointerEvent::cancel()));
  EXPECT_FALSE(bands.component_ghost().has_value());
  drag.start(ui::PointerEvent::press(press.x, press.y));
  EXPECT_TRUE(drag.pointer(ui::PointerEvent::move(press.x + 50.0F, press.y)));
  bands.toggle_left_panel();
  EXPECT_FALSE(drag.pointer(ui::PointerEvent::move(press.x + 60.0F, press.y)));
  EXPECT_FALSE(drag.state().has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
