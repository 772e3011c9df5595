/*
 * Decides whether a library reference is acceptable, using pure checks on its text that touch no
 * file. The name and the source each have their own predicate, and the first that fails selects
 * the fixed message to return.
 */
#include "domain/document/library_ref.hpp"

#include <algorithm>
#include <string_view>
#include <variant>

#include "domain/document/internal/name_rules.hpp"
#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain {
namespace {

constexpr std::string_view bad_name =
    "name must be nonempty, at most 256 characters, and not this file";
constexpr std::string_view bad_source = "source must be builtIn lucide or a .florn display path";

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  // Only `text` is folded, so `lower` must already be in lower case. Lengths must match as well.
  return std::ranges::equal(text, lower, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

bool name_is_valid(std::string_view name) {
  // The limit counts scalars, not bytes: 256 two-byte letters fit. Nothing is trimmed before the
  // comparison, so " this file" passes.
  return !internal::is_blank(name) && internal::scalar_count(name) <= LibraryRef::max_name_chars &&
         !internal::has_control_character(name) && !equals_ignoring_ascii_case(name, "this file");
}

bool source_is_valid(const LibrarySource& source) {
  if (const auto* built_in = std::get_if<LibrarySource::BuiltIn>(&source.kind)) {
    return built_in->name == "lucide";
  }
  // With the built-in case handled above, `File` is the only alternative left.
  const std::string_view path = std::get<LibrarySource::File>(source.kind).path;
  return !internal::is_blank(path) && internal::scalar_count(path) <= LibraryRef::max_path_chars &&
         !internal::has_control_character(path) && path.ends_with(".florn");
}

}  // namespace

base::Result<void, DocumentError> LibraryRef::validate() const {
  if (!name_is_valid(name)) {
    return std::unexpected(DocumentError::InvalidLibrary{std::string(bad_name)});
  }
  if (!source_is_valid(source)) {
    return std::unexpected(DocumentError::InvalidLibrary{std::string(bad_source)});
  }
  return {};
}

}  // namespace florn::domain
