#pragma once
// The handles the document tools take (node and scene UUIDs in any of the
// four standard text forms) read before anything reaches the editor, and the
// blank test of a comment reply. Each refusal text is written here once.

#include <expected>
#include <string>
#include <string_view>

#include "base/uuid/uuid.hpp"

namespace florn::mcp {

enum class HandleKind { Node, Scene, Comment };

// The UUID of a handle in simple, hyphenated, braced or URN form, either
// case; else "Invalid node handle.", "Invalid scene handle." or "Invalid
// comment handle.".
[[nodiscard]] std::expected<base::Uuid, std::string> parse_handle(std::string_view text, HandleKind kind);

// The refusal `parse_handle` gives for a handle of `kind`.
std::string invalid_handle_message(HandleKind kind);

// Whether `text` is empty or only Unicode white space (U+0085 and the
// other White_Space characters; U+FEFF and U+200B are not). Bytes that are
// not UTF-8 count as text.
bool is_blank_text(std::string_view text);

}  // namespace florn::mcp
