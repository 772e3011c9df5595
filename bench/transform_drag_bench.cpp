// A move drag on the canvas: a frame of 2 000 rectangles, the first 1 000
// selected and dragged one pointer pixel per step (back and forth, so the
// moved box keeps meeting the other 1 000 as snap candidates). One
// transform tool movement (`TransformTool::move`) per pixel, handed to the
// canvas tools of the editor's parts as the pointer reports it, beside `domain::set_transform` of the same 1 000
// nodes with precomputed transforms (target: at most 5x). The drag's parts are timed
// alone for the split: the snap (`snap_moving` over the siblings) and the
// set (the 1 000 `SetTransform` commands the preview applies); the rest of
// the step (the pointer noted, the refresh and redraw request) is what the
// whole step costs beyond them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/window_tool_wiring.hpp"
#include "editor_parts.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace {

using namespace florn;
namespace window = renderer::window;
namespace cmd = domain::command;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr int kRects = 2000;
constexpr int kSelected = 1000;
constexpr int kColumns = 50;
constexpr float kPitch = 40.0F;
constexpr float kSide = 20.0F;
// Where the frame sits; at zoom 1 with the view centred on (640, 400) of a
// 1280 x 800 viewport, window pixels and scene points coincide.
constexpr float kFrameX = 100.0F;
constexpr float kFrameY = 100.0F;

domain::Node rectangle(float x, float y) {
  domain::Path path;
  const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{kSide, 0}, base::Vec2{kSide, kSide},
                                          base::Vec2{0, kSide}};
  path.subpaths.push_back(domain::Subpath::polyline(corners, true));
  path.fill = domain::Paint::one(domain::Rgba{0.2F, 0.4F, 0.8F, 1});
  domain::Node node = renderer::scene_draw::new_node_owned_name("Rectangle", domain::NodeData{std::move(path)});
  node.transform.translation = {x, y, 0};
  return node;
}

// One frame holding the 2 000 rectangles in 40 rows of 50; the first 20 rows
// are the selection.
struct DragScene {
  DragScene() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Frame payload = domain::Frame::with_size(kColumns * kPitch, (kRects / kColumns) * kPitch);
    payload.clips_content = false;
    domain::Node frame = renderer::scene_draw::new_node_owned_name("Frame", domain::NodeData{payload});
    frame.transform.translation = {kFrameX, kFrameY, 0};
    const domain::NodeId frame_id = frame.id;
    (void)scene.insert(scene.root(), std::move(frame), kEnd);
    for (int i = 0; i < kRects; ++i) {
      domain::Node rect = rectangle(static_cast<float>(i % kColumns) * kPitch, static_cast<float>(i / kColumns) * kPitch);
      rects.push_back(rect.id);
      (void)scene.insert(frame_id, std::move(rect), kEnd);
    }
    page = scene.id();
    document.add_scene(std::move(scene));
  }
  [[nodiscard]] std::vector<domain::NodeId> selected() const { return {rects.begin(), rects.begin() + kSelected}; }

  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  std::vector<domain::NodeId> rects;
};

// The pointer's offset from the press for step `n`: one pixel a step, out
// to 40 and back, so the moved box stays among the other rows.
double offset(std::int64_t n) {
  const std::int64_t phase = n % 80;
  return static_cast<double>(phase < 40 ? phase + 1 : 79 - phase);
}

// The editor's parts over the scene with the selection pressed on (the
// press starts the move drag; the first selected node is the one that
// snaps).
struct Dragging {
  explicit Dragging(const DragScene& scene) : editor(scene.document) {
    editor.editor.camera = {{640, 400}, {1280, 800}, 1.0F};
    editor.selection_changes.set_selection(scene.selected());
    (void)editor.tools.move(at(press_x, press_y));
    editor.tools.set_primary_held(true);
    (void)editor.tools.press(at(press_x, press_y), domain::SceneKind::TwoD);
    if (!drag() || drag()->items.size() != static_cast<std::size_t>(kSelected)) {
      throw std::runtime_error("the press did not start a drag of the selection");
    }
  }
  // The pointer at the window pixel, which is also the scene point.
  [[nodiscard]] window::PointerEvent at(double x, double y) const {
    const base::Vec2 pixel{static_cast<float>(x), static_cast<float>(y)};
    return window::PointerEvent{pixel, editor.editor.camera.screen_to_scene(pixel), modifiers,
                                editor.editor.clock.now()};
  }
  void move_to(double x, double y) { (void)editor.tools.move(at(x, y)); }
  [[nodiscard]] const std::optional<window::TransformDrag>& drag() const { return editor.tools.transform().drag(); }

  // The middle of a selected rectangle inside the selection (row 10, column
  // 25), away from the selection frame's handles.
  static constexpr double press_x = kFrameX + 25 * kPitch + kSide / 2;
  static constexpr double press_y = kFrameY + 10 * kPitch + kSide / 2;
  bench::EditorParts editor;
  shell::Modifiers modifiers = 0;
};

void BM_TransformDragPerPixel(benchmark::State& state) {
  const DragScene scene;
  Dragging drag(scene);
  std::int64_t n = 0;
  std::size_t snapped = 0;
  for (auto _ : state) {
    drag.move_to(Dragging::press_x + offset(n), Dragging::press_y + offset(n) * 0.5);
    snapped += drag.drag()->snapping.has_value() ? 1 : 0;
    ++n;
  }
  // A step of a pixel or two snaps back to the press place, so only a whole
  // round out and back must have moved the nodes.
  if (n >= 80 && !drag.drag()->moved) state.SkipWithError("the drag moved nothing");
  state.counters["snapped_share"] = static_cast<double>(snapped) / static_cast<double>(std::max<std::int64_t>(n, 1));
}
BENCHMARK(BM_TransformDragPerPixel)->Unit(benchmark::kMicrosecond);

// The same steps with Ctrl held: no snap.
void BM_TransformDragPerPixelNoSnap(benchmark::State& state) {
  const DragScene scene;
  Dragging drag(scene);
  drag.modifiers = shell::Modifier::command;
  std::int64_t n = 0;
  for (auto _ : state) {
    drag.move_to(Dragging::press_x + offset(n), Dragging::press_y + offset(n) * 0.5);
    ++n;
  }
}
BENCHMARK(BM_TransformDragPerPixelNoSnap)->Unit(benchmark::kMicrosecond);

// The split's snap: the drag's snap over the unselected siblings alone.
void BM_DragSplitSnap(benchmark::State& state) {
  const DragScene scene;
  Dragging drag(scene);
  window::WindowToolEdits edits{drag.editor.edits, drag.editor, drag.editor, drag.editor, drag.editor};
  window::WindowToolSurroundings surroundings{drag.editor.tool, drag.editor.work, drag.editor, drag.editor.navigation};
  const window::SnapSettings snap = window::snap_settings_of(
      window::ToolContext{drag.editor.editor.context, surroundings, drag.editor, drag.editor.selection,
                          drag.editor.gizmo, drag.editor, edits},
      0);
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto d = static_cast<float>(offset(n++));
    const domain::Bounds moved{kFrameX + d, kFrameY + d * 0.5F, kFrameX + kSide + d, kFrameY + kSide + d * 0.5F};
    benchmark::DoNotOptimize(window::snap_moving(drag.drag()->snap_targets, moved, snap));
  }
}
BENCHMARK(BM_DragSplitSnap)->Unit(benchmark::kMicrosecond);

// Two precomputed transforms per node: the press place and one pixel on.
std::vector<std::array<domain::Transform3, 2>> precomputed(const domain::Document& document, const DragScene& scene) {
  std::vector<std::array<domain::Transform3, 2>> out;
  const domain::Scene& page = *document.scene(scene.page);
  for (int i = 0; i < kSelected; ++i) {
    domain::Transform3 at = page.node(scene.rects[i])->transform;
    domain::Transform3 on = at;
    on.translation.x += 1;
    out.push_back({at, on});
  }
  return out;
}

// The split's set: the 1 000 transforms a preview step shows through the
// drag preview the press had the session hold.
void BM_DragSplitSet(benchmark::State& state) {
  const DragScene scene;
  Dragging drag(scene);
  auto& session = drag.editor.session();
  const auto transforms = precomputed(session.document(), scene);
  if (!session.drag_preview_held()) {
    state.SkipWithError("the press held no drag preview");
    return;
  }
  std::size_t flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (int i = 0; i < kSelected; ++i) {
      auto shown = session.preview_transform(static_cast<std::size_t>(i), transforms[i][flip]);
      benchmark::DoNotOptimize(shown);
    }
  }
}
BENCHMARK(BM_DragSplitSet)->Unit(benchmark::kMicrosecond);

// The peer: `domain::set_transform` of the same 1 000 nodes on the scene.
void BM_DomainSetTransform(benchmark::State& state) {
  const DragScene scene;
  domain::Document document = scene.document;
  const auto transforms = precomputed(document, scene);
  domain::Scene& page = *document.scene_mut(scene.page);
  std::size_t flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (int i = 0; i < kSelected; ++i) {
      benchmark::DoNotOptimize(domain::set_transform(page, scene.rects[i], transforms[i][flip]));
    }
  }
}
BENCHMARK(BM_DomainSetTransform)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
