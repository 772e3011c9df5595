/*
 * Writes and reads the list bodies: problems, plain strings and library references. An import note
 * is the problem list behind a fixed prefix, so import_note and find_import_note depend on the
 * problem list's writer and reader agreeing. Library references go through the document format's
 * own JSON value instead of a writer here.
 */
#include "protocol/json/control_lists.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/library_json.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

namespace {

// Positions count: the array form ["a","b"] fills path first, then message.
const json::Record<Diagnostic>& diagnostic_reader() {
  static const json::Record<Diagnostic> record{
      "Diagnostic", {json::required("path", &Diagnostic::path), json::required("message", &Diagnostic::message)}};
  return record;
}

}  // namespace

std::string problem_list_to_json(std::span<const Diagnostic> problems) {
  json::Writer out = body_writer();
  out.begin_array();
  for (const Diagnostic& problem : problems) {
    out.begin_object();
    string_member(out, "path", problem.path);
    string_member(out, "message", problem.message);
    out.end_object();
  }
  out.end_array();
  return out.take();
}

base::Result<std::vector<Diagnostic>, json::Error> problem_list_from_json(std::string_view text) {
  static const auto reader = json::list(diagnostic_reader());
  return json::decode_text(text, reader);
}

void write_json_string_array(std::span<const std::string> texts, std::string& out) {
  json::Writer writer = body_writer();
  write_strings(writer, texts);
  // Appending keeps what the caller already has in `out`: "x=" with no texts becomes "x=[]".
  out += writer.text();
}

base::Result<std::vector<std::string>, json::Error> string_list_from_json(std::string_view text) {
  static const auto reader = json::list(&json::read_text);
  return json::decode_text(text, reader);
}

std::string library_refs_to_json(std::span<const domain::LibraryRef> libraries) {
  // The value's members sort into the body's order: "name" before
  // "source", "type" before "value".
  return json::to_text(infrastructure::format::libraries_to_json_value(libraries));
}

base::Result<std::vector<domain::LibraryRef>, json::Error> library_refs_from_json(std::string_view text) {
  return json::decode_text(text, &infrastructure::format::read_libraries);
}

std::string import_note(std::span<const Diagnostic> problems) {
  return std::string(kImportNotePrefix) + problem_list_to_json(problems);
}

std::optional<std::vector<Diagnostic>> find_import_note(std::span<const std::string> warnings) {
  for (const std::string& warning : warnings) {
    // The prefix must match from the first character; a warning that merely contains it later is
    // not a note.
    if (!warning.starts_with(kImportNotePrefix)) continue;
    auto problems = problem_list_from_json(std::string_view(warning).substr(kImportNotePrefix.size()));
    // A note whose rest is "[]" reads, so it ends the search with an empty list, which differs
    // from nullopt. A refused rest is dropped and the loop moves on to the next warning.
    if (problems) return std::move(*problems);
  }
  return std::nullopt;
}

}  // namespace florn::protocol
