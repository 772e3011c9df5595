#pragma once
// The document the edit verbs' tests start from, for the tests over the
// verbs' rig (edit_verbs_rig.hpp) and those kept on the window alike, and
// the small paths it is drawn with.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::testing {

// A closed square path of `side` from (x, y).
inline domain::Subpath square(float x, float y, float side) {
  const std::vector<base::Vec2> points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  return domain::Subpath::polyline(points, true);
}

// A path node of one subpath, filled `fill` and stroked 2 of blue.
inline domain::Node path_node(std::string name, domain::Subpath subpath, domain::Rgba fill) {
  domain::Path payload;
  payload.subpaths = {std::move(subpath)};
  payload.fill = domain::Paint::one(fill);
  payload.strokes = {domain::Stroke::solid(domain::Rgba{0, 0, 1, 1}, 2)};
  return renderer::scene_draw::new_node_owned_name(std::move(name), domain::NodeData{std::move(payload)});
}

// A document of two 2D scenes. "Page": a frame "Card" at (10, 20) holding
// a path; paths A, B (overlapping) and C (far off) at the top level; a
// group at (300, 0) holding a frame; a text. Styles: a colour style and a
// text style, neither used.
struct VerbsPage {
  VerbsPage() {
    constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    root = scene.root();
    domain::Node card_node =
        renderer::scene_draw::new_node_owned_name("Card", domain::NodeData{domain::Frame::with_size(200, 100)});
    card_node.transform.translation = {10, 20, 0};
    card = card_node.id;
    (void)scene.insert(root, std::move(card_node), kEnd);
    domain::Node inner_node = path_node("Inner", square(0, 0, 10), domain::Rgba{0, 1, 0, 1});
    inner_node.transform.translation = {5, 5, 0};
    inner = inner_node.id;
    (void)scene.insert(card, std::move(inner_node), kEnd);
    domain::Node a_node = path_node("A", square(0, 0, 50), domain::Rgba{1, 0, 0, 1});
    a = a_node.id;
    (void)scene.insert(root, std::move(a_node), kEnd);
    domain::Node b_node = path_node("B", square(25, 25, 50), domain::Rgba{0, 0, 1, 1});
    b = b_node.id;
    (void)scene.insert(root, std::move(b_node), kEnd);
    domain::Node c_node = path_node("C", square(500, 500, 20), domain::Rgba{0, 0, 0, 1});
    c = c_node.id;
    (void)scene.insert(root, std::move(c_node), kEnd);
    domain::Node group_node = renderer::scene_draw::new_node_owned_name("Group", domain::NodeData{domain::Group{}});
    group_node.transform.translation = {300, 0, 0};
    group = group_node.id;
    (void)scene.insert(root, std::move(group_node), kEnd);
    domain::Node member_node =
        renderer::scene_draw::new_node_owned_name("Member", domain::NodeData{domain::Frame::with_size(10, 10)});
    member_node.transform.translation = {5, 5, 0};
    member = member_node.id;
    (void)scene.insert(group, std::move(member_node), kEnd);
    domain::TextSpan span;
    span.text = "Hello";
    span.style.family = "Inter";
    span.style.size = 12;
    domain::Node text_node =
        renderer::scene_draw::new_node_owned_name("Label", domain::NodeData{domain::Text::styled(span)});
    text = text_node.id;
    (void)scene.insert(root, std::move(text_node), kEnd);
    page = scene.id();

    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(scene));
    domain::Scene second =
        domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    other = second.id();
    other_root = second.root();
    document.add_scene(std::move(second));
    colour_style = domain::StyleId::fresh();
    (void)document.insert_style(domain::Style{
        colour_style, "Red", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({1, 0, 0, 1})}}});
    text_style = domain::StyleId::fresh();
    domain::TextStyle body;
    body.family = "Inter";
    body.size = 14;
    body.color = {0, 0, 0, 1};
    (void)document.insert_style(domain::Style{text_style, "Body", domain::StyleValue{domain::StyleValue::Text{body}}});
    staged = std::move(document);
  }

  // The document, until a fixture takes it.
  domain::Document staged = domain::Document::untitled();
  domain::SceneId page, other;
  domain::NodeId root, other_root, card, inner, a, b, c, group, member, text, instance, inside;
  std::vector<domain::NodeId> operands;
  domain::StyleId colour_style, text_style;
};

}  // namespace florn::renderer::window::testing
