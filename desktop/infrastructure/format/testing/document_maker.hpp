/*
 * Draws random values of the document model from one seeded generator: small draws such as `pick`
 * and `unit` feed the records, records feed nodes, and nodes feed scenes. `document()` is the way
 * in for a whole random document, adding scenes first and then the collections around them.
 * `design_page()` is a second way in, with a fixed layout and random colours. The draws share one
 * generator, so the order of calls decides the values, and an added draw shifts those that follow.
 * Ids from `fresh()` take nothing from the generator, so the seed does not settle them.
 */
#pragma once
// Test helper: random documents, scenes and nodes of every payload kind and
// record, drawn from a seed, for round trips through the document's JSON
// form and for the readers that read it back elsewhere.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format::testing {

using domain::Document;
using domain::Scene;
using domain::SceneCamera;

// Wraps a centre and a zoom as a camera, for random scenes and the laid-out page alike.
inline SceneCamera orthographic_camera(float x, float y, float zoom) {
  return SceneCamera{SceneCamera::Orthographic{{x, y}, zoom}};
}

class DocumentMaker {
 public:
  // Two makers with the same seed give the same draws only if the same methods are called on them
  // in the same order. The standard distributions may also differ between library implementations,
  // so don't store expected values for a seed.
  explicit DocumentMaker(std::uint32_t seed) : random_(seed) {}

  Document document() {
    Document document = Document::untitled();
    const int scenes = pick(1, 3);
    for (int i = 0; i < scenes; ++i) document.add_scene(scene(i));
    // Must come after the scenes are added, since it builds a new document from the scenes that
    // `document` holds at this point.
    return with_collections(document);
  }

  // Helpers, public so that tests elsewhere can build single records.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Both ends of `pick` are included, so this is an even chance, and an array of eight is indexed
  // with `pick(0, 7)`.
  bool coin() { return pick(0, 1) == 1; }
  // Half the draws come from the fixed list, which holds values a uniform draw would hardly ever
  // hit: exact zero and one, 0.1, which binary floats cannot hold exactly, and the very large and
  // very small. The rest lie between -1000 and 1000. Results can be negative, so use `unit()`
  // where a field must not be.
  float number() {
    static constexpr float kValues[] = {0.0F, 1.0F, 0.5F, 0.1F, 100.0F, 1e16F, 1e-6F, -3.25F};
    return coin() ? kValues[pick(0, 7)] : std::uniform_real_distribution<float>(-1000.0F, 1000.0F)(random_);
  }
  float unit() { return std::uniform_real_distribution<float>(0.0F, 1.0F)(random_); }
  domain::Rgba color() { return {unit(), unit(), unit(), unit()}; }
  // Casts 0 to `count - 1` to the enum, so its enumerators must run from 0 without gaps. `count`
  // is written by hand at each call: too small leaves the last enumerators untried, too large
  // makes a value that has no name. Adding an enumerator means raising the count at its calls.
  template <typename E>
  E one_of(int count) {
    return static_cast<E>(pick(0, count - 1));
  }

  domain::Paint paint() {
    using domain::Paint;
    switch (pick(0, 3)) {
      case 0:
        return Paint{Paint::Solid{color(), coin()}};
      case 1: {
        domain::Gradient gradient;
        gradient.kind = one_of<domain::GradientKind>(3);
        gradient.center = {unit(), unit()};
        gradient.size = {unit(), unit()};
        gradient.rotation = number();
        // One to three stops, so a gradient from here is never without one. Their positions are
        // drawn separately and are not sorted.
        for (int i = pick(1, 3); i > 0; --i) gradient.stops.push_back({color(), unit()});
        return Paint{Paint::Gradient{gradient, coin()}};
      }
      case 2: {
        // The point count must match `rows` times `columns`: 2 × 2 gives the four points the loop
        // adds.
        Paint::MeshGradient mesh{.rows = 2, .columns = 2, .points = {}, .enabled = coin()};
        for (int i = 0; i < 4; ++i) mesh.points.push_back({{unit(), unit()}, color()});
        return Paint{mesh};
      }
      default: {
        std::optional<domain::AssetId> asset;
        // The asset id is made from a single random byte, so there are at most 256 different
        // contents, and no image data stands behind the id. Half the image paints have no asset at
        // all.
        if (coin()) asset = domain::AssetId::from_content(std::vector<std::uint8_t>{static_cast<std::uint8_t>(pick(0, 255))});
        return Paint{Paint::Image{asset, one_of<domain::ImageFit>(3), coin() ? 1.0F : unit(), coin()}};
      }
    }
  }

  // May be empty, so callers cover records without paints as well.
  std::vector<domain::Paint> paints() {
    std::vector<domain::Paint> out;
    for (int i = pick(0, 3); i > 0; --i) out.push_back(paint());
    return out;
  }

  domain::Stroke stroke() {
    // The colour drawn here is lost when `paints` is replaced on the next line, but its draws
    // still advance the generator, so leaving it out would change later values for a seed.
    domain::Stroke stroke = domain::Stroke::solid(color(), number());
    stroke.paints = paints();
    stroke.alignment = one_of<domain::StrokeAlignment>(3);
    stroke.cap = one_of<domain::StrokeCap>(3);
    stroke.join = one_of<domain::StrokeJoin>(3);
    // The optional changes here and below leave the field at what `solid` set about half the time,
    // so default and changed values both turn up.
    if (coin()) stroke.miter_limit = number();
    for (int i = pick(0, 3); i > 0; --i) stroke.dashes.push_back(number());
    if (coin()) stroke.dash_offset = number();
    return stroke;
  }

  domain::Effect effect() {
    using domain::Effect;
    switch (pick(0, 3)) {
      case 0: return Effect{Effect::DropShadow{{number(), number()}, unit(), number(), color(), coin()}};
      case 1: return Effect{Effect::InnerShadow{{number(), number()}, unit(), number(), color(), coin()}};
      case 2: return Effect{Effect::LayerBlur{unit(), coin()}};
      default: return Effect{Effect::BackgroundBlur{unit(), coin()}};
    }
  }

  // The two limits are drawn apart and nothing orders them: a minimum of 0.4 can meet a maximum of
  // -3.25. That serves a round trip, but not a layout test that needs a usable range.
  domain::AxisSizing axis() {
    domain::AxisSizing axis;
    axis.mode = one_of<domain::SizingMode>(3);
    if (coin()) axis.min = unit();
    if (coin()) axis.max = number();
    return axis;
  }

  domain::Frame frame() {
    domain::Frame frame = domain::Frame::with_size(number(), number());
    frame.fill = paints();
    for (int i = pick(0, 2); i > 0; --i) frame.strokes.push_back(stroke());
    // `unit()` almost never gives exactly zero, so the coin forces it for one corner. The last
    // corner uses `number()` and may be negative or very large.
    frame.corner_radius = {unit(), coin() ? 0.0F : unit(), unit(), number()};
    frame.clips_content = coin();
    if (coin()) {
      frame.auto_layout = domain::AutoLayout{one_of<domain::LayoutDirection>(2), coin() ? 0.0F : unit(),
                                             {unit(), 0.0F, unit(), coin() ? 0.0F : unit()},
                                             one_of<domain::PrimaryAlign>(4), one_of<domain::CrossAlign>(4), coin()};
    }
    if (coin()) frame.scroll = one_of<domain::ScrollAxis>(3);
    frame.snap = one_of<domain::ScrollSnap>(3);
    frame.scrollbars = one_of<domain::ScrollbarMode>(3);
    frame.bounce = coin();
    // The id is new and belongs to no node of the scene. The same goes for the ids in
    // interactions, overrides and style links, so these documents suit readers that keep
    // references as they are, not code that follows them.
    if (coin()) frame.start.kind = domain::ScrollStart::Layer{domain::NodeId::fresh()};
    return frame;
  }

  // Trigger, action and transition are chosen apart, so any pairing can occur. Three of the six
  // action cases are `Navigate`, one for each kind of target, which makes it half of all actions.
  domain::Interaction interaction() {
    using namespace domain;
    Interaction out;
    switch (pick(0, 3)) {
      case 0: out.trigger.kind = Trigger::Click{}; break;
      case 1: out.trigger.kind = Trigger::Hover{one_of<PointerPhase>(2)}; break;
      case 2: out.trigger.kind = Trigger::Press{one_of<PointerPhase>(2)}; break;
      default: out.trigger.kind = Trigger::AfterDelay{static_cast<std::uint32_t>(pick(0, 600000))}; break;
    }
    switch (pick(0, 5)) {
      case 0: out.action.kind = Action::Navigate{InteractionTarget{InteractionTarget::Artboard{NodeId::fresh()}}}; break;
      case 1: out.action.kind = Action::Navigate{InteractionTarget{InteractionTarget::Scene{SceneId::fresh()}}}; break;
      case 2: out.action.kind = Action::Navigate{InteractionTarget{InteractionTarget::Back{}}}; break;
      case 3: out.action.kind = Action::OpenOverlay{NodeId::fresh()}; break;
      case 4: out.action.kind = Action::CloseOverlay{}; break;
      default: out.action.kind = Action::ScrollTo{NodeId::fresh()}; break;
    }
    if (coin()) {
      out.transition = Transition{static_cast<std::uint32_t>(pick(0, 10000)), one_of<Easing>(4),
                                  one_of<TransitionKind>(6), one_of<TransitionDirection>(4)};
    }
    return out;
  }

  // --- payloads of paths, texts, notes and images
  std::string words() {
    // Texts that are hard on a JSON writer: empty, with quotes and a backslash, with characters
    // outside ASCII, and with a line break. With five choices, repeats are common, so don't use
    // these where names must be unique.
    static const char* const kWords[] = {"", "Hi", "quote \" and \\ slash", "na\u00efve \u2713", "two\nlines"};
    return kWords[pick(0, 4)];
  }

  domain::Segment segment() {
    using domain::Segment;
    switch (pick(0, 2)) {
      case 0: return Segment{Segment::Line{{number(), number()}}};
      case 1: return Segment{Segment::Quadratic{{number(), number()}, {number(), number()}}};
      default: return Segment{Segment::Cubic{{number(), number()}, {number(), number()}, {number(), number()}}};
    }
  }

  // The corner counts start at 0, so polygons and stars with too few corners to draw do occur.
  domain::Shape shape() {
    using domain::Shape;
    switch (pick(0, 3)) {
      case 0: return Shape{Shape::Ellipse{number(), unit() * 360.0F, unit()}};
      case 1: return Shape{Shape::Polygon{static_cast<std::uint32_t>(pick(0, 100)), unit()}};
      case 2: return Shape{Shape::Star{static_cast<std::uint32_t>(pick(0, 100)), unit()}};
      default: return Shape{Shape::Line{}};
    }
  }

  domain::Path path() {
    domain::Path path;
    // Shape and shape size are tossed for separately, so either can be there without the other.
    if (coin()) path.shape = shape();
    if (coin()) path.shape_size = base::Vec2{number(), number()};
    path.nonzero = coin();
    for (int i = pick(0, 3); i > 0; --i) {
      // The segment list starts empty and may stay so, which leaves a subpath with a start point
      // alone.
      domain::Subpath subpath{{number(), number()}, {}, coin()};
      for (int j = pick(0, 4); j > 0; --j) subpath.segments.push_back(segment());
      path.subpaths.push_back(std::move(subpath));
    }
    path.fill = paints();
    for (int i = pick(0, 2); i > 0; --i) path.strokes.push_back(stroke());
    return path;
  }

  domain::Text text() {
    using domain::LineHeight;
    domain::Text text;
    for (int i = pick(0, 3); i > 0; --i) {
      // Zero letter spacing is forced half the time, because the text style's JSON leaves that
      // member out at zero; both ways of writing it are thus met.
      domain::TextStyle style{coin() ? "Inter" : "JetBrains Mono", unit() * 100.0F, one_of<domain::FontWeight>(9),
                              one_of<domain::FontStyle>(2),   color(),
                              coin() ? 0.0F : number()};
      std::optional<domain::StyleId> color_style;
      if (coin()) color_style = domain::StyleId::fresh();
      text.spans.push_back(domain::TextSpan{words(), style, color_style});
    }
    // Case 0 keeps the line height a new text starts with, so the default is covered beside the
    // two explicit kinds.
    switch (pick(0, 2)) {
      case 0: break;
      case 1: text.line_height.kind = LineHeight::Multiple{unit() * 3.0F}; break;
      default: text.line_height.kind = LineHeight::Absolute{number()}; break;
    }
    if (coin()) text.paragraph_spacing = number();
    text.align = one_of<domain::TextAlign>(4);
    text.vertical_align = one_of<domain::TextVerticalAlign>(3);
    text.resize = one_of<domain::TextResize>(3);
    text.truncate = one_of<domain::TextTruncate>(3);
    if (coin()) text.size = {number(), coin() ? 0.0F : number()};
    return text;
  }

  domain::Note note() {
    domain::Note note;
    note.kind = one_of<domain::NoteKind>(3);
    note.text = words();
    for (int i = pick(0, 3); i > 0; --i) {
      // The time is a fixed string, so it does not vary with the seed or the clock. The last two
      // members start empty and are filled below.
      domain::CommentMessage message{words(), "2024-05-01T10:00:00Z", words(), {}, std::nullopt};
      for (int j = pick(0, 2); j > 0; --j) message.activity.push_back(words());
      if (coin()) message.turn = words();
      note.thread.push_back(std::move(message));
    }
    if (coin()) {
      // The node is optional while the point is always given, so a comment can be pinned to a bare
      // position.
      note.target = domain::CommentTarget{coin() ? std::optional(domain::NodeId::fresh()) : std::nullopt,
                                          {number(), number()}};
    }
    note.state = one_of<domain::CommentState>(2);
    note.number = static_cast<std::uint32_t>(pick(0, 1000));
    return note;
  }

  domain::Image image() {
    static const char* const kNames[] = {"photo.png", "scan 2.jpeg", ".hidden", "\u00e9t\u00e9.webp"};
    domain::Image image;
    image.asset = domain::AssetId::from_content(std::vector<std::uint8_t>{static_cast<std::uint8_t>(pick(0, 255))});
    image.size = {number(), number()};
    // The result is dereferenced unchecked, so a name added to `kNames` must be one that
    // `try_from` accepts. The present ones cover a space, a leading dot and letters outside ASCII.
    if (coin()) image.source_name = *domain::ImageSourceName::try_from(kNames[pick(0, 3)]);
    for (int i = pick(0, 2); i > 0; --i) image.strokes.push_back(stroke());
    if (coin()) image.corner_radius = {unit(), coin() ? 0.0F : unit(), unit(), number()};
    return image;
  }

  // --- 3D payloads, scene instances and the document's collections
  domain::AssetId asset() {
    return domain::AssetId::from_content(std::vector<std::uint8_t>{static_cast<std::uint8_t>(pick(0, 255))});
  }

  domain::Background background() {
    using domain::Background;
    switch (pick(0, 2)) {
      case 0: return Background{Background::Transparent{}};
      case 1: return Background{Background::Color{color()}};
      default: return Background{Background::Hdri{}};
    }
  }

  domain::Mesh mesh() {
    using namespace domain;
    Mesh mesh;
    switch (pick(0, 3)) {
      case 0: mesh.source.kind = MeshSource::Imported{asset()}; break;
      case 1: mesh.source.kind = MeshSource::Box{{number(), number(), number()}}; break;
      case 2: mesh.source.kind = MeshSource::Sphere{number(), static_cast<std::uint32_t>(pick(0, 64))}; break;
      default: mesh.source.kind = MeshSource::Plane{{number(), number()}}; break;
    }
    // Case 0 keeps the texture source a new mesh starts with. A scene source names its node only
    // half the time.
    switch (pick(0, 2)) {
      case 0: break;
      case 1: mesh.material.base_color_texture.kind = TextureSource::Image{asset()}; break;
      default:
        mesh.material.base_color_texture.kind =
            TextureSource::Scene{SceneId::fresh(), coin() ? std::optional<NodeId>(NodeId::fresh()) : std::nullopt};
        break;
    }
    mesh.material.base_color = color();
    mesh.material.metallic = unit();
    mesh.material.roughness = unit();
    mesh.material.emissive = color();
    mesh.material.opacity = unit();
    mesh.shading = one_of<MeshShading>(2);
    return mesh;
  }

  domain::Light light() {
    using domain::LightKind;
    domain::Light light{{LightKind::Directional{}}, color(), number(), coin()};
    // The second toss can replace what the first one set. Spot therefore comes up half the time,
    // and point and directional a quarter each.
    if (coin()) light.kind.kind = LightKind::Point{number()};
    if (coin()) light.kind.kind = LightKind::Spot{number(), unit()};
    return light;
  }

  domain::Environment environment() {
    return domain::Environment{coin() ? std::optional<domain::AssetId>(asset()) : std::nullopt, number(), number(),
                               background()};
  }

  domain::SceneInstance scene_instance() {
    using namespace domain;
    SceneInstance instance;
    instance.scene = SceneId::fresh();
    instance.size = {number(), number()};
    instance.interaction = one_of<InstanceInteraction>(3);
    if (coin()) instance.auto_rotate_seconds = number();
    instance.background = background();
    instance.quality = one_of<InstanceQuality>(3);
    for (int i = pick(0, 2); i > 0; --i) instance.strokes.push_back(stroke());
    if (coin()) instance.corner_radius = {unit(), 0.0F, coin() ? 0.0F : unit(), unit()};
    for (int i = pick(0, 4); i > 0; --i) {
      // A path holds one id or two, so overrides are met both directly in the instance and one
      // level deeper. The ids are new each time, so one override is not expected to replace
      // another.
      OverridePath path{NodeId::fresh()};
      if (coin()) path.push_back(NodeId::fresh());
      switch (pick(0, 4)) {
        case 0: instance.overrides.set(path, OverrideValue{OverrideValue::Text{words()}}); break;
        case 1: instance.overrides.set(path, OverrideValue{OverrideValue::Fill{paints()}}); break;
        case 2: instance.overrides.set(path, OverrideValue{OverrideValue::Visible{coin()}}); break;
        case 3: instance.overrides.set(path, OverrideValue{OverrideValue::Opacity{unit()}}); break;
        default: instance.overrides.set(path, OverrideValue{OverrideValue::CornerRadius{{unit(), 0, 0, unit()}}}); break;
      }
    }
    return instance;
  }

  // Serves the style table and the theme styles alike, so both places meet the same spread of
  // values. The colour and effect lists may be empty, and the text size comes from `number()`, so
  // it can be zero or negative.
  domain::StyleValue style_value() {
    using domain::StyleValue;
    switch (pick(0, 2)) {
      case 0: return StyleValue{StyleValue::Color{paints()}};
      case 1:
        return StyleValue{StyleValue::Text{domain::TextStyle{words(), number(), one_of<domain::FontWeight>(9),
                                                             one_of<domain::FontStyle>(2), color(),
                                                             coin() ? 0.0F : number()}}};
      default: {
        StyleValue::Effect effects;
        for (int i = pick(0, 2); i > 0; --i) effects.effects.push_back(effect());
        return StyleValue{effects};
      }
    }
  }

  // Takes id, schema version, name, scenes and the pixel settings from `base`, and puts new
  // styles, themes and libraries in place of the ones `base` has.
  Document with_collections(const Document& base) {
    domain::Styles styles;
    for (int i = pick(0, 4); i > 0; --i) {
      // Styles may share a name from `words()`, but not an id, which is what the table's reader
      // refuses.
      const domain::StyleId id = domain::StyleId::fresh();
      styles.insert(domain::Style{id, words(), style_value()});
    }
    std::vector<domain::Theme> themes;
    for (int i = pick(0, 2); i > 0; --i) {
      // The loop counts down, so two themes are named "theme 2" and then "theme 1". The names
      // differ, which lets the active theme be given by name.
      domain::Theme theme{fmt::format("theme {}", i), static_cast<std::uint32_t>(pick(0, 2)), {}};
      for (int j = pick(0, 3); j > 0; --j) theme.styles.push_back({words(), style_value()});
      themes.push_back(std::move(theme));
    }
    std::vector<domain::LibraryRef> libraries;
    for (int i = pick(0, 2); i > 0; --i) {
      libraries.push_back(coin() ? domain::LibraryRef{words(), {domain::LibrarySource::BuiltIn{"lucide"}}}
                                 : domain::LibraryRef{words(), {domain::LibrarySource::File{words()}}});
    }
    std::optional<std::string> active;
    // The name is copied before `themes` is moved into the document below. Taking it from the list
    // means that an active theme always exists; without themes there is none.
    if (!themes.empty() && coin()) active = themes.front().name;
    return Document(base.id(), base.schema_version(), base.name(), base.scenes(), std::move(styles),
                    base.pixel_grid(), base.snap_to_pixel(), std::move(themes), std::move(active),
                    std::move(libraries));
  }

  // Makes one node without children; `parent` is stored, but the caller must add `id` to the
  // parent's child list itself.
  domain::Node node(const domain::NodeId& id, std::optional<domain::NodeId> parent) {
    domain::Node node;
    node.id = id;
    node.name = fmt::format("node {}", pick(0, 99));
    node.parent = parent;
    node.transform.translation = {number(), number(), 0.0F};
    node.transform.rotation = {0.0F, 0.0F, unit(), 1.0F};
    node.transform.scale = {number(), number(), 1.0F};
    node.visible = coin();
    node.locked = coin();
    node.mask = pick(0, 4) == 0;
    // There is no case 2, so that draw falls to `default` and makes the unknown node. Each of the
    // twelve draws thus has a payload.
    switch (pick(0, 11)) {
      case 0: node.data.kind = domain::Group{}; break;
      case 1: node.data.kind = frame(); break;
      case 3: node.data.kind = path(); break;
      case 4: node.data.kind = text(); break;
      case 5: node.data.kind = note(); break;
      case 6: node.data.kind = image(); break;
      case 7: node.data.kind = mesh(); break;
      case 8: node.data.kind = light(); break;
      case 9: node.data.kind = domain::Camera{unit(), number(), number()}; break;
      case 10: node.data.kind = environment(); break;
      case 11: node.data.kind = scene_instance(); break;
      default:
        // A payload of a type the model does not know, kept as a JSON value. Its nested "type",
        // null, negative and fractional numbers show whether the value comes back whole.
        node.data.kind = domain::UnknownNode{
            "widget", value_of(R"({"size": [1, 2.5], "n": -3, "deep": {"type": "x", "list": [null, true, "s"]}})")};
        break;
    }
    for (int i = pick(0, 2); i > 0; --i) node.interactions.push_back(interaction());
    switch (pick(0, 2)) {
      case 0: break;
      case 1: node.scroll_position.kind = domain::ScrollPosition::Fixed{}; break;
      default:
        node.scroll_position.kind = domain::ScrollPosition::Sticky{one_of<domain::StickyEdge>(4), unit() * 10000.0F,
                                                                   one_of<domain::StickyUntil>(2)};
        break;
    }
    if (coin()) node.opacity = unit();
    node.blend_mode = one_of<domain::BlendMode>(18);
    for (int i = pick(0, 2); i > 0; --i) node.effects.push_back(effect());
    if (coin()) node.sizing = {axis(), axis()};
    node.layout_position = one_of<domain::LayoutPosition>(2);
    node.constraints = {one_of<domain::Anchor>(5), one_of<domain::Anchor>(5)};
    // At most one style link is set, to an id that is not looked up in the document's style table.
    if (coin()) node.styles.set(one_of<domain::StyleKind>(5), domain::StyleId::fresh());
    for (int i = pick(0, 2); i > 0; --i) {
      node.exports.push_back({one_of<domain::ExportFormat>(4), unit() * 4.0F, coin() ? "" : "@2x"});
    }
    if (coin()) node.import_warnings = {"lost a blur"};
    if (coin()) node.source = {{"ref", "x"}, {"from", "import"}};
    return node;
  }

  // `index` counts from 0 and the name from 1. The tree is one level deep: a root with up to six
  // children.
  Scene scene(int index) {
    Scene scene = Scene::new_with_root(fmt::format("Scene {}", index + 1),
                                       coin() ? orthographic_camera(number(), number(), unit())
                                              : SceneCamera{SceneCamera::Perspective{
                                                    {number(), number(), number()}, {}, unit(), unit(), number()}});
    domain::PrototypeDevice device;
    if (coin()) {
      device.model = "phone";
      device.finish = "silver";
      device.orientation = one_of<domain::DeviceOrientation>(2);
      device.show = one_of<domain::DeviceShow>(2);
      device.status_bar = one_of<domain::StatusBar>(2);
      if (coin()) device.background = domain::Background{domain::Background::Color{color()}};
    }
    // Rebuild the scene with children under the root, in random order.
    domain::OrderedNodes nodes;
    // A copy of the root, because its child list has to grow before the scene is put together
    // again.
    domain::Node root = *scene.node(scene.root());
    std::vector<domain::Node> children;
    for (int i = pick(0, 6); i > 0; --i) {
      const domain::NodeId id = domain::NodeId::fresh();
      root.children.push_back(id);
      children.push_back(node(id, scene.root()));
    }
    // Shuffles the nodes after their ids went into `root.children`, so the order of the children
    // and the order in the node collection differ. The root goes in last, so a reader cannot count
    // on meeting a parent before its children.
    std::shuffle(children.begin(), children.end(), random_);
    for (domain::Node& child : children) nodes.insert(child.id, std::move(child));
    nodes.insert(root.id, root);
    // Keeps the id, name, camera and root of the first scene. The kind is tossed without regard to
    // the camera, so a 2D scene may have a perspective camera.
    return Scene(scene.id(), scene.name(), coin() ? domain::SceneKind::TwoD : domain::SceneKind::ThreeD, scene.camera(),
                 device, scene.root(), nodes);
  }

  // A 2D page as a designer lays one out, `nodes` nodes below its root:
  // cards in a square grid, each a frame with a fill, rounded corners and
  // a drop shadow holding a title, a line of body text, an image (the
  // `images` in turn; a blur on every fourth) and a star. The last card
  // holds what is left over, so the count is exact. The page's camera
  // shows the whole grid in a 1280 × 720 view. Colours are drawn from the
  // seed; sizes are those of a page, not `number()`'s.
  Scene design_page(std::size_t nodes, const std::vector<domain::AssetId>& images) {
    // The largest index there is, passed to each `insert` here in place of a child count.
    constexpr std::uint64_t kEnd = UINT64_MAX;
    // Rounds up at five nodes a card, the frame and its four children. With images and 12 nodes
    // that is 3 cards, in 2 columns and 2 rows: two full cards take 10 nodes, and the third has
    // its frame and title.
    const std::size_t cards = (nodes + 4) / 5;
    std::size_t columns = 1;
    while (columns * columns < cards) ++columns;
    const std::size_t rows = (cards + columns - 1) / columns;
    // A grid cell is the 240 × 300 card plus a gap of 40 each way.
    const float page_width = static_cast<float>(columns) * 280.0F;
    const float page_height = static_cast<float>(rows) * 340.0F;
    Scene scene = Scene::new_with_root(
        "Page", orthographic_camera(page_width / 2, page_height / 2,
                                    0.9F * std::min(1280.0F / page_width, 720.0F / page_height)));
    const auto solid = [&] { return domain::Rgba{unit(), unit(), unit(), 1.0F}; };
    const auto child = [&](std::string name, domain::NodeData data, float x, float y) {
      domain::Node node;
      node.id = domain::NodeId::fresh();
      node.name = std::move(name);
      node.data = std::move(data);
      node.transform.translation = {x, y, 0.0F};
      return node;
    };
    const auto line = [&](std::string words, float size, domain::FontWeight weight, float width) {
      domain::Text text;
      text.spans.push_back(domain::TextSpan{std::move(words),
                                            domain::TextStyle{"Inter", size, weight, domain::FontStyle::Normal,
                                                              {0.1F, 0.1F, 0.12F, 1.0F}, 0.0F},
                                            std::nullopt});
      text.resize = domain::TextResize::AutoHeight;
      // The width of 208 passed by the callers is the card's 240 less 16 on each side. The height
      // follows the font size: 20 gives 25, so the title ends at 41, above the body text at 48.
      text.size = {width, size * 1.25F};
      return text;
    };
    std::size_t made = 0;
    for (std::size_t card = 0; made < nodes; ++card) {
      domain::Frame frame = domain::Frame::with_size(240.0F, 300.0F);
      frame.fill = domain::Paint::one(solid());
      frame.corner_radius = {12.0F, 12.0F, 12.0F, 12.0F};
      frame.clips_content = true;
      domain::Node holder = child(fmt::format("Card {}", card + 1), domain::NodeData{frame},
                                  static_cast<float>(card % columns) * 280.0F,
                                  static_cast<float>(card / columns) * 340.0F);
      holder.effects.push_back(domain::Effect{domain::Effect::DropShadow{{0.0F, 4.0F}, 12.0F, 0.0F, {0, 0, 0, 0.25F}, true}});
      // Copied before `holder` is moved into the scene, as the children below still need the id.
      const domain::NodeId parent = holder.id;
      (void)scene.insert(scene.root(), std::move(holder), kEnd);
      ++made;
      std::vector<domain::Node> children;
      children.push_back(child("Title", domain::NodeData{line(fmt::format("Card {}", card + 1), 20.0F,
                                                              domain::FontWeight::SemiBold, 208.0F)},
                               16.0F, 16.0F));
      children.push_back(child("Body", domain::NodeData{line("A short line of body copy", 13.0F,
                                                             domain::FontWeight::Regular, 208.0F)},
                               16.0F, 48.0F));
      if (!images.empty()) {
        domain::Image image;
        image.asset = images[card % images.size()];
        image.size = {208.0F, 150.0F};
        domain::Node picture = child("Picture", domain::NodeData{image}, 16.0F, 80.0F);
        // `card` counts from 0, so the blur falls on the pictures of "Card 4", "Card 8" and so on.
        if (card % 4 == 3) picture.effects.push_back(domain::Effect{domain::Effect::LayerBlur{4.0F, true}});
        children.push_back(std::move(picture));
      }
      domain::Path star;
      star.shape = domain::Shape{domain::Shape::Star{5, 0.5F}};
      star.shape_size = base::Vec2{32.0F, 32.0F};
      // The star's colour is drawn even if the star does not fit in the count, so a full card and
      // a cut-off one take the same number of draws.
      star.fill = domain::Paint::one(solid());
      children.push_back(child("Star", domain::NodeData{star}, 192.0F, 250.0F));
      for (domain::Node& node : children) {
        // Checked before each insert, so the page stops at the exact count even in the middle of a
        // card; the children left over are dropped.
        if (made == nodes) break;
        (void)scene.insert(parent, std::move(node), kEnd);
        ++made;
      }
    }
    return scene;
  }

  // The one state all draws share. It is public like the rest, and a draw made on it from outside
  // shifts what the maker gives next.
  std::mt19937 random_;
};

}  // namespace florn::infrastructure::format::testing
