#pragma once
// The JSON forms of the structured parts of the editor's replies, as tool
// results show them: a node's prototype interactions, the shared styles,
// colours with single-precision channels, a frame's scroll behaviour, a
// node's scroll position, the prototype device's background and status bar,
// a screenshot's capture report, and the small members replies share
// (identifiers, single-precision numbers and pairs).
//
// Read-back values describe state that exists: every member is written,
// identifiers in lower-case hyphenated form, and a number that is not
// finite as null. Writing cannot fail.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "base/uuid/uuid.hpp"
#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/readback/json_out.hpp"
#include "mcp/prototype/prototype_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"

namespace florn::mcp::readback {

using base::Uuid;

// --- member writers
// 36 characters, lower-case hexadecimal digits.
json::Value id_value(const Uuid& id);
// Widened to a double; null when not finite.
json::Value f32_value(float value);
// Two of them, as an array.
json::Value f32_pair(const std::array<float, 2>& pair);

// {"alpha", "blue", "green", "red"}, every channel present.
struct Color32 {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
};
void write_color(JsonOut& out, const Color32& color);
json::Value write_color(const Color32& color);

// --- interactions
enum class ReadTrigger { Click, Hover, Press, AfterDelay };
enum class ReadAction { NavigateArtboard, NavigateScene, NavigateBack, OpenOverlay, CloseOverlay, ScrollTo };

// One row of a node's interactions as the editor reports it. `phase_end`
// tells a hover or press trigger's end from its begin; `target` is the
// artboard, scene, overlay or scroll target (unused for navigating back and
// closing an overlay).
struct InteractionRow {
  ReadTrigger trigger = ReadTrigger::Click;
  bool phase_end = false;
  std::uint32_t delay_ms = 0;
  std::uint32_t duration_ms = 0;
  interaction::AddInteractionTransitionKind kind = interaction::AddInteractionTransitionKind::Instant;
  interaction::AddInteractionTransitionEasing easing = interaction::AddInteractionTransitionEasing::Linear;
  interaction::AddInteractionTransitionDirection direction = interaction::AddInteractionTransitionDirection::Left;
  ReadAction action = ReadAction::NavigateBack;
  Uuid target{};
};

// An array of {"action", "transition", "trigger"} objects in row order. A
// dissolve to the left (the defaults add_interaction fills) leaves "kind"
// and "direction" out of its transition.
json::Value write_interactions(std::span<const InteractionRow> rows);

// --- shared styles
enum class ReadStyleKind { Color, Text, Effect };

struct TextStyleRow {
  std::string family{};
  float size = 0;
  session_params::CreateStyleValueV1TextWeight weight = session_params::CreateStyleValueV1TextWeight::Regular;
  session_params::CreateStyleValueV1TextStyle style = session_params::CreateStyleValueV1TextStyle::Normal;
  Color32 color{};
  float letter_spacing = 0;
};

// One shared style; `paints` and `effects` are the lists as the node
// read-back writes them, used by colour and effect styles respectively.
struct StyleRow {
  Uuid style{};
  ReadStyleKind kind = ReadStyleKind::Color;
  std::string name{};
  json::Value paints = json::Value::array({});
  TextStyleRow text{};
  json::Value effects = json::Value::array({});
  std::uint64_t uses = 0;
};

// An array of {"kind", "name", "style", "uses", "value"} in row order.
json::Value write_styles(std::span<const StyleRow> rows);

// --- scrolling
struct ScrollBehaviourRow {
  prototype::BehaviourSnap snap = prototype::BehaviourSnap::Off;
  prototype::BehaviourScrollbars scrollbars = prototype::BehaviourScrollbars::WhileScrolling;
  bool bounce = false;
  // The layer the frame starts scrolled to; none for its top.
  std::optional<Uuid> start_layer{};
};
// {"bounce", "scrollbars", "snap", "start"}; null for a frame without one.
json::Value write_scroll_behaviour(const std::optional<ScrollBehaviourRow>& behaviour);

enum class ReadScrollPosition { ScrollWithParent, Fixed, Sticky };
struct ScrollPositionRow {
  ReadScrollPosition kind = ReadScrollPosition::ScrollWithParent;
  prototype::StickyEdge edge = prototype::StickyEdge::Top;
  float offset = 0;
  prototype::StickyUntil until = prototype::StickyUntil::ParentEnds;
};
// {"type"}, or for sticky {"edge", "offset", "type", "until"}.
json::Value write_scroll_position(const ScrollPositionRow& position);

// --- the prototype device
enum class ReadDeviceBackground { Transparent, Color, Hdri };
struct DeviceBackgroundRow {
  ReadDeviceBackground kind = ReadDeviceBackground::Transparent;
  Color32 color{};
};
// null without a background; {"type"}, or {"color", "type"} for a colour.
json::Value write_device_background(const std::optional<DeviceBackgroundRow>& background);
json::Value write_status_bar(prototype::DeviceStatusBar status_bar);

// --- a screenshot's capture report
enum class Surface {
  TopBar, LeftPanel, Inspector, FloatingMenu, ThreadPanel, ModelMenu, ZoomMenu,
  ContextMenu, ColourPicker, FontPicker, Welcome, Onboarding, Settings,
};
struct SurfaceRow {
  Surface kind = Surface::TopBar;
  std::array<float, 4> rect{};
};
struct CaptureReport {
  std::vector<SurfaceRow> surfaces{};
  std::string warning{};
};
// {"surfaces": [{"kind", "rect"}...], "warning"}.
json::Value write_capture_report(const CaptureReport& report);

}  // namespace florn::mcp::readback
