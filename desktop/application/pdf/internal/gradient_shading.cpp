/*
 * Turns a gradient into a shading object and the content operators that paint it. Everything is
 * computed in a unit square, which one matrix then maps onto the target box. The stops are first
 * converted to the colour space of the shading, and after that linear and radial gradients share
 * one writer, while angular ones are sampled into triangles. A radial gradient is written as a
 * plain unit circle and gets its centre, size and rotation from a second matrix in the content
 * stream, so those two parts must change together.
 */
#include "application/pdf/internal/gradient_shading.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/math/srgb.hpp"
#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

namespace {

using domain::Gradient;
using domain::GradientKind;
using domain::GradientStop;

// Measured in unit-square lengths. From a centre inside the square no corner is farther than about
// 1.414, so the fan of wedges reaches past the box on all sides.
constexpr float kMeshRadius = 2.828427F;
// Each wedge spans half a degree.
constexpr int kWedges = 720;

struct Rgb {
  float r, g, b;
};

struct SinCos {
  float sin, cos;
};

// Quarter turns are exact, so a gradient turned by 90 degrees runs exactly
// along an axis.
SinCos sin_cos_degrees(float degrees) {
  // fmod keeps the sign, so -90 stays -90. Adding 4 quarters before the remainder makes the index
  // positive: -1 + 4 = 3, which picks sine -1 and cosine 0. 450 degrees becomes 90 and picks entry
  // 1.
  const double turn = std::fmod(static_cast<double>(degrees), 360.0);
  if (std::fmod(turn, 90.0) == 0.0) {
    const int quarter = static_cast<int>(turn / 90.0 + 4.0) % 4;
    constexpr SinCos exact[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    return exact[quarter];
  }
  const float theta = degrees * 0.017453292F;
  return {std::sin(theta), std::cos(theta)};
}

Rgb rgb_of(const GradientStop& stop) { return {stop.color.red, stop.color.green, stop.color.blue}; }

void write_axial_or_radial(WriterState& state, const Resource& shading,
                           const Gradient& gradient, bool device_rgb) {
  // Stops are padded to cover 0 to 1 by repeating the end colours, so a single stop at 0.5 becomes
  // three stops of one colour. The list must not be empty, which write_gradient_shading checks
  // first.
  std::vector<GradientStop> stops = gradient.stops;
  if (stops.front().position > 0.0F) stops.insert(stops.begin(), {stops.front().color, 0.0F});
  if (stops.back().position < 1.0F) stops.push_back({stops.back().color, 1.0F});

  const std::int32_t stitching = state.reserve();
  std::vector<std::int32_t> functions;
  std::vector<float> bounds;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const GradientStop& a = stops[i];
    const GradientStop& b = stops[i + 1];
    // Two stops at the same position make a hard edge: they get no function of their own, and the
    // colour jumps where the neighbouring functions meet. The negated test also skips positions
    // that are not numbers.
    if (!(b.position > a.position)) continue;
    const std::int32_t number = state.reserve();
    PdfSyntax f;
    const Rgb c0 = rgb_of(a);
    const Rgb c1 = rgb_of(b);
    f.open_dict();
    f.key("FunctionType").integer(2).key("N").integer(1);
    f.key("Domain").numbers({0, 1});
    f.key("C0").numbers({c0.r, c0.g, c0.b});
    f.key("C1").numbers({c1.r, c1.g, c1.b});
    f.close_dict();
    state.writer.write_object(number, f);
    functions.push_back(number);
    bounds.push_back(b.position);
  }
  // A stitching function takes one bound fewer than it has functions, as the end of the domain is
  // implied. Stops at 0, 0.25 and 1 collect 0.25 and 1, and only 0.25 is kept.
  if (!bounds.empty()) bounds.pop_back();

  PdfSyntax s;
  s.open_dict();
  s.key("FunctionType").integer(3);
  s.key("Domain").numbers({0, 1});
  s.key("Functions").open_array();
  for (std::int32_t number : functions) s.ref(number);
  s.close_array();
  s.key("Bounds").open_array();
  for (float bound : bounds) s.number(bound);
  s.close_array();
  s.key("Encode").open_array();
  // Every segment function runs over its own 0 to 1, whatever share of the gradient it covers.
  for (std::size_t i = 0; i < functions.size(); ++i) s.integer(0).integer(1);
  s.close_array();
  s.close_dict();
  state.writer.write_object(stitching, s);

  PdfSyntax d;
  d.open_dict();
  write_shading_colour_space(d, device_rgb);
  d.key("Function").ref(stitching);
  const float cx = gradient.center.x;
  const float cy = gradient.center.y;
  if (gradient.kind == GradientKind::Linear) {
    // The axis runs through the centre with length size.y; size.x plays no part. With centre (0.5,
    // 0.5) and size.y 1, rotation 0 gives (0.5, 0) to (0.5, 1), and 90 degrees gives (1, 0.5) to
    // (0, 0.5).
    const SinCos r = sin_cos_degrees(gradient.rotation);
    const float half = gradient.size.y / 2.0F;
    const float dx = -r.sin * half;
    const float dy = r.cos * half;
    d.key("ShadingType").integer(2);
    d.key("Coords").numbers({cx - dx, cy - dy, cx + dx, cy + dy});
  } else {
    d.key("ShadingType").integer(3);
    // Circles of radius 0 and 1 about the origin. The caller's matrix stretches, turns and moves
    // them.
    d.key("Coords").numbers({0, 0, 0, 0, 0, 1});
  }
  d.key("Extend").open_array().boolean(true).boolean(true).close_array();
  d.close_dict();
  state.writer.write_object(shading.number, d);
}

// The colour at t from the gradient's own stops, without extension.
Rgb angular_colour(const std::vector<GradientStop>& stops, float t) {
  if (stops.size() == 1) return rgb_of(stops[0]);
  std::size_t k = 0;
  // The first pair also serves every t before its first stop, where the clamp below yields the
  // first colour. With stops at 0.2 and 0.8, t = 0.1 gives the first colour and t = 0.9 leaves the
  // loop with the last. There is no blend from the last stop round to the first.
  if (!(t <= stops[1].position)) {
    k = stops.size();
    for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
      if (t <= stops[i + 1].position) {
        k = i;
        break;
      }
    }
    if (k == stops.size()) return rgb_of(stops.back());
  }
  const GradientStop& a = stops[k];
  const GradientStop& b = stops[k + 1];
  // The floor on the divisor avoids a division by zero when two stops share a position.
  const float f = std::clamp((t - a.position) / std::max(b.position - a.position, 1.1920929e-7F),
                             0.0F, 1.0F);
  const Rgb ca = rgb_of(a);
  const Rgb cb = rgb_of(b);
  return {ca.r + (cb.r - ca.r) * f, ca.g + (cb.g - ca.g) * f, ca.b + (cb.b - ca.b) * f};
}

void write_angular(WriterState& state, const Resource& shading, const Gradient& gradient,
                   bool device_rgb) {
  const float cx = gradient.center.x;
  const float cy = gradient.center.y;
  const float min_x = cx - kMeshRadius;
  const float min_y = cy - kMeshRadius;
  std::string data;
  data.reserve(kWedges * 3 * 8);
  auto coordinate = [](float v, float m) {
    // Maps the mesh's square onto 0 to 65535, so the centre lands near 32767. The clamp keeps NaN
    // as it is, and converting NaN to an integer is undefined, so it becomes 0.
    const float scaled = std::clamp((v - m) / (2.0F * kMeshRadius) * 65535.0F, 0.0F, 65535.0F);
    return static_cast<std::uint16_t>(std::isnan(scaled) ? 0.0F : std::trunc(scaled));
  };
  auto channel = [](float c) {
    const float scaled = std::round(c * 255.0F);
    return static_cast<char>(static_cast<std::uint8_t>(std::isnan(scaled) ? 0.0F : std::clamp(scaled, 0.0F, 255.0F)));
  };
  auto vertex = [&](float x, float y, Rgb c) {
    const std::uint16_t vx = coordinate(x, min_x);
    const std::uint16_t vy = coordinate(y, min_y);
    // Flag 0 starts a new triangle, so each wedge lists all three of its vertices. A vertex takes
    // 8 bytes: the flag, two 16-bit coordinates with the high byte first, and three channels.
    data += '\0';
    data += static_cast<char>(vx >> 8);
    data += static_cast<char>(vx & 0xFF);
    data += static_cast<char>(vy >> 8);
    data += static_cast<char>(vy & 0xFF);
    data += channel(c.r);
    data += channel(c.g);
    data += channel(c.b);
  };
  auto angle = [&](float t) {
    // The quarter turn taken off makes t = 0 point towards smaller y at rotation 0, and t = 0.25
    // towards larger x.
    return t * 6.2831855F + gradient.rotation * 0.017453292F - 1.5707964F;
  };
  for (int k = 0; k < kWedges; ++k) {
    const float t0 = static_cast<float>(k) / static_cast<float>(kWedges);
    const float t1 = static_cast<float>(k + 1) / static_cast<float>(kWedges);
    const Rgb c0 = angular_colour(gradient.stops, t0);
    const Rgb c1 = angular_colour(gradient.stops, t1);
    // The centre takes the colour of the wedge's first edge, so within a wedge the colour changes
    // only towards the second edge.
    vertex(cx, cy, c0);
    vertex(cx + kMeshRadius * std::cos(angle(t0)), cy + kMeshRadius * std::sin(angle(t0)), c0);
    vertex(cx + kMeshRadius * std::cos(angle(t1)), cy + kMeshRadius * std::sin(angle(t1)), c1);
  }
  PdfSyntax d;
  write_shading_colour_space(d, device_rgb);
  d.key("ShadingType").integer(4);
  d.key("BitsPerCoordinate").integer(16);
  d.key("BitsPerComponent").integer(8);
  d.key("BitsPerFlag").integer(8);
  // These ranges undo the scaling in coordinate() and must match it. The last three pairs map the
  // channel bytes to 0 to 1.
  d.key("Decode").numbers({cx - kMeshRadius, cx + kMeshRadius, cy - kMeshRadius,
                           cy + kMeshRadius, 0, 1, 0, 1, 0, 1});
  state.writer.write_stream(shading.number, d, data);
}

// The stops' sRGB channels in linear light, so the gamma-1 space blends
// them as the canvas does; a device-space mask keeps its values.
Gradient in_shading_space(const Gradient& gradient, bool device_rgb) {
  Gradient out = gradient;
  if (device_rgb) return out;
  for (GradientStop& stop : out.stops) {
    stop.color.red = base::decode_srgb(stop.color.red);
    stop.color.green = base::decode_srgb(stop.color.green);
    stop.color.blue = base::decode_srgb(stop.color.blue);
  }
  return out;
}

}  // namespace

std::expected<void, PdfError> write_gradient_shading(WriterState& state, PdfSyntax& content,
                                                     const Gradient& document_gradient, bool device_rgb,
                                                     float x, float y, float width, float height) {
  // Refused before anything is registered or appended, so `content` is unchanged on this error.
  if (document_gradient.stops.empty()) return std::unexpected(PdfError::Refused{"empty PDF gradient"});
  const Gradient gradient = in_shading_space(document_gradient, device_rgb);
  const Resource shading = register_resource(state, "Shading");
  // Maps the unit square onto the box but sets no clip, so "sh" paints as far as the clip already
  // in force allows.
  content.raw("q\n").op({width, 0, 0, height, x, y}, "cm");
  switch (gradient.kind) {
    case GradientKind::Linear:
      write_axial_or_radial(state, shading, gradient, device_rgb);
      break;
    case GradientKind::Radial: {
      write_axial_or_radial(state, shading, gradient, device_rgb);
      const SinCos r = sin_cos_degrees(gradient.rotation);
      // The tiny floor keeps the matrix invertible when a gradient has no width or height.
      const float rx = std::max(gradient.size.x / 2.0F, 0.000001F);
      const float ry = std::max(gradient.size.y / 2.0F, 0.000001F);
      // Sends the circle's x axis to the rotated half width and its y axis to the rotated half
      // height. Size (1, 0.5) turned by 90 degrees gives 0 0.5 -0.25 0 and then the centre.
      content.op({rx * r.cos, rx * r.sin, -ry * r.sin, ry * r.cos, gradient.center.x,
                  gradient.center.y},
                 "cm");
      break;
    }
    case GradientKind::Angular:
      write_angular(state, shading, gradient, device_rgb);
      break;
  }
  content.raw(fmt::format("/{} sh\nQ\n", shading.name));
  return {};
}

}  // namespace florn::application::pdf::internal
