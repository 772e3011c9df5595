#pragma once
// `Mapper`: the state of one Tovrek import, shared by every mapping pass:
// the document being built, the warnings raised so far, the asset port, the
// document's variables and default theme selection, the components found by
// registration and what the mapping has made of them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "application/zqv/zqv_importer.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "infrastructure/zqv/document.hpp"
#include "infrastructure/zqv/object.hpp"
#include "infrastructure/zqv/theme_style_names.hpp"

namespace florn::infrastructure::zqv {

using application::zqv::ZqvAssets;
using application::zqv::ZqvWarning;

// Theme axis -> chosen value.
using ThemeSelection = std::map<std::string, std::string, std::less<>>;

// A pass's failure: the text that ends the import.
template <typename T>
using Mapped = base::Result<T, std::string>;

// Reference chains of variables are followed at most this deep.
inline constexpr std::size_t kVariableChainLimit = 64;
// Objects an import may make by expanding instances into private scenes.
inline constexpr std::size_t kExpansionBudget = 1000000;
// Objects and components nest at most this deep.
inline constexpr std::size_t kObjectDepthLimit = 100;

struct ComponentScene {
  domain::SceneId scene;
  domain::NodeId root;
  float width = 0.0F;
  float height = 0.0F;
};

class ObjectReader;

// The node mapped from an outside object, and the scene it shows when it is
// a scene instance.
struct MappedSource {
  domain::NodeId node;
  std::optional<domain::SceneId> instance_scene;
};

struct Mapper {
  Mapper(domain::Document started, ZqvAssets& port) : document(std::move(started)), assets(port) {}

  domain::Document document;
  std::vector<ZqvWarning> warnings;
  ZqvAssets& assets;
  std::map<std::string, Variable, std::less<>> variables;
  ThemeSelection theme;
  std::map<std::string, Object, std::less<>> components;
  std::map<std::string, ComponentScene, std::less<>> component_scenes;
  std::set<std::string, std::less<>> building;
  ColourStyleTable colour_styles;
  std::set<std::string, std::less<>> warned_variables;
  std::set<std::string, std::less<>> checked_fonts;
  // Per scene, the node mapped from each outside id ("zqv" source), first
  // one kept: how overrides find the node an id path names.
  std::map<domain::SceneId, std::map<std::string, MappedSource, std::less<>>> mapped_sources;
  // The names of the scenes added so far, and each one's by id.
  std::set<std::string, std::less<>> scene_names;
  std::map<domain::SceneId, std::string> scene_name_of;
  // Variables whose reference chain ran past the limit, by the chain depth
  // from which they were cut, under one selection.
  struct CutChains {
    std::optional<ThemeSelection> selection;
    std::map<std::string, std::size_t, std::less<>> depths;
  } cut_chains;
  // Objects made so far by expanding instances into private scenes.
  std::size_t expanded_objects = 0;

  void warn(std::string path, std::string message) {
    warnings.push_back(ZqvWarning{std::move(path), std::move(message)});
  }

  // Registration: checks ids (unique, no "/") and depth, and keeps a copy of
  // every reusable object in `components`.
  [[nodiscard]] Mapped<void> register_components(const Object& object, std::set<std::string, std::less<>>& seen,
                                                 std::size_t depth);

  // Maps `object` and its subtree under `parent`; answers the node made.
  [[nodiscard]] Mapped<domain::NodeId> map_node(const Object& object, domain::Scene& scene,
                                                const domain::NodeId& parent, const ThemeSelection& theme_selection,
                                                bool subtree_theme, bool parent_auto_layout, std::size_t depth);

  // The scene of a component, built on first use.
  [[nodiscard]] Mapped<domain::SceneId> component_scene(const std::string& id, std::size_t depth);
  // The payload of an instance ("ref" object): a scene instance of the
  // component scene with overrides, or of a private scene.
  [[nodiscard]] Mapped<domain::NodeData> map_instance(const Object& object, ObjectReader& reader,
                                                      const ThemeSelection& selection, bool themed,
                                                      std::size_t depth);
  // The object with every instance below it replaced by its component,
  // overrides applied.
  [[nodiscard]] Mapped<Object> expand(const Object& object, std::size_t depth);
  // The resolved size of `root` in `scene`, texts measured through `assets`.
  [[nodiscard]] domain::layout::Size component_size(const domain::Scene& scene, const domain::NodeId& root,
                                                    std::string_view path);

  // Adds a finished scene to the document, noting its name.
  domain::SceneId add_scene(domain::Scene scene);

  // Colour variables become styles, the first theme axis the themes.
  [[nodiscard]] Mapped<void> map_variables_and_themes(const std::map<std::string, std::vector<std::string>>& themes);

  // `value` with every variable reference replaced by its value under
  // `selection`; what cannot be resolved is null, with a warning at `path`.
  [[nodiscard]] json::Value resolve_variables(const json::Value& value, const ThemeSelection& selection,
                                              std::string_view path);
};

// The text "{type}#{id}" that locates warnings about an object.
std::string object_path(const Object& object);

}  // namespace florn::infrastructure::zqv
