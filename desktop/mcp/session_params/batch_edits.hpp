#pragma once
// The members of an apply_edits batch: twenty records, each told apart by
// its "kind", tried in order as the untagged union `ApplyEditsEditsItem`.
// Edits of the same shape share a template whose index is the alternative's
// (`NodeFlagEdit<9>` is setNodeVisibility); their member names come from
// one table in batch_edits.cpp. Start at `ApplyEditsEditsItem`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "mcp/session_params/paint_arguments.hpp"
#include "mcp/session_params/path_arguments.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// The twenty kinds, in trial order.
inline constexpr std::string_view kBatchKinds[] = {
    "createNote",      "setNoteText",   "createFrame",       "createText",          "createGroup",
    "moveNode",        "resizeNode",    "setNodeRotation",   "setNodeScale",        "setNodeVisibility",
    "setNodeLocked",   "setNodeName",   "setNodeText",       "setNodeFill",         "setNodePaints",
    "setNodeOpacity",  "setNodeCornerRadius", "setNodeMask", "setNodeClipsContent", "reparentNode"};

// createNote.
struct ApplyEditsEditsItemV0 {
  Tag kind;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  CreateNoteKind note_kind = CreateNoteKind::Prompt;
  std::string text;
  double x = 0;
  double y = 0;
  static const RecordSpec<ApplyEditsEditsItemV0>& spec();
  bool operator==(const ApplyEditsEditsItemV0&) const = default;
};

// setNoteText.
struct ApplyEditsEditsItemV1 {
  Tag kind;
  Handle node;
  std::string text;
  static const RecordSpec<ApplyEditsEditsItemV1>& spec();
  bool operator==(const ApplyEditsEditsItemV1&) const = default;
};

// createFrame.
struct ApplyEditsEditsItemV2 {
  Tag kind;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> name;
  static const RecordSpec<ApplyEditsEditsItemV2>& spec();
  bool operator==(const ApplyEditsEditsItemV2&) const = default;
};

// createText.
struct ApplyEditsEditsItemV3 {
  Tag kind;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  double x = 0;
  double y = 0;
  double size = 0;
  std::string content;
  static const RecordSpec<ApplyEditsEditsItemV3>& spec();
  bool operator==(const ApplyEditsEditsItemV3&) const = default;
};

// createGroup.
struct ApplyEditsEditsItemV4 {
  Tag kind;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  std::optional<std::int64_t> index;
  double x = 0;
  double y = 0;
  std::optional<std::string> name;
  static const RecordSpec<ApplyEditsEditsItemV4>& spec();
  bool operator==(const ApplyEditsEditsItemV4&) const = default;
};

// A node and two numbers: moveNode (5: "x", "y"), resizeNode (6: "width",
// "height"), setNodeScale (8: "x", "y").
template <int N>
struct NodePairEdit {
  Tag kind;
  Handle node;
  double first = 0;
  double second = 0;
  static const RecordSpec<NodePairEdit>& spec();
  bool operator==(const NodePairEdit&) const = default;
};

// A node and one number: setNodeRotation (7: "degrees"), setNodeOpacity
// (15: "opacity").
template <int N>
struct NodeNumberEdit {
  Tag kind;
  Handle node;
  double value = 0;
  static const RecordSpec<NodeNumberEdit>& spec();
  bool operator==(const NodeNumberEdit&) const = default;
};

// A node and a flag: setNodeVisibility (9: "visible"), setNodeLocked (10:
// "locked"), setNodeMask (17: "mask"), setNodeClipsContent (18:
// "clipsContent").
template <int N>
struct NodeFlagEdit {
  Tag kind;
  Handle node;
  bool value = false;
  static const RecordSpec<NodeFlagEdit>& spec();
  bool operator==(const NodeFlagEdit&) const = default;
};

// A node and a text: setNodeName (11: "name"), setNodeText (12:
// "content").
template <int N>
struct NodeTextEdit {
  Tag kind;
  Handle node;
  std::string value;
  static const RecordSpec<NodeTextEdit>& spec();
  bool operator==(const NodeTextEdit&) const = default;
};

using ApplyEditsEditsItemV5 = NodePairEdit<5>;
using ApplyEditsEditsItemV6 = NodePairEdit<6>;
using ApplyEditsEditsItemV7 = NodeNumberEdit<7>;
using ApplyEditsEditsItemV8 = NodePairEdit<8>;
using ApplyEditsEditsItemV9 = NodeFlagEdit<9>;
using ApplyEditsEditsItemV10 = NodeFlagEdit<10>;
using ApplyEditsEditsItemV11 = NodeTextEdit<11>;
using ApplyEditsEditsItemV12 = NodeTextEdit<12>;

// setNodeFill.
struct ApplyEditsEditsItemV13 {
  Tag kind;
  Handle node;
  std::vector<ApplyEditsEditsItemV13ColorsItem> colors;
  static const RecordSpec<ApplyEditsEditsItemV13>& spec();
  bool operator==(const ApplyEditsEditsItemV13&) const = default;
};

// setNodePaints.
struct ApplyEditsEditsItemV14 {
  Tag kind;
  Handle node;
  std::vector<ApplyEditsEditsItemV14PaintsItem> paints;
  static const RecordSpec<ApplyEditsEditsItemV14>& spec();
  bool operator==(const ApplyEditsEditsItemV14&) const = default;
};

using ApplyEditsEditsItemV15 = NodeNumberEdit<15>;

// setNodeCornerRadius.
struct ApplyEditsEditsItemV16 {
  Tag kind;
  Handle node;
  ApplyEditsEditsItemV16Radius radius;
  static const RecordSpec<ApplyEditsEditsItemV16>& spec();
  bool operator==(const ApplyEditsEditsItemV16&) const = default;
};

using ApplyEditsEditsItemV17 = NodeFlagEdit<17>;
using ApplyEditsEditsItemV18 = NodeFlagEdit<18>;

// reparentNode.
struct ApplyEditsEditsItemV19 {
  Tag kind;
  Handle node;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  std::optional<std::int64_t> index;
  static const RecordSpec<ApplyEditsEditsItemV19>& spec();
  bool operator==(const ApplyEditsEditsItemV19&) const = default;
};

// One batch member: the first of the twenty records that reads it whole.
struct ApplyEditsEditsItem
    : std::variant<ApplyEditsEditsItemV0, ApplyEditsEditsItemV1, ApplyEditsEditsItemV2, ApplyEditsEditsItemV3,
                   ApplyEditsEditsItemV4, ApplyEditsEditsItemV5, ApplyEditsEditsItemV6, ApplyEditsEditsItemV7,
                   ApplyEditsEditsItemV8, ApplyEditsEditsItemV9, ApplyEditsEditsItemV10, ApplyEditsEditsItemV11,
                   ApplyEditsEditsItemV12, ApplyEditsEditsItemV13, ApplyEditsEditsItemV14, ApplyEditsEditsItemV15,
                   ApplyEditsEditsItemV16, ApplyEditsEditsItemV17, ApplyEditsEditsItemV18, ApplyEditsEditsItemV19> {
  using Base =
      std::variant<ApplyEditsEditsItemV0, ApplyEditsEditsItemV1, ApplyEditsEditsItemV2, ApplyEditsEditsItemV3,
                   ApplyEditsEditsItemV4, ApplyEditsEditsItemV5, ApplyEditsEditsItemV6, ApplyEditsEditsItemV7,
                   ApplyEditsEditsItemV8, ApplyEditsEditsItemV9, ApplyEditsEditsItemV10, ApplyEditsEditsItemV11,
                   ApplyEditsEditsItemV12, ApplyEditsEditsItemV13, ApplyEditsEditsItemV14, ApplyEditsEditsItemV15,
                   ApplyEditsEditsItemV16, ApplyEditsEditsItemV17, ApplyEditsEditsItemV18, ApplyEditsEditsItemV19>;
  using Base::Base;
  static json::Read<ApplyEditsEditsItem> read_json(json::Source& in);
};

// apply_edits: the batch, applied in order as one undo step.
struct ApplyEdits {
  std::vector<ApplyEditsEditsItem> edits;
  static const RecordSpec<ApplyEdits>& spec();
  bool operator==(const ApplyEdits&) const = default;
};

// The batch written back for the editor: {"edits": [...]}, each member an
// object with its "kind" as a string, absent optional members left out and
// numbers in float form (10 is written 10.0).
json::Value write_batch(std::span<const ApplyEditsEditsItem> edits);

}  // namespace florn::mcp::session_params
