/*
 * Describes the arguments of the node tools as record specs, which tie each JSON member name to a
 * C++ member and give its limits, default and description. The small helpers at the top hold
 * limits that several records share, so a change there reaches all of their users. Each `spec()`
 * builds its record once, in a function-local static, and returns the same object on later calls.
 * Limits that look alike differ in whether their ends are included, so check the helper before
 * reusing one.
 */
#include "mcp/nodes/node_records.hpp"

#include <string_view>

#include "mcp/params/schema_forms.hpp"
#include "mcp/session_params/leaf_forms.hpp"

namespace florn::mcp::nodes {

namespace {

using params::Field;
using params::kArgumentRecord;

constexpr std::string_view kModule = "florn::mcp::nodes::";
constexpr std::string_view kParentDescription = "Handle of the parent, or omit for the top level of the scene.";
// Besides coordinates this also bounds sizes and scale factors, so raising it widens all three.
constexpr double kMaxCoordinate = 1000000;
constexpr auto kMaxIndex = static_cast<double>(params::kMaxSafeInteger);

// Builds the qualified name of a record: id_of("MoveNode") gives "florn::mcp::nodes::MoveNode".
// Each record passes its own name, so the ids stay distinct.
std::string id_of(std::string_view name) { return std::string(kModule) + std::string(name); }

// The optional parent of the creating tools, with its description.
template <typename T>
Field<T> parent_field(std::optional<PasteNodeParent> T::*member) {
  // PasteNodeParent serves every record here that takes a parent, so a change to that type also
  // reaches groups, shapes, notes and reparenting.
  return params::optional("parent", member).description(std::string(kParentDescription));
}

// A coordinate from -1000000 to 1000000 (create_group, move_node, notes).
template <typename T>
Field<T> coordinate(Field<T> field) {
  // Both ends count as inside: 1000000 and -1000000 are in range.
  return std::move(field).range(-kMaxCoordinate, kMaxCoordinate);
}
// A coordinate strictly inside the range (create_shape).
template <typename T>
Field<T> open_coordinate(Field<T> field) {
  // Here 1000000 itself is out and 999999.5 is in, unlike `coordinate`.
  return std::move(field).exclusive_range(-kMaxCoordinate, kMaxCoordinate);
}
// A scale factor: above 0 and below 1000000.
template <typename T>
Field<T> scale_factor(Field<T> field) {
  // With 0 and negative numbers shut out, a factor can neither flatten a node nor mirror it; 0.5
  // halves it.
  return std::move(field).exclusive_range(0, kMaxCoordinate);
}
// A position among a parent's children.
template <typename T>
Field<T> child_index(Field<T> field) {
  // Zero, the first position, is in range.
  return std::move(field).range(0, kMaxIndex);
}

// Spells out the bounds of `scale_factor` by hand, because the entries of the `factors` tuple are
// not fields and cannot go through that helper. Keep the two in step.
json::Value factor_form() {
  json::Value form = params::number_form();
  form.set("exclusiveMinimum", params::schema_number(0));
  form.set("exclusiveMaximum", params::schema_number(kMaxCoordinate));
  return form;
}

// "centre", or a point {x, y}.
json::Value origin_form(params::SchemaGenerator&) {
  const std::string_view centre[] = {"centre"};
  std::vector<params::RecordMemberForm> point;
  point.push_back({"x", true, session_params::coordinate_form()});
  point.push_back({"y", true, session_params::coordinate_form()});
  return params::union_form({params::string_enum_form(centre), params::record_form(std::move(point))});
}

// A pair of factors such as [2, 0.5], each under the limits of `factor_form`.
json::Value factors_form(params::SchemaGenerator&) { return params::tuple_form({factor_form(), factor_form()}); }

}  // namespace

// --- selection, arrangement and hierarchy

const RecordSpec<CopyNode>& CopyNode::spec() {
  static const RecordSpec<CopyNode> spec{"CopyNode", id_of("CopyNode"), {
      params::required("node", &CopyNode::node),
  }, kArgumentRecord};
  return spec;
}

// Uses the closed range, so a node can be moved to exactly 1000000, a position CreateShape does
// not take.
const RecordSpec<MoveNode>& MoveNode::spec() {
  using R = MoveNode;
  static const RecordSpec<R> spec{"MoveNode", id_of("MoveNode"), {
      params::required("node", &R::node),
      coordinate(params::required("x", &R::x)),
      coordinate(params::required("y", &R::y)),
  }, kArgumentRecord};
  return spec;
}

// With `index` left out the default is 0, the first position and not the end. nodes::call fills
// schema defaults in before it encodes the line.
const RecordSpec<PasteNode>& PasteNode::spec() {
  using R = PasteNode;
  static const RecordSpec<R> spec{"PasteNode", id_of("PasteNode"), {
      parent_field(&R::parent),
      child_index(params::optional("index", &R::index))
          .default_value(json::Value::unsigned_integer(0))
          .description("Position among the destination parent's children, from zero."),
  }, kArgumentRecord};
  return spec;
}

// At least two nodes, as a single one has nothing to line up with.
const RecordSpec<AlignNodes>& AlignNodes::spec() {
  using R = AlignNodes;
  static const RecordSpec<R> spec{"AlignNodes", id_of("AlignNodes"), {
      params::required("nodes", &R::nodes).min_items(2).max_items(256),
      params::required("align", &R::align, align_names()),
  }, kArgumentRecord};
  return spec;
}

// One node is enough for a group. The name 'Group' appears only in the description: no
// default_value is set, so an omitted name is not filled in from the schema.
const RecordSpec<GroupNodes>& GroupNodes::spec() {
  using R = GroupNodes;
  static const RecordSpec<R> spec{"GroupNodes", id_of("GroupNodes"), {
      params::required("nodes", &R::nodes).min_items(1).max_items(256),
      params::optional("name", &R::name).max_length(256).description("Shown in the layer tree. Defaults to 'Group'."),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<ResizeNode>& ResizeNode::spec() {
  using R = ResizeNode;
  // Above 0 and up to 1000000 inclusive. The ends differ in kind, so they are set one by one and
  // not through a range helper. CreateShape has them the other way round.
  const auto size = [](Field<R> field) {
    return std::move(field).bound("exclusiveMinimum", params::schema_number(0)).maximum(params::schema_number(kMaxCoordinate));
  };
  static const RecordSpec<R> spec{"ResizeNode", id_of("ResizeNode"), {
      params::required("node", &R::node),
      size(params::required("width", &R::width)),
      size(params::required("height", &R::height)),
  }, kArgumentRecord};
  return spec;
}

// `factor` is one number and `factors` a pair. Both are optional and the spec sets no rule between
// them, so it does not itself demand that exactly one is given. `factors` and `origin` bring their
// own forms, since neither is a plain value.
const RecordSpec<ScaleNodes>& ScaleNodes::spec() {
  using R = ScaleNodes;
  static const RecordSpec<R> spec{"ScaleNodes", id_of("ScaleNodes"), {
      params::required("handles", &R::handles).min_items(1).max_items(256),
      scale_factor(params::optional("factor", &R::factor)),
      params::optional("factors", &R::factors).form(&factors_form),
      params::required("origin", &R::origin).form(&origin_form),
  }, kArgumentRecord};
  return spec;
}

// Unlike PasteNode and ReparentNode, `index` is required here and has no default.
const RecordSpec<CreateGroup>& CreateGroup::spec() {
  using R = CreateGroup;
  static const RecordSpec<R> spec{"CreateGroup", id_of("CreateGroup"), {
      parent_field(&R::parent),
      child_index(params::required("index", &R::index)),
      coordinate(params::required("x", &R::x)),
      coordinate(params::required("y", &R::y)),
      params::optional("name", &R::name).max_length(256).description("Shown in the layer tree. Defaults to 'Group'."),
  }, kArgumentRecord};
  return spec;
}

// Only `node` is required. With nothing else given the parent is the top level and the index 0, so
// the node goes to the first position there.
const RecordSpec<ReparentNode>& ReparentNode::spec() {
  using R = ReparentNode;
  static const RecordSpec<R> spec{"ReparentNode", id_of("ReparentNode"), {
      params::required("node", &R::node),
      parent_field(&R::parent),
      child_index(params::optional("index", &R::index))
          .default_value(json::Value::unsigned_integer(0))
          .description("Position among the new parent's children, from zero."),
  }, kArgumentRecord};
  return spec;
}

// Takes up to 1024 nodes, four times the 256 of the arranging, grouping and scaling records.
const RecordSpec<AddToSelection>& AddToSelection::spec() {
  static const RecordSpec<AddToSelection> spec{"AddToSelection", id_of("AddToSelection"), {
      params::required("nodes", &AddToSelection::nodes).min_items(1).max_items(1024),
  }, kArgumentRecord};
  return spec;
}

// The empty member list is deliberate in effect: the tool has a record like the others, though it
// takes no arguments.
const RecordSpec<ClearSelection>& ClearSelection::spec() {
  static const RecordSpec<ClearSelection> spec{"ClearSelection", id_of("ClearSelection"), {}, kArgumentRecord};
  return spec;
}

// Three nodes at least: two are both outermost, which leaves none between them to space out.
const RecordSpec<DistributeNodes>& DistributeNodes::spec() {
  using R = DistributeNodes;
  static const RecordSpec<R> spec{"DistributeNodes", id_of("DistributeNodes"), {
      params::required("nodes", &R::nodes).min_items(3).max_items(256),
      params::required("along", &R::along, distribute_names()),
  }, kArgumentRecord};
  return spec;
}

// Both flags are optional, so a call can name one without stating the other; an empty object meets
// the spec too.
const RecordSpec<SetDocumentGrid>& SetDocumentGrid::spec() {
  using R = SetDocumentGrid;
  static const RecordSpec<R> spec{"SetDocumentGrid", id_of("SetDocumentGrid"), {
      params::optional("pixel_grid", &R::pixel_grid),
      params::optional("snap_to_pixel", &R::snap_to_pixel),
  }, kArgumentRecord};
  return spec;
}

// --- one property of one node

const RecordSpec<SetNodeMask>& SetNodeMask::spec() {
  static const RecordSpec<SetNodeMask> spec{"SetNodeMask", id_of("SetNodeMask"), {
      params::required("handle", &SetNodeMask::handle),
      params::required("mask", &SetNodeMask::mask),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeLocked>& SetNodeLocked::spec() {
  static const RecordSpec<SetNodeLocked> spec{"SetNodeLocked", id_of("SetNodeLocked"), {
      params::required("node", &SetNodeLocked::node),
      params::required("locked", &SetNodeLocked::locked),
  }, kArgumentRecord};
  return spec;
}

// A fraction with both ends included: 0.5 is half, while 50 is out of range.
const RecordSpec<SetNodeOpacity>& SetNodeOpacity::spec() {
  static const RecordSpec<SetNodeOpacity> spec{"SetNodeOpacity", id_of("SetNodeOpacity"), {
      params::required("node", &SetNodeOpacity::node),
      params::required("opacity", &SetNodeOpacity::opacity).range(0, 1),
  }, kArgumentRecord};
  return spec;
}

// Both ends are excluded: 179.5 is in range, 180 and -180 are not.
const RecordSpec<SetNodeRotation>& SetNodeRotation::spec() {
  static const RecordSpec<SetNodeRotation> spec{"SetNodeRotation", id_of("SetNodeRotation"), {
      params::required("node", &SetNodeRotation::node),
      params::required("degrees", &SetNodeRotation::degrees).exclusive_range(-180, 180),
  }, kArgumentRecord};
  return spec;
}

// `x` and `y` are factors here, not coordinates, hence `scale_factor`.
const RecordSpec<SetNodeScale>& SetNodeScale::spec() {
  using R = SetNodeScale;
  static const RecordSpec<R> spec{"SetNodeScale", id_of("SetNodeScale"), {
      params::required("node", &R::node),
      scale_factor(params::required("x", &R::x)),
      scale_factor(params::required("y", &R::y)),
  }, kArgumentRecord};
  return spec;
}

// Accepted spellings come from blend_mode_names(), so a new mode is added there and not in this
// record.
const RecordSpec<SetNodeBlendMode>& SetNodeBlendMode::spec() {
  static const RecordSpec<SetNodeBlendMode> spec{"SetNodeBlendMode", id_of("SetNodeBlendMode"), {
      params::required("node", &SetNodeBlendMode::node),
      params::required("mode", &SetNodeBlendMode::mode, blend_mode_names()),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeVisibility>& SetNodeVisibility::spec() {
  static const RecordSpec<SetNodeVisibility> spec{"SetNodeVisibility", id_of("SetNodeVisibility"), {
      params::required("node", &SetNodeVisibility::node),
      params::required("visible", &SetNodeVisibility::visible),
  }, kArgumentRecord};
  return spec;
}

// The JSON name is camelCase while the C++ member is snake_case; the string is what clients send.
const RecordSpec<SetNodeClipsContent>& SetNodeClipsContent::spec() {
  static const RecordSpec<SetNodeClipsContent> spec{"SetNodeClipsContent", id_of("SetNodeClipsContent"), {
      params::required("node", &SetNodeClipsContent::node),
      params::required("clipsContent", &SetNodeClipsContent::clips_content),
  }, kArgumentRecord};
  return spec;
}

// --- shapes and notes

const RecordSpec<CreateShape>& CreateShape::spec() {
  using R = CreateShape;
  // From 0 inclusive to just below 1000000. A zero width can therefore be created, though
  // ResizeNode does not accept one.
  const auto size = [](Field<R> field) {
    return std::move(field).minimum(params::schema_number(0)).bound("exclusiveMaximum", params::schema_number(kMaxCoordinate));
  };
  // Position uses the open range, unlike groups and notes. An omitted name has "" as its schema
  // default, so later steps see an empty string instead of a missing member.
  static const RecordSpec<R> spec{"CreateShape", id_of("CreateShape"), {
      parent_field(&R::parent),
      params::required("shape", &R::shape),
      open_coordinate(params::required("x", &R::x)),
      open_coordinate(params::required("y", &R::y)),
      size(params::required("width", &R::width)),
      size(params::required("height", &R::height)),
      params::optional("name", &R::name).default_value(json::Value::string("")).max_length(256),
  }, kArgumentRecord};
  return spec;
}

const RecordSpec<SetShape>& SetShape::spec() {
  static const RecordSpec<SetShape> spec{"SetShape", id_of("SetShape"), {
      params::required("handle", &SetShape::handle),
      params::required("shape", &SetShape::shape),
  }, kArgumentRecord};
  return spec;
}

// The kinds come from the session_params table, so their spelling is shared with the code that
// uses it there. The text limit is repeated in SetNoteText.
const RecordSpec<CreateNote>& CreateNote::spec() {
  using R = CreateNote;
  static const RecordSpec<R> spec{"CreateNote", id_of("CreateNote"), {
      parent_field(&R::parent),
      params::required("kind", &R::kind, session_params::note_kind_names()),
      params::required("text", &R::text).max_length(4096),
      coordinate(params::required("x", &R::x)),
      coordinate(params::required("y", &R::y)),
  }, kArgumentRecord};
  return spec;
}

// Holds the same 4096 limit as CreateNote; with a lower one, a note could be created with a text
// that cannot be set again. No minimum is set, so an empty text is in range.
const RecordSpec<SetNoteText>& SetNoteText::spec() {
  static const RecordSpec<SetNoteText> spec{"SetNoteText", id_of("SetNoteText"), {
      params::required("node", &SetNoteText::node),
      params::required("text", &SetNoteText::text).max_length(4096),
  }, kArgumentRecord};
  return spec;
}

// --- paints and strokes

const RecordSpec<SetNodePaints>& SetNodePaints::spec() {
  // The list is required, so removing the fill takes an explicit [] and not an omitted member.
  static const RecordSpec<SetNodePaints> spec{"SetNodePaints", id_of("SetNodePaints"), {
      params::required("node", &SetNodePaints::node),
      params::required("paints", &SetNodePaints::paints)
          .max_items(64)
          .description("Paints from bottom to top. An empty list draws no fill."),
  }, kArgumentRecord};
  return spec;
}

// `stroke` is optional: an object with `node` alone meets the spec, in contrast to the required
// list of SetNodePaints.
const RecordSpec<SetNodeStroke>& SetNodeStroke::spec() {
  static const RecordSpec<SetNodeStroke> spec{"SetNodeStroke", id_of("SetNodeStroke"), {
      params::required("node", &SetNodeStroke::node),
      params::optional("stroke", &SetNodeStroke::stroke),
  }, kArgumentRecord};
  return spec;
}

// The JSON member names match SetNodeStroke, but this is a record of its own with its own id, so a
// change to one does not carry over to the other.
const RecordSpec<SetNodeStrokePaints>& SetNodeStrokePaints::spec() {
  static const RecordSpec<SetNodeStrokePaints> spec{"SetNodeStrokePaints", id_of("SetNodeStrokePaints"), {
      params::required("node", &SetNodeStrokePaints::node),
      params::optional("stroke", &SetNodeStrokePaints::stroke),
  }, kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::nodes
