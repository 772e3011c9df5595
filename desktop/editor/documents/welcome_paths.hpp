#pragma once
// Path texts of the welcome screen: the name a recent project shows, and
// which approved root holds a chosen file. Paths are compared component by
// component, so /a/bc never lies under /a/b.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <filesystem>

#include "application/documents/document_store.hpp"

namespace florn::renderer::window {

// The file stem of the path's last normal component: the name without its
// last extension, where a name whose only dot leads it stays whole. Empty
// when the path ends in no normal component. Invalid UTF-8 becomes U+FFFD.
[[nodiscard]] std::string recent_name(std::string_view path);

// The text with every byte that starts no well-formed UTF-8 sequence
// replaced by U+FFFD.
[[nodiscard]] std::string lossy_utf8(std::string_view bytes);

// The first root (in order) whose path is a whole-component prefix of
// `path` and leaves a UTF-8 remainder: that root with the remainder,
// "/"-separated. None when no root holds the path.
[[nodiscard]] std::optional<application::documents::PackageLocator> locate_under_roots(
    std::string_view path, std::span<const application::documents::ProjectRoot> roots);
[[nodiscard]] std::optional<application::documents::PackageLocator> locate_under_roots(
    std::string_view path, const application::documents::DocumentStore& store);
[[nodiscard]] std::optional<application::documents::PackageLocator> locate_under_roots(
    const std::vector<application::documents::ProjectRoot>& roots, const std::filesystem::path& path);

}  // namespace florn::renderer::window
