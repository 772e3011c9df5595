#pragma once
// `SelectionChanges`: what the other areas ask of the selection, which
// `SelectionOperations` (selection_operations.hpp) answers. A component that only asks
// includes this, not the desk.

#include <optional>
#include <vector>

#include "domain/scene/ids.hpp"
#include "editor/documents/node_handle.hpp"
#include "editor/documents/selection_entry.hpp"

namespace florn::renderer::window {

// What the other areas ask of the selection, one call each;
// `SelectionOperations` answers them.
class SelectionChanges {
 public:
  virtual void set_selection(std::vector<domain::NodeId> nodes) = 0;
  [[nodiscard]] virtual std::optional<NodeHandle> node_handle(const domain::NodeId& node) const = 0;
  virtual void select_only(const domain::NodeId& node) = 0;
  [[nodiscard]] virtual std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const = 0;
  [[nodiscard]] virtual std::vector<SelectionEntry> selection_entries() const = 0;
  // The entered container is let go of when it is `node` (erased, hidden).
  virtual void leave_entered(const domain::NodeId& node) = 0;

 protected:
  ~SelectionChanges() = default;
};

}  // namespace florn::renderer::window
