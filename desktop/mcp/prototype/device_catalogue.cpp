/*
 * Builds the device list as JSON from the domain's models and serves it as a tool result.
 * list_devices wraps what device_catalogue returns, which calls device once per model; the smaller
 * helpers each turn one part of a model into a value. Nothing is cached or shared between calls,
 * so the tree is built anew each time.
 */
#include "mcp/prototype/device_catalogue.hpp"

#include <string>
#include <utility>

#include "domain/prototype/device_catalogue.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp::prototype {

namespace {

using json::Value;

// Copies the characters into an owned string, so the value does not depend on the storage behind
// the view.
Value text(std::string_view value) { return Value::string(std::string(value)); }

// These words are part of the tool's answer, so renaming an enumerator must not change them.
std::string_view kind_word(domain::DeviceKind kind) {
  switch (kind) {
    case domain::DeviceKind::Phone:
      return "phone";
    case domain::DeviceKind::Tablet:
      return "tablet";
    case domain::DeviceKind::Watch:
      return "watch";
    case domain::DeviceKind::Laptop:
      return "laptop";
    case domain::DeviceKind::Tv:
      return "tv";
  }
  // Reaching this is undefined behaviour, so a new DeviceKind needs its own case above. With no
  // default label, compilers can warn about a missing one.
  std::unreachable();
}

std::string_view side_word(domain::DeviceSide side) {
  switch (side) {
    case domain::DeviceSide::Left:
      return "left";
    case domain::DeviceSide::Right:
      return "right";
  }
  std::unreachable();
}

// An island keeps its distance from the top of the screen where a notch
// keeps its corner radius.
Value cutout(const std::optional<domain::CameraCutout>& cutout) {
  // A model without a cut-out still gets an object, so readers can test "type" without first
  // checking for the member.
  if (!cutout) return Value::object({{"type", text("none")}});
  // One domain field feeds two different members: a radius of 11 becomes "y": 11 for an island and
  // "radius": 11 for a notch, never both.
  const bool island = cutout->kind == domain::CameraCutoutKind::Island;
  return Value::object({
      {"type", text(island ? "island" : "notch")},
      {"width", Value::from_f32(cutout->width)},
      {"height", Value::from_f32(cutout->height)},
      {island ? "y" : "radius", Value::from_f32(cutout->radius)},
  });
}

// An empty span gives an empty array, so the member is present for models without side buttons
// too.
Value buttons(std::span<const domain::SideButton> buttons) {
  Value::Array rows;
  for (const domain::SideButton& button : buttons) {
    rows.push_back(Value::object({
        {"side", text(side_word(button.side))},
        {"y", Value::from_f32(button.y)},
        {"length", Value::from_f32(button.length)},
    }));
  }
  return Value::array(std::move(rows));
}

Value finishes(std::span<const domain::DeviceFinish> finishes) {
  Value::Array rows;
  for (const domain::DeviceFinish& finish : finishes) {
    rows.push_back(Value::object({
        {"id", text(finish.id)},
        {"displayName", text(finish.display_name)},
        {"bodyColor", Value::object({
                          {"red", Value::from_f32(finish.color.red)},
                          {"green", Value::from_f32(finish.color.green)},
                          {"blue", Value::from_f32(finish.color.blue)},
                          {"alpha", Value::from_f32(finish.color.alpha)},
                      })},
    }));
  }
  return Value::array(std::move(rows));
}

// "screenSize" is a pair in the order width, height.
Value device(const domain::DeviceModel& model) {
  return Value::object({
      {"id", text(model.id)},
      {"displayName", text(model.display_name)},
      {"kind", text(kind_word(model.kind))},
      {"screenSize", Value::array({Value::from_f32(model.screen_width), Value::from_f32(model.screen_height)})},
      {"screenCornerRadius", Value::from_f32(model.corner_radius)},
      {"cutout", cutout(model.cutout)},
      {"homeIndicator", Value::boolean(model.home_indicator)},
      {"buttons", buttons(model.buttons)},
      {"finishes", finishes(model.finishes)},
  });
}

}  // namespace

json::Value device_catalogue() {
  Value::Array devices;
  // Appending in the domain's order keeps the rows in catalogue order.
  for (const domain::DeviceModel& model : domain::device_models()) devices.push_back(device(model));
  return Value::object({{"devices", Value::array(std::move(devices))}});
}

}  // namespace florn::mcp::prototype

namespace florn::mcp::prototype {

asio::awaitable<json::Value> list_devices(McpServer& /*server*/, json::Value /*arguments*/) {
  co_return tool_result(device_catalogue());
}

}  // namespace florn::mcp::prototype
