#pragma once
// The desktop's clipboard and screen colour picker, as ports the platform
// layer implements.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "domain/paint/rgba.hpp"

namespace florn::application::clipboard {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Nothing when the clipboard holds no text.
  [[nodiscard]] virtual std::optional<std::string> read_text() const = 0;
  // Whether the text was put on the clipboard.
  [[nodiscard]] virtual bool write_text(std::string_view text) const = 0;
};

class ColourSampler {
 public:
  virtual ~ColourSampler() = default;

  // Receives the picked sRGB colour, or none when the person cancelled.
  using Picked = std::function<void(std::optional<domain::Rgba>)>;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Starts the screen colour picker; its answer reaches `picked` once,
  // later, on another thread. Whether the picker started (when it did not,
  // `picked` is never called).
  [[nodiscard]] virtual bool sample(Picked picked) const = 0;
};

}  // namespace florn::application::clipboard
