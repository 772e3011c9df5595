// The waits that hold a frame back and when the idle pass asks for the
// frame each of them held.

#include "editor/frames/frame_waits.hpp"

#include <algorithm>
#include <set>
#include <variant>

#include "editor/images/image_store.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screen.hpp"
#include "editor/screens/welcome_state.hpp"
#include "editor/workers/background_work.hpp"

namespace florn::renderer::window {

namespace {

// Whether a frame held back since `since` (set to `now` the first time)
// waits on at `now`: until it has waited `limit`, when `since` is cleared.
bool waits_within(std::optional<Instant>& since, Instant now, std::chrono::milliseconds limit) {
  if (!since) since = now;
  if (now - *since >= limit) {
    since.reset();
    return false;
  }
  return true;
}

}  // namespace

bool FrameWaits::for_client(Instant now) {
  if (!client_request_served_ || now - *client_request_served_ >= kClientPause) {
    frame_waiting_since_.reset();
    return false;
  }
  return waits_within(frame_waiting_since_, now, kClientFrameLimit);
}

bool FrameWaits::for_open(Instant now) {
  const bool opening =
      screens_.welcome &&
      (work_.pending_image_store() ||
       (work_.pending_persistence() && work_.pending_persistence()->stage == PersistenceStage::OpenOrImport));
  if (!opening) {
    open_frame_waiting_since_.reset();
    return false;
  }
  return waits_within(open_frame_waiting_since_, now, kOpenFrameLimit);
}

bool FrameWaits::for_images(Instant now) {
  const auto done = [this] {
    first_frame_of_document_ = false;
    image_frame_waiting_since_.reset();
    return false;
  };
  if (!first_frame_of_document_) return done();
  if (!images_.assets() || !work_.image_worker() || screens_.present || screens_.playback.running ||
      screens_.kind != ScreenKind::None) {
    return done();
  }
  if (image_frame_waiting_since_ && now - *image_frame_waiting_since_ >= kImageFrameLimit) return done();
  const std::set<domain::AssetId> shown = images_.visible();
  images_.request_visible(shown);
  images_.drain();
  const bool loading = std::ranges::any_of(shown, [this](const domain::AssetId& id) {
    const auto& kind = images_.assets()->status(id).kind;
    return std::holds_alternative<image_assets::ImageAssetStatus::Loading>(kind) ||
           (std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(kind) &&
            std::ranges::find(work_.image_requests(), id) != work_.image_requests().end());
  });
  if (!loading) return done();
  if (!image_frame_waiting_since_) image_frame_waiting_since_ = now;
  return true;
}

std::optional<Instant> FrameWaits::watch_until() const {
  if (!client_request_served_) return std::nullopt;
  return *client_request_served_ + kClientWatch;
}

void FrameWaits::document_installed() {
  first_frame_of_document_ = true;
  image_frame_waiting_since_.reset();
}

FrameWaits::Due FrameWaits::due(Instant now) const {
  Due due;
  const auto ask = [&](Instant at) {
    if (now >= at) {
      due.redraw = true;
    } else if (!due.wake_at || at < *due.wake_at) {
      due.wake_at = at;
    }
  };
  // A frame waiting for a client's pause is asked for once the wait is over.
  if (frame_waiting_since_ && client_request_served_ && !screens_.present) {
    ask(std::min(*client_request_served_ + kClientPause, *frame_waiting_since_ + kClientFrameLimit));
  }
  // So is the first frame of a document that waits for its images.
  if (image_frame_waiting_since_ && !screens_.present) ask(*image_frame_waiting_since_ + kImageFrameLimit);
  // And a welcome frame that waits for a project's open.
  if (open_frame_waiting_since_ && screens_.welcome && !screens_.present) {
    ask(*open_frame_waiting_since_ + kOpenFrameLimit);
  }
  return due;
}

}  // namespace florn::renderer::window
