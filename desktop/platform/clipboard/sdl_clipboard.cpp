#include "platform/clipboard/sdl_clipboard.hpp"

#include <SDL2/SDL.h>

namespace florn::platform {

std::string SdlClipboard::debug_description() const { return "SdlClipboard"; }

std::optional<std::string> SdlClipboard::read_text() const {
  if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  std::string out(text);
  SDL_free(text);
  if (out.empty()) return std::nullopt;
  return out;
}

bool SdlClipboard::write_text(std::string_view text) const {
  // SDL takes a C string: text with a NUL byte cannot be put there whole.
  if (text.find('\0') != std::string_view::npos) return false;
  const std::string owned(text);
  return SDL_SetClipboardText(owned.c_str()) == 0;
}

}  // namespace florn::platform
