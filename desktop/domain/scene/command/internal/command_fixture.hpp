#pragma once
// A small document the command and history tests edit: a page with a frame
// (a path, a text and a group below it), a second frame with a child, a
// comment note and an instance of a card scene; a spare scene nothing
// draws; three styles bound to nodes, one unused style, a theme and an
// attached library. Test code only.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::command::internal {

inline StyleValue color_value(Rgba color) { return StyleValue{StyleValue::Color{Paint::one(color)}}; }

inline TextSpan span(std::string text, float size) {
  TextSpan made;
  made.text = std::move(text);
  made.style.family = "Inter";
  made.style.size = size;
  made.style.color = Rgba{0.0F, 0.0F, 0.0F, 1.0F};
  return made;
}

inline Subpath square(float side) {
  const std::vector<base::Vec2> corners{{0, 0}, {side, 0}, {side, side}, {0, side}};
  return Subpath::polyline(corners, true);
}

inline Stroke center_stroke(float width) {
  Stroke stroke;
  stroke.paints = Paint::one(Rgba{0.0F, 0.0F, 0.0F, 1.0F});
  stroke.width = width;
  return stroke;
}

struct CommandFixture {
  Document document = Document::untitled();
  SceneId page;
  SceneId card;
  SceneId spare;
  NodeId root;
  NodeId frame;  // a frame bound to the colour style, with path, text and group below
  NodeId path;
  NodeId text;   // bound to the text style
  NodeId group;
  NodeId panel;  // a second frame, with `child` below it and one interaction
  NodeId child;
  NodeId note;  // a comment with one message of turn "t1"
  NodeId instance;  // draws `card`, with one override of `card_frame`
  NodeId card_frame;
  StyleId brand;   // colour, "Brand"
  StyleId body;    // text, "Body"
  StyleId shadow;  // effect, "Shadow"
  StyleId unused;  // colour, named by nothing

  CommandFixture() {
    using domain::internal::add_node;
    using domain::internal::frame_node;
    using domain::internal::make_node;

    Scene card_scene = domain::internal::two_d_scene("Card");
    card = card_scene.id();
    card_frame = add_node(card_scene, card_scene.root(), frame_node("Card frame", 40, 30));

    Scene spare_scene = domain::internal::two_d_scene("Spare");
    spare = spare_scene.id();
    add_node(spare_scene, spare_scene.root(), frame_node("Spare frame", 10, 10));

    Scene page_scene = domain::internal::two_d_scene("Page");
    page = page_scene.id();
    root = page_scene.root();
    frame = add_node(page_scene, root, frame_node("Frame", 100, 80));

    Path payload;
    payload.subpaths = {square(20)};
    payload.fill = {Paint{Paint::Solid{Rgba{1, 0, 0, 1}, true}}, Paint{Paint::Solid{Rgba{0, 1, 0, 1}, false}},
                    Paint{Paint::Solid{Rgba{0, 0, 1, 1}, true}}};
    payload.strokes = {center_stroke(2)};
    path = add_node(page_scene, frame, make_node("Path", NodeData{payload}));
    text = add_node(page_scene, frame, make_node("Text", NodeData{Text::styled(span("Hello", 16))}));
    group = add_node(page_scene, frame, make_node("Group", NodeData{Group{}}));
    add_node(page_scene, group, frame_node("Inner", 5, 5));

    panel = add_node(page_scene, root, frame_node("Panel", 200, 100));
    child = add_node(page_scene, panel, frame_node("Child", 20, 20));
    Interaction back;
    back.action = Action{Action::Navigate{InteractionTarget{InteractionTarget::Back{}}}};
    page_scene.edit_node(panel, [&](Node& node) { node.interactions.push_back(back); }).value();

    Note comment;
    CommentMessage message;
    message.author = "Ada";
    message.text = "Looks good";
    message.turn = "t1";
    comment.thread = {message};
    comment.text = "Looks good";
    note = add_node(page_scene, root, make_node("Note", NodeData{comment}));

    instance = add_node(page_scene, root, domain::internal::instance_node("Card", card));
    page_scene
        .edit_node(instance,
                   [&](Node& node) {
                     node.data.get_if<SceneInstance>()->overrides.set({card_frame},
                                                                      OverrideValue{OverrideValue::Opacity{0.5F}});
                   })
        .value();

    document.add_scene(std::move(page_scene));
    document.add_scene(std::move(card_scene));
    document.add_scene(std::move(spare_scene));

    brand = document.insert_style(Style{StyleId::fresh(), "Brand", color_value(Rgba{1, 0, 0, 1})}).value();
    TextStyle body_style;
    body_style.family = "Inter";
    body_style.size = 14;
    body = document.insert_style(Style{StyleId::fresh(), "Body", StyleValue{StyleValue::Text{body_style}}}).value();
    Effect blur{Effect::LayerBlur{4.0F, true}};
    shadow = document.insert_style(Style{StyleId::fresh(), "Shadow", StyleValue{StyleValue::Effect{{blur}}}}).value();
    unused = document.insert_style(Style{StyleId::fresh(), "Unused", color_value(Rgba{0, 0, 0, 1})}).value();
    document.set_node_style_at(page, frame, brand, StyleKind::Color).value();
    document.set_node_style_at(page, text, body, StyleKind::Text).value();

    document.set_themes({Theme{"Dark", Theme::current_version, {ThemeStyle{"Brand", color_value(Rgba{0, 0, 0, 1})}}}})
        .value();
    document.attach_library(0, LibraryRef{"Kit", LibrarySource{LibrarySource::File{"kit.florn"}}}).value();
  }

  [[nodiscard]] const Scene& page_scene() const { return *document.scene(page); }
  [[nodiscard]] const Node& node(const NodeId& id) const { return *page_scene().node(id); }
};

}  // namespace florn::domain::command::internal
