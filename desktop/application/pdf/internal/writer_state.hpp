#pragma once
// WriterState: everything one PDF export shares while it draws — the object
// writer, the fonts and resources of the whole file, the rasterised effects,
// the resources port, object numbering, raster mode and the page's backdrop
// target — and the small writers every drawing step uses: resource
// registration, graphics states and the calibrated RGB colour space.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/pdf/internal/object_writer.hpp"
#include "application/pdf/internal/pdf_syntax.hpp"
#include "application/pdf/pdf_export.hpp"
#include "base/math/affine2.hpp"
#include "domain/paint/blend_mode.hpp"

namespace florn::application::pdf::internal {

struct Resource {
  std::string name;  // "R" and the object number
  std::int32_t number = 0;
  std::string_view category;  // "ExtGState", "XObject", "Shading" or "Pattern"
};

// A font face used by text, in order of first use; its resource name is "F"
// and its index. Glyphs map (glyph id, cluster text) to the code shown.
struct UsedFont {
  std::shared_ptr<const PdfFont> font;
  std::uint16_t weight = 400;
  std::map<std::pair<std::uint16_t, std::string>, std::uint16_t> glyphs;
  std::int32_t number = 0;  // the Type0 font
};

struct WriterState {
  explicit WriterState(PdfResources& resources) : port(resources) {}

  // The next object number. Past the 32-bit range the state is marked
  // exhausted and the export refuses at its end.
  std::int32_t reserve();

  ObjectWriter writer;
  std::vector<UsedFont> fonts;
  std::vector<Resource> resources;
  std::vector<RasterisedEffect> rasterised_effects;
  PdfResources& port;
  std::int32_t next_object = 3;
  bool raster_mode = false;
  std::optional<PdfTarget> backdrop_target;
  // From the walk's base space to the default space of the stream being
  // written (the page before its flip, or a form): where patterns are laid.
  base::Affine2 base_to_default;
  bool exhausted = false;
};

// Reserves a number and lists it under `category`; answers the entry.
Resource register_resource(WriterState& state, std::string_view category);

// "/CalRGB << ... >>" as one array element: linear-light sRGB primaries.
void write_calrgb(PdfSyntax& out);

// The "ColorSpace" entry of a shading.
void write_shading_colour_space(PdfSyntax& out, bool device_rgb);

// A new ExtGState with `alpha` for filling and stroking and the blend mode's
// PDF name; appends "/Rn gs\n" to `content`.
void write_ext_gstate(WriterState& state, PdfSyntax& content, domain::BlendMode mode, float alpha);

// The PDF name of a blend mode; the two PDF lacks are "Normal".
std::string_view pdf_blend_name(domain::BlendMode mode);

// A "Resources" value: with `fonts`, "Font" first; then a dictionary per
// category in `categories` listing every registered entry of it except
// `except` (0: none).
void write_resource_dict(const WriterState& state, PdfSyntax& out, bool fonts,
                         std::initializer_list<std::string_view> categories,
                         std::int32_t except = 0);

}  // namespace florn::application::pdf::internal
