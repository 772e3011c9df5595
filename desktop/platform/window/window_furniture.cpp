/*
 * Carries out the window operations through SDL where it has a call for them, and through raw Xlib
 * for the background and the window-manager move. The operations that touch the window get their
 * handles from native_of on each call, so none is kept between calls and its refusals pass to the
 * caller unchanged. Style changes compare the flags SDL reports now with the wanted bits and apply
 * them through restore_window_style, which extend_content_under_titlebar also uses.
 */
#include "platform/window/window_furniture.hpp"

// Before Xlib, whose macros (None, Status) would reach it.
#include "base/text/description.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <bit>

namespace florn::platform {

namespace {

struct Native {
  SDL_Window* window = nullptr;
  Display* display = nullptr;
  ::Window x11 = 0;
};

// The SDL and X11 handles of `window`; refuses off the main thread, for a
// window of another video driver, and for a window that is gone.
std::expected<Native, Error> native_of(const shell::Window& window) {
  // This comes before the first SDL call, so a call from another thread touches neither SDL nor X.
  if (!on_main_thread()) {
    return std::unexpected(Error(Error::Kind::WindowHandle, "the window is only reachable on the main thread"));
  }
  SDL_Window* sdl = SDL_GetWindowFromID(window.id());
  if (sdl == nullptr) return std::unexpected(Error::Kind::NotInWindow);
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct the caller was built with, and fails
  // the query if it is not filled in.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE) {
    return std::unexpected(Error(Error::Kind::WindowHandle, SDL_GetError()));
  }
  // The handles sit in a union, so the x11 member may be read only once the subsystem is known to
  // be X11.
  if (info.subsystem != SDL_SYSWM_X11) return std::unexpected(Error::Kind::NotX11);
  return Native{sdl, info.info.x11.display, info.info.x11.window};
}

WindowStyle style_of(SDL_Window* window) {
  const std::uint32_t flags = SDL_GetWindowFlags(window);
  WindowStyle style = 0;
  // SDL flags the lack of a border, so this bit is the inverse of the flag.
  if ((flags & SDL_WINDOW_BORDERLESS) == 0) style |= window_style::titled;
  if ((flags & SDL_WINDOW_RESIZABLE) != 0) style |= window_style::resizable;
  // SDL's desktop full-screen flag contains this bit, so both sorts of full screen count.
  if ((flags & SDL_WINDOW_FULLSCREEN) != 0) style |= window_style::full_screen;
  return style;
}

// The bits that have a counterpart here.
constexpr WindowStyle kKnownBits = window_style::titled | window_style::resizable | window_style::full_screen;

// A channel value (0 to 255) placed under a TrueColor mask.
unsigned long place(std::uint32_t value, unsigned long mask) {
  // Without this, the shift for an empty mask would be the full width of the type, which is
  // undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long width_max = mask >> shift;
  // Scales to the mask's width, rounding to nearest. Under the mask 0xF800 the shift is 11 and the
  // maximum 31, so 128 gives (128 * 31 + 127) / 255 = 16, placed as 0x8000.
  return ((value * width_max + 127) / 255) << shift;
}

}  // namespace

// On Linux the main thread's thread id equals the process id.
bool on_main_thread() { return getpid() == gettid(); }

std::expected<WindowStyle, Error> window_style_of(shell::Window& window) {
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  return style_of(native->window);
}

std::expected<void, Error> restore_window_style(shell::Window& window, WindowStyle style) {
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  SDL_Window* sdl = native->window;
  const WindowStyle current = style_of(sdl);
  // Only known bits are compared: titled (0x1) with full_size_content (0x8000) added still equals
  // a titled window, and nothing is called.
  if ((current & kKnownBits) == (style & kKnownBits)) return {};
  // Changing decorations makes some window managers drop the focus.
  const bool focused = SDL_GetKeyboardFocus() == sdl;
  const auto want = [&](WindowStyle bit) { return (style & bit) != 0; };
  // Full screen goes first, because SDL does not change the border or resizability of a
  // full-screen window: one that is leaving it must be out before the two calls below.
  if (want(window_style::full_screen) != ((current & window_style::full_screen) != 0)) {
    SDL_SetWindowFullscreen(sdl, want(window_style::full_screen) ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  SDL_SetWindowBordered(sdl, want(window_style::titled) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(sdl, want(window_style::resizable) ? SDL_TRUE : SDL_FALSE);
  if (focused) SDL_SetWindowInputFocus(sdl);
  return {};
}

std::expected<void, Error> set_window_background(shell::Window& window, std::uint32_t colour) {
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  XWindowAttributes attributes{};
  // The visual is needed for its channel masks, which tell where each colour goes in a pixel.
  if (XGetWindowAttributes(native->display, native->x11, &attributes) == 0 || attributes.visual == nullptr) {
    return std::unexpected(Error::Kind::NotInWindow);
  }
  const Visual* visual = attributes.visual;
  // With the common masks 0xFF0000, 0xFF00 and 0xFF, the colour 0x2080C0 (red C0, green 80, blue
  // 20) becomes the pixel 0xC08020.
  const unsigned long pixel = place(colour & 0xFF, visual->red_mask) | place((colour >> 8) & 0xFF, visual->green_mask) |
                              place((colour >> 16) & 0xFF, visual->blue_mask);
  XSetWindowBackground(native->display, native->x11, pixel);
  // Setting the background does not repaint what is on screen; clearing the window does, and the
  // flush sends both requests now.
  XClearWindow(native->display, native->x11);
  XFlush(native->display);
  return {};
}

std::expected<void, Error> extend_content_under_titlebar(shell::Window& window) {
  // Checked here as well because native_of reports a wrong thread as WindowHandle, not
  // NotMainThread.
  if (!on_main_thread()) return std::unexpected(Error::Kind::NotMainThread);
  auto style = window_style_of(window);
  if (!style) return std::unexpected(style.error());
  // The added bit is not in kKnownBits, so the call finds the style unchanged and returns success.
  return restore_window_style(window, *style | window_style::full_size_content);
}

std::expected<void, Error> focus_content_view(shell::Window& window) {
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  SDL_RaiseWindow(native->window);
  if (SDL_SetWindowInputFocus(native->window) != 0) return std::unexpected(Error::Kind::FirstResponderRefused);
  return {};
}

namespace {

// Whether the window manager lists `atom` among the hints it supports.
bool wm_supports(Display* display, Atom atom) {
  // With True the atom is looked up, not created; None means no client has ever named it. The
  // caller's atom may be None for the same reason.
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported == None || atom == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length 4096 counts 32-bit units, so at most that many atoms are read.
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  // Xlib hands out format 32 items as longs, whatever their size on the wire, which is why the
  // data can be read as an array of Atom.
  if (type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == atom;
  }
  XFree(data);
  return found;
}

}  // namespace

std::expected<void, Error> begin_window_drag(shell::Window& window) {
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  Display* display = native->display;
  const Atom move_resize = XInternAtom(display, "_NET_WM_MOVERESIZE", True);
  if (!wm_supports(display, move_resize)) return std::unexpected(Error::Kind::WindowDragUnsupported);
  ::Window root = DefaultRootWindow(display);
  ::Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  // The message needs the pointer's position relative to the root window. The other results are
  // not used, but Xlib requires somewhere to put them.
  XQueryPointer(display, native->x11, &root, &child, &root_x, &root_y, &x, &y, &buttons);
  // The window manager takes the pointer from here.
  XUngrabPointer(display, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  // This names the window to move; the event itself is sent to the root window.
  event.xclient.window = native->x11;
  event.xclient.message_type = move_resize;
  event.xclient.format = 32;
  event.xclient.data.l[0] = root_x;
  event.xclient.data.l[1] = root_y;
  event.xclient.data.l[2] = 8;  // move
  event.xclient.data.l[3] = 1;  // the primary button
  event.xclient.data.l[4] = 1;  // asked by an application
  // The two substructure masks on the root window are how a window manager receives such requests.
  // Success means only that the request was sent, as no answer is awaited.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  return {};
}

shell::Rect display_bounds(const shell::Window& window) { return window.display_work_area(); }

std::expected<WindowButtons, Error> WindowButtons::install(shell::Window& window) {
  if (!on_main_thread()) return std::unexpected(Error::Kind::NotMainThread);
  auto native = native_of(window);
  if (!native) return std::unexpected(native.error());
  return std::unexpected(Error::Kind::NoWindowButtons);
}

void describe(base::Description& out, const WindowButtons& /*buttons*/) { out.record("WindowButtons").end(); }

}  // namespace florn::platform
