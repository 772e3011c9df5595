#pragma once
// The colour sampler's callback for the window's colour picker: it stores
// the answer in the picker's sample cell and posts `ColourSampledEvent`,
// holding its own proxy clone. It runs on the sampler's thread.

#include <memory>

#include "application/clipboard/clipboard.hpp"
#include "editor/events/event_proxy.hpp"
#include "platform/sampler/x11_colour_sampler.hpp"

namespace florn::renderer::window {

// A loop that has ended drops the event; the cell keeps the answer until
// the picker takes it or is dropped.
[[nodiscard]] application::clipboard::ColourSampler::Picked colour_sample_poster(
    std::shared_ptr<platform::SampleCell> cell, EventProxy proxy);

}  // namespace florn::renderer::window
