// The exported page as a browser shows it: a headless Chromium screenshot of
// one frame, probed where the resolved layout puts each child.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/html/html_export.hpp"
#include "application/raster/decode.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::application::html {
namespace FLORN_UNIT {

namespace fs = std::filesystem;
using domain::Frame;
using domain::Node;
using domain::NodeData;
using domain::NodeId;
using domain::Paint;
using domain::Rgba;
using domain::SizingMode;
using domain::layout::testing::add;
using domain::layout::testing::empty_scene;
using domain::layout::testing::FixedMeasure;
using domain::layout::testing::frame_node;
using domain::layout::testing::make_node;
using domain::layout::testing::row;
using domain::layout::testing::with_sizing;

// Largest difference allowed in a colour channel, on the 0 to 255 scale.
constexpr int kChannelTolerance = 2;
// Headless Chromium lays a page out wrongly in a window only 100 high, so the
// 200 × 100 frame is shot in a taller window and probed in its top rows.
constexpr int kWindowHeight = 600;

// Works on its own copy of the node; `std::get` throws if the payload is not a frame.
Node colored(Node node, Rgba color) {
  std::get<Frame>(node.data.kind).fill = Paint::one(color);
  return node;
}

// Expected channels on the 0 to 255 scale; alpha is not compared.
struct Pixel {
  int red, green, blue;
};

// Builds one frame, exports it, writes the files to a temporary folder, lets the browser take a
// picture and compares single pixels with the places the layout gives.
TEST(HtmlInBrowser, ChildrenShowWhereTheLayoutPutsThem) {
  // The shell lookup has a nonzero status when the command is absent, and the test is then
  // skipped, not failed.
  if (std::system("command -v chromium > /dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";

  domain::Scene scene = empty_scene();
  domain::Padding padding{10, 10, 10, 10};
  const NodeId page = add(scene, scene.root(), frame_node(200, 100, row(10, padding)));
  add(scene, page, colored(frame_node(40, 40), {1, 0, 0, 1}));
  // The fill child gets what the row has left: 200 - 20 padding - 20 gaps - 40 - 40 = 80, so it
  // spans x 60 to 140 and the next child starts at 150.
  add(scene, page, colored(with_sizing(frame_node(10, 40), SizingMode::Fill, SizingMode::Fixed), {0, 0, 1, 1}));
  Node rounded = colored(frame_node(40, 40), {1, 1, 0, 1});
  auto& rounded_frame = std::get<Frame>(rounded.data.kind);
  rounded_frame.corner_radius = {10, 10, 10, 10};
  domain::Stroke inside = domain::Stroke::solid({0, 0, 0, 1}, 4);
  // An inside stroke of 4 covers x 150 to 154 of this child, which is why the probe at x 152
  // expects black.
  inside.alignment = domain::StrokeAlignment::Inside;
  rounded_frame.strokes.push_back(inside);
  add(scene, page, std::move(rounded));
  Node green = colored(frame_node(20, 20), {0, 1, 0, 1});
  // Absolute children take no part in the row, so the sums above hold without them.
  green.layout_position = domain::LayoutPosition::Absolute;
  green.transform.translation = {170, 70, 0};
  add(scene, page, std::move(green));
  // A 20 × 20 square turned a quarter clockwise about its corner at (40, 60):
  // its ramp runs red (top) to blue (bottom), so red lands on the right.
  domain::Path path;
  const std::vector<base::Vec2> corners = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  path.subpaths.push_back(domain::Subpath::polyline(corners, true));
  domain::Gradient ramp;
  ramp.center = {0.5F, 0.5F};
  ramp.size = {1, 1};
  // The colour changes between 0.45 and 0.55 alone, so probes near both ends meet a plain colour.
  ramp.stops = {{{1, 0, 0, 1}, 0}, {{1, 0, 0, 1}, 0.45F}, {{0, 0, 1, 1}, 0.55F}, {{0, 0, 1, 1}, 1}};
  path.fill.push_back(Paint{Paint::Gradient{ramp, true}});
  Node turned = make_node(NodeData{path}, 40, 60);
  turned.layout_position = domain::LayoutPosition::Absolute;
  // A quaternion holds the sine and cosine of half the angle: 0.785398163 is 45 degrees, for a
  // turn of 90. The square then covers x 20 to 40 and y 60 to 80.
  turned.transform.rotation = {0, 0, std::sin(0.785398163F), std::cos(0.785398163F)};
  add(scene, page, std::move(turned));

  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  FixedMeasure measure;
  const auto exported = export_html(document, page, measure, {});
  ASSERT_TRUE(exported.has_value()) << exported.error().message();

  // `mkdtemp` writes the final name into this array, so it cannot be a string literal.
  char pattern[] = "/tmp/florn-html-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  for (const auto& [name, bytes] : exported->files) {
    const fs::path file = dir / "site" / name;
    // Names such as "assets/..." hold a folder, which must exist before the file is opened.
    fs::create_directories(file.parent_path());
    // The stream is a temporary: it closes at the end of the statement, so the bytes are written
    // out before the browser starts.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  const fs::path shot = dir / "shot.png";
  // Home and profile lie in the temporary folder, apart from the user's own. A scale factor of 1
  // makes one CSS pixel one image pixel, as the probes assume.
  const std::string command = fmt::format(
      "HOME='{0}' chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 "
      "--user-data-dir='{0}/profile' --window-size=200,{2} --screenshot='{1}' 'file://{0}/site/index.html' "
      "> '{0}/chromium.log' 2>&1",
      dir.string(), shot.string(), kWindowHeight);
  // A failed ASSERT returns here and leaves the folder with chromium.log in place.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(shot, std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto image = raster::decode(png);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width(), 200u);
  ASSERT_EQ(image->height(), static_cast<std::uint32_t>(kWindowHeight));

  struct Probe {
    std::string what;
    int x, y;
    Pixel expected;
  };
  const std::vector<Probe> probes = {
      {"red fixed child", 30, 30, {255, 0, 0}},     {"blue fill child", 100, 30, {0, 0, 255}},
      {"rounded fill", 170, 30, {255, 255, 0}},     {"inside stroke", 152, 30, {0, 0, 0}},
      {"outside the rounding", 151, 11, {255, 255, 255}}, {"green absolute child", 180, 80, {0, 255, 0}},
      {"turned ramp, red end", 38, 70, {255, 0, 0}}, {"turned ramp, blue end", 22, 70, {0, 0, 255}},
      {"frame background", 100, 80, {255, 255, 255}},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    // Rows are 200 pixels of 4 bytes: the probe at (30, 30) starts at byte (30 * 200 + 30) * 4 =
    // 24120.
    const auto rgba = image->rgba().subspan((static_cast<std::size_t>(probe.y) * 200 + probe.x) * 4, 4);
    EXPECT_NEAR(rgba[0], probe.expected.red, kChannelTolerance);
    EXPECT_NEAR(rgba[1], probe.expected.green, kChannelTolerance);
    EXPECT_NEAR(rgba[2], probe.expected.blue, kChannelTolerance);
  }
  // Failed EXPECTs still reach this line, so set FLORN_KEEP_HTML to look at the files of such a
  // run.
  if (std::getenv("FLORN_KEEP_HTML") == nullptr) fs::remove_all(dir);
}

}  // namespace
}  // namespace florn::application::html
