/*
 * Turns document values into text that can stand in CSS and HTML: numbers, colours, matrices,
 * quoted strings and class names, plus a few tests on nodes and paints. The functions that take
 * the writer also change it. A layer name runs through css_identifier into unique_class, which
 * records the result in writer.class_names so that no later call returns it again. Image bytes are
 * checked against their asset id, then stored in writer.files under the path that is returned.
 * Warnings go both into the style sheet and into writer.warnings.
 */
#include "application/html/internal/html_writer.hpp"

#include <algorithm>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"

namespace florn::application::html::internal {

namespace {

[[nodiscard]] bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
[[nodiscard]] bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is not itself searched again.
  // `from` must not be empty, because an empty text is found at every position.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string css_number(float value) {
  if (value == 0.0F) return "0";
  return base::display_f32(value);
}

std::string css_length(float value) { return css_number(value) + "px"; }

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

std::string css_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '<') {
      // Written as a hex escape so that text such as "</style>" cannot close a surrounding style
      // element. The space ends the escape; without it a following hex digit would be read as part
      // of the code.
      out += "\\3c ";
    } else if (c < 0x20 || c == 0x7F) {
      // A raw line break would end a quoted CSS string early, so control characters become spaces.
      out.push_back(' ');
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080..U+009F, the C1 controls.
      out.push_back(' ');
      // Skips the second byte of the two-byte character, which the single space already replaces.
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return fmt::format("\"{}\"", out);
}

std::string css_identifier(std::string_view name) {
  std::string out;
  auto ends_with_dash = [&] { return !out.empty() && out.back() == '-'; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A non-ASCII character counts once, at its lead byte.
    if ((static_cast<unsigned char>(c) & 0xC0U) == 0x80U) continue;
    const bool ascii_alnum = is_upper(c) || is_lower_or_digit(c);
    if (i == 0) {
      if (ascii_alnum) out.push_back(static_cast<char>(is_upper(c) ? c - 'A' + 'a' : c));
      continue;
    }
    if (is_upper(c)) {
      // A dash goes before a capital that starts a word: "HeroCard" gives "hero-card", and
      // "HTMLPage" gives "html-page" because the P is followed by a lower-case letter.
      const bool previous_lower = is_lower_or_digit(name[i - 1]);
      const bool next_lower = i + 1 < name.size() && name[i + 1] >= 'a' && name[i + 1] <= 'z';
      if (!ends_with_dash() && (previous_lower || next_lower)) out.push_back('-');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (is_lower_or_digit(c)) {
      out.push_back(c);
    } else if (!out.empty() && !ends_with_dash()) {
      out.push_back('-');
    }
  }
  while (ends_with_dash()) out.pop_back();
  if (out.empty()) return "layer";
  // A CSS identifier cannot start with a digit, so "2 Up" becomes "layer-2-up".
  if (out.front() >= '0' && out.front() <= '9') return fmt::format("layer-{}", out);
  return out;
}

std::string unique_class(HtmlWriter& writer, std::string_view name) {
  const std::string base = css_identifier(name);
  std::string candidate = base;
  // Numbering starts at 2: a second "card" becomes "card-2", and a layer named "card 2" after that
  // becomes "card-2-2".
  for (std::uint64_t n = 2; writer.class_names.contains(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
  writer.class_names.insert(candidate);
  return candidate;
}

void add_warning(HtmlWriter& writer, const domain::Node& node, std::string_view message) {
  std::string text = fmt::format("{} ({}): {}", node.name, node.id, message);
  std::string comment = text;
  replace_all(comment, "*/", "* /");
  writer.css += fmt::format("/* {} */\n", comment);
  writer.warnings.push_back(std::move(text));
}

std::string css_color(const domain::Rgba& color) {
  return fmt::format("rgb({:.4f}% {:.4f}% {:.4f}% / {})", color.red * 100.0F, color.green * 100.0F,
                     color.blue * 100.0F, css_number(color.alpha));
}

base::Result<std::string, HtmlError> image_asset_path(HtmlWriter& writer, const domain::AssetId& asset) {
  const std::string id = asset.to_string();
  const auto found = writer.assets.find(asset);
  if (found == writer.assets.end()) return std::unexpected(failed(fmt::format("HTML image asset {} is missing", id)));
  const std::vector<std::uint8_t>& bytes = found->second;
  // Recomputes the id from the bytes, so content that does not match its id is refused before
  // anything is added to the export.
  if (domain::AssetId::from_content(bytes) != asset) {
    return std::unexpected(failed(fmt::format("HTML image asset {} is corrupt", id)));
  }
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::string_view extension;
  if (bytes.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
    extension = "png";
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    extension = "jpeg";
  } else if (bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
             std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP")) {
    extension = "webp";
  } else {
    return std::unexpected(failed(fmt::format("HTML image asset {} is not PNG, JPEG or WebP", id)));
  }
  std::string path = fmt::format("assets/{}.{}", id, extension);
  // An asset used by several paints yields the same path each time, and try_emplace then leaves
  // the first entry in place.
  writer.files.try_emplace(path, bytes);
  return path;
}

std::string css_matrix(const base::Affine2& m) {
  return fmt::format("matrix({}, {}, {}, {}, {}, {})", css_number(m.a), css_number(m.b), css_number(m.c),
                     css_number(m.d), css_number(m.e), css_number(m.f));
}

const domain::Scene* find_scene(const domain::Document& document, const domain::SceneId& id) {
  for (const domain::Scene& scene : document.scenes()) {
    if (scene.id() == id) return &scene;
  }
  return nullptr;
}

std::optional<domain::Rgba> single_enabled_solid(const std::vector<domain::Paint>& paints) {
  const domain::Paint* only = nullptr;
  for (const domain::Paint& paint : paints) {
    if (!paint.enabled()) continue;
    if (only != nullptr) return std::nullopt;
    only = &paint;
  }
  if (only == nullptr) return std::nullopt;
  const auto* solid = std::get_if<domain::Paint::Solid>(&only->kind);
  if (solid == nullptr) return std::nullopt;
  return solid->color;
}

bool is_note(const domain::Node& node) {
  if (node.data.get_if<domain::Note>() != nullptr) return true;
  const auto* unknown = node.data.get_if<domain::UnknownNode>();
  return unknown != nullptr && unknown->type_name == "note";
}

bool is_skipped(const domain::Node& node) { return !node.visible || node.mask || is_note(node); }

}  // namespace florn::application::html::internal
