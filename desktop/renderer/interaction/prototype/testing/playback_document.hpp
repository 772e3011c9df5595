#pragma once
// A small prototype document for playback tests: two phone screens whose
// children share names, a top-level overlay frame, and a scrolling list.

#include <optional>
#include <string>
#include <utility>

#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"

namespace florn::renderer::prototype::testing {

inline domain::Node filled_frame(std::string name, float x, float y, float w, float h, domain::Rgba color) {
  domain::Node node = domain::layout::testing::frame_node(w, h);
  node.name = std::move(name);
  node.transform.translation = base::Vec3{x, y, 0.0F};
  node.data.get_if<domain::Frame>()->fill = domain::Paint::one(color);
  return node;
}

struct PlaybackDocument {
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  domain::NodeId home;      // 375 × 812 at (0, 0), white, holding "Card" and "List"
  domain::NodeId home_card;
  domain::NodeId list;      // 200 × 400 vertical scroller at (20, 100), bouncing
  domain::NodeId rows;      // its 200 × 1000 content
  domain::NodeId details;   // 375 × 812 at (1000, 0), holding its own "Card"
  domain::NodeId details_card;
  domain::NodeId sheet;     // 300 × 200 centred at (900, 100)

  PlaybackDocument() {
    using domain::layout::testing::add;
    domain::Scene scene = domain::layout::testing::empty_scene();
    home = add(scene, scene.root(), filled_frame("Home", 0, 0, 375, 812, {1, 1, 1, 1}));
    home_card = add(scene, home, filled_frame("Card", 20, 30, 100, 50, {1, 0, 0, 1}));
    domain::Node scroller = filled_frame("List", 20, 100, 200, 400, {0, 0, 0, 1});
    scroller.data.get_if<domain::Frame>()->scroll = domain::ScrollAxis::Vertical;
    list = add(scene, home, scroller);
    rows = add(scene, list, filled_frame("Rows", 0, 0, 200, 1000, {0, 1, 0, 1}));
    details = add(scene, scene.root(), filled_frame("Details", 1000, 0, 375, 812, {1, 1, 1, 1}));
    details_card = add(scene, details, filled_frame("Card", 200, 300, 100, 50, {0, 0, 1, 1}));
    sheet = add(scene, scene.root(), filled_frame("Sheet", 750, 0, 300, 200, {0, 0, 1, 1}));
    page = document.add_scene(std::move(scene));
  }

  [[nodiscard]] PrototypeScreen artboard(const domain::NodeId& node) const {
    return PrototypeScreen{PrototypeScreen::Artboard{page, node}};
  }
};

// The first record of `node` in a collected list, if any.
inline std::optional<scene_draw::NodeSpan> span_of(const scene_draw::DrawList& list, const domain::NodeId& node) {
  if (!list.node_spans) return std::nullopt;
  for (const scene_draw::NodeSpan& span : **list.node_spans) {
    if (span.node == node && span.scroll_indicators == 0) return span;
  }
  return std::nullopt;
}

}  // namespace florn::renderer::prototype::testing
