/*
 * Turns a file path into a request that names an approved root and a path relative to it, and
 * builds the top bar's title; neither function keeps state.
 */
#include "editor/bands/project_paths.hpp"

#include <filesystem>
#include <vector>

#include "base/text/format.hpp"
#include "editor/welcome/approved_root_paths.hpp"

namespace florn::renderer::window::bands {

namespace {

constexpr std::string_view kNotApproved = "Project path is not approved or unavailable";
constexpr std::string_view kWrongKind = "Open accepts .florn and .zqv projects";

}  // namespace

std::variant<protocol::Request, std::string> project_open_request(const application::documents::DocumentStore* store,
                                                                  std::string_view path) {
  const std::vector<application::documents::ProjectRoot> roots =
      store != nullptr ? store->roots() : std::vector<application::documents::ProjectRoot>{};
  std::optional<application::documents::PackageLocator> located = approved_root_relative(roots, path);
  // Location is judged before the extension, so "/elsewhere/x.txt" is refused as not approved, not
  // as the wrong kind.
  if (!located) return std::string(kNotApproved);
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  // No dot, or only a leading one (a hidden-file name): no extension.
  if (dot == std::string::npos || dot == 0) return std::string(kWrongKind);
  // The last dot counts: "Poster.v2.zqv" has it at 9 and yields "zqv". "Poster." yields an empty
  // extension and is refused. The view points into `name`.
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension == "florn") {
    return protocol::Request{protocol::Project{protocol::Project::Open{false, located->root, located->relative}}};
  }
  if (extension == "zqv") return protocol::Request{protocol::ZqvImport{false, located->root, located->relative}};
  return std::string(kWrongKind);
}

std::string band_title(std::string_view workspace, std::string_view project) {
  // "Untitled" needs both parts empty; workspace "W" with an empty project gives "W / ".
  std::string title = workspace.empty() ? std::string(project) : fmt::format("{} / {}", workspace, project);
  return title.empty() ? std::string("Untitled") : title;
}

}  // namespace florn::renderer::window::bands
