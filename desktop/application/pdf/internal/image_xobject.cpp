/*
 * Splits RGBA pixels into a colour stream and an alpha stream, writes both as image objects and
 * paints the colour one, which refers to the other as its mask.
 */
#include "application/pdf/internal/image_xobject.hpp"

#include <string>

#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

void write_image_xobject(WriterState& state, PdfSyntax& content, const images::DecodedImage& image,
                         float x, float y, float width, float height) {
  const Resource colour = register_resource(state, "XObject");
  // Reserved straight after the colour image, so that the mask's number follows it, although the
  // mask is written first.
  const std::int32_t mask = state.reserve();

  const auto pixels = image.rgba();
  const std::size_t count = pixels.size() / 4;
  std::string rgb(count * 3, '\0');
  std::string alpha(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    rgb[i * 3] = static_cast<char>(pixels[i * 4]);
    rgb[i * 3 + 1] = static_cast<char>(pixels[i * 4 + 1]);
    rgb[i * 3 + 2] = static_cast<char>(pixels[i * 4 + 2]);
    alpha[i] = static_cast<char>(pixels[i * 4 + 3]);
  }
  auto head = [&](PdfSyntax& d) {
    d.key("Type").name("XObject").key("Subtype").name("Image");
    d.key("Width").integer(image.width()).key("Height").integer(image.height());
    d.key("BitsPerComponent").integer(8);
  };
  PdfSyntax mask_dict;
  head(mask_dict);
  mask_dict.key("ColorSpace").name("DeviceGray");
  state.writer.write_stream(mask, mask_dict, alpha);

  PdfSyntax colour_dict;
  head(colour_dict);
  colour_dict.key("SMask").ref(mask).key("ColorSpace").name("DeviceRGB");
  state.writer.write_stream(colour.number, colour_dict, rgb);

  // PDF puts the first pixel row at the top of the unit square, y = 1. The negative height sends y
  // = 1 to `y` and y = 0 to `y + height`, so the picture is upright in a space whose y axis points
  // down.
  content.raw("q\n").op({width, 0, 0, -height, x, y + height}, "cm");
  content.raw(fmt::format("/{} Do\nQ\n", colour.name));
}

}  // namespace florn::application::pdf::internal
