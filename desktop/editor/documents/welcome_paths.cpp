/*
 * Turns raw path bytes into a display name or into a root id plus relative path. Both jobs first
 * split the path into components, so doubled and trailing slashes stop mattering before anything
 * is compared. The name is then repaired for display, while a located remainder must already be
 * UTF-8 and is never repaired. Nothing here reads the disk.
 */
#include "editor/documents/welcome_paths.hpp"

#include <vector>

#include "base/text/unicode.hpp"

namespace florn::renderer::window {

namespace {

// The parts are views into the text that was split, so that text must outlive this value.
struct PathComponents {
  bool absolute = false;
  std::vector<std::string_view> parts;
};

// Separators repeat and trail freely; "." components past the first do not
// count.
PathComponents path_components(std::string_view path) {
  PathComponents out;
  out.absolute = path.starts_with('/');
  std::size_t at = 0;
  // The bound includes the size itself: after a trailing slash the last pass sees an empty part,
  // which is dropped.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    // "./a" keeps its dot and so differs from "a", while "/./a" and "a/./b" lose theirs.
    const bool leading_dot = part == "." && !out.absolute && out.parts.empty() && at == 0;
    if (!part.empty() && (part != "." || leading_dot)) out.parts.push_back(part);
    at = end + 1;
  }
  return out;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
    // A replacement character really present in the text is three bytes long, so length 1 marks a
    // byte that failed to decode.
    if (c.value == 0xFFFD && c.length == 1) return false;
    at += c.length;
  }
  return true;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const base::DecodedChar c = base::decode_at(bytes, at);
    if (c.value == 0xFFFD && c.length == 1) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(at, c.length));
    }
    at += c.length;
  }
  return out;
}

std::string recent_name(std::string_view path) {
  const PathComponents parts = path_components(path);
  if (parts.parts.empty()) return {};
  const std::string_view name = parts.parts.back();
  if (name == "." || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return lossy_utf8(name);
  return lossy_utf8(name.substr(0, dot));
}

std::optional<application::documents::PackageLocator> locate_under_roots(
    std::string_view path, std::span<const application::documents::ProjectRoot> roots) {
  const PathComponents target = path_components(path);
  for (const auto& root : roots) {
    // Held in a named local because the prefix's parts point into it.
    const std::string root_text = root.display_path.string();
    const PathComponents prefix = path_components(root_text);
    // A root of "/" has no parts and so holds every absolute path.
    if (prefix.absolute != target.absolute || prefix.parts.size() > target.parts.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < prefix.parts.size() && matches; ++i) matches = prefix.parts[i] == target.parts[i];
    if (!matches) continue;
    std::string remainder;
    for (std::size_t i = prefix.parts.size(); i < target.parts.size(); ++i) {
      if (!remainder.empty()) remainder += '/';
      remainder += target.parts[i];
    }
    // A later, shorter root would keep these same bytes in its own remainder.
    if (!is_utf8(remainder)) continue;
    return application::documents::PackageLocator{root.id, std::move(remainder)};
  }
  return std::nullopt;
}

std::optional<application::documents::PackageLocator> locate_under_roots(
    std::string_view path, const application::documents::DocumentStore& store) {
  const std::vector<application::documents::ProjectRoot> roots = store.roots();
  return locate_under_roots(path, roots);
}

std::optional<application::documents::PackageLocator> locate_under_roots(
    const std::vector<application::documents::ProjectRoot>& roots, const std::filesystem::path& path) {
  return locate_under_roots(path.native(), std::span<const application::documents::ProjectRoot>(roots));
}

}  // namespace florn::renderer::window
