// The waits that hold a frame back, without a window: each holds the frame
// while what it waits for is under way, lets it go when that ends and at
// its limit at the latest, and the idle pass asks for the frame then.

#include "editor/frames/frame_waits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "editor/screens/screen.hpp"
#include "editor/testing/image_store_fixture.hpp"
#include "editor/screens/welcome_state.hpp"
#include "infrastructure/storage/asset_workspace.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using std::chrono::milliseconds;
using W = FrameWaits;

// The waits over a session showing one stored image; the image store and
// its worker are made only when a test asks.
class FrameWaitsTest : public ::testing::Test, protected testing::ImageStoreFixture {
 protected:
  void SetUp() override {
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(made.has_value()) << made.error().message();
    workspace_ = *made;
    auto stored = workspace_->insert(testing::grey_png(40));
    ASSERT_TRUE(stored.has_value());
    image_ = *stored;
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::layout::testing::empty_scene();
    domain::Image image;
    image.asset = image_;
    image.size = {10, 10};
    domain::layout::testing::add(scene, scene.root(), domain::layout::testing::make_node(domain::NodeData{image}));
    document.add_scene(std::move(scene));
    session_.emplace(std::move(document), clock_);
    image_store_.emplace(*session_, camera_, work_, playback_, present_device_, gpu_);
    waits_.emplace(*image_store_, work_, screens());
  }

  void TearDown() override {
    waits_.reset();
    stop();
  }

  // The image store over the workspace and a worker that takes no job: the
  // view's images stay on their way until a test answers them.
  void adopt_images() {
    ASSERT_TRUE(hold_worker());
    image_store_->install(work_.workspace_generation(), workspace_, nullptr);
  }

  // The image's answer: it could not be read.
  void answer_image() {
    (void)image_store_->finish_load(image_assets::LoadOutcome{
        image_store_->assets()->generation(), image_,
        std::unexpected(application::images::ImageAssetError{application::images::ImageAssetError::Read{"gone"}})});
  }

  [[nodiscard]] bool image_loading() const {
    return std::holds_alternative<image_assets::ImageAssetStatus::Loading>(image_store_->assets()->status(image_).kind);
  }

  // A request nobody reads the answer of.
  static PendingRequest request() {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    return PendingRequest{std::move(sender), RequestClaim::posted()};
  }

  // The idle pass at `at` asks for the frame (`redraw`) or wakes at `wake`.
  void expect_due(Instant at, bool redraw, std::optional<Instant> wake) const {
    const W::Due due = waits_->due(at);
    EXPECT_EQ(due.redraw, redraw);
    EXPECT_EQ(due.wake_at, wake);
  }

  // What the waits read of the screens besides the desk's playback and
  // Present window: the full-window screen up and the welcome screen.
  [[nodiscard]] WaitScreens screens() const { return {screen_up_, welcome_, present_, playback_}; }

  ScreenKind screen_up_ = ScreenKind::None;
  std::optional<WelcomeScreen> welcome_;
  std::optional<FrameWaits> waits_;
  domain::AssetId image_;
  const Instant t0 = std::chrono::steady_clock::now();
};

// A client's requests back to back hold the frame until the client pauses,
// and no longer than the limit however many keep coming. Each step: a
// request served (maybe), what the idle pass does, whether the frame waits.
TEST_F(FrameWaitsTest, AFrameWaitsForAClientsPauseOrTheLimit) {
  struct Step {
    std::optional<milliseconds> served;
    milliseconds at;
    bool redraw;
    std::optional<milliseconds> wake;
    bool waits;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const milliseconds pause = W::kClientPause;
  const milliseconds limit = W::kClientFrameLimit;
  const Case cases[] = {
      {"no client has asked anything", {{std::nullopt, milliseconds(1), false, std::nullopt, false}}},
      {"the client pauses",
       {{milliseconds(0), milliseconds(1), false, std::nullopt, true},
        {std::nullopt, milliseconds(2), false, pause, true},
        {std::nullopt, pause, true, std::nullopt, false}}},
      {"requests keep coming until the limit",
       {{milliseconds(0), milliseconds(1), false, std::nullopt, true},
        {milliseconds(50), milliseconds(51), false, milliseconds(50) + pause, true},
        {limit - milliseconds(1), limit, false, limit + milliseconds(1), true},
        {limit, limit + milliseconds(1), true, std::nullopt, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits_.emplace(*image_store_, work_, screens());
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.at.count());
      if (step.served) waits_->client_served(t0 + *step.served);
      expect_due(t0 + step.at, step.redraw, step.wake ? std::optional<Instant>(t0 + *step.wake) : std::nullopt);
      EXPECT_EQ(waits_->for_client(t0 + step.at), step.waits);
    }
  }
  waits_->client_served(t0);
  EXPECT_EQ(waits_->watch_until(), t0 + W::kClientWatch) << "the loop looks for the next request";
}

// A welcome frame waits while a project is read or its workspace is made,
// until the limit; nothing else (a save, an open over the editor) holds it,
// and the open's end lets it go.
TEST_F(FrameWaitsTest, AWelcomeFrameWaitsForAnOpenUntilItEndsOrTheLimit) {
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 1};
  const PackageLocator locator{*application::documents::ProjectRootId::from_value(1), "a.florn"};
  const auto persisting = [&](PersistenceStage stage) {
    return [&, stage](BackgroundWork& work) {
      work.hold(PendingPersistence{stage, 1, context, locator, request()});
    };
  };
  const auto making_workspace = [&](BackgroundWork& work) {
    work.hold(PendingImageStore{
        std::nullopt, context, 1, WaitingDocument{WaitingDocument::Created{domain::Document::untitled()}}});
  };
  struct Case {
    const char* name;
    bool welcome;
    std::function<void(BackgroundWork&)> pend;
    bool waits;
  };
  const Case cases[] = {
      {"nothing is being opened", true, [](BackgroundWork&) {}, false},
      {"a save is under way", true, persisting(PersistenceStage::Staging), false},
      {"the package is being read", true, persisting(PersistenceStage::OpenOrImport), true},
      {"its workspace is being made", true, making_workspace, true},
      {"the editor is shown", false, persisting(PersistenceStage::OpenOrImport), false},
  };
  const milliseconds limit = W::kOpenFrameLimit;
  auto [jobs, jobs_read] = base::channel<WelcomeJob>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)work_.take_persistence();
    (void)work_.take_pending_image_store();
    if (c.welcome) {
      welcome_.emplace(jobs);
      screen_up_ = ScreenKind::Welcome;
    } else {
      welcome_.reset();
    }
    c.pend(work_);
    waits_.emplace(*image_store_, work_, screens());
    EXPECT_EQ(waits_->for_open(t0), c.waits);
    if (!c.waits) {
      expect_due(t0 + limit, false, std::nullopt);
      continue;
    }
    expect_due(t0 + milliseconds(1), false, t0 + limit);
    EXPECT_TRUE(waits_->for_open(t0 + limit - milliseconds(1)));
    expect_due(t0 + limit, true, std::nullopt);
    EXPECT_FALSE(waits_->for_open(t0 + limit)) << "the limit is reached";

    // The open ends before the limit: the frame is drawn.
    EXPECT_TRUE(waits_->for_open(t0 + limit + milliseconds(1)));
    (void)work_.take_persistence();
    (void)work_.take_pending_image_store();
    EXPECT_FALSE(waits_->for_open(t0 + limit + milliseconds(2)));
    expect_due(t0 + 2 * limit, false, std::nullopt);
  }
}

// A newly installed document's first frame waits for the images in view
// (asking for them) until they are in or the limit passes; frames after it,
// or with no store, no worker or a screen over the canvas, never wait.
TEST_F(FrameWaitsTest, ANewDocumentsFirstFrameWaitsForItsImagesUntilTheyArriveOrTheLimit) {
  struct Case {
    const char* name;
    bool images;
    bool installed;
    std::optional<ScreenKind> screen;
    bool waits;
  };
  const Case cases[] = {
      {"no image store yet", false, true, std::nullopt, false},
      {"no document was installed", true, false, std::nullopt, false},
      {"the settings cover the canvas", true, true, ScreenKind::Settings, false},
      {"the images are on their way", true, true, std::nullopt, true},
  };
  const milliseconds limit = W::kImageFrameLimit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.images && !image_store_->assets()) adopt_images();
    screen_up_ = c.screen.value_or(ScreenKind::None);
    waits_.emplace(*image_store_, work_, screens());
    if (c.installed) waits_->document_installed();
    EXPECT_EQ(waits_->for_images(t0), c.waits);
    EXPECT_FALSE(waits_->first_frame_of_document() && !c.waits) << "a frame that does not wait is the first no more";
    if (!c.waits) continue;
    EXPECT_TRUE(image_loading()) << "the image in view is asked for";
    expect_due(t0 + milliseconds(1), false, t0 + limit);
    EXPECT_TRUE(waits_->for_images(t0 + limit - milliseconds(1)));
    expect_due(t0 + limit, true, std::nullopt);
    EXPECT_FALSE(waits_->for_images(t0 + limit)) << "the limit is reached";
    EXPECT_FALSE(waits_->for_images(t0 + limit + milliseconds(1))) << "the next frame is not the first";

    // The next document's image comes in before the limit.
    waits_->document_installed();
    EXPECT_TRUE(waits_->for_images(t0 + limit + milliseconds(2)));
    answer_image();
    EXPECT_FALSE(image_loading());
    EXPECT_FALSE(waits_->for_images(t0 + limit + milliseconds(3))) << "the image is in";
    expect_due(t0 + 2 * limit, false, std::nullopt);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
