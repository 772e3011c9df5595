#pragma once
// The band's prototype popup: its state (closed, the device list, a node's
// scroll position or an interaction's transition), the searchable device
// list with its section headers (recent devices first, then by category),
// and the popup's text and icon nodes. The band builds it (band_floating.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/prototype/device_catalogue.hpp"
#include "domain/scene/interaction.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui {

// A section header (its title) or a catalogue device.
struct DeviceRow {
  std::string header;  // empty for a device row
  const domain::DeviceModel* device = nullptr;

  [[nodiscard]] bool is_header() const { return device == nullptr; }
};

// One step of the "RECENT" fold: `list` with the preset `id` appended when
// the catalogue knows it, its lower-cased name holds `query` (already
// lower-cased) and `list` does not hold it yet; else `list` unchanged.
[[nodiscard]] std::vector<const domain::DeviceModel*> device_search_step(std::vector<const domain::DeviceModel*> list,
                                                                         const std::string& query, std::string_view id);

struct PrototypePopup {
  struct Closed {
    friend bool operator==(const Closed&, const Closed&) = default;
  };
  struct Devices {
    std::vector<std::string> recents;
    std::string search;
    std::optional<std::string> chosen;  // none: the frame size alone ("Screen only")
    float scroll = 0.0F;
    friend bool operator==(const Devices&, const Devices&) = default;
  };
  struct ScrollPosition {
    domain::ScrollPosition current;
    friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
  };
  struct Transition {
    std::uint64_t interaction = 0;
    std::uint8_t current = 0;  // 0 instant … 5 smart animate
    friend bool operator==(const Transition&, const Transition&) = default;
  };
  using State = std::variant<Closed, Devices, ScrollPosition, Transition>;

  State state;

  [[nodiscard]] bool is_open() const { return !std::holds_alternative<Closed>(state); }
  [[nodiscard]] Devices* devices() { return std::get_if<Devices>(&state); }
  // The device list's rows for this state; empty unless it shows devices.
  [[nodiscard]] std::vector<DeviceRow> rows() const;

  // "RECENT" (the recents, then the current device, each once), then
  // "PHONE", "TABLET", "WATCH", "LAPTOP", "TV"; only devices whose
  // lower-cased name holds the trimmed, lower-cased query; empty sections
  // are left out.
  [[nodiscard]] static std::vector<DeviceRow> device_rows(std::string_view current,
                                                          const std::vector<std::string>& recents,
                                                          std::string_view query);
  static NodeId text(Builder& builder, const NodeId& parent, std::string_view role, const std::string& text, float x,
                     float y, float width, bool mono, bool muted);
  // A 12 × 12 slot "{role}/slot" at (x, y) holding the icon at 0.75 scale.
  static void icon(Builder& builder, IconCache& cache, const Resources& resources, const NodeId& parent,
                   std::string_view role, const std::string& icon_name, float x, float y);
};

}  // namespace florn::ui
