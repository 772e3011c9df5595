#pragma once
// The catalogue of prototype device models: 20 models in a fixed order, each
// with its screen, camera cut-out and finishes. Devices are judged against it
// (prototype_device.hpp), the device list of the tool server reports it and
// the mock-up drawing reads it. Start with `device_models`.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "domain/paint/rgba.hpp"

namespace florn::domain {

// One finish a model is offered in.
struct DeviceFinish {
  std::string_view id;
  std::string_view display_name;
  Rgba color;
};

enum class CameraCutoutKind : std::uint8_t { Notch, Island };

// The camera cut-out at the top of a screen.
struct CameraCutout {
  CameraCutoutKind kind = CameraCutoutKind::Notch;
  float width = 0.0F;
  float height = 0.0F;
  float radius = 0.0F;
};

// What kind of device a model is; the picker's sections follow this order.
enum class DeviceKind : std::uint8_t { Phone, Tablet, Watch, Laptop, Tv };

enum class DeviceSide : std::uint8_t { Left, Right };

// A button on the side of the body: its vertical position along the body and
// its length.
struct SideButton {
  DeviceSide side = DeviceSide::Left;
  float y = 0.0F;
  float length = 0.0F;
};

struct DeviceModel {
  std::string_view id;  // 2 to 24 bytes, what a device record names
  std::string_view display_name;
  float screen_width = 0.0F;  // points
  float screen_height = 0.0F;
  float corner_radius = 0.0F;
  bool home_indicator = false;
  std::optional<CameraCutout> cutout;  // none: the screen is uncut
  std::span<const DeviceFinish> finishes;
  DeviceKind kind = DeviceKind::Phone;
  std::span<const SideButton> buttons;

  // The finish of this model with exactly that identifier, or null.
  [[nodiscard]] const DeviceFinish* find_finish(std::string_view finish_id) const;
};

// Every model in catalogue order.
[[nodiscard]] std::span<const DeviceModel> device_models();

// The model with exactly that identifier (case-sensitive), or null.
[[nodiscard]] const DeviceModel* find_device_model(std::string_view id);

}  // namespace florn::domain
