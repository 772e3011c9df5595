// `Exports`' roads with a real export worker and a real project
// folder, the desk built without a window (testing/exports_fixture.hpp)
// and handed each request as `RequestDispatcher` hands it over: the HTML road
// writes the frame the request names and answers once after the commit; a
// raster export renders on lavapipe and commits; stale, withdrawn and
// refused results; the resize put off while an export holds the GPU; the
// inspector's export section. The gizmo drag held on the canvas that refuses
// a client's save and exports, across `RequestDispatcher`, `ProjectStorage`
// and `Exports`, is tested on the window (window_documents_test.cpp).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "application/raster/pure_png_decoder.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/exports/testing/export_project.hpp"
#include "editor/exports/testing/exports_fixture.hpp"
#include "editor/testing/offscreen_gpu.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/workers/export_worker.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/raster/testing/run_process.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {


namespace FLORN_UNIT {
namespace {


// The path the export section shows; "<no section>" without one.
std::string export_path(const Exports& desk) {
  const std::optional<BandExportSection> section = desk.band_export_section();
  return section ? section->path : "<no section>";
}

void show(DocumentSession& session, const domain::SceneId& scene, std::vector<domain::NodeId> selection) {
  session.put_open_scene(scene);
  session.put_selection(std::move(selection));
}
using application::exports::ExportLocator;
using namespace std::chrono_literals;

using testing::Asked;
using testing::refusal;
using testing::reply_of;
using testing::take;

using testing::ExportProject;

class DeskExports : public ExportProject {
 protected:
  void SetUp() override {
    ExportProject::SetUp();
    if (HasFatalFailure()) return;
    rig_.emplace(frames_.document);
    rig_->desk.set_store(store_);
    rig_->work.put_worker(export_worker());
  }

  void TearDown() override {
    rig_.reset();
    GpuTest::TearDown();
  }

  DocumentSession& session() { return rig_->session(); }
  Exports& desk() { return rig_->desk; }
  BackgroundWork& work() { return rig_->work; }

  // Everything under the project folder, staging included.
  std::vector<std::string> project_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project())) {
      names.push_back(entry.path().lexically_relative(project()).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void wait_for_no_staging() const {
    // Only the top level, which an abort thread may be emptying meanwhile.
    const auto staging = [this] {
      std::error_code error;
      for (std::filesystem::directory_iterator it(project(), error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(".florn")) return true;
      }
      return false;
    };
    for (int i = 0; i < 5000 && staging(); ++i) std::this_thread::sleep_for(1ms);
  }

  // `request` handed to the desk's road for its kind, unclaimed, as
  // `RequestDispatcher` hands an export request over.
  Asked post(protocol::Request request, std::optional<protocol::ProjectVersion> version) {
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    if (const auto* png = std::get_if<protocol::PngExport>(&request.value)) {
      desk().start_png_export(*png, version, PendingRequest{std::move(reply), claim});
    } else if (const auto* node = std::get_if<protocol::NodeExport>(&request.value)) {
      desk().start_node_export(*node, version, PendingRequest{std::move(reply), claim});
    } else {
      desk().start_html_export(
          ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    }
    return Asked{std::move(answer), claim};
  }

  Asked export_html(const domain::NodeId& frame, std::string folder = "site") {
    return post(protocol::Request{protocol::HtmlExport{frame, root_, std::move(folder)}}, session().project_version());
  }

  // Hands the worker's outcomes to the desk until the request is answered
  // or the worker has nothing more to say.
  std::optional<protocol::ControlOutcome> pump(Asked& asked) {
    for (int turns = 0; turns < 4; ++turns) {
      if (auto answered = asked.answer.try_recv()) return std::move(*answered);
      auto event = events_.next();
      if (!event) break;
      auto* exported = std::get_if<ExportEvent>(&*event);
      if (exported == nullptr) continue;
      desk().finish_export(std::move(exported->outcome));
    }
    auto answered = asked.answer.try_recv();
    if (!answered) return std::nullopt;
    return std::move(*answered);
  }

  // Installs `document` as the open one, as a replacement does.
  void replace_document(domain::Document document) {
    ASSERT_TRUE(session().replace_document(std::move(document), std::nullopt, SessionLocks{}).has_value());
  }

  std::optional<ExportsFixture> rig_;
};

// ---------------------------------------------------------------- HTML

TEST_F(DeskExports, HtmlWritesTheNamedFrameAndAnswersOnceAfterTheCommit) {
  const protocol::ProjectVersion started = session().project_version();
  Asked asked = export_html(second_);
  ASSERT_TRUE(work().pending_export().has_value());
  EXPECT_EQ(work().pending_export()->phase, ExportPhase::PreparedWithDiagnostics);
  EXPECT_EQ(work().export_ids().last, 1U);
  // Nothing is claimed until the worker has staged the export.
  EXPECT_EQ(asked.claim->state(), ClaimState::Posted);
  Asked second = export_html(first_, "other");
  EXPECT_EQ(refusal(take(second)), "another asynchronous operation or drag is in progress");

  const auto answered = pump(asked);
  const protocol::Reply* reply = reply_of(answered);
  ASSERT_NE(reply, nullptr);
  const auto* html = std::get_if<protocol::Reply::HtmlExported>(&reply->value);
  ASSERT_NE(html, nullptr) << refusal(answered);
  EXPECT_EQ(html->folder, "site");
  EXPECT_EQ(std::get<protocol::ControlOutcome::Versioned>(answered->value).version, started);
  EXPECT_EQ(asked.claim->state(), ClaimState::Done);
  EXPECT_FALSE(work().pending_export().has_value());
  EXPECT_FALSE(take(asked).has_value());

  // The page is the second frame's: 77 wide, not the first frame's 40.
  std::ifstream css(project() / "site" / "styles.css");
  const std::string styles((std::istreambuf_iterator<char>(css)), std::istreambuf_iterator<char>());
  EXPECT_NE(styles.find("77px"), std::string::npos) << styles;
  EXPECT_EQ(styles.find("40px"), std::string::npos) << styles;
}

TEST_F(DeskExports, HtmlRefusalsAndWorkerFailuresAnswerOnceAndLeaveNoStaging) {
  domain::Image image;
  image.asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  image.size = {10, 10};
  domain::Document document = session().document();
  domain::layout::testing::add(*document.scene_mut(scene_), first_,
                               domain::layout::testing::make_node(domain::NodeData{image}));
  ASSERT_NO_FATAL_FAILURE(replace_document(std::move(document)));

  Asked observed = post(protocol::Request{protocol::HtmlExport{first_, root_, "site"}}, std::nullopt);
  EXPECT_EQ(refusal(take(observed)), "stale or missing project version");
  Asked escaping = export_html(first_, "../outside");
  EXPECT_NE(refusal(take(escaping)).find("../outside"), std::string::npos);
  EXPECT_FALSE(work().pending_export().has_value());
  EXPECT_EQ(work().export_ids().last, 0U);

  // The frame draws an image and the window has no asset source.
  Asked needy = export_html(first_);
  EXPECT_EQ(refusal(pump(needy)), "HTML asset source unavailable");
  EXPECT_EQ(needy.claim->state(), ClaimState::Done);
  EXPECT_FALSE(work().pending_export().has_value());
  EXPECT_EQ(project_files(), std::vector<std::string>{});
}

TEST_F(DeskExports, AStagedExportNobodyWillCommitIsAbortedOffTheMainThread) {
  // Withdrawn while the worker staged it: no answer, the staging removed.
  Asked withdrawn = export_html(first_);
  ASSERT_TRUE(withdrawn.claim->move(ClaimState::Posted, ClaimState::Withdrawn));
  auto event = events_.next();
  ASSERT_TRUE(event.has_value());
  ExportOutcome outcome = std::move(std::get<ExportEvent>(*event).outcome);
  desk().hold_resize(shell::PhysicalSize{64, 48});
  // The worker saw the withdrawal itself, or staged before it: either way
  // nothing is answered and nothing stays on disk.
  desk().finish_export(std::move(outcome));
  EXPECT_FALSE(take(withdrawn).has_value());
  EXPECT_FALSE(work().pending_export().has_value());
  EXPECT_FALSE(desk().pending_resize().has_value());
  wait_for_no_staging();
  EXPECT_EQ(project_files(), std::vector<std::string>{});

  // A result of an older export is aborted; the pending one keeps waiting.
  Asked current = export_html(first_);
  event = events_.next();
  ASSERT_TRUE(event.has_value());
  outcome = std::move(std::get<ExportEvent>(*event).outcome);
  outcome.operation -= 1;
  desk().finish_export(std::move(outcome));
  ASSERT_TRUE(work().pending_export().has_value());
  EXPECT_EQ(work().pending_export()->phase, ExportPhase::PreparedWithDiagnostics);
  EXPECT_EQ(current.claim->state(), ClaimState::Posted);
  wait_for_no_staging();
  EXPECT_EQ(project_files(), std::vector<std::string>{});
}

TEST_F(DeskExports, ACommitTheWorkerCannotTakeAndAFailureWhileCommittingAnswerOnce) {
  Asked asked = export_html(first_);
  auto event = events_.next();
  ASSERT_TRUE(event.has_value());
  // The worker's one-job queue is taken by a job of another owner.
  auto blocked = std::make_shared<std::atomic<bool>>(true);
  auto gate = ExportWorker::start([blocked](WorkerInbox<ExportJob> inbox) {
    while (blocked->load()) std::this_thread::sleep_for(1ms);
    while (auto job = inbox.next()) discard_export_job(std::move(*job));
  });
  ASSERT_TRUE(gate.has_value());
  const auto swap_worker = [&] {
    std::unique_ptr<ExportWorker> kept = work().take_worker<ExportWorker>();
    work().put_worker(std::move(*gate));
    *gate = std::move(kept);
  };
  swap_worker();
  ASSERT_TRUE(
      ExportWorker::submit(work().export_worker().get(),
                           ExportJob{ExportJob::Html{domain::Document::untitled(), ExportLocator{root_, "x"}, store_,
                                                     protocol::ControlClaim::posted(), 0,
                                                     session().operation_context(), first_, nullptr}})
          .has_value());
  desk().finish_export(std::move(std::get<ExportEvent>(*event).outcome));
  EXPECT_EQ(refusal(take(asked)), "the export worker queue is full");
  EXPECT_EQ(asked.claim->state(), ClaimState::Done);
  EXPECT_FALSE(work().pending_export().has_value());
  blocked->store(false);
  swap_worker();
  wait_for_no_staging();
  EXPECT_EQ(project_files(), std::vector<std::string>{});

  // Claimed at the commit, so a failure answers without a second claim.
  Asked committing = export_html(first_);
  event = events_.next();
  ASSERT_TRUE(event.has_value());
  desk().finish_export(std::move(std::get<ExportEvent>(*event).outcome));
  ASSERT_TRUE(work().pending_export().has_value());
  EXPECT_EQ(work().pending_export()->phase, ExportPhase::CommittingWithDiagnostics);
  EXPECT_EQ(committing.claim->state(), ClaimState::Claimed);
  const auto pending = *work().pending_export();
  desk().finish_export(
      ExportOutcome{ExportResult{ExportResult::Failed{"disk full"}}, pending.operation, pending.context});
  EXPECT_EQ(refusal(take(committing)), "disk full");
  EXPECT_EQ(committing.claim->state(), ClaimState::Done);
  // The real commit's answer arrives later and finds nothing pending.
  event = events_.next();
  ASSERT_TRUE(event.has_value());
  desk().finish_export(std::move(std::get<ExportEvent>(*event).outcome));
  EXPECT_FALSE(take(committing).has_value());
}

// -------------------------------------------------------------- raster

class DeskRasterExports : public DeskExports {
 protected:
  void SetUp() override {
    DeskExports::SetUp();
    auto made = testing::offscreen_gpu(adapter(), device(), queue(), 32, 32);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    rig_->gpu = std::make_unique<Gpu>(std::move(*made));
    auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
    rig_->images.install(1, *workspace, nullptr);
    // The export draws no image, so the image worker is never asked.
    auto images = ImageWorker::start([](WorkerInbox<ImageJob> inbox) {
      while (inbox.next()) {
      }
    });
    ASSERT_TRUE(images.has_value());
    work().put_worker(std::move(*images));
  }

  void TearDown() override {
    wait_idle();
    DeskExports::TearDown();
  }

  Asked export_png(std::string path, std::optional<protocol::ProjectVersion> version) {
    protocol::PngExport png;
    png.target = protocol::PngExportTarget{protocol::PngExportTarget::Node{scene_, first_}};
    png.width = 40;
    png.height = 30;
    png.destination = ExportLocator{root_, std::move(path)};
    return post(protocol::Request{png}, std::move(version));
  }
};

TEST_F(DeskRasterExports, ARasterExportRendersCommitsAndAppliesTheResizePutOffMeanwhile) {
  const protocol::ProjectVersion started = session().project_version();
  Asked asked = export_png("shot.png", started);
  ASSERT_TRUE(work().pending_export().has_value()) << refusal(take(asked));
  // No image to wait for: rendered and handed over in the same turn.
  EXPECT_EQ(work().pending_export()->phase, ExportPhase::Submitted);
  EXPECT_TRUE(desk().gpu_stage_busy());
  // A resize while the export holds the GPU waits; the last size wins.
  desk().hold_resize(shell::PhysicalSize{50, 40});
  desk().hold_resize(shell::PhysicalSize{96, 64});

  const auto answered = pump(asked);
  const protocol::Reply* reply = reply_of(answered);
  ASSERT_NE(reply, nullptr);
  const auto* exported = std::get_if<protocol::Reply::Exported>(&reply->value);
  ASSERT_NE(exported, nullptr) << refusal(answered);
  EXPECT_EQ(exported->width, 40U);
  EXPECT_EQ(exported->height, 30U);
  EXPECT_EQ(exported->locator.path, "shot.png");
  EXPECT_EQ(std::get<protocol::ControlOutcome::Versioned>(answered->value).version, started);
  EXPECT_TRUE(std::filesystem::exists(project() / "shot.png"));
  EXPECT_FALSE(desk().gpu_stage_busy());
  EXPECT_FALSE(desk().pending_resize().has_value());
  EXPECT_EQ(rig_->gpu->configuration().width, 96U);
  EXPECT_EQ(rig_->gpu->configuration().height, 64U);
  // Its end let go of what its renders kept and asked for the free heap
  // back, which goes once nothing is pending.
  EXPECT_EQ(rig_->gpu->offscreen_renderers().textures->working_set_bytes(), 0U);
  EXPECT_TRUE(rig_->gpu->offscreen_renderers().texts->pages().empty());
  EXPECT_TRUE(work().heap_release_due());
  EXPECT_TRUE(work().release_heap_if_done(false));
}

TEST_F(DeskRasterExports, RasterRefusalsInTheirOrder) {
  Asked observed = export_png("a.png", std::nullopt);
  EXPECT_EQ(refusal(take(observed)), "invalid request envelope");
  protocol::ProjectVersion stale = session().project_version();
  stale.revision += 1;
  Asked old = export_png("a.png", stale);
  EXPECT_EQ(refusal(take(old)), "stale project version");
  Asked scene_pdf = [&] {
    protocol::PngExport png;
    png.target = protocol::PngExportTarget{protocol::PngExportTarget::Scene{scene_}};
    png.width = 10;
    png.height = 10;
    png.destination = ExportLocator{root_, "page.pdf"};
    return post(protocol::Request{png}, session().project_version());
  }();
  EXPECT_EQ(refusal(take(scene_pdf)), "PDF requires a node");
  work().use_export_id(std::numeric_limits<std::uint64_t>::max());
  Asked exhausted = export_png("a.png", session().project_version());
  EXPECT_EQ(refusal(take(exhausted)), "the export operation id exhausted");
  EXPECT_EQ(work().export_ids().last, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(work().pending_export().has_value());
}

// ------------------------------------------------- PDF, node, inspector

domain::Node filled(domain::Node node, domain::Rgba colour) {
  std::get<domain::Frame>(node.data.kind).fill = {domain::Paint{domain::Paint::Solid{colour, true}}};
  return node;
}

domain::Effect drop_shadow() {
  domain::Effect::DropShadow shadow;
  shadow.offset = {2, 2};
  shadow.blur = 3;
  shadow.color = domain::Rgba{0, 0, 0, 0.5F};
  return domain::Effect{shadow};
}

// A tool's standard output as text; its exit status must be 0.
std::string tool_output(const std::string& program, const std::vector<std::string>& arguments) {
  const auto finished = infrastructure::raster_worker::testing::run_process(program, arguments, {});
  EXPECT_EQ(finished.exit_status, 0) << program;
  return std::string(finished.output.begin(), finished.output.end());
}

class DeskNodeExports : public DeskRasterExports {
 protected:
  void SetUp() override {
    DeskRasterExports::SetUp();
    if (HasFatalFailure()) return;
    using namespace domain::layout::testing;
    domain::Scene scene = empty_scene();
    // A card with a shadowed badge and a caption: the badge is rasterised
    // into the PDF, the caption stays text.
    domain::Node card = filled(frame_node(120, 80), domain::Rgba{1, 1, 1, 1});
    card.exports = {domain::ExportSetting{domain::ExportFormat::Pdf, 1.0F, ""}};
    card_ = add(scene, scene.root(), std::move(card));
    domain::Node badge = filled(make_node(domain::NodeData{domain::Frame::with_size(30, 20)}, 10, 10),
                                domain::Rgba{0, 0, 1, 1});
    badge.effects = {drop_shadow()};
    badge_ = add(scene, card_, std::move(badge));
    domain::Node caption = text_node("Quarterly");
    caption.transform.translation = base::Vec3{10, 50, 0};
    add(scene, card_, std::move(caption));
    domain::Node hero = filled(make_node(domain::NodeData{domain::Frame::with_size(40, 30)}, 300, 0),
                               domain::Rgba{1, 0, 0, 1});
    hero.exports = {domain::ExportSetting{domain::ExportFormat::Png, 2.0F, "-large"},
                    domain::ExportSetting{domain::ExportFormat::Jpeg, 1.0F, ""}};
    hero_ = add(scene, scene.root(), std::move(hero));
    sliver_ = add(scene, scene.root(), make_node(domain::NodeData{domain::Frame::with_size(0.2F, 10)}, 0, 200));
    tower_ = add(scene, scene.root(), make_node(domain::NodeData{domain::Frame::with_size(100, 5000)}, 0, 300));
    domain::Node wide = make_node(domain::NodeData{domain::Frame::with_size(4096.5F, 10)}, 0, 6000);
    wide.blend_mode = domain::BlendMode::LinearDodge;
    wide_ = add(scene, scene.root(), std::move(wide));
    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(std::move(scene));
    replace_document(std::move(document));
    rig_->documents = store_;
  }

  Asked export_node(const domain::NodeId& node, std::uint64_t setting, std::string path,
                    std::optional<domain::ExportFormat> format = std::nullopt) {
    protocol::NodeExport request;
    request.scene = scene_;
    request.node = node;
    request.setting = setting;
    request.format = format;
    request.destination = ExportLocator{root_, std::move(path)};
    return post(protocol::Request{request}, session().project_version());
  }

  const protocol::Reply::Exported* exported(const std::optional<protocol::ControlOutcome>& answered) {
    const protocol::Reply* reply = reply_of(answered);
    return reply == nullptr ? nullptr : std::get_if<protocol::Reply::Exported>(&reply->value);
  }

  // Hands the worker's outcomes to the window and reads the inspector's
  // answer until it has come.
  std::string inspector_status() {
    for (int turns = 0; turns < 4; ++turns) {
      desk().poll_export_worker();
      if (!desk().inspector_export_waiting()) break;
      auto event = events_.next();
      if (!event) break;
      if (auto* exported = std::get_if<ExportEvent>(&*event)) desk().finish_export(std::move(exported->outcome));
    }
    auto rows = desk().inspector_export_rows();
    return rows ? rows->status : "<no rows>";
  }

  domain::NodeId card_, badge_, hero_, sliver_, tower_, wide_;
};

TEST_F(DeskNodeExports, APdfExportRastersTheShadowedNodeAndKeepsTheTextAsText) {
  // Through "exportnode": the card's PDF setting sizes the page.
  Asked asked = export_node(card_, 0, "card.pdf");
  const auto answered = pump(asked);
  const auto* done = exported(answered);
  ASSERT_NE(done, nullptr) << refusal(answered);
  EXPECT_EQ(done->locator.path, "card.pdf");
  EXPECT_EQ(project_files(), std::vector<std::string>{"card.pdf"});

  const std::string file = (project() / "card.pdf").string();
  EXPECT_NE(tool_output("/usr/bin/qpdf", {"--check", file}).find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_NE(tool_output("/usr/bin/pdfinfo", {file}).find("120 x 80 pts"), std::string::npos);
  EXPECT_NE(tool_output("/usr/bin/pdftotext", {file, "-"}).find("Quarterly"), std::string::npos);
  // One image: the badge with its shadow at twice the page's resolution.
  const std::string images = tool_output("/usr/bin/pdfimages", {"-list", file});
  std::vector<std::string> rows;
  std::istringstream lines(images);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string page, number, type;
    fields >> page >> number >> type;
    if (type == "image") rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 1U) << images;
  std::istringstream row(rows.front());
  int page = 0, number = 0, width = 0, height = 0;
  std::string type;
  row >> page >> number >> type >> width >> height;
  EXPECT_GE(width, 60) << images;
  EXPECT_GE(height, 40) << images;
}

TEST_F(DeskNodeExports, ANodeExportScalesByItsSettingAndNamesTheFileWithItsSuffix) {
  Asked asked = export_node(hero_, 0, "hero.png");
  const auto answered = pump(asked);
  const auto* done = exported(answered);
  ASSERT_NE(done, nullptr) << refusal(answered);
  EXPECT_EQ(done->locator.path, "hero-large.png");
  EXPECT_EQ(done->width, 80U);
  EXPECT_EQ(done->height, 60U);
  std::ifstream in(project() / "hero-large.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = application::png_decode::PurePngDecoder{}.decode(bytes);
  ASSERT_TRUE(image.has_value()) << image.error().message();
  ASSERT_EQ(image->width(), 80U);
  for (const std::size_t at : {std::size_t{(1 * 80 + 1) * 4}, std::size_t{(30 * 80 + 40) * 4},
                                std::size_t{(58 * 80 + 78) * 4}}) {
    const auto px = image->rgba().subspan(at, 4);
    EXPECT_NEAR(px[0], 255, 2);
    EXPECT_NEAR(px[1], 0, 2);
    EXPECT_NEAR(px[2], 0, 2);
    EXPECT_NEAR(px[3], 255, 2);
  }

  // A named format ignores the index: scale 1, no suffix.
  Asked named = export_node(hero_, 7, "plain.webp", domain::ExportFormat::Webp);
  const auto plain = pump(named);
  ASSERT_NE(exported(plain), nullptr) << refusal(plain);
  EXPECT_EQ(exported(plain)->width, 40U);
  EXPECT_TRUE(std::filesystem::exists(project() / "plain.webp"));
}

TEST_F(DeskNodeExports, NodeAndPdfRefusalsAnswerOnceAndLeaveNoStaging) {
  const std::string hero = hero_.to_string();
  const domain::NodeId missing = domain::NodeId::fresh();
  const std::string escaping = application::exports::validate_export_path("../hero-large.png").error().message();
  struct Case {
    domain::NodeId node;
    std::uint64_t setting;
    std::string path;
    std::string text;
  };
  const std::vector<Case> cases = {
      {missing, 0, "a.png", fmt::format("no node {} in scene {}", missing.to_string(), scene_.to_string())},
      {hero_, 2, "a.png",
       fmt::format("node {} holds 2 export settings, so there is none at index 2; set them with set_node_exports "
                   "and read them back from get_nodes",
                   hero)},
      {hero_, 1, "hero.jpg",
       "the destination hero.jpg does not end in .jpeg, which is what this setting's format publishes"},
      {hero_, 0, "../hero.png", escaping},
      {sliver_, 7, "a.png",
       fmt::format("node {} is 0.2 units wide and its export setting scales by 1, which is 0 pixels; each edge must "
                   "be between 1 and 8192",
                   sliver_.to_string())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Asked asked = export_node(c.node, c.setting, c.path, c.node == sliver_ ? std::optional(domain::ExportFormat::Png)
                                                                           : std::nullopt);
    EXPECT_EQ(refusal(take(asked)), c.text);
  }
  // 100 wide is fine; 5000 tall at scale 2 is not.
  Asked tall = [&] {
    domain::Document document = session().document();
    (void)document.scene_mut(scene_)->edit_node(
        tower_, [](domain::Node& n) { n.exports = {domain::ExportSetting{domain::ExportFormat::Png, 2.0F, ""}}; });
    replace_document(std::move(document));
    return export_node(tower_, 0, "a.png");
  }();
  EXPECT_EQ(refusal(take(tall)),
            fmt::format("node {} is 5000 units tall and its export setting scales by 2, which is 10000 pixels; each "
                        "edge must be between 1 and 8192",
                        tower_.to_string()));
  EXPECT_EQ(work().export_ids().last, 0U);

  // A PDF whose 2x raster would pass the edge limit fails after its start.
  Asked wide = export_node(wide_, 0, "wide.pdf", domain::ExportFormat::Pdf);
  EXPECT_EQ(refusal(take(wide)), "PDF 2x effect raster exceeds the clean export dimension limit");
  EXPECT_EQ(wide.claim->state(), ClaimState::Done);
  EXPECT_EQ(work().export_ids().last, 1U);
  EXPECT_FALSE(work().pending_export().has_value());
  wait_for_no_staging();
  EXPECT_EQ(project_files(), std::vector<std::string>{});
}

TEST_F(DeskNodeExports, TheInspectorPublishesThroughTheExportRoadAndKeepsItsStatusWithItsView) {
  show(session(), scene_, {hero_});
  auto rows = desk().inspector_export_rows();
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->settings.size(), 2U);
  EXPECT_EQ(rows->roots.size(), 1U);
  EXPECT_EQ(rows->status, "");

  // The path typed and the row's Export button, as `PanelController`'s
  // intent handlers hand them to the desk.
  desk().set_export_path("hero.png");
  desk().run_inspector_export(0);
  EXPECT_EQ(desk().inspector_export_rows()->status, "Exporting…");
  // One at a time: a second publish is refused and says so.
  const protocol::Reply again = desk().publish_inspector_export(
      protocol::Property::ExportPublish{desk().export_context_fingerprint(), 0, 0, "hero.png", false});
  EXPECT_EQ(std::get<protocol::Reply::Refused>(again.value).message, "another inspector export is in progress");
  EXPECT_EQ(desk().inspector_export_rows()->status, "another inspector export is in progress");

  EXPECT_EQ(inspector_status(), "Exported hero-large.png");
  EXPECT_TRUE(std::filesystem::exists(project() / "hero-large.png"));
  // Another selection hides the line; the same view shows it again.
  show(session(), scene_, {card_});
  EXPECT_EQ(desk().inspector_export_rows()->status, "");
  show(session(), scene_, {hero_});
  EXPECT_EQ(desk().inspector_export_rows()->status, "Exported hero-large.png");

  // A request from an older view is refused, and so is a node without a
  // box, and a destination past the roots.
  const auto refused = [&](protocol::Property::ExportPublish publish) {
    const protocol::Reply reply = desk().publish_inspector_export(publish);
    const auto* no = std::get_if<protocol::Reply::Refused>(&reply.value);
    return no != nullptr ? no->message : std::string("<not refused>");
  };
  const std::uint64_t key = desk().export_context_fingerprint();
  EXPECT_EQ(refused({key + 1, 0, 0, "hero.png", false}), "export view is stale; retry with the refreshed settings");
  EXPECT_EQ(refused({key, 0, 1, "hero.png", false}), "no approved export destination at this index");
  show(session(), scene_, {hero_, card_});
  EXPECT_FALSE(desk().inspector_export_rows().has_value());
  EXPECT_EQ(refused({desk().export_context_fingerprint(), 0, 0, "hero.png", false}),
            "select one 2D node with a stored box");
  // A refusal from the export road becomes the status line too.
  show(session(), scene_, {hero_});
  rig_->window.dragging = true;
  desk().run_inspector_export(0);
  EXPECT_EQ(desk().inspector_export_rows()->status, "a gizmo drag is in progress");
  rig_->window.dragging = false;
}

// The export section shows each node's own path: the one typed for it, else
// its name made portable in "exports" with its format's extension; choosing
// another format renames the extension.
TEST_F(DeskNodeExports, EachNodeShowsItsOwnExportPathWhoseExtensionFollowsItsFormat) {
  struct Named {
    const domain::NodeId* node;
    std::string name;
    std::string path;
  };
  const Named named[] = {
      {&card_, "Card: Q3?", "exports/Card- Q3-.pdf"},
      {&hero_, "Hero", "exports/Hero.png"},
      {&tower_, " . ", "exports/Export.png"},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.name);
    (void)staged_document(session()).scene_mut(scene_)->edit_node(*n.node, [&](domain::Node& node) { node.name = n.name; });
    ASSERT_EQ(session().document().scene(scene_)->node(*n.node)->name, n.name);
    show(session(), scene_, {*n.node});
    EXPECT_EQ(export_path(desk()), n.path);
  }

  // A path typed for the hero is the hero's alone.
  show(session(), scene_, {hero_});
  desk().set_export_path("site/hero.png");
  EXPECT_EQ(export_path(desk()), "site/hero.png");
  show(session(), scene_, {card_});
  EXPECT_EQ(export_path(desk()), "exports/Card- Q3-.pdf");

  // WebP chosen for the hero's first setting: the setting and the path's
  // extension follow; so does a name never typed. The setting is the edit
  // verbs' to write: the desk asks them for the node's new list.
  for (const auto& [node, path] : {std::pair{hero_, "site/hero.webp"}, std::pair{card_, "exports/Card- Q3-.webp"}}) {
    show(session(), scene_, {node});
    rig_->window.edits.clear();
    desk().edit_export_row(ui::Intent{ui::Intent::EditExport{2, 2.0F, std::nullopt, 0}});
    ASSERT_EQ(rig_->window.edits.size(), 1U);
    const auto* asked = std::get_if<protocol::Edit::NodeExports>(&rig_->window.edits.front().value);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->node, node);
    ASSERT_FALSE(asked->settings.empty());
    EXPECT_EQ(asked->settings.front().format, domain::ExportFormat::Webp);
    EXPECT_EQ(export_path(desk()), path);
  }
  show(session(), scene_, {hero_, card_});
  EXPECT_EQ(export_path(desk()), "<no section>");
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
