#pragma once
// Tests only: four stored images in one 2D scene (three side by side at the
// origin, one far away) and an image worker that takes no job, so that the
// one load handed to it waits in its queue.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window::testing {

// A 2×2 grey PNG: a distinct image for each `grey`.
inline std::vector<std::uint8_t> grey_png(std::uint8_t grey) {
  application::raster::testing::PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.color_type = 0;
  spec.samples.assign(4, grey);
  return application::raster::testing::write_png(spec);
}

// The scene of the four images, 10 units square at x 0, 20, 40 and 100000,
// stored in `workspace`; their ids go to `ids`, in that order.
inline domain::Scene four_image_scene(const application::assets::AssetWorkspace& workspace,
                                      std::array<domain::AssetId, 4>& ids) {
  domain::Scene scene = domain::layout::testing::empty_scene();
  const float xs[] = {0, 20, 40, 100000};
  for (int i = 0; i < 4; ++i) {
    auto stored = workspace.insert(grey_png(static_cast<std::uint8_t>(40 * (i + 1))));
    if (!stored) throw std::runtime_error(stored.error().message());
    ids[i] = *stored;
    domain::Image image;
    image.asset = *stored;
    image.size = {10, 10};
    domain::Node node = domain::layout::testing::make_node(domain::NodeData{image});
    node.transform.translation = {xs[i], 0, 0};
    domain::layout::testing::add(scene, scene.root(), std::move(node));
  }
  return scene;
}

// An image worker that takes no job until told to stop; then it lets go of
// the jobs waiting (they hold the workspace, which must go before the test's
// folder does) and sets `done`.
inline auto idle_image_worker(std::shared_ptr<std::atomic<bool>> done) {
  return ImageWorker::start([done = std::move(done)](WorkerInbox<ImageJob> inbox) {
    while (!inbox.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (inbox.next()) {
    }
    done->store(true);
  });
}

}  // namespace florn::renderer::window::testing
