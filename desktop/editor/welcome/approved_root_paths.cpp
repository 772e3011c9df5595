/*
 * Compares paths as text, component by component, and never asks the file system. A path with ".."
 * is refused before any root is tried; then each root is stripped from the front in turn and what
 * remains must pass the segment checks. The first root whose remainder passes gives the locator.
 */
#include "editor/welcome/approved_root_paths.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/utf8.hpp"

namespace florn::renderer::window {

namespace {

// The root_path_components of a path: repeated and trailing separators and "."
// inside it give none.
std::vector<std::string_view> root_path_components(std::string_view path) {
  // The views point into `path`, whose text must outlive the result. "/a//b/./" gives "a" and "b".
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") out.push_back(part);
    at = end + 1;
  }
  return out;
}

// The text of `path` after the root's root_path_components, or none when the root
// does not lead it component by component.
std::optional<std::string_view> rest_after_root(std::string_view path, std::string_view root) {
  const std::vector<std::string_view> prefix = root_path_components(root);
  std::size_t at = 0;
  for (const std::string_view part : prefix) {
    while (at < path.size() && path[at] == '/') ++at;
    if (path.substr(at, part.size()) != part) return std::nullopt;
    at += part.size();
    // The component must end here too: root /a/b matches the "b" of /a/bc, but the next character
    // is "c", so the root is refused.
    if (at < path.size() && path[at] != '/') return std::nullopt;
  }
  std::string_view rest = path.substr(at);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return rest;
}

bool root_segment_ok(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  // The explicit length 3 keeps the NUL in the set; without it the view would end before that
  // character.
  return segment.find_first_of(std::string_view(":\\\0", 3)) == std::string_view::npos;
}

bool root_rest_ok(std::string_view rest) {
  // An empty rest means that the path is the root itself.
  if (rest.empty() || !base::is_valid_utf8(rest)) return false;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    if (!root_segment_ok(rest.substr(at, end - at))) return false;
    if (end == rest.size()) return true;
    at = end + 1;
  }
}

}  // namespace

std::optional<application::documents::PackageLocator> approved_root_relative(
    std::span<const application::documents::ProjectRoot> roots, std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  for (const std::string_view part : root_path_components(path)) {
    if (part == "..") return std::nullopt;
  }
  for (const application::documents::ProjectRoot& root : roots) {
    const std::string root_text = root.display_path.string();
    const std::optional<std::string_view> rest = rest_after_root(path, root_text);
    // A failed root doesn't end the search: with roots /a/b and /a, the path /a/b leaves nothing
    // under the first and "b" under the second.
    if (!rest || !root_rest_ok(*rest)) continue;
    return application::documents::PackageLocator{root.id, std::string(*rest)};
  }
  return std::nullopt;
}

}  // namespace florn::renderer::window
