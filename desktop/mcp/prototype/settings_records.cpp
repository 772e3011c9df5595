/*
 * Decodes the arguments of the three settings tools and builds the request line that carries them.
 * The set_*_arguments functions decode a record and write it straight back as a payload, so
 * defaults and input forms are settled early; settings_line later adds the type word and checks
 * the result.
 */
#include "mcp/prototype/settings_records.hpp"

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::prototype {

namespace {

// T also selects the settings_payload overload, so a new record needs both a spec and an overload.
template <typename T>
json::Read<json::Value> payload_of(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return settings_payload(*decoded);
}

}  // namespace

const RecordSpec<SetPosition>& SetPosition::spec() {
  static const RecordSpec<SetPosition> spec{"SetPosition", "florn::mcp::prototype::SetPosition", {
      params::required("node", &SetPosition::node),
      params::required("position", &SetPosition::position),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetBehaviour>& SetBehaviour::spec() {
  static const RecordSpec<SetBehaviour> spec{"SetBehaviour", "florn::mcp::prototype::SetBehaviour", {
      params::required("node", &SetBehaviour::node),
      params::required("behaviour", &SetBehaviour::behaviour),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetDevice>& SetDevice::spec() {
  static const RecordSpec<SetDevice> spec{"SetDevice", "florn::mcp::prototype::SetDevice", {
      params::required("device", &SetDevice::device),
  }, params::kArgumentRecord};
  return spec;
}

json::Value settings_payload(const SetPosition& record) { return SetPosition::spec().write(record); }

json::Value settings_payload(const SetBehaviour& record) { return SetBehaviour::spec().write(record); }

json::Value settings_payload(const SetDevice& record) {
  json::Value device = Device::spec().write(record.device);
  // The spec leaves unset optionals out, so both are put in by hand: a device with neither still
  // carries "model":null and "background":null.
  if (!record.device.model) device.set("model", json::Value::null());
  if (!record.device.background) device.set("background", json::Value::null());
  return json::Value::object({{"device", std::move(device)}});
}

std::expected<std::string, std::string> settings_line(json::Value payload, std::string_view type) {
  // Only the outer object is tagged. A position keeps its own type inside:
  // {"node":"N","position":{"type":"fixed"},"type":"scrollPosition"}.
  payload.set("type", json::Value::string(std::string(type)));
  std::string line = fmt::format("prototypesettings{}{}", protocol::kUnitSeparator,
                                 protocol::escape_field(json::to_text(payload)));
  // The decoded request is dropped, as this is only a check on the finished line.
  if (!protocol::Request::decode(line)) return std::unexpected(std::string(kInvalidSettings));
  return line;
}

json::Read<json::Value> set_position_arguments(const json::Value& arguments) {
  return payload_of<SetPosition>(arguments);
}

json::Read<json::Value> set_behaviour_arguments(const json::Value& arguments) {
  return payload_of<SetBehaviour>(arguments);
}

json::Read<json::Value> set_device_arguments(const json::Value& arguments) {
  return payload_of<SetDevice>(arguments);
}

}  // namespace florn::mcp::prototype
