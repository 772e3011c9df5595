#pragma once
// `Document`: one whole design in memory — its ordered scenes, the shared
// style table, the theme catalogue and active theme, the attached libraries
// and two editor flags — with every operation that changes it as a whole.
// Each mutator either succeeds and answers what undoing it needs, or is
// refused with a `DocumentError` and changes nothing. Start with `untitled`
// and `add_scene`; the style operations, cross-scene checks, copy
// preparation and node scaling follow. Two memo caches ride along, each
// behind its own lock and outside the document's value.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "domain/document/document_cache.hpp"
#include "domain/document/document_error.hpp"
#include "domain/document/drawn_scene_memo.hpp"
#include "domain/document/instance_count_memo.hpp"
#include "domain/document/library_ref.hpp"
#include "domain/document/prepared_copy.hpp"
#include "domain/document/scene_reference.hpp"
#include "domain/document/style_reference.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/maybe_owned_scene.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/validation_problem.hpp"
#include "domain/themes/theme.hpp"

namespace florn::domain {

class Document {
 public:
  // The schema version this build writes.
  static constexpr std::uint32_t current_schema_version = 8;
  // The most styles one document holds.
  static constexpr std::size_t max_styles = 4096;
  // The longest style name, in characters.
  static constexpr std::size_t max_style_name_chars = 256;
  // The most themes in the catalogue.
  static constexpr std::size_t max_themes = 128;

  // A scene taken out of the list, with the place it held.
  struct RemovedScene {
    std::uint64_t index = 0;
    Scene scene;
  };
  // A library taken out of the list, with the place it held.
  struct DetachedLibrary {
    std::uint64_t index = 0;
    LibraryRef library;
    friend bool operator==(const DetachedLibrary&, const DetachedLibrary&) = default;
  };

  // A document of the given parts, taken as they are (the document reader
  // builds documents this way; validation reports what does not hold
  // together). Both caches start empty.
  Document(DocumentId id, std::uint32_t schema_version, std::string name, std::vector<Scene> scenes,
           Styles styles, bool pixel_grid, bool snap_to_pixel, std::vector<Theme> themes,
           std::optional<std::string> active_theme, std::vector<LibraryRef> libraries);
  // Defined with the rest: copying, moving or destroying a document is a
  // large body (every scene, library and cache) that each unit doing so would
  // otherwise compile anew. As the implicit ones, the moves may throw (a
  // cache is copied, empty, rather than moved).
  Document(const Document&);
  Document(Document&&);
  Document& operator=(const Document&);
  Document& operator=(Document&&);
  ~Document();

  // A fresh id, "Untitled", schema 8, no scenes, no styles, the pixel grid
  // on, snapping off, no themes, no active theme, no libraries.
  [[nodiscard]] static Document untitled();

  // ---------------------------------------------------------------- queries

  [[nodiscard]] const DocumentId& id() const { return id_; }
  [[nodiscard]] std::uint32_t schema_version() const { return schema_version_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<Scene>& scenes() const { return scenes_; }
  [[nodiscard]] const Styles& styles() const { return styles_; }
  [[nodiscard]] bool pixel_grid() const { return pixel_grid_; }
  [[nodiscard]] bool snap_to_pixel() const { return snap_to_pixel_; }
  [[nodiscard]] const std::vector<Theme>& themes() const { return themes_; }
  // The stored name of the active theme, whether or not a theme has it.
  [[nodiscard]] const std::optional<std::string>& active_theme_name() const { return active_theme_; }
  [[nodiscard]] const std::vector<LibraryRef>& libraries() const { return libraries_; }

  // The first scene with that id, or null.
  [[nodiscard]] const Scene* scene(const SceneId& id) const;
  // The style of that id, or null.
  [[nodiscard]] const Style* style(const StyleId& id) const;
  // Every asset any node of any scene refers to, each once.
  [[nodiscard]] std::set<AssetId> referenced_assets() const;
  // The first catalogue theme named exactly as the active theme; null when
  // none is active or none has that name.
  [[nodiscard]] const Theme* active_theme() const;

  // Every use of the style: scenes in order, each scene's nodes in id order,
  // per node its slots in slot order, then (a text node) each span naming it
  // as a colour style, listed as `TextColor`. Empty when nobody names it.
  [[nodiscard]] std::vector<StyleReference> style_references(const StyleId& style) const;

  // Every node that draws the scene: its scene instances and the meshes
  // textured from it, nodes of the scene itself included. Scenes in order,
  // nodes in id order; empty for an unknown id.
  [[nodiscard]] std::vector<SceneReference> references_to(const SceneId& scene) const;
  // Whether `host` drawing `instanced` would close a cycle: true when they
  // are the same id, or when `host` is reachable from `instanced` through
  // the scenes each draws. Ids of no scene draw nothing.
  [[nodiscard]] bool would_create_cycle(const SceneId& host, const SceneId& instanced) const;
  // Refused: an unknown host, then an unknown instanced scene
  // (`UnknownScene`), then a cycle (`InstanceCycle`).
  [[nodiscard]] base::Result<void, DocumentError> check_instantiable(const SceneId& host,
                                                                     const SceneId& instanced) const;
  // Whether an interaction of `node` in `scene` may run `action`: a
  // navigation's target must exist and be a screen (a 2D scene, or a
  // top-level frame of `scene`); an overlay must be such a frame; a scroll
  // target must be a node of `scene`.
  [[nodiscard]] base::Result<void, DocumentError> check_action(const SceneId& scene, const NodeId& node,
                                                               const Action& action) const;
  [[nodiscard]] base::Result<void, DocumentError> check_interaction_target(const SceneId& scene,
                                                                           const NodeId& node,
                                                                           const InteractionTarget& target) const;
  // The main scene a scene's root names in its source ("ref" not empty and
  // "main" the hyphenated id); none when anything is missing.
  [[nodiscard]] std::optional<SceneId> scene_main_ref(const SceneId& scene) const;

  // A detached copy of `node`'s subtree with fresh ids, to go under
  // `parent` of `target_scene` at `index`. Refused before any id is made:
  // unknown scenes, the root, missing nodes, and a copied instance or
  // texture that would make the target scene draw itself.
  [[nodiscard]] base::Result<PreparedCopy, DocumentError> prepare_copy(const SceneId& source_scene,
                                                                       const NodeId& node,
                                                                       const SceneId& target_scene,
                                                                       const NodeId& parent,
                                                                       std::uint64_t index) const;
  // `prepare_copy` into the node's own parent, just after the node.
  [[nodiscard]] base::Result<PreparedCopy, DocumentError> prepare_duplicate(const SceneId& scene,
                                                                            const NodeId& node) const;

  // The commands that scale `handles` and all below them by the factors
  // about `origin_x`, `origin_y` (scene space) into real sizes, every scaled
  // node's transform scale becoming 1; applied in order as one batch. Values
  // are read with styles and the active theme applied. Changes nothing; a
  // refusal returns no commands.
  [[nodiscard]] base::Result<std::vector<command::Command>, DocumentError> scale_node_commands(
      const SceneId& scene, std::span<const NodeId> handles, float factor_x, float factor_y, float origin_x,
      float origin_y) const;

  // Everything that makes the document unfit to be saved or opened, in
  // check order: schema, themes, libraries, active theme, styles, each
  // scene's id and own problems, each node's references, then cross-scene
  // cycles. Empty for a valid document. Never fails, changes nothing.
  [[nodiscard]] std::vector<ValidationProblem> validation_problems() const;

  // For each scene that scene instance nodes place (an instance of a
  // variant counting for its main), how many do; never 0. Recounts only
  // the scenes whose instances changed since the last call.
  [[nodiscard]] std::map<SceneId, std::uint64_t> component_instance_counts() const;

  // `scene` as it is drawn: its styles resolved with the active theme laid
  // over them, then `overrides` (an instance's, possibly empty) applied.
  // Answers `scene` itself when nothing changes it, else a derived copy
  // whose stamp differs from the source's. `scene` is known by its id and
  // stamp; it need not be one of this document's. Never fails.
  [[nodiscard]] MaybeOwnedScene drawn(const Scene& scene, const Overrides& overrides) const;

  // The memo of component instance counts, filled through a shared reference.
  [[nodiscard]] const DocumentCache<InstanceCountMemo>& instance_count_cache() const {
    return instance_count_cache_;
  }
  // The memo of drawn scenes, filled through a shared reference.
  [[nodiscard]] const DocumentCache<DrawnSceneMemo>& drawn_scene_cache() const { return drawn_scene_cache_; }

  // Value equality: every field but the two caches.
  friend bool operator==(const Document& a, const Document& b);

  // ------------------------------------------------------------ scene list

  // Appends a scene built just now and answers its id. A scene whose id is
  // already in the list is an internal fault that ends the program.
  SceneId add_scene(Scene scene);
  // Inserts before `index` (the count appends). Refused: an id already in
  // the list (`DuplicateScene`), then an index past the count.
  [[nodiscard]] base::Result<SceneId, DocumentError> insert_scene(std::uint64_t index, Scene scene);
  // Refused: an unknown scene, then one that nodes still draw
  // (`SceneInUse`, nodes of the scene itself counted).
  [[nodiscard]] base::Result<RemovedScene, DocumentError> remove_scene_with_index(const SceneId& scene);
  // Answers the previous name; any name is taken.
  [[nodiscard]] base::Result<std::string, DocumentError> rename_scene(const SceneId& scene, std::string name);
  // The first scene with that id for writing through its own edits, or
  // null. Callers must not change the scene's id.
  [[nodiscard]] Scene* scene_mut(const SceneId& id);

  // ------------------------------------------------- flags, themes, libraries

  // Each answers the previous value.
  bool set_pixel_grid(bool on);
  bool set_snap_to_pixel(bool on);
  // Replaces the catalogue; answers the old one. Refused: more than 128
  // themes or a repeated name (`InvalidTheme`), a theme failing its own
  // validation, a list without the active theme (`UnknownTheme`).
  [[nodiscard]] base::Result<std::vector<Theme>, DocumentError> set_themes(std::vector<Theme> themes);
  // None always succeeds; a name must be exactly a catalogue theme's.
  [[nodiscard]] base::Result<std::optional<std::string>, DocumentError> set_active_theme(
      std::optional<std::string> name);
  // Inserts before `index` (the length appends). Refused: an invalid
  // record, an index past the length, or a name or source already attached.
  [[nodiscard]] base::Result<void, DocumentError> attach_library(std::uint64_t index, LibraryRef library);
  // Removes the first library of that name; refused when none has it.
  [[nodiscard]] base::Result<DetachedLibrary, DocumentError> detach_library(std::string_view name);

  // ---------------------------------------------------------------- styles

  // Refused: a taken id, a full table (4096), then a name over 256
  // characters or an invalid value.
  [[nodiscard]] base::Result<StyleId, DocumentError> insert_style(Style style);
  // Refused: an unknown style, or one still named (the count of every slot
  // and span naming it).
  [[nodiscard]] base::Result<Style, DocumentError> remove_style(const StyleId& style);
  // Answers the previous name. The length is checked before the lookup.
  [[nodiscard]] base::Result<std::string, DocumentError> rename_style(const StyleId& style, std::string name);
  // Answers the previous value. Validity is checked before the lookup; the
  // kind must stay the one the style was made with.
  [[nodiscard]] base::Result<StyleValue, DocumentError> set_style_value(const StyleId& style, StyleValue value);
  // Makes the node's `slot` name `style`; answers what the slot named
  // before. The style must exist and hold the kind the slot takes; the
  // scene's own rules for the node's kind come last.
  [[nodiscard]] base::Result<std::optional<StyleId>, DocumentError> set_node_style_at(const SceneId& scene,
                                                                                      const NodeId& node,
                                                                                      const StyleId& style,
                                                                                      StyleKind slot);
  // Empties the slot; answers what it named (none when empty).
  [[nodiscard]] base::Result<std::optional<StyleId>, DocumentError> clear_node_style(const SceneId& scene,
                                                                                     const NodeId& node,
                                                                                     StyleKind slot);
  // Bakes the value the node shows for the slot (the active theme's when it
  // has one of the style's name and kind) into the node, then empties the
  // slot; answers what it named. A missing style or one of another kind
  // bakes nothing.
  [[nodiscard]] base::Result<std::optional<StyleId>, DocumentError> detach_style(const SceneId& scene,
                                                                                 const NodeId& node,
                                                                                 StyleKind slot);

  // ------------------------------------------------------------- instances

  // Makes the scene instance `node` draw `main`; answers the previous main.
  // Its overrides stay.
  [[nodiscard]] base::Result<SceneId, DocumentError> swap_instance(const SceneId& scene, const NodeId& node,
                                                                   const SceneId& main);
  // Stores `value` on the instance for the node that `path` reaches through
  // the instanced scenes; answers the value it replaced.
  [[nodiscard]] base::Result<std::optional<OverrideValue>, DocumentError> set_override(
      const SceneId& scene, const NodeId& node, std::vector<NodeId> path, OverrideValue value);
  // Removes the instance's override of `path` and `key`; answers it.
  [[nodiscard]] base::Result<std::optional<OverrideValue>, DocumentError> clear_override(
      const SceneId& scene, const NodeId& node, const std::vector<NodeId>& path, OverrideKey key);

 private:
  // The first scene's position with that id, or none.
  [[nodiscard]] std::optional<std::size_t> scene_index(const SceneId& id) const;

  DocumentId id_;
  std::uint32_t schema_version_ = current_schema_version;
  std::string name_;
  std::vector<Scene> scenes_;
  Styles styles_;
  bool pixel_grid_ = true;
  bool snap_to_pixel_ = false;
  std::vector<Theme> themes_;
  std::optional<std::string> active_theme_;
  std::vector<LibraryRef> libraries_;
  DocumentCache<InstanceCountMemo> instance_count_cache_;
  DocumentCache<DrawnSceneMemo> drawn_scene_cache_;
};

}  // namespace florn::domain
