#pragma once
// The font loading thread: one per process, started inside the one-time
// set-up of the process-wide font catalogue, either by the window becoming
// ready (`start_font_warmup`) or by the first opening of the font picker
// (`start_picker_fonts`), whichever comes first. Its body fills the
// catalogue with the installed family names and asks for a redraw.

#include <functional>
#include <memory>

#include "editor/events/event_proxy.hpp"
#include "renderer/canvas/widgets/font/font_catalogue.hpp"

namespace florn::renderer::window {

// Asks the window for a redraw from another thread; empty for none. The
// native window's own request is main-thread only, so the window hands out
// `redraw_through` instead.
using FontRedraw = std::function<void()>;

// A redraw request posted through the loop: an empty colour-sample event,
// which changes nothing and ends, like every event, with a redraw.
[[nodiscard]] FontRedraw redraw_through(EventProxy proxy);

// Bodies: fill `catalogue` from a font system of its own, then ask for the
// redraw (the picker's body only when it was given one).
void font_warmup_thread(std::shared_ptr<widgets::font::FontCatalogue> catalogue, FontRedraw redraw);
void font_family_thread(std::shared_ptr<widgets::font::FontCatalogue> catalogue, FontRedraw redraw);

// Starts the font loading thread with the warm-up body unless the process
// catalogue exists already (then `redraw` is simply released). A thread
// that cannot be started ends the process with "failed to spawn thread".
void start_font_warmup(FontRedraw redraw);
// The same with the picker's body (`redraw` may be empty); answers the
// process catalogue, empty until the thread has filled it.
[[nodiscard]] std::shared_ptr<const widgets::font::FontCatalogue> start_picker_fonts(FontRedraw redraw);

}  // namespace florn::renderer::window
