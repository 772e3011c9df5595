#pragma once
// Scene texture planning: which scene textures one draw list needs, at
// which pixel size, before anything is rendered. `instance_requests` turns
// a list's scene instances into requests; `plan_scene_textures` follows
// them into the instanced scenes (two scene levels deep) and into the
// list's layers (eight deep); `reserve_scene_textures` reports each planned
// size to the cache, which keeps the largest a frame asked for.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/canvas/scene_textures/target_key.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer {

using scene_textures::TargetKey;
using scene_textures::TargetPurpose;
// Plans order keys as the keys order themselves, which is the order their
// textures are rendered in.
using TargetKeyOrder = std::less<TargetKey>;

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// What one list asks of one key: the instance that asked (nesting lowest,
// then first in the list), the per-axis largest size, and its nesting.
struct SceneTextureRequest {
  const scene_draw::InstanceDraw* instance = nullptr;
  PixelSize size;
  std::uint32_t nesting = 0;
};

using RequestMap = std::map<TargetKey, SceneTextureRequest, TargetKeyOrder>;
using TexturePlan = std::map<TargetKey, PixelSize, TargetKeyOrder>;
// (key, width, height, level) walked once per top-level planning call.
struct PlanVisit {
  TargetKey key;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t level = 0;
};
struct PlanVisitOrder {
  bool operator()(const PlanVisit& a, const PlanVisit& b) const;
};
using PlanVisited = std::set<PlanVisit, PlanVisitOrder>;

// A layer's offscreen target: its rectangle in scene units and pixel size.
struct LayerTarget {
  scene_draw::Rect rect;
  PixelSize size;
};

// What planning asks of scene drawing and of the effect targets.
struct PlanningSources {
  // The bounds of the root's subtree of `scene` drawn with the instance's
  // overrides; none when the root has no frame, is invisible or draws
  // nothing.
  std::function<std::optional<scene_draw::Rect>(const domain::Document&, const domain::Scene&,
                                                 const scene_draw::InstanceDraw&)>
      scene_bounds;
  // The scene's finished draw list at nesting `level`.
  std::function<std::optional<scene_draw::DrawList>(const domain::Document&, const domain::Scene&,
                                                    const scene_draw::InstanceDraw&, std::uint32_t level)>
      scene_list;
  // The offscreen target of a layer with these bounds, seen by `camera`,
  // grown by `padding` scene units; none when nothing of it is visible.
  std::function<std::optional<LayerTarget>(const scene_draw::Rect&, const camera::Camera2d&, float padding)>
      content_layer;
};

// The zoom rounded up to the next power of √2.
float quantised_zoom(float zoom);

// Requests of the list's scene instances at `zoom`: instances under 8
// device pixels on a side ask nothing; sizes are clamped to 8..2048.
RequestMap instance_requests(const std::vector<domain::Scene>& scenes, const scene_draw::DrawList& list, float zoom);

// The camera that fits `bounds` into a viewport of `size` (zoom clamped to
// 0.02..256; 1 for bounds without extent).
camera::Camera2d fitted_scene_camera(const scene_draw::Rect& bounds, PixelSize size);
// The view a list is drawn into a width × height target with: the middle of
// `rect`, the target's size (each side at least 1), and the zoom fitting the
// rectangle (1 for a rectangle without extent or a zoom that is not a
// positive finite number).
camera::Camera2d child_view(const scene_draw::Rect& rect, std::uint32_t width, std::uint32_t height);
// The camera a layer's target is drawn with.
camera::Camera2d layer_camera(const LayerTarget& target);
// How far a layer's enabled effects reach beyond its content, in scene
// units, scaled by the larger axis of `transform`.
float effect_outset(const std::vector<scene_draw::EffectRecord>& effects, const base::Affine2& transform);

// Grows `plan` by what `list` needs at `camera`, scene `level` and layer
// `layer_depth`; `visited` keeps repeated requests from being walked again.
void plan_scene_textures(const domain::Document& document, const scene_draw::DrawList& list,
                         const camera::Camera2d& camera, std::uint32_t level, std::uint32_t layer_depth,
                         TexturePlan& plan, PlanVisited& visited, const PlanningSources& sources);

// Plans the list from level 0 and hands each planned size, in key order, to
// `slot_for` (the cache's request table).
void reserve_scene_textures(const domain::Document& document, const scene_draw::DrawList& list,
                            const camera::Camera2d& camera, const PlanningSources& sources,
                            const std::function<void(const TargetKey&, PixelSize)>& slot_for);

}  // namespace florn::renderer
