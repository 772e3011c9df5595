#pragma once
// `LeftPanelModel`: what the left panel shows of the document — the scene
// list, the open scene's layer rows and the component and library
// catalogues. The host builds one on every sync; the panel compares it with
// the copy it last built from and rebuilds only when they differ.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/paint/paint.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"

namespace florn::ui::left_panel {

// The icon a layer row shows; `Diamond` is a foreground diamond the host may
// use for rows of its own.
enum class LayerKind : std::uint8_t {
  Note = 0,
  Frame = 1,
  Text = 2,
  Path = 3,
  Image = 4,
  Group = 5,
  SceneInstance = 6,
  Diamond = 7,
};

struct SceneRow {
  std::string name;
  std::uint64_t index = 0;  // position in the document's full scene list
  bool active = false;
  bool three_d = false;

  friend bool operator==(const SceneRow&, const SceneRow&) = default;
};

struct LayerRow {
  std::string name;
  std::uint64_t depth = 0;  // 0 for children of the scene's root
  domain::NodeId node;      // carried back in every row intent
  bool has_children = false;
  bool expanded = false;  // default when the panel holds no override
  bool visible = true;
  bool locked = false;
  bool mask = false;
  bool selected = false;
  LayerKind kind = LayerKind::Frame;

  friend bool operator==(const LayerRow&, const LayerRow&) = default;
};

struct ComponentEntry {
  std::string name;
  std::uint64_t count = 0;  // instances, shown on the tile
  std::uint8_t flags = 0;

  friend bool operator==(const ComponentEntry&, const ComponentEntry&) = default;
};

struct LibraryGroup {
  std::string name;
  std::vector<ComponentEntry> components;

  friend bool operator==(const LibraryGroup&, const LibraryGroup&) = default;
};

enum class LibrarySource : std::uint8_t { BuiltIn = 0, ThisFile = 1, Attached = 2 };

struct LibraryEntry {
  std::string name;
  bool detachable = false;
  LibrarySource source = LibrarySource::BuiltIn;

  friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// A component tile's preview image.
struct ComponentPreview {
  domain::AssetId asset;
  domain::ImageFit fit = domain::ImageFit::Fill;

  friend bool operator==(const ComponentPreview&, const ComponentPreview&) = default;
};

struct LeftPanelModel {
  std::string search;
  std::vector<ComponentEntry> components;
  std::vector<LibraryGroup> library_components;
  // By global tile index: this document's components, then each group's.
  std::vector<std::optional<ComponentPreview>> previews;
  std::vector<LibraryEntry> attached;
  std::vector<LibraryEntry> available;
  std::vector<SceneRow> scenes;
  std::vector<LayerRow> rows;  // depth-first, in display order
  std::uint64_t scene_key = 0;
  std::uint8_t tab = 0;  // 0 Layers, 1 Components, 2 Libraries
  bool dark = false;

  friend bool operator==(const LeftPanelModel&, const LeftPanelModel&) = default;
};

}  // namespace florn::ui::left_panel
