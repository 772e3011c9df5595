#pragma once
// `X11ColourSampler`: the screen colour picker behind the `ColourSampler`
// port. On the main thread it grabs pointer and keyboard on its own X
// connection; a waiting thread then reads one root-window pixel at a left
// click (sRGB bytes ÷ 255, opaque) or gives none at Escape, and calls the
// callback there. `SampleCell` and `deliver_sample` hand the answer to the
// main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "application/clipboard/clipboard.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::platform {

class X11ColourSampler final : public application::clipboard::ColourSampler {
 public:
  [[nodiscard]] std::string debug_description() const override;
  // False, without calling `picked`, off the main thread, without an X
  // display, or when another client holds the pointer or keyboard grab.
  // Otherwise `picked` runs once, later, on the sampler's own thread.
  [[nodiscard]] bool sample(application::clipboard::ColourSampler::Picked picked) const override;
};

// The colour picker's sample cell. The sampler's thread fills it and the
// main thread empties it, so it is locked (one short critical section on
// each side).
class SampleCell {
 public:
  // Stores the answer of one sampler run (none: cancelled).
  void fill(std::optional<domain::Rgba> sample);
  // The stored answer, leaving the cell empty; none when nothing is stored.
  [[nodiscard]] std::optional<std::optional<domain::Rgba>> take();

 private:
  std::mutex mutex_;
  std::optional<std::optional<domain::Rgba>> sample_;
};

// The sampler callback of the colour picker: fills `cell`, then calls
// `post` (which posts the colour-sampled event to the event loop; a loop
// that has gone drops it).
[[nodiscard]] application::clipboard::ColourSampler::Picked deliver_sample(std::shared_ptr<SampleCell> cell,
                                                                           std::function<void()> post);

}  // namespace florn::platform
