#pragma once
// `FrameWaits`: the waits that hold a frame back — for a client's pause,
// for the images of a newly installed document, for a project's open over
// the welcome screen — and when the idle pass asks for the frame they held.
// The images are `ImageStore`'s, the pending work and the image queue
// `BackgroundWork`'s, the screen shown and the Present window the screens'.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "editor/screens/present_window_ptr.hpp"

namespace florn::renderer::window {

using Instant = std::chrono::steady_clock::time_point;

class ImageStore;
class BackgroundWork;
enum class ScreenKind : std::uint8_t;
struct Playback;
struct WelcomeScreen;

// What the waits read of the screens: the full-window screen up, the
// welcome screen, the Present window and playback.
struct WaitScreens {
  const ScreenKind& kind;
  const std::optional<WelcomeScreen>& welcome;
  const PresentWindowPtr& present;
  const Playback& playback;
};

class FrameWaits {
 public:
  FrameWaits(ImageStore& images, const BackgroundWork& work, WaitScreens screens)
      : images_(images), work_(work), screens_(screens) {}
  FrameWaits(const FrameWaits&) = delete;
  FrameWaits& operator=(const FrameWaits&) = delete;

  // Whether a frame (the editor's or the welcome screen's) waits at `now`
  // because a client's requests are coming back to back: until the client
  // pauses for `kClientPause` or the frame has waited `kClientFrameLimit`.
  // A frame drawn between two requests of a client would keep the second
  // waiting for the whole frame; coalesced, a burst of requests costs one
  // frame.
  [[nodiscard]] bool for_client(Instant now);
  static constexpr std::chrono::milliseconds kClientPause{8};
  static constexpr std::chrono::milliseconds kClientFrameLimit{100};
  // How long after serving a client's request the loop looks for the next
  // one without sleeping.
  static constexpr std::chrono::microseconds kClientWatch{250};
  // Whether the first frame of a newly installed document waits at `now`
  // for the images it shows: until none of them is still being read and
  // decoded, or the frame has waited `kImageFrameLimit`. Each image that
  // arrives after a frame costs a frame of the whole canvas; waiting, the
  // document's first picture has them all. Asks for those images itself.
  [[nodiscard]] bool for_images(Instant now);
  static constexpr std::chrono::milliseconds kImageFrameLimit{100};
  // Whether a frame of the welcome screen waits at `now` because a project
  // is being opened (read, or waiting for its asset workspace) that will
  // take the window over: until the open ends or the frame has waited
  // `kOpenFrameLimit`. The welcome screen such a frame would draw again is
  // replaced at once when the open succeeds, and drawing it would hold the
  // editor's first frame back by the whole frame. A refused open ends the
  // wait with the redraw of the event that answers it.
  [[nodiscard]] bool for_open(Instant now);
  static constexpr std::chrono::milliseconds kOpenFrameLimit{100};

  // A posted control request was served at `at`.
  void client_served(Instant at) { client_request_served_ = at; }
  // When a posted control request was last served.
  [[nodiscard]] const std::optional<Instant>& client_request_served() const { return client_request_served_; }
  // Until when the loop looks for a client's next request without sleeping.
  [[nodiscard]] std::optional<Instant> watch_until() const;
  // A document was installed: its first frame waits for its images.
  void document_installed();
  // Whether the installed document's first frame has not been drawn.
  [[nodiscard]] bool first_frame_of_document() const { return first_frame_of_document_; }
  // A frame was drawn: no frame waits for a client's pause.
  void frame_drawn() { frame_waiting_since_.reset(); }

  // What the idle pass at `now` does for the frames held back: asks for the
  // frame of each wait that is over, and wakes the loop when the next one
  // will be.
  struct Due {
    bool redraw = false;
    std::optional<Instant> wake_at;
  };
  [[nodiscard]] Due due(Instant now) const;

 private:
  ImageStore& images_;
  const BackgroundWork& work_;
  WaitScreens screens_;
  // When a posted control request was last served, and since when a frame
  // has waited for that client to pause.
  std::optional<Instant> client_request_served_;
  std::optional<Instant> frame_waiting_since_;
  // A document was installed and its first frame has not been drawn; since
  // when that frame has waited for its images.
  bool first_frame_of_document_ = false;
  std::optional<Instant> image_frame_waiting_since_;
  // Since when a welcome frame has waited for a project's open.
  std::optional<Instant> open_frame_waiting_since_;
};

}  // namespace florn::renderer::window
