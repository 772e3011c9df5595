#pragma once
// `Event`: what the editor posts when something a control client shows has
// changed (project identity, appearance, prototype mode, component and style
// libraries, themes, selection, scene, tool, layers, status, scene list,
// node records), with its line codec. The variant index is the event's
// kind; large records are held by a shared pointer so events stay cheap to
// copy. Equality is deep and numeric: a NaN in any float makes an event
// unequal even to itself, so such an event is never taken for a repeat.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application/preferences/theme_choice.hpp"
#include "base/shared/shared.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/style_kind.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/selection_record.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/codec/wire_value.hpp"

namespace florn::protocol {

// Renderer and view status.
struct Status {
  std::optional<domain::NodeId> editing_path;
  // Position of the open scene in the scene list, -1 when none.
  std::int32_t scene = -1;
  std::string scene_name;
  bool three_d = false;
  std::uint64_t frames = 0;
  std::uint32_t quads = 0, glyphs = 0, mesh_triangles = 0, instance_targets_rendered = 0;
  // Written with six decimals; read back only when finite and not negative.
  double cpu_ms = 0, cpu_p50_ms = 0, cpu_p99_ms = 0;
  // The ten floats below are written with five decimals.
  std::array<float, 2> cursor{}, viewport{};
  float zoom = 1, yaw = 0, pitch = 0;
  std::array<float, 3> target{};
  // The notice shown while the recovery journal cannot write, so that
  // unsaved work would not survive a crash; none while it writes. Written
  // last, only when present (a validated toast text: no separators).
  std::optional<std::string> journal_warning;
  bool operator==(const Status&) const = default;
};

struct SceneRow {
  // Written raw.
  std::string name;
  bool three_d = false;
  bool operator==(const SceneRow&) const = default;
};

// The component of the selected instance and what can be swapped in. When
// `main` is absent so are `current`, `mains` and `overrides`; a present
// `current` is a position in `mains`.
struct ComponentView {
  std::uint64_t view = 0;
  std::optional<std::string> main;
  std::optional<std::uint64_t> current;
  std::vector<std::string> mains;
  // The overridden node's path and what is overridden.
  std::vector<std::pair<std::string, domain::OverrideKey>> overrides;
  bool operator==(const ComponentView&) const = default;
};

enum class Applied : std::uint8_t { No, Yes, Mixed };

struct StyleLibraryRow {
  domain::StyleKind kind = domain::StyleKind::Color;
  std::string name;
  std::uint64_t users = 0;
  Applied applied = Applied::No;
  bool operator==(const StyleLibraryRow&) const = default;
};

// The style list for the current selection. Each kind list holds no kind
// twice.
struct StyleLibraryView {
  std::uint64_t view = 0;
  std::vector<domain::StyleKind> sources, applicable, detachable;
  std::vector<StyleLibraryRow> rows;
  bool operator==(const StyleLibraryView&) const = default;
};

// One row of the layer list, in display order. The stamp of the view the
// row belongs to is its list's (`Event::Layers::view`).
struct Layer {
  bool visible = true;
  bool locked = false;
  // Absent when the node cannot be expanded.
  std::optional<bool> expanded;
  std::string name;
  // The icon word of the node's kind, written raw.
  std::string icon;
  std::uint8_t depth = 0;
  bool selected = false;
  bool operator==(const Layer&) const = default;
};

struct Event {
  struct ProjectIdentity {
    std::string workspace;
    std::string project;
    bool operator==(const ProjectIdentity&) const = default;
  };
  struct Appearance {
    application::ThemeChoice choice;
    // The appearance in effect is dark.
    bool dark = false;
    bool operator==(const Appearance&) const = default;
  };
  // Written as the prototype-mode command.
  struct PrototypeMode {
    std::uint64_t view = 0, index = 0;
    bool running = false;
    bool operator==(const PrototypeMode&) const = default;
  };
  struct Component {
    ComponentView component;
    bool operator==(const Component&) const = default;
  };
  struct ComponentRefused {
    std::string text;
    bool operator==(const ComponentRefused&) const = default;
  };
  // An empty active name is written as no active theme.
  struct ThemeLibrary {
    std::uint64_t view = 0;
    std::vector<std::string> names;
    std::optional<std::string> active;
    bool operator==(const ThemeLibrary&) const = default;
  };
  // A theme package in its JSON form; it must read as a valid package.
  struct ThemeExport {
    std::string package;
    bool operator==(const ThemeExport&) const = default;
  };
  struct StyleLibrary {
    StyleLibraryView library;
    bool operator==(const StyleLibrary&) const = default;
  };
  struct StyleRefused {
    std::string text;
    bool operator==(const StyleRefused&) const = default;
  };
  struct Selected {
    base::Shared<Selection> selection;
  };
  struct Deselected {
    bool operator==(const Deselected&) const = default;
  };
  // The position of the activated scene in the document's scene list.
  struct SceneActivated {
    std::uint64_t position = 0;
    bool operator==(const SceneActivated&) const = default;
  };
  struct ToolChanged {
    Tool tool = Tool::Select;
    bool operator==(const ToolChanged&) const = default;
  };
  struct Layers {
    // Shared, so every copy of one list (the window's memo, a pending post, a
    // status reply) holds the same rows.
    base::Shared<std::vector<Layer>> rows;
    std::uint64_t hidden = 0;
    // The stamp of the view the rows were listed under, written with every
    // row on the wire. Held once, so a new stamp over the same rows neither
    // writes nor copies them. A list without rows carries none (0).
    std::uint64_t view = 0;
    // The stamp first: lists of two views differ without a look at a row.
    bool operator==(const Layers& other) const {
      return view == other.view && hidden == other.hidden && rows == other.rows;
    }
  };
  struct StatusChanged {
    base::Shared<Status> status;
  };
  struct Scenes {
    std::vector<SceneRow> rows;
    std::int32_t active = -1;
    bool operator==(const Scenes&) const = default;
  };
  struct Node {
    base::Shared<NodeView> node;
  };
  struct Nodes {
    std::vector<NodeView> rows;
    std::uint64_t hidden = 0;
    bool operator==(const Nodes&) const = default;
  };
  struct Path {
    base::Shared<PathView> path;
  };
  struct Picked {
    std::vector<NodeView> rows;
    bool operator==(const Picked&) const = default;
  };

  using Variant =
      std::variant<ProjectIdentity, Appearance, PrototypeMode, Component, ComponentRefused, ThemeLibrary, ThemeExport,
                   StyleLibrary, StyleRefused, Selected, Deselected, SceneActivated, ToolChanged, Layers,
                   StatusChanged, Scenes, Node, Nodes, Path, Picked>;

  // Nothing for any text that is not a well-formed event body.
  static std::optional<Event> decode(std::string_view text);
  // The event's body, without line escaping. Never fails; values a reader
  // refuses are written all the same.
  std::string encode() const;
  // Appends the body to `out`.
  void encode_into(std::string& out) const;

  // The event's wire verb ("identity", "sel", "status", …).
  std::string_view verb() const;

  Event() = default;
  FLORN_WIRE_VALUE_MEMBERS(Event);

  Variant value;

  // Deep: records behind pointers are compared by value, never by address.
  friend bool operator==(const Event& a, const Event& b);
};

}  // namespace florn::protocol
