#include "mcp/readback/state_json.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>

#include "mcp/readback/internal/json_bits.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::readback {
namespace {

using Member = json::Value::Member;

using internal::decimal;
using internal::number;
using internal::text;
json::Value number64(double value) { return std::isfinite(value) ? json::Value::floating(value) : json::Value::null(); }
json::Value optional_flag(const std::optional<bool>& value) {
  return value ? json::Value::boolean(*value) : json::Value::null();
}
json::Value optional_number(const std::optional<float>& value) { return value ? number(*value) : json::Value::null(); }
json::Value floats(std::span<const float> values) {
  json::Value::Array out;
  for (const float value : values) out.push_back(number(value));
  return json::Value::array(std::move(out));
}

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

template <typename T>
const T* first_event(std::span<const protocol::Event> events) {
  for (const auto& event : events) {
    if (const auto* found = std::get_if<T>(&event.value)) return found;
  }
  return nullptr;
}

json::Value export_settings_json(const std::vector<domain::ExportSetting>& settings) {
  constexpr std::array<std::string_view, 4> kSettingFormats = {"png", "jpeg", "webp", "pdf"};
  json::Value::Array out;
  for (const auto& setting : settings) {
    out.push_back(json::Value::object({{"format", text(kSettingFormats.at(static_cast<std::size_t>(setting.format)))},
                                       {"scale", number(setting.scale)},
                                       {"suffix", text(setting.suffix)}}));
  }
  return json::Value::array(std::move(out));
}

json::Value values_json(const std::vector<protocol::Property>& values) {
  json::Value::Array out;
  out.reserve(kValueNames.size());
  for (const std::string_view name : kValueNames) {
    json::Value entry;
    for (const auto& property : values) {
      if (property.wire() != name) continue;
      json::Value::Array texts;
      for (auto& piece : property.encode_control_value()) texts.push_back(json::Value::string(std::move(piece)));
      entry = json::Value::array(std::move(texts));
      break;
    }
    out.push_back(std::move(entry));
  }
  return json::Value::array(std::move(out));
}

template <typename List, typename Write>
json::Value lists_json(const std::optional<std::vector<List>>& lists, Write write) {
  if (!lists) return json::Value::null();
  json::Value::Array out;
  for (const auto& list : *lists) out.push_back(write(list));
  return json::Value::array(std::move(out));
}

json::Value inspector_json(const protocol::InspectorSelection& inspector) {
  json::Value::Array supported;
  for (const auto& property : inspector.supported) supported.push_back(text(property.wire()));
  json::Value exports;
  if (inspector.export_view) {
    const auto& view = *inspector.export_view;
    json::Value::Array roots;
    for (const auto& root : view.destinations) roots.push_back(text(root));
    exports = json::Value::object({{"roots", json::Value::array(std::move(roots))},
                                   {"settings", export_settings_json(view.settings)},
                                   {"status", text(view.trailing)},
                                   {"view", decimal(view.view)}});
  }
  const auto& n = inspector.numbers;
  return json::Value::object({
      {"authored", json::Value::array({optional_number(n[0]), optional_number(n[1])})},
      {"effects", lists_json(inspector.effects, [](const auto& list) { return effects_json(list); })},
      {"exports", std::move(exports)},
      {"fills", lists_json(inspector.paints,
                           [](const auto& list) { return list ? paints_json(*list) : json::Value::null(); })},
      {"resolved", json::Value::array({optional_number(n[2]), optional_number(n[3])})},
      {"strokes", lists_json(inspector.strokes,
                             [](const auto& list) { return list ? strokes_json(*list) : json::Value::null(); })},
      {"supported", json::Value::array(std::move(supported))},
      {"values", values_json(inspector.values)},
  });
}

json::Value layers_json(const protocol::Event::Layers& layers) {
  json::Value::Array rows;
  for (const auto& row : *layers.rows) {
    rows.push_back(json::Value::object({{"depth", json::Value::unsigned_integer(row.depth)},
                                        {"expanded", optional_flag(row.expanded)},
                                        {"icon", text(row.icon)},
                                        {"locked", json::Value::boolean(row.locked)},
                                        {"name", text(row.name)},
                                        {"selected", json::Value::boolean(row.selected)},
                                        {"view", decimal(row.view)},
                                        {"visible", json::Value::boolean(row.visible)}}));
  }
  return json::Value::object(
      {{"hidden", json::Value::unsigned_integer(layers.hidden)}, {"rows", json::Value::array(std::move(rows))}});
}

json::Value camera_json(const protocol::Status& status) {
  if (status.three_d) {
    return json::Value::object({{"distance", number(status.zoom)},
                                {"pitch", number(status.pitch)},
                                {"target", floats(status.target)},
                                {"yaw", number(status.yaw)}});
  }
  return json::Value::object(
      {{"centre", json::Value::array({number(status.target[0]), number(status.target[1])})}, {"zoom", number(status.zoom)}});
}

}  // namespace

std::string_view blend_mode_name(domain::BlendMode mode) {
  switch (mode) {
    case domain::BlendMode::Multiply: return "multiply";
    case domain::BlendMode::Screen: return "screen";
    case domain::BlendMode::LinearDodge: return "linear dodge";
    case domain::BlendMode::Exclusion: return "exclusion";
    default: return "normal";
  }
}

json::Value selection_json(const protocol::Selection& selection) {
  return json::Value::object({
      {"blendMode", selection.blend_mode ? text(blend_mode_name(*selection.blend_mode)) : json::Value::null()},
      {"clipsContent", optional_flag(selection.clips_content)},
      {"cornerRadius", selection.corner_radius ? floats(*selection.corner_radius) : json::Value::null()},
      {"count", json::Value::unsigned_integer(selection.count)},
      {"height", number(selection.height)},
      {"inspector", inspector_json(selection.inspector)},
      {"kind", text(selection.kind)},
      {"locked", optional_flag(selection.locked)},
      {"name", text(selection.name)},
      {"opacity", optional_number(selection.opacity)},
      {"rotation", number(selection.rotation)},
      {"visible", optional_flag(selection.visible)},
      {"width", number(selection.width)},
      {"x", number(selection.x)},
      {"y", number(selection.y)},
  });
}

std::expected<json::Value, std::string> state_json(std::span<const protocol::Event> events,
                                                   const protocol::ProjectVersion& stamp) {
  const auto* status_event = first_event<protocol::Event::StatusChanged>(events);
  if (status_event == nullptr) return std::unexpected(std::string("The editor did not report status."));
  const auto* layers = first_event<protocol::Event::Layers>(events);
  if (layers == nullptr) return std::unexpected(std::string("The editor did not report layers."));
  const auto* tool = first_event<protocol::Event::ToolChanged>(events);
  if (tool == nullptr) return std::unexpected(std::string("The editor did not report toolChanged."));
  const auto* selected = first_event<protocol::Event::Selected>(events);
  const protocol::Status& status = *status_event->status;
  return json::Value::object({
      {"camera", camera_json(status)},
      {"cursor", floats(status.cursor)},
      {"editing_path", status.editing_path ? text(status.editing_path->to_string()) : json::Value::null()},
      {"frame", json::Value::object({{"cpuMs", number64(status.cpu_ms)},
                                     {"cpuP50Ms", number64(status.cpu_p50_ms)},
                                     {"cpuP99Ms", number64(status.cpu_p99_ms)},
                                     {"drawn", json::Value::unsigned_integer(status.frames)},
                                     {"glyphs", json::Value::unsigned_integer(status.glyphs)},
                                     {"instanceTargetsRendered",
                                      json::Value::unsigned_integer(status.instance_targets_rendered)},
                                     {"meshTriangles", json::Value::unsigned_integer(status.mesh_triangles)},
                                     {"quads", json::Value::unsigned_integer(status.quads)}})},
      {"layers", layers_json(*layers)},
      {"scene", json::Value::object({{"index", status.scene < 0 ? json::Value::null() : json::Value::integer(status.scene)},
                                     {"name", text(status.scene_name)},
                                     {"threeD", json::Value::boolean(status.three_d)}})},
      {"selection", selected != nullptr ? selection_json(*selected->selection) : json::Value::null()},
      {"tool", text(tool->tool.word())},
      {"version", version(stamp)},
      {"viewport", floats(status.viewport)},
  });
}

}  // namespace florn::mcp::readback
