/*
 * Checks device frames through the names, order and positions of their parts, and checks clipping
 * through the exact operations it produces. The helpers look only at the root's direct children,
 * which is where every part is inserted. Expected numbers are mostly written as sums of the screen
 * size and the margins, so a failure shows which term changed.
 */
#include "renderer/canvas/device_frame/device_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace florn::renderer::device_frame {
namespace FLORN_UNIT {

// Keeps child order, so comparing the result checks the order of insertion as well as the set of
// parts.
std::vector<std::string> names(const domain::Scene& scene) {
  std::vector<std::string> out;
  for (const domain::NodeId& id : scene.node(scene.root())->children) out.push_back(scene.node(id)->name);
  return out;
}

// Returns a reference into the scene, which must outlive it. A missing name throws, so the test
// fails at once with no null pointer to follow.
const domain::Node& named(const domain::Scene& scene, std::string_view name) {
  for (const domain::NodeId& id : scene.node(scene.root())->children) {
    if (scene.node(id)->name == name) return *scene.node(id);
  }
  throw std::runtime_error("no such node");
}

// The defaults are a simulated status bar and portrait; the finish is left as PrototypeDevice sets
// it.
domain::PrototypeDevice device(std::optional<std::string> model, domain::DeviceShow show,
                               domain::StatusBar bar = domain::StatusBar::Simulated,
                               domain::DeviceOrientation orientation = domain::DeviceOrientation::Portrait) {
  domain::PrototypeDevice d;
  d.model = std::move(model);
  d.show = show;
  d.status_bar = bar;
  d.orientation = orientation;
  return d;
}

TEST(DeviceFrame, PresetBodyGlassAndScreen) {
  const DeviceFrame frame = DeviceFrame::make(device("iphone-16", domain::DeviceShow::DeviceFrame), {10, 10});
  // The 24 is the 12-unit margin on both sides of the screen.
  EXPECT_EQ(frame.outer_size, (base::Vec2{393 + 24, 852 + 24}));
  EXPECT_EQ(frame.screen, (scene_draw::Rect{12, 12, 405, 864}));
  EXPECT_EQ(frame.screen_radius, 47.0F);
  EXPECT_EQ(frame.status_inset, 47.0F);
  // The screen comes last, after the edge, the body and this model's three buttons.
  EXPECT_EQ(names(frame.body), (std::vector<std::string>{"device/edge", "device/body", "device/button/0",
                                                         "device/button/1", "device/button/2", "device/screen"}));
  EXPECT_EQ(names(frame.glass),
            (std::vector<std::string>{"device/island", "device/home", "device/time", "device/status/signal",
                                      "device/status/wifi", "device/status/battery"}));
  EXPECT_EQ(named(frame.glass, "device/island").transform.translation.x, (393.0F - 126.0F) / 2 + 12);
  // Button 2 is on the right, so it starts exactly where the outer box ends.
  EXPECT_EQ(named(frame.body, "device/button/2").transform.translation.x, 393.0F + 24);
}

TEST(DeviceFrame, ScreenOnlyUnknownModelsAndFinishes) {
  const DeviceFrame only = DeviceFrame::make(device("iphone-16", domain::DeviceShow::ScreenOnly), {10, 10});
  // Without the drawn device the margin is 0, but the model's size and corner radius still apply.
  EXPECT_EQ(only.screen, (scene_draw::Rect{0, 0, 393, 852}));
  EXPECT_EQ(only.screen_radius, 47.0F);
  EXPECT_EQ(names(only.body), (std::vector<std::string>{"device/screen"}));
  EXPECT_EQ(names(only.glass).front(), "device/time");

  // An unknown model ignores the request for a drawn device, and the zero fallback is raised to 1
  // × 1. The status bar is still there, with its inset.
  const DeviceFrame unknown = DeviceFrame::make(device("phone-9000", domain::DeviceShow::DeviceFrame), {0, 0});
  EXPECT_EQ(unknown.screen, (scene_draw::Rect{0, 0, 1, 1}));
  EXPECT_EQ(unknown.status_inset, 47.0F);
  const DeviceFrame hidden = DeviceFrame::make(
      device(std::nullopt, domain::DeviceShow::DeviceFrame, domain::StatusBar::Hidden), {300, 200});
  EXPECT_EQ(hidden.status_inset, 0.0F);
  EXPECT_TRUE(names(hidden.glass).empty());

  domain::PrototypeDevice odd = device("iphone-se", domain::DeviceShow::DeviceFrame);
  // "gold" is not among this model's finishes, so the body colour checked below is that of the
  // first finish.
  odd.finish = "gold";
  const DeviceFrame se = DeviceFrame::make(odd, {1, 1});
  // A square screen corner also goes with a missing home bar in this model; the six body parts are
  // edge, body, three buttons and screen.
  EXPECT_EQ(se.screen_radius, 0.0F);
  EXPECT_EQ(std::ranges::count(names(se.glass), "device/home"), 0);
  EXPECT_EQ(names(se.body).size(), 6U);
  const auto& fill = named(se.body, "device/body").data.get_if<domain::Frame>()->fill;
  EXPECT_EQ(std::get<domain::Paint::Solid>(fill.front().kind).color, (domain::Rgba{0.025F, 0.025F, 0.03F, 1}));
}

TEST(DeviceFrame, LandscapeTurnsEveryElementAndDropsTheInset) {
  const DeviceFrame frame = DeviceFrame::make(
      device("iphone-16e", domain::DeviceShow::DeviceFrame, domain::StatusBar::Simulated,
             domain::DeviceOrientation::Landscape),
      {1, 1});
  // The 390 × 844 portrait screen has its sides swapped before the margins are added.
  EXPECT_EQ(frame.outer_size, (base::Vec2{844 + 24, 390 + 24}));
  EXPECT_EQ(frame.status_inset, 0.0F);
  // Pointers let one loop visit both scenes without copying them.
  for (const domain::Scene* scene : {&frame.body, &frame.glass}) {
    for (const domain::NodeId& id : scene->node(scene->root())->children) {
      EXPECT_NEAR(scene->node(id)->transform.rotation.z, 0.7071068F, 1e-6F) << scene->node(id)->name;
    }
  }
  // The edge, at (0, 0) in portrait, moves to (H, 0).
  EXPECT_EQ(named(frame.body, "device/edge").transform.translation.x, 844.0F + 24);
  // A part's portrait x becomes its landscape y, so the notch's centring, (390 - 160) / 2 + 12 =
  // 127, is now found on the y axis.
  EXPECT_EQ(named(frame.glass, "device/notch").transform.translation.y, (390.0F - 160.0F) / 2 + 12);
}

TEST(DeviceFrame, ContentIsClippedToTheScreenAndBelowTheStatusBar) {
  const DeviceFrame frame = DeviceFrame::make(device("iphone-16", domain::DeviceShow::DeviceFrame), {1, 1});
  scene_draw::DrawList list;
  list.push_quad({});
  // The placement doubles both axes and moves x by 100.
  const scene_draw::DrawList clipped = frame.clip_content(list, {2, 0, 0, 2, 100, 0});
  using scene_draw::DrawOp;
  // The list had no clips, so the new ones get indexes 0 and 1. The quad is enclosed by both, and
  // the inner clip is popped first.
  EXPECT_EQ(clipped.ops, (std::vector<DrawOp>{{DrawOp::PushClip, 0, 0},
                                              {DrawOp::PushClip, 1, 0},
                                              {DrawOp::Quads, 0, 1},
                                              {DrawOp::PopClip, 1, 0},
                                              {DrawOp::PopClip, 0, 0}}));
  // The origin is in the list's units, 12 × 2 + 100 and 12 × 2, while the size remains in device
  // units.
  EXPECT_EQ(clipped.clips[0].place, (std::array<float, 4>{124, 24, 393, 852}));
  EXPECT_EQ(clipped.clips[0].radius[0], 47.0F);
  // The 47-unit inset moves the origin by 94 after scaling, but shortens the unscaled height by
  // 47.
  EXPECT_EQ(clipped.clips[1].place, (std::array<float, 4>{124, 24 + 94, 393, 852 - 47}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::device_frame
