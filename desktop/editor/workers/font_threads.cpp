/*
 * Fills the process-wide font catalogue on a detached thread and then asks for a redraw. Both
 * start functions pass their body to `start_with`, and the first call decides which body runs;
 * later calls get the same catalogue and start nothing.
 */
#include "editor/workers/font_threads.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "base/text/format.hpp"
#include "editor/events/user_event.hpp"

namespace florn::renderer::window {

namespace {

using widgets::font::FontCatalogue;

using Body = void (*)(std::shared_ptr<FontCatalogue>, FontRedraw);

std::shared_ptr<const FontCatalogue> start_with(Body body, FontRedraw redraw) {
  // Only the call that makes the catalogue runs the lambda.
  return widgets::font::process_catalogue([&](std::shared_ptr<FontCatalogue> catalogue) {
    try {
      // Nobody joins this thread, so it owns what it uses: the shared pointer keeps the catalogue
      // alive, and the redraw is moved in.
      std::thread(body, std::move(catalogue), std::move(redraw)).detach();
    } catch (const std::system_error&) {
      fmt::print(stderr, "failed to spawn thread\n");
      std::abort();
    }
  });
}

void fill_and_redraw(FontCatalogue& catalogue, const FontRedraw& redraw) {
  // The fill comes first, so the redraw finds the names already there.
  widgets::font::fill_from_system(catalogue);
  if (redraw) redraw();
}

}  // namespace

FontRedraw redraw_through(EventProxy proxy) {
  return [proxy = std::move(proxy)] { (void)proxy.send_event(UserEvent{ColourSampledEvent{}}); };
}

void font_warmup_thread(std::shared_ptr<FontCatalogue> catalogue, FontRedraw redraw) {
  fill_and_redraw(*catalogue, redraw);
}

void font_family_thread(std::shared_ptr<FontCatalogue> catalogue, FontRedraw redraw) {
  fill_and_redraw(*catalogue, redraw);
}

void start_font_warmup(FontRedraw redraw) { (void)start_with(&font_warmup_thread, std::move(redraw)); }

std::shared_ptr<const FontCatalogue> start_picker_fonts(FontRedraw redraw) {
  return start_with(&font_family_thread, std::move(redraw));
}

}  // namespace florn::renderer::window
