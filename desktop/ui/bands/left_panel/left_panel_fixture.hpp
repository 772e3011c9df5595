#pragma once
// Test fixture for the left panel: layer rows and models made by hand, and a
// panel with a real text session, icon resources that know every icon the
// panel asks for and the fixed-advance measure.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/text/format.hpp"
#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::ui::left_panel::testing {

inline NodeId test_node(std::size_t i) { return role_id(fmt::format("test/node/{}", i)); }

inline LayerRow layer(std::size_t i, std::uint64_t depth, LayerKind kind = LayerKind::Text, bool children = false,
                      bool open = true) {
  LayerRow row;
  row.name = fmt::format("Layer {}", i);
  row.depth = depth;
  row.node = test_node(i);
  row.has_children = children;
  row.expanded = open;
  row.kind = kind;
  return row;
}

// `scenes` scenes (the first active) and `rows` text rows at depth 0.
inline LeftPanelModel flat_model(std::size_t scenes, std::size_t rows) {
  LeftPanelModel model;
  model.scene_key = 7;
  for (std::size_t k = 0; k < scenes; ++k) model.scenes.push_back(SceneRow{fmt::format("Scene {}", k), k, k == 0, false});
  for (std::size_t i = 0; i < rows; ++i) model.rows.push_back(layer(i, 0));
  return model;
}

inline ui::testing::SquareIcons panel_icons() {
  return ui::testing::SquareIcons({"plus", "box", "file", "chevron-down", "chevron-right", "message-square", "frame",
                                   "type", "pen-tool", "image", "folder", "diamond", "crop", "eye", "eye-off", "lock",
                                   "lock-open", "search"});
}

struct Harness {
  explicit Harness(float height) : panel(height) { panel.session = std::make_unique<TextSession>(); }

  // Rebuild (when needed) and layout, as the host does every frame.
  void sync(const LeftPanelModel& model) {
    panel.rebuild(model, icons);
    panel.layout(measure);
  }
  // Panel y of the top of the layer row at visible position p.
  [[nodiscard]] float row_y(std::size_t p) const {
    return kTabStripHeight + panel.first_row_top() + kRowPitch * static_cast<float>(p) - panel.scroll;
  }

  LeftPanel panel;
  ui::testing::SquareIcons icons = panel_icons();
  ui::testing::FixedAdvanceMeasure measure;
};

}  // namespace florn::ui::left_panel::testing
