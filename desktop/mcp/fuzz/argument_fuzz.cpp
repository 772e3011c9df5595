// Fuzz target for the decoders of nested tool arguments. Each input is
// parsed (with the reader's depth limit) and handed to every entry point,
// from the value tree and as buffered content read in place. Decoders must
// not crash, leak or hit undefined behaviour, and every refusal must be one
// of the argument templates, without a position; what decodes must write
// back to a value that decodes equal. CI replays its seeds;
// `scripts/fuzz mcp_arguments SECONDS` runs it for a while.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/text_reader.hpp"
#include "mcp/assets/icon_arguments.hpp"
#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/nodes/node_names.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/nodes/node_strokes.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/prototype/prototype_arguments.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/export_records.hpp"
#include "mcp/session_params/interaction_records.hpp"
#include "mcp/session_params/path_records.hpp"
#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/session_tools.hpp"
#include "mcp/session_params/style_records.hpp"
#include "mcp/session_params/text_records.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/stroke_arguments.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/target_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"

namespace FLORN_UNIT {

using namespace florn;
using namespace florn::mcp;

bool is_argument_refusal(const json::Error& error) {
  if (error.position()) return false;
  const std::string& text = error.text();
  static constexpr std::string_view kTemplates[] = {
      "unknown field `", "missing field `", "duplicate field `", "unknown variant `", "invalid length ",
      "invalid type: ",  "invalid value: ", "data did not match any variant of untagged enum ",
      "expected a safe integer"};
  for (std::string_view start : kTemplates) {
    if (text.starts_with(start)) return true;
  }
  return false;
}

template <typename Read>
void expect_sound(const Read& read) {
  if (read || is_argument_refusal(read.error())) return;
  std::fprintf(stderr, "refusal outside the templates: %s\n", read.error().message().c_str());
  std::abort();
}

template <json::Reader R>
void feed(const json::Value& value, const R& reader) {
  expect_sound(params::decode_argument(value, reader));
  json::TreeSource by_reference = json::TreeSource::by_reference(value, json::NullWord::Arguments);
  expect_sound(reader(by_reference));
}

// What decodes writes back to a value that decodes equal. Types with
// single-precision members are left out: a number past the f32 range reads
// as an infinity, which is written as null.
template <typename T>
void expect_round_trip(const json::Value& value) {
  const auto reader = params::reader_for<T>();
  const auto decoded = params::decode_argument(value, reader);
  if (!decoded) return;
  const auto again = params::decode_argument(params::write_value(*decoded), reader);
  if (again && *again == *decoded) return;
  std::fprintf(stderr, "written back, the value decodes otherwise: %s\n",
               again ? "a different value" : again.error().message().c_str());
  std::abort();
}

template <typename T, bool kRoundTrip = true>
void feed_type(const json::Value& value) {
  feed(value, params::reader_for<T>());
  feed(value, params::reader_for<std::optional<T>>());
  if constexpr (kRoundTrip) expect_round_trip<T>(value);
}

// Every record of the session tools, in object and array form, by value
// and read in place; and each tool's argument object, which decodes again to
// itself.
template <typename... R>
void feed_records(const json::Value& value) {
  (feed_type<R>(value), ...);
}

void feed_session_tools(const json::Value& value) {
  for (const session_params::SessionTool& tool : session_params::session_tools()) {
    const auto written = tool.arguments(value);
    expect_sound(written);
    if (!written) continue;
    const auto again = tool.arguments(*written);
    if (again && *again == *written) continue;
    std::fprintf(stderr, "%.*s: the argument object decodes otherwise: %s\n", static_cast<int>(tool.name.size()),
                 tool.name.data(), again ? "a different object" : again.error().message().c_str());
    std::abort();
  }
}

template <typename E>
void feed_names(const json::Value& value, const json::Names<E>& names) {
  feed(value, names);
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = json::parse(text);
  if (!parsed) return 0;
  const json::Value& value = *parsed;
  namespace sp = session_params;
  // 31.102
  feed_type<std::vector<nodes::SetNodePaintsPaintsItem>>(value);
  feed_type<std::vector<sp::ApplyEditsEditsItemV14PaintsItem>>(value);
  feed_type<std::vector<sp::ApplyEditsEditsItemV13ColorsItem>>(value);
  feed_type<std::vector<sp::CreateStyleValueV2EffectsItem>>(value);
  feed_type<sp::ExportPngBackground>(value);
  feed_type<sp::ExportNodeBackground>(value);
  // strokes
  feed_type<std::vector<sp::SetNodeStrokesStrokesItem>>(value);
  feed_type<nodes::SetNodeStrokePaintsStroke>(value);
  feed_type<nodes::SetNodeStrokeStroke>(value);
  feed_type<sp::CreatePathStroke>(value);
  // geometry
  feed_type<nodes::CreateShapeShape>(value);
  feed_type<nodes::SetShapeShape>(value);
  feed_type<std::vector<sp::CreatePathSubpathsItem>>(value);
  feed_type<sp::CreatePathFill>(value);
  feed_type<sp::ApplyEditsEditsItemV16Radius>(value);
  feed_type<nodes::ScaleNodesOrigin>(value);
  feed_type<nodes::ScaleNodesFactors>(value);
  feed_type<assets::CreateIconParent>(value);
  feed_type<assets::CreateIconStrokeWidth>(value);
  feed_type<assets::CreateIconColor>(value);
  // text and styles
  feed_type<std::vector<sp::SetTextSpansSpansItem>>(value);
  feed_type<sp::SetTextStyleStyle>(value);
  feed_type<sp::CreateStyleValue>(value);
  feed_type<sp::SetOverrideValue>(value);
  feed_names(value, sp::style_kind_names());
  feed_names(value, sp::color_style_slot_names());
  feed_names(value, sp::override_key_names());
  // prototype
  feed_type<prototype::StartPrototypeScreen>(value);
  feed_type<prototype::SetFrameScrollScroll>(value);
  feed_type<prototype::Position, false>(value);
  feed_type<prototype::Behaviour>(value);
  feed_type<prototype::Device, false>(value);
  feed_type<params::Frame>(value);
  feed_type<std::uint32_t>(value);
  // interaction
  feed_type<interaction::AddInteractionTransition>(value);
  feed_type<interaction::AddInteractionTrigger>(value);
  feed_type<interaction::AddInteractionAction>(value);
  feed_type<interaction::TriggerPrototypeActivation>(value);
  feed_type<interaction::MoveCursorModifiers>(value);
  feed_names(value, interaction::prototype_trigger_names());
  feed_names(value, interaction::key_action_names());
  // targets and batches
  feed_type<sp::PasteNodeParent>(value);
  feed_type<sp::ExportPngTarget>(value);
  feed_type<sp::AttachLibrarySource>(value);
  feed_type<std::vector<sp::SetNodeExportsExportsItem>>(value);
  feed_type<std::vector<sp::ApplyEditsEditsItem>>(value);
  feed_names(value, sp::export_format_names());
  feed_names(value, sp::note_kind_names());
  feed(value, &params::read_safe_integer);
  // session records
  feed_records<sp::OpenProject, sp::NewProject, sp::SaveProject, sp::GetStyles, params::Empty, sp::ExportPng,
               sp::ExportNode, sp::ImportPng, sp::ApplyEdits, sp::CreateFrame, sp::CreateText, sp::CreateScene,
               sp::CreateSceneInstance, sp::DeleteNode, sp::RenameNode, sp::RenameScene, sp::RestackNode,
               sp::CreateStyle, sp::SetStyle, sp::SetNodeStyle, sp::ClearNodeStyle, sp::SetOverride,
               sp::SetTextStyle, sp::SetTextSpans, sp::SetNodeText, sp::CreatePath, sp::CombinePaths, sp::SetSizing,
               sp::SetConstraints, sp::SetAutoLayout, sp::SetFrameScroll, sp::SetNodeFill, sp::SetNodeStrokes,
               sp::SetNodeEffects, sp::SetNodeExports, sp::SetNodeCornerRadius, sp::AddInteraction>(value);
  feed_session_tools(value);
  // layout
  feed_type<sp::SetSizingSizing>(value);
  feed_type<sp::SetAutoLayoutAutoLayout>(value);
  feed_type<sp::SetConstraintsConstraints>(value);
  feed_names(value, nodes::align_names());
  feed_names(value, nodes::blend_mode_names());
  return 0;
}
