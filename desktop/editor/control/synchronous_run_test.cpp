// The synchronous road without a loop: the envelope and version checks, the
// save-commit and gizmo-drag rules and the dispatch shortcuts on
// `RequestDispatcher` itself (requests/testing/request_dispatcher_fixture.hpp).
// What a request does to the window's areas it reaches (the refresh, the
// client's pointer following its steps, Enter on the omnibar's prompt) is in
// window_requests_test.cpp; the reads, comments (with the version a comment's
// change answers at) and recovery are in control_reads_test.cpp.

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
#include "editor/path_edit/path_edit_session.hpp"
#include "editor/requests/intake.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"
#include "editor/requests/testing/posted_requests.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace claimed_run_testing;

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

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
