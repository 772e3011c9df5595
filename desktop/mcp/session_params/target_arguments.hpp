#pragma once
// Where a node goes and what an export or library refers to: the four
// parent-handle unions, export_png's target, attach_library's source, a
// node's export settings, and the small name sets of the export, comment,
// note and path-handle tools.

#include <optional>
#include <string>
#include <variant>

#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

// A parent handle, or null. The members are optional, so null is "no
// parent" before the union is asked; the handle's form is validation's.
template <typename Names>
struct ParentHandle : std::variant<Handle, Null> {
  using Base = std::variant<Handle, Null>;
  using Base::Base;
  static std::string_view schema_description()
    requires requires { Names::kDescription; }
  {
    return Names::kDescription;
  }
  static json::Value schema_default()
    requires(Names::kNullDefault)
  {
    return json::Value::null();
  }
  static json::Read<ParentHandle> read_json(json::Source& in) {
    static const auto reader = params::untagged_union<ParentHandle>(Names::kName);
    return reader(in);
  }
};

// `kNullDefault`: whether the union's form announces null as its default.
struct ApplyEditsEditsItemV0ParentName {
  static constexpr std::string_view kName = "ApplyEditsEditsItemV0Parent";
  static constexpr bool kNullDefault = false;
  static constexpr std::string_view kDescription = "Handle of the parent, or omit for the top level of the scene.";
};
struct PasteNodeParentName {
  static constexpr std::string_view kName = "PasteNodeParent";
  static constexpr bool kNullDefault = false;
};
struct ImportImageParentName {
  static constexpr std::string_view kName = "ImportImageParent";
  static constexpr bool kNullDefault = false;
};
struct ImportPngParentName {
  static constexpr std::string_view kName = "ImportPngParent";
  static constexpr bool kNullDefault = true;
};

using ApplyEditsEditsItemV0Parent = ParentHandle<ApplyEditsEditsItemV0ParentName>;
using PasteNodeParent = ParentHandle<PasteNodeParentName>;
using ImportImageParent = ParentHandle<ImportImageParentName>;
using ImportPngParent = ParentHandle<ImportPngParentName>;

// --- export target: a scene, or a node of a scene ("artboard" being the
// node target's older name)
struct ExportPngTargetV0 {
  Tag type;
  Handle scene;
  static const RecordSpec<ExportPngTargetV0>& spec();
  bool operator==(const ExportPngTargetV0&) const = default;
};

template <int N>
struct NodeTarget {
  static_assert(N == 1 || N == 2);
  Tag type;
  Handle scene;
  Handle node;
  static const RecordSpec<NodeTarget>& spec();
  bool operator==(const NodeTarget&) const = default;
};
using ExportPngTargetV1 = NodeTarget<1>;
using ExportPngTargetV2 = NodeTarget<2>;

struct ExportPngTarget : std::variant<ExportPngTargetV0, ExportPngTargetV1, ExportPngTargetV2> {
  using Base = std::variant<ExportPngTargetV0, ExportPngTargetV1, ExportPngTargetV2>;
  using Base::Base;
  static json::Read<ExportPngTarget> read_json(json::Source& in);
};

// --- library source: the built-in icon set, or a library file's path
struct AttachLibrarySourceV0 {
  Tag type;
  Tag value;
  static const RecordSpec<AttachLibrarySourceV0>& spec();
  bool operator==(const AttachLibrarySourceV0&) const = default;
};

struct AttachLibrarySourceV1 {
  Tag type;
  std::string value;
  static const RecordSpec<AttachLibrarySourceV1>& spec();
  bool operator==(const AttachLibrarySourceV1&) const = default;
};

struct AttachLibrarySource : std::variant<AttachLibrarySourceV0, AttachLibrarySourceV1> {
  using Base = std::variant<AttachLibrarySourceV0, AttachLibrarySourceV1>;
  using Base::Base;
  static json::Read<AttachLibrarySource> read_json(json::Source& in);
};

// --- export settings and names
// Also SetNodeExportsExportsItemFormat.
enum class ExportNodeFormat { Png, Jpeg, Webp, Pdf };
const json::Names<ExportNodeFormat>& export_format_names();

struct SetNodeExportsExportsItem {
  ExportNodeFormat format = ExportNodeFormat::Png;
  double scale = 0;
  // Spliced in before the format's extension.
  std::optional<std::string> suffix;
  static const RecordSpec<SetNodeExportsExportsItem>& spec();
  bool operator==(const SetNodeExportsExportsItem&) const = default;
};

enum class State { Open, Resolved, All };
const json::Names<State>& comment_state_names();
// Also ApplyEditsEditsItemV0NoteKind.
enum class CreateNoteKind { Prompt, Context };
const json::Names<CreateNoteKind>& note_kind_names();
enum class MovePathHandleHandle { Outgoing, Incoming };
const json::Names<MovePathHandleHandle>& path_handle_names();

}  // namespace florn::mcp::session_params
