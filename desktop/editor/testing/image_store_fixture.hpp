#pragma once
// Tests only: what an `ImageStore` tested without a window stands on — a
// temporary asset workspace, a session, a canvas camera, `BackgroundWork`, the
// screens and no device — and the image worker that takes no job, let go
// of before the test's folder goes.

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "editor/documents/document_session.hpp"
#include "editor/images/image_store.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/image_fixture.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window::testing {

struct ImageStoreFixture {
  // The image worker that takes no job goes to `BackgroundWork`.
  [[nodiscard]] bool hold_worker() {
    auto worker = idle_image_worker(done_);
    if (!worker) return false;
    held_ = true;
    work_.put_worker(std::move(*worker));
    return true;
  }

  // The desk gone and the workers stopped, with the jobs the idle worker
  // held let go of.
  void stop() {
    image_store_.reset();
    work_.stop_workers();
    for (int i = 0; held_ && i < 5000 && !done_->load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TestFolder folder_;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace_;
  EditorClock clock_;
  camera::Camera2d camera_{{25, 5}, {200, 100}, 1.0F};
  BackgroundWork work_;
  // The screens' playback and Present window the desk reads.
  Playback playback_;
  PresentWindowPtr present_;
  PresentWindowDevice present_device_{present_};
  std::unique_ptr<Gpu> gpu_;
  std::optional<DocumentSession> session_;
  std::optional<ImageStore> image_store_;
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  bool held_ = false;
};

}  // namespace florn::renderer::window::testing
