#pragma once
// `Event`: what the editor posts when something a control client shows has
// changed (project identity, prototype mode, themes, selection, scene, tool,
// status, scene list). The variant index is the event's kind; large records
// are held by a shared pointer so events stay cheap to copy. Equality is
// deep and numeric: a NaN in any float makes an event unequal even to
// itself, so such an event is never taken for a repeat.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/shared/shared.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/tool.hpp"

namespace florn::protocol {

// What the inspector shows for a selection of one or more nodes.
struct Selection {
  std::string name;
  std::string kind;
  std::uint64_t count = 1;
  float x = 0, y = 0, width = 0, height = 0, rotation = 0;
  std::optional<float> opacity;
  std::optional<std::array<float, 4>> corner_radius;
  std::optional<bool> visible, locked, clips_content;
  bool operator==(const Selection&) const = default;
};

// Renderer and view status.
struct Status {
  std::optional<domain::NodeId> editing_path;
  std::int32_t scene = -1;
  std::string scene_name;
  bool three_d = false;
  std::uint64_t frames = 0;
  std::uint32_t quads = 0, glyphs = 0, mesh_triangles = 0, instance_targets_rendered = 0;
  double cpu_ms = 0, cpu_p50_ms = 0, cpu_p99_ms = 0;
  std::array<float, 2> cursor{}, viewport{};
  float zoom = 1, yaw = 0, pitch = 0;
  std::array<float, 3> target{};
  bool operator==(const Status&) const = default;
};

struct SceneRow {
  std::string name;
  bool three_d = false;
  bool operator==(const SceneRow&) const = default;
};

struct Event {
  struct ProjectIdentity {
    std::string workspace;
    std::string project;
    bool operator==(const ProjectIdentity&) const = default;
  };
  struct PrototypeMode {
    std::uint64_t view = 0, index = 0;
    bool running = false;
    bool operator==(const PrototypeMode&) const = default;
  };
  struct ComponentRefused {
    std::string text;
    bool operator==(const ComponentRefused&) const = default;
  };
  struct ThemeLibrary {
    std::uint64_t view = 0;
    std::vector<std::string> names;
    std::optional<std::string> active;
    bool operator==(const ThemeLibrary&) const = default;
  };
  // A theme package in its JSON form.
  struct ThemeExport {
    std::string package;
    bool operator==(const ThemeExport&) const = default;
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
  struct StatusChanged {
    base::Shared<Status> status;
  };
  struct Scenes {
    std::vector<SceneRow> rows;
    std::int32_t active = -1;
    bool operator==(const Scenes&) const = default;
  };

  using Variant = std::variant<ProjectIdentity, PrototypeMode, ComponentRefused, ThemeLibrary, ThemeExport,
                               StyleRefused, Selected, Deselected, SceneActivated, ToolChanged, StatusChanged,
                               Scenes>;

  // The event's wire verb ("identity", "sel", "status", …).
  std::string_view verb() const;

  Variant value;

  // Deep: records behind pointers are compared by value, never by address.
  friend bool operator==(const Event& a, const Event& b);
};

}  // namespace florn::protocol
