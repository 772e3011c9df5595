#pragma once
// What the pickers' tests start from, with or without a window: the card
// page the colour picker opens on, a text in a family for the font picker,
// and the open font picker over known families instead of the machine's.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/clipboard/clipboard.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/picker/pickers.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/font/font_picker.hpp"

namespace florn::renderer::window {

// The ids of `card_page`'s scene and nodes.
struct CardPage {
  domain::SceneId scene;
  domain::NodeId card;
  domain::NodeId other;
};

// One scene with a 100 × 100 card of two fills (white, and an image paint
// without an image) at (-300, -50) and a 40 × 40 frame at (-300, 100).
inline domain::Document card_page(CardPage& ids) {
  namespace lt = domain::layout::testing;
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = lt::empty_scene();
  domain::Frame card = domain::Frame::with_size(100, 100);
  card.fill = {domain::Paint{domain::Paint::Solid{{1, 1, 1, 1}, true}}, domain::Paint{domain::Paint::Image{}}};
  ids.card = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{card}, -300, -50));
  ids.other = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Frame::with_size(40, 40)}, -300, 100));
  ids.scene = document.add_scene(std::move(scene));
  return document;
}

// A text "T" saying "Hello" in 16-point black `family`, added at the end
// of `scene`'s root.
inline domain::NodeId add_text_in(domain::Scene& scene, std::string family) {
  domain::TextSpan span;
  span.text = "Hello";
  span.style.family = std::move(family);
  span.style.size = 16;
  span.style.color = {0, 0, 0, 1};
  domain::Node node = scene_draw::new_node_owned_name("T", domain::NodeData{domain::Text::styled(std::move(span))});
  const domain::NodeId id = node.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max()));
  return id;
}

// The open font picker again, over a catalogue of `families` instead of the
// machine's (the pickers fill theirs from the machine once a process), in a
// window of `window` points, its filter on `clipboard`.
inline const widgets::font::FontPicker& put_known_families(
    Pickers& pickers, const std::vector<std::string>& families, base::Vec2 window,
    std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  auto catalogue = std::make_shared<widgets::font::FontCatalogue>();
  EXPECT_TRUE(catalogue->fill(families));
  const std::optional<FontPickerSession>& open = pickers.font_picker();
  FontPickerSession opened{
      widgets::font::FontPicker::open(widgets::surface::Rect{{620, open->anchor_y}, {kAnchorSize, kAnchorSize}},
                                      catalogue, open->picker.current_family(), window, std::move(clipboard)),
      open->context, open->open_scene, open->selected, open->anchor_y};
  pickers.put_font_picker(std::move(opened));
  return open->picker;
}

}  // namespace florn::renderer::window
