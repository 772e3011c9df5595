// Window operations on a real SDL window on a private X server.

#include "platform/window/window_furniture.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/processes.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

std::shared_ptr<shell::Window> make_window(shell::LoopCore& core) {
  shell::WindowAttributes attributes;
  attributes.title = "furniture";
  attributes.width = 160;
  attributes.height = 120;
  auto window = core.create_window(attributes);
  EXPECT_TRUE(window.has_value());
  return window ? *window : nullptr;
}

TEST(PlatformError, TextsOfEveryKind) {
  using K = Error::Kind;
  const struct {
    Error error;
    const char* text;
  } cases[] = {
      {K::ImagePickerUnavailable, "the approved-root image picker is unavailable"},
      {Error(K::WindowHandle, "gone"), "could not read the window handle: gone"},
      {K::NotX11, "the window handle was not an X11 window"},
      {K::NotMainThread, "window furniture must be adjusted on the main thread"},
      {K::NotInWindow, "the view is not in a window yet"},
      {K::NoWindowButtons, "the standard window buttons are not present"},
      {K::FirstResponderRefused, "the window would not make the canvas view its first responder"},
      {K::WindowDragUnsupported, "the window manager offers no window move"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(WindowFurniture, OperationsOnARealWindow) {
  std::string why;
  shell::LoopCore* core = testing::x_session(why);
  if (core == nullptr) GTEST_SKIP() << why;
  auto window = make_window(*core);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 20; ++i) SDL_PumpEvents();

  // The window manager keeps the buttons: none to install.
  auto buttons = WindowButtons::install(*window);
  ASSERT_FALSE(buttons.has_value());
  EXPECT_EQ(buttons.error().kind(), Error::Kind::NoWindowButtons);

  // Styles read back as set; the same style again changes nothing.
  auto style = window_style_of(*window);
  ASSERT_TRUE(style.has_value());
  EXPECT_EQ(*style, window_style::titled | window_style::resizable);
  ASSERT_TRUE(restore_window_style(*window, window_style::titled));
  EXPECT_EQ(window_style_of(*window), window_style::titled);
  ASSERT_TRUE(restore_window_style(*window, window_style::titled));
  ASSERT_TRUE(extend_content_under_titlebar(*window));
  EXPECT_EQ(window_style_of(*window), window_style::titled);
  ASSERT_TRUE(restore_window_style(*window, window_style::titled | window_style::resizable));

  // The background is the X window's own: the server paints it.
  ASSERT_TRUE(set_window_background(*window, 0xFF2080C0));  // red C0, green 80, blue 20; top byte ignored
  const auto shot = shell::testing::capture_window(std::getenv("DISPLAY"), window->x11_window());
  ASSERT_TRUE(shot.has_value()) << shot.error();
  EXPECT_EQ(shot->at(shot->width / 2, shot->height / 2), (std::array<std::uint8_t, 3>{0xC0, 0x80, 0x20}));

  EXPECT_TRUE(focus_content_view(*window));
  // A bare X server has no window manager to move the window.
  const auto dragged = begin_window_drag(*window);
  ASSERT_FALSE(dragged.has_value());
  EXPECT_EQ(dragged.error().kind(), Error::Kind::WindowDragUnsupported);
  const shell::Rect bounds = display_bounds(*window);
  EXPECT_GT(bounds.width, 0);
  EXPECT_GT(bounds.height, 0);

  // Off the main thread nothing is touched.
  std::optional<Error> off_buttons, off_extend, off_background;
  std::thread([&] {
    off_buttons = WindowButtons::install(*window).error();
    off_extend = extend_content_under_titlebar(*window).error();
    off_background = set_window_background(*window, 0).error();
  }).join();
  EXPECT_EQ(off_buttons->kind(), Error::Kind::NotMainThread);
  EXPECT_EQ(off_extend->kind(), Error::Kind::NotMainThread);
  EXPECT_EQ(off_background->kind(), Error::Kind::WindowHandle);
}

}  // namespace FLORN_UNIT
}  // namespace florn::platform
