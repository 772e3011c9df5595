#include "platform/sampler/x11_colour_sampler.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <pthread.h>

#include <bit>
#include <thread>
#include <utility>

#include "platform/window/window_furniture.hpp"

namespace florn::platform {

namespace {

// A channel read from under a TrueColor mask, as 0 to 1.
float channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0.0F;
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long byte = (value * 255 + top / 2) / top;
  return static_cast<float>(static_cast<double>(byte) / 255.0);
}

// The colour of the root window's pixel at (x, y); none when it cannot be
// read.
std::optional<domain::Rgba> read_pixel(Display* display, ::Window root, int x, int y) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  domain::Rgba colour{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                      channel(pixel, image->blue_mask), 1.0F};
  XDestroyImage(image);
  return colour;
}

// Waits on the grabbed connection for a left click (a sample) or Escape
// (none), then lets go of the grabs and the connection.
std::optional<domain::Rgba> wait_for_choice(Display* display, ::Window root) {
  std::optional<domain::Rgba> chosen;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ButtonPress && event.xbutton.button == Button1) {
      chosen = read_pixel(display, root, event.xbutton.x_root, event.xbutton.y_root);
      break;
    }
    if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) break;
  }
  XUngrabKeyboard(display, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  return chosen;
}

}  // namespace

std::string X11ColourSampler::debug_description() const { return "X11ColourSampler"; }

bool X11ColourSampler::sample(application::clipboard::ColourSampler::Picked picked) const {
  if (!on_main_thread()) return false;
  // Our own connection: the grab and the wait never touch the window
  // shell's, and only one thread uses it at a time.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  const Cursor cursor = XCreateFontCursor(display, XC_crosshair);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                   cursor, CurrentTime);
  if (pointer != GrabSuccess) {
    XCloseDisplay(display);
    return false;
  }
  if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
    XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return false;
  }
  XSync(display, False);
  std::thread([display, root, cursor, picked = std::move(picked)] {
    pthread_setname_np(pthread_self(), "florn-sampler");
    const std::optional<domain::Rgba> chosen = wait_for_choice(display, root);
    XFreeCursor(display, cursor);
    XCloseDisplay(display);
    picked(chosen);
  }).detach();
  return true;
}

void SampleCell::fill(std::optional<domain::Rgba> sample) {
  std::lock_guard lock(mutex_);
  sample_ = sample;
}

std::optional<std::optional<domain::Rgba>> SampleCell::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(sample_, std::nullopt);
}

application::clipboard::ColourSampler::Picked deliver_sample(std::shared_ptr<SampleCell> cell,
                                                             std::function<void()> post) {
  return [cell = std::move(cell), post = std::move(post)](std::optional<domain::Rgba> sample) {
    cell->fill(sample);
    post();
  };
}

}  // namespace florn::platform
