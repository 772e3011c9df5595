#pragma once
// The prototype tools' nested arguments: the start screen of
// start_prototype, the scroll axis of set_frame_scroll, the scroll position
// of set_scroll_position (a union tagged by "type"), the scroll behaviour
// with its start, and the simulated device with its background. The
// screenshot's frame and width are params::Frame and a u32.

#include <optional>
#include <string>
#include <variant>

#include "base/json/tagged_union.hpp"
#include "mcp/params/argument_readers.hpp"

namespace florn::mcp::prototype {

using params::Null;
using params::RecordSpec;
using params::Tag;

// --- start screen: a 2D scene, or a top-level artboard of one
struct StartPrototypeScreenV0 {
  Tag type;
  std::string scene;
  static const RecordSpec<StartPrototypeScreenV0>& spec();
  bool operator==(const StartPrototypeScreenV0&) const = default;
};

struct StartPrototypeScreenV1 {
  Tag type;
  std::string scene;
  std::string node;
  static const RecordSpec<StartPrototypeScreenV1>& spec();
  bool operator==(const StartPrototypeScreenV1&) const = default;
};

struct StartPrototypeScreen : std::variant<StartPrototypeScreenV0, StartPrototypeScreenV1> {
  using Base = std::variant<StartPrototypeScreenV0, StartPrototypeScreenV1>;
  using Base::Base;
  static json::Read<StartPrototypeScreen> read_json(json::Source& in);
};

// --- scroll axis: a name, or null, which takes the axis away
enum class SetFrameScrollScrollV0 { Horizontal, Vertical, Both };
const json::Names<SetFrameScrollScrollV0>& scroll_axis_names();

struct SetFrameScrollScroll : std::variant<SetFrameScrollScrollV0, Null> {
  using Base = std::variant<SetFrameScrollScrollV0, Null>;
  using Base::Base;
  static std::string_view schema_name() { return "SetFrameScrollScroll"; }
  static std::string_view schema_id() { return "florn::mcp::session_params::SetFrameScrollScroll"; }
  // {"anyOf": [the axis names, null]}.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<SetFrameScrollScroll> read_json(json::Source& in);
  // The axis's name, or null.
  json::Value to_json() const;
};

// --- scroll position
enum class StickyEdge { Top, Bottom, Left, Right };
const json::Names<StickyEdge>& sticky_edge_names();
enum class StickyUntil { ParentEnds, FrameEnds };
const json::Names<StickyUntil>& sticky_until_names();

struct ScrollWithParent {
  bool operator==(const ScrollWithParent&) const = default;
};
struct Fixed {
  bool operator==(const Fixed&) const = default;
};
struct Sticky {
  StickyEdge edge = StickyEdge::Top;
  float offset = 0;
  StickyUntil until = StickyUntil::ParentEnds;
  static const RecordSpec<Sticky>& spec();
  bool operator==(const Sticky&) const = default;
};

struct Position : std::variant<ScrollWithParent, Fixed, Sticky> {
  using Base = std::variant<ScrollWithParent, Fixed, Sticky>;
  using Base::Base;
  static json::Read<Position> read_json(json::Source& in);
  // The variant's members with its "type".
  json::Value to_json() const;
};

// --- scroll behaviour
enum class BehaviourSnap { Off, Children, Page };
const json::Names<BehaviourSnap>& behaviour_snap_names();
enum class BehaviourScrollbars { WhileScrolling, Always, Never };
const json::Names<BehaviourScrollbars>& behaviour_scrollbars_names();

// Where a frame's scroll begins.
struct Top {
  bool operator==(const Top&) const = default;
};
struct Layer {
  std::string node;
  static const RecordSpec<Layer>& spec();
  bool operator==(const Layer&) const = default;
};

struct Start : std::variant<Top, Layer> {
  using Base = std::variant<Top, Layer>;
  using Base::Base;
  static json::Read<Start> read_json(json::Source& in);
  // The variant's members with its "type".
  json::Value to_json() const;
};

struct Behaviour {
  BehaviourSnap snap = BehaviourSnap::Off;
  BehaviourScrollbars scrollbars = BehaviourScrollbars::WhileScrolling;
  bool bounce = false;
  Start start;
  static const RecordSpec<Behaviour>& spec();
  bool operator==(const Behaviour&) const = default;
};

// --- device
enum class DeviceOrientation { Portrait, Landscape };
const json::Names<DeviceOrientation>& device_orientation_names();
enum class DeviceShow { DeviceFrame, ScreenOnly };
const json::Names<DeviceShow>& device_show_names();
enum class DeviceStatusBar { Simulated, Hidden };
const json::Names<DeviceStatusBar>& device_status_bar_names();

// Single-precision channels, all four required.
struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;
  static const RecordSpec<Color>& spec();
  bool operator==(const Color&) const = default;
};

struct Transparent {
  bool operator==(const Transparent&) const = default;
};
struct ColorBackground {
  Color color;
  static const RecordSpec<ColorBackground>& spec();
  bool operator==(const ColorBackground&) const = default;
};

struct Background : std::variant<Transparent, ColorBackground> {
  using Base = std::variant<Transparent, ColorBackground>;
  using Base::Base;
  static json::Read<Background> read_json(json::Source& in);
  // The variant's members with its "type".
  json::Value to_json() const;
};

// "model" is held by position: the array form must fill its place.
struct Device {
  std::optional<std::string> model;
  std::string finish;
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  DeviceShow show = DeviceShow::DeviceFrame;
  DeviceStatusBar status_bar = DeviceStatusBar::Simulated;
  std::optional<Background> background;
  static const RecordSpec<Device>& spec();
  bool operator==(const Device&) const = default;
};

}  // namespace florn::mcp::prototype
