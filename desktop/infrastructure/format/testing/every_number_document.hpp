/*
 * Puts together one Document in memory from fixed parts. Colours, a gradient, paints, effects and
 * a text style come first and are reused in the three scenes, the styles and the theme. Each scene
 * is gathered in an EveryNumberScene, a flat list of nodes linked by ids, and becomes a domain
 * scene only when `build` runs near the end. Parts refer to each other through the small numbers
 * behind their ids, so a number that changes has to change at each place that uses it.
 */
#pragma once
// Test helper: one valid document that holds every number the document
// format stores at least once (every payload kind, paint, stroke, effect,
// override, style and camera kind), with fixed ids so that the paths of
// its members are the same in every run. `every_number_asset` is the one
// image its image node and paint draw.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"

namespace florn::infrastructure::format::testing {

// Id `n` of a fixed family (version 7, variant bits set).
inline base::Uuid every_number_uuid(std::uint8_t n) {
  // Just the last byte varies, so the same `n` gives the same id whether it ends up on a scene, a
  // node, a style or the document. The numbers in use are 1 to 3 for scenes, 10 to 23 and 30 to 38
  // for nodes, 40 to 42 for styles and 50 for the document.
  return base::Uuid{{0x01, 0x90, 0xe0, 0x00, 0x00, 0x00, 0x70, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, n}};
}
inline domain::NodeId every_number_node(std::uint8_t n) { return domain::NodeId::from_uuid(every_number_uuid(n)); }

// The asset id below is made from these bytes, so changing them changes the id that the image node
// and the image paint carry. The static local keeps the returned reference valid between calls.
inline const std::vector<std::uint8_t>& every_number_asset() {
  static const std::vector<std::uint8_t> bytes{'p', 'i', 'x', 'e', 'l', 's'};
  return bytes;
}

// Scenes built node by node under a root group.
class EveryNumberScene {
 public:
  // The root goes in first and gets no parent. `add` and `build` both take `nodes_.front()` as the
  // root, so nothing may be placed before it.
  EveryNumberScene(std::uint8_t scene, std::uint8_t root)
      : scene_(domain::SceneId::from_uuid(every_number_uuid(scene))) {
    domain::Node node;
    node.id = every_number_node(root);
    node.name = "Root";
    node.data = domain::NodeData{domain::Group{}};
    nodes_.push_back(std::move(node));
  }

  // The returned reference points into `nodes_` and may dangle after the next `add`, because the
  // vector can reallocate. Finish all changes to a node before adding another one.
  domain::Node& add(std::uint8_t n, std::string name, domain::NodeData data, std::optional<std::uint8_t> parent = {}) {
    domain::Node node;
    node.id = every_number_node(n);
    node.name = std::move(name);
    node.data = std::move(data);
    // Leaving `parent` out hangs the node under the root. The test is for presence, not value, so
    // a parent numbered 0 would still count as given.
    node.parent = parent ? every_number_node(*parent) : nodes_.front().id;
    // The link is kept on both sides: the node names its parent and the parent lists the node, in
    // the order of the `add` calls. The parent must already be in the list, otherwise no node
    // would list the new one as its child.
    for (domain::Node& holder : nodes_) {
      if (holder.id == *node.parent) holder.children.push_back(node.id);
    }
    nodes_.push_back(std::move(node));
    return nodes_.back();
  }

  // Copies the nodes into the scene's container and leaves the builder as it was, so edits made
  // through a reference from `add` have to come before this call.
  domain::Scene build(std::string name, domain::SceneKind kind, domain::SceneCamera camera,
                      domain::PrototypeDevice device = {}) const {
    domain::OrderedNodes container;
    for (const domain::Node& node : nodes_) container.insert(node.id, node);
    return domain::Scene(scene_, std::move(name), kind, std::move(camera), std::move(device), nodes_.front().id,
                         container);
  }

  // Usable before `build`, which is how the instance on the page names the component scene while
  // that scene is still being gathered.
  const domain::SceneId& id() const { return scene_; }

 private:
  domain::SceneId scene_;
  std::vector<domain::Node> nodes_;
};

inline domain::Document every_number_document() {
  using namespace domain;
  const Rgba red{1.0F, 0.25F, 0.0F, 1.0F};
  const Rgba blue{0.0F, 0.5F, 1.0F, 0.75F};
  const AssetId picture = AssetId::from_content(every_number_asset());

  Gradient ramp;
  ramp.kind = GradientKind::Radial;
  ramp.center = {0.5F, 0.25F};
  ramp.size = {1.0F, 0.5F};
  ramp.rotation = 30.0F;
  ramp.stops = {{red, 0.0F}, {blue, 0.75F}};
  Paint::MeshGradient mesh{.rows = 2, .columns = 2, .points = {}, .enabled = true};
  // Fills the 2 by 2 grid row by row: i = 0 to 3 gives (0, 0) red, (1, 0) blue, (0, 1) red and (1,
  // 1) blue. The division is on integers, so 3 / 2 is 1. The count of 4 has to match rows times
  // columns.
  for (int i = 0; i < 4; ++i) {
    mesh.points.push_back({{static_cast<float>(i % 2), static_cast<float>(i / 2)}, i % 2 == 0 ? red : blue});
  }
  const std::vector<Paint> paints{Paint{Paint::Solid{red}}, Paint{Paint::Gradient{ramp}}, Paint{mesh},
                                  Paint{Paint::Image{picture, ImageFit::Fit, 0.5F, true}}};
  const std::vector<Effect> effects{Effect{Effect::DropShadow{{2.0F, 4.0F}, 8.0F, 1.0F, blue}},
                                    Effect{Effect::InnerShadow{{-1.0F, 3.0F}, 6.0F, -2.0F, red}},
                                    Effect{Effect::LayerBlur{4.0F}}, Effect{Effect::BackgroundBlur{12.0F}}};
  // `ring` keeps what `Stroke::solid` sets, while `detailed` also gives cap, join, miter limit,
  // dashes and offset their own values.
  Stroke ring = Stroke::solid(blue, 2.0F);
  Stroke detailed = Stroke::solid(red, 3.0F);
  detailed.paints.push_back(Paint{Paint::Gradient{ramp}});
  detailed.cap = StrokeCap::Round;
  detailed.join = StrokeJoin::Bevel;
  detailed.miter_limit = 10.0F;
  detailed.dashes = {4.0F, 2.0F};
  detailed.dash_offset = 1.5F;
  // Bold, italic and a spacing of 0.5 matter here: the text writer leaves out a regular weight, a
  // normal style and a spacing of zero.
  TextStyle style{"Inter", 16.0F, FontWeight::Bold, FontStyle::Italic, red, 0.5F};

  // The component the instance draws.
  EveryNumberScene component(2, 20);
  component.add(21, "Card", NodeData{Frame::with_size(120.0F, 80.0F)});

  // The page: every 2D payload, with the node members on the frame.
  EveryNumberScene page(1, 10);
  Frame frame = Frame::with_size(200.0F, 100.0F);
  frame.fill = paints;
  frame.strokes = {ring};
  frame.corner_radius = {1.0F, 2.0F, 3.0F, 4.0F};
  frame.auto_layout = AutoLayout{LayoutDirection::Vertical, 8.0F, {1.0F, 2.0F, 3.0F, 4.0F}, PrimaryAlign::Center,
                                 CrossAlign::End, false};
  Node& holder = page.add(11, "Frame", NodeData{frame});
  holder.transform.translation = {10.0F, 20.0F, 0.0F};
  // A quarter of a right angle's sine and cosine, sin 22.5° and cos 22.5°, which as a quaternion
  // is a turn of 45° about z with unit length.
  holder.transform.rotation = {0.0F, 0.0F, 0.38268343F, 0.9238795F};
  holder.transform.scale = {2.0F, 0.5F, 1.0F};
  holder.opacity = 0.5F;
  holder.effects = effects;
  holder.sizing.width = AxisSizing{SizingMode::Fixed, 10.0F, 500.0F};
  holder.exports = {ExportSetting{ExportFormat::Png, 2.0F, "@2x"}};
  Interaction interaction;
  interaction.trigger.kind = Trigger::AfterDelay{1500};
  // Frame 12 is added only after this one. The target holds just an id, so the order does not
  // matter, but the number has to match.
  interaction.action.kind = Action::Navigate{InteractionTarget{InteractionTarget::Artboard{every_number_node(12)}}};
  interaction.transition = Transition{300, Easing::EaseOut, TransitionKind::SlideIn, TransitionDirection::Right};
  holder.interactions = {interaction};
  page.add(12, "Other", NodeData{Frame::with_size(50.0F, 50.0F)});

  Text text = Text::styled(TextSpan{"Hello", style, std::nullopt});
  text.line_height.kind = LineHeight::Absolute{20.0F};
  text.paragraph_spacing = 4.0F;
  text.size = {100.0F, 20.0F};
  Node& label = page.add(13, "Text", NodeData{text}, 11);
  label.scroll_position.kind = ScrollPosition::Sticky{StickyEdge::Top, 12.0F, StickyUntil::ParentEnds};
  // A text has one line height, so the absolute and the multiple kind need a text each. The
  // automatic kind carries no number.
  Text multiple = Text::styled(TextSpan{"Lines", style, std::nullopt});
  multiple.line_height.kind = LineHeight::Multiple{1.5F};
  page.add(14, "Lines", NodeData{multiple});

  Path drawn;
  // The coordinates count up from 1 to 14 through the start point and the three segments, so a
  // swapped or lost one shows up.
  drawn.subpaths.push_back(Subpath{{1.0F, 2.0F},
                                   {Segment{Segment::Line{{3.0F, 4.0F}}},
                                    Segment{Segment::Quadratic{{5.0F, 6.0F}, {7.0F, 8.0F}}},
                                    Segment{Segment::Cubic{{9.0F, 10.0F}, {11.0F, 12.0F}, {13.0F, 14.0F}}}},
                                   true});
  drawn.fill = {Paint{Paint::Solid{blue}}};
  drawn.strokes = {detailed};
  page.add(15, "Path", NodeData{drawn});
  const Shape shapes[] = {Shape{Shape::Ellipse{10.0F, 270.0F, 0.5F}}, Shape{Shape::Polygon{6, 2.0F}},
                          Shape{Shape::Star{5, 0.5F}}};
  // The three shapes take 16, 17 and 18, and the note below takes 19. A fourth shape would collide
  // with the note's id.
  std::uint8_t n = 16;
  for (const Shape& shape : shapes) {
    Path shaped;
    shaped.shape = shape;
    shaped.shape_size = base::Vec2{30.0F, 40.0F};
    // The outline is worked out from the shape and its size, so `shape_size` must be set before
    // this line dereferences it.
    shaped.subpaths = shape.subpaths(*shaped.shape_size);
    page.add(n++, "Shape", NodeData{shaped});
  }

  Note note;
  note.text = "Check";
  note.thread = {CommentMessage{"Ann", "2024-05-01T10:00:00Z", "Looks good", {}, std::nullopt}};
  note.target = CommentTarget{every_number_node(11), {5.0F, 6.0F}};
  note.number = 3;
  page.add(19, "Note", NodeData{note});

  Image image;
  image.asset = picture;
  image.size = {64.0F, 48.0F};
  image.strokes = {ring};
  image.corner_radius = {2.0F, 2.0F, 2.0F, 2.0F};
  page.add(22, "Image", NodeData{image});

  SceneInstance instance;
  instance.scene = component.id();
  instance.size = {120.0F, 80.0F};
  instance.auto_rotate_seconds = 10.0F;
  instance.background = Background{Background::Color{blue}};
  instance.strokes = {ring};
  instance.corner_radius = {3.0F, 3.0F, 3.0F, 3.0F};
  // Node 21 is the card inside the component scene. Five kinds of override share the one-step path
  // to it, and the last fill stands under a two-step path, so longer paths occur too.
  const NodeId card = every_number_node(21);
  instance.overrides.set({card}, OverrideValue{OverrideValue::Text{"Replaced"}});
  instance.overrides.set({card},
                         OverrideValue{OverrideValue::Fill{{Paint{Paint::Solid{red}}, Paint{Paint::Solid{blue}}}}});
  instance.overrides.set({card}, OverrideValue{OverrideValue::Visible{false}});
  instance.overrides.set({card}, OverrideValue{OverrideValue::Opacity{0.25F}});
  instance.overrides.set({card}, OverrideValue{OverrideValue::CornerRadius{{1.0F, 2.0F, 3.0F, 4.0F}}});
  instance.overrides.set({every_number_node(23), card},
                         OverrideValue{OverrideValue::Fill{{Paint{Paint::Gradient{ramp}}}}});
  page.add(23, "Instance", NodeData{instance});

  // Goes to the page alone; the other two scenes are built with the default device.
  PrototypeDevice device;
  device.model = "tv";
  device.background = Background{Background::Color{red}};

  // The 3D scene: meshes of every source, lights, a camera and an
  // environment.
  EveryNumberScene world(3, 30);
  Mesh box;
  box.source.kind = MeshSource::Box{{1.0F, 2.0F, 3.0F}};
  box.material.base_color = red;
  box.material.emissive = blue;
  box.material.metallic = 0.25F;
  box.material.roughness = 0.75F;
  box.material.opacity = 0.5F;
  Node& boxed = world.add(31, "Box", NodeData{box});
  boxed.transform.translation = {1.0F, 2.0F, 3.0F};
  // This is (1, 2, 3, 4) divided by the square root of 30: a unit quaternion whose four parts are
  // all different and none zero.
  boxed.transform.rotation = {0.18257419F, 0.36514837F, 0.5477226F, 0.73029674F};
  Mesh sphere;
  sphere.source.kind = MeshSource::Sphere{1.5F, 24};
  world.add(32, "Sphere", NodeData{sphere});
  Mesh plane;
  plane.source.kind = MeshSource::Plane{{4.0F, 5.0F}};
  world.add(33, "Plane", NodeData{plane});
  world.add(34, "Point", NodeData{Light{{LightKind::Point{20.0F}}, red, 2.0F, true}});
  world.add(35, "Spot", NodeData{Light{{LightKind::Spot{15.0F, 0.5F}}, blue, 3.0F, false}});
  world.add(36, "Sun", NodeData{Light{{LightKind::Directional{}}, blue, 1.5F, true}});
  world.add(37, "Camera", NodeData{Camera{0.8F, 0.1F, 500.0F}});
  world.add(38, "Sky", NodeData{Environment{std::nullopt, 1.25F, 45.0F, Background{Background::Color{red}}}});

  // Supplies the schema version and the two pixel settings and collects the scenes. Its own id is
  // not carried over, as the final document gets the fixed id 50.
  Document base = Document::untitled();
  base.add_scene(page.build("Page", SceneKind::TwoD, SceneCamera{SceneCamera::Orthographic{{1.0F, 2.0F}, 1.5F}},
                            device));
  base.add_scene(component.build("Component", SceneKind::TwoD, SceneCamera{SceneCamera::Orthographic{{0, 0}, 1}}));
  base.add_scene(world.build("World", SceneKind::ThreeD,
                             SceneCamera{SceneCamera::Perspective{{0.0F, 2.0F, 10.0F}, {0.0F, 0.0F, 0.0F}, 1.0F,
                                                                  0.1F, 1000.0F}}));

  Styles styles;
  styles.insert(Style{StyleId::from_uuid(every_number_uuid(40)), "Brand", StyleValue{StyleValue::Color{paints}}});
  styles.insert(Style{StyleId::from_uuid(every_number_uuid(41)), "Body", StyleValue{StyleValue::Text{style}}});
  styles.insert(Style{StyleId::from_uuid(every_number_uuid(42)), "Lift", StyleValue{StyleValue::Effect{effects}}});
  Theme theme{"Dark", Theme::current_version,
              {ThemeStyle{"Ink", StyleValue{StyleValue::Color{{Paint{Paint::Solid{blue}}}}}},
               ThemeStyle{"Caption", StyleValue{StyleValue::Text{style}}},
               ThemeStyle{"Glow", StyleValue{StyleValue::Effect{{effects[0]}}}}}};
  return Document(DocumentId::from_uuid(every_number_uuid(50)), base.schema_version(), "Every number", base.scenes(),
                  std::move(styles), base.pixel_grid(), base.snap_to_pixel(), {std::move(theme)}, std::nullopt, {});
}

}  // namespace florn::infrastructure::format::testing
