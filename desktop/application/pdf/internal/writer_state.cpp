/*
 * Hands out object numbers and writes the small objects and entries that drawing steps share. A
 * resource gets its number first, is listed under its category, and has its body written under
 * that number; the number also forms its name, so R10 is object 10. Resource dictionaries are
 * built from that list as it stands at the call, so they have to come after the drawing that fills
 * it.
 */
#include "application/pdf/internal/writer_state.hpp"

#include <limits>
#include <utility>

#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

std::int32_t WriterState::reserve() {
  // At the limit the counter stays put and the same number is handed out again, since incrementing
  // it would overflow a signed integer.
  if (next_object == std::numeric_limits<std::int32_t>::max()) {
    exhausted = true;
    return next_object;
  }
  return next_object++;
}

Resource register_resource(WriterState& state, std::string_view category) {
  const std::int32_t number = state.reserve();
  // The category is kept as a view, so its text must outlive the state; string literals do.
  state.resources.push_back({fmt::format("R{}", number), number, category});
  return state.resources.back();
}

void write_calrgb(PdfSyntax& out) {
  out.name("CalRGB").open_dict();
  out.key("WhitePoint").numbers({0.9505F, 1.0F, 1.089F});
  out.key("Gamma").numbers({1.0F, 1.0F, 1.0F});
  // Three XYZ triples, for red, green and blue in turn. With a gamma of 1 the colour components
  // are read as linear light.
  out.key("Matrix").numbers(
      {0.4124F, 0.2126F, 0.0193F, 0.3576F, 0.7152F, 0.1192F, 0.1805F, 0.0722F, 0.9505F});
  out.close_dict();
}

void write_shading_colour_space(PdfSyntax& out, bool device_rgb) {
  out.key("ColorSpace");
  if (device_rgb) {
    out.name("DeviceRGB");
    return;
  }
  out.open_array();
  write_calrgb(out);
  out.close_array();
}

std::string_view pdf_blend_name(domain::BlendMode mode) {
  using domain::BlendMode;
  switch (mode) {
    case BlendMode::Normal: return "Normal";
    case BlendMode::Darken: return "Darken";
    case BlendMode::Multiply: return "Multiply";
    case BlendMode::LinearBurn: return "Normal";
    case BlendMode::ColorBurn: return "ColorBurn";
    case BlendMode::Light: return "Lighten";
    case BlendMode::Screen: return "Screen";
    case BlendMode::LinearDodge: return "Normal";
    case BlendMode::ColorDodge: return "ColorDodge";
    case BlendMode::Overlay: return "Overlay";
    case BlendMode::SoftLight: return "SoftLight";
    case BlendMode::HardLight: return "HardLight";
    case BlendMode::Difference: return "Difference";
    case BlendMode::Exclusion: return "Exclusion";
    case BlendMode::Hue: return "Hue";
    case BlendMode::Saturation: return "Saturation";
    case BlendMode::Color: return "Color";
    case BlendMode::Luminosity: return "Luminosity";
  }
  std::unreachable();
}

void write_ext_gstate(WriterState& state, PdfSyntax& content, domain::BlendMode mode, float alpha) {
  // Equal settings are not shared: each call adds an object of its own.
  const Resource resource = register_resource(state, "ExtGState");
  PdfSyntax body;
  body.open_dict();
  body.key("Type").name("ExtGState");
  body.key("ca").number(alpha);
  body.key("CA").number(alpha);
  body.key("BM").name(pdf_blend_name(mode));
  body.close_dict();
  state.writer.write_object(resource.number, body);
  content.raw(fmt::format("/{} gs\n", resource.name));
}

void write_resource_dict(const WriterState& state, PdfSyntax& out, bool fonts,
                         std::initializer_list<std::string_view> categories, std::int32_t except) {
  out.open_dict();
  if (fonts) {
    out.key("Font").open_dict();
    for (std::size_t i = 0; i < state.fonts.size(); ++i) {
      out.key(fmt::format("F{}", i)).ref(state.fonts[i].number);
    }
    out.close_dict();
  }
  for (std::string_view category : categories) {
    out.key(category).open_dict();
    for (const Resource& resource : state.resources) {
      // An `except` of 0 excludes nothing, because numbering starts at 3 by default.
      if (resource.category != category || resource.number == except) continue;
      out.key(resource.name).ref(resource.number);
    }
    out.close_dict();
  }
  out.close_dict();
}

}  // namespace florn::application::pdf::internal
