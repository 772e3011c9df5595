/*
 * Translates a text node into a shaping request and reads sizes off the shaped lines. All shaping
 * here goes through `with_measuring_shaper`, so one lock orders the callers and results are copied
 * out before it is released. `shape_runs_for` decides the limits by resize mode; the measuring
 * functions then choose between the shaped size, the stored box and the offered width.
 * `layout::Shaper` adds no state of its own.
 */
#include "renderer/passes/text/measure.hpp"

#include "renderer/passes/text/shaper_description.hpp"

#include <cmath>
#include <limits>
#include <variant>

namespace florn::renderer::text::measure {
namespace {

// The switch names each enumerator and has no default; a value outside the enum reaches
// `std::unreachable`, which is undefined behaviour. The two functions below work the same way.
TextAlign align_of(domain::TextAlign align) {
  switch (align) {
    case domain::TextAlign::Left: return TextAlign::Left;
    case domain::TextAlign::Center: return TextAlign::Center;
    case domain::TextAlign::Right: return TextAlign::Right;
    case domain::TextAlign::Justify: return TextAlign::Justify;
  }
  std::unreachable();
}

TextTruncate truncate_of(domain::TextTruncate truncate) {
  switch (truncate) {
    case domain::TextTruncate::None: return TextTruncate::None;
    case domain::TextTruncate::Clip: return TextTruncate::Clip;
    case domain::TextTruncate::Ellipsis: return TextTruncate::Ellipsis;
  }
  std::unreachable();
}

std::uint8_t style_of(domain::FontStyle style) {
  switch (style) {
    case domain::FontStyle::Normal: return 0;
    case domain::FontStyle::Italic: return 1;
  }
  std::unreachable();
}

// A count from a float: negative and NaN to 0, saturating above.
std::size_t count_of(float v) {
  if (!(v > 0.0F)) return 0;
  // The maximum, 2^64 − 1 on a 64-bit platform, rounds up to 2^64 as a float, so `>=` catches the
  // first value the cast could not hold.
  if (v >= static_cast<float>(std::numeric_limits<std::size_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(v);
}

std::pair<float, float> shaped_size(const ShapeRequest& request) {
  return with_measuring_shaper([&](Shaper& shaper) {
    // `shaped` must not leave the lambda, since another thread may use the shaper once the lock is
    // released. The pair carries the two floats out by value.
    const ShapedLines& shaped = shaper.lines(request);
    return std::pair{shaped.width, shaped.height};
  });
}

}  // namespace

namespace internal {

Shaper& measuring_shaper() {
  // Without a destructor at exit, code that still measures during shutdown finds a live shaper.
  // Callers must hold `measuring_lock`.
  static Shaper& shaper = *new Shaper;
  return shaper;
}

std::mutex& measuring_lock() {
  // The mutex is not recursive: a function run by `with_measuring_shaper` must not call back into
  // the measuring functions.
  static std::mutex& lock = *new std::mutex;
  return lock;
}

}  // namespace internal

ShapeRequest shape_runs_for(const domain::Text& text, float width, float height, float scale) {
  ShapeRequest request;
  for (const domain::TextSpan& span : text.spans) {
    request.runs.push_back(ShapeRun{span.text, span.style.family, span.style.size * scale,
                                    span.style.letter_spacing * scale, style_of(span.style.style),
                                    static_cast<std::uint8_t>(span.style.weight)});
  }
  // The first span's size alone sets the line height, even when later spans are larger.
  const float first_size = text.spans.empty() ? 0.0F : text.spans.front().style.size;
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, domain::LineHeight::Multiple>) {
          request.line_height = first_size * kind.factor * scale;
        } else if constexpr (std::is_same_v<K, domain::LineHeight::Absolute>) {
          request.line_height = kind.value * scale;
        }
      },
      text.line_height.kind);
  if (text.resize == domain::TextResize::Fixed) {
    // Lines are counted in unscaled units, so the count does not change with `scale`: a height of
    // 90 at a pitch of 30 is 3 lines at any scale. At size 16 the default pitch is 1.25 × 16 = 20.
    // The floor of 1 keeps the division away from zero.
    const float pitch = std::visit(
        [&](const auto& kind) -> float {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, domain::LineHeight::Multiple>) {
            return kind.factor * std::fmax(first_size, 1.0F);
          } else if constexpr (std::is_same_v<K, domain::LineHeight::Absolute>) {
            return kind.value;
          } else {
            return 1.25F * std::fmax(first_size, 1.0F);
          }
        },
        text.line_height.kind);
    request.max_lines = count_of(std::floor(height / std::fmax(pitch, 1.0F)));
    request.max_height = height * scale;
  }
  // A NaN width fails the comparison as well and leaves the text unwrapped.
  if (width > 0.0F && text.resize != domain::TextResize::AutoWidth) request.max_width = width * scale;
  request.paragraph_spacing = text.paragraph_spacing * scale;
  request.truncate = truncate_of(text.truncate);
  request.align = align_of(text.align);
  return request;
}

std::pair<float, float> measured_size(const domain::Text& text) {
  const auto [width, height] = shaped_size(shape_runs_for(text, text.size.x, text.size.y, 1.0F));
  switch (text.resize) {
    case domain::TextResize::AutoWidth: return {width, height};
    case domain::TextResize::AutoHeight:
      // A box of 100 around text 18 wide answers 100; a line that cannot wrap within the box keeps
      // its larger width.
      return {std::isnan(text.size.x) ? width : std::fmax(width, text.size.x), height};
    case domain::TextResize::Fixed: return {text.size.x, text.size.y};
  }
  std::unreachable();
}

std::pair<float, float> measured_within(const domain::Text& text, std::optional<float> max_width) {
  // The negated comparison also sends a NaN width to `measured_size`.
  if (!max_width || !(*max_width > 0.0F)) return measured_size(text);
  if (text.resize == domain::TextResize::Fixed) return {*max_width, text.size.y};
  ShapeRequest request = shape_runs_for(text, text.size.x, text.size.y, 1.0F);
  // Replaces the stored box's width for automatic height, and adds a limit for automatic width,
  // where the request has none.
  request.max_width = *max_width;
  return {*max_width, shaped_size(request).second};
}

bool truncates(const domain::Text& text, float width, float height) {
  if (text.resize != domain::TextResize::Fixed || text.truncate == domain::TextTruncate::None) return false;
  const ShapeRequest request = shape_runs_for(text, width, height, 1.0F);
  return with_measuring_shaper([&](Shaper& shaper) { return shaper.lines(request).truncated; });
}

}  // namespace florn::renderer::text::measure

namespace florn::renderer::layout {

std::string Shaper::debug_description(base::DescriptionLayout layout) const {
  return text::measure::with_measuring_shaper([layout](const text::Shaper& shaper) {
    base::Description out(layout);
    describe(out, shaper);
    return out.take();
  });
}

domain::layout::Size Shaper::text(const domain::Text& text, bool wrap, float width) {
  // Without `wrap` the offered width is dropped and the text answers with its natural size.
  const auto [w, h] = text::measure::measured_within(text, wrap ? std::optional<float>(width) : std::nullopt);
  return {w, h};
}

}  // namespace florn::renderer::layout
