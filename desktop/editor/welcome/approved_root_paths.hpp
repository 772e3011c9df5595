#pragma once
// `approved_root_relative`: an absolute path a chooser or a panel handed
// over, turned into the (root, relative path) pair every read and write
// inside an approved root takes, or refused. Lexical only: the pair is
// opened through the root's handle, beneath the root and without links.

#include <optional>
#include <span>
#include <string_view>

#include "application/documents/document_store.hpp"

namespace florn::renderer::window {

// The first root, in the order given, that holds `path` below itself: the
// rest after the root (no leading or trailing "/"), with that root's id.
// Nothing for an empty or relative path, a "." or ".." component anywhere,
// or when no root holds a rest that is valid UTF-8, not empty, and made of
// non-empty segments other than "." and ".." without NUL, ":" or "\". A
// root holds /a/b/c but not /a/bc, and never itself.
[[nodiscard]] std::optional<application::documents::PackageLocator> approved_root_relative(
    std::span<const application::documents::ProjectRoot> roots, std::string_view path);

}  // namespace florn::renderer::window
