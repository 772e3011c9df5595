#pragma once
// Test fixture for inspector rows: a chrome scene with an inspector column,
// its role map, a light-palette builder, square icons, the control list and
// the disclosure map, and lookups by role path.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/layout/resolve.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui::testing {

struct InspectorPanel {
  domain::Scene scene = new_chrome_scene("Inspector", 4);
  Roles roles;
  Builder builder{scene, roles, Palette::light()};
  SquareIcons resources{{"plus", "chevron-down", "chevron-right", "x", "eye", "eye-off", "frame", "type", "lock",
                         "lock-open", "rotate-ccw", "arrow-up-right", "rectangle-vertical", "rectangle-horizontal",
                         "arrow-left", "arrow-right", "arrow-up", "arrow-down", "unlink", "diamond", "group"}};
  IconCache cache;
  inspector::InspectorControls controls;
  inspector::DisclosureMap disclosures;
  NodeId column = builder.frame(scene.root(), "inspector/column", domain::LayoutDirection::Vertical, 248.0F, 0.0F, 0.0F);

  [[nodiscard]] inspector::Icons icons() { return inspector::Icons{cache, resources}; }
  void build(const inspector::SelectionModel& model, std::string_view key,
             const inspector::ListOffsets* offsets = nullptr) {
    inspector::build_sections({builder, column, model, disclosures, controls, icons(), offsets}, key);
  }
  [[nodiscard]] inspector::RowContext context() { return {builder, controls, column, 248.0F}; }

  [[nodiscard]] const domain::Node* node(std::string_view role) const { return scene.node(role_id(role)); }
  [[nodiscard]] bool has(std::string_view role) const { return node(role) != nullptr; }
  // The text of a text node; "<none>" for a missing or non-text node.
  [[nodiscard]] std::string text(std::string_view role) const {
    const domain::Node* n = node(role);
    if (n == nullptr || n->data.get_if<domain::Text>() == nullptr) return "<none>";
    return n->data.get_if<domain::Text>()->content();
  }
  [[nodiscard]] const RoleEntry& entry(std::string_view role) const {
    static const RoleEntry missing = RoleEntry::named("<missing>", RoleKind::Plain);
    const RoleEntry* found = roles.get(role_id(role));
    return found == nullptr ? missing : *found;
  }
  // Controls on the node of `role`, in list order.
  [[nodiscard]] std::vector<inspector::InspectorControl> on(std::string_view role) const {
    std::vector<inspector::InspectorControl> out;
    for (const auto& control : controls) {
      if (control.node == role_id(role)) out.push_back(control);
    }
    return out;
  }
  // The intent of the first intent control on `role`, if any.
  [[nodiscard]] std::optional<Intent> intent_on(std::string_view role) const {
    for (const auto& control : on(role)) {
      if (const auto* use = std::get_if<ControlAction::UseIntent>(&control.action.kind)) return use->intent;
    }
    return std::nullopt;
  }
  [[nodiscard]] domain::layout::Resolved layout() const {
    FixedAdvanceMeasure measure;
    return domain::layout::resolve(scene, measure);
  }
  [[nodiscard]] std::vector<std::string> child_roles(std::string_view role) const {
    std::vector<std::string> out;
    if (const domain::Node* n = node(role)) {
      for (const NodeId& child : n->children) out.push_back(scene.node(child)->name);
    }
    return out;
  }
};

}  // namespace florn::ui::testing
