// The prototype-mode switch without a window: the inspector's view key the
// panel controller answers (over a real session and the playback state the
// real player changes), and the player's switch under that key. The switch
// turned off through `RequestDispatcher`, as a panel's command travels, is
// tested on the window (window_input_test.cpp).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/hash/siphash.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/testing/playback_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::Reply;
using prototype::testing::PlaybackDocument;

// The panel controller over `document`, the playback state its window
// reads, and the player that changes that state, asking the controller for
// the inspector's key as the window wires them.
struct Switch {
  explicit Switch(domain::Document document) : panels(std::move(document)) {}
  const Playback& playback() const { return panels.window.playing; }
  protocol::Event::PrototypeMode key() const {
    return std::get<protocol::Event::PrototypeMode>(panels.desk.inspector_key().value);
  }

  PanelControllerFixture panels;
  PendingJobs work;
  PlaybackWindowStub host;
  PrototypePlayer player{panels.window.playing, panels.fixture.context, work, panels.desk, host, host};
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "";
}

TEST(PrototypeMode, ViewKeyHashesTheSessionRevisionSceneTokenAndState) {
  PlaybackDocument doc;
  Switch mode(doc.document);
  const auto expected = [&](bool running) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&](const auto& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
    const auto put_u64 = [&](std::uint64_t v) {
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const protocol::ProjectVersion version = mode.panels.session().project_version();
    put(version.session.bytes);
    put_u64(version.revision);
    put_u64(1);
    put(doc.page.bytes());
    put(mode.playback().runtime.version().session.bytes);
    bytes.push_back(running ? 1 : 0);
    return base::siphash13(0, 0, bytes);
  };
  const protocol::Event::PrototypeMode before = mode.key();
  EXPECT_EQ(before.view, expected(false));
  EXPECT_EQ(before.index, 0U);
  EXPECT_FALSE(before.running);

  ASSERT_FALSE(refusal(mode.player.set_mode(before.view, before.index, true)).size());
  const protocol::Event::PrototypeMode after = mode.key();
  EXPECT_EQ(after.view, expected(true));
  EXPECT_TRUE(after.running);
  EXPECT_NE(after.view, before.view);
}

}  // namespace
}  // namespace florn::renderer::window
