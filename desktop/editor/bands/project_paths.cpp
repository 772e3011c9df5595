#include "editor/bands/project_paths.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace florn::renderer::window::bands {

namespace {

constexpr std::string_view kNotApproved = "Project path is not approved or unavailable";
constexpr std::string_view kWrongKind = "Open accepts .florn and .zqv projects";

// The path's components as written, the root ("/") first when absolute.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  for (const auto& part : std::filesystem::path(path)) out.push_back(part.string());
  return out;
}

// A plain name: not empty, not "." or "..", no root or separator.
bool plain_name(std::string_view part) {
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos;
}

}  // namespace

std::optional<application::documents::PackageLocator> locate_inside_root(
    std::string_view path, std::span<const application::documents::ProjectRoot> roots) {
  const std::vector<std::string> target = components(path);
  for (const auto& root : roots) {
    std::vector<std::string> prefix = components(root.display_path.string());
    // A root written with a trailing slash ends in an empty component.
    if (!prefix.empty() && prefix.back().empty()) prefix.pop_back();
    if (prefix.empty() || prefix.size() >= target.size()) continue;
    if (!std::equal(prefix.begin(), prefix.end(), target.begin())) continue;
    std::string remainder;
    bool plain = true;
    for (std::size_t i = prefix.size(); i < target.size() && plain; ++i) {
      plain = plain_name(target[i]);
      if (!remainder.empty()) remainder += '/';
      remainder += target[i];
    }
    if (!plain || !base::is_valid_utf8(remainder)) continue;
    return application::documents::PackageLocator{root.id, std::move(remainder)};
  }
  return std::nullopt;
}

std::variant<protocol::Request, std::string> project_open_request(const application::documents::DocumentStore* store,
                                                                  std::string_view path) {
  const std::vector<application::documents::ProjectRoot> roots =
      store != nullptr ? store->roots() : std::vector<application::documents::ProjectRoot>{};
  std::optional<application::documents::PackageLocator> located = locate_inside_root(path, roots);
  if (!located) return std::string(kNotApproved);
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  // No dot, or only a leading one (a hidden-file name): no extension.
  if (dot == std::string::npos || dot == 0) return std::string(kWrongKind);
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension == "florn") {
    return protocol::Request{protocol::Project{protocol::Project::Open{false, located->root, located->relative}}};
  }
  if (extension == "zqv") return protocol::Request{protocol::ZqvImport{false, located->root, located->relative}};
  return std::string(kWrongKind);
}

std::string band_title(std::string_view workspace, std::string_view project) {
  std::string title = workspace.empty() ? std::string(project) : fmt::format("{} / {}", workspace, project);
  return title.empty() ? std::string("Untitled") : title;
}

}  // namespace florn::renderer::window::bands
