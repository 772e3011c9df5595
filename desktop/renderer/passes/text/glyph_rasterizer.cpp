/*
 * Turns outline commands into a FreeType outline in the mask's own texel space and renders it into
 * a zeroed byte buffer. Points and tags grow in step, and a contour is recorded as the index of
 * its last point. The bitmap given to FreeType is a window inside the buffer, so the border around
 * it is never drawn on.
 */
#include "renderer/passes/text/glyph_rasterizer.hpp"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace florn::renderer::text {
namespace {

// 26.6 fixed point, kept well inside what the rasteriser handles.
FT_Pos fixed(float v) {
  // The limit is 2^20, which times 64 is 2^26, so the result fits even where `FT_Pos` has 32 bits.
  const float clamped = std::clamp(v, -1048576.0F, 1048576.0F);
  return static_cast<FT_Pos>(std::lround(clamped * 64.0F));
}

}  // namespace

std::vector<std::uint8_t> rasterize_tile(FT_LibraryRec_* library, std::span<const OutlineCommand> outline,
                                         const TileMapping& m) {
  const std::size_t pitch = std::size_t{m.mask_width} + 2;
  std::vector<std::uint8_t> cell(pitch * (std::size_t{m.mask_height} + 2), 0);
  // An empty tile still gets its border: a 0 × 5 mask returns 2 × 7 zero bytes.
  if (m.mask_width == 0 || m.mask_height == 0 || outline.empty()) return cell;
  // Mask coordinates: x right from the tile's left edge, y up from its
  // bottom edge, in texels.
  const float bottom = m.origin_y - static_cast<float>(m.mask_height) / m.scale_y;
  auto map = [&](float x, float y) {
    return FT_Vector{fixed((x - m.origin_x) * m.scale_x), fixed((y - bottom) * m.scale_y)};
  };
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  auto end_contour = [&] {
    if (points.empty()) return;
    // A `Close` followed by a `MoveTo` calls this twice with the same last point; the comparison
    // keeps that contour from being listed twice.
    const short last = static_cast<short>(points.size() - 1);
    if (contours.empty() || contours.back() != last) contours.push_back(last);
  };
  for (const OutlineCommand& c : outline) {
    switch (c.tag) {
      case OutlineCommand::MoveTo:
        end_contour();
        points.push_back(map(c.p[0], c.p[1]));
        tags.push_back(FT_CURVE_TAG_ON);
        break;
      case OutlineCommand::LineTo:
        points.push_back(map(c.p[0], c.p[1]));
        tags.push_back(FT_CURVE_TAG_ON);
        break;
      case OutlineCommand::QuadTo:
        points.push_back(map(c.p[0], c.p[1]));
        tags.push_back(FT_CURVE_TAG_CONIC);
        points.push_back(map(c.p[2], c.p[3]));
        tags.push_back(FT_CURVE_TAG_ON);
        break;
      case OutlineCommand::CurveTo:
        points.push_back(map(c.p[0], c.p[1]));
        tags.push_back(FT_CURVE_TAG_CUBIC);
        points.push_back(map(c.p[2], c.p[3]));
        tags.push_back(FT_CURVE_TAG_CUBIC);
        points.push_back(map(c.p[4], c.p[5]));
        tags.push_back(FT_CURVE_TAG_ON);
        break;
      default: end_contour(); break;
    }
    // One command adds at most three points, so the count ends at 32002 or less, within a short's
    // 32767.
    if (points.size() > 32000) break;  // FreeType counts points in shorts
  }
  end_contour();
  if (contours.empty()) return cell;
  FT_Outline ft{};
  ft.n_points = static_cast<short>(points.size());
  ft.n_contours = static_cast<short>(contours.size());
  ft.points = points.data();
  ft.tags = tags.data();
  ft.contours = contours.data();
  ft.flags = FT_OUTLINE_NONE;
  FT_Bitmap bitmap{};
  bitmap.rows = m.mask_height;
  bitmap.width = m.mask_width;
  bitmap.pitch = static_cast<int>(pitch);
  // A positive pitch means rows run from the top down, while outline y runs up from the bitmap's
  // bottom edge. The pitch is two more than the width, which steps over the right and left border
  // texels between rows.
  bitmap.buffer = cell.data() + pitch + 1;  // row 1, column 1
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(library, &ft, &bitmap);
  return cell;
}

}  // namespace florn::renderer::text
