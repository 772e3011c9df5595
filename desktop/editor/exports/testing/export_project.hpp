#pragma once
// Tests only: the project folder an export writes into, with its
// approved-root store, a running export worker posting into the events a
// proxy without a loop collects, and the scene every export test starts
// from (two frames, 40 and 77 wide). The exports' tests and the window's
// export test start from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/workers/export_worker.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer::window::testing {

// The scene every test starts from: two frames, 40 and 77 wide.
struct TwoFrames {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId first;
  domain::NodeId second;

  TwoFrames() {
    domain::Scene made = domain::layout::testing::empty_scene();
    first = domain::layout::testing::add(made, made.root(), domain::layout::testing::frame_node(40, 30));
    second = domain::layout::testing::add(made, made.root(), domain::layout::testing::frame_node(77, 33));
    scene = document.add_scene(std::move(made));
  }
};

// The project folder and its store, shared by the exports' tests and the
// window's.
class ExportProject : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    std::filesystem::create_directories(project());
    auto opened = infrastructure::storage::ScopedPackageStore::open({project()});
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    store_ = *opened;
    root_ = store_->roots().front().id;
    scene_ = frames_.scene;
    first_ = frames_.first;
    second_ = frames_.second;
  }

  std::filesystem::path project() const { return folder_.path() / "project"; }

  std::unique_ptr<ExportWorker> export_worker() {
    auto worker = ExportWorker::start(
        [proxy = events_.proxy()](WorkerInbox<ExportJob> inbox) { export_worker_body(std::move(inbox), proxy); });
    EXPECT_TRUE(worker.has_value()) << worker.error();
    return worker ? std::move(*worker) : nullptr;
  }

  TestFolder folder_;
  PostedEvents events_;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store_;
  application::documents::ProjectRootId root_ = *application::documents::ProjectRootId::from_value(1);
  TwoFrames frames_;
  domain::SceneId scene_;
  domain::NodeId first_;
  domain::NodeId second_;
};

}  // namespace florn::renderer::window::testing
