// Registration of components and the mapping of one object and its subtree
// to scene nodes.

#include <cmath>
#include <numbers>

#include "application/nodes/new_named_node.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

// Turns parsed objects into scene nodes. register_components walks an object tree, checks its ids
// and files the reusable objects in `components`; map_node maps one object, inserts its node and
// then recurses into the children, which need that node's id as their parent. Reusable objects and
// refs become instances whose content lives in scenes made through component_scene and
// map_instance. Errors are returned up the recursion and end it, while warnings gather in the
// Mapper and are also copied onto the node they concern.
std::string object_path(const Object& object) { return fmt::format("{}#{}", object.type, object.id); }

// Checks an object before its children, stopping at the first error. `seen` is shared by the whole
// recursion, so an id must be unique across the tree and not just among siblings.
Mapped<void> Mapper::register_components(const Object& object, std::set<std::string, std::less<>>& seen,
                                         std::size_t depth) {
  if (depth > kObjectDepthLimit) return std::unexpected(std::string("object depth exceeds 100"));
  // A slash is refused because it separates the steps in the paths built from object_path. The
  // insert reports a repeated id through its second value.
  if (object.id.find('/') != std::string::npos || !seen.insert(object.id).second) {
    return std::unexpected(fmt::format("duplicate or invalid id {}", base::quoted_debug(object.id)));
  }
  // Just a JSON true counts; a string such as "true" does not register a component.
  if (const json::Value* reusable = object.members.find("reusable");
      reusable != nullptr && reusable->kind() == json::Value::Kind::Bool && reusable->as_bool()) {
    components.insert_or_assign(object.id, object);
  }
  for (const Object& child : object.children) {
    if (auto done = register_components(child, seen, depth + 1); !done) return done;
  }
  return {};
}

// The name and id are recorded first, because the scene is moved into the document on the last
// line.
domain::SceneId Mapper::add_scene(domain::Scene scene) {
  scene_names.insert(scene.name());
  scene_name_of.insert_or_assign(scene.id(), scene.name());
  return document.add_scene(std::move(scene));
}

namespace {

// Null stands for an absent member, so an explicit null also counts as not given.
bool authored(const json::Value& value) { return !value.is_null(); }

}  // namespace

// Maps an object with its subtree under `parent` and returns the new node's id. `subtree_theme`
// tells whether an ancestor had a theme of its own, and `parent_auto_layout` whether the parent
// arranges its children. When a child fails, nodes already inserted stay in `scene`, so the caller
// must not use it as a finished scene.
Mapped<domain::NodeId> Mapper::map_node(const Object& object, domain::Scene& scene, const domain::NodeId& parent,
                                        const ThemeSelection& theme_selection, bool subtree_theme,
                                        bool parent_auto_layout, std::size_t depth) {
  // The depth also goes through component_scene and map_instance, so nesting by way of components
  // counts towards the limit as well.
  if (depth > kObjectDepthLimit) return std::unexpected(std::string("component/object depth exceeds 100"));
  const std::string path = object_path(object);
  // Marks where this object's warnings begin, for the copy onto the node further down.
  const std::size_t first_warning = warnings.size();
  // A copy, so that this object's theme reaches its subtree but not its siblings.
  ThemeSelection selection = theme_selection;

  // A subtree theme is evaluated here once; styles cannot follow it.
  bool themed = false;
  if (const json::Value* theme_member = object.members.find("theme"); theme_member != nullptr) {
    // The mere presence of "theme" sets this, even for an empty object that selects nothing.
    themed = true;
    if (theme_member->kind() == json::Value::Kind::Object) {
      for (const auto& member : theme_member->as_object()) {
        if (member.value.kind() == json::Value::Kind::String) {
          selection.insert_or_assign(member.name.str(), member.value.as_string());
        }
      }
      warn(path + "/theme", "subtree theme evaluated once; document themes cannot override a subtree");
    }
  }
  themed = themed || subtree_theme;

  // The reader sees values with the variables already resolved for this selection. object.members
  // keeps the raw text, which the style binding below needs.
  ObjectReader reader(path, resolved_members(object, path, *this, selection));
  const std::string name = reader.read_string("name", object.id);
  const float x = reader.read_number("x", 0.0F);
  const float y = reader.read_number("y", 0.0F);
  const float rotation = reader.read_number("rotation", 0.0F);
  const bool flip_x = reader.read_bool("flipX", false);
  const bool flip_y = reader.read_bool("flipY", false);
  const bool enabled = reader.read_bool("enabled", true);
  const float opacity = reader.read_number("opacity", 1.0F);
  std::string layout_position = reader.read_string("layoutPosition", "auto");
  if (layout_position != "auto" && layout_position != "absolute") {
    warn(path + "/layoutPosition", fmt::format("unknown layout position {}", layout_position));
    layout_position = "auto";
  }
  const bool absolute = layout_position == "absolute";
  const bool reusable = reader.read_bool("reusable", false);
  const bool is_ref = object.type == "ref";

  std::optional<domain::AutoLayout> auto_layout;
  bool layout_none = true;
  if (object.type == "frame") {
    auto_layout = read_auto_layout(*this, reader);
    layout_none = !auto_layout.has_value();
  } else {
    (void)reader.read_string("layout", "none");
    // The read above marks the member as handled, so that it is not reported a second time when
    // the reader finishes.
    if (object.members.find("layout") != nullptr) warn(path + "/layout", "layout is only imported on frames");
  }

  if (object.type == "group") {
    if (object.members.find("width") != nullptr) warn(path + "/width", "group has no authored size");
    if (object.members.find("height") != nullptr) warn(path + "/height", "group has no authored size");
  }

  const json::Value width_value = reader.take("width");
  const json::Value height_value = reader.take("height");
  // A frame without a size hugs its content, but hugging needs an auto layout to measure, so it is
  // not allowed under "none".
  const std::string_view default_sizing = object.type == "frame" ? "fit_content" : "";
  const bool hug_allowed = object.type == "frame" && !layout_none;
  // Filling needs a parent that arranges this node. Under a plain parent, or with an absolute
  // position, the size becomes fixed.
  const domain::SizingMode fill_mode =
      parent_auto_layout && !absolute ? domain::SizingMode::Fill : domain::SizingMode::Fixed;
  const SizingRead width =
      parse_sizing(*this, width_value, default_sizing, hug_allowed, fill_mode, path + "/width");
  const SizingRead height =
      parse_sizing(*this, height_value, default_sizing, hug_allowed, fill_mode, path + "/height");
  // The flags keep an authored 0 apart from a size that was not given.
  const NodeBox box{authored(width_value), width.size, authored(height_value), height.size};

  const json::Value fill_value = reader.take("fill");
  std::vector<domain::Paint> fills = map_fills(*this, fill_value, path + "/fill");
  std::vector<domain::Stroke> strokes = read_strokes(*this, reader, object.type);
  std::vector<domain::Effect> effects = map_effects(*this, reader.take("effect"), path + "/effect");

  const json::Value radius_value = reader.take("cornerRadius");
  const domain::CornerRadius radii = read_corner_radius(*this, radius_value, path + "/cornerRadius");
  // Polygons are left out of this list because map_shape receives the radii and can round them.
  if (!radius_value.is_null() && (object.type == "path" || object.type == "text" || object.type == "icon" ||
                                  object.type == "group" || object.type == "ellipse")) {
    warn(path + "/cornerRadius", "corner rounding is not imported for this node kind");
  }
  if (!strokes.empty() && (object.type == "group" || object.type == "text" || object.type == "icon")) {
    warn(path + "/stroke", "this node kind has no stroke slot");
  }

  std::optional<std::string> referenced;
  if (is_ref) {
    // The member is peeked at, not read, because the reader is handed to map_instance afterwards.
    if (const json::Value* ref = reader.peek("ref"); ref != nullptr && ref->kind() == json::Value::Kind::String) {
      referenced = ref->as_string();
    }
  }

  domain::NodeData data;
  // Tested before the ref case, so an object that is both becomes an instance of its own component
  // scene. The object's content goes into that scene and just an instance stands in its place
  // here.
  if (reusable) {
    auto scene_id = component_scene(object.id, depth + 1);
    if (!scene_id) return std::unexpected(std::move(scene_id).error());
    // Relies on component_scene having filled this entry, since at() throws for an absent key.
    const ComponentScene& made = component_scenes.at(object.id);
    domain::SceneInstance instance;
    instance.scene = *scene_id;
    instance.size = base::Vec2{made.width, made.height};
    data.kind = std::move(instance);
  } else if (is_ref) {
    auto instance = map_instance(object, reader, selection, themed, depth + 1);
    if (!instance) return std::unexpected(std::move(instance).error());
    data = std::move(*instance);
  } else if (object.type == "frame" || object.type == "rectangle") {
    domain::Frame frame;
    frame.size = base::Vec2{width.size, height.size};
    frame.fill = fills;
    frame.strokes = strokes;
    frame.corner_radius = radii;
    frame.clips_content = reader.read_bool("clip", false);
    frame.auto_layout = auto_layout;
    data.kind = std::move(frame);
  } else if (object.type == "group") {
    data.kind = domain::Group{};
  } else if (object.type == "text") {
    data.kind = map_text(*this, reader, fills, box);
  } else if (object.type == "icon") {
    data = map_icon(*this, object, reader, fills, box);
  } else if (object.type == "path" || object.type == "ellipse" || object.type == "polygon") {
    auto shape = map_shape(*this, object.type, reader, box, fills, strokes, radii);
    if (!shape) return std::unexpected(std::move(shape).error());
    data.kind = std::move(*shape);
  } else {
    warn(path, fmt::format("{} object is not imported; preserved as Unknown", object.type));
    data = to_unknown_node(object, width.size, height.size);
  }

  // An icon that was drawn is a Path and passes this test. Refs and reusable objects are exempt
  // because their fill is dealt with in a component scene.
  const bool paintable = data.get_if<domain::Frame>() != nullptr || data.get_if<domain::Path>() != nullptr ||
                         data.get_if<domain::Text>() != nullptr;
  if (!fill_value.is_null() && !paintable && !is_ref && !reusable) {
    warn(path + "/fill", "this node kind has no paint slot");
  }
  if (is_ref) {
    if (auto* instance = data.get_if<domain::SceneInstance>()) {
      instance->strokes = strokes;
      instance->corner_radius = radii;
      // The axes are replaced separately: a ref with just a width of 200 to a 100 by 40 component
      // becomes 200 by 40.
      if (box.width_authored) instance->size.x = width.size;
      if (box.height_authored) instance->size.y = height.size;
    }
  }

  domain::Node node = application::new_named_node(name, std::move(data));
  // Degrees become radians, and the sign is turned when the quaternion is built. A rotation of 90
  // gives z = sin(-45°) = -0.7071 and w = 0.7071.
  const float angle = rotation * std::numbers::pi_v<float> / 180.0F;
  node.transform.translation = base::Vec3{x, y, 0.0F};
  node.transform.rotation = base::Quat{0.0F, 0.0F, std::sin(-angle / 2.0F), std::cos(-angle / 2.0F)};
  node.transform.scale = base::Vec3{flip_x ? -1.0F : 1.0F, flip_y ? -1.0F : 1.0F, 1.0F};
  // On instances the object's own opacity and enabled state are not set, since they belong to the
  // component's content; using an opacity of 0.5 in both places would show 0.25.
  node.visible = reusable || is_ref ? true : enabled;
  node.opacity = reusable || is_ref ? 1.0F : opacity;
  if (!reusable) node.effects = std::move(effects);
  node.layout_position = absolute ? domain::LayoutPosition::Absolute : domain::LayoutPosition::Auto;
  node.sizing.width.mode = width.mode;
  node.sizing.height.mode = height.mode;
  node.source.emplace("zqv", object.id);
  if (referenced) {
    // "main" names the shared component's scene, even when the instance shows a private one.
    if (const auto made = component_scenes.find(*referenced); made != component_scenes.end()) {
      node.source.emplace("main", made->second.scene.to_string());
      node.source.emplace("ref", object.id);
    }
  }

  // A fill naming a colour variable binds the variable's style.
  if (const json::Value* own_fill = object.members.find("fill");
      own_fill != nullptr && own_fill->kind() == json::Value::Kind::String && own_fill->as_string().size() >= 2 &&
      own_fill->as_string().front() == '$') {
    // Drops the dollar sign, so "$bg" looks up "bg".
    const std::string variable_name(own_fill->as_string().substr(1));
    const auto variable = variables.find(variable_name);
    const bool colour_variable = variable != variables.end() && variable->second.type == "color";
    const auto style = colour_styles.find(variable_name);
    // Icons are drawn with strokes, so the variable binds to the stroke colour instead of the
    // fill.
    if (object.type == "icon" && node.data.get_if<domain::Path>() != nullptr) {
      if (colour_variable && !themed && style != colour_styles.end()) {
        node.styles.set(domain::StyleKind::StrokeColor, style->second);
      }
    } else if (node.data.get_if<domain::Text>() != nullptr) {
      // The type is tested first, so just colour variables enter the set, and the insert lets the
      // warning through once per name.
      if (colour_variable && warned_variables.insert(variable_name).second) {
        warn("variables/" + variable_name, "text colour variable evaluated once; Text cannot bind a Color style");
      }
    } else if (node.data.get_if<domain::Frame>() != nullptr || node.data.get_if<domain::Path>() != nullptr) {
      // Inside a themed subtree the colour was resolved for that subtree's selection, so a bound
      // style, which follows the document's theme, could change it.
      if (!themed && style != colour_styles.end()) node.styles.set(domain::StyleKind::Color, style->second);
    }
  }

  // A reusable object is read again when its component scene is mapped.
  if (!reusable) std::move(reader).finish(*this);
  // Runs after the reader has finished, so its late warnings are included, and before the children
  // are mapped, so theirs are not.
  for (std::size_t index = first_warning; index < warnings.size(); ++index) {
    node.import_warnings.push_back(fmt::format("{}: {}", warnings[index].path, warnings[index].message));
  }

  // The id, the instance's scene and the layout flag must be read before the node is moved into
  // the scene.
  const domain::NodeId id = node.id;
  std::optional<domain::SceneId> instance_scene;
  if (const auto* instance = node.data.get_if<domain::SceneInstance>()) instance_scene = instance->scene;
  const bool children_auto_layout = [&] {
    const auto* frame = node.data.get_if<domain::Frame>();
    return frame != nullptr && frame->auto_layout.has_value();
  }();
  if (auto inserted = scene.insert(parent, std::move(node), UINT64_MAX); !inserted) {
    return std::unexpected(inserted.error().message());
  }
  mapped_sources[scene.id()].emplace(object.id, MappedSource{id, instance_scene});
  // The children of a reusable object belong to its component scene; going on here would place
  // them a second time.
  if (reusable) return id;
  for (const Object& child : object.children) {
    // Children receive the selection and theme flag as changed by this object, and the layout of
    // this node as their parent's.
    auto mapped = map_node(child, scene, id, selection, themed, children_auto_layout, depth + 1);
    if (!mapped) return std::unexpected(std::move(mapped).error());
  }
  return id;
}

}  // namespace florn::infrastructure::zqv
