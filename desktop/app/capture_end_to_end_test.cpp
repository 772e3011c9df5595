// Captures over the control port from the real `Florn` under Xvfb on
// lavapipe: the window as a private BMP of the surface's size, framed
// captures sized by their long edge, and a framed capture of another
// scene's images that asks for a retry until they have loaded. Every BMP is
// read back by `bmptopnm`.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
using Rgb = std::array<std::uint8_t, 3>;

class CaptureEndToEnd : public LiveEditor {};

// A picture read back through `bmptopnm`: its size and RGB pixels.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgb> pixels;
  [[nodiscard]] Rgb at(std::uint32_t x, std::uint32_t y) const { return pixels.at(std::size_t{y} * width + x); }
};

std::optional<Picture> read_bmp(const std::string& bmp, const std::filesystem::path& folder) {
  const std::filesystem::path ppm = folder / "capture.ppm";
  if (run({"sh", "-c", fmt::format("bmptopnm '{}' > '{}' 2>/dev/null", bmp, ppm.string())}) != 0) return std::nullopt;
  const std::string bytes = slurp(ppm);
  // "P6", width, height, maximum, one white-space byte, then the samples.
  std::size_t at = 0;
  std::array<std::uint32_t, 3> header{};
  if (!bytes.starts_with("P6")) return std::nullopt;
  at = 2;
  for (std::uint32_t& value : header) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
      value = value * 10 + static_cast<std::uint32_t>(bytes[at++] - '0');
    }
  }
  ++at;
  Picture picture{header[0], header[1], {}};
  if (header[2] != 255 || bytes.size() < at + std::size_t{picture.width} * picture.height * 3) return std::nullopt;
  for (std::size_t i = 0; i < std::size_t{picture.width} * picture.height; ++i) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + i * 3);
    picture.pixels.push_back({p[0], p[1], p[2]});
  }
  return picture;
}

bool near(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int{a[i]} - int{b[i]}) > 2) return false;
  }
  return true;
}

std::string text_of(const Rgb& c) { return fmt::format("({}, {}, {})", c[0], c[1], c[2]); }

std::vector<std::uint8_t> solid_png(const Rgb& colour) {
  application::raster::testing::PngSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.color_type = 2;
  for (int i = 0; i < 16; ++i) spec.samples.insert(spec.samples.end(), colour.begin(), colour.end());
  return application::raster::testing::write_png(spec);
}

domain::Node frame_node(const std::string& name, float width, float height, float x, const domain::Rgba& fill) {
  domain::Node node =
      renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(width, height)});
  node.data.get_if<domain::Frame>()->fill = domain::Paint::one(fill);
  node.transform.translation = {x, 0, 0};
  return node;
}

struct Prepared {
  domain::Document document = domain::Document::untitled();
  domain::SceneId flow, pictures;
  domain::NodeId card, line, pair;
  domain::AssetId left, right;
};

constexpr Rgb kLeft{220, 30, 40};
constexpr Rgb kRight{30, 60, 210};

// "Flow" (opened first): a green 200 × 100 card and a 1000 × 1 line;
// "Pictures": a 40 × 20 frame holding two 20 × 20 images side by side.
Prepared prepared_document(const application::assets::AssetWorkspace& workspace) {
  Prepared p;
  domain::Scene flow = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node card = frame_node("Card", 200, 100, 0, {0, 1, 0, 1});
  domain::Node line = frame_node("Line", 1000, 1, 0, {0, 0, 0, 1});
  line.transform.translation = {0, 300, 0};
  p.card = card.id;
  p.line = line.id;
  EXPECT_TRUE(flow.insert(flow.root(), std::move(card), kEnd).has_value());
  EXPECT_TRUE(flow.insert(flow.root(), std::move(line), kEnd).has_value());
  p.flow = p.document.add_scene(std::move(flow));

  domain::Scene pictures =
      domain::Scene::new_with_root("Pictures", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node pair = frame_node("Pair", 40, 20, 0, {1, 1, 1, 1});
  p.pair = pair.id;
  EXPECT_TRUE(pictures.insert(pictures.root(), std::move(pair), kEnd).has_value());
  auto left = workspace.insert(solid_png(kLeft));
  auto right = workspace.insert(solid_png(kRight));
  EXPECT_TRUE(left && right);
  p.left = *left;
  p.right = *right;
  for (const auto& [asset, x] : {std::pair{p.left, 0.0F}, std::pair{p.right, 20.0F}}) {
    domain::Node image = renderer::scene_draw::new_node_owned_name(
        "Picture", domain::NodeData{domain::Image{asset, {20.0F, 20.0F}, std::nullopt, {}, {}}});
    image.transform.translation = {x, 0, 0};
    EXPECT_TRUE(pictures.insert(p.pair, std::move(image), kEnd).has_value());
  }
  p.pictures = p.document.add_scene(std::move(pictures));
  return p;
}

template <typename T>
const T* as(const Reply& reply) {
  return std::get_if<T>(&reply.value);
}

Request framed(const domain::SceneId& scene, const domain::NodeId& node, std::uint32_t width) {
  return Request{ReadRequest{ReadRequest::ScreenshotFrame{scene, node, width}}};
}

TEST_F(CaptureEndToEnd, ScreenshotsAndFramedCapturesComeBackAsBmpFilesOverThePort) {
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_);
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
  const Prepared p = prepared_document(**workspace);
  ASSERT_TRUE(store()->save(at("shots.florn"), p.document, *workspace));
  auto editor = launch("capture");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const Request open{protocol::Project{protocol::Project::Open{false, at("shots.florn").root, "shots.florn"}}};
  ASSERT_NE(as<Reply::Project>(control.ask_until_served(open)), nullptr) << editor->output();
  // Served once the window has grown into the editor.
  ASSERT_NE(as<Reply::SceneList>(control.ask_until_served(Request{ReadRequest{ReadRequest::Scenes{}}}, false)),
            nullptr);
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U);

  // The window: a private BMP of the surface's size, its pixels the window's.
  const Reply shot = control.ask(Request{ReadRequest{ReadRequest::Screenshot{}}}, false);
  ASSERT_NE(as<Reply::Shot>(shot), nullptr) << refusal_of(shot) << editor->output();
  const Reply::Shot& whole = *as<Reply::Shot>(shot);
  EXPECT_TRUE(whole.path.ends_with(".bmp")) << whole.path;
  struct stat info {};
  ASSERT_EQ(::stat(whole.path.c_str(), &info), 0) << whole.path;
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  const auto picture = read_bmp(whole.path, folder_);
  ASSERT_TRUE(picture.has_value()) << whole.path;
  EXPECT_EQ(picture->width, whole.width);
  EXPECT_EQ(picture->height, whole.height);
  const auto seen = screenshot(window);
  ASSERT_TRUE(seen.has_value()) << seen.error();
  EXPECT_EQ(picture->width, seen->width);
  EXPECT_EQ(picture->height, seen->height);
  // Blue and red in their places: the window's own top-left corner pixel.
  EXPECT_TRUE(near(picture->at(2, 2), seen->at(2, 2))) << text_of(picture->at(2, 2)) << " " << text_of(seen->at(2, 2));

  // Framed: a width outside 16 to 1024 is no request line at all, so the
  // port refuses its envelope before the window sees it; then the long
  // edge at the width.
  for (const std::uint32_t width : {15U, 1025U}) {
    EXPECT_EQ(refusal_of(control.ask(framed(p.flow, p.card, width), false)), "invalid request envelope");
  }
  const Reply card = control.ask(framed(p.flow, p.card, 512), false);
  ASSERT_NE(as<Reply::Shot>(card), nullptr) << refusal_of(card);
  const auto card_picture = read_bmp(as<Reply::Shot>(card)->path, folder_);
  ASSERT_TRUE(card_picture.has_value());
  EXPECT_EQ(card_picture->width, 512U);
  EXPECT_EQ(card_picture->height, 256U);
  EXPECT_TRUE(near(card_picture->at(256, 128), Rgb{0, 255, 0})) << text_of(card_picture->at(256, 128));
  const Reply line = control.ask(framed(p.flow, p.line, 16), false);
  ASSERT_NE(as<Reply::Shot>(line), nullptr) << refusal_of(line);
  const auto line_picture = read_bmp(as<Reply::Shot>(line)->path, folder_);
  ASSERT_TRUE(line_picture.has_value());
  EXPECT_EQ(line_picture->width, 16U);
  EXPECT_EQ(line_picture->height, 1U);

  // Another scene's images are not loaded: the first look names both, in
  // ascending order; a retry once they have loaded draws them.
  const auto& [low, high] = std::minmax(p.left, p.right);
  EXPECT_EQ(refusal_of(control.ask(framed(p.pictures, p.pair, 64), false)),
            fmt::format("framed screenshot images are loading; retry the look: {}, {}", low.to_string(),
                        high.to_string()));
  std::optional<Reply> drawn;
  for (const auto give_up = Clock::now() + kPatience; Clock::now() < give_up;) {
    Reply again = control.ask(framed(p.pictures, p.pair, 64), false);
    if (as<Reply::Shot>(again) != nullptr) {
      drawn = std::move(again);
      break;
    }
    ASSERT_TRUE(refusal_of(again).starts_with("framed screenshot images are loading; retry the look: "))
        << refusal_of(again);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(drawn.has_value()) << editor->output();
  const auto pair = read_bmp(as<Reply::Shot>(*drawn)->path, folder_);
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->width, 64U);
  EXPECT_EQ(pair->height, 32U);
  EXPECT_TRUE(near(pair->at(16, 16), kLeft)) << text_of(pair->at(16, 16));
  EXPECT_TRUE(near(pair->at(48, 16), kRight)) << text_of(pair->at(48, 16));
}

}  // namespace
}  // namespace FLORN_UNIT
