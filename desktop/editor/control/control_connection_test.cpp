// `ControlConnection` without a window: a request greeted over a real
// loopback connection, claimed, run and answered; the claim's moves on the
// in-process channel; the claimed run's envelope, gizmo-drag and
// save-commit rules against a small host; the client's pointer, the cursor
// code and the diagnostics report's reuse.

#include "editor/control/control_connection.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "editor/requests/intake.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::ClaimState;
using protocol::Command;
using protocol::ControlOutcome;
using protocol::ProjectVersion;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Builds the nesting that the desk takes apart again: a property inside a `SetProperty`, inside a
// command, inside a request.
Request property(protocol::Property value) { return Request{Command{Command::SetProperty{std::move(value)}}}; }
Request opacity() { return property(protocol::Property{protocol::Property::Opacity{0.5F}}); }
// The one property that takes the short road in `run_claimed`; `opacity` above stands for the
// ordinary edits.
Request agent_activity() { return property(protocol::Property{protocol::Property::AgentActivity{true, "thinking"}}); }
// The host's callbacks below compare whole requests with `==`, so a press built here equals
// another built with the same flag.
Request press(bool pressed) { return Request{Command{Command::Press{pressed, {}}}}; }
Request cursor() { return Request{Command{Command::Cursor{10.0F, 20.0F, {}}}}; }
Request key() { return Request{Command{Command::Key{"a", true}}}; }
// Two plain reads, which must come without a version. The agent poll after them is a read as well,
// but one that may also run during a drag.
const Request kSelection{ReadRequest{ReadRequest::Selection{}}};
const Request kScenes{ReadRequest{ReadRequest::Scenes{}}};
const Request kAgentPoll{Request::AgentPoll{"codex", false}};

// Gives "" for a reply that is not a refusal, so a table can write "" for "it runs" and compare
// with one expectation.
std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "";
}

// The editor as the desk sees it: a version, the save-commit and drag
// flags, and a run that answers `reply` (and may open or close the drag).
class Host final : public ControlHost {
 public:
  // The ids are fresh for each host and the revision starts at 7, the number the examples in these
  // tests count from.
  ProjectVersion version{base::new_v7(), domain::DocumentId::fresh(), 7};
  bool committing = false;
  bool dragging = false;
  bool run_refreshes = false;
  Reply reply{Reply::Ok{}};
  // Called before the reply is copied into the result, so a test can move the version, open or
  // close the drag, or call back into the desk as a real run might.
  std::function<void(const Request&)> on_run;
  // What the desk asked, in order.
  int runs = 0;
  int refreshes = 0;
  std::vector<FlashTarget> highlights;
  // One entry for each run, sampled while the run is under way; after `run_claimed` returns the
  // mark is already cleared and could not be seen.
  std::vector<bool> under_control;
  // Set by the test after both objects exist, since the desk needs its host to be built. While it
  // is null, nothing is sampled.
  const ControlConnection* desk = nullptr;

  ProjectVersion control_version() const override { return version; }
  bool save_commit_open() const override { return committing; }
  bool gizmo_dragging() const override { return dragging; }
  Ran run_control(const Request& request) override {
    ++runs;
    if (desk != nullptr) under_control.push_back(desk->under_control());
    if (on_run) on_run(request);
    return Ran{reply, run_refreshes};
  }
  void refresh_after_control() override { ++refreshes; }
  void highlight_control_targets(FlashTarget targets) override { highlights.push_back(std::move(targets)); }
  ActivityCursor& client_pointer() override { return pointer; }

  // The pointer the canvas draws for the client.
  ActivityCursor pointer;
};

// Kinds rather than versions, because the tables are written before the host's version is known;
// `envelope_of` turns a kind into a version when the step runs.
enum class Envelope { Observe, Current, StaleRevision, OtherProject };

std::optional<ProjectVersion> envelope_of(Envelope kind, const ProjectVersion& version) {
  ProjectVersion other = version;
  switch (kind) {
    case Envelope::Observe:
      return std::nullopt;
    case Envelope::Current:
      return version;
    case Envelope::StaleRevision:
      // One ahead of the window rather than behind it: versions are compared for equality, so 8
      // against 7 is refused as stale just as 6 would be.
      other.revision += 1;
      return other;
    case Envelope::OtherProject:
      // Keeps the revision and changes the session, which shows that an equal revision alone does
      // not make the versions match.
      other.session = base::new_v7();
      return other;
  }
  std::unreachable();
}

// One request in an envelope and the refusal it gets; empty: it runs.
struct Step {
  const char* name;
  Request request;
  Envelope envelope;
  std::string refusal;
};

// ------------------------------------------------------------- transport

using Client = testing::ControlClient;

// Encodes, escapes and ends the line with the LF that closes a message. The encoder's result is
// used unchecked, so the request must be one it can encode.
std::string request_line(const Request& request, const std::optional<ProjectVersion>& version) {
  return protocol::escape_line(*protocol::encode_control_request(request, version)) + "\n";
}

// The line a versioned outcome is written as, without its LF.
std::string versioned_line(Reply reply, const ProjectVersion& version) {
  std::string line = protocol::outcome_line(ControlOutcome{ControlOutcome::Versioned{std::move(reply), version}});
  line.pop_back();
  return line;
}

// Takes requests the whole way: greeting, wire, event loop, claim, run and the line that comes
// back. The finer rules have their own tests below, without a socket.
TEST(ControlConnection, AGreetedClientIsClaimedRunAndAnsweredOverLoopback) {
  testing::WindowLoop loop;
  Host host;
  ControlConnection desk(host);
  const std::uint16_t port = protocol::free_loopback_port();
  WindowConfig config;
  config.control_port = port;
  config.control_token = kToken;
  ASSERT_TRUE(desk.open(config, loop.proxy()).has_value());
  ASSERT_TRUE(desk.slot().has_value());
  EXPECT_EQ(desk.slot()->address(), fmt::format("127.0.0.1:{}", port));
  EXPECT_TRUE(desk.slot()->running());

  Client client(port);
  // The literal is split after the first `\x1f` because a hex escape takes every hex digit that
  // follows; joined, it would be read as `\x1f1`.
  client.send("auth\x1f" "1\x1f" + kToken + "\n");
  ASSERT_EQ(client.line(), "ok");

  const Step cases[] = {
      {"a query in an observe envelope runs", kSelection, Envelope::Observe, ""},
      {"an edit under a stale revision is refused", opacity(), Envelope::StaleRevision, "stale project version"},
      {"an edit under the current version runs", opacity(), Envelope::Current, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The host's counter runs on through the cases, so each one compares with the count it started
    // from.
    const int runs = host.runs;
    client.send(request_line(c.request, envelope_of(c.envelope, host.version)));
    ControlEvent event = testing::next_control_request(loop);
    // `run_claimed` takes its request as claimed already, so the test makes the move that the
    // window would make.
    ASSERT_TRUE(event.claim->move(ClaimState::Posted, ClaimState::Claimed));
    auto outcome = desk.run_claimed(event.envelope.request, event.envelope.version, std::nullopt);
    EXPECT_EQ(refusal(outcome.reply), c.refusal);
    EXPECT_EQ(host.runs, runs + (c.refusal.empty() ? 1 : 0));
    // Built before the outcome is moved into the answer, and from the outcome's own version, so
    // the line is checked against what the run returned.
    const std::string expected = versioned_line(outcome.reply, outcome.version);
    ASSERT_TRUE(protocol::answer_claimed(event, ControlOutcome{std::move(outcome)}));
    EXPECT_EQ(client.line(), expected);
    EXPECT_EQ(event.claim->state(), ClaimState::Done);
  }

  // A request refused before any claim is claimed and answered by the desk.
  client.send(request_line(kScenes, std::nullopt));
  ControlEvent event = testing::next_control_request(loop);
  // Moves the version after the request was read and before it is answered. The expected line is
  // built with revision 9, so a version remembered from the request's arrival would fail.
  host.version.revision = 9;
  desk.send_reply(PendingRequest{std::move(event.reply), event.claim},
                  Reply::refused(std::string(kChooseProjectFirst)));
  EXPECT_EQ(client.line(), versioned_line(Reply::refused(std::string(kChooseProjectFirst)), host.version))
      << "the reply carries the version when it is sent";
  EXPECT_EQ(event.claim->state(), ClaimState::Done);

  desk.close();
  EXPECT_FALSE(desk.slot().has_value());
}

// Moves a posted claim to `state` the way its requester and the window do.
bool move_to(protocol::ControlClaim& claim, ClaimState state) {
  // Reaches each state through moves a claim allows, with Claimed as the step on the way to
  // Abandoned and Done. False means that a move was refused, and the caller asserts on it.
  switch (state) {
    case ClaimState::Posted:
      return true;
    case ClaimState::Withdrawn:
      return claim.move(ClaimState::Posted, ClaimState::Withdrawn);
    case ClaimState::Claimed:
      return claim.move(ClaimState::Posted, ClaimState::Claimed);
    case ClaimState::Abandoned:
      return claim.move(ClaimState::Posted, ClaimState::Claimed) &&
             claim.move(ClaimState::Claimed, ClaimState::Abandoned);
    case ClaimState::Done:
      return claim.move(ClaimState::Posted, ClaimState::Claimed) && claim.move(ClaimState::Claimed, ClaimState::Done);
  }
  std::unreachable();
}

// Both ways of answering are run against each claim state they can meet. What matters is whether a
// reply reaches the channel and where the claim ends, since the two can differ: an abandoned
// request is sent its reply but does not become done.
TEST(ControlConnection, RepliesMoveTheClaimAndAWithdrawnRequestIsNeverAnswered) {
  struct Case {
    const char* name;
    bool claimed_before;  // `answer` rather than `send_reply`
    ClaimState before;
    bool received;
    ClaimState after;
  };
  const Case cases[] = {
      {"unclaimed: claimed, sent and done", false, ClaimState::Posted, true, ClaimState::Done},
      {"withdrawn: dropped unanswered", false, ClaimState::Withdrawn, false, ClaimState::Withdrawn},
      {"claimed earlier: sent and done", true, ClaimState::Claimed, true, ClaimState::Done},
      {"abandoned meanwhile: sent, stays abandoned", true, ClaimState::Abandoned, true, ClaimState::Abandoned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    const ControlConnection desk(host);
    auto [sender, receiver] = base::channel<ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    ASSERT_TRUE(move_to(*claim, c.before));
    PendingRequest request{std::move(sender), claim};
    // `answer` is for a request that was claimed before; `send_reply` makes that claim itself and
    // gives up when it cannot.
    if (c.claimed_before) {
      desk.answer(std::move(request), Reply::refused("no room"));
    } else {
      desk.send_reply(std::move(request), Reply::refused("no room"));
    }
    // The reply is sent within the call, so a receive that does not wait is enough. For the
    // withdrawn request it finds nothing.
    auto got = receiver.try_recv();
    EXPECT_EQ(got.has_value(), c.received);
    if (got) {
      EXPECT_EQ(*got, (ControlOutcome{ControlOutcome::Versioned{Reply::refused("no room"), host.version}}));
    }
    // An abandoned claim stays as it is because `answer` moves to Done from Claimed and from no
    // other state.
    EXPECT_EQ(claim->state(), c.after);
  }
}

// ------------------------------------------------------------ claimed run

TEST(ControlConnection, TheClaimedRunChecksTheEnvelopeTheSaveCommitAndALocalDrag) {
  struct Case {
    const char* name;
    Request request;
    Envelope envelope;
    bool committing;
    bool local_drag;
    std::string refusal;  // empty: run
  };
  const Case cases[] = {
      {"query observed", kSelection, Envelope::Observe, false, false, ""},
      {"query versioned", kSelection, Envelope::Current, false, false, "invalid request envelope"},
      {"edit observed", opacity(), Envelope::Observe, false, false, "invalid request envelope"},
      {"edit stale revision", opacity(), Envelope::StaleRevision, false, false, "stale project version"},
      {"edit other project", opacity(), Envelope::OtherProject, false, false, "stale project version"},
      {"edit current", opacity(), Envelope::Current, false, false, ""},
      {"edit during a save commit", opacity(), Envelope::Current, true, false, "a save commit is in progress"},
      {"query during a save commit", kSelection, Envelope::Observe, true, false, ""},
      {"query during a local drag", kScenes, Envelope::Observe, false, true, "a gizmo drag is in progress"},
      {"cursor during a local drag", cursor(), Envelope::Current, false, true, "a gizmo drag is in progress"},
      {"agent poll observed during a local drag", kAgentPoll, Envelope::Observe, false, true, ""},
      {"agent poll versioned", kAgentPoll, Envelope::Current, false, false, "invalid request envelope"},
      {"agent activity observed during a drag and a commit", agent_activity(), Envelope::Observe, true, true, ""},
      {"agent activity versioned", agent_activity(), Envelope::Current, false, false, "invalid request envelope"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ControlConnection desk(host);
    host.committing = c.committing;
    // Set directly rather than by a press through the desk, so no version is bound and the drag
    // counts as the local pointer's.
    host.dragging = c.local_drag;
    // A copy, because the callback below changes the host's version during the run.
    const ProjectVersion entry = host.version;
    // The run moves the revision, as a change does.
    host.on_run = [&host](const Request&) { ++host.version.revision; };
    auto outcome = desk.run_claimed(c.request, envelope_of(c.envelope, entry), std::nullopt);
    EXPECT_EQ(refusal(outcome.reply), c.refusal);
    // A refusal must come before the host is asked, so a refused case leaves the counter at 0.
    EXPECT_EQ(host.runs, c.refusal.empty() ? 1 : 0);
    // The callback moves the revision for the agent activity too, from 7 to 8, yet its reply still
    // says 7; other requests that run report 8.
    const bool short_road = c.request == agent_activity();
    EXPECT_EQ(outcome.version.revision, c.refusal.empty() && !short_road ? entry.revision + 1 : entry.revision)
        << "a refusal and the agent activity carry the version at entry, a run the one after it";
  }
}

// Follows one drag from press to release, then two drags that must be refused: one that the desk
// did not open, and one whose version was left behind.
TEST(ControlConnection, APressUnderControlBindsItsDragToTheVersionItRanUnder) {
  Host host;
  ControlConnection desk(host);
  // Lets the press and the release open and close the drag inside the run, which is where the desk
  // looks for the change.
  host.on_run = [&host](const Request& request) {
    if (request == press(true)) host.dragging = true;
    if (request == press(false)) host.dragging = false;
  };
  // This callback leaves the version alone, so `bound` remains the window's version through the
  // whole table.
  const ProjectVersion bound = host.version;
  ASSERT_EQ(refusal(desk.run_claimed(press(true), bound, std::nullopt).reply), "");
  ASSERT_TRUE(host.dragging);

  // The order counts. Each refused step must leave the drag and its bound version as they were, or
  // the release at the end would not run.
  const Step steps[] = {
      {"cursor under the bound version", cursor(), Envelope::Current, ""},
      {"cursor observed", cursor(), Envelope::Observe, "invalid request envelope"},
      {"cursor under a stale revision", cursor(), Envelope::StaleRevision, "stale project version"},
      {"a key", key(), Envelope::Current, "a gizmo drag is in progress"},
      {"a second press down", press(true), Envelope::Current, "a gizmo drag is in progress"},
      {"a query", kSelection, Envelope::Observe, "a gizmo drag is in progress"},
      {"the release", press(false), Envelope::Current, ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(refusal(desk.run_claimed(s.request, envelope_of(s.envelope, bound), std::nullopt).reply), s.refusal);
  }
  EXPECT_FALSE(host.dragging);

  // The drag's end forgot the version: a drag the local pointer opens
  // afterwards refuses the cursor.
  host.dragging = true;
  EXPECT_EQ(refusal(desk.run_claimed(cursor(), bound, std::nullopt).reply), "a gizmo drag is in progress");

  // A drag still open when the window's version has moved on is stale.
  host.dragging = false;
  ASSERT_EQ(refusal(desk.run_claimed(press(true), host.version, std::nullopt).reply), "");
  const ProjectVersion pressed = host.version;
  // The drag is bound at 7 and the window now stands at 8. The first cursor below brings 7, which
  // is not the window's version; the second brings 8, which is not the drag's. Both are stale.
  ++host.version.revision;
  EXPECT_EQ(refusal(desk.run_claimed(cursor(), pressed, std::nullopt).reply), "stale project version");
  EXPECT_EQ(refusal(desk.run_claimed(cursor(), host.version, std::nullopt).reply), "stale project version");
}

// Looks at what follows a run. The refresh depends on a change that was served and not yet
// refreshed, the pointer's hiding on a served change, and the highlight on any served request,
// reads included.
TEST(ControlConnection, AServedChangeRefreshesOnceHidesTheClientPointerAndHighlightsItsTargets) {
  const domain::SceneId scene = domain::SceneId::fresh();
  const FlashTarget whole{scene, std::nullopt};
  struct Case {
    const char* name;
    Request request;
    Envelope envelope;
    bool named;
    bool refused;          // the run refuses
    bool run_refreshes;    // the run refreshed the window itself
    int refreshes;
    bool pointer_hidden;
    bool highlighted;
  };
  const Case cases[] = {
      {"an edit by a named client", opacity(), Envelope::Current, true, false, false, 1, true, true},
      {"an edit that refreshed as it landed", opacity(), Envelope::Current, true, false, true, 0, true, true},
      {"an edit the run refuses", opacity(), Envelope::Current, true, true, false, 0, false, false},
      {"a query", kSelection, Envelope::Observe, true, false, false, 0, false, true},
      {"a refused query", kSelection, Envelope::Observe, true, true, false, 0, false, false},
      {"an edit by an unnamed client", opacity(), Envelope::Current, false, false, false, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ControlConnection desk(host);
    // Lets the host sample `under_control` during the run; without it the list compared below
    // would stay empty.
    host.desk = &desk;
    if (c.named) desk.name_client("helper", {3.0F, 4.0F});
    // An empty name clears the client's name, so the mark must stay false during the run.
    if (!c.named) desk.name_client("", {3.0F, 4.0F});
    // Resting on a node from an earlier step.
    host.pointer.targets = {{scene, domain::NodeId::fresh()}};
    host.run_refreshes = c.run_refreshes;
    // The refusal comes from the run, not from the desk's own checks, so the host is reached in
    // every case and the sampled list below has one entry each time.
    if (c.refused) host.reply = Reply::refused("node is missing");
    (void)desk.run_claimed(c.request, envelope_of(c.envelope, host.version), whole);
    EXPECT_EQ(host.refreshes, c.refreshes);
    // No step lands during these runs, so nothing places the pointer and a served change has to
    // hide it; reads and refusals leave the earlier target.
    EXPECT_EQ(host.pointer.targets.empty(), c.pointer_hidden);
    EXPECT_EQ(host.highlights, c.highlighted ? std::vector<FlashTarget>{whole} : std::vector<FlashTarget>{});
    EXPECT_EQ(host.under_control, std::vector<bool>{c.named}) << "the mark is set for the run of a named client";
    EXPECT_FALSE(desk.under_control()) << "and cleared after it";
  }
}

// Goes through a client's life in order: a pointer left over from the client before, the new name,
// a step during its run, a step outside it, and the name's removal. Each part starts from the
// state the last one left.
TEST(ControlConnection, TheClientsNameStartsItsPointerAfreshAndItsStepsMoveIt) {
  Host host;
  ControlConnection desk(host);
  host.desk = &desk;
  EXPECT_FALSE(desk.client_name().has_value());
  // A pointer of the last client, mid-move with one more queued, on a node.
  const domain::SceneId scene = domain::SceneId::fresh();
  const domain::NodeId old_node = domain::NodeId::fresh();
  // Fills each part that `name_client` has to reset, so that a part it forgot would show up in the
  // checks below.
  host.pointer.presence.caption = "last";
  host.pointer.presence.queue.push_back({canvas_chrome::PointerAction::Click{{5, 5}}});
  host.pointer.presence.motion =
      canvas_chrome::PointerMotion::start({canvas_chrome::PointerAction::Click{{9, 9}}}, {0, 0}, Instant{});
  host.pointer.targets = {{scene, old_node}};
  host.pointer.created = true;

  desk.name_client("helper", {12.0F, -3.0F});
  EXPECT_EQ(desk.client_name(), "helper");
  EXPECT_EQ(host.pointer.presence.caption, "helper") << "the pointer is labelled with the client's name";
  EXPECT_TRUE(host.pointer.presence.queue.empty());
  EXPECT_FALSE(host.pointer.moving());
  EXPECT_EQ(host.pointer.presence.place, (base::Vec2{12.0F, -3.0F})) << "it rests at the view's centre";
  EXPECT_TRUE(host.pointer.targets.empty());
  EXPECT_FALSE(host.pointer.created);
  EXPECT_TRUE(host.pointer.document_changed) << "its outlines are worked out again";

  // A step under control: the pointer goes to the nodes it named, the
  // last one's record before the step and its creation mark with them.
  const domain::NodeId first = domain::NodeId::fresh();
  const domain::NodeId made = domain::NodeId::fresh();
  // A step with hints held in the test. Taking the creation mark returns its old value and clears
  // it, so a second call gives false.
  struct Hints final : StepHints {
    [[nodiscard]] const CommandHints& command_hints() const override { return held; }
    [[nodiscard]] bool take_created() override { return std::exchange(held.created, false); }
    CommandHints held;
  } step;
  CommandHints& hints = step.held;
  hints.nodes = {{scene, first}, {scene, made}};
  hints.hit = hit::Hit{};
  // The record is for the last node named, so the check below can tell it from one for `first`.
  hints.hit->node = made;
  hints.created = true;
  // The step lands from inside the run, the one time when `under_control` is set and the pointer
  // may follow it.
  host.on_run = [&](const Request&) { desk.follow_step(step); };
  (void)desk.run_claimed(opacity(), host.version, std::nullopt);
  EXPECT_EQ(host.pointer.targets, (std::vector<ActivityTarget>{{scene, first}, {scene, made}}))
      << "placed by the step, the change leaves it where the step put it";
  ASSERT_TRUE(host.pointer.before.has_value());
  EXPECT_EQ(host.pointer.before->node, made);
  EXPECT_TRUE(host.pointer.created);
  EXPECT_FALSE(hints.created) << "the creation mark is taken";

  // Outside a named client's run a step hides it.
  desk.follow_step(step);
  EXPECT_TRUE(host.pointer.targets.empty());
  EXPECT_FALSE(host.pointer.before.has_value());

  desk.name_client("", {0.0F, 0.0F});
  EXPECT_FALSE(desk.client_name().has_value()) << "an empty name forgets the client";
  EXPECT_FALSE(host.pointer.presence.caption.has_value()) << "and its pointer's label";
}

// ------------------------------------------------- hand-over, keys, cursor

TEST(ControlConnection, ACommandIsHandedOverOnceAndKeyAnswersAreCaughtOnlyWhileRouted) {
  Host host;
  ControlConnection desk(host);
  int ran = 0;
  bool inner = true;
  // The inner call is made while the outer one runs, so its function must not be started and `ran`
  // stays at 1.
  EXPECT_TRUE(desk.hand_over([&] {
    ++ran;
    inner = desk.hand_over([&] { ++ran; });
  }));
  EXPECT_FALSE(inner) << "a command that comes back is not handed over again";
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(desk.hand_over([&] { ++ran; })) << "the hand-over ended with its run";

  // With no route under way this answer has nowhere to go; the next line shows that it is not kept
  // for the route that follows.
  desk.answer_key(Reply::refused("nobody routes"));
  EXPECT_EQ(desk.catch_key_reply([] {}), Reply{Reply::Ok{}}) << "a key nothing answers is ok";
  EXPECT_EQ(desk.catch_key_reply([&] { desk.answer_key(Reply::refused("locked")); }), Reply::refused("locked"));
  // The inner route catches its own answer and then gives the target back, so the answer after it
  // reaches the outer reply. Without the restoring, "outer" would be lost.
  const Reply outer = desk.catch_key_reply([&] {
    EXPECT_EQ(desk.catch_key_reply([&] { desk.answer_key(Reply::refused("inner")); }), Reply::refused("inner"));
    desk.answer_key(Reply::refused("outer"));
  });
  EXPECT_EQ(outer, Reply::refused("outer"));
}

// Repeats must neither be reported nor counted, and a return to an earlier code counts as a new
// change.
TEST(ControlConnection, TheCursorCodeCountsOnlyChanges) {
  Host host;
  ControlConnection desk(host);
  struct Step {
    std::uint8_t code;
    bool changed;
  };
  // The desk starts at code 0, so the first 0 changes nothing. The changes are 25, 36 and the last
  // 0, which makes 3 for six calls.
  const Step steps[] = {{0, false}, {25, true}, {25, false}, {36, true}, {36, false}, {0, true}};
  std::uint64_t changes = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(desk.keep_cursor(s.code), s.changed);
    changes += s.changed ? 1 : 0;
    EXPECT_EQ(desk.cursor_code(), s.code);
    EXPECT_EQ(desk.cursor_changes(), changes);
  }
}

// ------------------------------------------------------------ diagnostics

TEST(ControlConnection, TheDiagnosticsReportIsReusedWhileItsKeyAndItsAssetsHold) {
  // Two assets with different bytes, so the cases can let one fail while the other does not.
  const domain::AssetId photo = domain::AssetId::from_bytes(domain::AssetId::Bytes{1});
  const domain::AssetId icon = domain::AssetId::from_bytes(domain::AssetId::Bytes{2});
  DiagnosticsKey with_images;
  with_images.scenes = {{domain::SceneId::fresh(), 4}};
  with_images.canvas = {800.0F, 600.0F};
  with_images.images = 2;
  // Differs in the image generation alone, which separates "no image assets" from "image assets
  // that all hold".
  DiagnosticsKey without_images = with_images;
  without_images.images.reset();
  const Reply report{Reply::Diagnostics{}};

  // `kept_key` and `looked_at` describe the report that was built; `asked` and `failing_now`
  // describe the moment it is asked for again.
  struct Case {
    const char* name;
    DiagnosticsKey kept_key;
    std::vector<std::pair<domain::AssetId, bool>> looked_at;
    DiagnosticsKey asked;
    std::vector<domain::AssetId> failing_now;
    bool reused;
  };
  // Changes one part in a copy of the key, so each case that uses it shows that this part alone is
  // enough to drop the report.
  const auto moved = [&](auto change) {
    DiagnosticsKey key = with_images;
    change(key);
    return key;
  };
  const Case cases[] = {
      {"same key, no image assets", without_images, {}, without_images, {}, true},
      {"same key, assets unchanged", with_images, {{photo, true}, {icon, false}}, with_images, {photo}, true},
      {"an asset failed since", with_images, {{photo, true}, {icon, false}}, with_images, {photo, icon}, false},
      {"an asset no longer fails", with_images, {{photo, true}, {icon, false}}, with_images, {}, false},
      {"image assets arrived", without_images, {}, with_images, {}, false},
      {"the revision moved", with_images, {}, moved([](auto& k) { ++k.version.revision; }), {}, false},
      {"a scene's nodes changed", with_images, {}, moved([](auto& k) { k.scenes[0].second = 5; }), {}, false},
      {"the canvas was resized", with_images, {}, moved([](auto& k) { k.canvas[0] = 801.0F; }), {}, false},
      {"another theme", with_images, {}, moved([](auto& k) { k.theme = "Night"; }), {}, false},
      {"the styles changed", with_images, {}, moved([](auto& k) { k.styles = 1; }), {}, false},
      {"the image store changed", with_images, {}, moved([](auto& k) { k.images = 3; }), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ControlConnection desk(host);
    // Answers from the case's list of assets failing now, which the desk compares with what the
    // report recorded for each one.
    const auto failed = [&](const domain::AssetId& asset) {
      return std::ranges::find(c.failing_now, asset) != c.failing_now.end();
    };
    EXPECT_EQ(desk.kept_diagnostics(c.asked, failed), nullptr) << "nothing is kept at first";
    desk.keep_diagnostics(DiagnosticsCache{c.kept_key, report, c.looked_at});
    // Building is what counts: the failed lookup before it left the counter alone, and the lookup
    // after it does not add to it.
    EXPECT_EQ(desk.diagnostics_builds(), 1U);
    const Reply* kept = desk.kept_diagnostics(c.asked, failed);
    EXPECT_EQ(kept != nullptr, c.reused);
    if (kept != nullptr) {
      EXPECT_EQ(*kept, report);
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
