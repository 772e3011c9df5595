#pragma once
// `Toast`: the one-line notice above the agent prompt strip: what the agent
// or a control client did, a refusal, or a plain notice such as a finished
// import. Shown for 5 seconds; a refusal is never covered by an ordinary
// notice while it lasts (the notice waits behind it). A warning (`warn`)
// lasts until it is cleared, drawn with the warning icon whenever no other
// toast is up. Start with `show`.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::canvas_chrome {

class Toast {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds duration{5};

  // Shows or holds a toast at `now` (expiring the visible one first).
  void show(bool refused, std::string text, bool plain, Instant now);
  // "Imported {name}: {count} notes", plain; the name keeps only acceptable
  // characters, at most 200.
  void imported(std::string_view name, std::uint64_t count, Instant now);
  // At `now` or later the held toast takes over for 5 s, or the toast ends.
  // True when anything changed.
  bool expire(Instant now);
  // A lasting warning, shown (plain) whenever no timed toast is; a new one
  // replaces it. True when anything changed.
  bool warn(std::string text);
  // Ends the warning; true when there was one.
  bool clear_warning();

  // 1 to 256 characters of valid UTF-8, no control or direction characters.
  [[nodiscard]] static bool validate(std::string_view text);

  [[nodiscard]] const std::optional<std::string>& text() const { return text_; }
  [[nodiscard]] bool refused() const { return refused_; }
  [[nodiscard]] bool plain() const { return plain_; }
  [[nodiscard]] Instant expires_at() const { return expires_at_; }
  [[nodiscard]] const std::optional<std::string>& held_text() const { return held_text_; }
  [[nodiscard]] const std::optional<std::string>& warning() const { return warning_; }
  // Whether the toast drawn now is the warning.
  [[nodiscard]] bool shows_warning() const { return !text_ && warning_; }
  // The text as drawn: the prefix ("Refused: ", "Agent did: ", none when
  // plain) and the text, else the warning; none without either.
  [[nodiscard]] std::optional<std::string> display_text() const;

  // The visible toast above the prompt strip (36 points higher when the
  // strip is `raised`), centred between the panels on a dark floating
  // panel, its text cut with an ellipsis to fit; empty without a toast or
  // when the window leaves no room for it. In scene units of `view`.
  [[nodiscard]] selection::Overlay overlay_with_context(const camera::Camera2d& view, const ChromeLayout& layout,
                                                        bool raised, const ChromePalette& palette,
                                                        const TextMeasure& measure) const;

 private:
  std::optional<std::string> text_;
  Instant expires_at_{};
  bool refused_ = false;
  bool plain_ = false;
  std::optional<std::string> held_text_;
  bool held_plain_ = false;
  std::optional<std::string> warning_;
};

}  // namespace florn::renderer::canvas_chrome
