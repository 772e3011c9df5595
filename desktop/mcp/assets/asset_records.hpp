/*
 * Plain value structs hold the decoded arguments of one tool call, and the static `spec()` of each
 * tells the decoder and the schema which JSON field fills which member. Scalars and enums carry
 * initial values, so a fresh record is determinate before it is filled. Equality compares member
 * by member, so a new member joins the comparison by itself but must be added to the spec by hand.
 */
#pragma once
// The parameter records of the 31 asset tools: path editing, scene
// instances and overrides, styles, themes, libraries, icons, imports,
// the HTML export and asset readiness. Four records serve two tools each
// (AddPathPoint, ApplyTheme, GetSceneInstances, ListThemes). Each is
// declared once in its spec; bounds, patterns and the rules of the asset
// checks are not the decoders'. Every index is a safe integer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mcp/assets/icon_arguments.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/session_params/target_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"

namespace florn::mcp::assets {

using params::Handle;
using params::RecordSpec;

// --- path editing

struct GetPath {
  Handle node;
  static const RecordSpec<GetPath>& spec();
  bool operator==(const GetPath&) const = default;
};

// add_path_point, move_path_point.
struct AddPathPoint {
  Handle node;
  // Signed 64 bits hold the whole safe-integer range; the schema, not the type, keeps negatives
  // out.
  std::int64_t subpath = 0;
  std::int64_t point = 0;
  double x = 0;
  double y = 0;
  static const RecordSpec<AddPathPoint>& spec();
  bool operator==(const AddPathPoint&) const = default;
};

struct SetPointKind {
  Handle node;
  std::int64_t subpath = 0;
  std::int64_t point = 0;
  // The false is just a starting value, as the spec requires the field.
  bool smooth = false;
  static const RecordSpec<SetPointKind>& spec();
  bool operator==(const SetPointKind&) const = default;
};

struct InsertPathPoint {
  Handle node;
  // The same pair of indices as for points, but the second counts segments, so the two must not be
  // mixed.
  std::int64_t subpath = 0;
  std::int64_t segment = 0;
  // The initial 0 lies outside the open range in the spec, so an unfilled record does not meet its
  // own schema.
  double t = 0;
  static const RecordSpec<InsertPathPoint>& spec();
  bool operator==(const InsertPathPoint&) const = default;
};

struct RemovePathPoint {
  Handle node;
  std::int64_t subpath = 0;
  std::int64_t point = 0;
  static const RecordSpec<RemovePathPoint>& spec();
  bool operator==(const RemovePathPoint&) const = default;
};

struct MovePathHandle {
  Handle node;
  std::int64_t subpath = 0;
  std::int64_t segment = 0;
  // An initial value for the enum, not a default offered to callers: the field is required.
  session_params::MovePathHandleHandle handle = session_params::MovePathHandleHandle::Outgoing;
  double x = 0;
  double y = 0;
  static const RecordSpec<MovePathHandle>& spec();
  bool operator==(const MovePathHandle&) const = default;
};

struct ConnectPoints {
  Handle node;
  std::int64_t subpath = 0;
  std::int64_t point = 0;
  // Filled from "otherSubpath" and "otherPoint"; together they address the second point as the
  // first pair addresses the first.
  std::int64_t other_subpath = 0;
  std::int64_t other_point = 0;
  static const RecordSpec<ConnectPoints>& spec();
  bool operator==(const ConnectPoints&) const = default;
};

// --- instances and overrides

struct SwapInstance {
  Handle node;
  // Same type as `node`, so a positional initialiser must keep the declared order.
  Handle scene;
  static const RecordSpec<SwapInstance>& spec();
  bool operator==(const SwapInstance&) const = default;
};

struct ClearOverride {
  Handle instance;
  // Starts empty, which is below the minimum of one handle that the spec sets.
  std::vector<Handle> path;
  // Text is a starting value only, since the key must be given.
  session_params::ClearOverrideKey key = session_params::ClearOverrideKey::Text;
  static const RecordSpec<ClearOverride>& spec();
  bool operator==(const ClearOverride&) const = default;
};

// Outermost instance first.
struct GetInstanceNodes {
  std::vector<Handle> path;
  static const RecordSpec<GetInstanceNodes>& spec();
  bool operator==(const GetInstanceNodes&) const = default;
};

// get_scene_instances, delete_scene.
struct GetSceneInstances {
  Handle scene;
  static const RecordSpec<GetSceneInstances>& spec();
  bool operator==(const GetSceneInstances&) const = default;
};

// --- styles

struct DeleteStyle {
  Handle style;
  static const RecordSpec<DeleteStyle>& spec();
  bool operator==(const DeleteStyle&) const = default;
};

// No slot: the editor chooses.
struct DetachStyle {
  std::optional<session_params::ColorStyleSlot> slot;
  Handle node;
  session_params::ClearNodeStyleKind kind = session_params::ClearNodeStyleKind::Color;
  static const RecordSpec<DetachStyle>& spec();
  bool operator==(const DetachStyle&) const = default;
};

struct RenameStyle {
  Handle style;
  // The spec caps the length at 256; an empty string is not ruled out there.
  std::string name;
  static const RecordSpec<RenameStyle>& spec();
  bool operator==(const RenameStyle&) const = default;
};

// --- themes and libraries. A view stamp stays text; the request writer
// reads it as a 64-bit number.

// apply_theme, export_theme.
struct ApplyTheme {
  std::string view;
  // Means something only together with `view`, which says which state of the catalogue the
  // position was read from.
  std::int64_t index = 0;
  static const RecordSpec<ApplyTheme>& spec();
  bool operator==(const ApplyTheme&) const = default;
};

struct CreateTheme {
  std::string view;
  std::string name;
  static const RecordSpec<CreateTheme>& spec();
  bool operator==(const CreateTheme&) const = default;
};

struct ImportTheme {
  // Subject to the same stamp rule as ApplyTheme, in the schema and again in `refine`.
  std::string view;
  std::string package;
  static const RecordSpec<ImportTheme>& spec();
  bool operator==(const ImportTheme&) const = default;
};

// list_themes, list_libraries: no members.
struct ListThemes {
  // Having no members, any two values compare equal.
  static const RecordSpec<ListThemes>& spec();
  bool operator==(const ListThemes&) const = default;
};

struct AttachLibrary {
  std::string name;
  // `refine` tells the kinds apart by the JSON member "type", with separate checks for "builtIn"
  // and "file".
  session_params::AttachLibrarySource source;
  static const RecordSpec<AttachLibrary>& spec();
  bool operator==(const AttachLibrary&) const = default;
};

struct DetachLibrary {
  // Reaches the editor without the trimming that attach_library applies.
  std::string name;
  static const RecordSpec<DetachLibrary>& spec();
  bool operator==(const DetachLibrary&) const = default;
};

// --- icons, imports and export

struct CreateIcon {
  std::optional<Handle> style;
  std::string icon;
  // Leaving the parent out and passing null are both accepted.
  std::optional<CreateIconParent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  // An empty optional means the field was absent from what was decoded. On a tool call the
  // schema's 24 is put into the arguments first, so an omitted size does not arrive empty.
  std::optional<double> size;
  std::optional<CreateIconColor> color;
  std::optional<CreateIconStrokeWidth> stroke_width;
  std::optional<std::string> name;
  static const RecordSpec<CreateIcon>& spec();
  bool operator==(const CreateIcon&) const = default;
};

struct ListIcons {
  std::optional<std::string> query;
  // An optional keeps an omitted offset apart from an explicit 0.
  std::optional<std::int64_t> offset;
  std::optional<std::int64_t> limit;
  static const RecordSpec<ListIcons>& spec();
  bool operator==(const ListIcons&) const = default;
};

// import_image and import_svg differ only in the default name.
template <bool Svg>
struct ImportFile {
  std::string root;
  std::string relative;
  // Null by default in the spec, for images and SVG files alike.
  std::optional<session_params::ImportImageParent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  std::optional<std::string> name;
  static const RecordSpec<ImportFile>& spec();
  bool operator==(const ImportFile&) const = default;
};
using ImportImage = ImportFile<false>;
using ImportSvg = ImportFile<true>;

struct ImportZqv {
  std::string root;
  std::string path;
  // Three states: absent, false and true.
  std::optional<bool> discard;
  static const RecordSpec<ImportZqv>& spec();
  bool operator==(const ImportZqv&) const = default;
};

struct ExportHtml {
  Handle node;
  std::string root;
  // Held to the portable relative rule and then, part by part, to the folder rule.
  std::string path;
  static const RecordSpec<ExportHtml>& spec();
  bool operator==(const ExportHtml&) const = default;
};

struct GetAssetStatus {
  // Kept as text and matched against the asset id pattern.
  std::string asset;
  static const RecordSpec<GetAssetStatus>& spec();
  bool operator==(const GetAssetStatus&) const = default;
};

}  // namespace florn::mcp::assets
