#pragma once
// `SelectionPressTargets`: the selection's share of `CanvasPressTargets`
// (the node under a scene point, the selection and the container entered),
// answered by `SelectionOperations`; what is left (the prototype links shown,
// the comment tool and a prompt note's "Run") is the deriving class's.

#include <optional>
#include <utility>
#include <vector>

#include "editor/input/canvas_press_targets.hpp"
#include "editor/input/selection_operations.hpp"

namespace florn::renderer::window {

class SelectionPressTargets : public CanvasPressTargets {
 public:
  explicit SelectionPressTargets(SelectionOperations& selection) : selection_(selection) {}

  [[nodiscard]] std::optional<NodeHandle> canvas_hit(base::Vec2 scene) const final {
    return selection_.canvas_hit(scene);
  }
  [[nodiscard]] bool selectable(const domain::NodeId& node) const final {
    return selection_.selection_entry(node).has_value();
  }
  void set_selection(std::vector<domain::NodeId> nodes) final { selection_.set_selection(std::move(nodes)); }
  [[nodiscard]] std::optional<domain::NodeId> entered_slot() const final { return selection_.entered_slot(); }
  void set_entered_slot(std::optional<domain::NodeId> container) final {
    selection_.put_entered_container(std::move(container));
  }

 protected:
  ~SelectionPressTargets() = default;

 private:
  SelectionOperations& selection_;
};

}  // namespace florn::renderer::window
