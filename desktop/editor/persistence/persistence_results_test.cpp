// `ProjectStorage`'s save road, the desk built without a window
// (testing/project_storage_fixture.hpp): Ctrl+S or a "save" request,
// staging on the real persistence worker, the commit and the one answer,
// against a real package store on disk.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/persistence/testing/project_storage_fixture.hpp"
#include "editor/testing/store_fixture.hpp"
#include "editor/workers/persistence_worker.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using testing::StoreFixture;

// The desk over `document` stored at "a.florn", with the store and a real
// persistence worker posting into `events`.
struct SaveRoad {
  StoreFixture fixture;
  testing::CollectedEvents events;
  domain::Document document = testing::small_document("Doc");
  ProjectStorageFixture rig{document};

  SaveRoad() {
    fixture.save("a.florn", document);
    rig.documents = fixture.store();
    EXPECT_TRUE(replace(document, StoreFixture::at("a.florn")));
    start_worker();
  }
  void start_worker() {
    rig.work.put_worker(std::move(*PersistenceWorker::start(
        [proxy = events.proxy()](WorkerInbox<PersistenceJob> inbox) { persistence_worker_body(std::move(inbox), proxy); })));
  }
  // Installs `replacing` as the open document, as a replacement does.
  bool replace(domain::Document replacing, std::optional<PackageLocator> package) {
    return rig.session().replace_document(std::move(replacing), std::move(package), SessionLocks{}).has_value();
  }
  // Hands the next persistence outcome to the desk as the window's loop
  // would.
  void deliver_next() {
    auto event = events.next();
    ASSERT_TRUE(event) << "no persistence outcome arrived";
    EXPECT_TRUE(rig.deliver(std::move(*event)));
  }
  // A "save" request as a control client sends it; the receiver of its answer.
  base::Receiver<protocol::ControlOutcome> request_save(const std::string& path, bool overwrite = false,
                                                        std::shared_ptr<RequestClaim> claim = RequestClaim::posted()) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    protocol::Request request{protocol::Project{protocol::Project::Save{overwrite, StoreFixture::at(path).root, path}}};
    rig.desk.start_persistence_request(
        ControlEvent{protocol::RequestEnvelope{std::move(request), rig.session().project_version()},
                     std::move(sender), std::move(claim)});
    return std::move(receiver);
  }
};

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "<not refused>";
}

std::optional<protocol::Reply> answer_of(base::Receiver<protocol::ControlOutcome>& receiver) {
  auto outcome = receiver.try_recv();
  if (!outcome) return std::nullopt;
  return std::get<protocol::ControlOutcome::Versioned>(outcome->value).reply;
}

TEST(SaveRoad, CtrlSCommitsTheOpenPackage) {
  SaveRoad road;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("save", sink));
  spdlog::set_level(spdlog::level::info);

  staged_document(road.rig.session()) = testing::renamed(road.document, "Edited");
  (void)road.rig.session().mark_dirty();
  const std::uint64_t revision = road.rig.session().revision();
  const shell::LogicalKey s = std::string("s");
  EXPECT_FALSE(road.rig.desk.save_shortcut_key(s, shell::Modifier::shift | shell::Modifier::command));
  ASSERT_TRUE(road.rig.desk.save_shortcut_key(s, shell::Modifier::command));
  road.deliver_next();  // staged: the commit job goes to the worker
  road.deliver_next();  // committed

  auto replies = road.rig.desk.take_project_replies();
  ASSERT_EQ(replies.size(), 1u);
  const auto* project = std::get_if<protocol::Reply::Project>(&replies[0].value);
  ASSERT_NE(project, nullptr) << refusal_of(replies[0]);
  EXPECT_EQ(project->name, "Edited");
  EXPECT_EQ(road.rig.session().revision(), revision + 1);
  EXPECT_FALSE(road.rig.session().dirty());
  EXPECT_EQ(road.fixture.store()->open(StoreFixture::at("a.florn"))->document.name(), "Edited");
  EXPECT_TRUE(road.fixture.staging_left().empty());

  bool saved_logged = false;
  for (const auto& line : sink->last_formatted()) saved_logged |= line.find("document saved locator=1/a.florn") != std::string::npos;
  EXPECT_TRUE(saved_logged);
  spdlog::set_default_logger(previous);

  // Without a package there is nothing to save to.
  ASSERT_TRUE(road.replace(testing::small_document("New"), std::nullopt));
  ASSERT_TRUE(road.rig.desk.save_shortcut_key(s, shell::Modifier::command));
  replies = road.rig.desk.take_project_replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(refusal_of(replies[0]), "Save requires a destination; the native Save as picker is unavailable");
}

TEST(SaveRoad, RefusalsOfTheRequest) {
  SaveRoad road;
  // Over another document's package.
  const domain::Document other = testing::small_document("Other");
  road.fixture.save("b.florn", other);
  auto over = road.request_save("b.florn");
  road.deliver_next();
  auto refused = answer_of(over);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refusal_of(*refused), "\"b.florn\" already holds a different document (" + other.id().to_string() +
                                      "), which is not the one that is open; saving would replace work this editor "
                                      "cannot undo. Pass overwrite to replace it, or save to another path");

  // A second save while the first is staging or committing.
  auto first = road.request_save("a.florn");
  auto second = road.request_save("a.florn");
  auto busy = answer_of(second);
  ASSERT_TRUE(busy);
  EXPECT_EQ(refusal_of(*busy), "another persistence operation is in progress");
  road.deliver_next();
  auto committing = road.request_save("a.florn");
  EXPECT_EQ(refusal_of(*answer_of(committing)), "another persistence operation is in progress");
  road.deliver_next();
  auto done = answer_of(first);
  ASSERT_TRUE(done);
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Project>(done->value)) << refusal_of(*done);

  // An observe envelope and a stale version.
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  road.rig.desk.start_persistence_request(ControlEvent{
      protocol::RequestEnvelope{protocol::Request{protocol::Project{protocol::Project::Save{false, StoreFixture::at("a.florn").root, "a.florn"}}},
                                std::nullopt},
      sender, RequestClaim::posted()});
  EXPECT_EQ(refusal_of(*answer_of(receiver)), "invalid request envelope");
}

// The open package's document uses a picture whose bytes are nowhere: its
// own package is not written without it, another package is, and the
// answer names what that one goes without.
TEST(SaveRoad, SavingElsewhereGoesWithoutAnAssetItCannotReadWhileSavingInPlaceRefuses) {
  SaveRoad road;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("save", sink));
  spdlog::set_level(spdlog::level::info);
  domain::Image image;
  image.asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  image.size = {10, 10};
  domain::Document document = testing::renamed(road.document, "Edited");
  ASSERT_TRUE(document.scene_mut(document.scenes().front().id())
                  ->push_root(domain::layout::testing::make_node(domain::NodeData{image})));
  ASSERT_TRUE(road.replace(document, StoreFixture::at("a.florn")));
  const std::string missing = fmt::format("no source is available for referenced asset `{}`", image.asset);

  auto in_place = road.request_save("a.florn");
  road.deliver_next();
  auto refused = answer_of(in_place);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refusal_of(*refused), "the document at \"" + (road.fixture.root() / "a.florn").string() +
                                      "\" could not be written: " + missing);
  EXPECT_EQ(road.fixture.store()->open(StoreFixture::at("a.florn"))->document.name(), "Doc");

  auto elsewhere = road.request_save("b.florn");
  road.deliver_next();
  road.deliver_next();
  auto saved = answer_of(elsewhere);
  ASSERT_TRUE(saved);
  const auto* project = std::get_if<protocol::Reply::Project>(&saved->value);
  ASSERT_NE(project, nullptr) << refusal_of(*saved);
  EXPECT_EQ(project->locator, (protocol::PackageLocator{StoreFixture::at("b.florn").root, "b.florn"}));
  EXPECT_EQ(project->left_out_assets, std::vector<domain::AssetId>{image.asset});
  EXPECT_EQ(road.rig.session().package(), StoreFixture::at("b.florn"));
  EXPECT_FALSE(road.rig.session().dirty());
  auto copy = road.fixture.store()->open(StoreFixture::at("b.florn"));
  ASSERT_TRUE(copy) << copy.error().message();
  EXPECT_EQ(copy->document.name(), "Edited");
  EXPECT_EQ(copy->document.referenced_assets().size(), 1u);
  EXPECT_TRUE(road.fixture.staging_left().empty());

  const std::string warned = fmt::format(
      "the saved package goes without an asset that could not be read locator=1/b.florn asset={} reason={}",
      image.asset, missing);
  bool logged = false;
  for (const auto& line : sink->last_formatted()) logged |= line.find(warned) != std::string::npos;
  EXPECT_TRUE(logged) << warned;
  spdlog::set_default_logger(previous);

  // Now its own package, the copy is not saved in place without it either.
  auto again = road.request_save("b.florn");
  road.deliver_next();
  EXPECT_EQ(refusal_of(*answer_of(again)), "the document at \"" + (road.fixture.root() / "b.florn").string() +
                                               "\" could not be written: " + missing);
}

TEST(SaveRoad, StagingNobodyCommitsIsAborted) {
  SaveRoad road;
  // The requester withdrew while the worker staged: aborted on the worker,
  // nothing written, nothing answered.
  auto claim = RequestClaim::posted();
  auto withdrawn = road.request_save("c.florn", false, claim);
  ASSERT_TRUE(claim->move(ClaimState::Posted, ClaimState::Withdrawn));
  road.deliver_next();
  road.deliver_next();  // the abort job's outcome
  EXPECT_FALSE(answer_of(withdrawn));
  EXPECT_TRUE(road.fixture.staging_left().empty());
  EXPECT_FALSE(road.fixture.scratch().has("Projects/c.florn"));

  // An edit landed while staging ran.
  auto changed = road.request_save("c.florn");
  ASSERT_TRUE(road.replace(testing::renamed(road.document, "Moved on"),
                                                               StoreFixture::at("a.florn")));
  road.deliver_next();
  road.deliver_next();
  EXPECT_EQ(refusal_of(*answer_of(changed)), "project changed while the save was being staged");
  EXPECT_TRUE(road.fixture.staging_left().empty());
  EXPECT_FALSE(road.fixture.scratch().has("Projects/c.florn"));

  // The commit job cannot be handed back: the staging is removed on the
  // emergency abort thread and the requester learns why.
  auto stranded = road.request_save("c.florn");
  auto staged = road.events.next();
  ASSERT_TRUE(staged);
  road.rig.work.put_worker(std::unique_ptr<PersistenceWorker>());
  EXPECT_TRUE(road.rig.deliver(std::move(*staged)));
  EXPECT_EQ(refusal_of(*answer_of(stranded)), "the persistence worker is unavailable");
  for (int i = 0; i < 10000 && !road.fixture.staging_left().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(road.fixture.staging_left().empty());
  EXPECT_FALSE(road.fixture.scratch().has("Projects/c.florn"));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
