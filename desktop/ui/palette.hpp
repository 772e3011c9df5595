#pragma once
// `Palette`: the toolkit's 17 colour tokens, light or dark, in the byte
// layout of the built-in themes; `Rgb` bytes and their conversion to paints.
// `border` and `input` carry a percentage used when they are blended over
// another token (`Palette::blend`).

#include <array>
#include <cstdint>

#include "application/themes/builtin_themes.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::ui {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  [[nodiscard]] domain::Rgba rgba(float alpha = 1.0F) const {
    return domain::Rgba{static_cast<float>(red) / 255.0F, static_cast<float>(green) / 255.0F,
                        static_cast<float>(blue) / 255.0F, alpha};
  }

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Token : std::uint8_t {
  Border,
  Input,
  Accent,
  AccentForeground,
  Background,
  Canvas,
  CanvasDot,
  Card,
  Sidebar,
  CardForeground,
  Destructive,
  Foreground,
  Muted,
  MutedForeground,
  Primary,
  PrimaryForeground,
  Selection,
};

class Palette {
 public:
  [[nodiscard]] static Palette light() { return Palette(application::themes::kLightPalette); }
  [[nodiscard]] static Palette dark() { return Palette(application::themes::kDarkPalette); }
  [[nodiscard]] static Palette of(bool dark_theme) { return dark_theme ? dark() : light(); }

  [[nodiscard]] Rgb rgb(Token token) const;
  // The blend percentage of `border` and `input`; 100 for every other token.
  [[nodiscard]] std::uint8_t percent(Token token) const;
  // `over` blended onto `base` by `over`'s percentage, in integer arithmetic.
  [[nodiscard]] Rgb blend(Token over, Token base) const;

  [[nodiscard]] domain::Rgba rgba(Token token, float alpha = 1.0F) const { return rgb(token).rgba(alpha); }
  // One enabled solid paint of the token.
  [[nodiscard]] domain::Paint solid(Token token, float alpha = 1.0F) const;

  friend bool operator==(const Palette&, const Palette&) = default;

 private:
  explicit Palette(const application::themes::Palette& bytes) : bytes_(bytes) {}
  application::themes::Palette bytes_;
};

// One enabled solid paint of a colour.
[[nodiscard]] domain::Paint solid_paint(domain::Rgba color);
// A 1-pixel inside stroke of one solid colour: miter limit 4, no dashes,
// butt caps, miter joins.
[[nodiscard]] domain::Stroke inside_stroke(domain::Rgba color);

}  // namespace florn::ui
