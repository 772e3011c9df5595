#pragma once
// `Gpu`: the renderer's root. It owns the GPU device and queue, the window
// surface and its configuration (absent for a renderer without a window),
// the window-sized multisampled targets, the canvas grids, the palette, the
// two staging belts, the frame timer and what the canvas frame keeps between
// frames. Start with `Gpu::create` (a window) or `Gpu::assemble` (any
// device, with or without a surface).

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "gpu/gpu.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/core/frames/canvas_key.hpp"
#include "renderer/core/frames/frame_damage.hpp"
#include "renderer/core/frames/retained_canvas.hpp"
#include "renderer/core/frames/sample_resolve.hpp"
#include "renderer/core/gpu/frame_stats.hpp"
#include "renderer/core/gpu/gpu_error.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/core/gpu/targets.hpp"
#include "renderer/core/readback/clean_export.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"
#include "renderer/core/tiles/scene_diff.hpp"
#include "renderer/core/timing/frame_timer.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/grid/grid_renderer.hpp"
#include "renderer/passes/scene3d/scene_3d.hpp"

namespace florn::shell {
class Window;
}

namespace florn::renderer {

// What a frame resolves into: a view of a caller's texture, or the acquired
// surface texture (which the frame presents or drops) with a view of it.
struct FrameTarget {
  gpu::TextureView view;
  std::optional<gpu::SurfaceTexture> surface_texture;
  // The texture `view` shows.
  gpu::Texture texture;
};

// The renderers one colour format draws 2D lists with.
struct RendererSet {
  std::optional<QuadRenderer> quads;
  std::optional<ClipRenderer> clips;
  std::optional<PathRenderer> paths;
  std::optional<ImageRenderer> images;
  std::optional<SceneTextureCache> textures;
  std::optional<InstanceRenderer> instances;
  std::optional<BlurRenderer> blur;
  std::optional<text::TextRenderer> texts;

  // Every renderer at 4 samples for `format`; `image_budget` bounds the
  // image textures it keeps.
  static std::expected<RendererSet, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                          std::uint64_t image_budget);
  PassRenderers pass_renderers();
};

// The live text of a node being edited on the canvas: drawn instead of the
// node's stored spans until the preview is cleared.
struct TextPreview {
  domain::SceneId scene;
  domain::NodeId node;
  std::vector<domain::TextSpan> spans;

  friend bool operator==(const TextPreview&, const TextPreview&) = default;
};

// A device made before its window existed, for the window's first
// renderer (see `Gpu::create`).
struct PreparedDevice {
  gpu::Instance instance;
  gpu::Adapter adapter;
  gpu::Device device;
};

class Gpu {
 public:
  // The device and the surface of `window`, configured at the window's
  // size (each side at least 1); blocks until the device exists. A
  // `prepared` device serves when its instance makes the window's surface
  // and its queue can present there; otherwise everything is made here, and
  // the steps from the adapter on fail as they would without one.
  static std::expected<Gpu, GpuError> create(std::shared_ptr<shell::Window> window, const GridStyle& dot_grid_style,
                                             std::optional<PreparedDevice> prepared = std::nullopt);
  // Builds everything on a device. Without a surface there is no frame
  // timer and, when `announce_headless`, a line saying so goes to standard
  // error.
  static std::expected<Gpu, gpu::GpuError> assemble(std::optional<gpu::Surface> surface, gpu::Adapter adapter,
                                                    gpu::Device device, gpu::Queue queue,
                                                    gpu::SurfaceConfiguration configuration,
                                                    const GridStyle& dot_grid_style,
                                                    std::uint64_t image_budget = ImageBudget::default_budget,
                                                    bool announce_headless = true);
  // The device features a window's renderer asks `adapter` for.
  static gpu::Features wanted_features(const gpu::Adapter& adapter);

  // Defined with the rest: a Gpu holds every renderer of its window, and
  // moving or destroying them all is a large body that each unit moving a
  // Gpu would otherwise compile anew.
  Gpu(Gpu&&) noexcept;
  Gpu& operator=(Gpu&&) noexcept;
  ~Gpu();

  // ---------------------------------------------------------------- queries
  const gpu::Device& device() const { return device_; }
  const gpu::Queue& queue() const { return queue_; }
  const gpu::Adapter& adapter() const { return adapter_; }
  bool has_surface() const { return surface_.has_value(); }
  const gpu::SurfaceConfiguration& configuration() const { return configuration_; }
  // The format every 2D target of the window is drawn in: the surface's
  // without sRGB encoding, so colours are written and blended encoded.
  gpu::TextureFormat canvas_format() const { return gpu::without_srgb(configuration_.format); }
  const WindowTargets& targets() const { return targets_; }
  const GridRenderer& dot_grid() const { return dot_grid_; }
  const GridRenderer& pixel_grid() const { return pixel_grid_; }
  const Palette& palette() const { return palette_; }
  float scale_factor() const { return scale_factor_; }
  // The latest upload of any image: for what cannot tell which it draws.
  std::uint64_t image_upload_generation() const { return image_uploads_.total(); }
  const ImageUploads& image_uploads() const { return image_uploads_; }
  const std::optional<FrameTimer>& frame_timer() const { return frame_timer_; }
  // The key of the retained canvas; absent once it was invalidated.
  const std::optional<CanvasKey>& canvas_key() const { return canvas_key_; }
  // Whether the last canvas frame drew a complete picture that could be
  // kept: no tile left live, no scene texture missing, no layer rendered.
  bool canvas_retainable() const { return canvas_retainable_; }
  // The image assets the last canvas frame needs: its canvas's (the kept
  // picture's, when it only drew overlays over it) and its overlays'.
  const std::set<domain::AssetId>& needed_assets() const { return overlay_preparation_->needed_assets(); }
  // Seconds spent waiting for surface textures since the last reset.
  double drawable_wait() const { return drawable_wait_; }

  Staging& canvas_staging() { return canvas_staging_; }
  // The canvas set (the canvas format), the overlay's quads and paths, and
  // the offscreen set (rgba8unorm) used by exports.
  RendererSet& canvas_renderers() { return canvas_; }
  RendererSet& overlay_renderers() { return overlay_; }
  RendererSet& offscreen_renderers() { return offscreen_; }
  // The 3D passes of the canvas format.
  Scene3dPasses& canvas_3d() { return *canvas_3d_; }
  Staging& offscreen_staging() { return offscreen_staging_; }
  // The pre-rendered tiles large scenes are composited from.
  CanvasTiles& canvas_tiles() { return tiles_; }

  // ------------------------------------------------------------------ frames
  // One frame of an open 3D scene: the scene's meshes under the key light
  // with its shadow over the ground grid, seen through `camera`, on the
  // canvas background, resolved into `offscreen` or the surface (then
  // presented). A missing or 2D scene draws nothing and answers all-zero
  // statistics. The 2D scenes meshes sample are rendered into their
  // material textures first; the eight overlays (the gizmo among them) are
  // drawn last with the canvas `view`.
  std::expected<FrameStats, GpuError> render_3d(const domain::Document& document, const domain::SceneId& scene,
                                                const camera::Camera3d& camera, const camera::Camera2d& view,
                                                const selection::OverlayStack& stack, import::ImportedMeshes& meshes,
                                                const std::optional<gpu::Texture>& offscreen);
  // One frame of an open 2D scene: background and dot grid, the scene
  // (composited from cached tiles where tiling is on), the pixel grid, then
  // the eight overlays. A missing scene draws nothing and answers all-zero
  // statistics. With `offscreen` the frame resolves into it and nothing is
  // presented; otherwise a surface error is answered unchanged.
  //
  // While the retained canvas holds a complete picture under this frame's
  // canvas key, only the overlays are drawn over it (`redrawn` 0).
  // Over the last finished picture, when the target still holds it, only
  // the frame's damage is restored and drawn (`damage_frames`), with the
  // pixels a whole frame would give. A target that holds one of the last
  // few frames and was written by nothing else since takes only what
  // changed after it (`partial_resolves`).
  // The frame keeps `stack` to compare the next frame's overlays with: a
  // caller done with it moves it in.
  std::expected<FrameStats, GpuError> render(const domain::Document& document, const domain::SceneId& scene,
                                             const camera::Camera2d& camera, selection::OverlayStack stack,
                                             import::ImportedMeshes& meshes,
                                             const std::optional<gpu::Texture>& offscreen);
  // `render` without the reuse: the scene is drawn (composited from tiles
  // where tiling is on), resolved into the retained canvas and the
  // retainable flag set for the picture.
  std::expected<FrameStats, GpuError> render_canvas(const domain::Document& document, const domain::SceneId& scene,
                                                    const camera::Camera2d& camera, selection::OverlayStack stack,
                                                    import::ImportedMeshes& meshes,
                                                    const std::optional<gpu::Texture>& offscreen);
  // The window with no scene open: background, dot grid and the overlays.
  std::expected<FrameStats, GpuError> render_empty_canvas(const camera::Camera2d& camera,
                                                          const selection::OverlayStack& stack,
                                                          const std::optional<gpu::Texture>& offscreen);
  // A prototype playback frame: `list` (the composed screen) over the
  // background, then the overlays. `document` supplies instanced scenes.
  std::expected<FrameStats, GpuError> render_playback_list(const domain::Document& document,
                                                           const scene_draw::DrawList& list,
                                                           const camera::Camera2d& camera,
                                                           const selection::OverlayStack& stack,
                                                           import::ImportedMeshes& meshes,
                                                           const std::optional<gpu::Texture>& offscreen);
  // While set, `render` clears the canvas to the dot grid's background
  // instead of drawing the grid: for content that covers the whole target
  // opaquely, so the grid (and the driver's work for its shader) would
  // never show.
  void set_backdrop_covered(bool covered) { backdrop_covered_ = covered; }
  // Replaces the live text; a different preview drops the cached canvas list.
  void set_text_preview(std::optional<TextPreview> preview);
  const std::optional<TextPreview>& text_preview() const { return text_preview_; }
  // How many times the canvas frame collected the scene's draw list.
  std::uint64_t canvas_collections() const { return canvas_collections_; }
  // How many canvas frames drew over the retained canvas, redrawing only
  // their live rectangles.
  std::uint64_t partial_canvas_frames() const { return partial_canvas_frames_; }
  // How many canvas frames started from the last finished picture and drew
  // only inside their damage.
  std::uint64_t damage_frames() const { return damage_frames_; }
  // How many 2D frames resolved only part of their target: the part that
  // changed since the frame that target last received.
  std::uint64_t partial_resolves() const { return partial_resolves_; }
  // How many canvas frames drew the canvas only outside the unchanged
  // opaque panels of their overlays, which kept their pixels.
  std::uint64_t covered_canvas_frames() const { return covered_canvas_frames_; }
  // How many canvas frames moved the retained canvas by the whole pixels
  // their camera moved and drew only what the move left uncovered.
  std::uint64_t shifted_canvas_frames() const { return shifted_canvas_frames_; }
  // Tests reach the last finished picture through it.
  struct DamageTesting;

  // The key-light uniform the last 3D frame wrote.
  const shadow::KeyLightUniform& key_light() const { return canvas_3d_->shadow->light(); }

  // --------------------------------------------------------------- mutators
  // Physical pixels. A zero side or the current size changes nothing;
  // otherwise the retained canvas is invalidated, the device waited for,
  // the surface configured again and the targets recreated.
  void resize(std::uint32_t width, std::uint32_t height);
  // Before the window's first canvas frames at its size: makes and clears
  // the retained canvas and zeroes atlas pages for the text renderers that
  // have none yet, now, while the device is otherwise idle (an opening
  // project's images load meanwhile), so that the first canvas frame does
  // not pay for their fresh memory. The atlas pages no text renderer took
  // go with the first complete canvas frame.
  void prepare_canvas_memory();
  // How many atlas pages made ahead no text renderer has taken yet.
  [[nodiscard]] std::size_t atlas_pages_ahead() const { return atlas_spares_->size(); }
  // After a lost or outdated surface: waits for the device and configures
  // the surface again.
  void reconfigure();
  // A view of `offscreen`, else the surface's next texture (time spent
  // waiting for it added to the drawable wait when a clock is installed).
  std::expected<FrameTarget, GpuError> acquire_frame_target(const std::optional<gpu::Texture>& offscreen);

  // Replaces the dot grid's style; a different style invalidates the
  // retained canvas.
  void set_grid_style(const GridStyle& style);
  // Stores the palette and the scale factor (at least 0.1; NaN gives 0.1);
  // a change invalidates the retained canvas. Fixes the pixel grid's lines.
  void set_pixel_grid_style(const Palette& palette, float scale_factor);

  // What the canvas frame stores with its retained picture.
  void store_canvas_key(CanvasKey key) { canvas_key_ = std::move(key); }
  void set_drawable_clock(std::function<double()> clock) { drawable_clock_ = std::move(clock); }
  void reset_drawable_wait() { drawable_wait_ = 0.0; }
  // Checks the export's size against the device's limits and what the
  // offscreen caches hold, then renders it offscreen and starts its
  // readback; a refused size allocates nothing. With `frame` (min and max
  // corner in scene units) that rectangle is drawn: of the target node
  // alone when it names one, else of the target's scene.
  std::expected<PendingReadback, CleanExportError> render_clean_export(
      const domain::Document& document, const CleanExportRequest& request,
      const std::optional<std::array<float, 4>>& frame = std::nullopt);
  // Once an export is done: the offscreen renderers let go of what they
  // kept from its renders, its scene textures (shadows, blurs, layers drawn
  // at the export's scale) and its glyph atlas pages, which no frame of the
  // window draws with; the next export makes them again. The images the
  // export made resident that the last canvas frame does not need leave
  // both image sets, their upload stamps raised, as when evicted: answers
  // them, sorted, for the caller to unload. What a submission still reads
  // stays until it is finished.
  std::vector<domain::AssetId> release_offscreen_memory();
  // Makes a decoded image resident in the canvas and the offscreen image
  // renderers and raises its upload stamp and those of the assets evicted;
  // the cached tiles that draw one of them are dropped. Answers the assets evicted
  // for room by either renderer, sorted and each once, and removed from
  // both; a refusal of either renderer is answered at once.
  std::expected<std::vector<domain::AssetId>, ImageUploadRefusal> upload_image(
      const domain::AssetId& id, const application::images::DecodedImage& image);

 private:
  Gpu() = default;
  void invalidate_retained_canvas();
  void wait_for_device() const;
  // Renders the 3D scenes that 2D lists show, through the canvas's 3D
  // passes and `meshes`.
  SceneTexture3d nested_scene_3d(import::ImportedMeshes& meshes);
  // The shared start of the 2D frames once their images are prepared: the
  // images uploaded for the camera, the frame's target and views of the
  // multisampled colour and clip stencil. When one is unavailable the work
  // recorded so far is submitted and the frame's answer comes back instead.
  struct Frame2dTargets;
  std::expected<Frame2dTargets, std::expected<FrameStats, GpuError>> acquire_2d_frame(
      PassSet& passes, const std::vector<scene_draw::ImageDraw>& images, const camera::Camera2d& camera,
      const std::optional<gpu::Texture>& offscreen);
  // The shared end of the 2D frames: overlays, resolve, submit, present.
  struct FrameBracket;
  std::expected<FrameStats, GpuError> finish_2d_frame(FrameBracket& bracket);
  // The steps of `render_canvas`, over what one canvas frame works with:
  // what it draws, from tiles or from the scene's list; which rectangles of
  // the retained canvas it draws again (around the overlays' covers, past a
  // pan); drawing them, from tiles or from the list; keeping the drawn
  // canvas; and what later frames keep of it.
  struct CanvasFrameWork;
  void collect_tiled_canvas(CanvasFrameWork& work);
  void collect_canvas_list(CanvasFrameWork& work);
  void plan_canvas_redraw(CanvasFrameWork& work);
  void redraw_around_covers(CanvasFrameWork& work);
  void move_retained_with_pan(CanvasFrameWork& work);
  void draw_tiled_canvas(CanvasFrameWork& work);
  void draw_listed_canvas(CanvasFrameWork& work);
  void keep_drawn_canvas(CanvasFrameWork& work);
  void keep_canvas_picture(CanvasFrameWork& work);
  std::optional<std::vector<ScissorRect>> frame_damage(const FrameBracket& bracket,
                                                       std::span<const RecordedListState> lists,
                                                       std::span<const std::optional<ScissorRect>> texts) const;
  struct KeptFrame;
  // The recorded lists of `stack` as the overlay layer draws them, once
  // their pass sets were prepared for this frame.
  std::vector<RecordedListState> recorded_states(const selection::OverlayStack& stack) const;
  // The opaque covers of `stack`'s recorded lists that draw what they drew
  // in `last`, which the target still holds, and in `layer` the lowest
  // layer holding one; none when `last` cannot serve.
  std::vector<ScissorRect> kept_covers(const KeptFrame& last, const selection::OverlayStack& stack,
                                       std::size_t& layer) const;
  // Keeps the textures this frame used and the overlays' retained scene
  // textures, and drops every other.
  void retain_frame_textures(PassSet& passes);
  // Resolves into the retained canvas what an earlier frame left owed
  // there: a frame calls it before it reads the retained canvas or draws
  // into the 4-sample target, unless it draws all of that again.
  void settle_retained(gpu::CommandEncoder& encoder);
  // The overlays alone over the retained canvas, which must exist.
  std::expected<FrameStats, GpuError> render_reuse(const domain::Document& document, const domain::Scene& scene,
                                                   const camera::Camera2d& camera, selection::OverlayStack stack,
                                                   import::ImportedMeshes& meshes,
                                                   const std::optional<gpu::Texture>& offscreen);
  // Tile bookkeeping of a canvas frame; answers what the scene change
  // invalidated, in `bounded` whether its rectangles hold every pixel the
  // change painted, and in `straight` whether they do for a canvas drawn
  // straight from its list (see `scene_tile_invalidation`); in
  // `measured_from`, the stamp of the scene the change is measured from.
  TileInvalidation track_tiles(const domain::Document& document, const domain::Scene& drawn,
                               const domain::SceneId& scene, const camera::Camera2d& camera, bool& bounded,
                               bool& straight, std::optional<std::uint64_t>& measured_from);
  void configure_surface() const;
  // The end of every presented frame: shows `target`'s surface texture
  // (time spent presenting added to the drawable wait), collects the frame
  // timer's reading when `timed`, and polls the device without waiting, so
  // finished work lets go of what it kept and completed mappings (the
  // staging belt's returns) come back even when nothing else ever polls.
  void present_frame(FrameTarget& target, bool timed);

  std::shared_ptr<shell::Window> window_;
  std::optional<gpu::Instance> instance_;
  std::optional<gpu::Surface> surface_;
  gpu::Adapter adapter_;
  gpu::Device device_;
  gpu::Queue queue_;
  gpu::SurfaceConfiguration configuration_;

  GridRenderer dot_grid_;
  GridRenderer pixel_grid_;
  Palette palette_;
  float scale_factor_ = 1.0f;
  RendererSet canvas_;
  RendererSet overlay_;
  // The quads, paths and clips of the lists a pan draws where it uncovered
  // the canvas: the canvas set keeps the canvas list's buffers prepared.
  RendererSet uncovered_;
  RendererSet offscreen_;
  std::optional<Scene3dPasses> canvas_3d_;
  Staging canvas_staging_;
  Staging offscreen_staging_;
  std::optional<FrameTimer> frame_timer_;
  WindowTargets targets_;
  std::optional<SampleResolve> sample_resolve_;

  CanvasTiles tiles_;
  std::optional<CanvasKey> canvas_key_;
  bool canvas_retainable_ = false;
  ImageUploads image_uploads_;

  // What the canvas frame keeps between frames: the scene's draw list and
  // what it was collected for. Pans and small zooms keep it while the view
  // stays inside what it holds.
  struct CanvasList {
    CanvasKey key;
    std::uint64_t revision = 0;
    std::uint64_t pressure = 0;
    // The camera it was last drawn with (its note overlay's too).
    camera::Camera2d camera;
    // Everything of the scene inside this rect is in the list: the view it
    // was collected for, grown by 5 % of its larger side.
    scene_draw::Rect cull;
    // The zooms for which the collection's choices (detail levels) hold.
    scene_draw::ZoomBand band;
    // Which collection it is, for the prepared-list record.
    std::uint64_t number = 0;
    base::Shared<scene_draw::DrawList> list;
    selection::Overlay notes;
    // The image assets the list draws at `assets_zoom`, instanced scenes'
    // included.
    std::set<domain::AssetId> assets;
    float assets_zoom = 0.0F;

    // Whether the list serves `camera`: the same viewport, the view inside
    // the cull rect, and the same zoom or one inside the band that still
    // shows at least half the cull rect.
    [[nodiscard]] bool serves(const camera::Camera2d& camera) const;
  };
  struct TileSettings {
    CanvasKey key;
    Palette palette;
    gpu::TextureFormat format{};
    float scale = 1.0F;
  };
  std::optional<OverlayPreparation> overlay_preparation_;
  // Zeroed atlas pages made ahead for the canvas's, the overlays' and the
  // overlay lists' text renderers.
  std::shared_ptr<text::AtlasPageSpares> atlas_spares_ = std::make_shared<text::AtlasPageSpares>();
  std::optional<TextPreview> text_preview_;
  std::optional<CanvasList> canvas_list_;
  // What the canvas renderers were last prepared with.
  PreparedList prepared_list_;
  std::optional<TileSettings> tile_settings_;
  std::optional<TileSnapshot> tile_snapshot_;
  std::uint64_t canvas_collections_ = 0;
  std::function<double()> drawable_clock_;
  double drawable_wait_ = 0.0;

  // ---------------------------------------------------- the retained canvas
  // The last finished canvas image, and what it shows when a tiled frame
  // drew it: that frame's key (the drawn scene's own entry left out, the
  // camera in) and the rectangles it drew live; when it was drawn straight
  // from the canvas list, the drawn scene's stamp.
  struct RetainedPicture {
    CanvasKey key;
    std::vector<ScissorRect> live;
    std::optional<std::uint64_t> revision;
  };
  std::optional<RetainedCanvas> retained_;
  RetainedCanvas::Copy retained_copy_;
  std::optional<RetainedPicture> retained_picture_;
  // Where the retained canvas holds no picture: under the opaque panels of
  // the frame that drew the canvas only around them. The retained canvas
  // serves a frame only while its overlays cover these pixels opaquely.
  std::vector<ScissorRect> retained_hidden_;
  std::uint64_t covered_canvas_frames_ = 0;
  std::uint64_t partial_canvas_frames_ = 0;
  std::uint64_t shifted_canvas_frames_ = 0;
  std::optional<std::array<std::int32_t, 2>> retained_shift(const camera::Camera2d& camera, const CanvasKey& picture,
                                                           std::uint64_t revision) const;
  std::optional<std::vector<ScissorRect>> retained_redraw(const TileInvalidation& change, bool bounded,
                                                          const camera::Camera2d& camera,
                                                          std::span<const ScissorRect> live,
                                                          const CanvasKey& picture) const;
  std::optional<std::vector<ScissorRect>> straight_redraw(const TileInvalidation& change, bool straight,
                                                          std::optional<std::uint64_t> measured_from,
                                                          const camera::Camera2d& camera,
                                                          const CanvasKey& picture) const;
  bool backdrop_covered_ = false;

  // ------------------------------------------------------- the kept frame
  // The last finished picture, which the multisampled colour target holds
  // after a canvas frame (its final resolve keeps the samples): the size,
  // overlay camera, image uploads and memory-pressure generation it was
  // drawn under, its overlays (the note runs merged in), the pixels each of
  // their texts covered and the glyph mask shift they were drawn at, and the
  // state of their recorded lists. Every frame takes it at its start; only a canvas
  // frame that finished puts one back, so anything else that draws into the
  // target (the empty canvas, playback, a 3D frame), a resize or an
  // invalidation leaves none.
  struct KeptFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    camera::Camera2d camera;
    std::uint64_t uploads = 0;
    std::uint64_t pressure = 0;
    selection::OverlayStack stack;
    std::vector<std::optional<ScissorRect>> texts;
    std::uint32_t text_shift = 0;
    std::vector<RecordedListState> lists;
  };
  std::optional<KeptFrame> kept_frame_;
  std::uint64_t damage_frames_ = 0;
  // What each frame target holds: the final resolve of a 2D frame covers
  // only what changed in the samples since its target's last frame.
  TargetHistory target_history_;
  std::uint64_t partial_resolves_ = 0;

  // ------------------------------------------------------- the reuse frame
  // What the full frame that drew the retained canvas leaves to the frames
  // that only draw overlays over it: whether its backdrop was covered, the
  // camera its overlays were drawn with, its
  // statistics, the image assets and scene-texture keys of its canvas (so
  // the image loader and the texture cache keep what the picture needs) and
  // its note-run overlay.
  bool retained_backdrop_covered_ = false;
  camera::Camera2d reuse_camera_;
  FrameStats last_stats_;
  std::set<domain::AssetId> reuse_assets_;
  std::vector<TargetKey> reuse_keys_;
  selection::Overlay note_overlay_;
};

}  // namespace florn::renderer
