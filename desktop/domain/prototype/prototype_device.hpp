#pragma once
// `PrototypeDevice`: the device mock-up a 2D scene's screens play back in —
// model, finish, orientation, what is shown, the status bar and what lies
// behind. A default-constructed device is the one a new scene starts with;
// `invalid_field` judges a device against the catalogue (device_catalogue.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/scene/background.hpp"

namespace florn::domain {

// Document and control words: "portrait", "landscape".
enum class DeviceOrientation : std::uint8_t { Portrait, Landscape };

// Document and control words: "deviceFrame", "screenOnly".
enum class DeviceShow : std::uint8_t { DeviceFrame, ScreenOnly };

// Document and control words: "simulated", "hidden".
enum class StatusBar : std::uint8_t { Simulated, Hidden };

struct PrototypeDevice {
  std::optional<std::string> model;  // a catalogue identifier; none: no particular model
  std::string finish = "black";
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  DeviceShow show = DeviceShow::ScreenOnly;
  StatusBar status_bar = StatusBar::Hidden;
  std::optional<Background> background;

  // The name of the first invalid field ("prototype_device.model",
  // "prototype_device.finish" or "prototype_device.background"), or none
  // when the device is valid. Without a model the finish must be "black" or
  // "silver"; with one, the model must be in the catalogue and the finish one
  // of its finishes. An hdri background is never valid for a device; a colour
  // background needs every channel in 0..=1.
  [[nodiscard]] std::optional<std::string_view> invalid_field() const;

  friend bool operator==(const PrototypeDevice&, const PrototypeDevice&) = default;
};

}  // namespace florn::domain
