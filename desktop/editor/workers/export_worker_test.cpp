// The export worker on lavapipe readbacks and a real project folder: HTML
// exports with and without the image source they need, PDF effect
// readbacks that stop at the first time-out, raster exports staged and
// committed, withdrawn and stopping jobs, and the body posting through the
// event queue.

#include "editor/workers/export_worker.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/uuid/uuid_generator.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using application::exports::ExportLocator;
using namespace std::chrono_literals;

// Answers null for every other kind of result, so a test can assert on a failure and also print
// its text when an expected success did not come. The pointer reaches into `outcome` and is good
// only as long as that lives.
const ExportResult::Failed* failure(const ExportOutcome& outcome) {
  return std::get_if<ExportResult::Failed>(&outcome.result.kind);
}

// Holds one project folder with an open store and a scene with a single frame. The job builders
// read these members when called, so a test changes the scene or the claim first and builds the
// job afterwards. Each builder has its own operation number (4 for HTML, 5 for raster, 6 for PDF),
// which lets a test check that an outcome answers its own job.
class ExportWorkerTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    std::filesystem::create_directories(folder_.path() / "project");
    auto opened = infrastructure::storage::ScopedPackageStore::open({folder_.path() / "project"});
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    store_ = *opened;
    // Replaces the initial value 1 with the id the store gave its folder, since the locators built
    // below have to name a root of this store.
    root_ = store_->roots().front().id;
    frame_ = domain::layout::testing::add(scene_, scene_.root(), domain::layout::testing::frame_node(40, 30));
  }

  // A readback of a fresh (transparent) texture of that size.
  PendingReadback readback(std::uint32_t width, std::uint32_t height) {
    // The texture needs `copy_src` because the readback copies out of it.
    const gpu::Texture texture = must(device().create_texture(
        {"export", {width, height, 1}, 1, 1, gpu::TextureFormat::rgba8unorm, gpu::TextureUsage::copy_src, {}}));
    return must(PendingReadback::begin(device(), queue(), texture, false));
  }

  // Throws instead of using a fatal gtest assertion, which compiles only in functions returning
  // void; the exception fails the running test.
  template <typename T>
  static T must(std::expected<T, gpu::GpuError> value) {
    if (!value) throw std::runtime_error(value.error().message());
    return std::move(*value);
  }

  ExportJob html_job(std::shared_ptr<const application::assets::AssetSource> assets) {
    domain::Document document = domain::Document::untitled();
    (void)document.add_scene(scene_);
    return ExportJob{ExportJob::Html{std::move(document), ExportLocator{root_, "site"}, store_, claim_, 4, context_,
                                     frame_, std::move(assets)}};
  }

  ExportJob raster_job(PendingReadback pending, std::string path = "shot.png") {
    return ExportJob{ExportJob::Raster{ExportLocator{root_, std::move(path)}, std::move(pending), store_, claim_, 5,
                                       context_, false}};
  }

  ExportJob pdf_job(std::vector<EffectReadback> effects) {
    domain::Document document = domain::Document::untitled();
    // The id given by `add_scene` goes into the target, so the PDF points at a scene that is in
    // its own document.
    const domain::SceneId scene = document.add_scene(scene_);
    return ExportJob{ExportJob::Pdf{std::move(effects), ExportLocator{root_, "page.pdf"}, std::move(document), store_,
                                    claim_, 6, context_, application::pdf::PdfTarget{scene, frame_}, nullptr, false}};
  }

  // The whole project folder, staging included.
  // The abort thread may be removing a staging folder while this lists the
  // project: a listing cut short by an entry that vanished is taken again.
  std::vector<std::string> project_files() const {
    const std::filesystem::path project = folder_.path() / "project";
    for (int attempt = 0;; ++attempt) {
      try {
        // Declared inside the try, so names gathered before an entry vanished are thrown away and
        // the next attempt starts empty.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(project)) {
          names.push_back(entry.path().lexically_relative(project).generic_string());
        }
        // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
      } catch (const std::filesystem::filesystem_error&) {
        // Attempts 0 to 99 may fail and be repeated; a failure at attempt 100 is rethrown, so a
        // lasting error ends the test instead of looping for ever.
        if (attempt == 100) throw;
      }
    }
  }

  testing::TestFolder folder_;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store_;
  application::documents::ProjectRootId root_ = *application::documents::ProjectRootId::from_value(1);
  domain::Scene scene_ = domain::layout::testing::empty_scene();
  domain::NodeId frame_;
  SharedClaim claim_ = protocol::ControlClaim::posted();
  OperationContext context_{base::new_v7(), domain::DocumentId::fresh(), 3};
  std::atomic<bool> stop_{false};
  // The wait for the GPU is passed in as a function, so a test can swap in its own deadline.
  ReadbackFinisher finish_ = finish_within(readback_deadline);
};

TEST_F(ExportWorkerTest, HtmlNeedsAnAssetSourceOnlyForImages) {
  ExportOutcome plain = run_export_job(html_job(nullptr), stop_, finish_);
  EXPECT_EQ(plain.operation, 4U);
  EXPECT_EQ(plain.context, context_);
  // Points into `plain`, which is therefore not const and stays in scope until the handle is moved
  // out for the commit below.
  auto* prepared = std::get_if<ExportResult::HtmlPrepared>(&plain.result.kind);
  ASSERT_NE(prepared, nullptr) << (failure(plain) ? failure(plain)->message : "");

  // Same frame and same null source as before; the added image is the only difference, so the
  // failure has to come from it.
  domain::Image image;
  image.asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  image.size = {10, 10};
  domain::layout::testing::add(scene_, frame_, domain::layout::testing::make_node(domain::NodeData{image}));
  const ExportOutcome needy = run_export_job(html_job(nullptr), stop_, finish_);
  ASSERT_NE(failure(needy), nullptr);
  EXPECT_EQ(failure(needy)->message, "HTML asset source unavailable");

  // The first export's staging is still ours to commit.
  const ExportOutcome committed = run_export_job(
      ExportJob{ExportJob::Commit{std::move(prepared->prepared), 9, context_}}, stop_, finish_);
  ASSERT_TRUE(std::holds_alternative<ExportResult::Committed>(committed.result.kind))
      << (failure(committed) ? failure(committed)->message : "");
  EXPECT_EQ(committed.operation, 9U);
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "project" / "site" / "index.html"));
}

TEST_F(ExportWorkerTest, APdfStopsAtTheFirstEffectReadbackThatTimesOut) {
  // The second readback is a large copy given no time at all, so it is
  // still running when it is waited for; a fast device may finish it first,
  // hence the retries.
  int awaited = 0;
  const ReadbackFinisher finish = [&](PendingReadback pending) {
    // Counts the waits of one attempt: the second gets 0ns, the others the full deadline.
    ++awaited;
    return std::move(pending).finish(awaited == 2 ? 0ns : readback_deadline);
  };
  bool timed_out = false;
  for (int attempt = 0; attempt < 5 && !timed_out; ++attempt) {
    std::vector<EffectReadback> effects;
    effects.push_back({{domain::SceneId::fresh(), frame_}, 0, 0, 4, 4, readback(4, 4)});
    // At four bytes a pixel this is 4096 * 4096 * 4 = 67,108,864 bytes, against 64 for its
    // neighbours.
    effects.push_back({{domain::SceneId::fresh(), frame_}, 0, 0, 4096, 4096, readback(4096, 4096)});
    effects.push_back({{domain::SceneId::fresh(), frame_}, 0, 0, 4, 4, readback(4, 4)});
    // Without this reset a second attempt would start counting above zero, and the 0ns deadline
    // could miss the large readback.
    awaited = 0;
    const ExportOutcome outcome = run_export_job(pdf_job(std::move(effects)), stop_, finish);
    // The copy that was given up may still be running; the next attempt starts on an idle device.
    wait_idle();
    // Any other outcome, an unrelated failure included, only uses up an attempt and shows in the
    // end as `timed_out` still being false.
    if (failure(outcome) == nullptr || failure(outcome)->message != "the GPU capture deadline elapsed") continue;
    EXPECT_EQ(awaited, 2);  // the third readback was never waited for
    timed_out = true;
  }
  EXPECT_TRUE(timed_out);
  // The listing includes staging, so an empty one shows that the stopped job left nothing behind.
  EXPECT_EQ(project_files(), std::vector<std::string>{});
}

TEST_F(ExportWorkerTest, APdfWithoutEffectsGoesStraightToTheExporter) {
  const ExportOutcome outcome = run_export_job(pdf_job({}), stop_, finish_);
  ASSERT_TRUE(std::holds_alternative<ExportResult::Prepared>(outcome.result.kind))
      << (failure(outcome) ? failure(outcome)->message : "");
  EXPECT_EQ(outcome.operation, 6U);
}

TEST_F(ExportWorkerTest, ARasterIsStagedThenCommitted) {
  ExportOutcome staged = run_export_job(raster_job(readback(5, 3)), stop_, finish_);
  auto* prepared = std::get_if<ExportResult::Prepared>(&staged.result.kind);
  ASSERT_NE(prepared, nullptr) << (failure(staged) ? failure(staged)->message : "");
  // Staging must not touch the final name; the file appears only with the commit.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "project" / "shot.png"));
  const ExportOutcome committed =
      run_export_job(ExportJob{ExportJob::Commit{std::move(prepared->prepared), 7, context_}}, stop_, finish_);
  auto* artifact = std::get_if<ExportResult::Committed>(&committed.result.kind);
  ASSERT_NE(artifact, nullptr) << (failure(committed) ? failure(committed)->message : "");
  // The sides differ, 5 by 3, so swapped dimensions would be noticed.
  EXPECT_EQ(artifact->artifact.width, 5U);
  EXPECT_EQ(artifact->artifact.height, 3U);
  EXPECT_EQ(project_files(), std::vector<std::string>{"shot.png"});
}

TEST_F(ExportWorkerTest, WithdrawnOrStoppingJobsAreCancelledButCommitsStillRun) {
  // A staged artifact to commit while stopping.
  ExportOutcome staged = run_export_job(raster_job(readback(2, 2), "kept.png"), stop_, finish_);
  auto* prepared = std::get_if<ExportResult::Prepared>(&staged.result.kind);
  ASSERT_NE(prepared, nullptr) << (failure(staged) ? failure(staged)->message : "");

  // The builders below all hand out this claim, so it is withdrawn before any of the three jobs
  // runs.
  ASSERT_TRUE(claim_->move(ClaimState::Posted, ClaimState::Withdrawn));
  std::vector<ExportJob> jobs;
  jobs.push_back(html_job(nullptr));
  jobs.push_back(raster_job(readback(2, 2)));
  jobs.push_back(pdf_job({}));
  for (ExportJob& job : jobs) {
    const ExportOutcome outcome = run_export_job(std::move(job), stop_, finish_);
    EXPECT_TRUE(std::holds_alternative<ExportResult::Cancelled>(outcome.result.kind));
  }
  // A new claim, still posted, leaves the stop flag as the only reason for the next cancellation.
  claim_ = protocol::ControlClaim::posted();
  stop_ = true;
  const ExportOutcome cancelled = run_export_job(raster_job(readback(2, 2)), stop_, finish_);
  EXPECT_TRUE(std::holds_alternative<ExportResult::Cancelled>(cancelled.result.kind));
  // Runs with `stop_` still true: a commit finishes work already staged, so it is not cancelled
  // like the raster job above.
  const ExportOutcome committed =
      run_export_job(ExportJob{ExportJob::Commit{std::move(prepared->prepared), 8, context_}}, stop_, finish_);
  EXPECT_TRUE(std::holds_alternative<ExportResult::Committed>(committed.result.kind));
  wait_idle();
  // Lists the committed file alone, so none of the cancelled jobs left an output or a staging
  // entry.
  EXPECT_EQ(project_files(), std::vector<std::string>{"kept.png"});
}

TEST_F(ExportWorkerTest, TheBodyAnswersEachJobThroughTheLoopAndAbortsStagingNobodyTakes) {
  // Declared outside the inner block, so it outlives the worker that posts into it.
  testing::PostedEvents events;
  {
    auto worker = ExportWorker::start(
        [proxy = events.proxy()](WorkerInbox<ExportJob> inbox) { export_worker_body(std::move(inbox), proxy); });
    ASSERT_TRUE(worker.has_value()) << worker.error();
    ASSERT_TRUE(ExportWorker::submit(worker->get(), raster_job(readback(3, 3))).has_value());
    auto event = events.next();
    ASSERT_TRUE(event.has_value());
    auto* exported = std::get_if<ExportEvent>(&*event);
    ASSERT_NE(exported, nullptr);
    auto* prepared = std::get_if<ExportResult::Prepared>(&exported->outcome.result.kind);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(exported->outcome.operation, 5U);
    // Nobody commits it: the abort thread removes the staging.
    spawn_export_abort(std::move(prepared->prepared));
  }
  // The abort thread is detached and signals nobody, so the folder is polled, up to 5000 times
  // with 1 ms between, or at least about five seconds before giving up.
  for (int i = 0; i < 5000 && !project_files().empty(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(project_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
