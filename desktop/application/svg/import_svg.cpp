#include "application/svg/import_svg.hpp"

#include <utility>

#include "application/svg/internal/element_walk.hpp"
#include "application/svg/internal/import_context.hpp"
#include "application/svg/internal/svg_document.hpp"

namespace florn::application::svg {

base::Result<ImportedSvg, SvgError> import_svg(std::span<const std::uint8_t> bytes) {
  FLORN_TRY(const internal::SvgDocument document, internal::read_svg_document(bytes));
  internal::SvgImportContext context{document, {}, {}, 0};
  // Most elements make one node; growing the list would move every node.
  context.nodes.reserve(document.elements.size());
  FLORN_TRY_VOID(internal::import_element(context, 0, std::nullopt, internal::InheritedStyle{}, false,
                                          base::Affine2::identity()));
  // A root `svg` always makes a node: it is a group, never skipped.
  context.nodes.front().import_warnings = std::move(context.ignored);
  return ImportedSvg{std::move(context.nodes)};
}

}  // namespace florn::application::svg
