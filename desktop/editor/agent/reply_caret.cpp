/*
 * Finds the caret by walking the text from its start and measuring each prefix anew, stopping at
 * the first one wide enough.
 */
#include "editor/agent/reply_caret.hpp"

#include <algorithm>

#include "base/text/unicode.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {

bool reply_caret_reached(std::string_view text, std::size_t byte, float target_x) {
  return canvas_chrome::measure_text(text.substr(0, std::min(byte, text.size())), "Inter", 13.0F) >= target_x;
}

std::size_t reply_caret_index(std::string_view text, float target_x) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (reply_caret_reached(text, at, target_x)) return at;
    // A step of at least one byte keeps the loop moving even if a decode reports length 0.
    at += std::max<std::size_t>(base::decode_at(text, at).length, 1);
  }
  return text.size();
}

}  // namespace florn::renderer::window
