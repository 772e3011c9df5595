#include "mcp/session_params/batch_edits.hpp"

#include <string>

namespace florn::mcp::session_params {

namespace {

std::string alternative_name(int index) { return "ApplyEditsEditsItemV" + std::to_string(index); }

// The value members of the shared shapes, by alternative.
std::string_view first_member(int index) {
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

std::string_view second_member(int index) { return index == 6 ? "height" : "y"; }

template <typename T>
const RecordSpec<T>& node_value_spec(int index, params::Field<T> value) {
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
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV0", "florn::mcp::session_params::ApplyEditsEditsItemV0", {
      params::required("kind", &V::kind, params::tag("createNote")),
      params::optional("parent", &V::parent),
      params::required("noteKind", &V::note_kind, note_kind_names()),
      params::required("text", &V::text),
      params::required("x", &V::x),
      params::required("y", &V::y),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV1>& ApplyEditsEditsItemV1::spec() {
  using V = ApplyEditsEditsItemV1;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV1", "florn::mcp::session_params::ApplyEditsEditsItemV1", {
      params::required("kind", &V::kind, params::tag("setNoteText")),
      params::required("node", &V::node),
      params::required("text", &V::text),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV2>& ApplyEditsEditsItemV2::spec() {
  using V = ApplyEditsEditsItemV2;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV2", "florn::mcp::session_params::ApplyEditsEditsItemV2", {
      params::required("kind", &V::kind, params::tag("createFrame")),
      params::optional("parent", &V::parent),
      params::required("x", &V::x),
      params::required("y", &V::y),
      params::required("width", &V::width),
      params::required("height", &V::height),
      params::optional("name", &V::name),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV3>& ApplyEditsEditsItemV3::spec() {
  using V = ApplyEditsEditsItemV3;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV3", "florn::mcp::session_params::ApplyEditsEditsItemV3", {
      params::required("kind", &V::kind, params::tag("createText")),
      params::optional("parent", &V::parent),
      params::required("x", &V::x),
      params::required("y", &V::y),
      params::required("size", &V::size),
      params::required("content", &V::content),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV4>& ApplyEditsEditsItemV4::spec() {
  using V = ApplyEditsEditsItemV4;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV4", "florn::mcp::session_params::ApplyEditsEditsItemV4", {
      params::required("kind", &V::kind, params::tag("createGroup")),
      params::optional("parent", &V::parent),
      params::optional("index", &V::index),
      params::required("x", &V::x),
      params::required("y", &V::y),
      params::optional("name", &V::name),
  }, params::kArgumentRecord};
  return spec;
}

template <int N>
const RecordSpec<NodePairEdit<N>>& NodePairEdit<N>::spec() {
  static const std::string name = alternative_name(N);
  static const RecordSpec<NodePairEdit> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &NodePairEdit::kind, params::tag(kBatchKinds[N])),
      params::required("node", &NodePairEdit::node),
      params::required(first_member(N), &NodePairEdit::first),
      params::required(second_member(N), &NodePairEdit::second),
  }, params::kArgumentRecord};
  return spec;
}
template struct NodePairEdit<5>;
template struct NodePairEdit<6>;
template struct NodePairEdit<8>;

template <int N>
const RecordSpec<NodeNumberEdit<N>>& NodeNumberEdit<N>::spec() {
  return node_value_spec<NodeNumberEdit>(N, params::required(first_member(N), &NodeNumberEdit::value));
}
template struct NodeNumberEdit<7>;
template struct NodeNumberEdit<15>;

template <int N>
const RecordSpec<NodeFlagEdit<N>>& NodeFlagEdit<N>::spec() {
  return node_value_spec<NodeFlagEdit>(N, params::required(first_member(N), &NodeFlagEdit::value));
}
template struct NodeFlagEdit<9>;
template struct NodeFlagEdit<10>;
template struct NodeFlagEdit<17>;
template struct NodeFlagEdit<18>;

template <int N>
const RecordSpec<NodeTextEdit<N>>& NodeTextEdit<N>::spec() {
  return node_value_spec<NodeTextEdit>(N, params::required(first_member(N), &NodeTextEdit::value));
}
template struct NodeTextEdit<11>;
template struct NodeTextEdit<12>;

const RecordSpec<ApplyEditsEditsItemV13>& ApplyEditsEditsItemV13::spec() {
  using V = ApplyEditsEditsItemV13;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV13", "florn::mcp::session_params::ApplyEditsEditsItemV13", {
      params::required("kind", &V::kind, params::tag("setNodeFill")),
      params::required("node", &V::node),
      params::required("colors", &V::colors),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV14>& ApplyEditsEditsItemV14::spec() {
  using V = ApplyEditsEditsItemV14;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV14", "florn::mcp::session_params::ApplyEditsEditsItemV14", {
      params::required("kind", &V::kind, params::tag("setNodePaints")),
      params::required("node", &V::node),
      params::required("paints", &V::paints),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV16>& ApplyEditsEditsItemV16::spec() {
  using V = ApplyEditsEditsItemV16;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV16", "florn::mcp::session_params::ApplyEditsEditsItemV16", {
      params::required("kind", &V::kind, params::tag("setNodeCornerRadius")),
      params::required("node", &V::node),
      params::required("radius", &V::radius),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ApplyEditsEditsItemV19>& ApplyEditsEditsItemV19::spec() {
  using V = ApplyEditsEditsItemV19;
  static const RecordSpec<V> spec{"ApplyEditsEditsItemV19", "florn::mcp::session_params::ApplyEditsEditsItemV19", {
      params::required("kind", &V::kind, params::tag("reparentNode")),
      params::required("node", &V::node),
      params::optional("parent", &V::parent),
      params::optional("index", &V::index),
  }, params::kArgumentRecord};
  return spec;
}

json::Value write_batch(std::span<const ApplyEditsEditsItem> edits) {
  json::Value::Array members;
  members.reserve(edits.size());
  for (const ApplyEditsEditsItem& edit : edits) members.push_back(params::write_value(edit));
  return json::Value::object({{"edits", json::Value::array(std::move(members))}});
}

json::Read<ApplyEditsEditsItem> ApplyEditsEditsItem::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<ApplyEditsEditsItem>("ApplyEditsEditsItem");
  return reader(in);
}

}  // namespace florn::mcp::session_params
