#pragma once
// The images a clean export draws, and what the clean renderer refuses:
// `clean_export_dependencies` walks the target's subtree and, through
// scene instances (at most two levels down), the scenes they draw; hidden
// and transparent subtrees and notes are skipped. `export_dependencies`
// adds the PDF rule: a PDF names one node.

#include <set>
#include <string>
#include <expected>

#include "application/exports/export_locator.hpp"
#include "domain/document/document.hpp"
#include "protocol/codec/file_request.hpp"

namespace florn::renderer::window {

// Ascending asset ids, or the first refusal in walk order.
[[nodiscard]] std::expected<std::set<domain::AssetId>, std::string> clean_export_dependencies(
    const domain::Document& document, const protocol::PngExportTarget& target);

[[nodiscard]] std::expected<std::set<domain::AssetId>, std::string> export_dependencies(
    const protocol::PngExportTarget& target, const application::exports::ExportLocator& locator,
    const domain::Document& document);

}  // namespace florn::renderer::window
