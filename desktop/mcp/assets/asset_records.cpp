/*
 * Builds the table-like specs that tie JSON argument names to struct members, together with
 * bounds, patterns, defaults and value forms. Every `spec()` keeps its table in a function-local
 * static, built on the first call and returned by reference from then on. Small helpers above them
 * hold the field rules that several records share. The defaults declared here reach a call through
 * the tool's input schema, before the request is encoded.
 */
#include "mcp/assets/asset_records.hpp"

#include <string_view>

#include "mcp/assets/leaf_types.hpp"
#include "mcp/params/argument_readers.hpp"
#include "mcp/params/schema_forms.hpp"
#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::assets {

namespace {

using params::Field;
using params::kArgumentRecord;

constexpr std::string_view kModule = "florn::mcp::assets::";
// A safe integer converts to double without loss, so the upper bound is the limit itself.
constexpr auto kMaxIndex = static_cast<double>(params::kMaxSafeInteger);

// For "GetPath" this gives "florn::mcp::assets::GetPath".
std::string id_of(std::string_view name) { return std::string(kModule) + std::string(name); }

// Finds the form by leaf type, so fields naming the same leaf share one definition; a change to
// AddPathPointX reaches add, move, handle and icon records alike.
template <typename Leaf>
params::FormBuilder leaf() {
  return params::form_of<Leaf>();
}

// A zero-based index, read by the safe-integer rule.
template <typename T>
Field<T> index_field(std::string_view name, std::int64_t T::*member) {
  // Reader and range belong together: the reader governs how the number is decoded, while the
  // range is what the schema shows and checks.
  return params::required(name, member, &params::read_safe_integer).range(0, kMaxIndex);
}

// A theme catalogue's view stamp: decimal digits without a leading zero.
template <typename T>
Field<T> view_field(std::string T::*member) {
  return params::required("view", member).pattern(params::kViewPattern);
}

// A library's name: 1 to 256 characters without control characters.
template <typename T>
Field<T> library_name_field(std::string T::*member) {
  return params::required("name", member).min_length(1).max_length(256).pattern(params::kLibraryNamePattern);
}

// create_icon's parent: a handle or null, with its description.
json::Value icon_parent_form(params::SchemaGenerator&) {
  // The description is set after wrapping, so it sits on the nullable form as a whole and not on
  // the handle inside it.
  json::Value form = params::nullable_form(params::handle_form());
  params::set_description(form, "Handle of the parent, or omit for the top level of the scene.");
  return form;
}

// Alpha 1 with the three channels at 0 is opaque black.
json::Value icon_color_default() {
  return json::Value::object({{"alpha", json::Value::unsigned_integer(1)},
                              {"blue", json::Value::unsigned_integer(0)},
                              {"green", json::Value::unsigned_integer(0)},
                              {"red", json::Value::unsigned_integer(0)}});
}

}  // namespace

// --- path editing

const RecordSpec<GetPath>& GetPath::spec() {
  // The static is initialised once even when threads race to the first call, and the reference
  // stays valid until program exit.
  static const RecordSpec<GetPath> spec{"GetPath", id_of("GetPath"), {
      params::required("node", &GetPath::node),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<AddPathPoint>& AddPathPoint::spec() {
  using R = AddPathPoint;
  // One spec serves both adding and moving, so a bound changed here changes two tools.
  static const RecordSpec<R> spec{"AddPathPoint", id_of("AddPathPoint"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("point", &R::point),
      params::required("x", &R::x).form(leaf<AddPathPointX>()),
      params::required("y", &R::y).form(leaf<AddPathPointX>()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<SetPointKind>& SetPointKind::spec() {
  using R = SetPointKind;
  // `smooth` is required, so leaving it out is an error and not a silent false.
  static const RecordSpec<R> spec{"SetPointKind", id_of("SetPointKind"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("point", &R::point),
      params::required("smooth", &R::smooth),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<InsertPathPoint>& InsertPathPoint::spec() {
  using R = InsertPathPoint;
  // The range is open at both ends: 0 and 1 fall outside it, 0.5 inside.
  static const RecordSpec<R> spec{"InsertPathPoint", id_of("InsertPathPoint"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("segment", &R::segment),
      params::required("t", &R::t).exclusive_range(0, 1),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<RemovePathPoint>& RemovePathPoint::spec() {
  using R = RemovePathPoint;
  // Uses the same index rule as AddPathPoint, so a pair accepted there has the right form here;
  // whether such a point exists is not a matter for the spec.
  static const RecordSpec<R> spec{"RemovePathPoint", id_of("RemovePathPoint"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("point", &R::point),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<MovePathHandle>& MovePathHandle::spec() {
  using R = MovePathHandle;
  // Addresses a segment, not a point, and picks one of its handles by a name from the shared name
  // table.
  static const RecordSpec<R> spec{"MovePathHandle", id_of("MovePathHandle"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("segment", &R::segment),
      params::required("handle", &R::handle, session_params::path_handle_names()),
      params::required("x", &R::x).form(leaf<AddPathPointX>()),
      params::required("y", &R::y).form(leaf<AddPathPointX>()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ConnectPoints>& ConnectPoints::spec() {
  using R = ConnectPoints;
  // The JSON names are camel case while the members are snake case, so "otherPoint" fills
  // other_point. Nothing in the spec demands that the two index pairs differ.
  static const RecordSpec<R> spec{"ConnectPoints", id_of("ConnectPoints"), {
      params::required("node", &R::node),
      index_field("subpath", &R::subpath),
      index_field("point", &R::point),
      index_field("otherSubpath", &R::other_subpath),
      index_field("otherPoint", &R::other_point),
  }, kArgumentRecord};
  return spec;
}

// --- instances and overrides

const RecordSpec<SwapInstance>& SwapInstance::spec() {
  // Both fields have the same C++ type, so the compiler would not notice if the two member
  // pointers were exchanged.
  static const RecordSpec<SwapInstance> spec{"SwapInstance", id_of("SwapInstance"), {
      params::required("node", &SwapInstance::node),
      params::required("scene", &SwapInstance::scene),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ClearOverride>& ClearOverride::spec() {
  using R = ClearOverride;
  // The path needs at least one handle, and the key must be one of the names in the override
  // table.
  static const RecordSpec<R> spec{"ClearOverride", id_of("ClearOverride"), {
      params::required("instance", &R::instance),
      params::required("path", &R::path).min_items(1),
      params::required("key", &R::key, session_params::override_key_names()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<GetInstanceNodes>& GetInstanceNodes::spec() {
  // With no handles there would be no node in the open scene to start from, hence the minimum of
  // one.
  static const RecordSpec<GetInstanceNodes> spec{"GetInstanceNodes", id_of("GetInstanceNodes"), {
      params::required("path", &GetInstanceNodes::path)
          .min_items(1)
          .description("Instance handles, outermost first. The first is a node in the open scene."),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<GetSceneInstances>& GetSceneInstances::spec() {
  // This spec also stands behind delete_scene, so a field added for listing instances would appear
  // in that tool's arguments too.
  static const RecordSpec<GetSceneInstances> spec{"GetSceneInstances", id_of("GetSceneInstances"), {
      params::required("scene", &GetSceneInstances::scene),
  }, kArgumentRecord};
  return spec;
}

// --- styles

const RecordSpec<DeleteStyle>& DeleteStyle::spec() {
  // The handle's own form is the whole rule; no further bound is added.
  static const RecordSpec<DeleteStyle> spec{"DeleteStyle", id_of("DeleteStyle"), {
      params::required("style", &DeleteStyle::style),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<DetachStyle>& DetachStyle::spec() {
  using R = DetachStyle;
  // `slot` is the one field that may be left out; `node` and `kind` are required.
  static const RecordSpec<R> spec{"DetachStyle", id_of("DetachStyle"), {
      params::optional("slot", &R::slot, session_params::color_style_slot_names()),
      params::required("node", &R::node),
      params::required("kind", &R::kind, session_params::style_kind_names()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<RenameStyle>& RenameStyle::spec() {
  // An upper bound alone is set, where library names also carry a minimum and a pattern.
  static const RecordSpec<RenameStyle> spec{"RenameStyle", id_of("RenameStyle"), {
      params::required("style", &RenameStyle::style),
      params::required("name", &RenameStyle::name).max_length(256),
  }, kArgumentRecord};
  return spec;
}

// --- themes and libraries

const RecordSpec<ApplyTheme>& ApplyTheme::spec() {
  // The pattern keeps the stamp textual, so its digits never pass through a double and cannot be
  // rounded.
  static const RecordSpec<ApplyTheme> spec{"ApplyTheme", id_of("ApplyTheme"), {
      view_field(&ApplyTheme::view),
      index_field("index", &ApplyTheme::index),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<CreateTheme>& CreateTheme::spec() {
  // The name carries no bound in the schema; `refine` applies the 1 to 256 character rule to it,
  // with its own message.
  static const RecordSpec<CreateTheme> spec{"CreateTheme", id_of("CreateTheme"), {
      view_field(&CreateTheme::view),
      params::required("name", &CreateTheme::name),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ImportTheme>& ImportTheme::spec() {
  // The package is treated as plain text here, limited in length but not looked into.
  static const RecordSpec<ImportTheme> spec{"ImportTheme", id_of("ImportTheme"), {
      view_field(&ImportTheme::view),
      params::required("package", &ImportTheme::package).max_length(262144),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ListThemes>& ListThemes::spec() {
  // An empty field list still makes a full record, so the two tools without arguments go through
  // the same machinery as the others.
  static const RecordSpec<ListThemes> spec{"ListThemes", id_of("ListThemes"), {}, kArgumentRecord};
  return spec;
}

const RecordSpec<AttachLibrary>& AttachLibrary::spec() {
  // The name rule is shared with DetachLibrary. For attaching, `refine` measures the length again
  // after trimming, and it also checks the source.
  static const RecordSpec<AttachLibrary> spec{"AttachLibrary", id_of("AttachLibrary"), {
      library_name_field(&AttachLibrary::name),
      params::required("source", &AttachLibrary::source),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<DetachLibrary>& DetachLibrary::spec() {
  // Detaching does not trim: " a " is looked up with its spaces, where attaching would have turned
  // it into "a".
  static const RecordSpec<DetachLibrary> spec{"DetachLibrary", id_of("DetachLibrary"), {
      library_name_field(&DetachLibrary::name),
  }, kArgumentRecord};
  return spec;
}

// --- icons, imports and export

const RecordSpec<CreateIcon>& CreateIcon::spec() {
  using R = CreateIcon;
  // The size range is half open: 0 is refused by the exclusive minimum, while 10000 is still
  // allowed. Without a size the icon gets 24, and without a color it gets opaque black. `index`
  // has no default and must be given even when the parent is omitted.
  static const RecordSpec<R> spec{"CreateIcon", id_of("CreateIcon"), {
      params::optional("style", &R::style),
      params::required("icon", &R::icon).form(leaf<CreateIconIcon>()),
      params::optional("parent", &R::parent).form(&icon_parent_form),
      index_field("index", &R::index),
      params::required("x", &R::x).form(leaf<AddPathPointX>()),
      params::required("y", &R::y).form(leaf<AddPathPointX>()),
      params::optional("size", &R::size)
          .bound("exclusiveMinimum", params::schema_number(0))
          .maximum(params::schema_number(10000))
          .default_value(json::Value::unsigned_integer(24)),
      params::optional("color", &R::color).default_value(icon_color_default()),
      params::optional("strokeWidth", &R::stroke_width),
      params::optional("name", &R::name).form(leaf<CreateIconName>()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ListIcons>& ListIcons::spec() {
  using R = ListIcons;
  // The limit runs from 1 to 200 and is 100 when left out. Both numbers use the safe-integer
  // reader, but the offset's bounds come from its leaf form. The query shares its form with the
  // icon name.
  static const RecordSpec<R> spec{"ListIcons", id_of("ListIcons"), {
      params::optional("query", &R::query).form(leaf<CreateIconName>()),
      params::optional("offset", &R::offset, &params::read_safe_integer).form(leaf<ListIconsOffset>()),
      params::optional("limit", &R::limit, &params::read_safe_integer)
          .range(1, 200)
          .default_value(json::Value::unsigned_integer(100)),
  }, kArgumentRecord};
  return spec;
}

// One body serves both imports, and each instantiation has its own pair of statics. With Svg true
// the record is named ImportSvg and its id is florn::mcp::assets::ImportSvg.
template <bool Svg>
const RecordSpec<ImportFile<Svg>>& ImportFile<Svg>::spec() {
  using R = ImportFile<Svg>;
  // Declared ahead of the spec, whose initialiser reads it twice.
  static const std::string name = Svg ? "ImportSvg" : "ImportImage";
  // Both arms of the name field are compiled for either flag and one is evaluated. The SVG arm
  // sets default and length in place, while the image arm takes its rules from a leaf.
  static const RecordSpec<R> spec{name, id_of(name), {
      params::required("root", &R::root).form(leaf<ImportImageRoot>()),
      params::required("relative", &R::relative).form(leaf<ImportImageRelative>()),
      params::optional("parent", &R::parent).default_value(json::Value::null()),
      index_field("index", &R::index),
      params::required("x", &R::x).form(leaf<ImportImageX>()),
      params::required("y", &R::y).form(leaf<ImportImageX>()),
      Svg ? params::optional("name", &R::name).default_value(json::Value::string("SVG")).max_length(256)
          : params::optional("name", &R::name).form(leaf<ImportImageName>()),
  }, kArgumentRecord};
  return spec;
}
// The template's body lives in this source file, so both instantiations are spelled out; without
// them other units that call `spec()` would fail to link.
template struct ImportFile<false>;
template struct ImportFile<true>;

const RecordSpec<ImportZqv>& ImportZqv::spec() {
  // The root shares its form with the image imports, but the path has a form of its own, and
  // `refine` adds the rules on extension and path parts.
  static const RecordSpec<ImportZqv> spec{"ImportZqv", id_of("ImportZqv"), {
      params::required("root", &ImportZqv::root).form(leaf<ImportImageRoot>()),
      params::required("path", &ImportZqv::path).form(leaf<ImportZqvPath>()),
      params::optional("discard", &ImportZqv::discard).form(leaf<ImportZqvDiscard>()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ExportHtml>& ExportHtml::spec() {
  // The path borrows the image import's relative form. `refine` then holds it to two further
  // rules, one for relative paths and one for folder names.
  static const RecordSpec<ExportHtml> spec{"ExportHtml", id_of("ExportHtml"), {
      params::required("node", &ExportHtml::node),
      params::required("root", &ExportHtml::root).form(leaf<ImportImageRoot>()),
      params::required("path", &ExportHtml::path).form(leaf<ImportImageRelative>()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<GetAssetStatus>& GetAssetStatus::spec() {
  // The pattern checks the id's form; it says nothing on whether the asset exists.
  static const RecordSpec<GetAssetStatus> spec{"GetAssetStatus", id_of("GetAssetStatus"), {
      params::required("asset", &GetAssetStatus::asset)
          .pattern(params::kAssetIdPattern)
          .description("Content-addressed asset id returned by the editor"),
  }, kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::assets
