#pragma once
// Static HTML/CSS export of one 2D frame: `export_html` writes "index.html",
// "styles.css" and the "assets/" images the page needs, in memory, with the
// approximations it made as warnings; `required_assets` says which image
// assets the caller must load first; `validate_folder_path` checks a
// destination folder name. Pure; runs on the export worker.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "application/html/html_error.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/measure.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"

namespace florn::application::html {

using LoadedAssets = std::map<domain::AssetId, std::vector<std::uint8_t>>;

struct HtmlExport {
  std::vector<std::string> warnings;  // in the order raised
  std::map<std::string, std::vector<std::uint8_t>> files;  // relative path to bytes
  float frame_width = 0.0F;
  float frame_height = 0.0F;
};

[[nodiscard]] base::Result<HtmlExport, HtmlError> export_html(const domain::Document& document,
                                                              const domain::NodeId& frame,
                                                              domain::layout::Measure& measure,
                                                              const LoadedAssets& assets);

[[nodiscard]] base::Result<std::set<domain::AssetId>, HtmlError> required_assets(const domain::Document& document,
                                                                                 const domain::NodeId& frame);

// A relative folder path of 1 to 4096 bytes whose components are not empty,
// "." or "..", do not end in a space or ".", and hold no control character
// nor any of \ < > : " | ? *.
[[nodiscard]] base::Result<void, HtmlError> validate_folder_path(std::string_view path);

}  // namespace florn::application::html
