// The window's side of the panels: what the hosts of its other areas ask of
// the band desk, and the font warm-up the window's loop starts.

#include <memory>
#include <utility>
#include <vector>

#include "editor/bands/band_desk.hpp"
#include "editor/editor_window.hpp"
#include "editor/workers/font_threads.hpp"

namespace florn::renderer::window {

void EditorWindow::sync_bands() { band_desk_.sync(); }

void EditorWindow::apply_band_intents(std::vector<ui::Intent> intents) { band_desk_.apply_intents(std::move(intents)); }

void EditorWindow::close_floating_widgets() { band_desk_.close_floating(); }

std::uint64_t EditorWindow::context_fingerprint() const { return window::context_fingerprint(session_); }

std::uint64_t EditorWindow::panel_fingerprint() const { return band_desk_.panel_fingerprint(); }

protocol::Event EditorWindow::inspector_key() const { return band_desk_.inspector_key(); }

std::optional<protocol::Edit> EditorWindow::effect_row_edit(std::uint64_t effect, std::uint8_t edit,
                                                            std::optional<domain::Rgba> colour) const {
  return band_desk_.effect_row_edit(effect, edit, colour);
}

void EditorWindow::start_font_warm_up(std::shared_ptr<shell::Window> /*window*/) {
  // The native window's own redraw request is main-thread only; the font
  // thread asks through the loop instead.
  start_font_warmup(proxy_ ? redraw_through(*proxy_) : FontRedraw{});
}

}  // namespace florn::renderer::window
