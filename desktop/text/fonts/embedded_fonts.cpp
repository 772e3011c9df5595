/*
 * Wraps font bytes that the linker places in the program as spans between a start and an end
 * symbol, and lists them in two constant tables. The tables point straight at the linked bytes. A
 * heap copy is made only when shared() is first called for a font, for users that hold their bytes
 * through a shared pointer.
 */
#include "text/fonts/embedded_fonts.hpp"

#include <array>
#include <map>
#include <mutex>

// Symbols defined by embedded_fonts_data.S (generated at configure time).
#define FLORN_FONT(sym)                                                 \
  extern "C" const std::uint8_t florn_font_##sym##_start[];            \
  extern "C" const std::uint8_t florn_font_##sym##_end[];
FLORN_FONT(inter_roman)
FLORN_FONT(inter_italic)
FLORN_FONT(jbm_thin)
FLORN_FONT(jbm_extralight)
FLORN_FONT(jbm_light)
FLORN_FONT(jbm_regular)
FLORN_FONT(jbm_medium)
FLORN_FONT(jbm_semibold)
FLORN_FONT(jbm_bold)
FLORN_FONT(jbm_extrabold)
#undef FLORN_FONT

namespace florn::text {
namespace {

#define FLORN_SPAN(sym) \
  std::span<const std::uint8_t>(florn_font_##sym##_start, florn_font_##sym##_end)

}  // namespace

std::span<const EmbeddedFont> embedded_inter() {
  static const std::array<EmbeddedFont, 2> fonts{{
      {"Inter-roman.var.ttf", FLORN_SPAN(inter_roman)},
      {"Inter-italic.var.ttf", FLORN_SPAN(inter_italic)},
  }};
  return fonts;
}

std::span<const EmbeddedFont> embedded_jetbrains_mono() {
  static const std::array<EmbeddedFont, 8> fonts{{
      {"JetBrainsMono-Thin.ttf", FLORN_SPAN(jbm_thin)},
      {"JetBrainsMono-ExtraLight.ttf", FLORN_SPAN(jbm_extralight)},
      {"JetBrainsMono-Light.ttf", FLORN_SPAN(jbm_light)},
      {"JetBrainsMono-Regular.ttf", FLORN_SPAN(jbm_regular)},
      {"JetBrainsMono-Medium.ttf", FLORN_SPAN(jbm_medium)},
      {"JetBrainsMono-SemiBold.ttf", FLORN_SPAN(jbm_semibold)},
      {"JetBrainsMono-Bold.ttf", FLORN_SPAN(jbm_bold)},
      {"JetBrainsMono-ExtraBold.ttf", FLORN_SPAN(jbm_extrabold)},
  }};
  return fonts;
}

#undef FLORN_SPAN

std::shared_ptr<const std::vector<std::uint8_t>> EmbeddedFont::shared() const {
  // The mutex and the map are created with new and never destroyed, so a call made while static
  // objects are torn down at exit still finds them.
  static auto& lock = *new std::mutex;
  static auto& buffers =
      *new std::map<const std::uint8_t*, std::shared_ptr<const std::vector<std::uint8_t>>>;
  const std::scoped_lock guard(lock);
  // Keyed by the address of the first byte, so copies of one EmbeddedFont get the same buffer. A
  // new address yields a null slot, filled under the lock.
  auto& slot = buffers[bytes.data()];
  if (!slot) slot = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  return slot;
}

}  // namespace florn::text
