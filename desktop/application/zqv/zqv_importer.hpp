#pragma once
// The outside-tool import ports: `ZqvImporter` turns a Tovrek document's
// JSON bytes into a new document; `ZqvAssets` is what the importer needs of
// the editor while it runs (images, fonts, icons, text measurement).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/zqv/zqv_refusal.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/size.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/text.hpp"

namespace florn::application::zqv {

// The imported document with the import's warnings, in the order raised.
struct ZqvImport {
  domain::Document document;
  std::vector<std::string> warnings;
};

class ZqvAssets {
 public:
  virtual ~ZqvAssets() = default;

  // Reads the referenced image inside the approved root and puts it into
  // the document's asset workspace; a refusal is its message text ("image
  // URL leaves the approved root", say).
  [[nodiscard]] virtual base::Result<domain::AssetId, std::string> image(std::string_view reference) = 0;
  [[nodiscard]] virtual bool font_available(std::string_view family) = 0;
  // The icon's vector markup, or nothing for an unknown name.
  [[nodiscard]] virtual std::optional<std::string> lucide_icon(std::string_view name) = 0;
  // The size of `text` set in `style`, wrapped at `max_width` when given.
  [[nodiscard]] virtual domain::layout::Size measure_text(std::string_view text, const domain::TextStyle& style,
                                                          std::optional<float> max_width) = 0;
};

class ZqvImporter {
 public:
  virtual ~ZqvImporter() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  [[nodiscard]] virtual base::Result<ZqvImport, ZqvRefusal> import(std::span<const std::uint8_t> json,
                                                                   ZqvAssets& assets) const = 0;
};

}  // namespace florn::application::zqv
