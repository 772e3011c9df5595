/*
 * Turns plain rows about interactions, styles, scrolling, devices and captures into JSON values.
 * The helpers in the unnamed namespace each build one nested part of a row, and the exported
 * functions assemble those parts, mostly into arrays in row order. Tagged objects carry their kind
 * in a "type" member, and readers choose the remaining members by it. Unlike the node writer, this
 * code builds value trees directly; only the colour writer works on a JsonOut.
 */
#include "mcp/readback/reply_writers.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "mcp/readback/internal/json_bits.hpp"

namespace florn::mcp::readback {

namespace {

json::Value name_value(std::string_view name) { return json::Value::string(std::string(name)); }

template <typename E>
json::Value table_name(const json::Names<E>& names, E value) {
  return name_value(names.name(value));
}

// The starting point for tagged objects: callers add the members specific to the type with set().
json::Value typed(std::string_view type) { return json::Value::object({{"type", name_value(type)}}); }

json::Value trigger_value(const InteractionRow& row) {
  // Indexed by the trigger's numeric value, so the words have to stay in the order of the
  // enumerators.
  constexpr std::string_view kTriggers[] = {"click", "hover", "press", "afterDelay"};
  json::Value trigger = typed(kTriggers[static_cast<std::size_t>(row.trigger)]);
  // Only hover and press have a phase, and only a delay has "ms"; a click is its type alone. A
  // delay row of 300 gives type "afterDelay" with ms 300.
  if (row.trigger == ReadTrigger::Hover || row.trigger == ReadTrigger::Press) {
    trigger.set("phase", name_value(row.phase_end ? "end" : "begin"));
  } else if (row.trigger == ReadTrigger::AfterDelay) {
    trigger.set("ms", json::Value::unsigned_integer(row.delay_ms));
  }
  return trigger;
}

json::Value action_value(const InteractionRow& row) {
  // The three navigate actions share the type "navigate" and differ in the tagged object under
  // "to". row.target is one id whose meaning depends on the action, so it is written under "node"
  // for an artboard and under "scene" for a scene; going back does not use it.
  switch (row.action) {
    case ReadAction::NavigateArtboard: {
      json::Value to = typed("artboard");
      to.set("node", id_value(row.target));
      return json::Value::object({{"to", std::move(to)}, {"type", name_value("navigate")}});
    }
    case ReadAction::NavigateScene: {
      json::Value to = typed("scene");
      to.set("scene", id_value(row.target));
      return json::Value::object({{"to", std::move(to)}, {"type", name_value("navigate")}});
    }
    case ReadAction::NavigateBack:
      return json::Value::object({{"to", typed("back")}, {"type", name_value("navigate")}});
    case ReadAction::OpenOverlay:
      return json::Value::object({{"overlay", id_value(row.target)}, {"type", name_value("openOverlay")}});
    case ReadAction::CloseOverlay:
      return typed("closeOverlay");
    case ReadAction::ScrollTo:
      // Here "to" is the bare id, not a tagged object as it is for navigate.
      return json::Value::object({{"to", id_value(row.target)}, {"type", name_value("scrollTo")}});
  }
  return json::Value::null();
}

json::Value transition_value(const InteractionRow& row) {
  json::Value transition = json::Value::object({
      {"durationMs", json::Value::unsigned_integer(row.duration_ms)},
      {"easing", table_name(interaction::transition_easing_names(), row.easing)},
  });
  // Kind and direction are left out only when both are at their defaults. A dissolve with a
  // direction other than left still writes both, so a reader finds either the pair or neither.
  const bool defaults = row.kind == interaction::AddInteractionTransitionKind::Dissolve &&
                        row.direction == interaction::AddInteractionTransitionDirection::Left;
  if (!defaults) {
    transition.set("kind", table_name(interaction::transition_kind_names(), row.kind));
    transition.set("direction", table_name(interaction::transition_direction_names(), row.direction));
  }
  return transition;
}

json::Value style_value(const StyleRow& row) {
  // Paints and effects go in as the row holds them, whereas a text style is assembled here from
  // its fields. Only the field that matches the kind is read.
  switch (row.kind) {
    case ReadStyleKind::Color:
      return json::Value::object({{"kind", name_value("color")}, {"paints", row.paints}});
    case ReadStyleKind::Text: {
      const TextStyleRow& text = row.text;
      return json::Value::object({
          {"kind", name_value("text")},
          {"text", json::Value::object({
                       {"color", write_color(text.color)},
                       {"family", json::Value::string(text.family)},
                       {"letterSpacing", f32_value(text.letter_spacing)},
                       {"size", f32_value(text.size)},
                       {"style", table_name(session_params::text_style_names(), text.style)},
                       {"weight", table_name(session_params::text_weight_names(), text.weight)},
                   })},
      });
    }
    case ReadStyleKind::Effect:
      return json::Value::object({{"effects", row.effects}, {"kind", name_value("effect")}});
  }
  return json::Value::null();
}

}  // namespace

json::Value id_value(const Uuid& id) { return json::Value::string(id.to_string()); }

// JSON has no form for NaN or infinity, so these become null.
json::Value f32_value(float value) { return std::isfinite(value) ? json::Value::from_f32(value) : json::Value::null(); }

json::Value f32_pair(const std::array<float, 2>& pair) {
  return internal::array_of({f32_value(pair[0]), f32_value(pair[1])});
}

// The channels go in name order, alpha, blue, green, red, as JsonOut asks of its writers, not in
// the customary red, green, blue, alpha.
void write_color(JsonOut& out, const Color32& color) {
  out.begin_object();
  out.key("alpha").number(color.alpha);
  out.key("blue").number(color.blue);
  out.key("green").number(color.green);
  out.key("red").number(color.red);
  out.end_object();
}

// Runs the overload above on a tree sink, so the text and value forms cannot differ in their
// members.
json::Value write_color(const Color32& color) {
  return tree_of([&](JsonOut& out) { write_color(out, color); });
}

// Keeps the order of the rows; no rows give an empty array, not null.
json::Value write_interactions(std::span<const InteractionRow> rows) {
  json::Value::Array out;
  out.reserve(rows.size());
  for (const InteractionRow& row : rows) {
    out.push_back(json::Value::object({
        {"action", action_value(row)},
        {"transition", transition_value(row)},
        {"trigger", trigger_value(row)},
    }));
  }
  return json::Value::array(std::move(out));
}

json::Value write_styles(std::span<const StyleRow> rows) {
  // Follows the order of the style kind enumerators, since it is indexed by their value. The word
  // appears twice in a style, on the entry and again inside "value".
  constexpr std::string_view kKinds[] = {"color", "text", "effect"};
  json::Value::Array out;
  out.reserve(rows.size());
  for (const StyleRow& row : rows) {
    out.push_back(json::Value::object({
        {"kind", name_value(kKinds[static_cast<std::size_t>(row.kind)])},
        {"name", json::Value::string(row.name)},
        {"style", id_value(row.style)},
        {"uses", json::Value::unsigned_integer(row.uses)},
        {"value", style_value(row)},
    }));
  }
  return json::Value::array(std::move(out));
}

json::Value write_scroll_behaviour(const std::optional<ScrollBehaviourRow>& behaviour) {
  if (!behaviour) return json::Value::null();
  // The presence of start_layer alone decides both the type and whether a "node" member follows,
  // so "layer" never appears without its id.
  json::Value start = typed(behaviour->start_layer ? "layer" : "top");
  if (behaviour->start_layer) start.set("node", id_value(*behaviour->start_layer));
  return json::Value::object({
      {"bounce", json::Value::boolean(behaviour->bounce)},
      {"scrollbars", table_name(prototype::behaviour_scrollbars_names(), behaviour->scrollbars)},
      {"snap", table_name(prototype::behaviour_snap_names(), behaviour->snap)},
      {"start", std::move(start)},
  });
}

json::Value write_scroll_position(const ScrollPositionRow& position) {
  // Scrolling with the parent has a form here as well, although write_node leaves that case out
  // before calling.
  switch (position.kind) {
    case ReadScrollPosition::ScrollWithParent:
      return typed("scrollWithParent");
    case ReadScrollPosition::Fixed:
      return typed("fixed");
    case ReadScrollPosition::Sticky:
      return json::Value::object({
          {"edge", table_name(prototype::sticky_edge_names(), position.edge)},
          {"offset", f32_value(position.offset)},
          {"type", name_value("sticky")},
          {"until", table_name(prototype::sticky_until_names(), position.until)},
      });
  }
  return json::Value::null();
}

json::Value write_device_background(const std::optional<DeviceBackgroundRow>& background) {
  // No background at all reads null, which is distinct from a background that is set to
  // transparent.
  if (!background) return json::Value::null();
  switch (background->kind) {
    case ReadDeviceBackground::Transparent:
      return typed("transparent");
    case ReadDeviceBackground::Color:
      return json::Value::object({{"color", write_color(background->color)}, {"type", name_value("color")}});
    case ReadDeviceBackground::Hdri:
      return typed("hdri");
  }
  return json::Value::null();
}

json::Value write_status_bar(prototype::DeviceStatusBar status_bar) {
  return table_name(prototype::device_status_bar_names(), status_bar);
}

json::Value write_capture_report(const CaptureReport& report) {
  // Indexed by the surface kind without a bounds check, so a new kind needs its name at the
  // matching position.
  constexpr std::string_view kSurfaces[] = {
      "top-bar",      "left-panel", "inspector",     "floating-menu", "thread-panel", "model-menu",
      "zoom-menu",    "context-menu", "colour-picker", "font-picker",   "welcome",      "onboarding",
      "settings"};
  json::Value::Array surfaces;
  surfaces.reserve(report.surfaces.size());
  for (const SurfaceRow& surface : report.surfaces) {
    json::Value::Array rect;
    // An edge that is not finite becomes null instead of being skipped, so the rectangle keeps its
    // length and the other edges their positions.
    for (float edge : surface.rect) rect.push_back(f32_value(edge));
    surfaces.push_back(json::Value::object({
        {"kind", name_value(kSurfaces[static_cast<std::size_t>(surface.kind)])},
        {"rect", json::Value::array(std::move(rect))},
    }));
  }
  // Both members are present even when there is nothing to report, as an empty array and an empty
  // text.
  return json::Value::object({
      {"surfaces", json::Value::array(std::move(surfaces))},
      {"warning", json::Value::string(report.warning)},
  });
}

}  // namespace florn::mcp::readback
