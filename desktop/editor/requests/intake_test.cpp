/*
 * Hands control requests to a dispatcher over a test fixture and checks which are refused, which
 * go to a worker road, which are answered at once, and in what order. A test sets the fixture's
 * window state first (welcome screen, growth, recovery question), posts a request, passes its
 * event on and then reads the requester's end without waiting. The claim tells the outcomes apart:
 * it stays Posted while a worker road has the request, is Done once answered and stays Withdrawn
 * when the requester gave up. HTML export is also run against the exports' own fixture, because
 * its version is checked there.
 */
#include "editor/requests/intake.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "editor/exports/testing/exports_fixture.hpp"
#include "editor/requests/testing/posted_requests.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::ClaimState;
using protocol::ControlOutcome;
using protocol::Project;
using protocol::ReadRequest;
using protocol::Request;

// One request handed to the dispatcher as the listener posts it, with the
// requester's ends.
using claimed_run_testing::post;
using claimed_run_testing::Posted;

// The refusal text the requester received, or "" for any other answer;
// "<none>" when nothing was sent.
std::string answer_of(Posted& posted) {
  auto outcome = posted.reply.try_recv();
  if (!outcome) return "<none>";
  const auto* versioned = std::get_if<ControlOutcome::Versioned>(&outcome->value);
  if (versioned == nullptr) return "<unversioned>";
  const auto* refused = std::get_if<protocol::Reply::Refused>(&versioned->reply.value);
  return refused ? refused->message : "";
}

// The answer once `take` had the request; a request answered is done.
template <typename Take>
std::string handle_with(Take&& take, Posted posted) {
  // Only the event is moved away; the reply end and the claim stay in `posted` to be read
  // afterwards.
  take(std::move(posted.event));
  std::string answer = answer_of(posted);
  // Without an answer the claim may rightly still be Posted or Withdrawn, so Done is asked for
  // only when something was sent.
  if (answer != "<none>") {
    EXPECT_EQ(posted.claim->state(), ClaimState::Done);
  }
  return answer;
}

std::string handle(RequestDispatcher& road, Posted posted) {
  return handle_with([&](ControlEvent event) { road.handle_control_event(std::move(event)); }, std::move(posted));
}

const Request kLibraries{ReadRequest{ReadRequest::Libraries{}}};
const Request kCapabilities{ReadRequest{ReadRequest::Capabilities{}}};
const Request kAgentPoll{Request::AgentPoll{"codex", true}};
const Request kSave{Project{Project::Save{false, *protocol::RootId::from_value(1), "a.florn"}}};
const Request kOpen{Project{Project::Open{false, *protocol::RootId::from_value(1), "a.florn"}}};
const Request kPngImport{Request::PngImport{}};

// The save is refused by the gate before its worker road is looked at, while the two requests let
// through run on the synchronous road and answer with no refusal.
TEST(ControlIntake, WelcomeGateLetsOnlyTheWelcomeRequestsThrough) {
  RequestDispatcherFixture f;
  f.screens.welcome_up = true;
  struct Case {
    const char* what;
    Request request;
    std::string answer;
  } cases[] = {
      {"libraries", kLibraries, std::string(kChooseProjectFirst)},
      {"save", kSave, std::string(kChooseProjectFirst)},
      {"importpng", kPngImport, std::string(kChooseProjectFirst)},
      // Past the gate: served on the synchronous road.
      {"capabilities", kCapabilities, ""},
      {"agentpoll", kAgentPoll, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(handle(f.road, post(c.request)), c.answer);
  }
  // The empty answer only says the poll was not refused; this shows it reached the agent, once.
  EXPECT_EQ(f.agent.polls.size(), 1U);
  EXPECT_FALSE(passes_welcome_gate(kSave));
  EXPECT_TRUE(passes_welcome_gate(kOpen));
  EXPECT_TRUE(passes_welcome_gate(Request{ReadRequest{ReadRequest::Screenshot{}}}));
  // The two screenshot reads are separate kinds, and the gate names only the plain one.
  EXPECT_FALSE(passes_welcome_gate(Request{ReadRequest{ReadRequest::ScreenshotFrame{}}}));
}

// Opening and importing pass the welcome gate, so this refusal can only come from the recovery
// check behind it. That check needs both the welcome screen and a pending choice, and the agent
// poll is neither a project request nor an import.
TEST(ControlIntake, RecoveryQuestionHoldsBackProjectRequestsOnly) {
  RequestDispatcherFixture f;
  f.screens.welcome_up = true;
  f.workers.recovery_pending = true;
  EXPECT_EQ(handle(f.road, post(kOpen)), kRecoveryChoiceInProgress);
  EXPECT_EQ(handle(f.road, post(Request{protocol::ZqvImport{}})), kRecoveryChoiceInProgress);
  EXPECT_EQ(handle(f.road, post(kAgentPoll)), "");
  // The check stands ahead of the worker roads, so a refused opening has not started anything.
  EXPECT_TRUE(f.workers.started.empty());
}

TEST(ControlIntake, OpenGestureRefusesSaveButServesQueries) {
  RequestDispatcherFixture f;
  // The gesture is begun on the document itself, not by a client's request, and it has to be open
  // or the refusals below would prove nothing.
  ASSERT_TRUE(f.document.begin_gesture().has_value());
  // The version is current, so a stale one cannot be the cause of the refusal.
  EXPECT_EQ(handle(f.road, post(kSave, f.session().project_version())), kGestureAlreadyOpen);
  EXPECT_EQ(handle(f.road, post(kPngImport, f.session().project_version())), kGestureAlreadyOpen);
  EXPECT_TRUE(f.workers.started.empty());
  // Reaches the synchronous road and is served.
  EXPECT_EQ(handle(f.road, post(kLibraries)), "");
}

// The dispatcher hands an HTML export to the exports' road whatever its
// version; the version is checked there, against the session's.
TEST(ControlIntake, HtmlExportNeedsTheCurrentProjectVersion) {
  const Request html{protocol::HtmlExport{domain::NodeId{}, *protocol::RootId::from_value(1), "site"}};
  // Built from a session passed in, because each fixture below has its own and a version is
  // current only for the session it came from.
  const auto versions = [](const DocumentSession& session) {
    const auto current = session.project_version();
    auto other_project = current;
    other_project.session = base::new_v7();
    auto older = current;
    // The session part is kept, so this entry differs from the current version by its revision
    // alone.
    older.revision += 1;
    // The order matters, as the second half picks by index: 0 is no version, 1 another session, 2
    // another revision, 3 the current one.
    return std::vector<std::optional<protocol::ProjectVersion>>{std::nullopt, other_project, older, current};
  };

  RequestDispatcherFixture road;
  for (const auto& version : versions(road.session())) {
    Posted posted = post(html, version);
    road.road.handle_control_event(std::move(posted.event));
    EXPECT_EQ(answer_of(posted), "<none>");
  }
  // All four were handed over, the missing version included, and none was answered by the
  // dispatcher.
  EXPECT_EQ(road.workers.started, std::vector<std::string>(4, "html export"));

  // The second half skips the dispatcher and calls the exports directly, where the same four kinds
  // of version now lead to different answers.
  ExportsFixture exports;
  const auto export_answer = [&](std::optional<protocol::ProjectVersion> version) {
    return handle_with([&](ControlEvent event) { exports.desk.start_html_export(std::move(event)); },
                       post(html, version));
  };
  const auto asked = versions(exports.session());
  EXPECT_EQ(export_answer(asked[0]), kStaleOrMissingVersion);
  EXPECT_EQ(export_answer(asked[1]), kStaleOrMissingVersion);
  EXPECT_EQ(export_answer(asked[2]), kStaleOrMissingVersion);
  // A fixture without a document store, as a window without workers.
  EXPECT_EQ(export_answer(asked[3]), kExportUnavailable);
}

// Each kind a worker answers is handed to its road unclaimed, the rest
// claimed and run at once; "new" goes to a worker only once the import
// ports are up, and the synchronous one's reply may end the welcome screen.
TEST(ControlIntake, EachWorkerKindIsHandedToItsRoadUnclaimed) {
  using R = ReadRequest;
  const Request fresh{Project{Project::New{false, "Fresh"}}};
  struct Case {
    const char* what;
    Request request;
    bool versioned;
    const char* road;
  } cases[] = {
      {"save", kSave, true, "persistence"},
      {"open", kOpen, true, "persistence"},
      {"importzqv", Request{protocol::ZqvImport{}}, true, "persistence"},
      {"importpng", kPngImport, true, "image import"},
      {"importsvg", Request{Request::SvgImport{}}, true, "image import"},
      {"exporthtml", Request{protocol::HtmlExport{}}, true, "html export"},
      {"exportpng", Request{protocol::PngExport{}}, true, "png export"},
      {"exportnode", Request{protocol::NodeExport{}}, true, "node export"},
      {"adopt", Request{Project{Project::AdoptRecovery{}}}, true, "recovery"},
      {"discard", Request{Project{Project::DiscardRecovery{}}}, true, "recovery"},
      {"recovery read", Request{R{R::Recovery{}}}, false, "recovery"},
      {"screenshot", Request{R{R::Screenshot{}}}, false, "capture"},
      {"screenshot versioned", Request{R{R::Screenshot{}}}, true, "capture versioned"},
      {"framed screenshot", Request{R{R::ScreenshotFrame{}}}, false, "framed capture"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps `started` down to the one road this request took.
    RequestDispatcherFixture f;
    // Set for every case although none is a "new", which shows that the flag does not divert other
    // kinds.
    f.workers.new_on_worker = true;
    Posted posted = post(c.request, c.versioned ? std::optional(f.session().project_version()) : std::nullopt);
    f.road.handle_control_event(std::move(posted.event));
    EXPECT_EQ(f.workers.started, std::vector<std::string>{c.road});
    // Still Posted, so the requester can withdraw while the worker is busy; the claim is taken
    // only when the answer is ready.
    EXPECT_EQ(posted.claim->state(), ClaimState::Posted);
    EXPECT_EQ(answer_of(posted), "<none>");
  }

  RequestDispatcherFixture later;
  later.workers.new_on_worker = true;
  Posted on_worker = post(fresh, later.session().project_version());
  later.road.handle_control_event(std::move(on_worker.event));
  EXPECT_EQ(later.workers.started, std::vector<std::string>{"new"});
  EXPECT_EQ(on_worker.claim->state(), ClaimState::Posted);

  // Here `new_on_worker` is left at the fixture's default, so the same request falls through to
  // the synchronous road and is answered within the call.
  RequestDispatcherFixture at_once;
  EXPECT_EQ(handle(at_once.road, post(fresh, at_once.session().project_version())), "");
  EXPECT_TRUE(at_once.workers.started.empty());
  // The reply to a synchronous "new" is also passed on to the workers, which is how the welcome
  // screen learns that it may close.
  EXPECT_EQ(at_once.workers.welcome_replies, std::vector<protocol::Reply>{protocol::Reply{protocol::Reply::Ok{}}});
  // The pointer is refreshed at the end of the synchronous road, once per request run there.
  EXPECT_EQ(at_once.screens.cursor_updates, 1);
}

// The three requests stop at different points: the closed gate refuses libraries and save, while
// capabilities passes it and fails to be claimed. Neither way may answer a request that was
// withdrawn.
TEST(ControlIntake, WithdrawnRequestsAreNeitherRunNorAnswered) {
  RequestDispatcherFixture f;
  f.screens.welcome_up = true;
  for (const Request& request : {kLibraries, kCapabilities, kSave}) {
    Posted posted = post(request, f.session().project_version());
    // Every later step starts from Posted, so once this move has succeeded the dispatcher's own
    // move fails.
    ASSERT_TRUE(posted.claim->move(ClaimState::Posted, ClaimState::Withdrawn));
    f.road.handle_control_event(std::move(posted.event));
    EXPECT_EQ(answer_of(posted), "<none>");
    EXPECT_EQ(posted.claim->state(), ClaimState::Withdrawn);
  }
}

// The request was posted without a version, so the one in the reply comes from the session.
TEST(ControlIntake, ReplyCarriesTheProjectVersion) {
  RequestDispatcherFixture f;
  Posted posted = post(kLibraries);
  f.road.handle_control_event(std::move(posted.event));
  auto outcome = posted.reply.try_recv();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(std::holds_alternative<ControlOutcome::Versioned>(outcome->value));
  EXPECT_EQ(std::get<ControlOutcome::Versioned>(outcome->value).version, f.session().project_version());
}

TEST(ControlIntake, RequestsWaitWhileTheWindowGrowsAndThenRunInTheOrderTheyCame) {
  RequestDispatcherFixture f;
  auto& road = f.road;
  const auto version = f.session().project_version();
  // Beginning a gesture makes the order visible: the save is refused only if this ran before it.
  const Request begin{protocol::Command{protocol::Command::BeginGesture{}}};

  // The window grows out of the welcome screen: nothing is answered yet,
  // not even what the closed gate would refuse.
  f.screens.growing = true;
  Posted libraries = post(kLibraries);
  Posted began = post(begin, version);
  Posted saved = post(kSave, version);
  Posted withdrawn = post(kLibraries);
  // The events are moved out through pointers, so the claims and reply ends can still be read once
  // the dispatcher holds the requests.
  for (Posted* posted : {&libraries, &began, &saved, &withdrawn}) road.handle_control_event(std::move(posted->event));
  // Withdrawn while it waits: the claim is not looked at when a request is put in the queue, only
  // when it is run.
  ASSERT_TRUE(withdrawn.claim->move(ClaimState::Posted, ClaimState::Withdrawn));
  // Asking for the held requests while the window still grows must leave the queue as it is.
  road.run_requests_held_for_fit();
  for (Posted* posted : {&libraries, &began, &saved, &withdrawn}) EXPECT_EQ(answer_of(*posted), "<none>");

  // Once it has grown they run as they came: the save meets the gesture.
  f.screens.growing = false;
  road.run_requests_held_for_fit();
  EXPECT_EQ(answer_of(libraries), "");
  EXPECT_EQ(answer_of(began), "");
  EXPECT_EQ(answer_of(saved), kGestureAlreadyOpen);
  EXPECT_EQ(answer_of(withdrawn), "<none>");
  EXPECT_EQ(withdrawn.claim->state(), ClaimState::Withdrawn);
  // The next part begins a gesture of its own, so this one must not be left open.
  ASSERT_TRUE(f.document.abort_gesture().has_value());

  // A request that comes after the fit ended but before the held ones ran
  // runs after them.
  f.screens.growing = true;
  Posted first = post(begin, version);
  road.handle_control_event(std::move(first.event));
  f.screens.growing = false;
  // The new save arrives with the begin still queued. The queue is emptied first, so the gesture
  // is open by the time the save is looked at.
  EXPECT_EQ(handle(road, post(kSave, version)), kGestureAlreadyOpen);
  EXPECT_EQ(answer_of(first), "");
  ASSERT_TRUE(f.document.abort_gesture().has_value());

  // A client that floods meets the gate once 64 wait.
  f.screens.growing = true;
  std::vector<Posted> flood;
  // Exactly the number that may wait. The 65th is not queued but refused at once, with the same
  // text as the closed gate.
  for (int i = 0; i < 64; ++i) {
    flood.push_back(post(kLibraries));
    road.handle_control_event(std::move(flood.back().event));
  }
  EXPECT_EQ(handle(road, post(kLibraries)), kChooseProjectFirst);
  f.screens.growing = false;
  road.run_requests_held_for_fit();
  // The refusal of the one too many costs the others nothing: all 64 are run and answered.
  for (Posted& posted : flood) EXPECT_EQ(answer_of(posted), "");
}

// The first argument says whether there are unsaved changes, the second whether the request
// discards them. The refusal's text is compared in full, so rewording it means changing this test.
TEST(UnsavedChangesRefusal, OnlyDirtyWithoutDiscard) {
  EXPECT_EQ(unsaved_changes_refusal(false, false), std::nullopt);
  EXPECT_EQ(unsaved_changes_refusal(true, true), std::nullopt);
  EXPECT_EQ(unsaved_changes_refusal(true, false),
            "the open document has unsaved changes; save it first, or pass discard to throw them away");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
