#pragma once
// The member writers every JSON body of a control line shares. A body is
// compact, lists members in its record's order, writes 32-bit floats in
// their shortest form that reads back to the same float ("1.0" for one),
// non-finite floats as null and identities as hyphenated lower-case text.
// Start with `body_writer`; the json::Writer puts the commas.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/writer.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "infrastructure/format/enum_names.hpp"

namespace florn::protocol {

// A compact writer whose floats are written as 32-bit floats.
json::Writer body_writer();

// Inside an open object: the key, then the 36-character id text.
void uuid_member(json::Writer& out, std::string_view key, const base::Uuid& id);
template <domain::Identity Id>
void id_member(json::Writer& out, std::string_view key, const Id& id) {
  uuid_member(out, key, id.uuid());
}
// The key, then the value's document word ("whileScrolling", "portrait").
template <typename E>
void name_member(json::Writer& out, std::string_view key, E value) {
  out.key(key);
  out.string(infrastructure::format::names_of<E>().name(value));
}
// The key, then the float (null when not finite).
void float_member(json::Writer& out, std::string_view key, float value);
void bool_member(json::Writer& out, std::string_view key, bool value);
void string_member(json::Writer& out, std::string_view key, std::string_view text);
// The key, then the text or null.
void opt_string_member(json::Writer& out, std::string_view key, const std::optional<std::string>& text);
// The key, then the texts as an array in order.
void strings_member(json::Writer& out, std::string_view key, std::span<const std::string> texts);
// The value `write(out, *value)` writes, or null when absent.
template <typename T, typename Write>
void write_or_null(json::Writer& out, const std::optional<T>& value, Write write) {
  if (value) {
    write(out, *value);
  } else {
    out.null();
  }
}
// The next element of an open array (null when not finite).
void float_element(json::Writer& out, float value);
// An array of the texts in order, as a value.
void write_strings(json::Writer& out, std::span<const std::string> texts);

}  // namespace florn::protocol
