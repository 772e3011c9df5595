/*
 * Reads a JSON document into typed records by pulling members one at a time from a source. Both
 * records go through one helper that checks for an object, enters it, runs a member loop and
 * leaves it again. The loops accept members in any order, refuse a repeated typed member and keep
 * unknown members as plain JSON values. Errors are returned up the chain at the first fault, so no
 * partly filled record reaches the caller.
 */
#include "infrastructure/zqv/document.hpp"

#include <utility>

#include "base/json/decode.hpp"
#include "base/json/readers.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Called before the value is read, so a repeated member is refused even when both values are
// equal.
json::Status once(bool& seen, std::string_view name) {
  if (seen) return std::unexpected(json::Error::duplicate_field(name));
  seen = true;
  return {};
}

// Moves either the value or the error onward; on an error the target keeps what it held.
template <typename T>
json::Status assign(json::Read<T> read, T& out) {
  if (!read) return std::unexpected(std::move(read).error());
  out = std::move(*read);
  return {};
}

json::Status variable_members(json::Source& in, Variable& out) {
  bool has_type = false;
  bool has_value = false;
  json::Value::Object members;
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::string_view name = **key;
    if (name == "type") {
      if (auto first = once(has_type, name); !first) return first;
      if (auto read = assign(json::read_text(in), out.type); !read) return read;
      continue;
    }
    if (name == "value") {
      if (auto first = once(has_value, name); !first) return first;
      if (auto read = assign(in.value(), out.value); !read) return read;
      continue;
    }
    // The name is only a view of the key, so an owned copy is made before the source moves on to
    // the value.
    std::string kept(name);
    auto value = in.value();
    if (!value) return std::unexpected(std::move(value).error());
    members.push_back({std::move(kept), std::move(*value)});
  }
  // Presence can be judged only after the loop, since members come in any order. With both
  // missing, "type" is the one reported.
  if (!has_type) return std::unexpected(json::Error::missing_field("type"));
  if (!has_value) return std::unexpected(json::Error::missing_field("value"));
  out.members = json::Value::object(std::move(members));
  return {};
}

json::Status document_members(json::Source& in, ZqvDocument& out) {
  bool has_version = false;
  bool has_children = false;
  bool has_themes = false;
  bool has_variables = false;
  // The readers are built on the first call and reused for every later document.
  static const auto themes_reader = json::map(json::list(&json::read_text));
  static const auto variables_reader = json::map(&read_variable);
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::string_view name = **key;
    if (name == "version") {
      if (auto first = once(has_version, name); !first) return first;
      if (auto read = assign(json::read_text(in), out.version); !read) return read;
    } else if (name == "children") {
      if (auto first = once(has_children, name); !first) return first;
      if (auto read = assign(read_objects(in), out.children); !read) return read;
    } else if (name == "themes") {
      if (auto first = once(has_themes, name); !first) return first;
      if (auto read = assign(themes_reader(in), out.themes); !read) return read;
    } else if (name == "variables") {
      if (auto first = once(has_variables, name); !first) return first;
      if (auto read = assign(variables_reader(in), out.variables); !read) return read;
    } else {
      std::string kept(name);
      auto value = in.value();
      if (!value) return std::unexpected(std::move(value).error());
      // A repeated unknown member replaces the earlier one: {"x":1,"x":2} keeps 2, whereas a
      // second "version" is an error.
      out.other.insert_or_assign(std::move(kept), std::move(*value));
    }
  }
  // Only "version" and "children" are required. Without "themes" or "variables" the maps stay
  // empty.
  if (!has_version) return std::unexpected(json::Error::missing_field("version"));
  if (!has_children) return std::unexpected(json::Error::missing_field("children"));
  return {};
}

// The expected text goes into the error for a value that is not an object. The members callback
// must read up to the end of the object, because leave_object follows directly on its success.
template <typename T, typename Members>
json::Read<T> read_record(json::Source& in, std::string_view expected, Members members) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Object) return std::unexpected(in.invalid_type(expected));
  if (auto entered = in.enter_object(); !entered) return std::unexpected(std::move(entered).error());
  T out;
  if (auto read = members(in, out); !read) {
    // The failed loop may have stopped in the middle of the object, so the object is abandoned
    // instead of left, and the error gets its position from the source before it is returned.
    in.abandon_object();
    return std::unexpected(in.locate(std::move(read).error()));
  }
  if (auto left = in.leave_object(); !left) return std::unexpected(std::move(left).error());
  return out;
}

json::Read<ZqvDocument> read_document_record(json::Source& in) {
  return read_record<ZqvDocument>(in, "struct ZqvDocument", &document_members);
}

}  // namespace

// Also serves as the element reader for the "variables" map, so a variable's object is entered and
// left while the document's object is still open.
json::Read<Variable> read_variable(json::Source& in) {
  return read_record<Variable>(in, "struct Variable", &variable_members);
}

json::Read<ZqvDocument> read_document(std::string_view text) {
  json::TextReader reader(text, kDocumentDepth);
  json::TextSource source(reader);
  // An array is never read as the document; the fault stands just after
  // its opening bracket.
  if (auto shape = source.peek(); shape && *shape == json::Shape::Array) {
    return std::unexpected(
        json::Error::invalid_type(json::Found::sequence(), "struct ZqvDocument", json::NullWord::UnitValue)
            .at(reader.peek_position()));
  }
  // A failed peek above is not reported there; it falls through to this call, which peeks again
  // and returns the error.
  auto document = read_document_record(source);
  if (!document) return document;
  // The record ends at its closing brace, so the reader is asked separately whether anything but
  // blanks follows; a text such as "{...} 5" fails here.
  if (auto done = reader.finish(); !done) return std::unexpected(std::move(done).error());
  return document;
}

}  // namespace florn::infrastructure::zqv
