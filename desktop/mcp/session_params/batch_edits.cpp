/*
 * Defines the field tables by which each kind of batch edit is decoded, limited and written back,
 * and chooses the table that reads a given entry. Each spec() builds its table once, on first
 * call, and returns a reference to that static. Kinds that share a shape take their member names
 * and limits from switches on the alternative's index. That index ties everything together:
 * kBatchKinds, the order of the variant's alternatives, the switches and the narrowed readers must
 * agree, so a kind can only be moved or added in all of them at once. Decoding enters through
 * ApplyEditsEditsItem::read_json, and write_batch turns decoded edits back into one object.
 */
#include "mcp/session_params/batch_edits.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mcp/session_params/leaf_forms.hpp"

namespace florn::mcp::session_params {

namespace {

// Gives the shared shapes the same naming pattern as the records spelled out by hand: 7 becomes
// "ApplyEditsEditsItemV7".
std::string alternative_name(int index) { return "ApplyEditsEditsItemV" + std::to_string(index); }

// The value members of the shared shapes, by alternative.
std::string_view first_member(int index) {
  // Covers exactly the indices for which a shared shape is instantiated below. The others have
  // hand-written records and do not ask, so the empty default is not used as a member name.
  switch (index) {
    case 5:
    case 8:
      return "x";
    case 6:
      return "width";
    case 7:
      return "degrees";
    case 9:
      return "visible";
    case 10:
      return "locked";
    case 11:
      return "name";
    case 12:
      return "content";
    case 15:
      return "opacity";
    case 17:
      return "mask";
    case 18:
      return "clipsContent";
    default:
      return {};
  }
}

// Only the pair shapes 5, 6 and 8 ask for this: 6 pairs width with height, while 5 and 8 pair x
// with y.
std::string_view second_member(int index) { return index == 6 ? "height" : "y"; }

// Limits positions on both sides of zero and lengths from zero up.
constexpr double kBatchMaxCoordinate = 1000000;
constexpr std::string_view kSolidPaintsDescription = "Solid paints from bottom to top. An empty list draws no fill.";

// The bounds of a shared shape's value members, by alternative.
template <typename T>
params::Field<T> batch_bounded(int index, params::Field<T> field) {
  // An ordinary run-time switch, so every branch has to compile for each record type passed in,
  // even though one record only ever takes one of them.
  switch (index) {
    case 5:
      return std::move(field).range(-kBatchMaxCoordinate, kBatchMaxCoordinate);
    case 6:
      return std::move(field).range(0, kBatchMaxCoordinate);
    case 7:
      return std::move(field).exclusive_range(-180, 180);
    case 8:
      // The same two numbers as case 6, but exclusive: a 0 that passes as a width is refused here.
      return std::move(field).exclusive_range(0, kBatchMaxCoordinate);
    case 11:
      return std::move(field).max_length(256);
    case 12:
      return std::move(field).max_length(4096);
    case 15:
      return std::move(field).range(0, 1);
    default:
      // Kinds without a limit get their field back unchanged; returning a by-value parameter moves
      // it, so no std::move is needed.
      return field;
  }
}

template <typename T>
params::Field<T> batch_position(params::Field<T> field) {
  // The same limits as case 5 above, for records that name their own x and y. A change to how far
  // a node may be placed belongs in both.
  return std::move(field).range(-kBatchMaxCoordinate, kBatchMaxCoordinate);
}
template <typename T>
params::Field<T> batch_length(params::Field<T> field) {
  // Zero is allowed, so a frame of width 0 decodes while one of width -1 is refused.
  return std::move(field).range(0, kBatchMaxCoordinate);
}
template <typename T>
params::Field<T> batch_node_name(params::Field<T> field) {
  // The callback ignores the generator it is handed, so a name is described the same way in every
  // record that uses this helper.
  return std::move(field).form([](params::SchemaGenerator&) { return optional_name_form(); });
}
template <typename T>
params::Field<T> batch_child_index(params::Field<T> field) {
  // Shared by createGroup and reparentNode, so that both describe their index alike.
  return std::move(field).form([](params::SchemaGenerator&) { return child_index_form(); });
}

// Builds the three-field table of a node edit with one value: kind, node, then the given field.
// The statics exist once per T, not per index, so T must belong to a single index; NodeFlagEdit<9>
// and NodeFlagEdit<10> are distinct types and get separate tables. Callers build the value field
// on every call, but only the first call's field is moved into the table.
template <typename T>
const RecordSpec<T>& node_value_spec(int index, params::Field<T> value) {
  // Declared before spec, so it is ready when spec is built and is destroyed only after it.
  static const std::string name = alternative_name(index);
  static const RecordSpec<T> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &T::kind, params::tag(kBatchKinds[index])),
      params::required("node", &T::node),
      std::move(value),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace

const RecordSpec<ApplyEditsEditsItemV0>& ApplyEditsEditsItemV0::spec() {
  using V = ApplyEditsEditsItemV0;
  // The order of fields here, as in the tables below, is also the order in which the array form is
  // read. Moving a line therefore changes the meaning of array entries even though objects still
  // decode the same.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV0", "florn::mcp::session_params::ApplyEditsEditsItemV0", {
      params::required("kind", &V::kind, params::tag("createNote")),
      params::optional("parent", &V::parent),
      params::required("noteKind", &V::note_kind, note_kind_names()),
      params::required("text", &V::text).max_length(4096),
      batch_position(params::required("x", &V::x)),
      batch_position(params::required("y", &V::y)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV1>& ApplyEditsEditsItemV1::spec() {
  using V = ApplyEditsEditsItemV1;
  // The text limit equals the one in createNote, so any text that fits a new note can also be set
  // later.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV1", "florn::mcp::session_params::ApplyEditsEditsItemV1", {
      params::required("kind", &V::kind, params::tag("setNoteText")),
      params::required("node", &V::node),
      params::required("text", &V::text).max_length(4096),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV2>& ApplyEditsEditsItemV2::spec() {
  using V = ApplyEditsEditsItemV2;
  // In the array form a null must hold the parent's place to reach x: ["createFrame", null, 0, 0,
  // 100, 50.5, "F"] puts 100 in width and 50.5 in height.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV2", "florn::mcp::session_params::ApplyEditsEditsItemV2", {
      params::required("kind", &V::kind, params::tag("createFrame")),
      params::optional("parent", &V::parent),
      batch_position(params::required("x", &V::x)),
      batch_position(params::required("y", &V::y)),
      batch_length(params::required("width", &V::width)),
      batch_length(params::required("height", &V::height)),
      batch_node_name(params::optional("name", &V::name)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV3>& ApplyEditsEditsItemV3::spec() {
  using V = ApplyEditsEditsItemV3;
  // The text size goes through the length helper and so shares the bounds of a width; content has
  // the same 4096 limit as alternative 12.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV3", "florn::mcp::session_params::ApplyEditsEditsItemV3", {
      params::required("kind", &V::kind, params::tag("createText")),
      params::optional("parent", &V::parent),
      batch_position(params::required("x", &V::x)),
      batch_position(params::required("y", &V::y)),
      batch_length(params::required("size", &V::size)),
      params::required("content", &V::content).max_length(4096),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV4>& ApplyEditsEditsItemV4::spec() {
  using V = ApplyEditsEditsItemV4;
  // The optional index stands between parent and x, which makes x the fourth element in the array
  // form, not the third as in createFrame.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV4", "florn::mcp::session_params::ApplyEditsEditsItemV4", {
      params::required("kind", &V::kind, params::tag("createGroup")),
      params::optional("parent", &V::parent),
      batch_child_index(params::optional("index", &V::index)),
      batch_position(params::required("x", &V::x)),
      batch_position(params::required("y", &V::y)),
      batch_node_name(params::optional("name", &V::name)),
  }, params::kArgumentRecord};
  return spec;
}

template <int N>
const RecordSpec<NodePairEdit<N>>& NodePairEdit<N>::spec() {
  // Each N has its own pair of statics. For N = 6 the table reads kind, node, width and height,
  // with both numbers held to 0 through 1000000, because the bounds are chosen by N and not by
  // member.
  static const std::string name = alternative_name(N);
  static const RecordSpec<NodePairEdit> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &NodePairEdit::kind, params::tag(kBatchKinds[N])),
      params::required("node", &NodePairEdit::node),
      batch_bounded(N, params::required(first_member(N), &NodePairEdit::first)),
      batch_bounded(N, params::required(second_member(N), &NodePairEdit::second)),
  }, params::kArgumentRecord};
  return spec;
}
// The body of spec() is visible only in this file, so other files can link only to the values of N
// instantiated here. A new pair kind needs a line here as well as its cases in the switches above.
template struct NodePairEdit<5>;
template struct NodePairEdit<6>;
template struct NodePairEdit<8>;

template <int N>
const RecordSpec<NodeNumberEdit<N>>& NodeNumberEdit<N>::spec() {
  // The field is named and bounded before it is handed over: 7 gives "degrees" with its exclusive
  // range, 15 gives "opacity" from 0 to 1.
  return node_value_spec<NodeNumberEdit>(N, batch_bounded(N, params::required(first_member(N), &NodeNumberEdit::value)));
}
template struct NodeNumberEdit<7>;
template struct NodeNumberEdit<15>;

template <int N>
const RecordSpec<NodeFlagEdit<N>>& NodeFlagEdit<N>::spec() {
  // Skips batch_bounded because a flag has no range or length to limit.
  return node_value_spec<NodeFlagEdit>(N, params::required(first_member(N), &NodeFlagEdit::value));
}
template struct NodeFlagEdit<9>;
template struct NodeFlagEdit<10>;
template struct NodeFlagEdit<17>;
template struct NodeFlagEdit<18>;

template <int N>
const RecordSpec<NodeTextEdit<N>>& NodeTextEdit<N>::spec() {
  // Index 11 yields "name" with at most 256, index 12 "content" with at most 4096.
  return node_value_spec<NodeTextEdit>(N, batch_bounded(N, params::required(first_member(N), &NodeTextEdit::value)));
}
template struct NodeTextEdit<11>;
template struct NodeTextEdit<12>;

const RecordSpec<ApplyEditsEditsItemV13>& ApplyEditsEditsItemV13::spec() {
  using V = ApplyEditsEditsItemV13;
  // Only the upper count is limited, since an empty list is meaningful here: it removes the fill.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV13", "florn::mcp::session_params::ApplyEditsEditsItemV13", {
      params::required("kind", &V::kind, params::tag("setNodeFill")),
      params::required("node", &V::node),
      params::required("colors", &V::colors).max_items(64).description(std::string(kSolidPaintsDescription)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV14>& ApplyEditsEditsItemV14::spec() {
  using V = ApplyEditsEditsItemV14;
  // Has the same limit of 64 as the colours of setNodeFill, but its items are full paints.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV14", "florn::mcp::session_params::ApplyEditsEditsItemV14", {
      params::required("kind", &V::kind, params::tag("setNodePaints")),
      params::required("node", &V::node),
      params::required("paints", &V::paints).max_items(64).description(std::string(kPaintsDescription)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV16>& ApplyEditsEditsItemV16::spec() {
  using V = ApplyEditsEditsItemV16;
  // The radius may be a single number or a list of four, such as 8 or [1, 2, 3, 4]; its own type
  // tells the two apart.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV16", "florn::mcp::session_params::ApplyEditsEditsItemV16", {
      params::required("kind", &V::kind, params::tag("setNodeCornerRadius")),
      params::required("node", &V::node),
      params::required("radius", &V::radius),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV19>& ApplyEditsEditsItemV19::spec() {
  using V = ApplyEditsEditsItemV19;
  // Parent and index are both optional, so an entry with only kind and node decodes.
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV19", "florn::mcp::session_params::ApplyEditsEditsItemV19", {
      params::required("kind", &V::kind, params::tag("reparentNode")),
      params::required("node", &V::node),
      params::optional("parent", &V::parent),
      batch_child_index(params::optional("index", &V::index)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEdits>& ApplyEdits::spec() {
  // The member name must stay the same as the one write_batch writes, or its output would no
  // longer read back as this record. The limit of 256 applies when decoding; write_batch does not
  // check it.
  static const RecordSpec<ApplyEdits> spec{"ApplyEdits", "florn::mcp::session_params::ApplyEdits", {
      params::required("edits", &ApplyEdits::edits)
          .max_items(256)
          .description("Applied in order, as one entry in the undo history."),
  }, params::kArgumentRecord};
  return spec;
}

// Produces the single normalised object for a batch. An empty span still gives {"edits":[]}, so
// the member is present in every result.
json::Value write_batch(std::span<const ApplyEditsEditsItem> edits) {
  json::Value::Array members;
  members.reserve(edits.size());
  // Keeps the given order, which matters because the edits are applied one after another.
  for (const ApplyEditsEditsItem& edit : edits) members.push_back(params::write_value(edit));
  return json::Value::object({{"edits", json::Value::array(std::move(members))}});
}

namespace {

// Used for the full, the narrowed and the empty union alike, so a refusal names the same type
// whichever path was taken.
constexpr std::string_view kBatchUnionName = "ApplyEditsEditsItem";

// The kind a member in memory names: its "kind" member, or its first
// element in the array form, given as the name or as {name: null}.
std::optional<std::size_t> named_batch_kind(const json::Value& member) {
  // Stays null for a scalar, an empty array or an object without "kind"; all of these end as no
  // kind.
  const json::Value* kind = nullptr;
  if (member.kind() == json::Value::Kind::Object) {
    kind = member.find("kind");
  } else if (member.kind() == json::Value::Kind::Array && !member.as_array().empty()) {
    kind = &member.as_array().front();
  }
  if (kind == nullptr) return std::nullopt;
  std::string_view name;
  if (kind->kind() == json::Value::Kind::String) {
    name = kind->as_string();
  } else if (kind->kind() == json::Value::Kind::Object && kind->as_object().size() == 1 &&
             kind->as_object().front().value.is_null()) {
    // {"moveNode": null} yields "moveNode". A second member or a value other than null makes the
    // form unreadable as a kind.
    name = kind->as_object().front().name;
  } else {
    return std::nullopt;
  }
  // The match is exact, including case, and the position found is the index of the alternative
  // that reads the entry.
  for (std::size_t i = 0; i < std::size(kBatchKinds); ++i) {
    if (kBatchKinds[i] == name) return i;
  }
  return std::nullopt;
}

using BatchUnion = json::UntaggedUnion<ApplyEditsEditsItem>;

// For each kind, the union narrowed to the one record that reads it.
template <std::size_t... I>
std::vector<BatchUnion> narrowed_batch_unions(std::index_sequence<I...>) {
  std::vector<BatchUnion> unions;
  unions.reserve(sizeof...(I));
  (unions.push_back(BatchUnion(
       kBatchUnionName,
       {json::alternative<ApplyEditsEditsItem>(
           params::reader_for<std::variant_alternative_t<I, ApplyEditsEditsItem::Base>>())})),
   ...);
  return unions;
}

}  // namespace

// Every record demands its own "kind", so only the record a member's kind
// names can read it: content already in memory goes to that record alone,
// skipping the refusals of the records before it, which are dropped anyway.
// The result and the refusal are those of trying all twenty in order.
json::Read<ApplyEditsEditsItem> ApplyEditsEditsItem::read_json(json::Source& in) {
  // All three are built once, on the first call: the full union for content that cannot be
  // inspected beforehand, one single-record union per kind, and a union without alternatives that
  // only refuses.
  static const BatchUnion every = params::untagged_union<ApplyEditsEditsItem>(kBatchUnionName);
  static const std::vector<BatchUnion> narrowed =
      narrowed_batch_unions(std::make_index_sequence<std::variant_size_v<Base>>{});
  static const BatchUnion none(kBatchUnionName, {});
  const json::Value* content = in.in_memory();
  // Without content in memory the kind cannot be looked up ahead of reading, so every alternative
  // is tried.
  if (content == nullptr) return every(in);
  const auto kind = named_batch_kind(*content);
  // An entry that names reparentNode goes straight to alternative 19, and a mistake in its other
  // members is then refused by that one record. An unknown or missing kind goes to the empty
  // union, so it is refused as matching nothing. The indexing holds only while kBatchKinds has no
  // more names than the variant has alternatives.
  return kind ? narrowed[*kind](in) : none(in);
}

}  // namespace florn::mcp::session_params
