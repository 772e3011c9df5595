#pragma once
// The 2D display-list pass: one render pass, "2d scene display list", that
// draws a `DrawList` in order with stencil clipping. Adjacent draws of one
// kind with contiguous ranges merge into one draw; clip pushes and pops
// raise and lower the stencil reference, except rectangles on whole pixels,
// which narrow the scissor instead; clips whose scope draws nothing cost
// nothing, and so do clips that every sample their scope draws lies
// well inside (the stencil would pass it anyway). Past 255 nested clips
// the deeper content is left out and one warning is logged.
//
// `plan_display_list_pass` turns a list into the pass's steps (pure, no
// GPU work); `record_display_list_pass` records them through a
// `PassDrawer`, the prepared renderers of one pass set.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"
#include "renderer/passes/text/glyph_cache.hpp"

namespace florn::renderer {

// What the prepared renderers hold for the list, as the pass needs it to
// tell which items draw anything.
struct ListTables {
  // Per text run: its first and end glyph.
  std::span<const std::array<std::uint32_t, 2>> text_runs;
  // Per path: its first and end draw record.
  std::span<const std::array<std::uint64_t, 2>> path_records;
  // Per draw record: how many indices it draws.
  std::span<const std::uint32_t> record_index_counts;
  // The camera the renderers were prepared with and the glyphs they hold
  // (placed in its pixels), when known: only then can a clip be shown to
  // pass all its scope draws.
  std::optional<camera::Camera2d> view;
  std::span<const text::GlyphInstance> glyphs;
};

// One step of the pass. Ranges are half-open; `reference` is the stencil
// reference (the clip depth) the step draws at.
struct PassStep {
  enum class Kind : std::uint8_t {
    Quads,       // quad instances [first, end)
    Texts,       // text runs [first, end), their glyphs drawn as one range
    PathRecords, // path draw records [first, end)
    Layers,      // layer composites [first, end) of the list, `blend_mode` picks the pipeline
    Images,      // the list's images [first, end), each drawn or its placeholder
    Instances,   // the instance renderer's entries [first, end)
    Crossfade,   // layer `first`'s composite, summed
    Shadow,      // shadow record `first`'s composite
    PushClip,    // clip `first` raises the stencil from `reference`
    PopClip,     // clip `first` lowers the stencil from `reference`
  };
  Kind kind = Kind::Quads;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  std::uint32_t reference = 0;
  std::uint8_t blend_mode = 0;

  bool operator==(const PassStep&) const = default;
};

// Which layer composite pipeline (0 to 4) a blend mode draws with:
// multiply 1, screen 2, linear dodge 3, exclusion 4, everything else 0.
std::uint32_t layer_pipeline_index(std::uint8_t blend_mode);

// One flag per clip id: set when the clip's scope draws nothing.
std::vector<std::uint8_t> empty_clip_flags(const scene_draw::DrawList& list, const ListTables& tables);

// One flag per clip id: set when the clip is a rounded rectangle (no mask)
// and everything its scope draws (quads, images, glyphs and the shapes of
// nested clips) lies inside it, seen through `tables.view`, by more than
// its edge falloff and a pixel and a half, so that every sample the scope
// touches passes its stencil. Paths, instances, layers and shadows in the
// scope, or no view, keep the clip. All clear without a view.
std::vector<std::uint8_t> inner_clip_flags(const scene_draw::DrawList& list, const ListTables& tables);

// The pass's steps for `list`. Logs the clip-overflow warning once per
// overflowing stretch. Seen through `tables.view`, a step is drawn as part
// of the last earlier step it continues (of its kind, stencil reference and
// blend, its range starting where that one's ends) when no step between
// them may paint where its quads, images, glyphs or shadow do: a page of
// cards that lie apart binds a few pipelines, not several for each card.
std::vector<PassStep> plan_display_list_pass(const scene_draw::DrawList& list, const ListTables& tables);

// What a pass set's renderers draw for each step; each call sets its own
// pipeline, bind groups and stencil reference.
class PassDrawer {
 public:
  virtual ~PassDrawer() = default;
  virtual void draw_step(gpu::RenderPass& pass, const PassStep& step) = 0;
};

struct ScissorRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};

// The clips of one display-list pass that are kept as scissors instead of
// stencil levels: rectangles on whole pixels (`PixelBox`). Steps are planned
// with every open clip counted in their stencil reference; the stencil holds
// only the others, so each step's reference drops by the scissor clips open
// beneath it.
class ClipScissors {
 public:
  // `base`: the pass's own scissor, none for its whole target.
  explicit ClipScissors(const std::optional<ScissorRect>& base);

  // A clip opens: with a box, answers the scissor to set (the box within the
  // current one); without, none, and the stencil takes the clip.
  std::optional<ScissorRect> push(const std::optional<PixelBox>& box);
  // The last open clip closes: answers the scissor to restore when it was
  // a scissor clip, none when it was a stencil one (or none was open).
  std::optional<ScissorRect> pop();
  // The stencil level of a step planned at `reference`.
  [[nodiscard]] std::uint32_t stencil(std::uint32_t reference) const {
    return reference > open_scissors_ ? reference - open_scissors_ : 0;
  }

 private:
  std::vector<ScissorRect> scissors_;
  std::vector<bool> kinds_;  // per open clip: kept as a scissor
  std::uint32_t open_scissors_ = 0;
};
// The steps that may paint inside `scissor`, a rectangle of `view`'s pixels
// (the view the list's items and glyphs were placed with): a step of quads,
// images, texts or a shadow whose items all reach only outside it is left
// out, and so is the whole scope of a clip whose shape lies outside it
// (a clip drawn from its mask stays); every other step stays, in order.
std::vector<PassStep> steps_inside(std::vector<PassStep> steps, const scene_draw::DrawList& list,
                                   const ListTables& tables, const camera::Camera2d& view,
                                   const ScissorRect& scissor);

// Draws the bound pipeline's one covering triangle: over the whole target
// when `within` is empty, else once per rectangle, held to it by the
// scissor (which the software rasteriser lets reach some samples of the
// pixels just left of and above it), empty rectangles skipped.
void draw_covering_triangle(gpu::RenderPass& pass, std::span<const ScissorRect> within);

// Begins "2d scene display list" on `encoder` (with a resolve target: clear
// to transparent black, discard the samples, resolve; without: load and
// store), loads and stores the stencil, sets the scissor once, draws the
// steps in order and ends the pass.
void record_display_list_pass(gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                              const gpu::TextureView& stencil, std::span<const PassStep> steps, PassDrawer& drawer,
                              const std::optional<ScissorRect>& scissor,
                              const std::optional<gpu::TextureView>& resolve);

}  // namespace florn::renderer
