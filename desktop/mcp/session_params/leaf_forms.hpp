#pragma once
// The leaf forms that several member types share, one builder each: the
// records here build their members with them, and so do the named types of
// the asset and node tools that have the same form.

#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::session_params {

// An approved root's opaque id: a string of at most 10 characters with the
// root-id pattern, and its description.
json::Value root_id_form();
// A relative path of 1 to 4096 characters, with `description` when given.
json::Value relative_path_form(std::string_view description = {});
// The "discard" flag: false by default, and its description.
json::Value discard_form();
// An inserted image's name: at most 256 characters, "Image" by default.
json::Value image_name_form();
// A scene coordinate from -1000000 to 1000000.
json::Value coordinate_form();
// A scene coordinate strictly between -1000000 and 1000000.
json::Value open_coordinate_form();
// A stroke width, a radius or a size bound: from 0 to 1000000.
json::Value stroke_width_form();
// A new node's name, or a search text: at most 256 characters, empty by
// default.
json::Value optional_name_form();
// An icon's name: 1 to 256 characters.
json::Value icon_name_form();
// A position among children or a page offset: a whole number from 0 to
// 2^53 - 1, 0 by default.
json::Value child_index_form();

}  // namespace florn::mcp::session_params
