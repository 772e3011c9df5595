/*
 * Writes the editor's state and its selection as JSON through a JsonOut, so one set of writers
 * serves both streamed output and value trees. write_state picks the events it needs out of a
 * reply, checks that the required ones are there, and then hands parts of them to the small
 * writers above it. The selection writer is shared with selection_json, which gives both results
 * the same shape. Object keys are written in ascending order throughout, and a new key should keep
 * to that.
 */
#include "mcp/readback/state_json.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "mcp/readback/internal/out_bits.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::readback {
namespace {

using internal::write_decimal;
using internal::write_numbers;
using internal::write_optional_flag;
using internal::write_optional_number;
using internal::write_or_null;

// The properties "values" reports, in its order: every kind but "paint
// value" and "paint style", with "place icon" last.
constexpr std::array<std::string_view, 84> kValueNames = {
    "agent activity", "export add", "export remove", "export setting", "export publish", "theme list",
    "theme apply", "theme create", "theme import", "theme export", "constraint horizontal", "constraint vertical",
    "constraint point", "effect add", "effect remove", "effect move", "effect enabled", "effect offset x",
    "effect offset y", "effect blur", "effect spread", "effect color", "effect radius", "text family",
    "text weight", "text style", "text size", "text line height mode", "text line height value",
    "text letter spacing", "text paragraph spacing", "text align", "text vertical align", "text resize",
    "text truncate", "auto layout", "layout direction", "layout wrap", "layout gap", "layout padding",
    "padding top", "padding right", "padding bottom", "padding left", "layout primary align",
    "layout cross align", "opacity", "rotation", "corner radius", "visible", "locked", "clips content",
    "blend mode", "flip horizontal", "flip vertical", "width mode", "height mode", "min width", "max width",
    "min height", "max height", "radius top left", "radius top right", "radius bottom right",
    "radius bottom left", "proportional width", "proportional height", "paint color", "paint opacity",
    "paint enabled", "paint add", "paint remove", "paint move", "stroke add", "stroke remove", "stroke move",
    "stroke width", "stroke alignment", "stroke cap", "stroke join", "stroke dash", "stroke dash count",
    "stroke dash offset", "place icon"};

// Returns a pointer into the span's own storage, valid only as long as the events are. If a type
// occurs twice the earlier event wins, and null means there was none.
template <typename T>
const T* first_event(std::span<const protocol::Event> events) {
  for (const auto& event : events) {
    if (const auto* found = std::get_if<T>(&event.value)) return found;
  }
  return nullptr;
}

// Each property of the table: its value fields as texts, or null when the
// selection reports no value for it.
void write_values(JsonOut& out, const std::vector<protocol::Property>& values) {
  out.begin_array();
  // The output is positional: entry i belongs to kValueNames[i] and carries no name. That is why a
  // missing property still writes a null; skipping it would shift every later entry.
  for (const std::string_view name : kValueNames) {
    const auto found = std::find_if(values.begin(), values.end(),
                                    [name](const protocol::Property& property) { return property.wire() == name; });
    if (found == values.end()) {
      out.null();
      continue;
    }
    // A property that is present but encodes to no pieces gives an empty array, which stays
    // distinct from the null of an unreported one.
    out.begin_array();
    for (const std::string& piece : found->encode_control_value()) out.string(piece);
    out.end_array();
  }
  out.end_array();
}

// Each list by `write`, an absent one as null; null when there are none.
template <typename List, typename Write>
void write_lists(JsonOut& out, const std::optional<std::vector<List>>& lists, Write write) {
  // Absence has two levels. No lists at all gives a single null, while a present outer list
  // holding one absent and one filled paint list gives an array of null followed by the paints.
  if (!lists) {
    out.null();
    return;
  }
  out.begin_array();
  for (const auto& list : *lists) write(out, list);
  out.end_array();
}

// Adapter for write_lists: a single paint list can itself be absent, and this is where that
// becomes null.
void write_optional_paints(JsonOut& out, const protocol::PaintList& list) {
  write_or_null(out, list, [](JsonOut& o, const auto& paints) { write_paints(o, paints); });
}
void write_optional_strokes(JsonOut& out, const protocol::StrokeList& list) {
  write_or_null(out, list, [](JsonOut& o, const auto& strokes) { write_strokes(o, strokes); });
}
// Unlike paints and strokes, an effect list is a plain vector with no absent state, so an empty
// one is written as an empty array.
void write_effect_list(JsonOut& out, const std::vector<domain::Effect>& list) { write_effects(out, list); }

// Two keys differ from the fields behind them: "roots" is filled from destinations and "status"
// from trailing.
void write_export_view(JsonOut& out, const protocol::ExportView& view) {
  out.begin_object();
  out.key("roots").begin_array();
  for (const auto& root : view.destinations) out.string(root);
  out.end_array();
  write_export_settings(out.key("settings"), view.settings);
  out.key("status").string(view.trailing);
  write_decimal(out.key("view"), view.view);
  out.end_object();
}

// The numbers array is split by position: slots 0 and 1 become "authored", slots 2 and 3
// "resolved". Each slot may be absent on its own, so either pair can hold a null next to a number
// but has two elements in any case.
void write_inspector(JsonOut& out, const protocol::InspectorSelection& inspector) {
  const auto& n = inspector.numbers;
  out.begin_object();
  out.key("authored").begin_array();
  write_optional_number(out, n[0]);
  write_optional_number(out, n[1]);
  out.end_array();
  write_lists(out.key("effects"), inspector.effects, write_effect_list);
  write_or_null(out.key("exports"), inspector.export_view, write_export_view);
  write_lists(out.key("fills"), inspector.paints, write_optional_paints);
  out.key("resolved").begin_array();
  write_optional_number(out, n[2]);
  write_optional_number(out, n[3]);
  out.end_array();
  write_lists(out.key("strokes"), inspector.strokes, write_optional_strokes);
  out.key("supported").begin_array();
  for (const auto& property : inspector.supported) out.string(property.wire());
  out.end_array();
  // "supported" above lists just the property names the selection reports, whereas this array has
  // one entry per name in the table.
  write_values(out.key("values"), inspector.values);
  out.end_object();
}

void write_layers(JsonOut& out, const protocol::Event::Layers& layers) {
  out.begin_object();
  out.key("hidden").unsigned_integer(layers.hidden);
  out.key("rows").begin_array();
  // The row list is reached through a dereference, so the event must carry one, even if it is
  // empty.
  for (const auto& row : *layers.rows) {
    out.begin_object();
    out.key("depth").unsigned_integer(row.depth);
    write_optional_flag(out.key("expanded"), row.expanded);
    out.key("icon").string(row.icon);
    out.key("locked").boolean(row.locked);
    out.key("name").string(row.name);
    out.key("selected").boolean(row.selected);
    // The view belongs to the event and not to the row, so the same value is repeated in each row.
    write_decimal(out.key("view"), layers.view);
    out.key("visible").boolean(row.visible);
    out.end_object();
  }
  out.end_array();
  out.end_object();
}

// The two scene kinds give different key sets, and zoom serves both: it is written as "distance"
// in a 3D scene and as "zoom" otherwise. A reader can tell the two forms apart by the keys
// present.
void write_camera(JsonOut& out, const protocol::Status& status) {
  out.begin_object();
  if (status.three_d) {
    out.key("distance").number(status.zoom);
    out.key("pitch").number(status.pitch);
    write_numbers(out.key("target"), status.target);
    out.key("yaw").number(status.yaw);
  } else {
    // A flat scene uses only the first two components of the target: 10, 20, 30 gives a centre of
    // 10, 20.
    write_numbers(out.key("centre"), std::span(status.target).first<2>());
    out.key("zoom").number(status.zoom);
  }
  out.end_object();
}

void write_frame(JsonOut& out, const protocol::Status& status) {
  out.begin_object();
  out.key("cpuMs").number64(status.cpu_ms);
  out.key("cpuP50Ms").number64(status.cpu_p50_ms);
  out.key("cpuP99Ms").number64(status.cpu_p99_ms);
  out.key("drawn").unsigned_integer(status.frames);
  out.key("glyphs").unsigned_integer(status.glyphs);
  out.key("instanceTargetsRendered").unsigned_integer(status.instance_targets_rendered);
  out.key("meshTriangles").unsigned_integer(status.mesh_triangles);
  out.key("quads").unsigned_integer(status.quads);
  out.end_object();
}

void write_scene(JsonOut& out, const protocol::Status& status) {
  out.begin_object();
  // A negative scene number means there is no index and becomes null. Zero is a real index, so the
  // test must stay strictly below zero.
  if (status.scene < 0) {
    out.key("index").null();
  } else {
    out.key("index").integer(status.scene);
  }
  out.key("name").string(status.scene_name);
  out.key("threeD").boolean(status.three_d);
  out.end_object();
}

}  // namespace

// Optional properties are written as null when absent, so the set of keys is the same for every
// selection and a reader never has to test for a missing one.
void write_selection(JsonOut& out, const protocol::Selection& selection) {
  out.begin_object();
  write_or_null(out.key("blendMode"), selection.blend_mode,
                [](JsonOut& o, domain::BlendMode mode) { o.string(blend_mode_name(mode)); });
  write_optional_flag(out.key("clipsContent"), selection.clips_content);
  write_or_null(out.key("cornerRadius"), selection.corner_radius,
                [](JsonOut& o, const std::array<float, 4>& corners) { write_numbers(o, corners); });
  out.key("count").unsigned_integer(selection.count);
  out.key("height").number(selection.height);
  write_inspector(out.key("inspector"), selection.inspector);
  out.key("kind").string(selection.kind);
  write_optional_flag(out.key("locked"), selection.locked);
  out.key("name").string(selection.name);
  write_optional_number(out.key("opacity"), selection.opacity);
  out.key("rotation").number(selection.rotation);
  write_optional_flag(out.key("visible"), selection.visible);
  out.key("width").number(selection.width);
  out.key("x").number(selection.x);
  out.key("y").number(selection.y);
  out.end_object();
}

// Runs the streaming writer against a tree, so a change to write_selection reaches this result
// too.
json::Value selection_json(const protocol::Selection& selection) {
  return tree_of([&](JsonOut& out) { write_selection(out, selection); });
}

// All required events are looked up before the first write, so on an error nothing has been added
// to the output and the caller can still use it for something else. The checks run in the order
// status, layers, tool, and the first one missing decides the message: with both layers and tool
// absent, the error is about layers.
std::expected<void, std::string> write_state(JsonOut& out, std::span<const protocol::Event> events,
                                             const protocol::ProjectVersion& version) {
  const auto* status_event = first_event<protocol::Event::StatusChanged>(events);
  if (status_event == nullptr) return std::unexpected(std::string("The editor did not report status."));
  const auto* layers = first_event<protocol::Event::Layers>(events);
  if (layers == nullptr) return std::unexpected(std::string("The editor did not report layers."));
  const auto* tool = first_event<protocol::Event::ToolChanged>(events);
  if (tool == nullptr) return std::unexpected(std::string("The editor did not report toolChanged."));
  // The selection is the one optional event. Its absence is not an error and ends up as a null
  // member.
  const auto* selected = first_event<protocol::Event::Selected>(events);
  // The status is held behind a pointer-like member and bound by reference, so the events must
  // outlive the writing.
  const protocol::Status& status = *status_event->status;
  out.begin_object();
  write_camera(out.key("camera"), status);
  write_numbers(out.key("cursor"), status.cursor);
  write_or_null(out.key("editing_path"), status.editing_path, internal::write_id<domain::NodeId>);
  write_frame(out.key("frame"), status);
  if (status.journal_warning) {
    out.key("journalWarning").string(*status.journal_warning);
  } else {
    out.key("journalWarning").null();
  }
  write_layers(out.key("layers"), *layers);
  write_scene(out.key("scene"), status);
  if (selected != nullptr) {
    write_selection(out.key("selection"), *selected->selection);
  } else {
    out.key("selection").null();
  }
  out.key("tool").string(tool->tool.word());
  write_version(out.key("version"), version);
  write_numbers(out.key("viewport"), status.viewport);
  out.end_object();
  return {};
}

// On failure the error text is moved out and the tree is dropped; take is reached only after
// write_state has closed the outer object.
std::expected<json::Value, std::string> state_json(std::span<const protocol::Event> events,
                                                   const protocol::ProjectVersion& version) {
  TreeOut out;
  if (auto written = write_state(out, events, version); !written) return std::unexpected(std::move(written.error()));
  return out.take();
}

}  // namespace florn::mcp::readback
