// Native text entry's pure parts: the spans a session's edits give, the
// input method's composition range and caret area, and the entry's quads.

#include "editor/agent/text_entry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace florn::renderer::window {

std::vector<domain::TextSpan> spans_from_session(const text::Session& session,
                                                 const std::vector<domain::TextSpan>& base, std::size_t count) {
  std::vector<std::string> texts = session.span_texts();
  // The shortest of the three bounds keeps both `texts[i]` and `base[i]` in range: one session
  // text over two base spans gives one span.
  const std::size_t kept = std::min({texts.size(), count, base.size()});
  std::vector<domain::TextSpan> spans;
  spans.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    spans.push_back(domain::TextSpan{std::move(texts[i]), base[i].style, base[i].color_style});
  }
  return spans;
}

std::optional<text::MarkedRange> composition_range(std::string_view text,
                                                   const std::optional<std::pair<std::size_t, std::size_t>>& cursor) {
  if (!cursor) return std::nullopt;
  const auto [start, end] = *cursor;
  const auto boundary = [&](std::size_t at) {
    // A UTF-8 continuation byte has 10 as its top bits, so masking with 0xC0 gives 0x80. In "é"
    // (C3 A9) offset 1 is refused, while 0 and 2, the end, pass.
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
  };
  if (start > end || end > text.size() || !boundary(start) || !boundary(end)) return std::nullopt;
  return text::MarkedRange{start, end};
}

std::array<std::int32_t, 4> candidate_area(base::Vec2 top, float height) {
  const auto whole = [](float v) {
    if (std::isnan(v)) return std::int32_t{0};
    const double rounded = std::round(static_cast<double>(v));
    // Clamped as a double, which holds both 32-bit limits exactly where a float can't hold
    // 2147483647; casting a value out of range would be undefined.
    return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
  };
  const auto tall = [](float h) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 1.
    if (!(h >= 1.0F)) return std::int32_t{1};
    return static_cast<std::int32_t>(std::min(std::trunc(static_cast<double>(h)), 2147483647.0));
  };
  return {whole(top.x), whole(top.y), 1, tall(height)};
}

std::vector<scene_draw::QuadDraw> text_entry_quads(const text::SessionPicture& picture, const base::Affine2& world,
                                                   base::Vec2 origin, float scale, const std::array<float, 4>& caret,
                                                   const std::array<float, 4>& highlight) {
  std::vector<scene_draw::QuadDraw> quads;
  // Every rectangle is divided by `scale` below, so zero, negative, NaN or infinite scales give no
  // quads.
  if (!(scale > 0.0F) || !std::isfinite(scale)) return quads;
  const auto put = [&](const text::SessionRect& r, const std::array<float, 4>& color, float min_width) {
    // Layout units become node units before `world` applies: at scale 2, x 30 with origin 10 lands
    // at 25. Only the corner is transformed; the size stays in node units and the axes carry the
    // rotation and scaling.
    const base::Vec2 corner = world.transform_point({origin.x + r.x / scale, origin.y + r.y / scale});
    scene_draw::QuadDraw q;
    q.axes = {world.a, world.b, world.c, world.d};
    q.place = {corner.x, corner.y, std::max(r.width / scale, min_width), r.height / scale};
    q.color = color;
    quads.push_back(q);
  };
  for (const text::SessionRect& r : picture.selection) put(r, highlight, 0.0F);
  // Marked text is underlined: a bar under each of its rectangles.
  for (const text::SessionRect& r : picture.marked) {
    // A sixteenth of the height, at least one layout unit: 32 tall gives 2, 8 tall gives 1. The
    // bar sits inside the rectangle's bottom edge.
    const float thick = std::max(r.height / 16.0F, 1.0F);
    put(text::SessionRect{r.x, r.y + r.height - thick, r.width, thick}, caret, 0.0F);
  }
  if (picture.caret) put(*picture.caret, caret, 0.0F);
  return quads;
}

}  // namespace florn::renderer::window
