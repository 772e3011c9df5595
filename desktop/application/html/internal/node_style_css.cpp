// A node's appearance as CSS declarations — opacity, blend mode, corner
// radii, background layers, borders and effects — and one paint as one CSS
// background layer. What CSS cannot say exactly is approximated and warned.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "application/html/internal/html_writer.hpp"
#include "application/html/internal/mesh_png.hpp"
#include "base/text/format.hpp"

namespace florn::application::html::internal {

namespace {

using domain::BlendMode;
using domain::Paint;

// NaN and infinity count as not above zero, so a colour with a non-finite alpha is treated as
// invisible.
[[nodiscard]] bool above_zero(float value) { return std::isfinite(value) && value > 0.0F; }

// The CSS name of a blend mode; none for normal and for the two linear
// modes, which CSS lacks.
[[nodiscard]] std::optional<std::string_view> blend_css(BlendMode mode) {
  // A new blend mode needs a case here: a value that leaves the switch reaches std::unreachable,
  // which is undefined behaviour.
  switch (mode) {
    case BlendMode::Normal:
    case BlendMode::LinearBurn:
    case BlendMode::LinearDodge: return std::nullopt;
    case BlendMode::Darken: return "darken";
    case BlendMode::Multiply: return "multiply";
    case BlendMode::ColorBurn: return "color-burn";
    case BlendMode::Light: return "lighten";
    case BlendMode::Screen: return "screen";
    case BlendMode::ColorDodge: return "color-dodge";
    case BlendMode::Overlay: return "overlay";
    case BlendMode::SoftLight: return "soft-light";
    case BlendMode::HardLight: return "hard-light";
    case BlendMode::Difference: return "difference";
    case BlendMode::Exclusion: return "exclusion";
    case BlendMode::Hue: return "hue";
    case BlendMode::Saturation: return "saturation";
    case BlendMode::Color: return "color";
    case BlendMode::Luminosity: return "luminosity";
  }
  std::unreachable();
}

// Decides whether a stroke paint can leave any mark. One gradient stop or mesh point with alpha
// above zero is enough; node_style_css uses this to pick the strokes that count.
[[nodiscard]] bool can_show(const Paint& paint) {
  if (!paint.enabled()) return false;
  if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) return above_zero(solid->color.alpha);
  if (const auto* gradient = std::get_if<Paint::Gradient>(&paint.kind)) {
    return std::any_of(gradient->gradient.stops.begin(), gradient->gradient.stops.end(),
                       [](const domain::GradientStop& stop) { return above_zero(stop.color.alpha); });
  }
  if (const auto* mesh = std::get_if<Paint::MeshGradient>(&paint.kind)) {
    return std::any_of(mesh->points.begin(), mesh->points.end(),
                       [](const domain::MeshPoint& point) { return above_zero(point.color.alpha); });
  }
  // What remains is taken to be an image. std::get throws for any other alternative, so a new
  // paint kind needs its own branch above.
  const auto& image = std::get<Paint::Image>(paint.kind);
  return image.asset.has_value() && above_zero(image.opacity);
}

// Looser than can_show: a fully transparent fill still becomes a layer. An image without an asset
// has to go, because paint_css returns an empty string for it and an empty entry would make the
// comma-separated background list invalid.
[[nodiscard]] bool usable_fill(const Paint& paint) {
  if (!paint.enabled()) return false;
  const auto* image = std::get_if<Paint::Image>(&paint.kind);
  return image == nullptr || image->asset.has_value();
}

// Borrowed pointers into one node, valid only as long as that node. A null pointer means the
// node's kind has no such property here, and node_style_css then skips that part.
struct Appearance {
  const std::vector<Paint>* fills = nullptr;
  const std::vector<domain::Stroke>* strokes = nullptr;
  const domain::CornerRadius* radii = nullptr;
  bool background = false;  // frames only
};

// Kinds not matched below get null pointers throughout, so only their opacity, blend mode and
// effects are written.
[[nodiscard]] Appearance appearance_of(const domain::Node& node) {
  if (const auto* frame = node.data.get_if<domain::Frame>()) {
    return {&frame->fill, &frame->strokes, &frame->corner_radius, true};
  }
  // The fills are handed over without the background flag: they feed the gradient alpha warning
  // but are not painted as a CSS background behind the path's SVG.
  if (const auto* path = node.data.get_if<domain::Path>()) return {&path->fill, nullptr, nullptr, false};
  if (const auto* image = node.data.get_if<domain::Image>()) return {nullptr, &image->strokes, &image->corner_radius, false};
  if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
    return {nullptr, &instance->strokes, &instance->corner_radius, false};
  }
  return {};
}

// Positions are fractions and become percentages, so a stop at 0.25 is written at 25%. Stops keep
// their stored order.
[[nodiscard]] std::string gradient_stops(const domain::Gradient& gradient) {
  std::string stops;
  for (const domain::GradientStop& stop : gradient.stops) {
    if (!stops.empty()) stops += ", ";
    stops += fmt::format("{} {}%", css_color(stop.color), css_number(stop.position * 100.0F));
  }
  return stops;
}

// The frame's fills as a style variable, when they are exactly the value of
// its colour style and that style has one.
[[nodiscard]] std::optional<std::string> style_background(const HtmlWriter& writer, const domain::Node& node,
                                                          const std::vector<Paint>& fills) {
  const auto style_id = node.styles.get(domain::StyleKind::Color);
  if (!style_id) return std::nullopt;
  const domain::Style* style = writer.document.styles().find(*style_id);
  if (style == nullptr) return std::nullopt;
  const domain::StyleValue* value = &style->value;
  // The active theme's value, looked up by the style's name and not its id, takes precedence over
  // the style's own value. The fills are then compared with the value in force.
  if (const domain::Theme* active = writer.document.active_theme()) {
    if (const domain::StyleValue* themed = active->lookup(style->name, domain::StyleKind::Color)) value = themed;
  }
  const auto* color = std::get_if<domain::StyleValue::Color>(&value->kind);
  // The whole paint lists must be equal. A frame whose fills differ in any paint gets literal
  // layers instead, since the variable would show the style's paints and not the frame's.
  if (color == nullptr || color->paints != fills) return std::nullopt;
  const auto variable = writer.style_variables.find(*style_id);
  if (variable == writer.style_variables.end()) return std::nullopt;
  return variable->second;
}

}  // namespace

// Does not look at whether the paint is enabled; node_style_css filters before calling. The result
// is one entry of a comma-separated background list, or empty for an image without an asset. Image
// and mesh paints can fail, and a mesh paint also adds its file to the writer.
base::Result<std::string, HtmlError> paint_css(HtmlWriter& writer, const Paint& paint) {
  if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) {
    const std::string color = css_color(solid->color);
    // CSS allows a plain colour only in the last background layer. A gradient between two equal
    // colours is an image, so a solid can stand at any depth of the list.
    return fmt::format("linear-gradient({0}, {0})", color);
  }
  if (const auto* gradient_paint = std::get_if<Paint::Gradient>(&paint.kind)) {
    const domain::Gradient& gradient = gradient_paint->gradient;
    const std::string stops = gradient_stops(gradient);
    const std::string center =
        fmt::format("{}% {}%", css_number(gradient.center.x * 100.0F), css_number(gradient.center.y * 100.0F));
    switch (gradient.kind) {
      case domain::GradientKind::Linear:
        // A CSS angle of 0deg runs from bottom to top, so the added half turn makes rotation 0 run
        // from top to bottom, and rotation 90 becomes 270deg, right to left. Centre and size do
        // not enter a linear gradient here.
        return fmt::format("linear-gradient({}deg in srgb-linear, {})", css_number(gradient.rotation + 180.0F), stops);
      case domain::GradientKind::Radial:
        // CSS takes radii while size is a full extent, hence the factor 50: a size of 1 by 1 gives
        // radii of 50% and an ellipse that touches the sides of the box when centred.
        return fmt::format("radial-gradient(ellipse {}% {}% at {} in srgb-linear, {})",
                           css_number(gradient.size.x * 50.0F), css_number(gradient.size.y * 50.0F), center, stops);
      case domain::GradientKind::Angular:
        return fmt::format("conic-gradient(from {}deg at {} in srgb-linear, {})", css_number(gradient.rotation),
                           center, stops);
    }
    std::unreachable();
  }
  if (const auto* image = std::get_if<Paint::Image>(&paint.kind)) {
    if (!image->asset) return std::string();
    FLORN_TRY(const std::string path, image_asset_path(writer, *image->asset));
    // Indexed by the numeric value of the fit enum, so the entries must stay in that enum's order
    // and a new fit needs an entry.
    static constexpr std::string_view kSizes[] = {"100% 100%", "cover", "contain"};
    return fmt::format("url(\"{}\") center / {} no-repeat", path, kSizes[static_cast<int>(image->fit)]);
  }
  std::string path;
  // Reuses the file of an equal paint already met by this writer, which saves rasterising and
  // encoding it again.
  for (const auto& [known, file] : writer.mesh_files) {
    if (known == paint) path = file;
  }
  if (path.empty()) {
    FLORN_TRY(MeshPng mesh, mesh_png(paint));
    path = mesh.path;
    // Unequal paints can still encode to the same bytes and so to the same path; try_emplace then
    // keeps the entry that is there. The path was copied out beforehand for the cache and the
    // return value.
    writer.files.try_emplace(mesh.path, std::move(mesh.bytes));
    writer.mesh_files.emplace_back(paint, path);
  }
  return fmt::format("url(\"{}\") center / 100% 100% no-repeat", path);
}

// Appends declarations to a rule the caller has opened and will close. Width and height are the
// resolved box and serve only to limit the corner radii. On an error the rule is left partly
// written, and write_node gives it up.
base::Result<void, HtmlError> node_style_css(HtmlWriter& writer, const domain::Node& node, std::string& rule,
                                             float width, float height) {
  const Appearance look = appearance_of(node);

  if (look.fills != nullptr) {
    for (const Paint& paint : *look.fills) {
      const auto* gradient = std::get_if<Paint::Gradient>(&paint.kind);
      if (gradient == nullptr || !gradient->enabled) continue;
      const auto& stops = gradient->gradient.stops;
      for (std::size_t i = 1; i < stops.size(); ++i) {
        // Written as a negated equality so that a NaN alpha also warns. Alphas 1, 1, 0.5 warn at
        // the third stop; the break ends this gradient only, so each such gradient gives one
        // warning.
        if (!(stops[i].color.alpha == stops[i - 1].color.alpha)) {
          add_warning(writer, node, "CSS premultiplied gradient alpha interpolation differs from the native ramp");
          break;
        }
      }
    }
  }

  rule += fmt::format("  opacity: {};\n", css_number(node.opacity));
  if (node.blend_mode != BlendMode::Normal) {
    if (const auto name = blend_css(node.blend_mode)) {
      rule += fmt::format("  mix-blend-mode: {};\n", *name);
    } else {
      add_warning(writer, node, "linear burn/dodge blend has no exact CSS blend mode");
      rule += "  mix-blend-mode: normal;\n";
    }
  }

  if (look.radii != nullptr) {
    const float half = std::min(width, height) / 2.0F;
    // When the radii on a side add up to more than its length, a browser scales all four down
    // together. Limiting each one to half the shorter side avoids that: in a 100 by 40 box, 30 and
    // 5 become 20 and 5. NaN needs its own test because std::min would return it unchanged.
    auto limit = [&](float radius) { return std::isnan(radius) ? half : std::min(radius, half); };
    // CSS lists corners clockwise from the top left, so bottom right comes before bottom left.
    rule += fmt::format("  border-radius: {} {} {} {};\n", css_length(limit(look.radii->top_left)),
                        css_length(limit(look.radii->top_right)), css_length(limit(look.radii->bottom_right)),
                        css_length(limit(look.radii->bottom_left)));
  }

  if (look.background) {
    if (const auto variable = style_background(writer, node, *look.fills)) {
      rule += fmt::format("  background: var(--{});\n", *variable);
    } else {
      std::vector<std::string> layers;
      // CSS puts the first layer on top, while the last fill is the topmost, so fills A, B are
      // written as B, A.
      for (auto paint = look.fills->rbegin(); paint != look.fills->rend(); ++paint) {
        if (!usable_fill(*paint)) continue;
        if (const auto* gradient = std::get_if<Paint::Gradient>(&paint->kind)) {
          const domain::Gradient& g = gradient->gradient;
          const bool default_place = g.center == base::Vec2{0.5F, 0.5F} && g.size == base::Vec2{1.0F, 1.0F} &&
                                     g.rotation == 0.0F;
          // paint_css passes on only the rotation of a linear gradient, and everything but the
          // rotation of a radial one. A linear gradient therefore warns on any change of place, a
          // radial one only when turned.
          if ((g.kind == domain::GradientKind::Linear && !default_place) ||
              (g.kind == domain::GradientKind::Radial && g.rotation != 0.0F)) {
            add_warning(writer, node, "gradient placement/rotation approximated by CSS");
          }
        }
        FLORN_TRY(std::string layer, paint_css(writer, *paint));
        layers.push_back(std::move(layer));
      }
      if (!layers.empty()) rule += fmt::format("  background: {};\n", fmt::join(layers, ", "));
    }
  }

  // Collects rings for lower strokes first and effect shadows after them. The first box-shadow in
  // a list is drawn on top, so the strokes stay above the effects.
  std::vector<std::string> shadows;
  if (look.strokes != nullptr) {
    // Strokes that show nothing are dropped before the topmost is chosen; otherwise an invisible
    // one on top would use up the single outline.
    std::vector<const domain::Stroke*> visible;
    for (const domain::Stroke& stroke : *look.strokes) {
      if (std::any_of(stroke.paints.begin(), stroke.paints.end(), can_show)) visible.push_back(&stroke);
    }
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
      const domain::Stroke& stroke = **it;
      const auto color = single_enabled_solid(stroke.paints);
      if (!color) {
        add_warning(writer, node, "non-solid border paint needs vector rendering");
        continue;
      }
      // An element has one outline, so the topmost visible stroke takes it and the strokes below
      // become spread-only box shadows.
      if (it == visible.rbegin()) {
        // The offset is the distance from the box edge out to the outline's inner edge. A width of
        // 4 gives -4 for an inside stroke, -2 for a centred one and 0 for an outside one.
        float offset = 0.0F;
        if (stroke.alignment == domain::StrokeAlignment::Inside) offset = -stroke.width;
        if (stroke.alignment == domain::StrokeAlignment::Center) offset = -stroke.width / 2.0F;
        rule += fmt::format("  outline: {} {} {};\n  outline-offset: {};\n", css_length(stroke.width),
                            stroke.dashes.empty() ? "solid" : "dashed", css_color(*color), css_length(offset));
        // The warning is left out only for a stroke with butt caps, miter joins at limit 4 and no
        // dashes or dash offset, as an outline has no setting for these.
        if (stroke.cap != domain::StrokeCap::Butt || stroke.join != domain::StrokeJoin::Miter ||
            stroke.miter_limit != 4.0F || !stroke.dashes.empty() || stroke.dash_offset != 0.0F) {
          add_warning(writer, node, "border dash lengths/caps/joins approximated by CSS outline");
        }
        continue;
      }
      const std::string shade = css_color(*color);
      switch (stroke.alignment) {
        case domain::StrokeAlignment::Inside:
          shadows.push_back(fmt::format("inset 0 0 0 {} {}", css_length(stroke.width), shade));
          break;
        case domain::StrokeAlignment::Outside:
          shadows.push_back(fmt::format("0 0 0 {} {}", css_length(stroke.width), shade));
          break;
        case domain::StrokeAlignment::Center:
          // A centred ring is split at the box edge: a width of 6 gives 3 inside and 3 outside.
          shadows.push_back(fmt::format("inset 0 0 0 {} {}", css_length(stroke.width / 2.0F), shade));
          shadows.push_back(fmt::format("0 0 0 {} {}", css_length(stroke.width / 2.0F), shade));
          break;
      }
      if (!stroke.dashes.empty()) add_warning(writer, node, "lower dashed border rendered solid by CSS box-shadow");
    }
  }

  // A box-shadow follows the element's rectangle and not the outline drawn by the SVG inside it.
  if (node.data.get_if<domain::Path>() != nullptr &&
      std::any_of(node.effects.begin(), node.effects.end(), [](const domain::Effect& effect) {
        return effect.enabled() && (std::holds_alternative<domain::Effect::DropShadow>(effect.kind) ||
                                    std::holds_alternative<domain::Effect::InnerShadow>(effect.kind));
      })) {
    add_warning(writer, node, "path shadows approximate the SVG box silhouette");
  }
  // Gathered and joined at the end, because a second filter declaration in the rule would replace
  // the first.
  std::vector<std::string> blurs;
  // Runs from the last effect to the first, so that the topmost shadow comes first in the CSS
  // list.
  for (auto it = node.effects.rbegin(); it != node.effects.rend(); ++it) {
    if (!it->enabled()) continue;
    // The canvas blurs a shadow with a Gaussian whose deviation is the
    // effect's blur; CSS's shadow blur radius is twice the deviation. A
    // filter's blur() takes the deviation itself.
    auto shadow = [&](std::string_view inset, const auto& s) {
      shadows.push_back(fmt::format("{}{} {} {} {} {}", inset, css_length(s.offset.x), css_length(s.offset.y),
                                    css_length(2.0F * s.blur), css_length(s.spread), css_color(s.color)));
    };
    if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&it->kind)) shadow("", *drop);
    if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&it->kind)) shadow("inset ", *inner);
    if (const auto* blur = std::get_if<domain::Effect::LayerBlur>(&it->kind)) {
      blurs.push_back(fmt::format("blur({})", css_length(blur->radius)));
    }
    if (const auto* backdrop = std::get_if<domain::Effect::BackgroundBlur>(&it->kind)) {
      rule += fmt::format("  backdrop-filter: blur({});\n", css_length(backdrop->radius));
    }
  }
  // Stroke rings and effect shadows must share one declaration, since a later box-shadow would
  // override the earlier one.
  if (!shadows.empty()) rule += fmt::format("  box-shadow: {};\n", fmt::join(shadows, ", "));
  if (!blurs.empty()) rule += fmt::format("  filter: {};\n", fmt::join(blurs, " "));
  return {};
}

}  // namespace florn::application::html::internal
