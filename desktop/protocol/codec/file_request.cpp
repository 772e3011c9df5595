/*
 * Translates import and export requests between typed structs and lines of text whose fields are
 * separated by US. The decoders pull fields from a FieldIter strictly left to right, so the order
 * of the next() calls is the line's layout, and the encoders must write the same order. A field
 * that is missing or breaks a rule makes the decoder return nullopt for the whole request.
 * Encoders write the verb, while decoders other than decode_image_import take only the text after
 * it. Nothing is kept between calls, and no file is opened here.
 */
#include "protocol/codec/file_request.hpp"

#include <utility>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "application/html/folder_path.hpp"
#include "base/text/float_text.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// Inclusive limit for both width and height: 8192 passes, 8193 is refused.
constexpr std::uint32_t kMaxExportEdge = 8192;
// Exclusive bound: settings 0 to 7 are accepted.
constexpr std::uint64_t kExportSettings = 8;

// The export path rules: a locator for an accepted path, else nothing.
std::optional<application::exports::ExportLocator> export_target(RootId root, std::string path) {
  // The check must come before the move below, which empties `path`.
  if (!application::exports::validate_export_path(path)) return std::nullopt;
  return application::exports::ExportLocator{root, std::move(path)};
}

// Joins the four background fields with three separators and none at either end, so the caller
// supplies the US before and after. A transparent background becomes its word followed by three
// separators.
std::string background_fields(const ExportBackground& background) {
  const auto parts = encode_export_background(background);
  return fmt::format("{}{}{}{}{}{}{}", parts[0], US, parts[1], US, parts[2], US, parts[3]);
}

}  // namespace

std::optional<ImageImport> decode_image_import(std::string_view line) {
  FieldIter fields = split_fields(line, US);
  // This decoder checks the verb itself, so an "importsvg" line has to have its verb swapped
  // before it gets here.
  if (fields.next() != "importpng") return std::nullopt;
  const auto root = fields.next().and_then(RootId::from_str);
  const auto path = fields.next();
  const auto parent_text = fields.next();
  const auto index = fields.next().and_then(parse_u64);
  const auto x = fields.next().and_then(parse_coordinate);
  const auto y = fields.next().and_then(parse_coordinate);
  // Missing fields and failed parses both arrive here as nullopt. An empty parent field is still
  // present, so it passes and is handled below.
  if (!root || !path || !parent_text || !index || !x || !y) return std::nullopt;
  ImageImport import{*root, unescape_field(*path), std::nullopt, *index, *x, *y, {}};
  if (import.path.empty()) return std::nullopt;
  // An empty parent means none was given; text that isn't a node id refuses the line instead of
  // being treated as no parent.
  if (!parent_text->empty()) {
    import.parent = parse_node_id(*parent_text);
    if (!import.parent) return std::nullopt;
  }
  // The name is last and not escaped, so it takes all the remaining fields: "two" and "parts" come
  // back as one name with the separator between them. A line that ends before the name is refused.
  auto name = join_remaining_fields(fields);
  // The limit counts characters, not bytes, so 256 two-byte letters (512 bytes) still fit.
  if (!name || base::count_chars(*name) > 256) return std::nullopt;
  import.name = name->empty() ? "Image" : std::move(*name);
  return import;
}

// The name must stay the last field, because it is written without escaping and may contain US
// itself.
std::string encode_image_import(const ImageImport& import) {
  return fmt::format("importpng{}{}{}{}{}{}{}{}{}{}{}{}{}{}", US, import.root, US, escape_field(import.path), US,
                     import.parent ? import.parent->to_string() : "", US, import.index, US,
                     base::display_f32(import.x), US, base::display_f32(import.y), US, import.name);
}

std::optional<ZqvImport> decode_zqv_import(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto discard = fields.next().and_then(parse_flag);
  const auto root = fields.next().and_then(RootId::from_str);
  const auto path = fields.next();
  // done() refuses surplus fields, even a single empty one after the path.
  if (!discard || !root || !path || !fields.done()) return std::nullopt;
  ZqvImport import{*discard, *root, unescape_field(*path)};
  // Checked on the unescaped text, so the component rules see the real separators and not their
  // escaped spelling.
  if (!is_valid_zqv_path(import.path)) return std::nullopt;
  return import;
}

std::string encode_zqv_import(const ZqvImport& import) {
  return fmt::format("importzqv{}{}{}{}{}{}", US, flag_text(import.discard), US, import.root, US,
                     escape_field(import.path));
}

std::optional<HtmlExport> decode_html_export(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto node = fields.next().and_then(parse_uuid);
  const auto root = fields.next().and_then(RootId::from_str);
  const auto path = fields.next();
  if (!node || !root || !path || !fields.done()) return std::nullopt;
  HtmlExport request{domain::NodeId::from_uuid(*node), *root, unescape_field(*path)};
  // Runs after unescaping, on the path that the request will carry; "../site" is refused.
  if (!application::html::folder_path_is_portable(request.path)) return std::nullopt;
  return request;
}

std::string encode_html_export(const HtmlExport& request) {
  return fmt::format("exporthtml{}{}{}{}{}{}", US, request.node, US, request.root, US, escape_field(request.path));
}

// Advances the caller's iterator by four fields for either kind, so the caller can go straight on
// to the root field. After a refusal for missing fields the iterator is not rewound.
std::optional<ExportBackground> decode_export_background(FieldIter& fields) {
  const auto kind = fields.next();
  const auto red = fields.next();
  const auto green = fields.next();
  const auto blue = fields.next();
  if (!kind || !red || !green || !blue) return std::nullopt;
  if (*kind == "transparent") {
    // Channels must be empty here, so a transparent background has just one spelling;
    // "transparent" with a red of "0" is refused.
    if (!red->empty() || !green->empty() || !blue->empty()) return std::nullopt;
    return ExportBackground{ExportBackground::Transparent{}};
  }
  if (*kind != "solid") return std::nullopt;
  // Channels run from 0 to 1: "0.5" is accepted, while "1.5" and an empty field are not.
  const auto r = parse_unit_interval(*red);
  const auto g = parse_unit_interval(*green);
  const auto b = parse_unit_interval(*blue);
  if (!r || !g || !b) return std::nullopt;
  return ExportBackground{ExportBackground::Solid{*r, *g, *b}};
}

std::array<std::string, 4> encode_export_background(const ExportBackground& background) {
  if (const auto* solid = std::get_if<ExportBackground::Solid>(&background.value)) {
    return {"solid", base::display_f32(solid->red), base::display_f32(solid->green), base::display_f32(solid->blue)};
  }
  // The three empty channels keep the field count at four, which the decoder relies on.
  return {"transparent", "", "", ""};
}

std::optional<PngExport> decode_png_export(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto word = fields.next();
  const auto scene = fields.next().and_then(parse_scene_id);
  const auto node_text = fields.next();
  if (!word || !scene || !node_text) return std::nullopt;
  PngExport request;
  // The word and the node field must agree: "scene" needs an empty node field and "node" a filled
  // one. Other combinations refuse the line.
  if (*word == "scene" && node_text->empty()) {
    request.target = PngExportTarget{PngExportTarget::Scene{*scene}};
  } else if (*word == "node" && !node_text->empty()) {
    const auto node = parse_node_id(*node_text);
    if (!node) return std::nullopt;
    request.target = PngExportTarget{PngExportTarget::Node{*scene, *node}};
  } else {
    return std::nullopt;
  }
  const auto width = fields.next().and_then(parse_u32);
  const auto height = fields.next().and_then(parse_u32);
  // Takes the optional itself, so a missing or unparsable edge fails in the same test as 0 or
  // 8193.
  const auto edge_ok = [](std::optional<std::uint32_t> edge) { return edge && *edge >= 1 && *edge <= kMaxExportEdge; };
  if (!edge_ok(width) || !edge_ok(height)) return std::nullopt;
  // Must be called between the height and the root, since it consumes the four background fields
  // from the shared iterator.
  auto background = decode_export_background(fields);
  const auto root = fields.next().and_then(RootId::from_str);
  const auto overwrite = fields.next().and_then(parse_flag);
  const auto path = fields.next();
  if (!background || !root || !overwrite || !path || !fields.done()) return std::nullopt;
  std::string unescaped = unescape_field(*path);
  // The match is case-sensitive, so "a.PNG" is refused.
  if (unescaped.size() < 4 || !unescaped.ends_with(".png")) return std::nullopt;
  auto destination = export_target(*root, std::move(unescaped));
  if (!destination) return std::nullopt;
  request.width = *width;
  request.height = *height;
  request.background = *background;
  request.overwrite = *overwrite;
  request.destination = std::move(*destination);
  return request;
}

std::string encode_png_export(const PngExport& request) {
  // Null when the target is a whole scene; the std::get below then finds the Scene alternative.
  // The scene id is written in both cases, and the node field stays empty for a scene so that
  // later fields keep their positions.
  const auto* node = std::get_if<PngExportTarget::Node>(&request.target.value);
  const domain::SceneId scene =
      node ? node->scene : std::get<PngExportTarget::Scene>(request.target.value).scene;
  return fmt::format("exportpng{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}", US, node ? "node" : "scene", US, scene, US,
                     node ? node->node.to_string() : "", US, request.width, US, request.height, US,
                     background_fields(request.background), US, request.destination.root, US,
                     flag_text(request.overwrite), US, escape_field(request.destination.path));
}

std::optional<NodeExport> decode_node_export(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto scene = fields.next().and_then(parse_scene_id);
  const auto node = fields.next().and_then(parse_node_id);
  const auto setting = fields.next().and_then(parse_u64);
  if (!scene || !node || !setting || *setting >= kExportSettings) return std::nullopt;
  auto background = decode_export_background(fields);
  const auto root = fields.next().and_then(RootId::from_str);
  const auto overwrite = fields.next().and_then(parse_flag);
  const auto path = fields.next();
  // done() is not tested yet, because a format word may still follow the path.
  if (!background || !root || !overwrite || !path) return std::nullopt;
  std::optional<domain::ExportFormat> format;
  // No further field leaves the format unset. A field that is there must be a known word and the
  // last one, so an empty trailing field is refused.
  if (const auto word = fields.next()) {
    format = domain::from_wire<domain::ExportFormat>(*word);
    if (!format || !fields.done()) return std::nullopt;
  }
  // The format isn't compared with the path's extension: "x.jpeg" together with "webp" is
  // accepted.
  auto destination = export_target(*root, unescape_field(*path));
  if (!destination) return std::nullopt;
  return NodeExport{*scene, *node, *setting, *background, *overwrite, format, std::move(*destination)};
}

std::string encode_node_export(const NodeExport& request) {
  std::string out = fmt::format("exportnode{}{}{}{}{}{}{}{}{}{}{}{}{}{}", US, request.scene, US, request.node, US,
                                request.setting, US, background_fields(request.background), US,
                                request.destination.root, US, flag_text(request.overwrite), US,
                                escape_field(request.destination.path));
  // Without a format not even the separator is written, since the decoder would read it as an
  // empty, unknown format word.
  if (request.format) fmt::format_to(std::back_inserter(out), "{}{}", US, domain::to_wire(*request.format));
  return out;
}

bool is_valid_zqv_path(std::string_view path) {
  // The size limits count bytes and include the extension, so ".zqv" alone passes.
  if (path.size() < 4 || path.size() > 4096 || !path.ends_with(".zqv")) return false;
  if (path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    // Both slashes split on every platform: "dir/sub\x.zqv" gives "dir", "sub" and "x.zqv".
    const std::size_t cut = path.find_first_of("/\\", start);
    const std::string_view component = path.substr(start, cut == std::string_view::npos ? path.npos : cut - start);
    // A leading separator makes the first component empty, so this also refuses rooted paths such
    // as "/a.zqv".
    if (component.empty() || component == "." || component == "..") return false;
    // Reached only after the last component has passed the check above.
    if (cut == std::string_view::npos) return true;
    start = cut + 1;
  }
}

}  // namespace florn::protocol
