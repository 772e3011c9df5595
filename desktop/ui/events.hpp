#pragma once
// The toolkit's input events: `KeyEvent` (a named key or typed text, with
// modifiers) and `PointerEvent` (move, press, release, scroll, cancel), in
// window or band coordinates.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace florn::ui {

struct Modifiers {
  bool shift = false;
  bool command = false;
  bool control = false;
  bool option = false;

  // One byte each, shift in the lowest.
  [[nodiscard]] std::uint32_t word() const {
    return static_cast<std::uint32_t>(shift) | (static_cast<std::uint32_t>(command) << 8U) |
           (static_cast<std::uint32_t>(control) << 16U) | (static_cast<std::uint32_t>(option) << 24U);
  }

  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class KeyName : std::uint8_t {
  Tab,
  Escape,
  Enter,
  Space,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Backspace,
  Delete,
  SelectAll,
  Typed,  // `text` holds the key's characters
};

struct KeyEvent {
  KeyName key = KeyName::Typed;
  std::string text;
  Modifiers modifiers;

  [[nodiscard]] static KeyEvent named(KeyName key, Modifiers modifiers = {}) { return {key, {}, modifiers}; }
  [[nodiscard]] static KeyEvent typed(std::string text, Modifiers modifiers = {}) {
    return {KeyName::Typed, std::move(text), modifiers};
  }
};

struct PointerEvent {
  enum class Kind : std::uint8_t { Move, Press, Release, Scroll, Cancel };

  Kind kind = Kind::Move;
  float x = 0.0F;
  float y = 0.0F;
  float delta = 0.0F;  // Scroll: positive moves the content towards later rows
  Modifiers modifiers;  // Move, Press and Release
  // Press and Release: when it happened, if the window system told.
  std::optional<std::chrono::steady_clock::time_point> at;

  [[nodiscard]] static PointerEvent move(float x, float y) { return {Kind::Move, x, y, 0.0F, {}, {}}; }
  [[nodiscard]] static PointerEvent press(float x, float y, Modifiers m = {}) {
    return {Kind::Press, x, y, 0.0F, m, {}};
  }
  [[nodiscard]] static PointerEvent release(float x, float y, Modifiers m = {}) {
    return {Kind::Release, x, y, 0.0F, m, {}};
  }
  [[nodiscard]] static PointerEvent scroll(float delta, float x, float y) {
    return {Kind::Scroll, x, y, delta, {}, {}};
  }
  [[nodiscard]] static PointerEvent cancel() { return {Kind::Cancel, 0.0F, 0.0F, 0.0F, {}, {}}; }
};

}  // namespace florn::ui
