// The synchronous road without a loop: the envelope and version checks, the
// save-commit and gizmo-drag rules, the dispatch shortcuts, the status
// capture, the view snapshot and the read queries on `RequestDispatcher` itself
// (requests/testing/request_dispatcher_fixture.hpp); inside one window what a
// request does to the areas it reaches: the refresh, the client's pointer
// following its steps, comments, recovery and prototype playback under its
// token.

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
#include "editor/requests/intake.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/editor_areas.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"
#include "editor/testing/window_testing.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::ClaimState;
using protocol::Command;
using protocol::ControlOutcome;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

struct Posted {
  ControlEvent event;
  base::Receiver<ControlOutcome> reply;
  SharedClaim claim;
};

Posted post(Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  auto [sender, receiver] = base::channel<ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  return Posted{ControlEvent{protocol::RequestEnvelope{std::move(request), version}, std::move(sender), claim},
                std::move(receiver), claim};
}

// The whole versioned answer of one request through the intake.
std::optional<ControlOutcome::Versioned> run(RequestDispatcher& road, Request request,
                                             std::optional<protocol::ProjectVersion> version = std::nullopt) {
  Posted posted = post(std::move(request), version);
  road.handle_control_event(std::move(posted.event));
  auto outcome = posted.reply.try_recv();
  if (!outcome) return std::nullopt;
  auto* versioned = std::get_if<ControlOutcome::Versioned>(&outcome->value);
  if (versioned == nullptr) return std::nullopt;
  EXPECT_EQ(posted.claim->state(), ClaimState::Done);
  return std::move(*versioned);
}

std::optional<ControlOutcome::Versioned> run(EditorWindow& window, Request request,
                                             std::optional<protocol::ProjectVersion> version = std::nullopt) {
  return run(window.areas().request_dispatcher, std::move(request), version);
}

std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused ? refused->message : "";
}

std::string answer(RequestDispatcher& road, Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  auto versioned = run(road, std::move(request), version);
  if (!versioned) return "<none>";
  return refusal(versioned->reply);
}

std::string answer(EditorWindow& window, Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  return answer(window.areas().request_dispatcher, std::move(request), version);
}

Request property(protocol::Property value) { return Request{Command{Command::SetProperty{std::move(value)}}}; }
Request agent_activity(std::string text, bool refused = false) {
  return property(protocol::Property{protocol::Property::AgentActivity{refused, std::move(text)}});
}
Request opacity(float value) { return property(protocol::Property{protocol::Property::Opacity{value}}); }

const Request kSelection{ReadRequest{ReadRequest::Selection{}}};
const Request kScenes{ReadRequest{ReadRequest::Scenes{}}};

// One 2D scene "Flow" with the frames "Home" and "Details", and a comment
// note "#1" by "person" at the origin.
struct Flow {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId home, details, comment;
};

Flow flow_document() {
  Flow flow;
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (const auto& [name, x] : {std::pair{"Home", 0.0F}, std::pair{"Details", 500.0F}}) {
    domain::Node node = scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(390, 844)});
    node.transform.translation = {x, 0, 0};
    (std::string_view(name) == "Home" ? flow.home : flow.details) = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd).has_value());
  }
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = 1;
  note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
  domain::Node comment = scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
  flow.comment = comment.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(comment), kEnd).has_value());
  flow.scene = flow.document.add_scene(std::move(scene));
  return flow;
}

std::unique_ptr<EditorWindow> make_window(domain::Document document = flow_document().document) {
  return EditorWindow::create(WindowConfig{}, std::move(document));
}

// ------------------------------------------------------------- envelopes

TEST(ClaimedRun, EnvelopeMustFitTheKindAndTheVersion) {
  RequestDispatcherFixture f(flow_document().document);
  const auto current = f.session().project_version();
  auto other_project = current;
  other_project.session = base::new_v7();
  auto other_document = current;
  other_document.document = domain::DocumentId::fresh();
  auto older = current;
  older.revision += 1;
  const Request resolve{Request::CommentResolve{flow_document().comment.uuid(), true}};
  struct Case {
    const char* what;
    Request request;
    std::optional<protocol::ProjectVersion> version;
    std::string_view answer;
  } cases[] = {
      {"selection mutated", kSelection, current, kInvalidEnvelope},
      {"opacity observed", opacity(0.5F), std::nullopt, kInvalidEnvelope},
      {"other project", opacity(0.5F), other_project, kStaleProjectVersion},
      {"other document", opacity(0.5F), other_document, kStaleProjectVersion},
      {"other revision", opacity(0.5F), older, kStaleProjectVersion},
      {"agentpoll observed", Request{Request::AgentPoll{"codex", true}}, std::nullopt, ""},
      {"scenes observed", kScenes, std::nullopt, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(answer(f.road, c.request, c.version), c.answer);
  }
  EXPECT_EQ(f.session().revision(), current.revision);
  (void)resolve;
}

TEST(ClaimedRun, ADocumentChangeAnswersAtTheNextRevisionAndARefusalAtTheSame) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  const auto before = window->context().session.project_version();
  auto done = run(*window, Request{Request::CommentResolve{flow.comment.uuid(), true}}, before);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(refusal(done->reply), "");
  EXPECT_EQ(done->version.revision, before.revision + 1);

  const auto after = window->context().session.project_version();
  auto missing = run(*window, Request{Request::CommentResolve{base::new_v7(), true}}, after);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(refusal(missing->reply), "Unknown comment handle; call list_comments for a current comment handle.");
  EXPECT_EQ(missing->version, after);
}

// Each client change refreshes what derives from the document once: the
// scene list the refresh posts is posted one time per change.
TEST(ClaimedRun, AClientChangeRefreshesTheWindowOnce) {
  using protocol::Edit;
  struct Case {
    const char* what;
    std::function<Request(const Flow&)> request;
  };
  const Case cases[] = {
      {"a node edit", [](const Flow& f) { return Request{Edit{Edit::Opacity{f.home, 0.5F}}}; }},
      {"a scene edit", [](const Flow&) { return Request{Edit{Edit::NewScene{1, "Second"}}}; }},
      {"a batch edit",
       [](const Flow& f) {
         std::vector<Edit> members;
         members.push_back(Edit{Edit::Opacity{f.home, 0.25F}});
         members.push_back(Edit{Edit::Opacity{f.details, 0.75F}});
         return Request{Edit{Edit::Batch{std::move(members)}}};
       }},
      {"a property of the selection", [](const Flow&) { return opacity(0.5F); }},
      {"a key that nudges the selection", [](const Flow&) { return Request{Command{Command::Key{"arrowright", true}}}; }},
      {"a comment resolved", [](const Flow& f) { return Request{Request::CommentResolve{f.comment.uuid(), true}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow flow = flow_document();
    auto window = make_window(flow.document);
    window->areas().selection_operations.set_selection({flow.home});
    (void)window->context().outbox.take();
    const auto before = window->context().session.project_version();
    auto done = run(*window, c.request(flow), before);
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(refusal(done->reply), "");
    ASSERT_GT(done->version.revision, before.revision) << "the request changed nothing";
    std::size_t scene_lists = 0;
    for (const protocol::Event& event : window->context().outbox.take()) {
      scene_lists += std::holds_alternative<protocol::Event::Scenes>(event.value) ? 1 : 0;
    }
    EXPECT_EQ(scene_lists, 1U) << "the refresh posts the scene list";
  }
}

// A served request queues its targets' highlight, a refused one nothing;
// the same targets while their highlight shows queue nothing more, and the
// next client's name clears what was shown.
TEST(ClaimedRun, AServedRequestQueuesItsTargetsHighlight) {
  const Flow flow = flow_document();
  RequestDispatcherFixture f(flow.document);
  ActivityFlash& flash = f.screens.flash;
  ASSERT_EQ(refusal(f.road.control(Request{Request::Client{"agent"}})), "");
  EXPECT_NE(answer(f.road, Request{ReadRequest{ReadRequest::Path{domain::NodeId::fresh()}}}), "");
  EXPECT_FALSE(flash.active());
  const Request nodes{ReadRequest{ReadRequest::Nodes{}}};
  ASSERT_EQ(answer(f.road, nodes), "");
  EXPECT_EQ(flash.pending, (FlashTarget{flow.scene, std::nullopt}));
  flash.advance(std::chrono::steady_clock::now());
  ASSERT_TRUE(flash.current.has_value());
  ASSERT_EQ(answer(f.road, nodes), "");
  EXPECT_FALSE(flash.pending.has_value());
  ASSERT_EQ(refusal(f.road.control(Request{Request::Client{"other"}})), "");
  EXPECT_FALSE(flash.active());
}

// The client's pointer follows the steps of a named client: an edit leaves
// it on the edited node, labelled with the client's name, and the next
// frame sends it to that node's spot; an undo follows too. An unnamed
// client's edit, and a step of the person's own, leave it on nothing.
TEST(ClaimedRun, ANamedClientsStepsMoveItsPointerOntoTheirNodes) {
  const Flow flow = flow_document();
  auto window = make_window(flow.document);
  ActivityCursor& pointer = window->areas().canvas_frame.activity_cursor();
  const auto version = [&] { return window->context().session.project_version(); };
  const auto fill = [](const domain::NodeId& node) {
    return Request{protocol::Edit{protocol::Edit::Fill{node, {domain::Rgba{1, 0, 0, 1}}}}};
  };
  ASSERT_EQ(answer(*window, fill(flow.home), version()), "");
  EXPECT_TRUE(pointer.targets.empty()) << "no client named itself";

  ASSERT_EQ(answer(*window, Request{Request::Client{"helper"}}), "");
  EXPECT_EQ(pointer.presence.caption, "helper");
  ASSERT_EQ(answer(*window, fill(flow.details), version()), "");
  EXPECT_EQ(pointer.targets, (std::vector<ActivityTarget>{{flow.scene, flow.details}}));
  const domain::Scene* open = window->context().session.open_scene_ptr();
  ASSERT_NE(open, nullptr);
  const auto spot = [&](const domain::NodeId& node) {
    const auto h = hit::hit_for(*open, node);
    EXPECT_TRUE(h.has_value());
    return canvas_chrome::pointer_click_point({h->bounds.x, h->bounds.y}, {h->bounds.width, h->bounds.height},
                                              h->transform, node);
  };
  pointer.advance(open, std::chrono::steady_clock::now());
  EXPECT_TRUE(pointer.moving()) << "the frame sends the pointer to the node";
  EXPECT_EQ(pointer.presence.motion.final, spot(flow.details));
  ASSERT_EQ(pointer.outlines.size(), 1U);

  ASSERT_EQ(answer(*window, Request{Command{Command::HistoryUndo{}}}, version()), "");
  EXPECT_EQ(pointer.targets, (std::vector<ActivityTarget>{{flow.scene, flow.details}})) << "the undo's node";

  // The person's own undo is no step of the client's.
  window->areas().history_steps.undo();
  EXPECT_TRUE(pointer.targets.empty()) << "a step of the person leaves it on nothing";
}

TEST(ClaimedRun, SaveCommitHoldsBackChangesButNotReads) {
  RequestDispatcherFixture f(flow_document().document);
  f.document.locks.save_committing = true;
  EXPECT_EQ(answer(f.road, kSelection), "");
  EXPECT_EQ(answer(f.road, opacity(0.5F), f.session().project_version()), kSaveCommitInProgress);
  EXPECT_TRUE(f.edits.properties.empty());
  // The activity toast takes the short road.
  EXPECT_EQ(answer(f.road, agent_activity("Working")), "");
}

TEST(ClaimedRun, ALocalGizmoDragLetsOnlyTheAgentsRequestsThrough) {
  RequestDispatcherFixture f(flow_document().document);
  f.document.locks.gizmo_drag = true;
  EXPECT_EQ(answer(f.road, Request{Request::AgentPoll{"codex", true}}), "");
  EXPECT_EQ(answer(f.road, kScenes), kGizmoDragInProgress);
  EXPECT_EQ(answer(f.road, opacity(0.5F), f.session().project_version()), kGizmoDragInProgress);
  EXPECT_EQ(answer(f.road, agent_activity("Working")), "");
  f.document.locks.gizmo_drag = false;
  EXPECT_EQ(answer(f.road, kScenes), "");
}

TEST(ClaimedRun, AgentActivityIsObservedOnlyAndChecksItsText) {
  RequestDispatcherFixture f(flow_document().document);
  // What the toast was asked to show.
  const auto shown = [&] {
    return f.agent.activity.empty() ? std::nullopt : std::optional(f.agent.activity.back().second);
  };
  EXPECT_EQ(answer(f.road, agent_activity("Working"), f.session().project_version()), kInvalidEnvelope);
  EXPECT_EQ(answer(f.road, agent_activity(std::string(257, 'a'))), "invalid agent activity");
  EXPECT_EQ(answer(f.road, agent_activity("")), "invalid agent activity");
  EXPECT_FALSE(shown().has_value());
  EXPECT_EQ(answer(f.road, agent_activity("import_zqv")), "");
  EXPECT_FALSE(shown().has_value());
  EXPECT_EQ(answer(f.road, agent_activity(std::string(256, 'a'))), "");
  EXPECT_EQ(shown(), std::string(256, 'a'));
  EXPECT_EQ(f.agent.activity.size(), 1U);
}

TEST(SynchronousControl, EnterWithTheOmnibarFocusedSendsItsPrompt) {
  auto window = make_window();
  renderer::testing::LogCapture log;
  window->areas().agent_state.set_omnibar_text("Make it blue");
  const Request enter{Command{Command::Key{"ENTER", true}}};
  window->areas().agent_state.set_omnibar_focus(true);
  ASSERT_EQ(answer(*window, enter, window->context().session.project_version()), "");
  // Without an agent provider the send is noted in the log, and the
  // prompt is kept.
  EXPECT_EQ(log.count("omnibar submitted, but no agent provider is configured yet prompt=Make it blue"), 1);
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "Make it blue");
}

TEST(SynchronousControl, WorkerKindsAreRefusedOnTheSynchronousRoad) {
  RequestDispatcherFixture f(flow_document().document);
  struct Case {
    const char* what;
    Request request;
    std::string answer;
  } cases[] = {
      {"exportpng", Request{protocol::PngExport{}}, "PNG export requires the asynchronous control path"},
      {"importpng", Request{Request::PngImport{}}, "file import requires the asynchronous control path"},
      {"importzqv", Request{protocol::ZqvImport{}}, "save and open require the event-loop persistence worker"},
      {"recovery", Request{ReadRequest{ReadRequest::Recovery{}}}, "recovery requires the event-loop recovery worker"},
      {"client too long", Request{Request::Client{std::string(257, 'x')}}, "client name exceeds 256 characters"},
      {"client", Request{Request::Client{std::string(256, 'x')}}, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal(f.road.control(c.request)), c.answer);
  }
  EXPECT_TRUE(f.workers.started.empty());
  EXPECT_EQ(f.desk.client_name(), std::string(256, 'x'));
  EXPECT_EQ(refusal(f.road.control(Request{Request::Client{""}})), "");
  EXPECT_FALSE(f.desk.client_name().has_value());
}

// A change the run already refreshed at the revision it ends on is not
// refreshed once more; one refreshed before a later change, or not at all,
// is. Each run is followed for a named client only, and ends telling
// whether the document changed.
TEST(ClaimedRun, ARunRefreshedAtItsLastRevisionIsNotRefreshedAgain) {
  const Flow flow = flow_document();
  RequestDispatcherFixture f(flow.document);
  struct Case {
    const char* what;
    int changes_before_refresh;
    int changes_after_refresh;
    bool refresh;
    int refreshes;
  } cases[] = {
      {"refreshed as it landed", 1, 0, true, 0},
      {"two steps, the last refreshed", 2, 0, true, 0},
      {"changed again after its refresh", 1, 1, true, 1},
      {"never refreshed", 1, 0, false, 1},
      {"changed nothing and refreshed nothing", 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.edits.on_edit = [&](const protocol::Edit&) {
      for (int i = 0; i < c.changes_before_refresh; ++i) f.session().advance_revision();
      if (c.refresh) f.road.note_refresh(f.session().revision());
      for (int i = 0; i < c.changes_after_refresh; ++i) f.session().advance_revision();
      return std::optional<Reply>{};
    };
    f.document.refreshes = 0;
    const auto before = f.session().project_version();
    auto done = run(f.road, Request{protocol::Edit{protocol::Edit::Opacity{flow.home, 0.5F}}}, before);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(refusal(done->reply), "");
    EXPECT_EQ(done->version.revision, before.revision + c.changes_before_refresh + c.changes_after_refresh);
    EXPECT_EQ(f.document.refreshes, c.refreshes);
    EXPECT_EQ(f.edits.runs_ended.back(), c.changes_before_refresh + c.changes_after_refresh > 0);
  }
  EXPECT_EQ(f.edits.followed_runs, std::vector<bool>(std::size(cases), false)) << "no client named itself";
  ASSERT_EQ(answer(f.road, Request{Request::Client{"helper"}}), "");
  ASSERT_EQ(answer(f.road, Request{protocol::Edit{protocol::Edit::Opacity{flow.home, 0.5F}}},
                   f.session().project_version()),
            "");
  EXPECT_TRUE(f.edits.followed_runs.back()) << "a named client's run is followed";
}

// The omnibar's send button and Enter on its focused prompt take the short
// road whatever else holds the window (a gesture, playback, a text entry);
// any other key, a release, or Enter while the prompt has not the keyboard
// goes on to the command roads.
TEST(SynchronousControl, TheSendButtonAndEnterOnTheOmnibarTakeTheShortRoad) {
  RequestDispatcherFixture f(flow_document().document);
  f.agent.send_button = [](float x, float y) { return x == 10 && y == 20; };
  f.readings.pointer = {10, 20};
  ASSERT_TRUE(f.document.begin_gesture().has_value());
  f.document.locks.playback = true;
  f.edits.text_entry = true;
  const auto command = [&](Command::Variant value) {
    return refusal(f.road.control(Request{Command{std::move(value)}}));
  };

  EXPECT_EQ(command(Command::Click{10, 20}), "");
  EXPECT_EQ(command(Command::Press{true}), "");
  EXPECT_EQ(f.agent.send_presses, 2);
  EXPECT_EQ(command(Command::Key{"ENTER", true}), "");
  EXPECT_EQ(f.agent.prompts_sent, 0) << "the prompt has not the keyboard";
  f.agent.takes_enter = true;
  EXPECT_EQ(command(Command::Key{"ENTER", true}), "");
  EXPECT_EQ(command(Command::KeyWithModifiers{"Enter", true, {}}), "");
  EXPECT_EQ(f.agent.prompts_sent, 2);
  EXPECT_TRUE(f.edits.text_entry) << "the short road leaves the text entry running";
  EXPECT_EQ(f.edits.commands, (std::vector<Command>{Command{Command::Key{"ENTER", true}}}));

  f.edits.commands.clear();
  for (Command::Variant other : {Command::Variant{Command::Click{11, 20}}, Command::Variant{Command::Press{false}},
                                 Command::Variant{Command::Key{"enter", false}},
                                 Command::Variant{Command::Key{"enters", true}}}) {
    EXPECT_EQ(command(other), "");
  }
  EXPECT_EQ(f.agent.send_presses, 2);
  EXPECT_EQ(f.agent.prompts_sent, 2);
  EXPECT_EQ(f.edits.commands.size(), 4U);
  ASSERT_TRUE(f.document.abort_gesture().has_value());
}

// Any request but the reads, the pointer and keyboard driving and the
// agent's own ends the canvas text entry before it runs.
TEST(SynchronousControl, AnyRequestButReadsAndDrivingEndsTheCanvasTextEntryFirst) {
  const Flow flow = flow_document();
  struct Case {
    const char* what;
    Request request;
    bool ends;
  } cases[] = {
      {"a read", kScenes, false},
      {"the pointer", Request{Command{Command::Cursor{1, 2}}}, false},
      {"a key", Request{Command{Command::Key{"a", true}}}, false},
      {"the agent's poll", Request{Request::AgentPoll{"codex", true}}, false},
      {"the client's name", Request{Request::Client{"helper"}}, false},
      {"the theme list", property(protocol::Property{protocol::Property::ThemeList{}}), false},
      {"an edit", Request{protocol::Edit{protocol::Edit::Opacity{flow.home, 0.5F}}}, true},
      {"a property", opacity(0.5F), true},
      {"an undo", Request{Command{Command::HistoryUndo{}}}, true},
      {"a comment reply", Request{Request::CommentReply{flow.comment.uuid(), "Sure", {}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RequestDispatcherFixture f(flow.document);
    f.edits.on_property = [&](const protocol::Property&) {
      EXPECT_EQ(f.edits.text_entry, !c.ends) << "ended before the request runs";
      return Reply{Reply::Ok{}};
    };
    f.edits.text_entry = true;
    (void)f.road.control(c.request);
    EXPECT_EQ(f.edits.text_entries_ended, c.ends ? 1 : 0);
  }
}

// During playback only the person's driving, the settings, the mode switch
// and what reads or speaks for the agent are served; authoring is refused
// before it reaches any road.
TEST(SynchronousControl, PlaybackRefusesAuthoringButLetsThePersonDrive) {
  const Flow flow = flow_document();
  RequestDispatcherFixture f(flow.document);
  f.document.locks.playback = true;
  constexpr std::string_view kRefused = "authoring is disabled during prototype playback";
  struct Case {
    const char* what;
    Request request;
    std::string_view answer;
  } cases[] = {
      {"a property", opacity(0.5F), kRefused},
      {"an edit", Request{protocol::Edit{protocol::Edit::Opacity{flow.home, 0.5F}}}, kRefused},
      {"an undo", Request{Command{Command::HistoryUndo{}}}, kRefused},
      {"a comment reply", Request{Request::CommentReply{flow.comment.uuid(), "Sure", {}}}, kRefused},
      {"a comment resolved", Request{Request::CommentResolve{flow.comment.uuid(), true}}, kRefused},
      {"importpng", Request{Request::PngImport{}}, kRefused},
      {"the pointer", Request{Command{Command::Cursor{1, 2}}}, ""},
      {"a click", Request{Command{Command::Click{1, 2}}}, ""},
      {"a key", Request{Command{Command::Key{"a", true}}}, ""},
      {"the settings", Request{Command{Command::Settings{}}}, ""},
      {"the mode switch", Request{Command{Command::PrototypeMode{}}}, ""},
      {"a read", kScenes, ""},
      {"the agent's poll", Request{Request::AgentPoll{"codex", true}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal(f.road.control(c.request)), c.answer);
  }
  EXPECT_TRUE(f.edits.edits.empty());
  EXPECT_TRUE(f.edits.properties.empty());
  EXPECT_EQ(f.edits.commands.size(), 4U) << "the pointer, the click, the key and the settings";
  EXPECT_EQ(f.session().revision(), 0U);
}

// --------------------------------------------------------------- recovery

// A recovery worker that takes jobs and never answers, so the job stays in
// flight for as long as the test needs.
std::unique_ptr<RecoveryWorker> silent_worker() {
  return std::move(*RecoveryWorker::start([](WorkerInbox<RecoveryJob> inbox) {
    while (inbox.next()) {
    }
  }));
}

TEST(RecoveryRequests, AJournalWriteOrTheWelcomeQuestionHoldsThemBack) {
  infrastructure::storage::testing::ScratchFolder folder;
  auto window = make_window();
  auto store = infrastructure::recovery::FileRecoveryStore::open_as(
      folder.path(), application::recovery::RecoveryId(base::new_v7()));
  ASSERT_TRUE(store.has_value());
  window->set_recovery_store(std::move(*store));
  window->areas().work.put_worker(silent_worker());
  const Request list{ReadRequest{ReadRequest::Recovery{}}};
  const Request adopt{protocol::Project{protocol::Project::AdoptRecovery{true, false, RecoveryId(base::new_v7())}}};

  // Welcome: the listing comes from its question (none here), and an
  // adoption must name the state it offers.
  auto [jobs, receiver] = base::channel<WelcomeJob>();
  window->areas().screens.put_welcome(WelcomeScreen{std::move(jobs)});
  auto listed = run(*window, list);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->reply, (Reply{Reply::Recovery{}}));
  EXPECT_EQ(answer(*window, adopt, window->context().session.project_version()),
            "Recovery choice is unavailable; the question is unchanged");
  window->areas().screens.drop_welcome();

  // A journal write in flight.
  window->areas().document_changes.mark_dirty();
  window->areas().document_changes.journal_document_at(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  ASSERT_TRUE(window->areas().work.recovery_job_in_flight());
  EXPECT_EQ(answer(*window, list), "a recovery journal write is in progress; try again");
}

// ------------------------------------------------------------------ reads

TEST(ReadQueries, StatusLeavesQueuedEventsInPlace) {
  RequestDispatcherFixture f(flow_document().document);
  (void)f.context().outbox.take();
  f.context().outbox.post(protocol::Event{protocol::Event::ToolChanged{protocol::Tool::Rectangle}});
  const Reply status = f.road.control(Request{ReadRequest{ReadRequest::Status{}}});
  const auto* state = std::get_if<Reply::State>(&status.value);
  ASSERT_NE(state, nullptr);
  bool has_status = false;
  for (const auto& event : state->events) {
    has_status = has_status || std::holds_alternative<protocol::Event::StatusChanged>(event.value);
  }
  EXPECT_TRUE(has_status);
  EXPECT_EQ(f.screens.panel_views_posted, 1);
  const auto queued = f.context().outbox.take();
  ASSERT_EQ(queued.size(), 1U);
  EXPECT_EQ(queued[0], (protocol::Event{protocol::Event::ToolChanged{protocol::Tool::Rectangle}}));
}

TEST(ReadQueries, ViewSnapshotNamesTheOpenSceneAndTheCameraItShows) {
  RequestDispatcherFixture empty;
  const ViewSnapshot none = empty.road.view_snapshot();
  EXPECT_EQ(none.scene_name, "");
  EXPECT_EQ(none.scene_index, -1);
  EXPECT_FALSE(none.kind.has_value());
  EXPECT_FALSE(none.camera_3d.has_value());

  Flow flow = flow_document();
  const domain::Scene made = domain::Scene::new_with_root(
      "Space", domain::SceneCamera{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 1.0F, 0.1F, 100.0F}});
  flow.document.add_scene(domain::Scene(made.id(), "Space", domain::SceneKind::ThreeD, made.camera(),
                                        made.prototype_device(), made.root(), made.nodes()));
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
  EXPECT_FALSE(flat.camera_3d.has_value()) << "a 2D scene shows the 2D camera";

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
    f.readings.editing =
        path_edit::PathEditSession{flow.home, c.in_open_scene ? flow.scene : domain::SceneId::fresh(), {}, {}, {}, {}};
    f.session().put_selection(c.selection);
    const ViewSnapshot view = f.road.view_snapshot();
    EXPECT_EQ(view.editing_path, c.named ? std::optional(flow.home) : std::nullopt) << c.name;
  }
  f.readings.editing = std::nullopt;
  EXPECT_FALSE(f.road.view_snapshot().editing_path.has_value()) << "no session";
}

TEST(ReadQueries, NodeListingKeepsFiveHundredRowsAndCountsTheRest) {
  domain::Scene scene = domain::Scene::new_with_root("Many", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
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
  EXPECT_EQ(nodes.rows.size(), 500U);
  EXPECT_EQ(nodes.hidden, 100U);
  EXPECT_EQ(nodes.rows.front().name, "n0");
  EXPECT_EQ(nodes.rows.back().name, "n499");
}

TEST(ReadQueries, DescribeSubtreeSkipsUndescribedSubtreesWithoutCountingThem) {
  Flow flow = flow_document();
  const domain::Scene& scene = flow.document.scenes().back();
  const auto listing = describe_subtree(scene, scene.root(), false, [&](const domain::NodeId& id, std::uint8_t depth) {
    if (id == flow.details) return std::optional<protocol::NodeView>{};
    return least_node_row(scene, id, depth);
  });
  ASSERT_EQ(listing.rows.size(), 2U);
  EXPECT_EQ(listing.rows[0].handle, flow.home);
  EXPECT_EQ(listing.rows[1].handle, flow.comment);
  EXPECT_EQ(listing.left_out, 0U);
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
  EXPECT_EQ(ask({flow.home, flow.home, flow.home}),
            "an instance path may name at most 2 instances, and 3 were given; the renderer composites 2 levels of "
            "nesting, so a deeper listing would report nodes that are on no canvas");
  EXPECT_EQ(ask({}),
            "name at least one instance; the path is instance handles outermost first, starting with a node in the "
            "open scene");
  EXPECT_EQ(ask({flow.home, flow.details}),
            fmt::format("node {} in the open scene is a frame and draws no scene; only a scene instance has nodes to "
                        "address",
                        flow.home.to_string()));
}

TEST(ReadQueries, IconPagesFoldCaseAndCapTheLimit) {
  const auto lower = std::get<Reply::Icons>(icon_page("arrow", 0, 1000).value);
  const auto upper = std::get<Reply::Icons>(icon_page("ARROW", 0, 1000).value);
  EXPECT_EQ(lower, upper);
  EXPECT_GT(lower.total, 0U);
  EXPECT_LE(lower.names.size(), 200U);
  const auto beyond = std::get<Reply::Icons>(icon_page("arrow", lower.total + 5, 10).value);
  EXPECT_EQ(beyond.total, lower.total);
  EXPECT_TRUE(beyond.names.empty());
}

TEST(ReadQueries, ProjectHidesItsLocatorUntilTheEditorShowsIt) {
  RequestDispatcherFixture f(flow_document().document);
  f.screens.growing = true;
  const Reply project = f.road.control(Request{ReadRequest{ReadRequest::ProjectInfo{}}});
  EXPECT_FALSE(std::get<Reply::Project>(project.value).locator.has_value());
  f.screens.growing = false;
  const Reply shown = f.road.control(Request{ReadRequest{ReadRequest::ProjectInfo{}}});
  EXPECT_TRUE(std::get<Reply::Project>(shown.value).locator.has_value()) << "the document road's locator";
  const Reply asset = f.road.control(Request{ReadRequest{ReadRequest::Asset{domain::AssetId{}}}});
  EXPECT_TRUE(std::holds_alternative<protocol::AssetReadiness::Unloaded>(
      std::get<Reply::AssetStatus>(asset.value).readiness.value));
}

// --------------------------------------------------------------- comments

TEST(Comments, ListingStateIsCaseSensitive) {
  RequestDispatcherFixture f(flow_document().document);
  EXPECT_EQ(refusal(f.road.control(Request{ReadRequest{ReadRequest::Comments{"Open", std::nullopt}}})),
            "Use state open, resolved or all.");
  const Reply open = f.road.control(Request{ReadRequest{ReadRequest::Comments{"open", std::nullopt}}});
  const auto& threads = std::get<Reply::Comments>(open.value).threads;
  ASSERT_EQ(threads.size(), 1U);
  EXPECT_EQ(threads[0].status, "waiting");
}

TEST(Comments, AReplyIsOneUndoStepSignedByTheClient) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  const auto reply = [&](std::string text) {
    return refusal(window->areas().request_dispatcher.control(Request{Request::CommentReply{flow.comment.uuid(), std::move(text), {"looked"}}}));
  };
  EXPECT_EQ(reply("Sure"), "Identify the calling agent with a non-empty clientInfo.name before replying.");
  for (const char* name : {"person", "you", " "}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(refusal(window->areas().request_dispatcher.control(Request{Request::Client{name}})), "");
    EXPECT_EQ(reply("Sure"), "Identify the calling agent with a non-empty clientInfo.name before replying.");
  }
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(Request{Request::Client{"Person"}})), "");
  EXPECT_EQ(reply("   "), "Reply text is empty; provide non-empty text.");
  const auto steps = window->context().session.history().undo_entries().size();
  EXPECT_EQ(reply(" Sure "), "");
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);

  const domain::Scene& scene = window->context().session.document().scenes().back();
  const auto& thread = scene.node(flow.comment)->data.get_if<domain::Note>()->thread;
  ASSERT_EQ(thread.size(), 2U);
  EXPECT_EQ(thread[1].author, "Person");
  EXPECT_EQ(thread[1].text, " Sure ");
  EXPECT_EQ(thread[1].activity, std::vector<std::string>{"looked"});
  EXPECT_TRUE(std::regex_match(thread[1].time, std::regex("[0-2][0-9]:[0-5][0-9] UTC")));
  ASSERT_TRUE(thread[1].turn.has_value());
  EXPECT_TRUE(std::regex_match(*thread[1].turn,
                               std::regex("mcp-comment-" + flow.comment.to_string() +
                                          "-[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
  const Reply all = window->areas().request_dispatcher.control(Request{ReadRequest{ReadRequest::Comments{"all", std::nullopt}}});
  EXPECT_EQ(std::get<Reply::Comments>(all.value).threads.at(0).status, "done");
}

TEST(Comments, ActivityWordFollowsTheNewestListedTurn) {
  using M = domain::CommentMessage;
  const std::vector<M> thread{M{"person", "", "a", {}, std::nullopt}, M{"codex", "", "b", {}, "t1"},
                              M{"codex", "", "c", {}, "t2"}};
  const auto with = [](std::optional<AgentTurnState> t1, std::optional<AgentTurnState> t2) {
    return [=](std::string_view turn) { return turn == "t1" ? t1 : turn == "t2" ? t2 : std::nullopt; };
  };
  EXPECT_EQ(comment_activity(thread, with(std::nullopt, AgentTurnState::Running)), "running");
  EXPECT_EQ(comment_activity(thread, with(AgentTurnState::Running, AgentTurnState::Done)), "done");
  EXPECT_EQ(comment_activity(thread, with(AgentTurnState::Failed, std::nullopt)), "failed");
  EXPECT_EQ(comment_activity({thread[0]}, with(std::nullopt, std::nullopt)), "waiting");
  EXPECT_EQ(comment_activity({}, with(std::nullopt, std::nullopt)), "waiting");
  EXPECT_EQ(utc_minute_text(-5), "00:00 UTC");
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
  struct Case {
    const char* name;
    std::vector<M> messages;
    S t1;
    S t2;
    const char* status;
  };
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
    const auto lookup = [&](std::string_view turn) { return turn == "t1" ? c.t1 : turn == "t2" ? c.t2 : S{}; };
    EXPECT_EQ(thread_card_status(c.messages, lookup), c.status);
  }
}

// --------------------------------------------------------------- playback

// A client's playback in a window that takes a new size: the playing
// screen is fitted to the new size, the session and its revision unchanged.
TEST(PrototypeControl, ANewWindowSizeFitsThePlayingScreenAgain) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  const Request start{protocol::PrototypeRequest{
      protocol::PrototypeRequest::Start{protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{flow.scene, flow.home}}}}};
  const Reply started = window->areas().request_dispatcher.control(start);
  ASSERT_EQ(refusal(started), "");
  const Playback& playback = window->areas().playback;
  ASSERT_NE(playback.screen, nullptr);
  const prototype::PrototypeVersion version = playback.runtime.version();
  ASSERT_NE(playback.screen->viewport, (base::Vec2{900, 700}));

  window->window_resized(900, 700);
  ASSERT_NE(playback.screen, nullptr);
  EXPECT_EQ(playback.screen->viewport, (base::Vec2{900, 700}));
  EXPECT_EQ(playback.runtime.version(), version);
}

TEST(PrototypeControl, TokensGuardEveryRequestAndStopRestoresTheView) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  window->areas().selection_operations.set_selection({flow.details});
  const auto document_revision = window->context().session.revision();
  const Request start{protocol::PrototypeRequest{
      protocol::PrototypeRequest::Start{protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{flow.scene, flow.home}}}}};
  const Reply first = window->areas().request_dispatcher.control(start);
  ASSERT_EQ(refusal(first), "");
  const auto old_session = std::get<Reply::Prototype>(first.value).snapshot->session;
  EXPECT_EQ(std::get<Reply::Prototype>(first.value).snapshot->revision, 1U);
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(start)), "prototype is already running");

  const auto stop = [](base::Uuid session, std::uint64_t revision) {
    return Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Stop{session, revision}}};
  };
  window->areas().selection_operations.set_selection({});
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(stop(old_session, 1))), "");
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{flow.details});
  const Reply second = window->areas().request_dispatcher.control(start);
  const auto session = std::get<Reply::Prototype>(second.value).snapshot->session;
  EXPECT_NE(session, old_session);
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(stop(old_session, 1))),
            fmt::format("prototype session mismatch: expected {}, found {}", session.to_string(),
                        old_session.to_string()));
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(stop(session, 0))), "stale prototype revision: expected 1, found 0");
  const Request click_end{protocol::PrototypeRequest{protocol::PrototypeRequest::Trigger{
      session, 1, domain::TriggerKind::Click, domain::PointerPhase::End,
      protocol::TriggerTarget{protocol::TriggerTarget::Node{flow.home}}}}};
  // Without a surface the screen is zero-sized, so nothing is hit.
  const std::string ended = refusal(window->areas().request_dispatcher.control(click_end));
  EXPECT_TRUE(ended == "a click trigger has no end phase; it happens once" ||
              ended == "no wired visual node in the current prototype screen")
      << ended;
  const Reply advanced = window->areas().request_dispatcher.control(
      Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Advance{session, 1, 0}}});
  ASSERT_EQ(refusal(advanced), "");
  EXPECT_EQ(std::get<Reply::Prototype>(advanced.value).snapshot->revision, 2U);
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(
                Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Advance{session, 2, 5}}})),
            "");
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(Request{protocol::PrototypeRequest{
                protocol::PrototypeRequest::Advance{session, 3, std::numeric_limits<std::uint64_t>::max()}}})),
            "prototype clock exhausted");
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(opacity(0.5F))), "authoring is disabled during prototype playback");
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(stop(session, 3))), "");
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{flow.details});
  EXPECT_EQ(window->context().session.revision(), document_revision);
  EXPECT_FALSE(window->areas().playback.running);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
