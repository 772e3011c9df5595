// Prototype playback without a window: the requests under the playback
// token, the start that leaves the authoring view and the stop that hands it
// back, back, the clock and its after-delay step, the inspector's switch,
// and the pointer's hover, press and click triggers and the wheel.

#include "editor/screens/prototype_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/documents/document_session.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/context/window_config.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::Reply;
using P = protocol::PrototypeRequest;
using prototype::testing::PlaybackDocument;

// Scroll distances are the difference of two floats read from the runtime, so they are compared
// within a thousandth of a point instead of exactly.
constexpr float kOffsetTolerance = 1e-3F;

// The transition lasts 0 ms and is Instant, so a test can read the new screen straight after the
// trigger, without first advancing the clock.
domain::Interaction interaction(domain::Trigger::Kind trigger, domain::Action::Kind action) {
  return domain::Interaction{domain::Trigger{std::move(trigger)}, domain::Action{std::move(action)},
                             domain::Transition{0, domain::Easing::Linear, domain::TransitionKind::Instant,
                                                domain::TransitionDirection::Left}};
}

// The target names the frame and no scene: the player takes the scene from the screen that is
// playing when the action runs.
domain::Action::Kind go_to(const domain::NodeId& frame) {
  return domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{frame}}};
}

// Gives an empty string for a reply that is no refusal. An expected message therefore fails
// against "" when the request was accepted, and streaming the result after a failed assertion
// prints the player's reason.
std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "";
}

// The window as playback sees it: its size, the panel, a drag under way,
// the authoring view it hands over and what it was given back.
struct Host final : PlaybackHost, PanelRequestsStub, KeyboardFocus {
  // The player asks for the size when it prepares a screen, so changing it during playback shows
  // only at the next prepared screen, such as the one `refit` makes.
  shell::PhysicalSize size{375, 812};
  // With the panel shown, a 375 pixel wide window leaves no canvas at all: the left panel takes
  // 280, the right one the remaining 95. That is the narrow window case, where the screen plays
  // over the whole window.
  bool left_panel = true;
  bool dragging = false;
  AuthoringView leaving;
  // Counts the hand-overs, so a test can tell that a refused start never reached
  // `leave_authoring`.
  int left = 0;
  // Empty until a stop hands the view back, which separates "not returned" from "returned an empty
  // view".
  std::optional<AuthoringView> returned;
  protocol::Event key;
  int focus_restored = 0;
  // A fixed time other than the clock's zero: a clock anchor equal to it must have been read from
  // the host, and can be compared exactly.
  Instant now{std::chrono::seconds(7)};

  [[nodiscard]] shell::PhysicalSize window_size() const override { return size; }
  [[nodiscard]] bool left_panel_shown() const override { return left_panel; }
  [[nodiscard]] bool authoring_gesture() const override { return dragging; }
  AuthoringView leave_authoring() override {
    ++left;
    return leaving;
  }
  void return_to_authoring(AuthoringView view) override { returned = std::move(view); }
  [[nodiscard]] protocol::Event inspector_key() const override { return key; }
  void restore_keyboard_focus() override { ++focus_restored; }
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  [[nodiscard]] Instant window_now() const override { return now; }
};

// The playback document with `card`'s and `home`'s interactions, the
// player in a window of `width` × `height` pixels (375 × 812 at scale 1:
// "Home" fills it, so a view pixel is a scene point).
struct Player {
  using Card = std::function<std::vector<domain::Interaction>(const PlaybackDocument&)>;

  // The order of these members matters, since they are built from top to bottom: `parts` takes the
  // wired document, `session` and `outbox` refer into `parts`, and `player` is built from
  // `playback`, `parts.context`, `work` and `host`. Moving `player` up would hand it objects that
  // do not exist yet.
  PlaybackDocument doc;
  ContextFixture parts;
  DocumentSession& session = parts.session;
  protocol::Outbox& outbox = parts.outbox;
  PendingJobs work;
  Playback playback;
  Host host;
  PrototypePlayer player;
  base::Vec2 pointer;

  // `host` is passed three times because it stands in for three interfaces at once: the playback
  // host, the panel requests and the keyboard focus. The scene is opened here since the
  // inspector's switch refuses to start without one.
  explicit Player(const Card& card = {}, const Card& home = {})
      : doc(wired(card, home)), parts(doc.document), player(playback, parts.context, work, host, host, host) {
    session.put_open_scene(doc.page);
  }

  // Static because it runs in the initialiser list, before any member exists. The interactions are
  // written before the session is built, so the session still counts revision 0 and tests can take
  // 0 as "document untouched".
  static PlaybackDocument wired(const Card& card, const Card& home) {
    PlaybackDocument doc;
    domain::Scene& scene = *doc.document.scene_mut(doc.page);
    if (card) {
      // An empty `Card` is skipped, as calling an empty std::function throws. The check is an
      // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
      // function that returns a document.
      EXPECT_TRUE(scene.edit_node(doc.home_card, [&](domain::Node& node) { node.interactions = card(doc); }));
    }
    if (home) {
      EXPECT_TRUE(scene.edit_node(doc.home, [&](domain::Node& node) { node.interactions = home(doc); }));
    }
    return doc;
  }

  Reply start_home() { return player.start(doc.artboard(doc.home)); }
  Reply ask(P::Variant request) { return player.request(P{std::move(request)}); }
  // Read it again after each accepted request: the revision goes up, and a token kept from before
  // is then refused as stale.
  [[nodiscard]] prototype::PrototypeVersion version() const { return playback.runtime.version(); }
  // Valid only during playback. While the runtime is stopped `std::get` throws
  // std::bad_variant_access, which is why tests assert the start first.
  [[nodiscard]] const prototype::PrototypeRunning& running() const {
    return std::get<prototype::PrototypeRunning>(playback.runtime.state());
  }
  // Needs a prepared screen, so it can be called only after a start. The result depends on the
  // current fit and changes when the window is refitted.
  [[nodiscard]] base::Vec2 pixel(base::Vec2 p) const { return playback.screen->pixel_of(p); }

  // The pointer as the window hands it on: moved to where the event says,
  // then kept for the events after.
  void move(base::Vec2 scene_point) {
    pointer = pixel(scene_point);
    player.window_event(shell::events::CursorMoved{pointer.x, pointer.y}, pointer);
  }
  // Events without a position of their own, such as a button or the wheel, act at the last place
  // `move` went to.
  void send(const shell::WindowEvent& event) { player.window_event(event, pointer); }
  void button(bool pressed) { send(shell::events::MouseInput{pressed, shell::MouseButton::left}); }
};

// Scene points inside the 375 × 812 "Home" frame. The second lies off the card on the frame
// itself, so it reaches a node only in tests that give `home` an interaction.
const base::Vec2 kOnCard{70, 55};
const base::Vec2 kOnHome{300, 700};
const base::Vec2 kOnList{120, 300};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// ------------------------------------------------------- start and stop

TEST(PrototypePlayer, StartLeavesTheAuthoringViewAndStopHandsItBack) {
  Player p;
  // The view is given a selection and a scene, so that the comparison after the stop cannot pass
  // with an empty view.
  p.host.leaving.selection = {p.doc.home_card};
  p.host.leaving.open_scene = p.doc.page;
  const Reply started = p.start_home();
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(started.value)) << refusal(started);
  EXPECT_TRUE(p.playback.running);
  EXPECT_EQ(p.host.left, 1);
  EXPECT_EQ(p.running().current, p.doc.artboard(p.doc.home));
  EXPECT_GT(p.parts.redraws.count, 0);
  EXPECT_EQ(p.session.revision(), 0U) << "playback never touches the document";

  // The token exists only once playback has started, so it is read here, after the start, and
  // names that session.
  const prototype::PrototypeVersion version = p.version();
  const Reply stopped = p.ask(P::Stop{version.session, version.revision});
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(stopped.value)) << refusal(stopped);
  EXPECT_FALSE(p.playback.running);
  ASSERT_TRUE(p.host.returned.has_value());
  EXPECT_EQ(p.host.returned->selection, std::vector{p.doc.home_card});
  EXPECT_EQ(p.host.returned->open_scene, std::optional(p.doc.page));
  EXPECT_FALSE(p.playback.saved_view.has_value());
}

TEST(PrototypePlayer, StartIsRefusedWhileSomethingElseIsUnderWay) {
  struct Case {
    const char* name;
    std::function<void(Player&)> setup;
    std::string refused;
  };
  // Each case sets up one obstacle and expects its own message. `start` checks the open gesture
  // first, then a running prototype, then the drag, so a case with two obstacles would report only
  // the earlier one.
  const std::vector<Case> cases = {
      {"already playing", [](Player& p) { (void)p.start_home(); }, "prototype is already running"},
      {"a drag", [](Player& p) { p.host.dragging = true; }, "an authoring gesture is in progress"},
      {"a gesture", [](Player& p) { ASSERT_TRUE(p.session.begin_gesture({})); }, "a gesture is already open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    c.setup(p);
    // Taken after the setup, because the "already playing" case has started once by then: the
    // count is 1 there and 0 in the other two, and the refused start must not raise it.
    const int left = p.host.left;
    EXPECT_EQ(refusal(p.start_home()), c.refused);
    EXPECT_EQ(p.host.left, left) << "a refused start leaves the authoring view alone";
  }
}

TEST(PrototypePlayer, PresentStartsAndStopsByTheRuntimeToken) {
  Player p;
  // The token passed here is the current one, yet the stop is refused: whether playback runs is
  // checked before the token is compared.
  EXPECT_EQ(p.player.stop(p.playback.runtime_token()).error(), "prototype playback is not running");
  ASSERT_TRUE(p.player.start(p.doc.page, p.doc.home));
  ASSERT_TRUE(std::holds_alternative<prototype::PrototypeRunning>(p.playback.runtime.state()));
  EXPECT_EQ(p.playback.token, p.version().session) << "the clock restarts under the new session";
  // Only the generation differs from the current token, so the refusal shows that the generation
  // alone makes a token stale. Playback must go on afterwards, and the same stop with the current
  // token then succeeds.
  PrototypeToken stale = p.playback.runtime_token();
  ++stale.generation;
  EXPECT_EQ(p.player.stop(stale).error(), "stale prototype runtime token");
  EXPECT_TRUE(p.playback.running);
  EXPECT_TRUE(p.player.stop(p.playback.runtime_token()));
  EXPECT_FALSE(p.playback.running);
  EXPECT_TRUE(std::holds_alternative<prototype::PrototypeStopped>(p.playback.runtime.state()));
}

// ------------------------------------------------------------- requests

TEST(PrototypePlayer, RequestsAreGuardedByTheTokenSessionFirst) {
  Player p;
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  const prototype::PrototypeVersion version = p.version();
  const base::Uuid other = base::new_v7();
  struct Case {
    const char* name;
    base::Uuid session;
    std::uint64_t revision;
    std::string refused;
  };
  // The middle case is wrong in both parts and still expects the session's message, which pins the
  // order of the checks. The last one shows that a revision ahead of the current one is refused
  // too, and not only one that lies behind.
  const std::vector<Case> cases = {
      {"other session", other, version.revision,
       fmt::format("prototype session mismatch: expected {}, found {}", version.session.to_string(),
                   other.to_string())},
      {"other session and revision", other, version.revision + 3,
       fmt::format("prototype session mismatch: expected {}, found {}", version.session.to_string(),
                   other.to_string())},
      {"stale revision", version.session, version.revision + 1,
       fmt::format("stale prototype revision: expected {}, found {}", version.revision, version.revision + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(p.ask(P::Back{c.session, c.revision})), c.refused);
    EXPECT_EQ(refusal(p.ask(P::Stop{c.session, c.revision})), c.refused);
    EXPECT_EQ(refusal(p.ask(P::Advance{c.session, c.revision, 10})), c.refused);
    // Refused requests must leave the version alone, or the next request in the loop would be
    // refused for another reason than the one expected.
    EXPECT_EQ(p.version(), version);
    EXPECT_TRUE(p.playback.running);
  }
}

TEST(PrototypePlayer, TriggerNavigatesAndBackReturns) {
  Player p(
      [](const PlaybackDocument& d) { return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))}; });
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  prototype::PrototypeVersion version = p.version();
  // `prepare_back` refuses this before the runtime is touched, so the version read above still
  // holds for the click that follows.
  EXPECT_EQ(refusal(p.ask(P::Back{version.session, version.revision})), "prototype back stack is empty");

  // The trigger names the node directly, so no pointer position is involved: the player looks the
  // card up in the playing screen.
  P::Trigger click;
  click.session = version.session;
  click.revision = version.revision;
  click.kind = domain::TriggerKind::Click;
  click.phase = domain::PointerPhase::Begin;
  click.target = protocol::TriggerTarget{protocol::TriggerTarget::Node{p.doc.home_card}};
  const Reply clicked = p.ask(click);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(clicked.value)) << refusal(clicked);
  EXPECT_EQ(p.running().current, p.doc.artboard(p.doc.details));
  EXPECT_EQ(p.running().back_stack, std::vector{p.doc.artboard(p.doc.home)});

  // The click has raised the revision, so the token is read again. Going back then raises it by
  // exactly one, which the last line checks.
  version = p.version();
  const Reply back = p.ask(P::Back{version.session, version.revision});
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(back.value)) << refusal(back);
  EXPECT_EQ(p.running().current, p.doc.artboard(p.doc.home));
  EXPECT_EQ(p.version().revision, version.revision + 1);
}

TEST(PrototypePlayer, TriggerPhasesAreRefusedWhereThePointerIsNot) {
  // The card has a click although no case here delivers a successful one: a trigger finds only
  // wired nodes, and without an interaction each request would stop at the lookup with a different
  // message.
  Player p(
      [](const PlaybackDocument& d) { return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))}; });
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  const std::string card = p.doc.home_card.to_string();
  struct Case {
    domain::TriggerKind kind;
    domain::PointerPhase phase;
    std::string refused;
  };
  // No hover or press came before, so the runtime holds no node under the pointer and none
  // pressed. An end phase therefore has nothing to end, and click and after delay have no end
  // phase at all.
  const std::vector<Case> cases = {
      {domain::TriggerKind::Hover, domain::PointerPhase::End,
       "the pointer is not over " + card + ", so it cannot leave it"},
      {domain::TriggerKind::Press, domain::PointerPhase::End,
       "the pointer is not down on " + card + ", so it cannot be released there"},
      {domain::TriggerKind::Click, domain::PointerPhase::End, "a click trigger has no end phase; it happens once"},
      {domain::TriggerKind::AfterDelay, domain::PointerPhase::End,
       "a after delay trigger has no end phase; it happens once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const prototype::PrototypeVersion version = p.version();
    P::Trigger trigger;
    trigger.session = version.session;
    trigger.revision = version.revision;
    trigger.kind = c.kind;
    trigger.phase = c.phase;
    trigger.target = protocol::TriggerTarget{protocol::TriggerTarget::Node{p.doc.home_card}};
    EXPECT_EQ(refusal(p.ask(trigger)), c.refused);
    EXPECT_EQ(p.version(), version);
  }
}

// ------------------------------------------------------------ the clock

// "Home" goes to "Details" 500 ms in: the clock fires it once it is due,
// from the request and from the chrome's own tick alike.
TEST(PrototypePlayer, TheClockFiresTheAfterDelayStepOnceDue) {
  struct Case {
    const char* name;
    // `advance_ms` is the step given to the clock from 0. `by_tick` sends it through
    // `fire_after_delay`, which needs no token from the caller, instead of through an Advance
    // request.
    std::uint64_t advance_ms;
    bool by_tick;
    bool navigated;
  };
  // The delay is 500 ms and the limit counts as due: 499 stays on "Home", 500 goes to "Details",
  // and a step of 2000 that jumps far past it still fires.
  const std::vector<Case> cases = {
      {"short of it", 499, false, false},     {"on it", 500, false, true},     {"past it", 2000, false, true},
      {"tick short of it", 499, true, false}, {"tick on it", 500, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The interaction sits on the "Home" frame itself, the second argument; the card stays
    // unwired.
    Player p({}, [](const PlaybackDocument& d) {
      return std::vector{interaction(domain::Trigger::AfterDelay{500}, go_to(d.details))};
    });
    ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
    if (c.by_tick) {
      p.player.fire_after_delay(c.advance_ms);
    } else {
      const prototype::PrototypeVersion version = p.version();
      const Reply advanced = p.ask(P::Advance{version.session, version.revision, c.advance_ms});
      ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(advanced.value)) << refusal(advanced);
    }
    EXPECT_EQ(p.running().current, p.doc.artboard(c.navigated ? p.doc.details : p.doc.home));
    if (!c.navigated) {
      // A step that fires nothing still moves the clock by its whole length: after 499 ms the
      // runtime reads 499.
      EXPECT_EQ(p.running().elapsed_ms, c.advance_ms);
    }
  }
}

// ----------------------------------------------------- the inspector switch

TEST(PrototypePlayer, TheSwitchStartsUnderTheCurrentKeyAndAnchorsTheClock) {
  Player p;
  // The first two numbers are the key that `set_mode` must be given back. Each of the two refusals
  // below changes one of them, so either mismatch alone is enough.
  p.host.key = protocol::Event{protocol::Event::PrototypeMode{11, 0, false}};
  EXPECT_EQ(refusal(p.player.set_mode(12, 0, true)), "prototype mode view is stale");
  EXPECT_EQ(refusal(p.player.set_mode(11, 1, true)), "prototype mode view is stale");
  EXPECT_FALSE(p.playback.running);

  const Reply started = p.player.set_mode(11, 0, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(started.value)) << refusal(started);
  EXPECT_TRUE(p.playback.running);
  // The switch plays the whole open scene, whereas `start_home` plays one artboard.
  EXPECT_EQ(p.running().current, prototype::PrototypeScreen{prototype::PrototypeScreen::Scene{p.doc.page}});
  EXPECT_EQ(p.playback.clock_anchor, std::optional(p.host.now));
  EXPECT_EQ(p.playback.last_tick, std::optional(p.host.now));
  EXPECT_EQ(p.host.focus_restored, 1);
  EXPECT_FALSE(p.outbox.take().empty()) << "the key is posted";

  // On again answers the state and starts nothing.
  const prototype::PrototypeVersion playing = p.version();
  // The stub's key stays as the test set it, so the same numbers remain current for this call and
  // for the stop below.
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.player.set_mode(11, 0, true).value));
  EXPECT_EQ(p.version(), playing);

  const Reply stopped = p.player.set_mode(11, 0, false);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(stopped.value)) << refusal(stopped);
  EXPECT_FALSE(p.playback.running);
  EXPECT_FALSE(p.playback.last_tick.has_value());
  EXPECT_TRUE(p.host.returned.has_value());
}

TEST(PrototypePlayer, TheSwitchNeedsAnOpenScene) {
  Player p;
  // Takes back the scene that the fixture opened. The key is a matching one, so the refusal comes
  // from the missing scene and not from a stale view.
  p.session.put_open_scene(std::nullopt);
  p.host.key = protocol::Event{protocol::Event::PrototypeMode{11, 0, false}};
  EXPECT_EQ(refusal(p.player.set_mode(11, 0, true)), "no active scene");
  EXPECT_FALSE(p.playback.running);
}

// ----------------------------------------------------------- the pointer

TEST(PrototypePlayer, PressAndReleaseDecideTheClick) {
  using Screen = std::function<prototype::PrototypeScreen(const PlaybackDocument&)>;
  // `release` is where the button goes up after a press on the card, and `shown` is the screen
  // expected then.
  struct Case {
    const char* name;
    Player::Card card;
    base::Vec2 release;
    Screen shown;
  };
  const Player::Card click_to_details = [](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))};
  };
  const std::vector<Case> cases = {
      // Press on the card, release outside it: press and press-ended, no
      // click.
      {"released outside", click_to_details, kOnHome, [](const PlaybackDocument& d) { return d.artboard(d.home); }},
      // Released on it: the click navigates.
      {"released on it", click_to_details, kOnCard, [](const PlaybackDocument& d) { return d.artboard(d.details); }},
      // The press-ended trigger changes the screen (to the whole page, where
      // the card is still under the pointer): no click, so the click's
      // overlay stays shut.
      {"press-ended navigates",
       [](const PlaybackDocument& d) {
         // Both interactions sit on the card. Had the release counted as a click as well, the
         // sheet would be open at the end, and the check for empty overlays would fail.
         return std::vector{
             interaction(domain::Trigger::Press{domain::PointerPhase::End},
                         domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Scene{d.page}}}),
             interaction(domain::Trigger::Click{}, domain::Action::OpenOverlay{d.sheet})};
       },
       kOnCard,
       [](const PlaybackDocument& d) { return prototype::PrototypeScreen{prototype::PrototypeScreen::Scene{d.page}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p(c.card);
    ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
    p.move(kOnCard);
    p.button(true);
    // The press is recorded in each case, also where the card has only a click interaction and the
    // press itself runs no action.
    EXPECT_EQ(p.running().pointer.pressed, std::optional(p.doc.home_card)) << "the press reached the card";
    p.move(c.release);
    p.button(false);
    EXPECT_EQ(p.running().pointer.pressed, std::nullopt) << "the press ended";
    EXPECT_EQ(p.running().current, c.shown(p.doc));
    EXPECT_TRUE(p.running().overlays.empty());
  }
}

TEST(PrototypePlayer, LosingFocusEndsThePressAndTheHover) {
  Player p(
      [](const PlaybackDocument& d) { return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))}; });
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  p.move(kOnCard);
  p.button(true);
  ASSERT_EQ(p.running().pointer.pressed, std::optional(p.doc.home_card));
  // No release reaches the player before this event, so losing focus has to clear the pressed node
  // as well as the one under the pointer.
  p.send(shell::events::Focused{false});
  EXPECT_EQ(p.running().pointer.pressed, std::nullopt);
  EXPECT_EQ(p.running().pointer.over, std::nullopt);
  // A release afterwards clicks nothing.
  p.button(false);
  EXPECT_EQ(p.running().current, p.doc.artboard(p.doc.home));
}

TEST(PrototypePlayer, HoverFollowsThePointerFromNodeToNode) {
  // The card and "Home" are both wired, so that moving off the card lands on another node instead
  // of on nothing.
  const Player::Card clicks = [](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))};
  };
  Player p(clicks, clicks);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  p.move(kOnCard);
  EXPECT_EQ(p.running().pointer.over, std::optional(p.doc.home_card));
  const std::uint64_t entered = p.version().revision;
  // From (70, 55) to (75, 60) is still on the card, so the revision must not move.
  p.move({kOnCard.x + 5, kOnCard.y + 5});
  EXPECT_EQ(p.version().revision, entered) << "moving within a node fires nothing";
  // From the card to the screen behind it: left, then entered.
  p.move(kOnHome);
  EXPECT_EQ(p.running().pointer.over, std::optional(p.doc.home));
  // The hover end on the card and the hover begin on "Home" are two steps of the runtime, and each
  // raises the revision by one.
  EXPECT_EQ(p.version().revision, entered + 2);
  p.send(shell::events::CursorLeft{});
  EXPECT_EQ(p.running().pointer.over, std::nullopt);
}

// A hover that opens an overlay puts the card out of reach under it: the
// pointer still leaves the card when it moves on, so hovering is not stuck.
TEST(PrototypePlayer, LeavingANodeAnOverlayCoveredLeavesItAllTheSame) {
  // Only the card is wired, so once the pointer has left it no node is under the pointer, even
  // though it is still over "Home".
  Player p([](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Hover{}, domain::Action::OpenOverlay{d.sheet})};
  });
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  p.move(kOnCard);
  ASSERT_EQ(p.running().overlays.size(), 1U) << "the hover opened the sheet";
  EXPECT_EQ(p.running().pointer.over, std::optional(p.doc.home_card));
  p.move(kOnHome);
  EXPECT_EQ(p.running().pointer.over, std::nullopt);
}

TEST(PrototypePlayer, OneWheelLineScrollsFortyPointsOverTheZoom) {
  struct Case {
    std::uint32_t width, height;
    // The distance is 40 / zoom. The 375 wide window plays at scale 1, giving 40. The other is
    // 1310 × 1672: less two panels of 280 and a top bar of 48, that leaves 750 × 1624, twice the
    // size of "Home", so scale 2 and 20.
    float zoom, scrolled;
  };
  // A window too narrow for the panels plays the screen over all of it; a
  // wider one on the canvas between the panels (280 each) under the top
  // bar (48).
  for (const Case& c : {Case{375, 812, 1, 40}, Case{750 + 560, 1624 + 48, 2, 20}}) {
    SCOPED_TRACE(c.zoom);
    Player p;
    p.host.size = shell::PhysicalSize{c.width, c.height};
    ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
    // Checked before the scroll, since the expected distance holds only at this scale.
    ASSERT_FLOAT_EQ(p.playback.screen->scale, c.zoom);
    const float before = p.running().scrolls.of(p.doc.list).y;
    p.move(kOnList);
    p.send(shell::events::MouseWheelLines{0, -1});
    EXPECT_NEAR(p.running().scrolls.of(p.doc.list).y - before, c.scrolled, kOffsetTolerance);
  }
}

// The window grows while the sheet is open over Home: the playing screen is
// fitted again to the new room with the sheet still open, and the runtime,
// its version and the document stay as they were. Without playback a new
// size changes nothing.
TEST(PrototypePlayer, ANewWindowSizeFitsThePlayingScreenAgainWithItsOverlays) {
  // A player that was never started has no screen, and `refit` must return without making one.
  Player idle;
  idle.player.refit();
  EXPECT_EQ(idle.playback.screen, nullptr);

  Player p([](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Hover{}, domain::Action::OpenOverlay{d.sheet})};
  });
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(p.start_home().value));
  p.move(kOnCard);
  ASSERT_EQ(p.playback.screen->overlays.size(), 1U);
  const prototype::PrototypeVersion version = p.version();
  // The card's pixel before the resize. The same scene point must land elsewhere afterwards, which
  // shows that a new screen has really replaced the old one.
  const base::Vec2 card = p.pixel(kOnCard);

  // Changing the size does nothing by itself; the player learns of it when `refit` asks the host.
  p.host.size = {750, 1624};
  p.player.refit();
  ASSERT_NE(p.playback.screen, nullptr);
  // The screen a start in the larger window plays.
  Player larger([](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Hover{}, domain::Action::OpenOverlay{d.sheet})};
  });
  // Set before the start, so this player never saw the small window. Its scale and centre serve as
  // the expected values, so the test needs no fitted numbers of its own.
  larger.host.size = {750, 1624};
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(larger.start_home().value));
  EXPECT_EQ(p.playback.screen->viewport, (base::Vec2{750, 1624}));
  EXPECT_EQ(p.playback.screen->viewport, larger.playback.screen->viewport);
  EXPECT_EQ(p.playback.screen->scale, larger.playback.screen->scale);
  EXPECT_EQ(p.playback.screen->centre, larger.playback.screen->centre);
  EXPECT_NE(p.pixel(kOnCard), card);
  EXPECT_EQ(p.playback.screen->overlays.size(), 1U) << "the open sheet stays open";
  // An unchanged version means that a token handed out before the resize is still accepted after
  // it.
  EXPECT_EQ(p.version(), version);
  EXPECT_EQ(p.session.revision(), 0U);
}

TEST(PrototypePlayer, WithoutPlaybackNothingIsFired) {
  Player p;
  const prototype::PrototypeVersion before = p.version();
  // Set by hand, because `move` converts through the playing screen and there is none here.
  p.pointer = {70, 55};
  p.send(shell::events::CursorMoved{70, 55});
  p.button(true);
  p.send(shell::events::MouseWheelLines{0, -1});
  EXPECT_EQ(p.version(), before);
}

}  // namespace
}  // namespace florn::renderer::window
