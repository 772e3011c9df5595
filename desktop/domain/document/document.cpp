/*
 * Holds a design's parts by value and runs the edits on its scene list, editor flags, themes and
 * libraries. Scenes are found by a linear scan on their id, which lookup, insertion, removal and
 * renaming share. Edits that can be refused finish their checks before they touch a member, then
 * hand back the replaced or removed value, with its old index where order matters. The theme
 * catalogue and the active name guard each other: to drop the active theme, first call
 * `set_active_theme` with another name or none, then `set_themes`.
 */
#include "domain/document/document.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "base/text/quoted.hpp"
#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::domain {

namespace {

// One text serves both refusals in `attach_library`, so the message does not tell a repeated name
// or source from a bad index.
constexpr std::string_view kLibraryClash = "attachment already exists or insertion index is out of bounds";

// Scenes compare by their whole value; the container's stamp is not part
// of it.
bool same_scene(const Scene& a, const Scene& b) {
  return a.id() == b.id() && a.name() == b.name() && a.kind() == b.kind() && a.camera() == b.camera() &&
         a.prototype_device() == b.prototype_device() && a.root() == b.root() && a.nodes() == b.nodes();
}

}  // namespace

Document::Document(DocumentId id, std::uint32_t schema_version, std::string name, std::vector<Scene> scenes,
                   Styles styles, bool pixel_grid, bool snap_to_pixel, std::vector<Theme> themes,
                   std::optional<std::string> active_theme, std::vector<LibraryRef> libraries)
    : id_(id),
      schema_version_(schema_version),
      name_(std::move(name)),
      scenes_(std::move(scenes)),
      styles_(std::move(styles)),
      pixel_grid_(pixel_grid),
      snap_to_pixel_(snap_to_pixel),
      themes_(std::move(themes)),
      active_theme_(std::move(active_theme)),
      libraries_(std::move(libraries)) {}

Document Document::untitled() {
  return Document(DocumentId::fresh(), current_schema_version, "Untitled", {}, Styles{}, true, false, {},
                  std::nullopt, {});
}

// ---------------------------------------------------------------------------
// Queries

std::optional<std::size_t> Document::scene_index(const SceneId& id) const {
  // Stops at the first match: the constructor takes its scenes unchecked, so ids are kept unique
  // only by `add_scene` and `insert_scene`.
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].id() == id) return i;
  }
  return std::nullopt;
}

const Scene* Document::scene(const SceneId& id) const {
  const auto index = scene_index(id);
  // Points into `scenes_`, so adding, inserting or removing a scene can leave the pointer
  // dangling; look the scene up again after such an edit.
  return index ? &scenes_[*index] : nullptr;
}

Scene* Document::scene_mut(const SceneId& id) {
  const auto index = scene_index(id);
  return index ? &scenes_[*index] : nullptr;
}

const Style* Document::style(const StyleId& id) const { return styles_.find(id); }

std::set<AssetId> Document::referenced_assets() const {
  std::vector<AssetId> assets;
  for (const Scene& scene : scenes_) {
    for (const auto& entry : scene.nodes()) {
      std::vector<AssetId> own = entry.node->data.referenced_assets();
      assets.insert(assets.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
  }
  // Building the set drops the repeats gathered above: nodes using A, B and B give three vector
  // entries but two results.
  return {assets.begin(), assets.end()};
}

const Theme* Document::active_theme() const {
  // The theme is stored by name and looked up on each call, so replacing the catalogue can change
  // what the same name yields. The pointer returned lasts only until `themes_` is next changed.
  if (!active_theme_) return nullptr;
  const auto found =
      std::find_if(themes_.begin(), themes_.end(), [&](const Theme& theme) { return theme.name == *active_theme_; });
  return found == themes_.end() ? nullptr : &*found;
}

Document::Document(const Document&) = default;
Document::Document(Document&&) = default;
// Assigning also empties both memos of the target, because `DocumentCache` assignment clears
// instead of copying; results worked out for the old scenes do not outlive them.
Document& Document::operator=(const Document&) = default;
Document& Document::operator=(Document&&) = default;
Document::~Document() = default;

bool operator==(const Document& a, const Document& b) {
  return a.id_ == b.id_ && a.schema_version_ == b.schema_version_ && a.name_ == b.name_ &&
         std::equal(a.scenes_.begin(), a.scenes_.end(), b.scenes_.begin(), b.scenes_.end(), same_scene) &&
         a.styles_ == b.styles_ && a.pixel_grid_ == b.pixel_grid_ && a.snap_to_pixel_ == b.snap_to_pixel_ &&
         a.themes_ == b.themes_ && a.active_theme_ == b.active_theme_ && a.libraries_ == b.libraries_;
}

// ---------------------------------------------------------------------------
// Scene list

SceneId Document::add_scene(Scene scene) {
  // A repeated id aborts here, whereas `insert_scene` reports it as an error; use that one for
  // scenes whose id may already be present.
  if (scene_index(scene.id())) {
    std::fputs("a newly constructed scene must have a unique identifier\n", stderr);
    std::abort();
  }
  const SceneId id = scene.id();
  scenes_.push_back(std::move(scene));
  return id;
}

base::Result<SceneId, DocumentError> Document::insert_scene(std::uint64_t index, Scene scene) {
  if (scene_index(scene.id())) return std::unexpected(DocumentError::DuplicateScene{scene.id()});
  // Compared while still unsigned, so a huge index is refused before the cast to a signed offset.
  // With 3 scenes, index 3 appends and index 4 is refused.
  if (index > scenes_.size()) {
    return std::unexpected(DocumentError::SceneIndexOutOfBounds{index, scenes_.size()});
  }
  // Copied out first, because the next line moves the scene away.
  const SceneId id = scene.id();
  scenes_.insert(scenes_.begin() + static_cast<std::ptrdiff_t>(index), std::move(scene));
  return id;
}

base::Result<Document::RemovedScene, DocumentError> Document::remove_scene_with_index(const SceneId& scene) {
  const auto index = scene_index(scene);
  if (!index) return std::unexpected(DocumentError::UnknownScene{scene});
  // Counts the nodes drawing the scene, its own included, so removal never leaves a reference that
  // `references_to` would list.
  const std::size_t users = references_to(scene).size();
  if (users != 0) return std::unexpected(DocumentError::SceneInUse{scene, users});
  const auto at = scenes_.begin() + static_cast<std::ptrdiff_t>(*index);
  // The scene is moved out before the erase, which then destroys only the emptied slot and shifts
  // later scenes down by one. Passing the returned index and scene to `insert_scene` puts it back
  // in place.
  RemovedScene removed{*index, std::move(*at)};
  scenes_.erase(at);
  return removed;
}

base::Result<std::string, DocumentError> Document::rename_scene(const SceneId& scene, std::string name) {
  // Runs before the lookup, so a name that fails this check is reported even when the scene is
  // unknown too.
  FLORN_TRY_VOID(internal::utf8_check(name, "name"));
  const auto index = scene_index(scene);
  if (!index) return std::unexpected(DocumentError::UnknownScene{scene});
  return scenes_[*index].set_name(std::move(name));
}

// ---------------------------------------------------------------------------
// Flags, themes, libraries

bool Document::set_pixel_grid(bool on) { return std::exchange(pixel_grid_, on); }

bool Document::set_snap_to_pixel(bool on) { return std::exchange(snap_to_pixel_, on); }

base::Result<std::vector<Theme>, DocumentError> Document::set_themes(std::vector<Theme> themes) {
  if (themes.size() > max_themes) return std::unexpected(DocumentError::InvalidTheme{});
  // The views borrow their text from `themes`, which must stay unmoved until the last lookup in
  // `seen`.
  std::set<std::string_view> seen;
  for (const Theme& theme : themes) {
    FLORN_TRY_VOID(theme.validate());
    if (!seen.insert(theme.name).second) return std::unexpected(DocumentError::InvalidTheme{});
  }
  // Keeps the active name resolvable: with "Dark" active, a list holding only "Light" is refused,
  // and so is an empty list.
  if (active_theme_ && !seen.contains(*active_theme_)) {
    return std::unexpected(DocumentError::UnknownTheme{*active_theme_});
  }
  return std::exchange(themes_, std::move(themes));
}

base::Result<std::optional<std::string>, DocumentError> Document::set_active_theme(std::optional<std::string> name) {
  // No name skips the search, so clearing the active theme works even with an empty catalogue.
  if (name && std::none_of(themes_.begin(), themes_.end(), [&](const Theme& theme) { return theme.name == *name; })) {
    return std::unexpected(DocumentError::UnknownTheme{*name});
  }
  return std::exchange(active_theme_, std::move(name));
}

base::Result<void, DocumentError> Document::attach_library(std::uint64_t index, LibraryRef library) {
  FLORN_TRY_VOID(library.validate());
  const bool clash = std::any_of(libraries_.begin(), libraries_.end(), [&](const LibraryRef& attached) {
    // Either match is enough: the same source under a new name is refused, as is a known name with
    // a new source.
    return attached.name == library.name || attached.source == library.source;
  });
  if (index > libraries_.size() || clash) {
    return std::unexpected(DocumentError::InvalidLibrary{std::string(kLibraryClash)});
  }
  libraries_.insert(libraries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(library));
  return {};
}

base::Result<Document::DetachedLibrary, DocumentError> Document::detach_library(std::string_view name) {
  const auto found = std::find_if(libraries_.begin(), libraries_.end(),
                                  [&](const LibraryRef& library) { return library.name == name; });
  if (found == libraries_.end()) {
    return std::unexpected(
        DocumentError::InvalidLibrary{fmt::format("{} is not attached", base::quoted_debug(name))});
  }
  // The position is taken while `found` is still valid. Detaching the second of three libraries
  // answers index 1, which `attach_library` accepts to restore the order.
  DetachedLibrary detached{static_cast<std::uint64_t>(found - libraries_.begin()), std::move(*found)};
  libraries_.erase(found);
  return detached;
}

}  // namespace florn::domain
