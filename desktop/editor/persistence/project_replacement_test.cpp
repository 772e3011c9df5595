// Documents replacing the open one, with a real store, the real
// persistence and image workers and the real outside-tool importer:
// `ProjectStorage` built without a window (testing/project_storage_fixture.hpp)
// and handed each request as `RequestDispatcher` hands it over: "open",
// "importzqv" and "new" wait for their asset workspace, then install the
// document with it and answer once; the refusals before any job. The
// routing around the desk is tested on the window (window_documents_test.cpp):
// the welcome frames the idle pass holds back while a project opens, and the
// control gate while the window fit is pending.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/raster/pure_png_decoder.hpp"
#include "editor/requests/intake.hpp"
#include "editor/persistence/testing/project_requests.hpp"
#include "editor/persistence/testing/project_storage_fixture.hpp"
#include "editor/testing/store_fixture.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using testing::StoreFixture;

using testing::open_request;
using testing::refusal_of;

const domain::AssetId& tiny_png_id() {
  static const domain::AssetId id = domain::AssetId::from_content(infrastructure::zqv::testing::tiny_png());
  return id;
}

// The desk with the store, the import services and running persistence and
// image workers, all posting into `events`; it may install a document.
struct DeskReplacing {
  StoreFixture fixture;
  testing::CollectedEvents events;
  ProjectStorageFixture rig{testing::small_document("Start")};
  std::optional<base::Receiver<WelcomeJob>> welcome_jobs;

  DeskReplacing() {
    rig.host.installs = true;
    rig.documents = fixture.store();
    rig.imports = ImportPorts{fixture.store(), fixture.store(), std::make_shared<testing::PureDecoder>(),
                              std::make_shared<const infrastructure::zqv::TovrekImporter>()};
    rig.work.put_worker(std::move(*PersistenceWorker::start(
        [proxy = events.proxy()](WorkerInbox<PersistenceJob> inbox) { persistence_worker_body(std::move(inbox), proxy); })));
    rig.work.put_worker(std::move(*ImageWorker::start(
        [proxy = events.proxy(), store = fixture.store()](WorkerInbox<ImageJob> inbox) {
          image_worker_body(std::move(inbox), proxy, store, store, std::make_shared<testing::PureDecoder>());
        })));
  }
  ~DeskReplacing() {
    rig.work.put_worker(std::unique_ptr<PersistenceWorker>());
    rig.work.put_worker(std::unique_ptr<ImageWorker>());
  }

  // The welcome screen up, as the welcome flow shows it.
  void show_welcome() {
    auto [jobs, receiver] = base::channel<WelcomeJob>();
    welcome_jobs.emplace(std::move(receiver));
    rig.screens.show_welcome(std::move(jobs));
  }

  // `request` handed to the desk's road for its kind, as `RequestDispatcher`
  // hands it over with the import services present: "new" to the desk's
  // own road, the rest to the persistence road.
  base::Receiver<protocol::ControlOutcome> request(protocol::Request request,
                                                   std::optional<protocol::ProjectVersion> version,
                                                   SharedClaim claim = RequestClaim::posted()) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    const auto* project = std::get_if<protocol::Project>(&request.value);
    const bool created = project != nullptr && std::holds_alternative<protocol::Project::New>(project->value);
    ControlEvent event{protocol::RequestEnvelope{std::move(request), version}, std::move(sender), std::move(claim)};
    if (created) {
      rig.desk.start_new_project(std::move(event));
    } else {
      rig.desk.start_persistence_request(std::move(event));
    }
    return std::move(receiver);
  }
  base::Receiver<protocol::ControlOutcome> request(protocol::Request request) {
    return this->request(std::move(request), rig.session().project_version());
  }
  // Hands posted events to the desk until `receiver` holds the answer.
  protocol::Reply answer(base::Receiver<protocol::ControlOutcome>& receiver) {
    for (int n = 0; n < 8; ++n) {
      if (auto outcome = receiver.try_recv()) return std::get<protocol::ControlOutcome::Versioned>(outcome->value).reply;
      auto event = events.next();
      if (!event) break;
      (void)rig.deliver(std::move(*event));
    }
    auto outcome = receiver.try_recv();
    if (!outcome) return protocol::Reply::refused("<no answer>");
    return std::get<protocol::ControlOutcome::Versioned>(outcome->value).reply;
  }
};

protocol::Request import_request(std::string path, std::uint32_t root = 1) {
  return protocol::Request{protocol::ZqvImport{false, *protocol::RootId::from_value(root), std::move(path)}};
}

TEST(ProjectReplacement, AnOpenedPackageWaitsForItsWorkspaceAndLoadsItsImagesThroughIt) {
  DeskReplacing road;
  // A package whose document draws an image stored in the package.
  auto workspace = road.fixture.store()->create_workspace();
  ASSERT_TRUE(workspace);
  ASSERT_TRUE((*workspace)->insert(infrastructure::zqv::testing::tiny_png()));
  domain::Document saved = testing::small_document("Saved");
  domain::Scene* scene = saved.scene_mut(saved.scenes().front().id());
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = "Picture";
  node.data = domain::NodeData{domain::Image{tiny_png_id(), base::Vec2{1.0F, 1.0F}}};
  ASSERT_TRUE(scene->insert(scene->root(), node, 0));
  ASSERT_TRUE(road.fixture.store()->save(StoreFixture::at("a.florn"), saved, *workspace));

  road.show_welcome();
  const std::uint64_t revision = road.rig.session().revision();
  auto answer = road.request(open_request("a.florn"));
  // The opened document is not installed before its workspace exists.
  auto opened = road.events.next();
  ASSERT_TRUE(opened);
  (void)road.rig.deliver(std::move(*opened));
  EXPECT_TRUE(road.rig.work.pending_image_store());
  EXPECT_EQ(road.rig.session().document().name(), "Start");

  const protocol::Reply reply = road.answer(answer);
  const auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
  ASSERT_NE(project, nullptr) << refusal_of(reply);
  EXPECT_EQ(project->name, "Saved");
  ASSERT_TRUE(project->locator);
  EXPECT_EQ(project->locator->path, "a.florn");
  EXPECT_EQ(road.rig.session().document().id(), saved.id());
  EXPECT_EQ(road.rig.session().revision(), revision + 1);
  EXPECT_FALSE(road.rig.session().dirty());
  EXPECT_EQ(road.rig.host.fits, 1) << "a project reply asks the window to end the welcome screen";
  ASSERT_EQ(road.rig.host.replacements.size(), 1U);
  EXPECT_EQ(road.rig.host.replacements.front().package, StoreFixture::at("a.florn"));
  ASSERT_TRUE(road.rig.images.assets());
  EXPECT_EQ(road.rig.images.assets()->generation(), 2U);
  EXPECT_TRUE(road.rig.images.assets()->loader()->load(tiny_png_id())) << "the package's images load";
  EXPECT_FALSE(road.rig.work.pending_image_store());

  // A second open of a missing package answers the store's own text.
  auto missing = road.request(open_request("none.florn"));
  const std::string expected = road.fixture.store()->open(StoreFixture::at("none.florn")).error().message();
  EXPECT_EQ(refusal_of(road.answer(missing)), expected);
}

TEST(ProjectReplacement, AnImportedDocumentReplacesTheOpenOneDirtyWithItsReport) {
  DeskReplacing road;
  const auto& png = infrastructure::zqv::testing::tiny_png();
  std::filesystem::create_directories(road.fixture.root() / "img");
  std::ofstream(road.fixture.root() / "img" / "a.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(road.fixture.root() / "Board.zqv")
      << R"({"version": "2.21", "children": [{"id": "r", "type": "rectangle", "width": 10, "height": 10,)"
         R"( "fill": [{"type": "image", "url": "img/a.png"}]}]})";

  auto answer = road.request(import_request("Board.zqv"));
  const protocol::Reply reply = road.answer(answer);
  const auto* report = std::get_if<protocol::Reply::ZqvReport>(&reply.value);
  ASSERT_NE(report, nullptr) << refusal_of(reply);
  const auto* project = std::get_if<protocol::Reply::Project>(&report->nested->value);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->name, "Board");
  EXPECT_FALSE(project->locator) << "an import has no package yet";
  EXPECT_TRUE(road.rig.session().dirty());
  EXPECT_FALSE(road.rig.session().package());
  ASSERT_TRUE(road.rig.images.assets());
  EXPECT_TRUE(road.rig.images.assets()->loader()->load(tiny_png_id())) << "the imported image loads";
  EXPECT_EQ(road.rig.toast.text(),
            std::optional<std::string>(fmt::format("Imported Board: {} notes", report->report.size())));
}

TEST(ProjectReplacement, NewWaitsForItsWorkspaceToo) {
  DeskReplacing road;
  auto answer = road.request(protocol::Request{protocol::Project{protocol::Project::New{false, "Fresh"}}});
  EXPECT_TRUE(road.rig.work.pending_image_store());
  const protocol::Reply reply = road.answer(answer);
  const auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
  ASSERT_NE(project, nullptr) << refusal_of(reply);
  EXPECT_EQ(project->name, "Fresh");
  EXPECT_EQ(road.rig.session().document().scenes().front().name(), "Scene 1");
  ASSERT_TRUE(road.rig.images.assets());
  EXPECT_EQ(road.rig.images.assets()->generation(), 2U);
}

// While a person holds a gizmo handle "new" waits for it, before it asks
// whether an image worker is there to prepare the workspace.
TEST(ProjectReplacement, NewIsRefusedWhileAGizmoHandleIsHeld) {
  for (const bool worker : {true, false}) {
    SCOPED_TRACE(worker ? "with the image worker" : "without it");
    DeskReplacing road;
    if (!worker) road.rig.work.put_worker(std::unique_ptr<ImageWorker>());
    road.rig.host.dragging = true;
    auto held = road.request(protocol::Request{protocol::Project{protocol::Project::New{true, "N"}}});
    EXPECT_EQ(refusal_of(road.answer(held)), "a gizmo drag is in progress");
    EXPECT_FALSE(road.rig.work.pending_image_store());
    EXPECT_EQ(road.rig.session().document().name(), "Start");
    road.rig.host.dragging = false;
  }
}

TEST(ProjectReplacement, RefusalsBeforeAnyJob) {
  DeskReplacing road;
  road.fixture.save("a.florn", testing::small_document("A"));
  std::ofstream(road.fixture.root() / "Board.zqv") << R"({"version": "2.21", "children": []})";
  const std::string unsaved = "the open document has unsaved changes; save it first, or pass discard to throw them away";

  auto observe = road.request(open_request("a.florn"), std::nullopt);
  EXPECT_EQ(refusal_of(road.answer(observe)), "invalid request envelope");
  auto stale = road.rig.session().project_version();
  stale.revision += 1;
  auto stale_answer = road.request(open_request("a.florn"), stale);
  EXPECT_EQ(refusal_of(road.answer(stale_answer)), "stale project version");
  auto unapproved = road.request(import_request("Board.zqv", 7));
  EXPECT_EQ(refusal_of(road.answer(unapproved)), "Tovrek source is not approved or unavailable");

  (void)road.rig.session().mark_dirty();
  auto open_dirty = road.request(open_request("a.florn"));
  EXPECT_EQ(refusal_of(road.answer(open_dirty)), unsaved);
  auto import_dirty = road.request(import_request("Board.zqv"));
  EXPECT_EQ(refusal_of(road.answer(import_dirty)), unsaved);
  auto new_dirty = road.request(protocol::Request{protocol::Project{protocol::Project::New{false, "N"}}});
  EXPECT_EQ(refusal_of(road.answer(new_dirty)), unsaved);

  // discard passes; a second request meanwhile is refused.
  auto first = road.request(open_request("a.florn", true));
  auto second = road.request(import_request("Board.zqv"));
  auto second_reply = second.try_recv();
  ASSERT_TRUE(second_reply);
  EXPECT_EQ(refusal_of(std::get<protocol::ControlOutcome::Versioned>(second_reply->value).reply),
            "another persistence operation is in progress");
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Project>(road.answer(first).value));

  // A withdrawn request runs nothing.
  auto claim = RequestClaim::posted();
  ASSERT_TRUE(claim->move(ClaimState::Posted, ClaimState::Withdrawn));
  auto withdrawn = road.request(open_request("a.florn", true), road.rig.session().project_version(), claim);
  EXPECT_FALSE(road.rig.work.pending_persistence());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
