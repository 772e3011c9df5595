// Component scenes, instances as scene instances with overrides or as
// private copies, the expansion of instances, and the searches and override
// translation they use.

#include <array>

#include "base/text/format.hpp"
#include "domain/layout/measure.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

namespace {


// An instance member that is not listed here counts as a change to the component's root and has to
// be expressed as an override or lead to a private scene. The size, stroke and effect members are
// listed too, so they never force a private scene themselves; `map_instance` copies them onto the
// root when it makes one for another reason.
constexpr std::array<std::string_view, 21> kInstanceMembers{
    "name",   "x",          "y",           "rotation", "flipX",           "flipY",         "layoutPosition",
    "reusable", "theme",    "ref",         "descendants", "context",      "metadata",      "width",
    "height", "stroke",     "strokeWidth", "strokeAlignment", "strokeLinecap", "strokeLinejoin", "effect"};

domain::SceneCamera page_camera() {
  return domain::SceneCamera{domain::SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}};
}

// Only a literal true counts; a string or a number in this member leaves the object an ordinary
// one.
bool is_reusable(const Object& object) {
  const json::Value* reusable = object.members.find("reusable");
  return reusable != nullptr && reusable->kind() == json::Value::Kind::Bool && reusable->as_bool();
}

// Gives at least one segment: "a/b" becomes "a" and "b", and an empty key becomes one empty
// segment. The views point into `key`, which must outlive them.
std::vector<std::string_view> split_key(std::string_view key) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = key.find('/', start);
    out.push_back(key.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

// Depth-first; instances and components are compared by id only.
const Object* find_object(std::string_view id, const Object& object) {
  // What lies inside an instance or a nested component belongs to another scene, so the search
  // does not enter it. A path reaches such content through a further segment.
  if (object.type == "ref" || is_reusable(object)) return object.id == id ? &object : nullptr;
  if (object.id == id) return &object;
  for (const Object& child : object.children) {
    if (const Object* found = find_object(id, child)) return found;
  }
  return nullptr;
}

// Searches an expanded copy, where instances have already been replaced by their content. It stops
// at objects marked `expanded`, because two instances of one component carry the same inner ids
// and a bare id could hit the wrong one.
Object* find_in_subtree(std::string_view id, Object& object) {
  if (object.id == id) return &object;
  if (object.expanded) return nullptr;
  for (Object& child : object.children) {
    if (Object* found = find_in_subtree(id, child)) return found;
  }
  return nullptr;
}

// Each segment is searched for below the object found by the one before, so "card/label" finds
// card anywhere under `start` and then label under card. A segment equal to the current object's
// id stays where it is, which lets a path name `start` itself. The result points into the tree and
// can dangle once children are replaced.
Object* resolve_id_path(Object& start, const std::vector<std::string_view>& segments) {
  if (segments.empty()) return nullptr;
  Object* current = &start;
  for (std::string_view segment : segments) {
    Object* candidate = nullptr;
    if (current->id == segment) {
      candidate = current;
    } else {
      for (Object& child : current->children) {
        if ((candidate = find_in_subtree(segment, child)) != nullptr) break;
      }
    }
    if (candidate == nullptr) return nullptr;
    current = candidate;
  }
  return current;
}

// Works in one of two ways. With a `type` member the override describes a complete object and
// replaces the target, children included; without one, its members are set one by one over those
// of the target. An error can come after some members have been set, so the caller must give up
// the tree on failure.
Mapped<void> apply_object_override(Object& object, const json::Value& override_value) {
  if (override_value.kind() != json::Value::Kind::Object) {
    return std::unexpected(std::string("override must be an object"));
  }
  if (override_value.as_object().empty()) return {};
  if (override_value.find("type") != nullptr) {
    auto replaced = object_from_value(override_value);
    if (!replaced) return std::unexpected(replaced.error().message());
    object = std::move(*replaced);
    return {};
  }
  for (const auto& member : override_value.as_object()) {
    // An id may change only when the object is replaced as a whole; a merge that renamed its
    // target would make later paths miss it.
    if (member.name == "id") return std::unexpected(std::string("property override cannot change id without type"));
    if (member.name == "children") {
      // A `children` member replaces the whole list; it is not merged with the existing children.
      auto children = objects_from_value(member.value);
      if (!children) return std::unexpected(children.error().message());
      object.children = std::move(*children);
      continue;
    }
    object.members.set(member.name, member.value);
  }
  return {};
}

Members unhandled_instance_members(const Object& object) {
  Members out;
  for (const auto& member : object.members.as_object()) {
    if (std::ranges::find(kInstanceMembers, std::string_view(member.name)) != kInstanceMembers.end()) continue;
    out.emplace_hint(out.end(), member.name, member.value);
  }
  return out;
}

// Names the members that a domain override can carry for an object of the given type. Each name
// needs a matching branch in `set_descendant_overrides`; without one the change would be dropped
// there with a warning.
bool root_override_member(std::string_view member, std::string_view type) {
  if (member == "enabled" || member == "opacity") return true;
  if (member == "content") return type == "text";
  if (member == "cornerRadius") return type == "rectangle" || type == "frame";
  if (member == "fill") {
    return type == "path" || type == "frame" || type == "ellipse" || type == "polygon" || type == "rectangle";
  }
  return false;
}

// Sorts changes into those to set as overrides, which are returned, and those that already match
// the component, which are left out. The first change that fits neither gives nullopt, meaning a
// shared scene cannot show it. With a component gap of 8, an instance gap of 8 is dropped, while
// 12 gives nullopt. No changes give an empty set, which counts as success.
std::optional<Members> root_overrides(Mapper& mapper, const Members& changes, const Object& root,
                                      const ThemeSelection& selection, std::string_view path) {
  Members out;
  for (const auto& [member, value] : changes) {
    if (root_override_member(member, root.type)) {
      out.emplace(member, value);
      continue;
    }
    const json::Value* own = root.members.find(member);
    if (own == nullptr) return std::nullopt;
    // Both sides are resolved first, so a variable that stands for the component's own value is
    // not taken for a change.
    if (mapper.resolve_variables(value, selection, path) != mapper.resolve_variables(*own, selection, path)) {
      return std::nullopt;
    }
  }
  return out;
}

void set_descendant_overrides(Mapper& mapper, domain::Overrides& overrides, const domain::OverridePath& node_path,
                              const Members& changes, const ThemeSelection& selection, std::string_view path) {
  for (const auto& [member, value] : changes) {
    const std::string member_path = fmt::format("{}/{}", path, member);
    // Resolving comes before the kind checks below, so a variable that holds a boolean or a number
    // is accepted like the plain value.
    const json::Value resolved = mapper.resolve_variables(value, selection, member_path);
    std::optional<domain::OverrideValue> made;
    if (member == "fill") {
      made = domain::OverrideValue{domain::OverrideValue::Fill{map_fills(mapper, resolved, fmt::format("{}/fill", path))}};
    } else if (member == "content" && resolved.kind() == json::Value::Kind::String) {
      made = domain::OverrideValue{domain::OverrideValue::Text{std::string(resolved.as_string())}};
    } else if (member == "enabled" && resolved.kind() == json::Value::Kind::Bool) {
      made = domain::OverrideValue{domain::OverrideValue::Visible{resolved.as_bool()}};
    } else if (member == "opacity" && resolved.is_number()) {
      made = domain::OverrideValue{domain::OverrideValue::Opacity{number_f32(resolved)}};
    } else if (member == "cornerRadius") {
      made = domain::OverrideValue{domain::OverrideValue::CornerRadius{
          read_corner_radius(mapper, resolved, fmt::format("{}/cornerRadius", path))}};
    }
    // Reached with nothing made when the resolved value has the wrong kind, such as a string for
    // `opacity`. The component's own value then stays in force.
    if (!made) {
      mapper.warn(member_path, "invalid override value");
      continue;
    }
    overrides.set(node_path, std::move(*made));
  }
}

// A text measure over the asset port; notes when the port cannot measure.
class PortMeasure final : public domain::layout::Measure {
 public:
  explicit PortMeasure(ZqvAssets& assets) : assets_(assets) {}

  // "PortMeasure { unavailable: false, .. }": the asset port is not shown.
  [[nodiscard]] std::string debug_description(base::DescriptionLayout layout) const override {
    base::Description out(layout);
    out.record("PortMeasure").field("unavailable").boolean(unavailable).end_hidden();
    return out.take();
  }

  domain::layout::Size text(const domain::Text& text, bool wrap, float width) override {
    if (auto size = assets_.measure_text(text, wrap, width)) return *size;
    // The text's authored size stands in for the missing measurement, so layout can go on.
    unavailable = true;
    return domain::layout::Size{text.size.x, text.size.y};
  }

  // Stays true once set. `component_size` makes a new measure for each scene, so it warns once per
  // scene however many texts could not be measured.
  bool unavailable = false;

 private:
  ZqvAssets& assets_;
};

// One descendant override resolved against the component scenes.
struct FoundOverride {
  // Points into a component's object tree, which must stay in place while the override is being
  // resolved.
  const Object* object = nullptr;
  // Holds one node for each segment of the path: the instance node to pass through in each scene,
  // then the target itself.
  domain::OverridePath node_path;
};

}  // namespace

// Lays out the whole scene and returns the box of `root`, or a default size if layout gave that
// node no box.
domain::layout::Size Mapper::component_size(const domain::Scene& scene, const domain::NodeId& root,
                                            std::string_view path) {
  PortMeasure measure(assets);
  const domain::layout::Resolved resolved = domain::layout::resolve(scene, measure);
  if (measure.unavailable) warn(std::string(path), "component text measurement unavailable; authored box used as fallback");
  if (const auto box = resolved.get(root)) return domain::layout::Size{box->width, box->height};
  return {};
}

// Builds the shared scene of a component on first use and returns the recorded one afterwards.
// Components nested in it get their scenes through the same function while it is being mapped, so
// theirs are added to the document before this one.
Mapped<domain::SceneId> Mapper::component_scene(const std::string& id, std::size_t depth) {
  if (const auto made = component_scenes.find(id); made != component_scenes.end()) return made->second.scene;
  // `building` holds the ids whose scenes are under construction. If A contains an instance of B
  // and B one of A, the second request for A finds no finished scene but finds its id here, and is
  // refused as a cycle.
  if (depth > kObjectDepthLimit || !building.insert(id).second) {
    return std::unexpected(fmt::format("component cycle at {}", id));
  }
  const auto component = components.find(id);
  if (component == components.end()) return std::unexpected(fmt::format("missing reusable component {}", id));
  Object copy = component->second;
  // Only the local copy loses the mark; the registered component keeps it.
  copy.members.remove("reusable");
  const json::Value* name = copy.members.find("name");
  std::string root_name =
      name != nullptr && name->kind() == json::Value::Kind::String ? std::string(name->as_string()) : id;
  domain::Scene scene = domain::Scene::new_with_root(std::move(root_name), page_camera());
  // The scene is shared by its instances, so it is mapped with the mapper's own theme and not with
  // that of the instance that asked first. An instance with another theme needs a private scene
  // for this reason.
  const ThemeSelection selection = theme;
  auto mapped = map_node(copy, scene, scene.root(), selection, false, false, depth + 1);
  if (!mapped) return std::unexpected(std::move(mapped).error());
  // The component's own position on the page is dropped, since each instance brings its own
  // placement.
  if (auto set = domain::set_transform(scene, *mapped, domain::Transform3::identity()); !set) {
    return std::unexpected(set.error().message());
  }
  const domain::layout::Size size = component_size(scene, *mapped, fmt::format("component#{}", id));
  const domain::SceneId scene_id = add_scene(std::move(scene));
  // The record must exist before the id leaves `building`; from then on the lookup at the top
  // answers.
  component_scenes.insert_or_assign(id, ComponentScene{scene_id, *mapped, size.width, size.height});
  building.erase(id);
  return scene_id;
}

// Returns a copy of the tree in which every instance has been replaced by its component's content
// with the instance's changes applied. Plain objects are copied, and their children go through the
// same steps.
Mapped<Object> Mapper::expand(const Object& object, std::size_t depth) {
  // No list of visited components is kept here, so this limit and the budget below are what end
  // components that contain each other.
  if (depth > kObjectDepthLimit) return std::unexpected(std::string("component expansion exceeds depth 100"));
  // Each instance can multiply what lies below it; the total is bounded.
  if (++expanded_objects > kExpansionBudget) {
    return std::unexpected(fmt::format("instance expansion exceeds {} objects", kExpansionBudget));
  }
  Object base;
  if (object.type == "ref") {
    const json::Value* ref = object.members.find("ref");
    if (ref == nullptr || ref->kind() != json::Value::Kind::String) {
      return std::unexpected(fmt::format("ref#{}: missing ref", object.id));
    }
    const auto component = components.find(ref->as_string());
    if (component == components.end()) {
      return std::unexpected(fmt::format("missing reusable component {}", ref->as_string()));
    }
    auto expanded = expand(component->second, depth + 1);
    if (!expanded) return expanded;
    base = std::move(*expanded);
    // The copy takes the instance's id but keeps the component's type, so it is no longer a
    // reference.
    base.id = object.id;
    // Marks the border at which `find_in_subtree` stops looking for ids.
    base.expanded = true;
    for (const auto& member : object.members.as_object()) {
      // These three steer the expansion itself. Any other member of the instance wins over the
      // component's: a `width` of 50 on the instance replaces a component width of 80.
      if (member.name == "ref" || member.name == "reusable" || member.name == "descendants") continue;
      base.members.set(member.name, member.value);
    }
    if (const json::Value* descendants = object.members.find("descendants");
        descendants != nullptr && descendants->kind() == json::Value::Kind::Object) {
      for (const auto& entry : descendants->as_object()) {
        // The path is looked up afresh for each entry, because an earlier override may have
        // replaced part of the tree.
        Object* target = resolve_id_path(base, split_key(entry.name));
        if (target == nullptr) {
          warn(fmt::format("ref#{}/descendants/{}", object.id, entry.name), "override path does not exist");
          continue;
        }
        if (auto applied = apply_object_override(*target, entry.value); !applied) return std::unexpected(applied.error());
      }
    }
  } else {
    base.id = object.id;
    base.type = object.type;
    base.members = object.members;
    base.expanded = object.expanded;
    base.children = object.children;
  }
  base.members.remove("reusable");
  // Runs for instances too, although their component was expanded above: an override may have
  // brought in new children that are instances themselves.
  for (Object& child : base.children) {
    auto expanded = expand(child, depth + 1);
    if (!expanded) return expanded;
    child = std::move(*expanded);
  }
  return base;
}

// Maps an instance in one of two ways. If its changes can be written as domain overrides and it
// has no theme of its own, it refers to the component's shared scene. Otherwise the component is
// expanded, the changes are applied to the copy, and the copy becomes a scene used by this
// instance alone.
Mapped<domain::NodeData> Mapper::map_instance(const Object& object, ObjectReader& reader,
                                              const ThemeSelection& selection, bool themed, std::size_t depth) {
  const std::string ref = reader.read_string("ref", "");
  auto scene_id = component_scene(ref, depth + 1);
  if (!scene_id) return std::unexpected(std::move(scene_id).error());
  // Both lookups succeed because `component_scene` returned a scene for this id. The copies do not
  // depend on the maps, which mapping and expansion below may still add to.
  const Object component = components.at(ref);
  const ComponentScene made = component_scenes.at(ref);
  const std::string& instance_path = reader.path();

  const Members root_changes = unhandled_instance_members(object);
  const json::Value* descendants = object.members.find("descendants");
  const bool has_descendants = descendants != nullptr && descendants->kind() == json::Value::Kind::Object;

  const auto kept_root = root_overrides(*this, root_changes, component, selection, instance_path);
  bool expressible = kept_root.has_value();

  // Resolve each descendant override against the component scenes.
  struct Entry {
    std::string key;
    std::string path;
    // Empty when the path leads nowhere, which costs a warning and not the shared scene.
    std::optional<FoundOverride> found;
    // Empty when the change cannot be expressed as overrides; for an entry that was found, this
    // forces the private scene.
    std::optional<Members> kept;
  };
  std::vector<Entry> entries;
  if (has_descendants) {
    for (const auto& override_entry : descendants->as_object()) {
      Entry entry{override_entry.name.str(), fmt::format("{}/descendants/{}", instance_path, override_entry.name),
                  {}, {}};
      // `current` and `current_scene` always describe the same component, once as source object
      // and once as mapped scene, and must move together.
      const Object* current = &component;
      domain::SceneId current_scene = *scene_id;
      FoundOverride found;
      const auto segments = split_key(override_entry.name);
      bool missing = false;
      // For "card/label", card is found in this component and its node recorded; the walk then
      // enters the scene that card shows, finds label there and records a second node.
      for (std::size_t index = 0; index < segments.size() && !missing; ++index) {
        const Object* hit = nullptr;
        if (current->id == segments[index]) {
          hit = current;
        } else {
          for (const Object& child : current->children) {
            if ((hit = find_object(segments[index], child)) != nullptr) break;
          }
        }
        const auto sources = mapped_sources.find(current_scene);
        // When either lookup failed, `node` is an empty iterator that must not be compared. The
        // condition below tests `hit` and `sources` first, so it never gets that far.
        const auto node = hit == nullptr || sources == mapped_sources.end() ? decltype(sources->second.end()){}
                                                                            : sources->second.find(hit->id);
        if (hit == nullptr || sources == mapped_sources.end() || node == sources->second.end()) {
          missing = true;
          break;
        }
        found.node_path.push_back(node->second.node);
        found.object = hit;
        if (index + 1 == segments.size()) break;
        // An instance names its component in `ref`; a component defined in place is found under
        // its own id.
        std::string next;
        if (hit->type == "ref") {
          const json::Value* hit_ref = hit->members.find("ref");
          if (hit_ref != nullptr && hit_ref->kind() == json::Value::Kind::String) next = hit_ref->as_string();
        } else {
          next = hit->id;
        }
        const std::optional<domain::SceneId> shown = node->second.instance_scene;
        const auto next_component = components.find(next);
        // An object that shows no scene has nothing for a further segment to enter, so the path is
        // missing.
        if (!shown || next_component == components.end()) {
          missing = true;
          break;
        }
        current_scene = *shown;
        current = &next_component->second;
      }
      if (!missing) {
        entry.found = std::move(found);
        // A value that is not an object leaves `kept` empty, which leads to the private route,
        // where `apply_object_override` refuses it.
        if (override_entry.value.kind() == json::Value::Kind::Object) {
          entry.kept = root_overrides(*this, members_of(override_entry.value), *entry.found->object, selection,
                                      entry.path);
        }
        if (!entry.kept) expressible = false;
      }
      entries.push_back(std::move(entry));
    }
  }

  if (!themed && expressible) {
    // Missing paths are reported only now that the shared route is certain; the private route
    // looks the paths up again and gives its own warnings.
    for (const Entry& entry : entries) {
      if (!entry.found) warn(entry.path, "override path does not exist; no sibling was changed");
    }
    domain::SceneInstance instance;
    instance.scene = *scene_id;
    instance.size = base::Vec2{made.width, made.height};
    // The path of a root override is just the component's root node in its scene.
    set_descendant_overrides(*this, instance.overrides, {made.root}, *kept_root, selection, instance_path);
    for (const Entry& entry : entries) {
      if (entry.found) {
        // `kept` has a value here, since a found entry without one would have cleared
        // `expressible`.
        set_descendant_overrides(*this, instance.overrides, entry.found->node_path, *entry.kept, selection, entry.path);
      }
    }
    for (const auto& [member, value] : root_changes) (void)reader.take(member);
    domain::NodeData data;
    data.kind = std::move(instance);
    return data;
  }

  // A private scene: the component expanded, the instance's changes applied.
  warn(instance_path, "override requires a private scene; domain overrides cannot represent this change");
  auto expanded = expand(component, depth + 1);
  if (!expanded) return std::unexpected(std::move(expanded).error());
  Object root = std::move(*expanded);
  root.members.remove("reusable");
  // These members were left out of `root_changes`, so they are carried over separately and take
  // part in the layout of the private copy.
  for (std::string_view member : {"width", "height", "stroke", "strokeWidth", "strokeAlignment", "strokeLinecap",
                                  "strokeLinejoin", "effect"}) {
    if (const json::Value* value = object.members.find(member)) root.members.set(std::string(member), *value);
  }
  for (const auto& [member, value] : root_changes) {
    root.members.set(member, value);
    (void)reader.take(member);
  }
  // Descendant changes come after the root's own, so an entry whose path names the root has the
  // last word.
  if (has_descendants) {
    for (const auto& entry : descendants->as_object()) {
      const std::string path = fmt::format("{}/descendants/{}", instance_path, entry.name);
      Object* target = resolve_id_path(root, split_key(entry.name));
      if (target == nullptr) {
        warn(path, "override path does not exist; no sibling was changed");
        continue;
      }
      if (auto applied = apply_object_override(*target, entry.value); !applied) {
        return std::unexpected(
            fmt::format("{}: {}", path, application::zqv::ZqvRefusal{applied.error()}.message()));
      }
    }
  }
  const auto component_name = scene_name_of.find(*scene_id);
  if (component_name == scene_name_of.end()) return std::unexpected(std::string("missing component scene"));
  const json::Value* label_value = object.members.find("name");
  // A name that is missing, empty or not a string gives way to the instance's id.
  const std::string label = label_value != nullptr && label_value->kind() == json::Value::Kind::String &&
                                    !label_value->as_string().empty()
                                ? std::string(label_value->as_string())
                                : object.id;
  const std::string base_name = fmt::format("{} · {}", component_name->second, label);
  std::string name = base_name;
  // The first free name is taken: for a component Button and an instance ok, "Button · ok", then
  // "Button · ok 2", then "Button · ok 3".
  for (std::uint64_t number = 2; scene_names.contains(name); ++number) name = fmt::format("{} {}", base_name, number);

  domain::Scene scene = domain::Scene::new_with_root(name, page_camera());
  // Records which shared scene the copy came from and which instance it was made for.
  if (auto set = domain::set_source(scene, scene.root(), {{"main", scene_id->to_string()}, {"ref", object.id}});
      !set) {
    return std::unexpected(set.error().message());
  }
  // The instance's own theme selection is used here, which the shared scene could not take into
  // account.
  auto mapped = map_node(root, scene, scene.root(), selection, themed, false, depth + 1);
  if (!mapped) return std::unexpected(std::move(mapped).error());
  if (auto set = domain::set_transform(scene, *mapped, domain::Transform3::identity()); !set) {
    return std::unexpected(set.error().message());
  }
  // Measured before `add_scene` takes the scene over, and on the changed copy, so the size can
  // differ from that of the shared component.
  const domain::layout::Size size = component_size(scene, *mapped, fmt::format("ref#{}", object.id));
  domain::SceneInstance instance;
  instance.scene = add_scene(std::move(scene));
  instance.size = base::Vec2{size.width, size.height};
  domain::NodeData data;
  data.kind = std::move(instance);
  return data;
}

}  // namespace florn::infrastructure::zqv
