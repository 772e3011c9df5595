/*
 * Turns one source file below a project root into a document plus the workspace holding its
 * images. `run_zqv_import` reads and checks the bytes, makes the workspace, and hands the importer
 * a `ZqvImportAssets`, through which it can ask for images, fonts, icons and text sizes. Images
 * that are read add to one running total per import and go into that same workspace. The result is
 * then renamed after its file and annotated with the import's warnings; failures come back as
 * text.
 */
#include "editor/workers/zqv_import.hpp"

#include <limits>
#include <utility>

#include "base/text/format.hpp"
#include "domain/paint/rgba.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "protocol/json/control_lists.hpp"
#include "protocol/json/import_annotation.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/passes/text/shaper.hpp"
#include "text/fonts/font_database.hpp"
#include "text/layout/text_buffer.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kSourceUnavailable = "Tovrek source is not approved or unavailable";
constexpr std::string_view kImageUnavailable = "image source is not approved or unavailable";

// `path` split at every "/" and "\", empty pieces kept.
std::vector<std::string> split_segments(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is emitted too: "a//b" gives "a", "" and
  // "b", and an empty path gives one empty piece.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    segments.emplace_back(path.substr(start, i - start));
    start = i + 1;
  }
  return segments;
}

// Decodes each multi-byte sequence to its code point, since the bit patterns alone would let
// malformed text through. E2 82 AC starts as 2, becomes 0x82 and then 0x20AC, which is above
// 0x800, the least value for three bytes.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if ((byte & 0xE0) == 0xC0) {
      length = 2;
      value = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
      value = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
      value = byte & 0x07;
    } else {
      return false;
    }
    // Tested before the continuation bytes are touched, so a sequence cut off by the end is
    // refused rather than read beyond the view.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses overlong forms, surrogates and values past the Unicode range: C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The document with another name; everything else as it was.
domain::Document renamed(const domain::Document& document, std::string name) {
  return domain::Document(document.id(), document.schema_version(), std::move(name), document.scenes(),
                          document.styles(), document.pixel_grid(), document.snap_to_pixel(), document.themes(),
                          document.active_theme_name(), document.libraries());
}

}  // namespace

// ------------------------------------------------------------- the provider

ZqvImportAssets::ZqvImportAssets(std::shared_ptr<const application::assets::AssetImportSource> source,
                                 application::documents::ProjectRootId root, std::vector<std::string> folder,
                                 std::shared_ptr<const application::assets::AssetWorkspace> workspace,
                                 ZqvImportLimits limits)
    : source_(std::move(source)),
      root_(root),
      folder_(std::move(folder)),
      workspace_(std::move(workspace)),
      limits_(limits) {}

ZqvImportAssets::~ZqvImportAssets() = default;

std::string zqv_image_budget_refusal(std::uint64_t budget) {
  return fmt::format("imported images exceed the {} MiB limit", budget / 1048576);
}

base::Result<std::string, std::string> resolve_zqv_image_url(const std::vector<std::string>& folder,
                                                             std::string_view url) {
  // The colon test keeps out both schemes such as "https:" and drive letters; it also refuses a
  // relative name that contains a colon.
  if (url.starts_with('/') || url.starts_with('\\') || url.find(':') != std::string_view::npos ||
      url.find('\0') != std::string_view::npos) {
    return std::unexpected(std::string("image URL must be relative to the .zqv file"));
  }
  // From the folder "a", "b" the url "../img/x.png" drops "b" and gives "a/img/x.png". The result
  // may be empty, which stands for the root itself, so a caller has to handle that case.
  std::vector<std::string> resolved = folder;
  for (std::string& segment : split_segments(url)) {
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // Tested at each "..", so a url cannot climb out and come back: from the folder "a",
      // "../../a/x.png" is refused at the second one.
      if (resolved.empty()) return std::unexpected(std::string("image URL leaves the approved root"));
      resolved.pop_back();
      continue;
    }
    resolved.push_back(std::move(segment));
  }
  return fmt::format("{}", fmt::join(resolved, "/"));
}

base::Result<std::vector<std::uint8_t>, std::string> ZqvImportAssets::image(std::string_view url) {
  auto resolved = resolve_zqv_image_url(folder_, url);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  // A url that names the source's own folder (or the root) names no file.
  if (resolved->empty()) return std::unexpected(std::string(kImageUnavailable));
  // The import source opens only regular files below the root, so a url
  // naming a folder, a device or a FIFO is refused here, never read.
  auto bytes = source_->read_bounded(root_, *resolved, limits_.read);
  if (!bytes) return std::unexpected(std::string(kImageUnavailable));
  const std::uint64_t size = bytes->size();
  // The sum stops at the largest value instead of wrapping, as a wrapped total would slip under
  // the limit. The size is added before the check, so once the budget is passed later images are
  // refused too. A total equal to the limit is accepted, and an image asked for twice counts
  // twice.
  imported_bytes_ = size > std::numeric_limits<std::uint64_t>::max() - imported_bytes_
                        ? std::numeric_limits<std::uint64_t>::max()
                        : imported_bytes_ + size;
  if (imported_bytes_ > limits_.images) return std::unexpected(zqv_image_budget_refusal(limits_.images));
  auto stored = workspace_->insert(*bytes);
  if (!stored) return std::unexpected(stored.error().message());
  return std::move(*bytes);
}

bool ZqvImportAssets::font_available(std::string_view family) {
  // Fetched at the first question and kept, so an import that asks for no font does not pay for
  // it.
  if (!fonts_) fonts_ = text::shaper::font_system();
  for (const auto& face : fonts_->database().faces()) {
    for (const std::string& name : face.families) {
      if (florn::text::same_family(name, family)) return true;
    }
  }
  return false;
}

std::optional<domain::Path> ZqvImportAssets::lucide_icon(std::string_view name) {
  const auto markup = icons::markup(name);
  if (!markup) return std::nullopt;
  std::vector<domain::Subpath> subpaths = icons::subpaths_from_svg(*markup);
  if (subpaths.empty()) return std::nullopt;
  return icons::Icon{std::move(subpaths)}.path(24.0F, domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F});
}

std::optional<domain::layout::Size> ZqvImportAssets::measure_text(const domain::Text& text, bool wrap, float width) {
  // `width` counts only when `wrap` is set; otherwise the text is measured without a bound.
  const auto [w, h] = text::measure::measured_within(text, wrap ? std::optional<float>(width) : std::nullopt);
  return domain::layout::Size{w, h};
}

// --------------------------------------------------------------- the import

std::expected<ZqvImported, std::string> run_zqv_import(const ZqvImportRequest& request) {
  if (!request.import_source || !request.workspaces || !request.importer) {
    return std::unexpected(std::string("the import asset services are unavailable"));
  }
  auto bytes =
      request.import_source->read_bounded(request.source.root, request.source.relative, request.limits.read);
  if (!bytes) return std::unexpected(std::string(kSourceUnavailable));
  const std::string text(bytes->begin(), bytes->end());
  if (!valid_utf8(text)) return std::unexpected(std::string("Tovrek source is not UTF-8"));

  // Made only after the source was read and found to be UTF-8, so a source refused for either
  // reason creates no workspace.
  auto workspace = request.workspaces->create_workspace();
  if (!workspace) return std::unexpected(workspace.error().message());

  std::vector<std::string> folder = split_segments(request.source.relative);
  // "designs/home.zqv" splits into the folder "designs", from which image urls resolve, and
  // "home.zqv", copied out before the folder is trimmed and moved away.
  const std::string file_name = folder.empty() ? std::string() : folder.back();
  if (!folder.empty()) folder.pop_back();
  // A ".." in an image url pops one segment, so an empty or "." piece left here would absorb a
  // step meant for a real folder.
  std::erase_if(folder, [](const std::string& segment) { return segment.empty() || segment == "."; });

  ZqvImportAssets assets(request.import_source, request.source.root, std::move(folder), *workspace, request.limits);
  auto imported = request.importer->import(text, assets);
  // The refusal's text carries its "Tovrek import refused: " prefix.
  if (!imported) return std::unexpected(imported.error().message());

  std::string name = file_name;
  if (name.ends_with(".zqv")) name.resize(name.size() - 4);
  domain::Document document = renamed(imported->document, std::move(name));

  // The import's notes stay with the document, on its first scene's root.
  std::vector<protocol::Diagnostic> notes;
  notes.reserve(imported->warnings.size());
  // Copied rather than moved, because the warnings themselves are still returned to the caller at
  // the end.
  for (const auto& warning : imported->warnings) notes.push_back(protocol::Diagnostic{warning.path, warning.message});
  // The note is set in the scene's stored form and the scene read back from
  // it: an imported scene that does not read back fails the import.
  auto noted = protocol::annotate_import(document, "Tovrek document notes: " + protocol::problem_list_to_json(notes));
  if (!noted) return std::unexpected(noted.error().message());
  return ZqvImported{std::move(document), std::move(*workspace), std::move(imported->warnings)};
}

}  // namespace florn::renderer::window
