#pragma once
// Tests only: what the capture tests draw and read back: a surface of
// `kWidth` × `kHeight`, the document of two scenes ("Shapes": a wide frame,
// a thin line and a red card rounded by 40; "Pictures": a frame holding two
// stored images), and the size and pixels of a captured BMP file. The
// exports' capture tests and the window's start from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/workers/capture_worker.hpp"
#include "editor/workers/export_worker.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/workers.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::testing {

constexpr std::uint32_t kWidth = 48;
constexpr std::uint32_t kHeight = 32;

inline domain::Node sized_frame(const std::string& name, float width, float height, float x = 0.0F) {
  domain::Node node =
      scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(width, height)});
  node.transform.translation = {x, 0, 0};
  return node;
}

inline domain::Node image_node(const domain::AssetId& asset, float x) {
  domain::Node node = scene_draw::new_node_owned_name(
      "Picture", domain::NodeData{domain::Image{asset, {10.0F, 10.0F}, std::nullopt, {}, {}}});
  node.transform.translation = {x, 0, 0};
  return node;
}

inline std::vector<std::uint8_t> solid_png(std::uint8_t red) {
  application::raster::testing::PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.color_type = 2;
  for (int i = 0; i < 4; ++i) spec.samples.insert(spec.samples.end(), {red, 0, 0});
  return application::raster::testing::write_png(spec);
}

// The two scenes and their ids; the images, a red and a dark one, in id order.
struct CaptureScenes {
  // Stores the images in `workspace` and builds the document of both scenes.
  void build_capture_scenes(const application::assets::AssetWorkspace& workspace, domain::Document& document) {
    auto red = workspace.insert(solid_png(200));
    auto dark = workspace.insert(solid_png(40));
    ASSERT_TRUE(red && dark);
    images_ = {std::min(*red, *dark), std::max(*red, *dark)};

    domain::Scene shapes = domain::Scene::new_with_root("Shapes", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node wide = sized_frame("Wide", 200, 100);
    domain::Node line = sized_frame("Line", 1000, 1, 300);
    // A red card rounded by 40: its corners leave the backdrop uncovered.
    domain::Node round = sized_frame("Round", 100, 100, 1400);
    auto& card = *round.data.get_if<domain::Frame>();
    card.fill = domain::Paint::one(domain::Rgba{1, 0, 0, 1});
    card.corner_radius = {40, 40, 40, 40};
    wide_ = wide.id;
    line_ = line.id;
    round_ = round.id;
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(wide), 10).has_value());
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(line), 10).has_value());
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(round), 10).has_value());
    shapes_ = document.add_scene(std::move(shapes));
    domain::Scene pictures =
        domain::Scene::new_with_root("Pictures", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node holder = sized_frame("Holder", 30, 10);
    holder_ = holder.id;
    ASSERT_TRUE(pictures.insert(pictures.root(), std::move(holder), 10).has_value());
    ASSERT_TRUE(pictures.insert(holder_, image_node(images_[1], 0), 10).has_value());
    ASSERT_TRUE(pictures.insert(holder_, image_node(images_[0], 20), 10).has_value());
    pictures_ = document.add_scene(std::move(pictures));
  }

  std::array<domain::AssetId, 2> images_;
  domain::SceneId shapes_, pictures_;
  domain::NodeId wide_, line_, round_, holder_;
};

// A capture worker writing into `folder` and posting on `proxy`; it holds
// each job back while `hold` is set.
inline auto start_capture_worker(const std::filesystem::path& folder, const std::atomic<bool>& hold, EventProxy proxy) {
  return CaptureWorker::start([&hold, folder, proxy = std::move(proxy)](WorkerInbox<CaptureJob> inbox) {
    const ReadbackFinisher finish = finish_within(readback_deadline);
    while (auto job = inbox.next()) {
      while (hold.load() && !inbox.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      run_capture_job(std::move(*job), *inbox.stop_flag(), finish, proxy, folder);
    }
  });
}

// The width and height a BMP's header gives (a negative height: top-down).
inline std::pair<std::int32_t, std::int32_t> bmp_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 26 || bytes.substr(0, 2) != "BM") return {0, 0};
  const auto at = [&](std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
  };
  return {at(18), std::abs(at(22))};
}

// The blue, green and red bytes of pixel (x, y) of a bottom-up 24-bit BMP;
// all -1 outside it.
inline std::array<int, 3> bmp_pixel(const std::string& path, std::int32_t x, std::int32_t y) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto [width, height] = bmp_size(path);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
  if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bytes.size()) return {-1, -1, -1};
  return {static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1]),
          static_cast<std::uint8_t>(bytes[at + 2])};
}

}  // namespace florn::renderer::window::testing
