#pragma once
// Paths the panels hand back from a chooser: which approved root holds a
// chosen file (strictly inside it, every component a plain name) and the
// project request a chosen project file stands for; and the project title
// the top bar shows.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "application/documents/document_store.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window::bands {

// The first root whose folder holds `path` strictly below it, compared
// component by component (/roots/a-b/x.florn is not under /roots/a), with
// the path relative to it; none for the root itself, for a remainder with
// an empty, "." or ".." component, or a path no root holds.
[[nodiscard]] std::optional<application::documents::PackageLocator> locate_inside_root(
    std::string_view path, std::span<const application::documents::ProjectRoot> roots);

// The open request of a chosen project file: a ".florn" file opens it, a
// ".zqv" file imports it (case matters; a hidden-file name has no
// extension); "Project path is not approved or unavailable" outside every
// root, "Open accepts .florn and .zqv projects" for anything else. No
// store counts as no roots.
[[nodiscard]] std::variant<protocol::Request, std::string> project_open_request(
    const application::documents::DocumentStore* store, std::string_view path);

// The top bar's title: "W / P" for a workspace W and project P, P alone
// without a workspace, "Untitled" when that is empty.
[[nodiscard]] std::string band_title(std::string_view workspace, std::string_view project);

}  // namespace florn::renderer::window::bands
