#pragma once
// The leaf member types of the asset tools whose forms are those of the
// session records' members (import_image, import_zqv, the path-point tools,
// create_icon and list_icons), each under its own schema name and id.

#include <string_view>

#include "mcp/params/schema_forms.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/session_params/leaf_forms.hpp"

namespace florn::mcp::assets {

#define FLORN_ASSET_LEAF(Type, body)                                                  \
  struct Type {                                                                       \
    static std::string_view schema_name() { return #Type; }                           \
    static std::string_view schema_id() { return "florn::mcp::assets::" #Type; }      \
    static json::Value json_schema(params::SchemaGenerator&) { return body; }         \
  };

// import_image's and import_zqv's "root": as export_png's.
FLORN_ASSET_LEAF(ImportImageRoot, session_params::root_id_form())
// import_image's "relative": as import_png's.
FLORN_ASSET_LEAF(ImportImageRelative, session_params::relative_path_form(
                                          "Portable path relative to an approved project root; never an absolute path"))
// import_image's "name": as import_png's.
FLORN_ASSET_LEAF(ImportImageName, session_params::image_name_form())
// import_image's "x" and "y": as import_png's.
FLORN_ASSET_LEAF(ImportImageX, session_params::coordinate_form())
// import_zqv's "path": a relative path without a description.
FLORN_ASSET_LEAF(ImportZqvPath, session_params::relative_path_form())
// import_zqv's "discard": as new_project's.
FLORN_ASSET_LEAF(ImportZqvDiscard, session_params::discard_form())
// A node handle: the path-point tools' "node", as every session record's.
FLORN_ASSET_LEAF(AddPathPointNode, params::handle_form())
// A point's "x" and "y" strictly inside the scene's coordinate range.
FLORN_ASSET_LEAF(AddPathPointX, session_params::open_coordinate_form())
// create_icon's "name" and list_icons' "query": as the batch's node names.
FLORN_ASSET_LEAF(CreateIconName, session_params::optional_name_form())
// create_icon's "icon": the name of one icon of the set.
FLORN_ASSET_LEAF(CreateIconIcon, session_params::icon_name_form())
// list_icons' "offset": as the batch's child indexes.
FLORN_ASSET_LEAF(ListIconsOffset, session_params::child_index_form())

#undef FLORN_ASSET_LEAF

}  // namespace florn::mcp::assets
