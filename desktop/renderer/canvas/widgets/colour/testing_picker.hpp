#pragma once
// Test helpers for the colour picker: pickers opened
// on common paints in a 1000 × 800 window, and readers of answered commands.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace florn::renderer::widgets::colour::testing {

using widgets::testing::MemoryClipboard;

// The anchor every test opens at: a 28-point swatch at (100, 100), so the
// panel's origin is (100, 128) in a large window.
inline constexpr RegionRect kAnchor{100.0F, 100.0F, 28.0F, 28.0F};
inline constexpr float kOriginX = 100.0F;
inline constexpr float kOriginY = 128.0F;

inline domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

inline domain::Paint gradient(std::vector<domain::GradientStop> stops,
                              domain::GradientKind kind = domain::GradientKind::Linear) {
  domain::Gradient g;
  g.kind = kind;
  g.center = {0.5F, 0.5F};
  g.size = {1.0F, 1.0F};
  g.stops = std::move(stops);
  return domain::Paint{domain::Paint::Gradient{std::move(g), true}};
}

inline ColourPicker open(domain::Paint paint, std::vector<StyleChoice> styles = {},
                         std::shared_ptr<const application::clipboard::Clipboard> clipboard = nullptr,
                         std::int32_t slot = -1, std::uint64_t index = 0, std::uint64_t count = 1,
                         float window_width = 1000.0F, float window_height = 800.0F) {
  return ColourPicker::for_paint(kAnchor, slot, index, count, std::move(paint), window_width, window_height,
                                 std::move(styles), std::nullopt, std::move(clipboard));
}

// The wire words of the answered commands ("begingesture", the property
// word, …), in order.
inline std::vector<std::string> words(const Commands& commands) {
  std::vector<std::string> out;
  for (const protocol::Command& command : commands) {
    if (const auto* set = std::get_if<protocol::Command::SetProperty>(&command.value)) {
      out.emplace_back(set->property.wire());
    } else if (std::holds_alternative<protocol::Command::BeginGesture>(command.value)) {
      out.emplace_back("begingesture");
    } else if (std::holds_alternative<protocol::Command::CommitGesture>(command.value)) {
      out.emplace_back("commitgesture");
    } else if (std::holds_alternative<protocol::Command::AbortGesture>(command.value)) {
      out.emplace_back("abortgesture");
    } else {
      out.emplace_back("other");
    }
  }
  return out;
}

// The property of the command at `at`, when it is of kind P.
template <typename P>
const P* property(const Commands& commands, std::size_t at) {
  if (at >= commands.size()) return nullptr;
  const auto* set = std::get_if<protocol::Command::SetProperty>(&commands[at].value);
  return set ? std::get_if<P>(&set->property.value) : nullptr;
}

// Presses at a point relative to the panel's origin.
inline Commands press(ColourPicker& picker, float rel_x, float rel_y) {
  return picker.pointer(1, picker.surface().origin.x + rel_x, picker.surface().origin.y + rel_y);
}
inline Commands move(ColourPicker& picker, float rel_x, float rel_y) {
  return picker.pointer(0, picker.surface().origin.x + rel_x, picker.surface().origin.y + rel_y);
}
inline Commands release(ColourPicker& picker, float rel_x, float rel_y) {
  return picker.pointer(2, picker.surface().origin.x + rel_x, picker.surface().origin.y + rel_y);
}

// Focuses a field and replaces its text as typed.
inline void type_into(ColourPicker& picker, std::string_view field, std::string_view text) {
  const RegionRect rect = picker.region_rect(field);
  (void)press(picker, rect.x + 2.0F, rect.y + 2.0F);
  (void)release(picker, rect.x + 2.0F, rect.y + 2.0F);
  (void)picker.edit_key(ui::KeyEvent::named(ui::KeyName::SelectAll));
  (void)picker.edit_key(ui::KeyEvent::named(ui::KeyName::Backspace));
  if (!text.empty()) (void)picker.edit_key(ui::KeyEvent::typed(std::string(text)));
}

}  // namespace florn::renderer::widgets::colour::testing
