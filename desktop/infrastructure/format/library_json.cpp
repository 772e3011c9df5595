/*
 * Writes library references as name and source objects and reads them back. On the way out a
 * visitor fills the source object according to the variant held; on the way in the "type" text
 * picks which alternative the "value" text becomes. The tag names are spelled out separately in
 * the writer and in the reader, so a change to one has to be made in the other as well.
 */
#include "infrastructure/format/library_json.hpp"

#include <string>
#include <utility>

#include "base/json/adjacent_union.hpp"
#include "base/json/readers.hpp"
#include "base/json/record.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::LibraryRef;
using domain::LibrarySource;
using json::Value;

// Fills the object it refers to instead of returning one, so that object must outlive the visit. A
// file named a.lib gives {"type":"file","value":"a.lib"}.
struct LibrarySourceWriter {
  Value::Object& object;
  void operator()(const LibrarySource::BuiltIn& built_in) const {
    type_tag_to_json_member(object, "builtIn");
    object.push_back({"value", Value::string(built_in.name)});
  }
  void operator()(const LibrarySource::File& file) const {
    type_tag_to_json_member(object, "file");
    object.push_back({"value", Value::string(file.path)});
  }
};

// Both alternatives hold a single text, so only the tag tells them apart. Each reader returns its
// own struct type, which settles the alternative stored in the variant.
const json::AdjacentUnion<LibrarySource::Kind>& source_kind_reader() {
  using Kind = LibrarySource::Kind;
  static const json::AdjacentUnion<Kind> reader{
      "LibrarySource",
      {
          json::adjacent_variant<Kind>("builtIn",
                                       [](json::Source& in) -> json::Read<LibrarySource::BuiltIn> {
                                         auto name = json::read_text(in);
                                         // The error is wrapped anew because a failed text read
                                         // has a different result type from the alternative being
                                         // read.
                                         if (!name) return std::unexpected(std::move(name).error());
                                         return LibrarySource::BuiltIn{std::move(*name)};
                                       }),
          json::adjacent_variant<Kind>("file",
                                       [](json::Source& in) -> json::Read<LibrarySource::File> {
                                         auto path = json::read_text(in);
                                         if (!path) return std::unexpected(std::move(path).error());
                                         return LibrarySource::File{std::move(*path)};
                                       }),
      }};
  return reader;
}

const json::Record<LibraryRef>& library_reader() {
  static const json::Record<LibraryRef> record{
      "LibraryRef",
      {json::required("name", &LibraryRef::name), json::required("source", &LibraryRef::source, &read_library_source)},
      {.deny_unknown = true}};
  return record;
}

}  // namespace

// Appends without looking for an existing "type", so call it once for each object.
void type_tag_to_json_member(json::Value::Object& object, std::string_view name) {
  object.push_back({"type", Value::string(std::string(name))});
}

json::Value libraries_to_json_value(std::span<const domain::LibraryRef> libraries) {
  Value::Array out;
  out.reserve(libraries.size());
  for (const LibraryRef& library : libraries) {
    Value::Object source;
    // The visit has to come before the move below, since it fills the source through a reference.
    std::visit(LibrarySourceWriter{source}, library.source.kind);
    out.push_back(Value::object({{"name", Value::string(library.name)}, {"source", Value::object(std::move(source))}}));
  }
  return Value::array(std::move(out));
}

// Puts the variant that was read into its LibrarySource wrapper and passes a refusal on unchanged.
json::Read<domain::LibrarySource> read_library_source(json::Source& in) {
  auto kind = source_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return LibrarySource{std::move(*kind)};
}

json::Read<std::vector<domain::LibraryRef>> read_libraries(json::Source& in) {
  static const auto reader = json::list(library_reader());
  return reader(in);
}

}  // namespace florn::infrastructure::format
