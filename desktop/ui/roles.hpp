#pragma once
// Role paths and the role map. Every chrome node is named by a slash-separated
// role path ("left-panel/tabs"); its `NodeId` is the version-5 UUID of that
// path, so widgets are found again after every rebuild. `Roles` keeps one
// `RoleEntry` per chrome node of a surface. Start at `role_id`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/hash/siphash.hpp"
#include "domain/scene/ids.hpp"

namespace florn::ui {

using domain::NodeId;

// The namespace every role id is derived in.
[[nodiscard]] const base::Uuid& role_namespace();

// The node id of a role path: byte for byte, case-sensitive.
[[nodiscard]] NodeId role_id(std::string_view role_path);

// A programming error in panel code: logs `message` and stops the program.
[[noreturn]] void chrome_fault(const std::string& message);

// What kind of control a chrome node is; the values are fixed.
enum class RoleKind : std::uint8_t {
  Plain = 0,
  Text = 1,
  Icon = 2,
  Button = 3,
  Disclosure = 4,
  TextField = 5,
  NumberField = 6,
  TabList = 7,
  TabButton = 8,
  Popup = 9,
  Decoration = 10,
  MenuRow = 11,
  Swatch = 12,
  Clip = 13,
  ListViewport = 14,
  ListRow = 15,
  Tree = 16,
  TreeRow = 17,
  Divider = 18,
  FieldPart = 19,
};

// A flag that may also be unset; the values are fixed (1 on, 0 off, 2 unset).
enum class Tri : std::uint8_t { Off = 0, On = 1, Unset = 2 };

[[nodiscard]] inline Tri tri(bool on) { return on ? Tri::On : Tri::Off; }

struct RoleEntry {
  std::string name;
  std::optional<std::string> tooltip;
  std::optional<std::string> error;
  bool disabled = false;
  bool loading = false;
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
  bool dimmed = false;
  bool no_tooltip = false;
  Tri open = Tri::Unset;
  Tri active = Tri::Unset;
  Tri selected = Tri::Unset;
  RoleKind kind = RoleKind::Plain;

  // A fresh entry: texts unset, flags clear, tri-states unset.
  [[nodiscard]] static RoleEntry named(std::string name, RoleKind kind) {
    RoleEntry entry;
    entry.name = std::move(name);
    entry.kind = kind;
    return entry;
  }

  friend bool operator==(const RoleEntry&, const RoleEntry&) = default;
};

// One surface's role map. Iteration order carries no meaning.
class Roles {
 public:
  using Map = std::unordered_map<NodeId, RoleEntry, base::KeyedHash<NodeId>>;

  // Missing ids answer null; an empty map answers without hashing.
  [[nodiscard]] const RoleEntry* get(const NodeId& id) const;
  [[nodiscard]] RoleEntry* get_mut(const NodeId& id);
  // Replaces an existing entry whole.
  void insert(const NodeId& id, RoleEntry entry) { map_.insert_or_assign(id, std::move(entry)); }
  void remove(const NodeId& id) { map_.erase(id); }
  void clear() { map_.clear(); }
  void reserve(std::size_t count) { map_.reserve(count); }
  // Hands the entries over, leaving the map empty.
  [[nodiscard]] Map release() { return std::exchange(map_, {}); }
  [[nodiscard]] std::size_t size() const { return map_.size(); }
  [[nodiscard]] bool empty() const { return map_.empty(); }
  [[nodiscard]] const Map& entries() const { return map_; }

 private:
  Map map_;
};

}  // namespace florn::ui
