#pragma once
// Library references in the document's JSON form: {"name", "source"}, the
// source a "type" ("builtIn" or "file") beside its "value" text. A library
// object refuses members it does not know; its source refuses any member
// but the two.

#include <span>
#include <vector>

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/document/library_ref.hpp"

namespace florn::infrastructure::format {

// Sets member "type" of `object` to the variant name `name`.
void type_tag_to_json_member(json::Value::Object& object, std::string_view name);
// One object per library, in order; [] for none.
json::Value libraries_to_json_value(std::span<const domain::LibraryRef> libraries);

// "adjacently tagged enum LibrarySource".
json::Read<domain::LibrarySource> read_library_source(json::Source& in);
// The document's "libraries": an array of references in order.
json::Read<std::vector<domain::LibraryRef>> read_libraries(json::Source& in);

}  // namespace florn::infrastructure::format
