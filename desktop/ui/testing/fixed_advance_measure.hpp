#pragma once
// Test doubles for the widget kit: `FixedAdvanceMeasure`, a text measure in
// which every character (Unicode scalar value) advances half its span's font
// size, and `SquareIcons`, icon resources that know a few names and draw
// each as a square.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/text/unicode.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/layout/measure.hpp"
#include "domain/scene/text_payload.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui::testing {

class FixedAdvanceMeasure final : public domain::layout::Measure {
 public:
  // Advance of one character as a fraction of its span's font size.
  static constexpr float advance = 0.5F;
  // Line height as a fraction of the largest font size.
  static constexpr float leading = 1.25F;

  [[nodiscard]] static float width_of(const domain::Text& text) {
    float width = 0.0F;
    for (const domain::TextSpan& span : text.spans) {
      width += static_cast<float>(base::char_count(span.text)) * span.style.size * advance;
    }
    return width;
  }

  [[nodiscard]] std::string debug_description(base::DescriptionLayout layout) const override {
    base::Description out(layout);
    out.record("FixedAdvanceMeasure").field("calls").unsigned_integer(calls).end();
    return out.take();
  }

  domain::layout::Size text(const domain::Text& text, bool wrap, float width) override {
    ++calls;
    float size = 0.0F;
    for (const domain::TextSpan& span : text.spans) size = std::max(size, span.style.size);
    const float natural = width_of(text);
    const float line = size * leading;
    if (!wrap || !(width > 0.0F)) return {natural, line};
    const float lines = std::max(1.0F, std::ceil(natural / width));
    return {std::min(natural, width), lines * line};
  }

  std::size_t calls = 0;
};

class SquareIcons final : public Resources {
 public:
  SquareIcons() = default;
  explicit SquareIcons(std::set<std::string, std::less<>> names) : names_(std::move(names)) {}

  [[nodiscard]] std::optional<domain::Path> icon(std::string_view name) const override {
    ++asks;
    if (!names_.contains(name)) return std::nullopt;
    domain::Path path;
    const std::array<base::Vec2, 4> corners = {base::Vec2{2, 2}, base::Vec2{14, 2}, base::Vec2{14, 14},
                                               base::Vec2{2, 14}};
    path.subpaths = {domain::Subpath::polyline(corners, true)};
    return path;
  }

  mutable std::size_t asks = 0;

 private:
  std::set<std::string, std::less<>> names_ = {
      "square", "circle", "pentagon", "star",  "minus",  "mouse-pointer-2", "frame",    "pen-tool", "type",
      "image",  "message-square", "play", "check", "x", "arrow-up", "sparkles", "eye", "eye-off"};
};

}  // namespace florn::ui::testing
