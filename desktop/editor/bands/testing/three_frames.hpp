#pragma once
// The scene the panels' tests start from, on `PanelController` alone and on
// the window, and where the layer list shows each of its frames.

#include <cstddef>
#include <utility>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "editor/panels/bands_host.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

struct Named {
  domain::NodeId a, b, c;
};

// One 2D scene holding the frames "A", "B" and "C", in that stacking order.
inline domain::Document three_frames(Named& ids) {
  scene_draw::testing::SceneFixture fixture;
  domain::NodeId* slots[] = {&ids.a, &ids.b, &ids.c};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), -10.0F + 30.0F * i, -10);
    node.name = names[i];
    *slots[i] = fixture.add(std::move(node));
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  return document;
}

// The middle of the layer row that `bands` shows `id` on, in window points.
inline std::pair<float, float> layer_row_centre(const Bands& bands, const domain::NodeId& id) {
  const auto* model = bands.left_panel_model();
  EXPECT_NE(model, nullptr);
  const auto& panel = bands.left_panel();
  for (std::size_t row : panel.visible_rows) {
    if (model->rows[row].node != id) continue;
    const std::size_t p = *panel.visible_position(row);
    const float y = ui::left_panel::kTabStripHeight + panel.first_row_top() +
                    ui::left_panel::kRowPitch * static_cast<float>(p) - panel.scroll;
    return {140.0F, Bands::kTopBarHeight + y + ui::left_panel::kRowPitch / 2.0F};
  }
  ADD_FAILURE() << "no visible row";
  return {};
}

}  // namespace florn::renderer::window
