// What a control request reads and the roads beside the synchronous run:
// the status capture, the view snapshot and the read queries on
// `RequestDispatcher` itself (requests/testing/request_dispatcher_fixture.hpp);
// recovery requests held back on the project storage's fixture; the
// comments' replies and resolves on the real comment threads the dispatcher
// asks (control/testing/comment_requests.hpp), with the version a claimed
// run's change answers at. Prototype playback under its
// token, which crosses the window's areas, is in window_requests_test.cpp.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/comment_rows.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/control/testing/comment_requests.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "editor/requests/intake.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"
#include "editor/persistence/testing/project_storage_fixture.hpp"
#include "editor/requests/testing/posted_requests.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace claimed_run_testing;

// --------------------------------------------------------------- recovery

// A recovery worker that takes jobs and never answers, so the job stays in
// flight for as long as the test needs.
std::unique_ptr<RecoveryWorker> silent_worker() {
  // Jobs are taken and dropped, and the loop ends once next() yields nothing.
  return std::move(*RecoveryWorker::start([](WorkerInbox<RecoveryJob> inbox) {
    while (inbox.next()) {
    }
  }));
}

// The recovery road's own refusals; the dispatcher hands these requests to
// it unclaimed (ControlIntake.EachWorkerKindIsHandedToItsRoadUnclaimed).
TEST(RecoveryRequests, AJournalWriteOrTheWelcomeQuestionHoldsThemBack) {
  // Declared before the fixture that later owns the store, so it is destroyed after it: the
  // store's folder still exists when the store goes away.
  infrastructure::storage::testing::ScratchFolder folder;
  ProjectStorageFixture f(flow_document().document);
  auto store = infrastructure::recovery::FileRecoveryStore::open_as(
      folder.path(), application::recovery::RecoveryId(base::new_v7()));
  ASSERT_TRUE(store.has_value());
  f.recovery = std::move(*store);
  // The worker has to be in place before a job is submitted, and being silent it cannot finish the
  // job between the submission and the last check.
  f.work.put_worker(silent_worker());
  const Request list{ReadRequest{ReadRequest::Recovery{}}};
  const Request adopt{protocol::Project{protocol::Project::AdoptRecovery{true, false, RecoveryId(base::new_v7())}}};
  // Posts one request, hands it straight to the recovery road and gives back the reply. The result
  // is empty when no outcome has arrived or when the outcome is not a versioned one, and a reply
  // that did arrive must also leave its claim Done.
  const auto ask = [&](Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
    Posted posted = post(std::move(request), version);
    f.desk.handle_recovery_request(std::move(posted.event));
    // try_recv does not wait, so the road must have answered before handle_recovery_request
    // returns.
    auto outcome = posted.reply.try_recv();
    const auto* versioned = outcome ? std::get_if<ControlOutcome::Versioned>(&outcome->value) : nullptr;
    if (versioned == nullptr) return std::optional<Reply>{};
    EXPECT_EQ(posted.claim->state(), ClaimState::Done);
    return std::optional<Reply>{versioned->reply};
  };

  // Welcome: the listing comes from its question (none here), and an
  // adoption must name the state it offers.
  auto [jobs, receiver] = base::channel<WelcomeJob>();
  // With the welcome screen up, the road answers from that screen. It is dropped again further
  // down so that the second half of the test meets the document's road.
  f.screens.put_welcome(WelcomeScreen{std::move(jobs)});
  auto listed = ask(list);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, (Reply{Reply::Recovery{}}));
  // The adoption carries the current project version, so what refuses it is the missing offer and
  // not a stale version. An absent answer is replaced by Ok, which holds no refusal text, so
  // silence fails the comparison as well.
  EXPECT_EQ(refusal(ask(adopt, f.session().project_version()).value_or(Reply{Reply::Ok{}})),
            "Recovery choice is unavailable; the question is unchanged");
  f.screens.drop_welcome();

  // A journal write in flight, submitted here as the document's road
  // submits it for a dirty document.
  ASSERT_TRUE(f.work.submit_recovery(RecoveryJob::Record{f.session().document(), std::nullopt, nullptr, std::nullopt},
                                     f.recovery, f.documents)
                  .has_value());
  // A guard for the next check: without a job in flight, the listing would have no journal write
  // to be held back by.
  ASSERT_TRUE(f.work.recovery_job_in_flight());
  // Even a plain listing is refused while the write runs, not just a request that changes
  // something.
  EXPECT_EQ(refusal(ask(list).value_or(Reply{Reply::Ok{}})), "a recovery journal write is in progress; try again");
}

// ------------------------------------------------------------------ reads

TEST(ReadQueries, StatusLeavesQueuedEventsInPlace) {
  RequestDispatcherFixture f(flow_document().document);
  (void)f.context().outbox.take();
  // The outbox was emptied just before, so this event is the one entry in the queue and the check
  // at the end can ask for exactly one.
  f.context().outbox.post(protocol::Event{protocol::Event::ToolChanged{protocol::Tool::Rectangle}});
  const Reply status = f.road.control(Request{ReadRequest{ReadRequest::Status{}}});
  const auto* state = std::get_if<Reply::State>(&status.value);
  ASSERT_NE(state, nullptr);
  // The reply may carry other events beside the status, so the loop looks for it at any position.
  bool has_status = false;
  for (const auto& event : state->events) {
    has_status = has_status || std::holds_alternative<protocol::Event::StatusChanged>(event.value);
  }
  EXPECT_TRUE(has_status);
  EXPECT_EQ(f.screens.panel_views_posted, 1);
  // The queue still holds exactly the tool event: the status capture neither moved it into its
  // reply nor left its own events behind.
  const auto queued = f.context().outbox.take();
  ASSERT_EQ(queued.size(), 1U);
  EXPECT_EQ(queued[0], (protocol::Event{protocol::Event::ToolChanged{protocol::Tool::Rectangle}}));
}

TEST(ReadQueries, ViewSnapshotNamesTheOpenSceneAndTheCameraItShows) {
  // A fixture without a document has no open scene. The snapshot says so with an empty name and
  // the index -1, since 0 is the first scene.
  RequestDispatcherFixture empty;
  const ViewSnapshot none = empty.road.view_snapshot();
  EXPECT_EQ(none.scene_name, "");
  EXPECT_EQ(none.scene_index, -1);
  EXPECT_FALSE(none.kind.has_value());
  EXPECT_FALSE(none.camera_3d.has_value());

  Flow flow = flow_document();
  // This scene is built just for its parts. Its id, camera, device, root and nodes go into a
  // second scene whose kind is ThreeD, which keeps the root and the node table consistent with
  // each other.
  const domain::Scene made = domain::Scene::new_with_root(
      "Space", domain::SceneCamera{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 1.0F, 0.1F, 100.0F}});
  flow.document.add_scene(domain::Scene(made.id(), "Space", domain::SceneKind::ThreeD, made.camera(),
                                        made.prototype_device(), made.root(), made.nodes()));
  // The document is moved in, so flow.document must not be read after this line.
  RequestDispatcherFixture f(std::move(flow.document));
  // The view as a resize to 800 by 600 at scale 1 leaves it; the orbit
  // camera is there all along, which only a 3D scene shows.
  f.base.camera.viewport = {800, 600};
  f.readings.orbit_camera = camera::Camera3d{};
  // The scene command as the command runner carries it out.
  f.edits.on_command = [&](const Command& command) {
    if (const auto* scene = std::get_if<Command::Scene>(&command.value)) f.session().open_scene_at(scene->row);
  };
  const ViewSnapshot flat = f.road.view_snapshot();
  EXPECT_EQ(flat.scene_name, "Flow");
  EXPECT_EQ(flat.scene_index, 0);
  EXPECT_EQ(flat.kind, domain::SceneKind::TwoD);
  EXPECT_EQ(flat.camera_2d, f.context().view.camera);
  EXPECT_EQ(flat.logical_size, f.context().view.viewport);
  EXPECT_EQ(flat.scale_factor, 1.0);
  // The orbit camera was set above, so its absence here comes from the scene's kind and not from a
  // missing reading.
  EXPECT_FALSE(flat.camera_3d.has_value()) << "a 2D scene shows the 2D camera";

  // Row 1 is the scene added after "Flow", which has index 0. The command is sent with the
  // dispatcher's current control version, and an empty answer means it was not refused.
  ASSERT_EQ(answer(f.road, Request{Command{Command::Scene{1}}}, f.road.control_version()), "");
  const ViewSnapshot deep = f.road.view_snapshot();
  EXPECT_EQ(deep.scene_name, "Space");
  EXPECT_EQ(deep.scene_index, 1);
  EXPECT_EQ(deep.kind, domain::SceneKind::ThreeD);
  EXPECT_TRUE(deep.camera_3d.has_value()) << "a 3D scene shows its orbit camera";
}

TEST(ReadQueries, ViewSnapshotNamesTheEditedPathOnlyWhenItIsTheOneSelectedNodeOfTheOpenScene) {
  const Flow flow = flow_document();
  RequestDispatcherFixture f(flow.document);
  // One session and selection to try; `named` tells whether the snapshot should carry the edited
  // path. The edited node is flow.home in each case, so just the scene and the selection vary.
  struct Case {
    const char* name;
    bool in_open_scene;
    std::vector<domain::NodeId> selection;
    bool named;
  };
  const Case cases[] = {
      {"the edited path alone", true, {flow.home}, true},
      {"beside another node", true, {flow.home, flow.details}, false},
      {"another node selected", true, {flow.details}, false},
      {"nothing selected", true, {}, false},
      {"a session of another scene", false, {flow.home}, false},
  };
  for (const Case& c : cases) {
    // A fresh scene id matches no scene of the document, which makes the last case a session that
    // belongs elsewhere although its node is selected.
    f.readings.editing =
        path_edit::PathEditSession{flow.home, c.in_open_scene ? flow.scene : domain::SceneId::fresh(), {}, {}, {}, {}};
    f.session().put_selection(c.selection);
    const ViewSnapshot view = f.road.view_snapshot();
    EXPECT_EQ(view.editing_path, c.named ? std::optional(flow.home) : std::nullopt) << c.name;
  }
  // The selection left by the last case is still flow.home, so with the session gone it is the
  // missing session that empties the field.
  f.readings.editing = std::nullopt;
  EXPECT_FALSE(f.road.view_snapshot().editing_path.has_value()) << "no session";
}

TEST(ReadQueries, NodeListingKeepsFiveHundredRowsAndCountsTheRest) {
  domain::Scene scene = domain::Scene::new_with_root("Many", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  // Nodes are appended at the end, so their order in the scene is n0 to n599 and the cut can be
  // checked by name.
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(scene.insert(scene.root(), scene_draw::new_node_owned_name(fmt::format("n{}", i), domain::NodeData{}),
                             kEnd));
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  RequestDispatcherFixture f(std::move(document));
  const Reply listed = f.road.control(Request{ReadRequest{ReadRequest::Nodes{}}});
  const auto& state = std::get<Reply::State>(listed.value);
  ASSERT_EQ(state.events.size(), 1U);
  const auto& nodes = std::get<protocol::Event::Nodes>(state.events[0].value);
  // 600 children give 500 rows and 100 hidden. The numbers add up to the inserted nodes, so the
  // root is neither listed nor counted, and the rows kept are the first ones, n0 to n499.
  EXPECT_EQ(nodes.rows.size(), 500U);
  EXPECT_EQ(nodes.hidden, 100U);
  EXPECT_EQ(nodes.rows.front().name, "n0");
  EXPECT_EQ(nodes.rows.back().name, "n499");
}

TEST(ReadQueries, DescribeSubtreeSkipsUndescribedSubtreesWithoutCountingThem) {
  Flow flow = flow_document();
  const domain::Scene& scene = flow.document.scenes().back();
  // The callback decides what is listed: an empty result for flow.details drops that node and
  // whatever lies below it. With false as the third argument the starting node gets no row of its
  // own.
  const auto listing = describe_subtree(scene, scene.root(), false, [&](const domain::NodeId& id, std::uint8_t depth) {
    if (id == flow.details) return std::optional<protocol::NodeView>{};
    return least_node_row(scene, id, depth);
  });
  ASSERT_EQ(listing.rows.size(), 2U);
  EXPECT_EQ(listing.rows[0].handle, flow.home);
  EXPECT_EQ(listing.rows[1].handle, flow.comment);
  // left_out stays 0 because a node the callback declines is skipped on purpose, unlike a row that
  // did not fit.
  EXPECT_EQ(listing.left_out, 0U);
  // With true the starting node is listed too, at depth 0. The depth is counted from the node
  // asked for, not from the scene's root.
  const auto named = describe_subtree(scene, flow.home, true, [&](const domain::NodeId& id, std::uint8_t depth) {
    return least_node_row(scene, id, depth);
  });
  ASSERT_EQ(named.rows.size(), 1U);
  EXPECT_EQ(named.rows[0].depth, 0);
}

TEST(ReadQueries, InstancePathRefusals) {
  Flow flow = flow_document();
  RequestDispatcherFixture f(flow.document);
  const auto ask = [&](std::vector<domain::NodeId> path) {
    return refusal(f.road.control(Request{ReadRequest{ReadRequest::InstanceNodes{std::move(path)}}}));
  };
  // flow.home is a frame and would be refused by itself, yet the answer is about the length: the
  // path's size is checked before its nodes are looked up.
  EXPECT_EQ(ask({flow.home, flow.home, flow.home}),
            "an instance path may name at most 2 instances, and 3 were given; the renderer composites 2 levels of "
            "nesting, so a deeper listing would report nodes that are on no canvas");
  EXPECT_EQ(ask({}),
            "name at least one instance; the path is instance handles outermost first, starting with a node in the "
            "open scene");
  // Two handles are within the limit, so now the nodes are examined. The refusal names flow.home,
  // the outermost one, and the walk does not get as far as flow.details.
  EXPECT_EQ(ask({flow.home, flow.details}),
            fmt::format("node {} in the open scene is a frame and draws no scene; only a scene instance has nodes to "
                        "address",
                        flow.home.to_string()));
}

TEST(ReadQueries, IconPagesFoldCaseAndCapTheLimit) {
  // The arguments are the search text, the offset and the limit. A limit of 1000 is not refused
  // but cut to at most 200 names, while `total` still tells how many icons match.
  const auto lower = std::get<Reply::Icons>(icon_page("arrow", 0, 1000).value);
  const auto upper = std::get<Reply::Icons>(icon_page("ARROW", 0, 1000).value);
  EXPECT_EQ(lower, upper);
  EXPECT_GT(lower.total, 0U);
  EXPECT_LE(lower.names.size(), 200U);
  // An offset past the last match is an empty page, not a refusal, and it keeps the total so that
  // a caller can see it went too far.
  const auto beyond = std::get<Reply::Icons>(icon_page("arrow", lower.total + 5, 10).value);
  EXPECT_EQ(beyond.total, lower.total);
  EXPECT_TRUE(beyond.names.empty());
}

TEST(ReadQueries, ProjectHidesItsLocatorUntilTheEditorShowsIt) {
  RequestDispatcherFixture f(flow_document().document);
  // While this flag is set the project reply leaves its locator out; the same request gives it
  // once the flag is cleared.
  f.screens.growing = true;
  const Reply project = f.road.control(Request{ReadRequest{ReadRequest::ProjectInfo{}}});
  EXPECT_FALSE(std::get<Reply::Project>(project.value).locator.has_value());
  f.screens.growing = false;
  const Reply shown = f.road.control(Request{ReadRequest{ReadRequest::ProjectInfo{}}});
  EXPECT_TRUE(std::get<Reply::Project>(shown.value).locator.has_value()) << "the document road's locator";
  // An asset id the editor has nothing loaded for is answered with the readiness Unloaded and not
  // with a refusal.
  const Reply asset = f.road.control(Request{ReadRequest{ReadRequest::Asset{domain::AssetId{}}}});
  EXPECT_TRUE(std::holds_alternative<protocol::AssetReadiness::Unloaded>(
      std::get<Reply::AssetStatus>(asset.value).readiness.value));
}

// --------------------------------------------------------------- comments

TEST(Comments, ListingStateIsCaseSensitive) {
  // "Open" and "open" differ in one letter's case: the first is refused, the second lists the
  // thread.
  RequestDispatcherFixture f(flow_document().document);
  EXPECT_EQ(refusal(f.road.control(Request{ReadRequest{ReadRequest::Comments{"Open", std::nullopt}}})),
            "Use state open, resolved or all.");
  const Reply open = f.road.control(Request{ReadRequest{ReadRequest::Comments{"open", std::nullopt}}});
  const auto& threads = std::get<Reply::Comments>(open.value).threads;
  ASSERT_EQ(threads.size(), 1U);
  EXPECT_EQ(threads[0].status, "waiting");
}

// The comment threads resolve the comment (a document change) or refuse an
// unknown one; the run answers at the version the request left.
TEST(ClaimedRun, ADocumentChangeAnswersAtTheNextRevisionAndARefusalAtTheSame) {
  CommentRequestsRig f;
  // The version is read before the run, since the claim is made against it and the expected answer
  // is one revision above it.
  const auto before = f.session().project_version();
  auto done = run(f.control.road, Request{Request::CommentResolve{f.comment.uuid(), true}}, before);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(refusal(done->reply), "");
  EXPECT_EQ(done->version.revision, before.revision + 1);

  // Read again because the resolve moved the project on. With the current version in the claim,
  // the second request can fail just for its unknown handle, and the whole version must come back
  // unchanged.
  const auto after = f.session().project_version();
  auto missing = run(f.control.road, Request{Request::CommentResolve{base::new_v7(), true}}, after);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(refusal(missing->reply), "Unknown comment handle; call list_comments for a current comment handle.");
  EXPECT_EQ(missing->version, after);
}

// The comment threads' reply, asked through the dispatcher.
TEST(Comments, AReplyIsOneUndoStepSignedByTheClient) {
  CommentRequestsRig f;
  RequestDispatcher& road = f.control.road;
  // Each call sends the same activity line, "looked", and gives back the refusal text, which is
  // empty when the reply was taken.
  const auto reply = [&](std::string text) {
    return refusal(road.control(Request{Request::CommentReply{f.comment.uuid(), std::move(text), {"looked"}}}));
  };
  EXPECT_EQ(reply("Sure"), "Identify the calling agent with a non-empty clientInfo.name before replying.");
  // These names are accepted when the client introduces itself and turned down when it replies.
  // "person" is the author name the person's own messages carry, so an agent using it could not be
  // told apart from them; "Person" below differs in case and is allowed.
  for (const char* name : {"person", "you", " "}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(refusal(road.control(Request{Request::Client{name}})), "");
    EXPECT_EQ(reply("Sure"), "Identify the calling agent with a non-empty clientInfo.name before replying.");
  }
  ASSERT_EQ(refusal(road.control(Request{Request::Client{"Person"}})), "");
  // The client is now identified, so this refusal is about the blank text alone.
  EXPECT_EQ(reply("   "), "Reply text is empty; provide non-empty text.");
  // Counted after the refused replies, so the difference of one belongs to the accepted reply.
  const auto steps = f.session().history().undo_entries().size();
  EXPECT_EQ(reply(" Sure "), "");
  EXPECT_EQ(f.session().history().undo_entries().size(), steps + 1);

  const auto& thread = f.thread();
  ASSERT_EQ(thread.size(), 2U);
  EXPECT_EQ(thread[1].author, "Person");
  // The spaces around the text are kept: trimming serves the emptiness test, not what is stored.
  EXPECT_EQ(thread[1].text, " Sure ");
  EXPECT_EQ(thread[1].activity, std::vector<std::string>{"looked"});
  EXPECT_TRUE(std::regex_match(thread[1].time, std::regex("[0-2][0-9]:[0-5][0-9] UTC")));
  ASSERT_TRUE(thread[1].turn.has_value());
  // The turn is the comment's id followed by a fresh UUID, whose third group starts with 7, the
  // version digit of a v7 UUID. That last part keeps two replies to one comment apart.
  EXPECT_TRUE(std::regex_match(*thread[1].turn,
                               std::regex("mcp-comment-" + f.comment.to_string() +
                                          "-[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
  // With an agent's reply as its newest message, the thread reads "done".
  const Reply all = road.control(Request{ReadRequest{ReadRequest::Comments{"all", std::nullopt}}});
  EXPECT_EQ(std::get<Reply::Comments>(all.value).threads.at(0).status, "done");
}

TEST(Comments, ActivityWordFollowsTheNewestListedTurn) {
  using M = domain::CommentMessage;
  const std::vector<M> thread{M{"person", "", "a", {}, std::nullopt}, M{"codex", "", "b", {}, "t1"},
                              M{"codex", "", "c", {}, "t2"}};
  // Builds a lookup from turn name to state, where an empty state means the turn is not listed.
  // The states are captured by value because the returned lambda outlives this call's parameters.
  const auto with = [](std::optional<AgentTurnState> t1, std::optional<AgentTurnState> t2) {
    return [=](std::string_view turn) { return turn == "t1" ? t1 : turn == "t2" ? t2 : std::nullopt; };
  };
  EXPECT_EQ(comment_activity(thread, with(std::nullopt, AgentTurnState::Running)), "running");
  // The newest turn, t2, decides although the older t1 is still running.
  EXPECT_EQ(comment_activity(thread, with(AgentTurnState::Running, AgentTurnState::Done)), "done");
  // t2 is not listed, so the search goes back to t1 and finds it failed.
  EXPECT_EQ(comment_activity(thread, with(AgentTurnState::Failed, std::nullopt)), "failed");
  // The person's message has no turn, so there is nothing to look up and the thread waits; an
  // empty thread gives the same word.
  EXPECT_EQ(comment_activity({thread[0]}, with(std::nullopt, std::nullopt)), "waiting");
  EXPECT_EQ(comment_activity({}, with(std::nullopt, std::nullopt)), "waiting");
  // A time before the epoch is held at midnight and does not wrap to 23:59.
  EXPECT_EQ(utc_minute_text(-5), "00:00 UTC");
  // The full day of 86400 seconds drops out, 13 hours and 7 minutes remain, and the 59 seconds are
  // cut off, not rounded up to 13:08.
  EXPECT_EQ(utc_minute_text(86400 + 3600 * 13 + 60 * 7 + 59), "13:07 UTC");
}

// The card's words for the same threads: the control read above keeps its
// own, the comment card shows these.
TEST(Comments, ThreadCardStatusTakesTheFirstRuleThatApplies) {
  using M = domain::CommentMessage;
  using S = std::optional<AgentTurnState>;
  const M asked{"person", "", "make it blue", {}, std::nullopt};
  const M first{"codex", "", "on it", {}, "t1"};
  const M second{"codex", "", "done", {}, "t2"};
  // t1 and t2 are the states the lookup gives for those turns; an empty one stands for a turn that
  // is not listed.
  struct Case {
    const char* name;
    std::vector<M> messages;
    S t1;
    S t2;
    const char* status;
  };
  // The rows differ by little, to show which rule wins. With t1 failed and t2 unlisted the card
  // says "Failed"; with t1 failed and t2 done the search stops at t2, and the card counts the two
  // messages not written by "person". The count is put before a fixed word, so one reply reads "1
  // replies".
  const std::vector<Case> cases = {
      {"no messages, even with a running turn listed", {}, AgentTurnState::Running, AgentTurnState::Running,
       "Waiting for you"},
      {"only the person wrote", {asked, asked}, S{}, S{}, "Waiting for you"},
      {"the newest listed turn runs", {asked, first, second}, S{}, AgentTurnState::Running, "Running"},
      {"a failed turn under an unlisted newer one", {asked, first, second}, AgentTurnState::Failed, S{}, "Failed"},
      {"a done turn decides nothing, the older failed one is not reached", {asked, first, second},
       AgentTurnState::Failed, AgentTurnState::Done, "Done \u00b7 2 replies"},
      {"a stopped turn decides nothing", {asked, second}, S{}, AgentTurnState::Stopped, "Done \u00b7 1 replies"},
      {"replies counted by author, an author \"Person\" is not the person", {asked, M{"Person", "", "x", {}, {}}},
       S{}, S{}, "Done \u00b7 1 replies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the case by reference, which holds because the lookup is used within the same pass
    // of the loop.
    const auto lookup = [&](std::string_view turn) { return turn == "t1" ? c.t1 : turn == "t2" ? c.t2 : S{}; };
    EXPECT_EQ(thread_card_status(c.messages, lookup), c.status);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
