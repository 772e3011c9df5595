/*
 * Walks a schema and a value side by side, carrying the dotted path of the current place, and
 * replaces a problem line wherever an enumeration does not hold the value. One walker does the
 * recursion: it extends its path before stepping into a member or element and cuts it back
 * afterwards, so siblings start from the same prefix. Alternatives are walked at the same path as
 * their parent. The messages are edited through a reference to the caller's list, which must
 * outlive the walk.
 */
#include "mcp/params/enum_options.hpp"

#include <string>

#include "base/text/format.hpp"
#include "mcp/session/schema_variant_matches.hpp"

namespace florn::mcp::params {

namespace {

using Kind = json::Value::Kind;

// A keyword of an unexpected kind is treated as absent, so callers can use as_array or as_object
// on the result without checking again.
const json::Value* keyword(const json::Value& schema, std::string_view name, Kind kind) {
  const json::Value* value = schema.find(name);
  return value != nullptr && value->kind() == kind ? value : nullptr;
}

// A missing value is never listed, which is how a missing required member gets its line rewritten.
// Equality tells 2.0 from 2, so 2.0 is outside [2, 4, 8].
bool listed(const json::Value::Array& options, const json::Value* value) {
  if (value == nullptr) return false;
  for (const json::Value& option : options) {
    if (option == *value) return true;
  }
  return false;
}

bool required_holds(const json::Value& schema, std::string_view name) {
  const json::Value* required = keyword(schema, "required", Kind::Array);
  if (required == nullptr) return false;
  for (const json::Value& entry : required->as_array()) {
    if (entry.kind() == Kind::String && entry.as_string() == name) return true;
  }
  return false;
}

void rewrite_first_line(const json::Value::Array& options, std::string_view path, Messages& messages) {
  // The colon ends the path, so the prefix for align does not match a line about alignment.
  const std::string prefix = fmt::format("  {}:", path);
  for (std::string& line : messages) {
    if (!line.starts_with(prefix)) continue;
    line = fmt::format("  {}: Invalid option: expected one of {}", path, enum_values_text(options));
    return;
  }
}

class EnumWalk {
 public:
  EnumWalk(std::string_view path, Messages& messages) : path_(path), messages_(messages) {}

  void walk(const json::Value& schema, const json::Value* value) {
    if (schema.kind() != Kind::Object) return;
    if (const json::Value* options = keyword(schema, "enum", Kind::Array);
        options != nullptr && !listed(options->as_array(), value)) {
      rewrite_first_line(options->as_array(), path_, messages_);
    }
    if (const json::Value* properties = keyword(schema, "properties", Kind::Object); properties != nullptr) {
      for (const json::Value::Member& property : properties->as_object()) {
        const json::Value* member = value != nullptr ? value->find(property.name) : nullptr;
        // An absent optional member has nothing to report. An absent required one is still walked,
        // with a null value, so that its enumeration is listed.
        if (member == nullptr && !required_holds(schema, property.name)) continue;
        const std::size_t mark = push_member(path_, property.name);
        walk(property.value, member);
        // Without this cut the next property's name would be appended to this one's path.
        path_.resize(mark);
      }
    }
    const json::Value* alternatives = schema.find("oneOf");
    if (alternatives == nullptr) alternatives = schema.find("anyOf");
    // Choosing an alternative needs a value to match, so a missing member stops here.
    if (alternatives != nullptr && alternatives->kind() == Kind::Array && value != nullptr) {
      for (const json::Value& alternative : alternatives->as_array()) {
        if (!session::schema_variant_matches(alternative, *value)) continue;
        walk(alternative, value);
        // Later alternatives that also fit are ignored, so a line is not rewritten from a second
        // one's options.
        break;
      }
    }
    if (value != nullptr && value->kind() == Kind::Array) walk_elements(schema, value->as_array());
  }

 private:
  void walk_elements(const json::Value& schema, const json::Value::Array& elements) {
    const json::Value* prefix = keyword(schema, "prefixItems", Kind::Array);
    const json::Value* items = schema.find("items");
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // With two prefix schemas, elements 0 and 1 use them and element 2 falls back to items. If
      // items is false, walk returns at once because it is not an object.
      const json::Value* element_schema =
          prefix != nullptr && prefix->as_array().size() > i ? &prefix->as_array()[i] : items;
      if (element_schema == nullptr) continue;
      const std::size_t mark = push_element(path_, i);
      walk(*element_schema, &elements[i]);
      path_.resize(mark);
    }
  }

  std::string path_;
  Messages& messages_;
};

}  // namespace

void list_enum_options(const json::Value& schema, const json::Value* value, std::string_view path,
                       Messages& messages) {
  EnumWalk(path, messages).walk(schema, value);
}

}  // namespace florn::mcp::params
