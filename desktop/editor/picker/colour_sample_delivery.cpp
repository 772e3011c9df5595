/*
 * Builds the callback that leaves the sampler's answer in the shared cell and then wakes the
 * window with an event that carries no colour itself.
 */
#include "editor/events/user_event.hpp"
#include "editor/picker/colour_sample_delivery.hpp"

#include <utility>

namespace florn::renderer::window {

application::clipboard::ColourSampler::Picked colour_sample_poster(std::shared_ptr<platform::SampleCell> cell,
                                                                    EventProxy proxy) {
  return platform::deliver_sample(std::move(cell), [proxy = std::move(proxy)] {
    (void)proxy.send_event(UserEvent{ColourSampledEvent{}});
  });
}

}  // namespace florn::renderer::window
