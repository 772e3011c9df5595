#pragma once
// The asset tools' editor requests: `encode` turns an asset tool's argument
// object (record written back, defaults filled by `defaults`, the
// attach_library name trimmed) into its one request line, or refuses it
// with one of three texts (a view stamp past 64 bits, a theme package past
// its byte limit, a library name of white space only). Start at `encode`.

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::assets {

// The largest theme package in UTF-8 bytes.
inline constexpr std::size_t kMaxThemePackageBytes = 262144;

// Fills, into `arguments`, the "default" of every member of the schema's
// "properties" that the arguments lack (null counts as present), and goes
// on into present members and written defaults with their member schemas.
// Looks at nothing but "properties": no unions, no array items.
void defaults(const json::Value& schema, json::Value& arguments);

// `verb`, then the field text of each named member (empty when absent),
// joined by the unit separator.
std::string request_with_fields(const json::Value& arguments, std::string_view verb,
                                std::initializer_list<std::string_view> names);

// {"x": x, "y": y}, each widened exactly to a double; null when not finite.
json::Value point_json(float x, float y);

// The request line of asset tool `tool`, or the refusal text. A name that
// is not one of the 31 asset tools is refused with an internal error (each
// handler passes its own, so no client input reaches it).
std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments);

}  // namespace florn::mcp::assets
