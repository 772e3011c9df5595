// Playback input in one window without a loop: the pointer's hover, press
// and click triggers, the wheel scrolling the frame under the pointer, and
// the prototype-mode switch under its view key.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/hash/siphash.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/input_testing.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::Reply;
using T = EditorWindow::InputTesting;
using prototype::testing::PlaybackDocument;

constexpr float kOffsetTolerance = 1e-3F;

domain::Interaction interaction(domain::Trigger::Kind trigger, domain::Action::Kind action) {
  return domain::Interaction{domain::Trigger{std::move(trigger)}, domain::Action{std::move(action)},
                             domain::Transition{0, domain::Easing::Linear, domain::TransitionKind::Instant,
                                                domain::TransitionDirection::Left}};
}

domain::Action::Kind go_to(const domain::NodeId& frame) {
  return domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{frame}}};
}

// The playback document with `card`'s interactions, in a window of
// `width` × `height` pixels playing "Home" (its 375 × 812 fill the window
// at scale 1, so a view pixel at scale 1 is a scene point).
struct Playing {
  PlaybackDocument doc;
  std::unique_ptr<EditorWindow> window;

  using Card = std::function<std::vector<domain::Interaction>(const PlaybackDocument&)>;

  // `card` and `home` wire those nodes; only wired nodes take the pointer.
  explicit Playing(const Card& card = {}, const Card& home = {}, std::uint32_t width = 375,
                   std::uint32_t height = 812) {
    domain::Scene& scene = *doc.document.scene_mut(doc.page);
    if (card) {
      EXPECT_TRUE(scene.edit_node(doc.home_card, [&](domain::Node& node) { node.interactions = card(doc); }));
    }
    if (home) {
      EXPECT_TRUE(scene.edit_node(doc.home, [&](domain::Node& node) { node.interactions = home(doc); }));
    }
    window = EditorWindow::create(WindowConfig{}, doc.document);
    T::window_size(*window) = shell::PhysicalSize{width, height};
    const Reply started = window->control(protocol::Request{protocol::PrototypeRequest{
        protocol::PrototypeRequest::Start{doc.artboard(doc.home)}}});
    EXPECT_TRUE(std::holds_alternative<Reply::Prototype>(started.value));
  }

  [[nodiscard]] const prototype::PrototypeRunning& running() const {
    return std::get<prototype::PrototypeRunning>(window->screens().playback().runtime.state());
  }
  // The view pixel showing scene point `p`.
  [[nodiscard]] base::Vec2 pixel(base::Vec2 p) const { return window->screens().playback().screen.get()->pixel_of(p); }

  void move(base::Vec2 scene_point) {
    const base::Vec2 at = pixel(scene_point);
    window->prototype_window_event(shell::events::CursorMoved{at.x, at.y});
  }
  void button(bool pressed) {
    window->prototype_window_event(shell::events::MouseInput{pressed, shell::MouseButton::left});
  }
};

const base::Vec2 kOnCard{70, 55};
const base::Vec2 kOnHome{300, 700};
const base::Vec2 kOnList{120, 300};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(PrototypePlaybackInput, PressAndReleaseDecideTheClick) {
  using Screen = std::function<prototype::PrototypeScreen(const PlaybackDocument&)>;
  struct Case {
    const char* name;
    Playing::Card card;
    base::Vec2 release;
    Screen shown;
  };
  const Playing::Card click_to_details = [](const PlaybackDocument& d) {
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
    Playing play(c.card);
    play.move(kOnCard);
    play.button(true);
    EXPECT_EQ(play.running().pointer.pressed, std::optional(play.doc.home_card)) << "the press reached the card";
    play.move(c.release);
    play.button(false);
    EXPECT_EQ(play.running().pointer.pressed, std::nullopt) << "the press ended";
    EXPECT_EQ(play.running().current, c.shown(play.doc));
    EXPECT_TRUE(play.running().overlays.empty());
  }
}

TEST(PrototypePlaybackInput, LosingFocusEndsThePressAndTheHover) {
  Playing play([](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))};
  });
  play.move(kOnCard);
  play.button(true);
  ASSERT_EQ(play.running().pointer.pressed, std::optional(play.doc.home_card));
  play.window->prototype_window_event(shell::events::Focused{false});
  EXPECT_EQ(play.running().pointer.pressed, std::nullopt);
  EXPECT_EQ(play.running().pointer.over, std::nullopt);
  // A release afterwards clicks nothing.
  play.button(false);
  EXPECT_EQ(play.running().current, play.doc.artboard(play.doc.home));
}

TEST(PrototypePlaybackInput, HoverFollowsThePointerFromNodeToNode) {
  const Playing::Card clicks = [](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Click{}, go_to(d.details))};
  };
  Playing play(clicks, clicks);
  play.move(kOnCard);
  EXPECT_EQ(play.running().pointer.over, std::optional(play.doc.home_card));
  const std::uint64_t entered = play.window->screens().playback().runtime.version().revision;
  play.move({kOnCard.x + 5, kOnCard.y + 5});
  EXPECT_EQ(play.window->screens().playback().runtime.version().revision, entered)
      << "moving within a node fires nothing";
  // From the card to the screen behind it: left, then entered.
  play.move(kOnHome);
  EXPECT_EQ(play.running().pointer.over, std::optional(play.doc.home));
  EXPECT_EQ(play.window->screens().playback().runtime.version().revision, entered + 2);
  play.window->prototype_window_event(shell::events::CursorLeft{});
  EXPECT_EQ(play.running().pointer.over, std::nullopt);
}

// A hover that opens an overlay puts the card out of reach under it: the
// pointer still leaves the card when it moves on, so hovering is not stuck.
TEST(PrototypePlaybackInput, LeavingANodeAnOverlayCoveredLeavesItAllTheSame) {
  Playing play([](const PlaybackDocument& d) {
    return std::vector{interaction(domain::Trigger::Hover{}, domain::Action::OpenOverlay{d.sheet})};
  });
  play.move(kOnCard);
  ASSERT_EQ(play.running().overlays.size(), 1U) << "the hover opened the sheet";
  EXPECT_EQ(play.running().pointer.over, std::optional(play.doc.home_card));
  play.move(kOnHome);
  EXPECT_EQ(play.running().pointer.over, std::nullopt);
}

TEST(PrototypePlaybackInput, OneWheelLineScrollsFortyPointsOverTheZoom) {
  struct Case {
    std::uint32_t width, height;
    float zoom, scrolled;
  };
  // A window too narrow for the panels plays the screen over all of it; a
  // wider one on the canvas between the panels (280 each) under the top
  // bar (48).
  for (const Case& c : {Case{375, 812, 1, 40}, Case{750 + 560, 1624 + 48, 2, 20}}) {
    SCOPED_TRACE(c.zoom);
    Playing play({}, {}, c.width, c.height);
    ASSERT_FLOAT_EQ(play.window->screens().playback().screen.get()->scale, c.zoom);
    const float before = play.running().scrolls.of(play.doc.list).y;
    play.move(kOnList);
    play.window->prototype_window_event(shell::events::MouseWheelLines{0, -1});
    EXPECT_NEAR(play.running().scrolls.of(play.doc.list).y - before, c.scrolled, kOffsetTolerance);
  }
}

TEST(PrototypePlaybackInput, WithoutPlaybackNothingIsFired) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  const prototype::PrototypeVersion before = window->screens().playback().runtime.version();
  window->prototype_window_event(shell::events::CursorMoved{70, 55});
  window->prototype_window_event(shell::events::MouseInput{true, shell::MouseButton::left});
  window->prototype_window_event(shell::events::MouseWheelLines{0, -1});
  EXPECT_EQ(window->screens().playback().runtime.version(), before);
}

// ------------------------------------------------------------ prototype mode

protocol::Event::PrototypeMode key_of(const EditorWindow& window) {
  return std::get<protocol::Event::PrototypeMode>(T::inspector_key(window).value);
}

std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "";
}

TEST(PrototypeMode, ViewKeyHashesTheSessionRevisionSceneTokenAndState) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  const auto expected = [&](bool running) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&](const auto& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
    const auto put_u64 = [&](std::uint64_t v) {
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const protocol::ProjectVersion version = window->project_version();
    put(version.session.bytes);
    put_u64(version.revision);
    put_u64(1);
    put(doc.page.bytes());
    put(window->screens().playback().runtime.version().session.bytes);
    bytes.push_back(running ? 1 : 0);
    return base::siphash13(0, 0, bytes);
  };
  const protocol::Event::PrototypeMode before = key_of(*window);
  EXPECT_EQ(before.view, expected(false));
  EXPECT_EQ(before.index, 0U);
  EXPECT_FALSE(before.running);

  ASSERT_FALSE(refusal(window->set_prototype_mode(before.view, before.index, true)).size());
  const protocol::Event::PrototypeMode after = key_of(*window);
  EXPECT_EQ(after.view, expected(true));
  EXPECT_TRUE(after.running);
  EXPECT_NE(after.view, before.view);
}

TEST(PrototypeMode, StaleKeysAreRefusedAndTheSwitchStartsAndStopsOnce) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  (void)window->outbox().take();
  const protocol::Event::PrototypeMode key = key_of(*window);
  EXPECT_EQ(refusal(window->set_prototype_mode(key.view + 1, key.index, true)), "prototype mode view is stale");
  EXPECT_EQ(refusal(window->set_prototype_mode(key.view, key.index + 1, true)), "prototype mode view is stale");
  EXPECT_FALSE(window->screens().playback().running);

  const Reply started = window->set_prototype_mode(key.view, key.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(started.value)) << refusal(started);
  EXPECT_TRUE(window->screens().playback().running);
  const std::vector<protocol::Event> posted = window->outbox().take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(std::get<protocol::Event::PrototypeMode>(posted.back().value), key_of(*window)) << "the new key is posted";

  // The key it was started under is stale now.
  EXPECT_EQ(refusal(window->set_prototype_mode(key.view, key.index, false)), "prototype mode view is stale");
  // On again answers the state and starts nothing.
  const prototype::PrototypeVersion playing = window->screens().playback().runtime.version();
  const protocol::Event::PrototypeMode on = key_of(*window);
  const Reply again = window->set_prototype_mode(on.view, on.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(again.value));
  EXPECT_EQ(window->screens().playback().runtime.version(), playing);

  // Off through the control road, as a panel's command travels.
  const Reply stopped =
      window->control(protocol::Request{protocol::Command{protocol::Command::PrototypeMode{on.view, on.index, false}}});
  EXPECT_TRUE(std::holds_alternative<Reply::Prototype>(stopped.value)) << refusal(stopped);
  EXPECT_FALSE(window->screens().playback().running);
  EXPECT_FALSE(key_of(*window).running);
}

TEST(PrototypeMode, PresentPlaysOnTheRuntime) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  ASSERT_TRUE(window->start_prototype(doc.page, doc.home));
  ASSERT_TRUE(std::holds_alternative<prototype::PrototypeRunning>(window->screens().playback().runtime.state()));
  EXPECT_TRUE(window->stop_prototype(window->screens().playback().runtime_token()));
  EXPECT_FALSE(window->screens().playback().running);
  EXPECT_TRUE(std::holds_alternative<prototype::PrototypeStopped>(window->screens().playback().runtime.state()));
}

}  // namespace
}  // namespace florn::renderer::window
