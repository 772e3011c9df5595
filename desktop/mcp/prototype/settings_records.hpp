#pragma once
// The three prototype settings tools' records (set_scroll_position,
// set_frame_scroll_behaviour, set_prototype_device) and the payloads their
// call path sends: the record as JSON, tagged with its type word, in one
// "prototypesettings" request line. Their published forms are the embedded
// ones of tool_schema.hpp, not produced from the records.

#include <expected>
#include <string>
#include <string_view>

#include "mcp/prototype/prototype_arguments.hpp"

namespace florn::mcp::prototype {

struct SetPosition {
  std::string node;
  Position position;
  static const RecordSpec<SetPosition>& spec();
  bool operator==(const SetPosition&) const = default;
};

struct SetBehaviour {
  std::string node;
  Behaviour behaviour;
  static const RecordSpec<SetBehaviour>& spec();
  bool operator==(const SetBehaviour&) const = default;
};

struct SetDevice {
  Device device;
  static const RecordSpec<SetDevice>& spec();
  bool operator==(const SetDevice&) const = default;
};

// The payloads, members in byte order of their names. Single-precision
// numbers travel as the double of the same value (0.1 as
// 0.10000000149011612); the device's "model" and "background" are written
// as null when unset.
json::Value settings_payload(const SetPosition& record);
json::Value settings_payload(const SetBehaviour& record);
json::Value settings_payload(const SetDevice& record);

// The type words of the three payloads.
inline constexpr std::string_view kScrollPosition = "scrollPosition";
inline constexpr std::string_view kFrameScrollBehaviour = "frameScrollBehaviour";
inline constexpr std::string_view kPrototypeDevice = "prototypeDevice";

// "prototype settings contain invalid fields".
inline constexpr std::string_view kInvalidSettings = "prototype settings contain invalid fields";

// Tags `payload` with `type` and writes the request line: "prototypesettings",
// US, the compact JSON escaped as one wire field. A line the protocol's own
// decoder refuses gives kInvalidSettings, and must not be sent.
[[nodiscard]] std::expected<std::string, std::string> settings_line(json::Value payload, std::string_view type);

// Decoders of the three records written back as argument objects (the
// tool table's form); the refusal is the decoder's.
json::Read<json::Value> set_position_arguments(const json::Value& arguments);
json::Read<json::Value> set_behaviour_arguments(const json::Value& arguments);
json::Read<json::Value> set_device_arguments(const json::Value& arguments);

}  // namespace florn::mcp::prototype
