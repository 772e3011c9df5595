/*
 * Walks a JSON value beside its schema and appends lines of text, each with a path, for what does
 * not fit. A visited value goes through fixed steps: choose a union alternative, test the kind,
 * walk object members, then test lengths, options, patterns, elements or numeric bounds. An early
 * step can end the walk of that value, while its siblings are still visited. The path is one
 * shared string that grows on the way down and is cut back afterwards. Keywords are gathered as
 * pointers into the schema, which must therefore outlive the walk.
 */
#include "mcp/params/validate.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/json/writer.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "mcp/params/schema_forms.hpp"
#include "mcp/session/schema_variant_matches.hpp"

namespace florn::mcp::params {

namespace {

using Kind = json::Value::Kind;

constexpr auto kMaxSafe = static_cast<double>(kMaxSafeInteger);
// Patterns are recognised by their text and not run as regular expressions: this one must match in
// full, the next by its beginning. A schema that spells the asset pattern differently does not get
// the asset test in string_tests.
constexpr std::string_view kAssetPattern = "^b3-[0-9a-f]{64}$";
constexpr std::string_view kHandlePrefix = "^[0-9a-fA-F]{8}";

std::string_view kind_name(const json::Value& value) {
  switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return "boolean";
    case Kind::Unsigned:
    case Kind::Negative:
    case Kind::Double: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  std::unreachable();
}

// Integers above 2^53 may round: 9007199254740993 becomes 9007199254740992, which is still above
// kMaxSafe. The last branch needs a Double, so callers must pass a number.
double as_f64(const json::Value& number) {
  switch (number.kind()) {
    case Kind::Unsigned: return static_cast<double>(number.as_unsigned());
    case Kind::Negative: return static_cast<double>(number.as_negative());
    default: return number.as_double();
  }
}

// 2.0 has no fraction and so passes as an integer; 1.5 does not.
bool has_fraction(const json::Value& number) {
  if (number.kind() != Kind::Double) return false;
  const double x = number.as_double();
  return std::trunc(x) != x;
}

// The keywords of one schema, gathered in one pass over its members; a
// keyword of the wrong kind counts as absent. Lengths and item counts count
// only as non-negative integers.
struct Keywords {
  // These pointers look into the schema and own nothing; null means absent. one_of, any_of and
  // items are taken whatever their kind, so choose_variant has to test for an array itself.
  const json::Value* one_of = nullptr;
  const json::Value* any_of = nullptr;
  const json::Value* prefix_items = nullptr;
  const json::Value* type = nullptr;
  const json::Value* properties = nullptr;
  const json::Value* required = nullptr;
  const json::Value* min_length = nullptr;
  const json::Value* max_length = nullptr;
  const json::Value* options = nullptr;
  const json::Value* pattern = nullptr;
  const json::Value* min_items = nullptr;
  const json::Value* max_items = nullptr;
  const json::Value* items = nullptr;
  const json::Value* exclusive_minimum = nullptr;
  const json::Value* exclusive_maximum = nullptr;
  const json::Value* minimum = nullptr;
  const json::Value* maximum = nullptr;
};

const json::Value* if_kind(const json::Value& value, Kind kind) { return value.kind() == kind ? &value : nullptr; }
const json::Value* if_string(const json::Value& value) { return if_kind(value, Kind::String); }
const json::Value* if_number(const json::Value& value) { return value.is_number() ? &value : nullptr; }

// A boolean schema yields no keywords, so walking a value against true or false adds no message.
Keywords keywords_of(const json::Value& schema) {
  Keywords out;
  if (schema.kind() != Kind::Object) return out;
  for (const json::Value::Member& member : schema.as_object()) {
    const std::string_view name = member.name;
    const json::Value& value = member.value;
    if (name == "type") out.type = if_string(value);
    else if (name == "pattern") out.pattern = if_string(value);
    else if (name == "items") out.items = &value;
    else if (name == "properties") out.properties = if_kind(value, Kind::Object);
    else if (name == "required") out.required = if_kind(value, Kind::Array);
    else if (name == "enum") out.options = if_kind(value, Kind::Array);
    else if (name == "oneOf") out.one_of = &value;
    else if (name == "anyOf") out.any_of = &value;
    else if (name == "prefixItems") out.prefix_items = if_kind(value, Kind::Array);
    else if (name == "minLength") out.min_length = if_kind(value, Kind::Unsigned);
    else if (name == "maxLength") out.max_length = if_kind(value, Kind::Unsigned);
    else if (name == "minItems") out.min_items = if_kind(value, Kind::Unsigned);
    else if (name == "maxItems") out.max_items = if_kind(value, Kind::Unsigned);
    else if (name == "minimum") out.minimum = if_number(value);
    else if (name == "maximum") out.maximum = if_number(value);
    else if (name == "exclusiveMinimum") out.exclusive_minimum = if_number(value);
    else if (name == "exclusiveMaximum") out.exclusive_maximum = if_number(value);
  }
  return out;
}

const json::Value* type_of(const json::Value& schema) {
  const json::Value* type = schema.find("type");
  return type != nullptr ? if_string(*type) : nullptr;
}

// Length in UTF-16 code units: a four-byte UTF-8 sequence counts two.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes add nothing, other bytes add one, and lead bytes from 0xF0 add a second
    // for the surrogate pair: C3 A9 counts 1, and F0 9F 98 80 counts 2.
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

bool is_hex(char c, bool upper_too) {
  if (c >= '0' && c <= '9') return true;
  if (c >= 'a' && c <= 'f') return true;
  return upper_too && c >= 'A' && c <= 'F';
}

bool is_asset_id(std::string_view text) {
  // 67 is the prefix of 3 characters plus 64 digits; the loop below refuses upper-case digits.
  if (text.size() != 67 || !text.starts_with("b3-")) return false;
  for (const char c : text.substr(3)) {
    if (!is_hex(c, false)) return false;
  }
  return true;
}

bool is_handle(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits with four dashes make 36 characters, which puts the
    // dashes at 8, 13, 18 and 23.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !is_hex(text[i], true)) return false;
  }
  return true;
}

struct HandleKind {
  std::string_view kind;
  std::string_view source;
};

// Goes by how the path ends, so a handle under frame.scene is described as a scene handle, and a
// path with no listed ending falls back to node. A parameter for another kind of handle needs its
// ending added here.
HandleKind handle_kind(std::string_view path) {
  if (path.ends_with("scene") || path.ends_with("target")) return {"scene", "list_scenes or create_scene"};
  if (path.ends_with("style")) return {"style", "create_style or get_styles"};
  return {"node", "a create tool or get_nodes"};
}

bool kind_matches(std::string_view type, const json::Value& value) {
  if (type == "null") return value.kind() == Kind::Null;
  if (type == "boolean") return value.kind() == Kind::Bool;
  if (type == "number") return value.is_number();
  if (type == "integer") return value.is_number() && !has_fraction(value);
  if (type == "string") return value.kind() == Kind::String;
  if (type == "array") return value.kind() == Kind::Array;
  if (type == "object") return value.kind() == Kind::Object;
  return true;
}

// Has to list the same names as kind_matches, which lets a value of any kind pass under an unknown
// name.
bool names_a_kind(std::string_view type) {
  return type == "null" || type == "boolean" || type == "number" || type == "integer" || type == "string" ||
         type == "array" || type == "object";
}

bool required_holds(const Keywords& schema, std::string_view name) {
  const json::Value* required = schema.required;
  if (required == nullptr) return false;
  for (const json::Value& entry : required->as_array()) {
    if (entry.kind() == Kind::String && entry.as_string() == name) return true;
  }
  return false;
}

// Whether a variant that is itself a union has an alternative that fits.
bool fits_closely(const json::Value& variant, const json::Value& value) {
  if (!session::schema_variant_matches(variant, value)) return false;
  // A variant with its own properties or type is settled by schema_variant_matches above; a bare
  // union has neither, so its alternatives are looked at one by one.
  if (variant.kind() != Kind::Object || variant.find("properties") != nullptr || variant.find("type") != nullptr) {
    return true;
  }
  const json::Value* inner = variant.find("oneOf");
  if (inner == nullptr) inner = variant.find("anyOf");
  if (inner == nullptr || inner->kind() != Kind::Array) return true;
  return std::any_of(inner->as_array().begin(), inner->as_array().end(),
                     [&](const json::Value& nested) { return fits_closely(nested, value); });
}

// The first variant that fits. A variant that is itself a union loosely fits
// every value; it yields to a later variant that fits the value closely, so
// that a nullable tagged union takes null through its null alternative.
const json::Value* choose(const json::Value::Array& variants, const json::Value& value) {
  for (const json::Value& variant : variants) {
    if (fits_closely(variant, value)) return &variant;
  }
  // Reached when nothing fits closely. Taking a nested union here lets choose_variant descend into
  // it, so that for anyOf [oneOf [rect, polygon], null] the message can name 'rect' and 'polygon'
  // instead of being a plain refusal.
  for (const json::Value& variant : variants) {
    if (session::schema_variant_matches(variant, value)) return &variant;
  }
  return nullptr;
}

// Carries the state of one validate call: its own copy of the path, and the caller's message list,
// which is borrowed and must outlive the object.
class Validator {
 public:
  Validator(std::string_view path, Messages& messages) : path_(path), messages_(messages) {}

  void walk(const json::Value& schema, const json::Value& value);

 private:
  template <typename... A>
  void line(fmt::format_string<std::string_view, A...> text, A&&... args) {
    // display_path fills the first {} of the text, so a caller's format string begins with that
    // placeholder and its own arguments follow.
    messages_.push_back("  " + fmt::format(text, display_path(path_), std::forward<A>(args)...));
  }
  // Step 1; false when the walk of this value stops.
  bool choose_variant(const json::Value*& schema, Keywords& keywords, const json::Value& value);
  void discriminator_line(const json::Value::Array& variants);
  // Step 3; false when the walk of this value stops.
  bool walk_members(const Keywords& schema, const json::Value& value);
  void common_tests(const Keywords& schema, const json::Value& value);
  void string_tests(const Keywords& schema, std::string_view text);
  void array_tests(const Keywords& schema, const json::Value::Array& elements);
  void number_tests(const Keywords& schema, const json::Value& value);

  std::string path_;
  Messages& messages_;
};

// The union choice, repeated while the schema holds a union: leaves the
// chosen schema and its keywords in place.
bool Validator::choose_variant(const json::Value*& schema, Keywords& keywords, const json::Value& value) {
  // Stops at a boolean or empty schema, which has nothing more to test, or at a schema without a
  // union array. Each turn goes one level down the schema, so nested unions come to an end.
  while (schema->kind() == Kind::Object && !schema->as_object().empty()) {
    const json::Value* variants = keywords.one_of != nullptr ? keywords.one_of : keywords.any_of;
    if (variants == nullptr || variants->kind() != Kind::Array) return true;
    const json::Value* chosen = choose(variants->as_array(), value);
    if (chosen == nullptr) {
      // Tag values are listed for an object under oneOf; anyOf and values of other kinds get the
      // general line.
      if (keywords.one_of != nullptr && value.kind() == Kind::Object) {
        discriminator_line(variants->as_array());
      } else {
        line("{}: Invalid input");
      }
      return false;
    }
    // Replaces all keywords, so those written beside the union are not tested. A tuple alternative
    // of the wrong length is refused at once below; a tuple outside a union has its count tested
    // in array_tests.
    keywords = keywords_of(*chosen);
    if (keywords.prefix_items != nullptr && value.kind() == Kind::Array &&
        value.as_array().size() != keywords.prefix_items->as_array().size()) {
      line("{}: Invalid input");
      return false;
    }
    schema = chosen;
  }
  return true;
}

void Validator::discriminator_line(const json::Value::Array& variants) {
  const json::Value* properties = variants.empty() ? nullptr : variants.front().find("properties");
  const json::Value::Name* tag = nullptr;
  if (properties != nullptr && properties->kind() == Kind::Object) {
    // The first variant alone decides the tag: its first property with a "const". A rect
    // alternative with height, kind and width passes over height and settles on kind.
    for (const json::Value::Member& member : properties->as_object()) {
      if (member.value.find("const") != nullptr) {
        tag = &member.name;
        break;
      }
    }
  }
  if (tag == nullptr) {
    line("{}: Invalid input");
    return;
  }
  std::string expected;
  for (const json::Value& variant : variants) {
    const json::Value* constant = variant.find("properties");
    constant = constant != nullptr ? constant->find(*tag) : nullptr;
    constant = constant != nullptr ? constant->find("const") : nullptr;
    // A variant without a constant for the tag is left out. For rect and polygon the list reads
    // 'rect' | 'polygon'; a constant that is not a string is shown as its JSON text.
    if (constant == nullptr) continue;
    if (!expected.empty()) expected += " | ";
    expected += '\'';
    expected += constant->kind() == Kind::String ? constant->as_string() : json::to_text(*constant);
    expected += '\'';
  }
  const std::string tag_path = member_path(path_, *tag);
  messages_.push_back(fmt::format("  {}: Invalid discriminator value. Expected {}", tag_path, expected));
}

void Validator::walk(const json::Value& root_schema, const json::Value& value) {
  const json::Value* schema = &root_schema;
  Keywords keywords = keywords_of(root_schema);
  if (!choose_variant(schema, keywords, value)) return;
  // Step 2: the kind.
  const json::Value* type = keywords.type;
  if (type != nullptr && !kind_matches(type->as_string(), value)) {
    std::string_view expected = type->as_string();
    // Under "integer" the value 1.5 reads "expected int, received number", while the text "5"
    // reads "expected number, received string".
    if (expected == "integer") expected = value.is_number() ? "int" : "number";
    line("{}: Invalid input: expected {}, received {}", expected, kind_name(value));
    return;
  }
  if (value.kind() == Kind::Object &&
      (type == nullptr || type->as_string() == "object" || !names_a_kind(type->as_string()))) {
    if (!walk_members(keywords, value)) return;
  }
  common_tests(keywords, value);
  if (value.kind() == Kind::Array) {
    array_tests(keywords, value.as_array());
  } else if (value.is_number()) {
    number_tests(keywords, value);
  }
}

bool Validator::walk_members(const Keywords& schema, const json::Value& value) {
  const json::Value* properties = schema.properties;
  // With no declared properties there are no names to compare with, so the walk of this value ends
  // without a message. An empty "properties" is different: it makes each key unrecognised, as at
  // the root of a tool without parameters.
  if (properties == nullptr) return false;
  for (const json::Value::Member& property : properties->as_object()) {
    if (const json::Value* member = value.find(property.name); member != nullptr) {
      // mark is the length to cut path_ back to; without the resize the next property would be
      // reported under this one's path.
      const std::size_t mark = push_member(path_, property.name);
      walk(property.value, *member);
      path_.resize(mark);
      continue;
    }
    if (!required_holds(schema, property.name)) continue;
    // Stands when the property has no single type, as with a union; a missing integer is reported
    // as number.
    std::string_view expected = "object";
    if (const json::Value* type = type_of(property.value)) {
      expected = type->as_string() == "integer" ? std::string_view("number") : type->as_string();
    }
    messages_.push_back(fmt::format("  {}: Invalid input: expected {}, received undefined",
                                    member_path(path_, property.name), expected));
  }
  std::string unknown;
  std::size_t count = 0;
  for (const json::Value::Member& member : value.as_object()) {
    // Keys are compared with the declared names, whatever "additionalProperties" says. Unknown
    // ones share a single line after the messages on declared members, such as Unrecognized keys:
    // "a", "b".
    if (properties->find(member.name) != nullptr) continue;
    if (count++ > 0) unknown += ", ";
    unknown += '"';
    unknown += member.name;
    unknown += '"';
  }
  if (count > 0) line("{}: Unrecognized key{}: {}", std::string_view(count > 1 ? "s" : ""), unknown);
  return true;
}

// Step 4: lengths, enumeration and pattern.
void Validator::common_tests(const Keywords& schema, const json::Value& value) {
  if (value.kind() == Kind::String && (schema.min_length != nullptr || schema.max_length != nullptr)) {
    const std::size_t length = utf16_length(value.as_string());
    if (schema.min_length != nullptr && length < schema.min_length->as_unsigned()) {
      line("{}: Too small: expected string to have >={} characters", schema.min_length->as_unsigned());
    }
    if (schema.max_length != nullptr && length > schema.max_length->as_unsigned()) {
      line("{}: Too big: expected string to have <={} characters", schema.max_length->as_unsigned());
    }
  }
  if (schema.options != nullptr) {
    const json::Value::Array& options = schema.options->as_array();
    // Options are compared as whole JSON values, so the number 1 does not match the text "1".
    if (std::find(options.begin(), options.end(), value) == options.end()) {
      line("{}: Invalid option: expected one of {}", enum_values_text(options));
    }
  }
  if (value.kind() == Kind::String) string_tests(schema, value.as_string());
}

void Validator::string_tests(const Keywords& schema, std::string_view text) {
  if (schema.pattern == nullptr) return;
  const std::string_view pattern = schema.pattern->as_string();
  if (pattern == kAssetPattern) {
    if (!is_asset_id(text)) line("{}: expected b3- followed by 64 lowercase hex digits");
    return;
  }
  // is_handle holds the text to the full UUID shape, whatever follows the prefix in the pattern. A
  // pattern of neither family adds no message.
  if (pattern.size() >= 15 && pattern.starts_with(kHandlePrefix) && !is_handle(text)) {
    const HandleKind kind = handle_kind(path_);
    line("{}: must be a {} handle from {}", kind.kind, kind.source);
  }
}

// Step 5: item counts and elements.
void Validator::array_tests(const Keywords& schema, const json::Value::Array& elements) {
  // A wrong count does not end the walk, so the elements are still tested below.
  if (schema.min_items != nullptr && elements.size() < schema.min_items->as_unsigned()) {
    line("{}: Too small: expected array to have >={} items", schema.min_items->as_unsigned());
  }
  if (schema.max_items != nullptr && elements.size() > schema.max_items->as_unsigned()) {
    line("{}: Too big: expected array to have <={} items", schema.max_items->as_unsigned());
  }
  const json::Value* prefix = schema.prefix_items;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Positions inside prefixItems use their own schema, and later ones fall back to "items". With
    // two prefix entries and "items" false, a third element adds no message of its own and is
    // reported through maxItems above.
    const json::Value* element_schema =
        prefix != nullptr && prefix->as_array().size() > i ? &prefix->as_array()[i] : schema.items;
    if (element_schema == nullptr) continue;
    const std::size_t mark = push_element(path_, i);
    walk(*element_schema, elements[i]);
    path_.resize(mark);
  }
}

// Step 6: the safe integer range and the numeric bounds.
void Validator::number_tests(const Keywords& schema, const json::Value& value) {
  const double x = as_f64(value);
  if (schema.type != nullptr && schema.type->as_string() == "integer") {
    // Returning here spares the value a second line from "maximum": 9007199254740992 against a
    // maximum of 9007199254740991 is reported once.
    if (x > kMaxSafe) {
      line("{}: Too big: expected int to be <=9007199254740991");
      return;
    }
    if (x < -kMaxSafe) {
      line("{}: Too small: expected int to be >=-9007199254740991");
      return;
    }
  }
  // An exclusive bound refuses the bound itself: with limits 0 and 1, both 0 and 1 are refused and
  // 0.382 passes. The inclusive bounds below accept theirs, so 16 passes a minimum of 16 and 15
  // does not.
  if (schema.exclusive_minimum != nullptr && x <= as_f64(*schema.exclusive_minimum)) {
    line("{}: Too small: expected number to be >{}", base::display_f64(as_f64(*schema.exclusive_minimum)));
  }
  if (schema.exclusive_maximum != nullptr && x >= as_f64(*schema.exclusive_maximum)) {
    line("{}: Too big: expected number to be <{}", base::display_f64(as_f64(*schema.exclusive_maximum)));
  }
  if (schema.minimum != nullptr && x < as_f64(*schema.minimum)) {
    line("{}: Too small: expected number to be >={}", base::display_f64(as_f64(*schema.minimum)));
  }
  if (schema.maximum != nullptr && x > as_f64(*schema.maximum)) {
    line("{}: Too big: expected number to be <={}", base::display_f64(as_f64(*schema.maximum)));
  }
}

}  // namespace

// Earlier entries in messages stay in place and a value that fits adds none, so a caller that
// reuses a list has to compare its size before and after.
void validate(const json::Value& schema, const json::Value& value, std::string_view path, Messages& messages) {
  Validator(path, messages).walk(schema, value);
}

}  // namespace florn::mcp::params
