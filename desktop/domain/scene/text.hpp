#pragma once
// Text content and paragraph settings: `TextSpan` (a styled run of
// characters), the `TextStyle` inside it, `TextBlock` (the paragraph settings
// of a text node) and the text enumerations, with the validity checks every
// text edit and decoder runs. Character limits count Unicode scalar values.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "domain/scene/ids.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

enum class FontWeight { Thin, ExtraLight, Light, Regular, Medium, SemiBold, Bold, ExtraBold, Black };
enum class FontStyle { Normal, Italic };
enum class TextAlign { Left, Center, Right, Justify };
enum class TextVerticalAlign { Top, Middle, Bottom };
enum class TextResize { AutoWidth, AutoHeight, Fixed };
// Applies only to a box of `Fixed` size.
enum class TextTruncate { None, Clip, Ellipsis };

struct TextStyle {
  std::string family;
  float size = 0.0F;
  FontWeight weight = FontWeight::Regular;
  FontStyle style = FontStyle::Normal;
  Rgba color;
  float letter_spacing = 0.0F;  // may be negative

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextSpan {
  // The longest run, in characters.
  static constexpr std::size_t max_text_chars = 100000;
  // The longest font family name, in characters.
  static constexpr std::size_t max_family_chars = 256;
  // The largest font size.
  static constexpr float max_size = 10000.0F;
  // The largest absolute letter spacing.
  static constexpr float max_letter_spacing = 10000.0F;

  std::string text;  // UTF-8
  TextStyle style;
  std::optional<StyleId> color_style;  // a colour style the run follows

  // False at the first failing limit: font size in 0..=10000, letter spacing
  // within ±10000, family of at most 256 characters, colour channels in
  // 0..=1, text of at most 100000 characters. Every number must be finite;
  // `color_style`, weight and font style play no part.
  [[nodiscard]] bool is_valid() const;

  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Line spacing: automatic, a multiple of the font's line height (follows the
// font size) or an absolute value in node units (does not).
struct LineHeight {
  struct Auto {
    friend bool operator==(const Auto&, const Auto&) = default;
  };
  struct Multiple {
    float factor = 1.0F;

    friend bool operator==(const Multiple&, const Multiple&) = default;
  };
  struct Absolute {
    float value = 0.0F;

    friend bool operator==(const Absolute&, const Absolute&) = default;
  };

  // The kinds in their stored order: "auto", "multiple", "absolute".
  using Kind = std::variant<Auto, Multiple, Absolute>;

  Kind kind;

  friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

struct TextBlock {
  // The largest `Multiple` factor.
  static constexpr float max_line_height_factor = 100.0F;
  // The largest `Absolute` line height and the largest paragraph spacing.
  static constexpr float max_spacing = 10000.0F;

  LineHeight line_height;
  float paragraph_spacing = 0.0F;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign vertical_align = TextVerticalAlign::Top;
  TextResize resize = TextResize::AutoWidth;
  TextTruncate truncate = TextTruncate::None;

  // A `Multiple` factor in 0..=100 or an `Absolute` value in 0..=10000 (an
  // `Auto` height has nothing to test), then a paragraph spacing in
  // 0..=10000; all finite. The enumerations play no part.
  [[nodiscard]] bool is_valid() const;

  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

}  // namespace florn::domain
