#pragma once
// `InspectorRows`: what `PanelController` reads of the inspector's rows and
// sets through them: the views the inspector is built from, the selection
// it shows, where a row lies, a stroke row's eye, and the export section's
// choices and buttons. The composition root answers it from the
// inspector's edits and `Exports`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/ids.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/panels/node_inspector_model.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class InspectorRows {
 public:
  // The interaction targets, the scenes an instance can show and the one
  // selected instance's component rows, which the inspector is built from.
  [[nodiscard]] virtual InspectorWindowInputs inspector_inputs() const = 0;
  // The selection condensed for the inspector.
  [[nodiscard]] virtual InspectorView inspector_selection() const = 0;
  // The selected nodes that are in the open scene, in selection order.
  [[nodiscard]] virtual std::vector<domain::NodeId> selection_in_open_scene() const = 0;
  // The scenes the open scene could instance without a cycle, in order.
  [[nodiscard]] virtual std::vector<domain::SceneId> main_candidates() const = 0;
  // A control's top in window points, for a picker's anchor.
  [[nodiscard]] virtual float row_height(std::string_view role) const = 0;
  // Every paint of stroke `stroke` of each selected node shown or hidden.
  virtual void set_stroke_visibility(std::uint64_t stroke, bool visible) = 0;

  // The export section as the inspector shows it; none without one.
  [[nodiscard]] virtual std::optional<BandExportSection> export_section() const = 0;
  // The section's choices: where to, under which name, whether to replace.
  virtual void choose_export_destination(std::uint64_t index) = 0;
  virtual void set_export_path(std::string path) = 0;
  virtual void set_replace_existing(bool on) = 0;
  // A row added or edited; "Export" on row `row` publishes its setting.
  virtual void edit_export_row(const ui::Intent& intent) = 0;
  virtual void run_export(std::uint64_t row) = 0;

 protected:
  ~InspectorRows() = default;
};

}  // namespace florn::renderer::window
