#pragma once
// The outside-tool import ports: `ZqvImporter` turns a Tovrek document's
// JSON text into a new document with located warnings; `ZqvAssets` is what
// the importer needs of the editor while it runs (images, fonts, icons,
// text measurement).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/zqv/zqv_refusal.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/path.hpp"
#include "domain/layout/size.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::application::zqv {

// One note about an import: where it applies ("version", "text#t1/fill",
// "variables/bg", ...) and what was approximated or left out.
struct ZqvWarning {
  std::string path;
  std::string message;

  bool operator==(const ZqvWarning&) const = default;
};

// The imported document with the import's warnings, in the order raised.
struct ZqvImport {
  domain::Document document;
  std::vector<ZqvWarning> warnings;
};

class ZqvAssets {
 public:
  virtual ~ZqvAssets() = default;

  // The encoded bytes of the image a fill names by a url relative to the
  // imported document, or the refusal's text.
  [[nodiscard]] virtual base::Result<std::vector<std::uint8_t>, std::string> image(std::string_view url) = 0;
  // Whether a face of that family is installed (ASCII letters folded).
  [[nodiscard]] virtual bool font_available(std::string_view family) = 0;
  // The icon of the built-in "lucide" set, its subpaths on the 24 by 24
  // grid with the icon's stroke, or nothing for an unknown name.
  [[nodiscard]] virtual std::optional<domain::Path> lucide_icon(std::string_view name) = 0;
  // The laid-out size of `text`, wrapped at `width` when `wrap` is set; or
  // nothing when the provider cannot measure.
  [[nodiscard]] virtual std::optional<domain::layout::Size> measure_text(const domain::Text& text, bool wrap,
                                                                         float width) = 0;
};

class ZqvImporter {
 public:
  virtual ~ZqvImporter() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  [[nodiscard]] virtual base::Result<ZqvImport, ZqvRefusal> import(std::string_view text,
                                                                   ZqvAssets& assets) const = 0;
};

}  // namespace florn::application::zqv
