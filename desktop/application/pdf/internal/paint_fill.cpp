/*
 * Paints one fill of an outline into a content stream, wrapped in `q` and `Q` so that its clip,
 * colour and graphics state end with it. Solid paints fill the path directly, while gradients,
 * meshes and images clip to the path and then cover a box. Opacity and blend mode are set before
 * anything is drawn. Gradients with translucent stops also get a soft mask, written as a separate
 * form object.
 */
#include "application/pdf/internal/paint_fill.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "application/mesh_gradient/rasterise.hpp"
#include "application/pdf/internal/gradient_shading.hpp"
#include "application/pdf/internal/image_xobject.hpp"
#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

namespace {

using domain::Paint;

constexpr std::uint32_t kMeshPixels = 256;

// NaN and infinite alphas count as invisible.
bool above_zero(float alpha) { return std::isfinite(alpha) && alpha > 0.0F; }

// `W` takes effect only with the painting operator after it, so `n` ends the path without painting
// it. The clip then lasts until the enclosing `Q`.
void clip(PdfSyntax& content, std::string_view path, bool even_odd) {
  content.raw(path).raw(even_odd ? "W* n\n" : "W n\n");
}

std::expected<void, PdfError> fill_gradient(WriterState& state, PdfSyntax& content,
                                            const domain::Gradient& gradient, std::string_view path,
                                            bool even_odd, float x, float y, float width,
                                            float height) {
  // A PDF shading carries colour but no alpha, so a single stop below 1 is enough to need the
  // mask.
  const bool translucent = std::any_of(gradient.stops.begin(), gradient.stops.end(),
                                       [](const auto& stop) { return stop.color.alpha != 1.0F; });
  if (translucent) {
    domain::Gradient mask = gradient;
    // Alpha becomes an opaque grey whose luminosity equals it: a stop with alpha 0.25 turns into
    // (0.25, 0.25, 0.25, 1), and the mask lets a quarter of the fill through there.
    for (auto& stop : mask.stops) stop.color = {stop.color.alpha, stop.color.alpha, stop.color.alpha, 1.0F};
    PdfSyntax mask_content;
    if (auto done = write_gradient_shading(state, mask_content, mask, true, x, y, width, height);
        !done) {
      return done;
    }
    const std::int32_t form = state.reserve();
    PdfSyntax d;
    d.key("Type").name("XObject").key("Subtype").name("Form");
    // The mask covers just the paint's box. Beyond it the group's default backdrop is black, so
    // parts of the path outside the box are hidden.
    d.key("BBox").numbers({x, y, x + width, y + height});
    d.key("Group").open_dict();
    d.key("S").name("Transparency").key("CS").name("DeviceRGB").key("I").boolean(true);
    d.close_dict();
    d.key("Resources");
    write_resource_dict(state, d, false, {"Shading"});
    d.absorb(mask_content);
    state.writer.write_stream(form, d, mask_content.text());

    const Resource gs = register_resource(state, "ExtGState");
    PdfSyntax g;
    // `SMask` is the sole entry, so the blend mode and opacity set by the caller stay in force
    // beside the mask.
    g.open_dict().key("SMask").open_dict();
    g.key("S").name("Luminosity").key("G").ref(form);
    g.close_dict().close_dict();
    state.writer.write_object(gs.number, g);
    content.raw(fmt::format("/{} gs\n", gs.name));
  }
  clip(content, path, even_odd);
  return write_gradient_shading(state, content, gradient, false, x, y, width, height);
}

}  // namespace

bool paint_is_visible(const Paint& paint) {
  if (!paint.enabled()) return false;
  return std::visit(
      [](const auto& p) -> bool {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, Paint::Solid>) {
          return above_zero(p.color.alpha);
        } else if constexpr (std::is_same_v<P, Paint::Gradient>) {
          return std::any_of(p.gradient.stops.begin(), p.gradient.stops.end(),
                             [](const auto& s) { return above_zero(s.color.alpha); });
        } else if constexpr (std::is_same_v<P, Paint::MeshGradient>) {
          return std::any_of(p.points.begin(), p.points.end(),
                             [](const auto& m) { return above_zero(m.color.alpha); });
        } else {
          // The asset check also guards `fill_with_paint`, which dereferences the asset without
          // testing it again.
          return p.asset.has_value() && above_zero(p.opacity);
        }
      },
      paint.kind);
}

std::array<float, 3> device_rgb(const domain::Rgba& color) { return {color.red, color.green, color.blue}; }

// An invisible paint succeeds and writes nothing. On failure the function returns before the
// closing `Q`, so `content` is incomplete and must not be used.
std::expected<void, PdfError> fill_with_paint(WriterState& state, PdfSyntax& content,
                                              const Paint& paint, domain::BlendMode mode,
                                              std::string_view path, bool even_odd, float x,
                                              float y, float width, float height, float opacity) {
  if (!paint_is_visible(paint)) return {};
  content.raw("q\n");
  if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) {
    // `rg` takes no alpha, so the colour's own is folded into the opacity: 0.5 with a colour alpha
    // of 0.4 gives 0.2.
    write_ext_gstate(state, content, mode, opacity * solid->color.alpha);
    const auto rgb = device_rgb(solid->color);
    content.op({rgb[0], rgb[1], rgb[2]}, "rg").raw(path).raw(even_odd ? "f*\n" : "f\n");
  } else if (const auto* gradient = std::get_if<Paint::Gradient>(&paint.kind)) {
    write_ext_gstate(state, content, mode, opacity);
    if (auto done = fill_gradient(state, content, gradient->gradient, path, even_odd, x, y, width,
                                  height);
        !done) {
      return done;
    }
  } else if (std::holds_alternative<Paint::MeshGradient>(paint.kind)) {
    write_ext_gstate(state, content, mode, opacity);
    clip(content, path, even_odd);
    // The raster has a fixed size whatever the box measures, and is stretched over the box when
    // placed; the clip gives it the exact outline.
    auto image = mesh_gradient::rasterise(paint, kMeshPixels, kMeshPixels);
    if (!image) return std::unexpected(PdfError::Passed{image.error().message()});
    write_image_xobject(state, content, *image, x, y, width, height);
  } else {
    const auto& image_paint = std::get<Paint::Image>(paint.kind);
    // The paint's own opacity scales its alpha, as on the canvas.
    write_ext_gstate(state, content, mode, opacity * image_paint.opacity);
    clip(content, path, even_odd);
    auto image = state.port.image(*image_paint.asset);
    if (!image) return std::unexpected(PdfError::Passed{image.error()});
    const auto iw = static_cast<float>(image->width());
    const auto ih = static_cast<float>(image->height());
    float dx = x;
    float dy = y;
    float dw = width;
    float dh = height;
    // Both other fits keep the aspect ratio and centre the image. For a 200 by 100 image in a 100
    // by 100 box, Fill takes scale 1 and starts 50 left of the box, the clip trimming the
    // overhang; otherwise the scale is 0.5 and the 50 high image sits 25 in from the box's `y`.
    if (image_paint.fit != domain::ImageFit::Stretch) {
      const float s = image_paint.fit == domain::ImageFit::Fill
                          ? std::max(width / iw, height / ih)
                          : std::min(width / iw, height / ih);
      dw = iw * s;
      dh = ih * s;
      dx = x + (width - dw) / 2.0F;
      dy = y + (height - dh) / 2.0F;
    }
    write_image_xobject(state, content, *image, dx, dy, dw, dh);
  }
  // Restores the state saved by `q`, so the next paint does not inherit this one's clip, mask or
  // opacity.
  content.raw("Q\n");
  return {};
}

}  // namespace florn::application::pdf::internal
