#pragma once
// Tests only: a real project folder holding a 3 × 2 "photo.png", its
// approved-root store, a temporary asset workspace beside it and the
// events a proxy without a loop collects; the image worker over that store
// that posts into them. The image imports' tests and the window's image
// tests start from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "application/raster/testing/image_writers.hpp"
#include "domain/scene/ids.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::renderer::window::testing {

class ImageProject : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(project());
    application::raster::testing::PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.samples.assign(3 * 2 * 4, 180);
    const auto bytes = application::raster::testing::write_png(spec);
    std::ofstream(project() / "photo.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto opened = infrastructure::storage::ScopedPackageStore::open({project()});
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    store_ = *opened;
    workspace_ = make_workspace();
  }

  std::filesystem::path project() const { return folder_.path() / "project"; }

  std::shared_ptr<const application::assets::AssetWorkspace> make_workspace() {
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    if (!made) throw std::runtime_error(made.error().message());
    return *made;
  }

  // A running image worker over the project's store, posting into `events_`.
  auto start_image_worker() {
    return ImageWorker::start([proxy = events_.proxy(), store = store_](WorkerInbox<ImageJob> inbox) {
      image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<PureDecoder>());
    });
  }

  TestFolder folder_;
  PostedEvents events_;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store_;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace_;
  domain::SceneId scene_;
};

}  // namespace florn::renderer::window::testing
