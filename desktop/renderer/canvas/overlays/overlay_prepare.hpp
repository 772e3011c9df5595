#pragma once
// Overlay preparation: one pass set per recorded overlay list, kept from
// frame to frame. Each frame, component previews in the lists become live
// scene instances, the scene textures the lists need are planned and
// rendered, each changed list is prepared into its set, and every image the
// frame draws is gathered for the image renderer. An unchanged list costs a
// digest and a renewal of its texture keys. Start with `OverlayPreparation`.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "domain/document/document.hpp"
#include "renderer/canvas/overlays/overlay_layer.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/core/frames/canvas_key.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/text/text_renderer.hpp"

namespace florn::renderer {

// BLAKE3 of "florn/component-preview/" and the scene id's hyphenated form.
[[nodiscard]] domain::AssetId component_preview_id(const domain::SceneId& scene);

// Scene id → (scene revision, content size) of component previews.
using PreviewSizes = std::map<domain::SceneId, std::pair<std::uint64_t, base::Vec2>>;
using PreviewMap = std::map<domain::AssetId, const domain::Scene*>;

// `list` with every image whose id is in `previews` drawn as an instance of
// that scene fitted into the image's box; the same shared list when nothing
// changed.
[[nodiscard]] base::Shared<scene_draw::DrawList> substitute_component_previews(
    const base::Shared<scene_draw::DrawList>& list, const domain::Document& document, const PreviewMap& previews,
    PreviewSizes& sizes);

// Adds the asset ids of every image `list` draws (its layers' and, two
// levels deep, the instanced scenes' included) at `zoom`.
void collect_display_list_assets(const domain::Document& document, const scene_draw::DrawList& list,
                                 std::uint32_t depth, std::set<domain::AssetId>& assets, float zoom);

struct OverlayPassSet {
  std::optional<QuadRenderer> quads;
  std::optional<ClipRenderer> clips;
  std::optional<PathRenderer> paths;
  std::optional<text::TextRenderer> texts;
  std::optional<InstanceRenderer> instances;
  std::uint64_t image_base = 0;
  std::optional<base::Shared<scene_draw::DrawList>> source;
  base::Shared<scene_draw::DrawList> processed;
  std::optional<CanvasKey> key;
  bool planned = false;
  camera::Camera2d plan_camera;
  TexturePlan plan;
  std::optional<camera::Camera2d> prepared_camera;
  std::uint64_t prepared_digest = 0;
  std::vector<TargetKey> kept;
  std::uint64_t preparations = 0;
};

// What `CanvasKey::build` needs of the frame besides the document.
struct OverlayFrameInputs {
  std::uint64_t image_upload_generation = 0;
  ImportedMeshFigures imported_meshes;
};

class OverlayPreparation {
 public:
  // The lists' text renderers take a missing atlas page from `spares`
  // before they make one.
  explicit OverlayPreparation(gpu::TextureFormat format, std::shared_ptr<text::AtlasPageSpares> spares = {})
      : format_(format), spares_(std::move(spares)) {}

  // Prepares every recorded list of `stack` with the frame's encoder and
  // shared renderers (images, scene textures, blur) of `frame`; returns the
  // frame's image draws: the canvas's first, then each list's, in frame
  // pixels.
  std::vector<scene_draw::ImageDraw> render_scene_textures(PassSet& frame, const selection::OverlayStack& stack,
                                                           const camera::Camera2d& camera,
                                                           std::span<const scene_draw::ImageDraw> canvas_images,
                                                           const domain::Document* document,
                                                           const OverlayFrameInputs& inputs);

  // The prepared sets of the stack's lists, in stack order, for the overlay
  // layer pass.
  [[nodiscard]] std::vector<PreparedOverlayList> prepared_lists(const PassSet& frame, std::size_t count);

  [[nodiscard]] std::size_t set_count() const { return sets_.size(); }
  [[nodiscard]] const OverlayPassSet& set(std::size_t i) const { return *sets_[i]; }
  [[nodiscard]] const PreviewSizes& preview_sizes() const { return preview_sizes_; }
  [[nodiscard]] const std::set<domain::AssetId>& needed_assets() const { return needed_assets_; }
  [[nodiscard]] const std::set<TargetKey>& retained_scene_keys() const { return retained_; }
  void clear_needed_assets() { needed_assets_.clear(); }
  // Starts the frame's set with the canvas's own assets; the overlays'
  // lists add theirs when they are prepared.
  void replace_needed_assets(std::set<domain::AssetId> assets) { needed_assets_ = std::move(assets); }

 private:
  PassRenderers renderers_of(OverlayPassSet& set, const PassSet& frame) const;

  gpu::TextureFormat format_;
  std::shared_ptr<text::AtlasPageSpares> spares_;
  std::vector<std::unique_ptr<OverlayPassSet>> sets_;
  PreviewSizes preview_sizes_;
  std::set<domain::AssetId> needed_assets_;
  std::set<TargetKey> retained_;
};

}  // namespace florn::renderer
