#pragma once
// Paths the panels hand back from a chooser: the project request a chosen
// project file stands for (the file located in its approved root by
// `approved_root_relative`); and the project title the top bar shows.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "application/documents/document_store.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window::bands {

// The open request of a chosen project file: a ".florn" file opens it, a
// ".zqv" file imports it (case matters; a hidden-file name has no
// extension); "Project path is not approved or unavailable" for a path no
// root holds, "Open accepts .florn and .zqv projects" for anything else. No
// store counts as no roots.
[[nodiscard]] std::variant<protocol::Request, std::string> project_open_request(
    const application::documents::DocumentStore* store, std::string_view path);

// The top bar's title: "W / P" for a workspace W and project P, P alone
// without a workspace, "Untitled" when that is empty.
[[nodiscard]] std::string band_title(std::string_view workspace, std::string_view project);

}  // namespace florn::renderer::window::bands
