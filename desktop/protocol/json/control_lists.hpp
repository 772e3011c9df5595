#pragma once
// The list bodies of control lines: the problem list of an outside-tool
// import (also kept as the import note in a node's import warnings), the
// string list and the library reference list. Writers return compact JSON;
// readers take the whole unescaped field and give the list or the JSON
// reader's refusal. `find_import_note` finds the problems an import left.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "domain/document/library_ref.hpp"

namespace florn::protocol {

// One problem: where in the imported source it lies and what it is.
struct Diagnostic {
  std::string path{};
  std::string message{};
  bool operator==(const Diagnostic&) const = default;
};

// [{"path":…,"message":…},…]; "[]" for none.
std::string problem_list_to_json(std::span<const Diagnostic> problems);
// Objects (other members skipped) or [path, message] pairs.
[[nodiscard]] base::Result<std::vector<Diagnostic>, json::Error> problem_list_from_json(std::string_view text);

// Appends ["…",…] to `out`.
void write_json_string_array(std::span<const std::string> texts, std::string& out);
[[nodiscard]] base::Result<std::vector<std::string>, json::Error> string_list_from_json(std::string_view text);

// [{"name":…,"source":{"type":…,"value":…}},…]. Other members of a
// reference or its source are refused; validity is the caller's.
std::string library_refs_to_json(std::span<const domain::LibraryRef> libraries);
[[nodiscard]] base::Result<std::vector<domain::LibraryRef>, json::Error> library_refs_from_json(std::string_view text);

// What begins the import warning that holds an import's problems.
inline constexpr std::string_view kImportNotePrefix = "Tovrek document notes: ";

// The prefix followed by the problem list.
std::string import_note(std::span<const Diagnostic> problems);
// The problems of the first warning that begins with the prefix and whose
// rest reads as a problem list; warnings that do not read are passed over.
// None when no warning reads.
std::optional<std::vector<Diagnostic>> find_import_note(std::span<const std::string> warnings);

}  // namespace florn::protocol
