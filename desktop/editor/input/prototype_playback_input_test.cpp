// The prototype-mode switch in one window without a loop: the inspector's
// view key it is asked under, and `RequestDispatcher` a panel's command takes.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/hash/siphash.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/input_testing.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::Reply;
using T = InputTesting;
using prototype::testing::PlaybackDocument;

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// ------------------------------------------------------------ prototype mode

protocol::Event::PrototypeMode key_of(EditorWindow& window) {
  return std::get<protocol::Event::PrototypeMode>(window.areas().panel_controller.inspector_key().value);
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
    const protocol::ProjectVersion version = window->context().session.project_version();
    put(version.session.bytes);
    put_u64(version.revision);
    put_u64(1);
    put(doc.page.bytes());
    put(window->areas().playback.runtime.version().session.bytes);
    bytes.push_back(running ? 1 : 0);
    return base::siphash13(0, 0, bytes);
  };
  const protocol::Event::PrototypeMode before = key_of(*window);
  EXPECT_EQ(before.view, expected(false));
  EXPECT_EQ(before.index, 0U);
  EXPECT_FALSE(before.running);

  ASSERT_FALSE(refusal(window->areas().prototype_player.set_mode(before.view, before.index, true)).size());
  const protocol::Event::PrototypeMode after = key_of(*window);
  EXPECT_EQ(after.view, expected(true));
  EXPECT_TRUE(after.running);
  EXPECT_NE(after.view, before.view);
}

TEST(PrototypeMode, StaleKeysAreRefusedAndTheSwitchStartsAndStopsOnce) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  (void)window->context().outbox.take();
  const protocol::Event::PrototypeMode key = key_of(*window);
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view + 1, key.index, true)),
            "prototype mode view is stale");
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view, key.index + 1, true)), "prototype mode view is stale");
  EXPECT_FALSE(window->areas().playback.running);

  const Reply started = window->areas().prototype_player.set_mode(key.view, key.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(started.value)) << refusal(started);
  EXPECT_TRUE(window->areas().playback.running);
  const std::vector<protocol::Event> posted = window->context().outbox.take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(std::get<protocol::Event::PrototypeMode>(posted.back().value), key_of(*window)) << "the new key is posted";

  // The key it was started under is stale now.
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view, key.index, false)), "prototype mode view is stale");
  // On again answers the state and starts nothing.
  const prototype::PrototypeVersion playing = window->areas().playback.runtime.version();
  const protocol::Event::PrototypeMode on = key_of(*window);
  const Reply again = window->areas().prototype_player.set_mode(on.view, on.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(again.value));
  EXPECT_EQ(window->areas().playback.runtime.version(), playing);

  // Off through `RequestDispatcher`, as a panel's command travels.
  const Reply stopped =
      window->areas().request_dispatcher.control(protocol::Request{protocol::Command{protocol::Command::PrototypeMode{on.view, on.index, false}}});
  EXPECT_TRUE(std::holds_alternative<Reply::Prototype>(stopped.value)) << refusal(stopped);
  EXPECT_FALSE(window->areas().playback.running);
  EXPECT_FALSE(key_of(*window).running);
}

}  // namespace
}  // namespace florn::renderer::window
