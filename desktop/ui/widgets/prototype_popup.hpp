#pragma once
// Pieces of the band's prototype popup: the searchable device list with its
// section headers (recent devices first, then by category), and the popup's
// text and icon nodes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/prototype/device_catalogue.hpp"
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
