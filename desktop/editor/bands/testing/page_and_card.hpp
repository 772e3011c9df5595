#pragma once
// The document the panel intents' tests start from, on `PanelController`
// alone and on the window, and the inspector's sections as built.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "ui/band/band.hpp"

namespace florn::renderer::window {

struct Ids {
  domain::NodeId a, b;
  domain::SceneId page, card;
};

// "Page" with the frames "A" and "B"; "Card", a component with one frame.
inline domain::Document document_of(Ids& ids) {
  scene_draw::testing::SceneFixture page;
  for (int i = 0; i < 2; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 30.0F * i, 0);
    node.name = i == 0 ? "A" : "B";
    (i == 0 ? ids.a : ids.b) = page.add(std::move(node));
  }
  page.scene.set_name("Page");
  scene_draw::testing::SceneFixture card;
  card.add(scene_draw::testing::frame(120, 80, {0, 0, 1, 1}));
  card.scene.set_name("Card");
  domain::Document document = domain::Document::untitled();
  ids.page = document.add_scene(page.scene);
  ids.card = document.add_scene(card.scene);
  return document;
}

// The keys of the inspector's sections as built.
inline std::vector<std::string> section_keys(const ui::Band& inspector) {
  std::vector<std::string> keys;
  for (const ui::SectionRecord& record : inspector.sections) keys.push_back(record.key);
  return keys;
}

inline bool has_key(const std::vector<std::string>& keys, std::string_view key) {
  return std::ranges::find(keys, key) != keys.end();
}

}  // namespace florn::renderer::window
