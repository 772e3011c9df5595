// The clipboard against another X client: what we write, xclip reads, and
// what xclip offers, we read.

#include "platform/clipboard/sdl_clipboard.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/testing/processes.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

TEST(SdlClipboard, TextTravelsBothWaysThroughTheXClipboard) {
  std::string why;
  if (testing::x_session(why) == nullptr) GTEST_SKIP() << why;
  if (!testing::installed("xclip")) GTEST_SKIP() << "no xclip installed";
  const SdlClipboard clipboard;
  EXPECT_EQ(clipboard.debug_description(), "SdlClipboard");

  // Ours to xclip: our loop answers its request while it waits.
  ASSERT_TRUE(clipboard.write_text("from florn \xC3\xA9t\xC3\xA9"));
  const auto read = testing::run({"xclip", "-o", "-selection", "clipboard"}, {}, 20s, [] { SDL_PumpEvents(); });
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out, "from florn \xC3\xA9t\xC3\xA9");

  // xclip's to ours; writing replaces everything that was there.
  const pid_t owner = testing::start({"xclip", "-quiet", "-selection", "clipboard", "-i"}, "from xclip \xE2\x9C\x93");
  ASSERT_GT(owner, 0);
  std::optional<std::string> seen;
  for (auto give_up = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < give_up;) {
    seen = clipboard.read_text();
    if (seen == "from xclip \xE2\x9C\x93") break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(seen, "from xclip \xE2\x9C\x93");

  // Once the owner is gone the clipboard is empty: none, not "".
  testing::stop(owner);
  std::optional<std::string> after = "unread";
  for (auto give_up = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < give_up;) {
    after = clipboard.read_text();
    if (!after) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(after, std::nullopt);
}

TEST(SdlClipboard, TextWithANulByteIsRefused) {
  std::string why;
  if (testing::x_session(why) == nullptr) GTEST_SKIP() << why;
  const SdlClipboard clipboard;
  EXPECT_FALSE(clipboard.write_text(std::string_view("a\0b", 3)));
}

}  // namespace FLORN_UNIT
}  // namespace florn::platform
