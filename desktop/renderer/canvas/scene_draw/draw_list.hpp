#pragma once
// `DrawList`: the 2D draw list every 2D producer fills and every 2D pass
// reads: item arrays (quads, texts, paths, images, scene instances, clips,
// layers, shadows) and `ops`, the drawing order over runs of them. Plain
// data in scene units with sRGB-encoded colours; nested content lists are shared
// and copied on write. Start with `DrawList` and its push functions.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "base/shared/shared.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/overrides.hpp"
#include "renderer/canvas/scene_draw/diagnostics.hpp"
#include "renderer/passes/paint_params/paint_arena.hpp"

namespace florn::renderer::text {
struct ShapeRequest;
}

namespace florn::renderer::scene_draw {

// A rect: min x, min y, max x, max y.
using Rect = domain::Bounds;
// A world affine: x axis, y axis (the columns of the 2×2 matrix), translation.
using WorldAffine = base::Affine2;

struct DrawList;

// One entry of the drawing order: a kind and two operands.
struct DrawOp {
  enum Kind : std::uint8_t {
    Quads = 0,           // a, b: quads[a..b]
    Texts = 1,           // texts[a..b]
    Paths = 2,           // paths[a..b]
    Images = 3,          // images[a..b]
    Instances = 4,       // instances[a..b]
    PushClip = 5,        // a: clip index
    PopClip = 6,         // a: clip index of the matching push
    Layer = 7,           // a: layer index
    LayerComposite = 8,  // a: layer index, its rendered texture; never written by scene drawing
    Shadowed = 9,        // a: shadow index
  };

  Kind kind = Quads;
  std::uint64_t a = 0;
  std::uint64_t b = 0;

  friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

// The quad pass's GPU instance record, uploaded unchanged (80 bytes). Clip
// shapes use it too: opaque white, no softness, stroke or paint.
struct QuadDraw {
  std::array<float, 4> axes{};    // x_axis.xy, y_axis.xy
  std::array<float, 4> place{};   // translation.xy, local width, height
  std::array<float, 4> color{};   // sRGB-encoded RGBA, alpha × opacity
  std::array<float, 4> radius{};  // corner radii, clockwise from the top left
  float softness = 0.0F;          // edge falloff width; 0 is a hairline edge
  float stroke_width = 0.0F;      // ring thickness; 0 fills
  std::array<std::uint32_t, 2> paint{};  // kind code (0, 1 or 3), slot in `paint_params`

  friend bool operator==(const QuadDraw&, const QuadDraw&) = default;
};
static_assert(sizeof(QuadDraw) == 80);

// How far inside the edges of `q`, in pixels at `zoom`, a whole pixel has
// every sample painted opaquely by it: `q` a solid, opaque, filled quad along
// the axes, taken in by its rounded corners and soft edge (none for a hard,
// square one). None for any other quad.
[[nodiscard]] std::optional<double> opaque_inset(const QuadDraw& q, double zoom);

// Shaped text placed at `position`, turned by `rotation`; no skew.
struct TextDraw {
  // The runs, spacing, wrapping and alignment, already scaled by the length of
  // the y axis. Shared: the text pass only reads it.
  std::shared_ptr<const text::ShapeRequest> layout;
  std::vector<std::array<float, 4>> span_colors;  // sRGB-encoded, alpha × opacity
  std::optional<float> max_height;
  base::Vec2 position;
  float rotation = 0.0F;  // radians, atan2(x_axis.y, x_axis.x)
  std::uint8_t vertical_align = 0;  // 0 top, 1 middle, 2 bottom

  // Layout requests compare as the same shared request.
  friend bool operator==(const TextDraw& a, const TextDraw& b);
};

struct PathDraw {
  WorldAffine transform;
  Rect local_box;  // the node's laid-out box; for chrome the path's bounds
  domain::Path path;
  float opacity = 1.0F;

  // A screen-overlay path: its box bounds every start and segment point,
  // control points included (all zeros without subpaths), opacity 1.
  [[nodiscard]] static PathDraw chrome(const WorldAffine& transform, domain::Path path);

  friend bool operator==(const PathDraw&, const PathDraw&) = default;
};

struct ImageDraw {
  domain::AssetId asset;
  WorldAffine transform;
  std::array<float, 4> radius{};  // clockwise from the top left
  base::Vec2 size;                // the box the image fills
  float opacity = 1.0F;
  std::uint8_t fit = 1;           // 0 stretch, 1 fill, 2 fit

  friend bool operator==(const ImageDraw&, const ImageDraw&) = default;
};

struct InstanceDraw {
  WorldAffine transform;
  domain::SceneId scene;
  base::Vec2 size;
  std::uint64_t overrides_digest = 0;
  base::Shared<domain::Overrides> overrides;
  float opacity = 1.0F;

  friend bool operator==(const InstanceDraw&, const InstanceDraw&) = default;
};

// One effect of a node, as stored: for the two blurs `offset_x` holds the
// radius; `color` is sRGB with straight alpha.
struct EffectRecord {
  enum Kind : std::uint8_t { DropShadow = 0, InnerShadow = 1, LayerBlur = 2, BackgroundBlur = 3 };

  Kind kind = DropShadow;
  std::uint8_t enabled = 1;
  float offset_x = 0.0F;
  float offset_y = 0.0F;
  float blur = 0.0F;
  float spread = 0.0F;
  std::array<float, 4> color{};

  friend bool operator==(const EffectRecord&, const EffectRecord&) = default;
};

// A 16-byte layer id: a node's id, or one derived with `scene_texture_key`.
using LayerId = std::array<std::uint8_t, 16>;

struct LayerDraw {
  enum Reason : std::uint8_t { GroupOpacity = 0, Blend = 1, Effects = 2 };

  WorldAffine transform;
  LayerId id{};
  Rect rect;  // scene units: the area the offscreen target covers
  std::optional<base::Shared<DrawList>> backdrop_mask;
  base::Shared<DrawList> content;
  std::vector<EffectRecord> effects;
  float opacity = 1.0F;
  std::uint8_t blend_mode = 0;  // the document's blend mode code
  Reason reason = GroupOpacity;

  friend bool operator==(const LayerDraw& a, const LayerDraw& b);
};

struct ShadowDraw {
  WorldAffine transform;
  LayerId id{};
  Rect rect;
  base::Shared<DrawList> content;  // holds no layers and no shadows
  std::vector<EffectRecord> shadows;  // all drop shadows

  friend bool operator==(const ShadowDraw& a, const ShadowDraw& b);
};

struct NoteDraw {
  domain::NodeId node;
  WorldAffine transform;
  std::uint64_t background_quad = 0;
  std::uint64_t border_quad = 0;
  std::uint64_t body_text = 0;
  std::uint64_t icon_path = 0;
  base::Vec2 size;
  std::uint8_t run = 0;  // 1: a prompt note with the "Run" button

  friend bool operator==(const NoteDraw&, const NoteDraw&) = default;
};

// The lengths of the eight item arrays at one moment.
struct Lengths {
  std::uint64_t quads = 0;
  std::uint64_t texts = 0;
  std::uint64_t paths = 0;
  std::uint64_t images = 0;
  std::uint64_t instances = 0;
  std::uint64_t clips = 0;
  std::uint64_t layers = 0;
  std::uint64_t shadows = 0;

  friend bool operator==(const Lengths&, const Lengths&) = default;
};

struct NodeSpan {
  domain::NodeId node;
  Lengths before;
  Lengths after;
  std::uint8_t scroll_indicators = 0;

  friend bool operator==(const NodeSpan&, const NodeSpan&) = default;
};

// When a clip index has one, the clip pass writes these shapes and
// (tessellated) paths into the stencil instead of the clip's own rectangle.
struct ClipMask {
  std::vector<QuadDraw> shapes;
  std::vector<PathDraw> paths;

  friend bool operator==(const ClipMask&, const ClipMask&) = default;
};

// (quad index, axis) of a scroll indicator.
using ScrollBar = std::pair<std::uint64_t, std::uint8_t>;

struct DrawList {
  std::optional<base::Shared<std::vector<NodeSpan>>> node_spans;
  std::optional<base::Shared<std::vector<ScrollBar>>> scroll_bars;
  // Ordered by the id's bytes read as a big-endian number.
  std::optional<base::Shared<std::set<domain::NodeId>>> isolated;
  bool record_spans = false;
  bool draw_invisible = false;
  // Collected for a smart-animate transition: the collector keeps the nodes
  // in `isolated` as layers of their own so they can morph.
  bool smart_animate = false;
  std::uint64_t content_hash = 0;
  std::map<std::uint64_t, std::uint32_t> instance_depth;
  std::vector<NoteDraw> notes;
  std::vector<QuadDraw> quads;
  std::vector<TextDraw> texts;
  std::vector<PathDraw> paths;
  std::vector<ImageDraw> images;
  std::vector<InstanceDraw> instances;
  std::vector<QuadDraw> clips;
  std::map<std::uint64_t, ClipMask> clip_masks;
  paint_params::PaintArena paint_params;
  std::vector<DrawOp> ops;
  std::vector<LayerDraw> layers;
  std::vector<ShadowDraw> shadows;
  Diagnostics diagnostics;
  std::optional<float> zoom;
  std::uint64_t visited = 0;
  std::uint64_t culled = 0;
  std::uint64_t simplified = 0;

  // Item pushes append the item and join it to the last op when that op has
  // the same kind and ends at the new index; otherwise they append an op.
  void push_quad(const QuadDraw& quad);
  void push_text(TextDraw text);
  void push_path(PathDraw path);
  void push_image(const ImageDraw& image);
  void push_instance(InstanceDraw instance);

  // Appends the clip shape and a `PushClip`; returns the clip index.
  std::uint64_t push_clip(const QuadDraw& shape);
  void pop_clip(std::uint64_t clip);
  void push_layer(LayerDraw layer);
  void push_shadow(ShadowDraw shadow);

  [[nodiscard]] Lengths lengths() const;
  // Only while `record_spans` is set: appends a span from `before` to now.
  void record_span(domain::NodeId node, const Lengths& before);
  // Empties `layers` and `shadows` and drops every op of kind 7 or above.
  void strip_layers();

  // `display_list_eq`.
  friend bool operator==(const DrawList& a, const DrawList& b);

 private:
  void record_item(DrawOp::Kind kind, std::uint64_t index);
};

// 16 bytes: salt big-endian, then SipHash-1-3 (keys 0) over the id's bytes
// and the salt's 8 little-endian bytes, written big-endian.
[[nodiscard]] LayerId scene_texture_key(const std::array<std::uint8_t, 16>& id, std::uint64_t salt);

// A copy of every array and map; what is shared stays shared.
[[nodiscard]] DrawList clone_display_list(const DrawList& list);
// Whether a position moved by a sum lands on `onto`, but for the rounding of
// that sum (a few float steps).
[[nodiscard]] bool lands_on(float moved, float onto);
// A copy of `list` moved by `by` in scene units: every item's, clip's,
// layer's and shadow's placement, and the contents they hold, moved alike.
// Moved onto a list of as many items, a moved position that lands within
// the rounding of the sum on the other list's takes that one, so that
// `display_list_eq` tells whether the other is this one moved.
[[nodiscard]] DrawList moved_display_list(const DrawList& list, base::Vec2 by, const DrawList* onto = nullptr);
// The list made unique for changing (copied first when shared).
DrawList& make_mut_display_list(base::Shared<DrawList>& list);
// Compares `content_hash`, `instance_depth`, every item array, `clip_masks`,
// `paint_params`, `ops`, the diagnostics and the counters, floats by value;
// ignores `zoom`, spans, scroll bars, the isolated set and the flags.
[[nodiscard]] bool display_list_eq(const DrawList& a, const DrawList& b);

}  // namespace florn::renderer::scene_draw
