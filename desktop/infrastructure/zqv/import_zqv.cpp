/*
 * Turns the text of one document into a domain document with warnings, or into the first refusal
 * met. The text is read into a `ZqvDocument` and its version checked, then a single `Mapper`
 * carries the variables, the theme, the warnings and the growing document through the later
 * passes. The passes depend on their order: objects are registered first, variables and themes
 * follow, and nodes are mapped after that. The finished page is then inserted and the whole
 * document validated before anything is returned.
 */
#include "infrastructure/zqv/import_zqv.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/zqv/document.hpp"
#include "infrastructure/zqv/mapper.hpp"

namespace florn::infrastructure::zqv {

namespace {

using application::zqv::ZqvImport;
using application::zqv::ZqvRefusal;

std::unexpected<ZqvRefusal> refuse(std::string message) { return std::unexpected(ZqvRefusal{std::move(message)}); }

// One version piece: an unsigned 32-bit decimal, one leading "+" allowed.
std::optional<std::uint32_t> version_piece(std::string_view piece) {
  // `std::from_chars` accepts no plus sign itself, so "+2" gives 2 while "++2" is still rejected.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint32_t out = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
  // The piece must be used up to its end: "2x" stops at the x, and 4294967296 reports a range
  // error.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return out;
}

std::string problems_text(const std::vector<domain::ValidationProblem>& problems) {
  std::string out = "[";
  for (std::size_t index = 0; index < problems.size(); ++index) {
    if (index > 0) out += ", ";
    out += fmt::format("DocumentValidationError {{ location: {}, problem: {} }}",
                       base::quoted_debug(problems[index].path), base::quoted_debug(problems[index].message));
  }
  return out + "]";
}

}  // namespace

base::Result<ZqvImport, ZqvRefusal> import_zqv(std::string_view text, application::zqv::ZqvAssets& assets) {
  auto read = read_document(text);
  if (!read) return refuse(fmt::format("JSON: {}", read.error().message()));
  ZqvDocument& source = *read;

  std::vector<std::uint32_t> numbers;
  for (std::size_t start = 0;;) {
    const std::size_t dot = source.version.find('.', start);
    // On the last piece `dot` is npos and `substr` clamps the huge count. A trailing dot, as in
    // "2.", leaves an empty piece and is refused.
    const auto piece = version_piece(std::string_view(source.version).substr(start, dot - start));
    if (!piece) return refuse(fmt::format("version {}", base::quoted_debug(source.version)));
    numbers.push_back(*piece);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Two-part versions starting with 0, 1 or 2 pass; those other than 2.21 get the warning below.
  if (numbers.size() != 2 || numbers[0] > 2) {
    return refuse(fmt::format("unsupported version {} (supported 2.21)", source.version));
  }

  ThemeSelection theme;
  for (const auto& [axis, values] : source.themes) {
    // The first value listed for an axis becomes its starting selection; an axis with no values
    // gets no entry.
    if (!values.empty()) theme.emplace(axis, values.front());
  }
  Mapper mapper(domain::Document::untitled(), assets);
  for (auto& [name, variable] : source.variables) mapper.variables.emplace(name, std::move(variable));
  mapper.theme = theme;

  if (numbers[0] != 2 || numbers[1] != 21) {
    mapper.warn("version", fmt::format("version {} is read using the 2.21 schema", source.version));
  }
  for (const auto& [name, value] : source.other) mapper.warn(name, "document property is not imported");

  // One set serves every top-level tree, so ids are compared across the whole document.
  std::set<std::string, std::less<>> seen;
  for (const Object& object : source.children) {
    if (auto done = mapper.register_components(object, seen, 0); !done) return refuse(std::move(done).error());
  }
  if (auto done = mapper.map_variables_and_themes(source.themes); !done) return refuse(std::move(done).error());

  domain::Scene page =
      domain::Scene::new_with_root("Imported Tovrek", domain::SceneCamera{domain::SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}});
  const domain::NodeId root = page.root();
  for (const Object& object : source.children) {
    const ThemeSelection selection = mapper.theme;
    auto mapped = mapper.map_node(object, page, root, selection, false, false, 0);
    if (!mapped) return refuse(std::move(mapped).error());
  }
  // Mapping an instance can add component scenes to the document while the page is still being
  // built, so the page goes in last, at index 0 ahead of them.
  if (auto inserted = mapper.document.insert_scene(0, std::move(page)); !inserted) {
    return refuse(inserted.error().message());
  }
  if (auto problems = mapper.document.validation_problems(); !problems.empty()) {
    return refuse(fmt::format("domain validation: {}", problems_text(problems)));
  }
  return ZqvImport{std::move(mapper.document), std::move(mapper.warnings)};
}

}  // namespace florn::infrastructure::zqv
