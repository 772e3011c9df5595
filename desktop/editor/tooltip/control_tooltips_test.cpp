// The control tooltips without a window: the control under the pointer,
// its tooltip after the pointer rests, hidden when the pointer moves off,
// and none while the pointer is held elsewhere.

#include "editor/tooltip/control_tooltips.hpp"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "editor/panels/bands_host.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/playback_stubs.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

struct TooltipHost final : ControlTooltipHost {
  base::Vec2 cursor;
  bool busy = false;
  base::Vec2 pointer_pixel() const override { return cursor; }
  bool canvas_busy() const override { return busy; }
};

// The panels of a 1200 × 800 window over the untitled document at scale 1,
// the pointer resting on the top bar's Move tool.
class ControlTooltipsTest : public ::testing::Test {
 protected:
  ControlTooltipsTest() {
    BandsSource source;
    source.document = &fixture.session.document();
    source.open_scene = fixture.session.open_scene();
    source.tool = "select";
    source.width = 1200;
    source.height = 800;
    bands.sync(source);
    move = bands.top_bar().bounds(ui::role_id("top-bar/tool-select")).value_or(ui::Rect{});
    host.cursor = {move.x + move.width / 2, move.y + move.height / 2};
  }

  ContextFixture fixture;
  Screens screens;
  Playback playback;
  Bands bands;
  shell::PhysicalSize window_size{1200, 800};
  ui::Palette palette = ui::Palette::light();
  TooltipHost host;
  ui::Rect move;
  ControlTooltips tooltips{fixture.context, screens, playback, bands, window_size, palette, host};
};

TEST_F(ControlTooltipsTest, ShowsAfterThePointerRestsAndHidesWhenItMovesOff) {
  ASSERT_GT(move.width, 0.0F);
  tooltips.update(1000, true);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_EQ(tooltips.due_ms(), 1500u);
  EXPECT_TRUE(tooltips.overlay().empty());

  tooltips.update(1499, false);
  EXPECT_FALSE(tooltips.state().showing());
  const int before = fixture.redraws.count;
  tooltips.update(1500, false);
  ASSERT_TRUE(tooltips.state().showing());
  EXPECT_GT(fixture.redraws.count, before);
  EXPECT_EQ(tooltips.due_ms(), std::nullopt);
  // The tool's name with its shortcut's legend.
  EXPECT_EQ(tooltips.state().target()->text, "Move");
  EXPECT_EQ(tooltips.state().target()->detail, std::optional<std::string>("V"));
  EXPECT_FALSE(tooltips.overlay().empty());

  // Onto the canvas: the tooltip hides and the window is drawn again.
  host.cursor = {600, 400};
  const int shown = fixture.redraws.count;
  tooltips.update(1600, true);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_GT(fixture.redraws.count, shown);
  EXPECT_TRUE(tooltips.overlay().empty());
}

TEST_F(ControlTooltipsTest, NoneIsDueWhileAButtonIsHeldOrTheCanvasHoldsThePointer) {
  struct Case {
    const char* what;
    bool button;
    bool busy;
  };
  for (const Case c : {Case{"a button held", true, false}, Case{"the canvas busy", false, true}}) {
    SCOPED_TRACE(c.what);
    tooltips.clear(0);
    tooltips.button(c.button);
    host.busy = c.busy;
    tooltips.update(1000, true);
    tooltips.update(2000, false);
    EXPECT_FALSE(tooltips.state().showing());
    EXPECT_EQ(tooltips.due_ms(), std::nullopt);
  }
  // Let go: the rest starts over from the next move.
  tooltips.button(false);
  host.busy = false;
  tooltips.update(3000, true);
  EXPECT_EQ(tooltips.due_ms(), 3500u);
}

TEST_F(ControlTooltipsTest, ClearingHidesTheShowingTooltip) {
  tooltips.update(0, true);
  tooltips.update(500, false);
  ASSERT_TRUE(tooltips.state().showing());
  const int shown = fixture.redraws.count;
  tooltips.clear(600);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_EQ(tooltips.state().target(), std::nullopt);
  EXPECT_GT(fixture.redraws.count, shown);
}

// The canvas clusters of that window between its 280-point panels: the
// zoom control spans x 296–404 and the prompt strip x 416–904 at the
// window's foot, its send button at x 848–888.
struct ClustersStub final : CanvasClustersSource {
  bool running = false;
  CanvasClusters canvas_clusters() const override {
    return CanvasClusters{canvas_chrome::ChromeLayout{1200.0F, 800.0F, 1.0F, 280.0F, 280.0F}, running};
  }
};

TEST(ControlTooltipsClusters, TheZoomButtonsAndTheSendButtonNameThemselvesAndTheRestOfTheStripDoesNot) {
  ContextFixture fixture;
  Screens screens;
  Playback playback;
  Bands bands;
  BandsSource source;
  source.document = &fixture.session.document();
  source.open_scene = fixture.session.open_scene();
  source.tool = "select";
  source.width = 1200;
  source.height = 800;
  bands.sync(source);
  const shell::PhysicalSize window_size{1200, 800};
  const ui::Palette palette = ui::Palette::light();
  TooltipHost host;
  ClustersStub clusters;
  ControlTooltips tooltips{fixture.context, screens, playback, bands, window_size, palette, host, nullptr, &clusters};

  struct Case {
    const char* what;
    base::Vec2 at;
    std::optional<std::string> role;
    std::string text;
  };
  for (const Case& c : {Case{"zoom out", {310, 750}, "cluster/zoom-out", "Zoom out (2D)"},
                        Case{"zoom in", {385, 750}, "cluster/zoom-in", "Zoom in (2D)"},
                        Case{"the percentage between them", {350, 750}, std::nullopt, ""},
                        Case{"send", {865, 750}, "cluster/send", "Send"},
                        Case{"the prompt line", {600, 750}, std::nullopt, ""},
                        Case{"the canvas above", {600, 400}, std::nullopt, ""}}) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(bands.covers(c.at.x, c.at.y));
    host.cursor = c.at;
    const std::optional<ui::Target> target = tooltips.target();
    ASSERT_EQ(target.has_value(), c.role.has_value());
    if (!target) continue;
    EXPECT_EQ(target->role, *c.role);
    EXPECT_EQ(target->text, c.text);
    // The anchor is the button the pointer rests on.
    EXPECT_TRUE(target->anchor.x <= c.at.x && c.at.x < target->anchor.x + target->anchor.width);
    EXPECT_TRUE(target->anchor.y <= c.at.y && c.at.y < target->anchor.y + target->anchor.height);
    // A zoom button names its shortcut.
    EXPECT_EQ(target->detail.has_value(), c.role->starts_with("cluster/zoom"));
  }

  // The send button turns into stop while a turn runs: the showing tooltip
  // follows without waiting again.
  host.cursor = {865, 750};
  tooltips.clear(0);
  tooltips.update(1000, true);
  tooltips.update(1500, false);
  ASSERT_TRUE(tooltips.state().showing());
  clusters.running = true;
  tooltips.update(1510, true);
  EXPECT_TRUE(tooltips.state().showing());
  EXPECT_EQ(tooltips.state().target()->text, "Stop");
}

// The font picker's rows as its overlay draws them: one line each, cut to
// 100 points. Only a cut name under the pointer has a tooltip, the whole
// name, anchored on its row.
TEST(FontRowTooltip, OnlyARowWhoseNameIsCutNamesItWhole) {
  const auto row = [](std::string name, float y, std::optional<float> max_width) {
    scene_draw::TextDraw draw = selection::overlay_text(std::move(name), "Inter", {16.0F, y}, 13.0F, {0, 0, 0, 1});
    text::ShapeRequest request = *draw.layout;
    request.max_width = max_width;
    request.max_lines = 1;
    request.truncate = text::TextTruncate::Ellipsis;
    draw.layout = std::make_shared<const text::ShapeRequest>(std::move(request));
    return draw;
  };
  const std::string long_name = "Noto Sans Canadian Aboriginal Syllabics Extra Condensed";
  selection::Overlay rows;
  rows.texts.push_back(row("Inter", 40.0F, 100.0F));
  rows.texts.push_back(row(long_name, 68.0F, 100.0F));
  rows.texts.push_back(row(long_name, 96.0F, std::nullopt));

  const std::optional<ui::Target> cut = font_row_tooltip(rows, 50.0F, 75.0F);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->role, "font/16/68");
  EXPECT_EQ(cut->text, long_name);
  EXPECT_EQ(cut->anchor, (ui::Rect{16.0F, 68.0F, 100.0F, 13.0F * 1.25F}));

  struct Case {
    const char* what;
    float x;
    float y;
  };
  for (const Case c : {Case{"a name that fits", 50.0F, 45.0F}, Case{"right of the cut row's box", 130.0F, 75.0F},
                       Case{"between the rows", 50.0F, 66.0F}, Case{"a text not held to one line", 50.0F, 100.0F}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(font_row_tooltip(rows, c.x, c.y), std::nullopt);
  }
}

// A page with two frames in a 1200 × 800 window at scale 1: "Card", whose
// label fits, and one whose 300-letter name the canvas cuts to 256
// characters ending in "…". Only the cut label names its frame, whole,
// anchored on the label, at any zoom; the frame below its label does not.
TEST(ControlTooltipsCaptions, OnlyACutFrameLabelNamesItsFrameWhole) {
  const auto frame = [](std::string name, float x, float y) {
    domain::Node node =
        scene_draw::new_node_owned_name(std::move(name), domain::NodeData{domain::Frame::with_size(200, 100)});
    node.transform.translation = base::Vec3{x, y, 0};
    return node;
  };
  std::string long_name;
  while (long_name.size() < 300) long_name += "Checkout ";
  long_name.resize(300);
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node card = frame("Card", -100, -200);
  const domain::Node cut = frame(long_name, -100, 0);
  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  ASSERT_TRUE(page.insert(page.root(), card, kEnd));
  ASSERT_TRUE(page.insert(page.root(), cut, kEnd));
  domain::Document document = domain::Document::untitled();
  document.add_scene(page);
  ContextFixture fixture(std::move(document));
  ASSERT_TRUE(fixture.session.open_scene().has_value());
  ASSERT_EQ(fixture.session.document().scene(*fixture.session.open_scene())->node(cut.id)->name, long_name);
  Screens screens;
  Playback playback;
  Bands bands;
  BandsSource source;
  source.document = &fixture.session.document();
  source.open_scene = fixture.session.open_scene();
  source.tool = "select";
  source.width = 1200;
  source.height = 800;
  bands.sync(source);
  const shell::PhysicalSize window_size{1200, 800};
  const ui::Palette palette = ui::Palette::light();
  TooltipHost host;
  ClustersStub clusters;
  ControlTooltips tooltips{fixture.context, screens, playback, bands, window_size, palette, host, nullptr, &clusters};

  struct Case {
    const char* what;
    float zoom;
    base::Vec2 at;
    std::optional<base::Vec2> corner;  // the cut label's, when it is named
  };
  for (const Case& c : {Case{"the label that fits", 1.0F, {505, 206}, std::nullopt},
                        Case{"the cut label", 1.0F, {510, 406}, base::Vec2{500, 400}},
                        Case{"the cut label, further along", 1.0F, {700, 410}, base::Vec2{500, 400}},
                        Case{"the frame below its label", 1.0F, {510, 440}, std::nullopt},
                        Case{"left of the label", 1.0F, {495, 406}, std::nullopt},
                        Case{"the cut label at twice the zoom", 2.0F, {405, 406}, base::Vec2{400, 400}},
                        Case{"the frame at twice the zoom", 2.0F, {405, 430}, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    fixture.camera = camera::Camera2d{{0, 0}, {1200, 800}, c.zoom};
    ASSERT_FALSE(bands.covers(c.at.x, c.at.y));
    host.cursor = c.at;
    const std::optional<ui::Target> target = tooltips.target();
    ASSERT_EQ(target.has_value(), c.corner.has_value());
    if (!target) continue;
    EXPECT_EQ(target->role, fmt::format("caption/{}/{}/{}", cut.id.to_string(), c.corner->x, c.corner->y));
    EXPECT_EQ(target->text, long_name);
    EXPECT_TRUE(target->anchor.x <= c.at.x && c.at.x < target->anchor.x + target->anchor.width);
    EXPECT_TRUE(target->anchor.y <= c.at.y && c.at.y < target->anchor.y + target->anchor.height);
  }

  // While a prototype plays, its screen is drawn, not the labels.
  fixture.camera = camera::Camera2d{{0, 0}, {1200, 800}, 1.0F};
  host.cursor = {510, 406};
  ASSERT_TRUE(tooltips.target().has_value());
  PlayerStub player(playback, fixture.context);
  ASSERT_TRUE(player.start(*fixture.session.open_scene(), card.id));
  EXPECT_FALSE(tooltips.target().has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
