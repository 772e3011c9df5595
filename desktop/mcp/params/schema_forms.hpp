#pragma once
// The published forms of every kind of parameter value, as a type's schema
// description builds them: scalars, enumerations, lists, tuples, unions and
// records, plus the patterns of the recurring text forms (handles, ids). A
// form is a JSON object; its members print in byte order of their names.
// Record forms come from record_spec.hpp; start there for a new record.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::params {

// The meta schema that every input schema names in "$schema".
inline constexpr std::string_view kMetaSchema = "https://json-schema.org/draft/2020-12/schema";

// --- recurring text patterns
// A node or scene handle, and a prototype session: a UUID in either case.
inline constexpr std::string_view kHandlePattern =
    "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$";
// A recovery id: a UUID in lower case.
inline constexpr std::string_view kLowerUuidPattern =
    "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$";
// A content-addressed asset id.
inline constexpr std::string_view kAssetIdPattern = "^b3-[0-9a-f]{64}$";
// An approved project root id.
inline constexpr std::string_view kRootIdPattern = "^[1-9]\\d*$";
// A prototype revision.
inline constexpr std::string_view kRevisionPattern = "^(0|[1-9]\\d*)$";
// A theme view index.
inline constexpr std::string_view kViewPattern = "^(0|[1-9][0-9]*)$";
// A library name, and a library file, without control characters.
inline constexpr std::string_view kLibraryNamePattern = "^[^\\p{Cc}]+$";
inline constexpr std::string_view kLibraryFilePattern = "^[^\\p{Cc}]+\\.florn$";

// The largest whole number a JSON peer holds exactly: 2^53 - 1.
inline constexpr std::uint64_t kMaxSafeInteger = 9007199254740991;

// A bound, length or default as published: a whole value within 2^53 as a
// JSON integer ("-16", not "-16.0"), any other as a floating value.
json::Value schema_number(double value);

// --- scalars
json::Value number_form();    // {"type": "number"}
json::Value integer_form();   // {"type": "integer"}
json::Value unsigned_form();  // {"minimum": 0, "type": "integer"}
json::Value boolean_form();   // {"type": "boolean"}
json::Value string_form();    // {"type": "string"}
json::Value null_form();      // {"type": "null"}

// {"pattern": kHandlePattern, "type": "string"}.
json::Value handle_form();

// {"enum": [values in order], "type": "string"}; one value becomes
// {"const": value, "type": "string"}. `values` must not be empty.
json::Value string_enum_form(std::span<const std::string_view> values);

// --- containers
// {"items": element, "type": "array"}.
json::Value list_form(json::Value element);
// {"items": false, "maxItems": n, "minItems": n, "prefixItems": [...],
// "type": "array"}.
json::Value tuple_form(json::Value::Array elements);

// --- unions
// {"anyOf": [alternatives in order]}.
json::Value union_form(json::Value::Array alternatives);
// A union of records told apart by a one-value tag member:
// {"oneOf": [alternatives in order]}.
json::Value tagged_union_form(json::Value::Array alternatives);
// {"anyOf": [form, {"type": "null"}]}.
json::Value nullable_form(json::Value form);

// --- records
struct RecordMemberForm {
  std::string name;
  bool required = false;
  json::Value form;
};

// {"additionalProperties": false, "properties": {...}, "required": [...],
// "type": "object"}: "properties" only with a member, "required" only with a
// required member, names in "required" in declaration order.
json::Value record_form(std::vector<RecordMemberForm> members);

}  // namespace florn::mcp::params
