// Geometry CSS boxes cannot draw, as SVG inside the page: a path node as one
// `svg` element with a path per fill and per stroke paint, paints as SVG
// values with their definitions, path data, and mask shapes as clip content.

#include <algorithm>
#include <cmath>
#include <string>

#include "application/html/internal/html_writer.hpp"
#include "base/text/format.hpp"

namespace florn::application::html::internal {

namespace {

using domain::Paint;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// An image paint without an asset counts as painting nothing, just like a disabled paint. Fills,
// strokes and the padding of flat boxes all go by this test.
[[nodiscard]] bool usable(const Paint& paint) {
  if (!paint.enabled()) return false;
  const auto* image = std::get_if<Paint::Image>(&paint.kind);
  return image == nullptr || image->asset.has_value();
}

[[nodiscard]] std::string n(float value) { return css_number(value); }

[[nodiscard]] std::string box_text(const ViewBox& box) {
  return fmt::format("x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"", n(box.x), n(box.y), n(box.width),
                     n(box.height));
}

[[nodiscard]] std::string_view cap_name(domain::StrokeCap cap) {
  switch (cap) {
    case domain::StrokeCap::Butt: return "butt";
    case domain::StrokeCap::Round: return "round";
    case domain::StrokeCap::Square: return "square";
  }
  // The switch returns for the caps listed above. Reaching this point is undefined behaviour, so a
  // new cap needs its own case; the same holds for joins below.
  std::unreachable();
}

[[nodiscard]] std::string_view join_name(domain::StrokeJoin join) {
  switch (join) {
    case domain::StrokeJoin::Miter: return "miter";
    case domain::StrokeJoin::Round: return "round";
    case domain::StrokeJoin::Bevel: return "bevel";
  }
  std::unreachable();
}

// Half the widest stroke that paints: how far a stroke reaches off a flat
// outline; 0 without one.
[[nodiscard]] float flat_axis_pad(const domain::Path& path) {
  float pad = 0.0F;
  for (const domain::Stroke& stroke : path.strokes) {
    if (!std::any_of(stroke.paints.begin(), stroke.paints.end(), usable)) continue;
    // An infinite or NaN width is ignored here, since it would otherwise spread into the view box
    // and the element size.
    if (std::isfinite(stroke.width)) pad = std::max(pad, stroke.width / 2.0F);
  }
  return pad;
}

}  // namespace

// Writes absolute commands, so each subpath stands on its own. A closed subpath from 0,0 with one
// line to 10,0 gives "M 0 0 L 10 0 Z ", trailing space included. No subpaths give an empty text.
std::string path_data(const std::vector<domain::Subpath>& subpaths) {
  std::string data;
  for (const domain::Subpath& subpath : subpaths) {
    data += fmt::format("M {} {} ", n(subpath.start.x), n(subpath.start.y));
    for (const domain::Segment& segment : subpath.segments) {
      if (const auto* line = std::get_if<domain::Segment::Line>(&segment.kind)) {
        data += fmt::format("L {} {} ", n(line->to.x), n(line->to.y));
      } else if (const auto* quad = std::get_if<domain::Segment::Quadratic>(&segment.kind)) {
        data += fmt::format("Q {} {} {} {} ", n(quad->control.x), n(quad->control.y), n(quad->to.x), n(quad->to.y));
      } else if (const auto* cubic = std::get_if<domain::Segment::Cubic>(&segment.kind)) {
        data += fmt::format("C {} {} {} {} {} {} ", n(cubic->control1.x), n(cubic->control1.y), n(cubic->control2.x),
                            n(cubic->control2.y), n(cubic->to.x), n(cubic->to.y));
      }
    }
    if (subpath.closed) data += "Z ";
  }
  return data;
}

// Returns the value for a fill or stroke attribute. Anything but a solid colour or an image
// without an asset also appends a definition to `defs`, and the value refers to it by id, so the
// caller must place `defs` in the same page as the value.
base::Result<std::string, HtmlError> svg_paint(HtmlWriter& writer, const Paint& paint, std::string& defs,
                                               const ViewBox& box) {
  // The counter lives in the writer and is raised for every call, solid colours included. Ids may
  // therefore have gaps, but they do not repeat between the SVG elements of one export.
  const std::string id = fmt::format("florn-paint-{}", ++writer.definitions);
  if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) return css_color(solid->color);
  if (const auto* gradient_paint = std::get_if<Paint::Gradient>(&paint.kind)) {
    const domain::Gradient& g = gradient_paint->gradient;
    if (g.kind != domain::GradientKind::Angular) {
      std::string stops;
      for (const domain::GradientStop& stop : g.stops) {
        stops += fmt::format("<stop offset=\"{}\" stop-color=\"{}\"/>", n(stop.position), css_color(stop.color));
      }
      if (g.kind == domain::GradientKind::Radial) {
        // Starts from a unit circle at the origin. The transforms apply from right to left: scale
        // to half the size, rotate, then move to the centre. With no gradientUnits, SVG reads
        // coordinates as fractions of the shape's bounding box, so centre 0.5,0.5 and size 1,1
        // make an ellipse that touches all four sides.
        defs += fmt::format(
            "<radialGradient color-interpolation=\"linearRGB\" id=\"{}\" cx=\"0\" cy=\"0\" r=\"1\" "
            "gradientTransform=\"translate({} {}) rotate({}) scale({} {})\">{}</radialGradient>",
            id, n(g.center.x), n(g.center.y), n(g.rotation), n(g.size.x * 0.5F), n(g.size.y * 0.5F), stops);
      } else {
        // The unrotated axis runs downwards through the centre over the height of the gradient:
        // centre 0.5,0.5 and height 1 go from y 0 to y 1. A rotation of 90 then turns it about the
        // centre to run from right to left.
        defs += fmt::format(
            "<linearGradient color-interpolation=\"linearRGB\" id=\"{}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
            "gradientTransform=\"rotate({} {} {})\">{}</linearGradient>",
            id, n(g.center.x), n(g.center.y - g.size.y / 2.0F), n(g.center.x), n(g.center.y + g.size.y / 2.0F),
            n(g.rotation), n(g.center.x), n(g.center.y), stops);
      }
      return fmt::format("url(#{})", id);
    }
  }
  if (const auto* image = std::get_if<Paint::Image>(&paint.kind)) {
    if (!image->asset) return std::string("none");
    FLORN_TRY(const std::string path, image_asset_path(writer, *image->asset));
    // Indexed by the numeric value of the image fit, so the entries must stay in the order of that
    // enum: stretched, cropped to cover, fitted inside.
    static constexpr std::string_view kAspect[] = {"none", "xMidYMid slice", "xMidYMid meet"};
    defs += fmt::format(
        "<pattern id=\"{}\" patternUnits=\"userSpaceOnUse\" {}><image href=\"{}\" {} preserveAspectRatio=\"{}\"/>"
        "</pattern>",
        id, box_text(box), path, box_text(box), kAspect[static_cast<int>(image->fit)]);
    return fmt::format("url(#{})", id);
  }
  // Angular and mesh gradients: the CSS layer carried by a pattern.
  FLORN_TRY(const std::string layer, paint_css(writer, paint));
  // The CSS layer may contain double quotes, which would end the style attribute, hence the
  // escaping. The pattern tile and the foreignObject share the box, so the div fills exactly one
  // tile.
  defs += fmt::format(
      "<pattern id=\"{}\" patternUnits=\"userSpaceOnUse\" {}><foreignObject {}><div xmlns=\"{}\" "
      "style=\"width:100%;height:100%;background:{}\"></div></foreignObject></pattern>",
      id, box_text(box), box_text(box), kXhtmlNamespace, html_escape(layer));
  return fmt::format("url(#{})", id);
}

base::Result<std::string, HtmlError> path_svg(HtmlWriter& writer, const domain::Node& node, const domain::Path& path,
                                              const ViewBox& box) {
  // The same geometry is repeated in one path element per paint. Later elements paint over earlier
  // ones, so fills come in list order and strokes lie on top of them.
  const std::string data = path_data(path.subpaths);
  std::string defs;
  std::string body;
  for (const Paint& fill : path.fill) {
    if (!usable(fill)) continue;
    const auto* gradient = std::get_if<Paint::Gradient>(&fill.kind);
    if (gradient != nullptr && gradient->gradient.kind == domain::GradientKind::Angular) {
      add_warning(writer, node, "SVG pattern uses foreignObject CSS; browser support determines fidelity");
    }
    FLORN_TRY(const std::string value, svg_paint(writer, fill, defs, box));
    body += fmt::format("<path d=\"{}\" fill=\"{}\" fill-rule=\"{}\"/>", data, value,
                        path.nonzero ? "nonzero" : "evenodd");
  }
  for (const domain::Stroke& stroke : path.strokes) {
    if (stroke.alignment != domain::StrokeAlignment::Center) {
      add_warning(writer, node, "SVG stroke alignment approximated as centered");
    }
    std::string dashes = "none";
    if (!stroke.dashes.empty()) {
      // Drops the "none" default before the list is built; dashes of 4 and 2 then give "4 2".
      dashes.clear();
      for (const float dash : stroke.dashes) dashes += (dashes.empty() ? "" : " ") + n(dash);
    }
    for (const Paint& paint : stroke.paints) {
      if (!usable(paint)) continue;
      FLORN_TRY(const std::string value, svg_paint(writer, paint, defs, box));
      body += fmt::format(
          "<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"{}\" "
          "stroke-linejoin=\"{}\" stroke-miterlimit=\"{}\" stroke-dasharray=\"{}\" stroke-dashoffset=\"{}\"/>",
          data, value, n(stroke.width), cap_name(stroke.cap), join_name(stroke.join), n(stroke.miter_limit), dashes,
          n(stroke.dash_offset));
    }
  }
  // A browser draws nothing in an SVG without area, so a box flat on an
  // axis (a line) is widened on it by half the widest stroke, and the
  // element is moved out by as much to keep the geometry where it was.
  const float pad_x = box.width > 0.0F ? 0.0F : flat_axis_pad(path);
  const float pad_y = box.height > 0.0F ? 0.0F : flat_axis_pad(path);
  if (pad_x > 0.0F || pad_y > 0.0F) {
    const ViewBox shown{box.x - pad_x, box.y - pad_y, box.width + 2.0F * pad_x, box.height + 2.0F * pad_y};
    // The size is given in numbers because 100% of a parent without extent on that axis would
    // again be nothing.
    return fmt::format(
        "<svg xmlns=\"{}\" viewBox=\"{} {} {} {}\" width=\"{}\" height=\"{}\" "
        "style=\"display:block;overflow:visible;position:absolute;left:{};top:{}\"><defs>{}</defs>{}</svg>",
        kSvgNamespace, n(shown.x), n(shown.y), n(shown.width), n(shown.height), n(shown.width), n(shown.height),
        css_length(-pad_x), css_length(-pad_y), defs, body);
  }
  return fmt::format(
      "<svg xmlns=\"{}\" viewBox=\"{} {} {} {}\" width=\"100%\" height=\"100%\" "
      "style=\"display:block;overflow:visible\"><defs>{}</defs>{}</svg>",
      kSvgNamespace, n(box.x), n(box.y), n(box.width), n(box.height), defs, body);
}

namespace {

// Group masks nest; past the tree depth bound nothing more is expressed.
[[nodiscard]] std::string clip_geometry_at(const domain::Scene& scene, const domain::layout::Resolved& resolved,
                                           const domain::Node& mask, const base::Affine2& placement,
                                           std::size_t depth) {
  // Depths 0 to 128 are handled, so the recursion ends even if a chain of groups leads back to
  // itself.
  if (depth > kMaxDepth) return {};
  std::string geometry;
  if (mask.data.get_if<domain::Group>() != nullptr) {
    for (const domain::NodeId& child_id : mask.children) {
      const domain::Node* child = scene.node(child_id);
      if (child == nullptr || !child->visible) continue;
      base::Affine2 child_placement = child->transform.to_affine_2d();
      // A resolved box replaces only the translation; the child's own rotation and scale stay in
      // the other four matrix values.
      if (const auto box = resolved.get(child_id)) {
        child_placement.e = box->x;
        child_placement.f = box->y;
      }
      geometry += clip_geometry_at(scene, resolved, *child, child_placement, depth + 1);
    }
  } else if (const auto* frame = mask.data.get_if<domain::Frame>()) {
    float w = frame->size.x;
    float h = frame->size.y;
    if (const auto box = resolved.get(mask.id)) {
      w = box->width;
      h = box->height;
    }
    // Radii are capped at half the shorter side so that neighbouring corners cannot overlap: in a
    // frame of 100 by 40, a radius of 30 becomes 20. A NaN radius takes the cap itself.
    const float half = std::min(w, h) / 2.0F;
    auto limit = [&](float radius) { return std::isnan(radius) ? half : std::min(radius, half); };
    const float r0 = limit(frame->corner_radius.top_left);
    const float r1 = limit(frame->corner_radius.top_right);
    const float r2 = limit(frame->corner_radius.bottom_right);
    const float r3 = limit(frame->corner_radius.bottom_left);
    // Runs clockwise from the end of the top left corner. Each corner is a quadratic curve with
    // its control point on the sharp corner; at 100 by 40 with radii of 10 it begins "M 10 0 H 90
    // Q 100 0 100 10 V 30".
    geometry = fmt::format(
        "<path d=\"M {} 0 H {} Q {} 0 {} {} V {} Q {} {} {} {} H {} Q 0 {} 0 {} V {} Q 0 0 {} 0 Z\"/>", n(r0),
        n(w - r1), n(w), n(w), n(r1), n(h - r2), n(w), n(h), n(w - r2), n(h), n(r3), n(h), n(h - r3), n(r0), n(r0));
  } else if (const auto* path = mask.data.get_if<domain::Path>()) {
    geometry = fmt::format("<path d=\"{}\" clip-rule=\"{}\"/>", path_data(path->subpaths),
                           path->nonzero ? "nonzero" : "evenodd");
  }
  // Other node kinds and groups with nothing to show give an empty text instead of an empty group
  // element, so callers can test for it.
  if (geometry.empty()) return geometry;
  // Each level wraps its content in its own placement, so the matrices of nested groups combine
  // through the nesting of the elements.
  return fmt::format("<g transform=\"matrix({} {} {} {} {} {})\">{}</g>", n(placement.a), n(placement.b),
                     n(placement.c), n(placement.d), n(placement.e), n(placement.f), geometry);
}

}  // namespace

// The outermost placement is used as the caller gives it; only nested children have theirs worked
// out from their transform and resolved box.
std::string mask_clip_geometry(const domain::Scene& scene, const domain::layout::Resolved& resolved,
                               const domain::Node& mask, const base::Affine2& placement) {
  return clip_geometry_at(scene, resolved, mask, placement, 0);
}

}  // namespace florn::application::html::internal
