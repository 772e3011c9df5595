/*
 * Builds the node tree from a `json::Source`: `read_object` enters an object, `read_members` sorts
 * its keys into id, type, children and the rest, and `read_objects` applies `read_object` to each
 * array element, so the recursion follows the tree. Parsed values and text run through the same
 * code. The first error is passed up through every level and no partial tree is returned.
 */
#include "infrastructure/zqv/object.hpp"

#include <utility>

#include "base/json/decode.hpp"
#include "base/json/readers.hpp"
#include "base/json/text_source.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Expects the object to be entered already, and leaves closing or abandoning it to the caller.
json::Status read_members(json::Source& in, Object& out) {
  bool has_id = false;
  bool has_type = false;
  bool has_children = false;
  json::Value::Object members;
  // Marks a field as seen and refuses it the second time, before its value is read.
  const auto once = [](bool& seen, std::string_view name) -> json::Status {
    if (seen) return std::unexpected(json::Error::duplicate_field(name));
    seen = true;
    return {};
  };
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::string_view name = **key;
    if (name == "id" || name == "type") {
      const bool is_id = name == "id";
      if (auto first = once(is_id ? has_id : has_type, name); !first) return first;
      auto text = json::read_text(in);
      if (!text) return std::unexpected(std::move(text).error());
      (is_id ? out.id : out.type) = std::move(*text);
      continue;
    }
    if (name == "children") {
      if (auto first = once(has_children, name); !first) return first;
      auto children = read_objects(in);
      if (!children) return std::unexpected(std::move(children).error());
      out.children = std::move(*children);
      continue;
    }
    // Copied before the value is read, so the name does not depend on the key's view outliving the
    // source's next step.
    std::string kept(name);
    auto value = in.value();
    if (!value) return std::unexpected(std::move(value).error());
    members.push_back({std::move(kept), std::move(*value)});
  }
  // Keys may come in any order, so absence is known only after the last one.
  if (!has_id) return std::unexpected(json::Error::missing_field("id"));
  if (!has_type) return std::unexpected(json::Error::missing_field("type"));
  // Of a name given twice the later value is kept.
  out.members = json::Value::object(std::move(members));
  return {};
}

}  // namespace

json::Read<Object> read_object(json::Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Object) return std::unexpected(in.invalid_type("struct Object"));
  if (auto entered = in.enter_object(); !entered) return std::unexpected(std::move(entered).error());
  Object out;
  // On failure the object is only half read, so it is abandoned instead of left, and the error is
  // then given its place by `locate`.
  if (auto read = read_members(in, out); !read) {
    in.abandon_object();
    return std::unexpected(in.locate(std::move(read).error()));
  }
  if (auto left = in.leave_object(); !left) return std::unexpected(std::move(left).error());
  return out;
}

json::Read<std::vector<Object>> read_objects(json::Source& in) {
  static const auto reader = json::list(&read_object);
  return reader(in);
}

json::Read<Object> object_from_value(const json::Value& value) { return json::decode(value, &read_object); }

json::Read<std::vector<Object>> objects_from_value(const json::Value& value) {
  return json::decode(value, &read_objects);
}

json::Read<std::vector<Object>> objects_from_text(json::TextReader& reader) {
  json::TextSource source(reader);
  return read_objects(source);
}

}  // namespace florn::infrastructure::zqv
