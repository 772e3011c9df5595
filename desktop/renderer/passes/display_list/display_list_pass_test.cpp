// The display-list pass: merged batches, skipped empty clips, the stencil
// reference of every step, the clip-overflow warning, and the pass itself
// on lavapipe.

#include "renderer/passes/display_list/display_list_pass.hpp"

#include <cmath>
#include <functional>

#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {

// Steps print as what they draw.
void PrintTo(const PassStep& s, std::ostream* os) {
  *os << "{kind " << int(s.kind) << ", " << s.first << ".." << s.end << " at " << s.reference << ", blend "
      << int(s.blend_mode) << "}";
}

namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::DrawOp;
using Kind = PassStep::Kind;

// The tests count captured log output by this text, so rewording the planner's warning fails them.
constexpr char kOverflow[] = "2D clip nesting exceeds stencil capacity; suppressing deeper content";

// Builds a list straight from ops, without the tables the ops point into: quads, images and
// shadows stay empty. That works as long as the list is planned without a view, when only ranges,
// blend modes and nesting matter. `clips` has to exceed the highest clip id the ops name, since
// the flag vectors hold one entry per clip.
DrawList list_of(std::vector<DrawOp> ops, std::size_t clips = 8, std::vector<std::uint8_t> blends = {}) {
  DrawList list;
  list.ops = std::move(ops);
  list.clips.resize(clips);
  // Layer i takes the i-th blend: {0, 0, 0, 0, 0, 2} gives layer 4 blend 0 and layer 5 blend 2.
  for (std::uint8_t blend : blends) {
    scene_draw::LayerDraw layer;
    layer.blend_mode = blend;
    list.layers.push_back(std::move(layer));
  }
  return list;
}

// With the default tables there is no view, so no clip can be shown to hold its scope and no step
// moves past another. Text and path items then draw nothing, because their runs and records come
// from the tables.
std::vector<PassStep> plan(const DrawList& list, const ListTables& tables = {}) {
  return plan_display_list_pass(list, tables);
}

TEST(ClipScissors, BoxesNarrowTheScissorAndLowerTheStencilOfWhatTheyHold) {
  // The base covers pixels 4 to 60 on both axes. It is what the last scissor clip to close must
  // restore.
  ClipScissors clips(ScissorRect{4, 4, 56, 56});
  // A `PixelBox` gives edges while a `ScissorRect` gives a corner and a size, so 8 to 24 becomes a
  // width of 16.
  EXPECT_EQ(clips.push(PixelBox{8, 8, 24, 24}), (ScissorRect{8, 8, 16, 16}));
  // The step was planned at depth 1, but the one open clip is a scissor, so the stencil still
  // stands at 0.
  EXPECT_EQ(clips.stencil(1), 0U);
  EXPECT_EQ(clips.push(std::nullopt), std::nullopt);  // the stencil's
  EXPECT_EQ(clips.stencil(2), 1U);
  // The box is cut to the current scissor, 8 to 24 on both axes: across, -4 to 100 becomes 8 to
  // 24, and down, 4 to 20 becomes 8 to 20, hence 16 by 12.
  EXPECT_EQ(clips.push(PixelBox{-4, 4, 100, 20}), (ScissorRect{8, 8, 16, 12}));
  // Three clips are open and two of them are scissors, so 3 - 2 leaves the one stencil level.
  EXPECT_EQ(clips.stencil(3), 1U);
  // Nothing in common: an empty scissor at the current one's corner.
  EXPECT_EQ(clips.push(PixelBox{30, 30, 40, 40}), (ScissorRect{24, 20, 0, 0}));
  // A pop answers the scissor that held before the closed clip, not the clip's own box.
  EXPECT_EQ(clips.pop(), (ScissorRect{8, 8, 16, 12}));
  EXPECT_EQ(clips.pop(), (ScissorRect{8, 8, 16, 16}));
  // The first scissor clip and the stencil clip are still open: 2 - 1 = 1.
  EXPECT_EQ(clips.stencil(2), 1U);
  EXPECT_EQ(clips.pop(), std::nullopt);  // the stencil clip
  EXPECT_EQ(clips.pop(), (ScissorRect{4, 4, 56, 56}));
  EXPECT_EQ(clips.pop(), std::nullopt);  // nothing open
  // With no scissor clip open the level is the reference itself, which also shows that the extra
  // pop did not drive the count below zero.
  EXPECT_EQ(clips.stencil(0), 0U);

  // Without a scissor of its own the pass starts from its whole target.
  ClipScissors whole(std::nullopt);
  // Scissor coordinates are unsigned, so the part of the box left of and above the target is cut
  // away and the corner lands on 0.
  EXPECT_EQ(whole.push(PixelBox{-5, -5, 10, 10}), (ScissorRect{0, 0, 10, 10}));
}

TEST(DisplayListPass, ContiguousQuadItemsMergeIntoOneDraw) {
  // Ranges are half-open, so 0 to 3 and 3 to 5 share no quad and leave no gap.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 3}, {DrawOp::Quads, 3, 5}})),
            (std::vector<PassStep>{{Kind::Quads, 0, 5, 0}}));
  // Quad 3 belongs to neither item; one draw over 0 to 5 would paint it as well.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 3}, {DrawOp::Quads, 4, 5}})),
            (std::vector<PassStep>{{Kind::Quads, 0, 3, 0}, {Kind::Quads, 4, 5, 0}}));
  // An empty item neither draws nor breaks the batch.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 3}, {DrawOp::Quads, 7, 7}, {DrawOp::Quads, 3, 5}})),
            (std::vector<PassStep>{{Kind::Quads, 0, 5, 0}}));
  // Another kind in between breaks it.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 3}, {DrawOp::Images, 0, 1}, {DrawOp::Quads, 3, 5}})),
            (std::vector<PassStep>{{Kind::Quads, 0, 3, 0}, {Kind::Images, 0, 1, 0}, {Kind::Quads, 3, 5, 0}}));
}

TEST(DisplayListPass, LayersMergeOnlyUnderTheSameBlendMode) {
  // A layer item names its layer in `first` alone and its end stays 0. The planner turns it into
  // the range [first, first + 1), which is what lets layers 4 and 5 merge into 4 to 6.
  const std::vector<DrawOp> ops{{DrawOp::Layer, 4, 0}, {DrawOp::Layer, 5, 0}};
  EXPECT_EQ(plan(list_of(ops, 0, {0, 0, 0, 0, 0, 2})),
            (std::vector<PassStep>{{Kind::Layers, 4, 5, 0, 0}, {Kind::Layers, 5, 6, 0, 2}}));
  // The step carries the list's own blend byte, 2, and not the pipeline index 1 that
  // `layer_pipeline_index` makes of it.
  EXPECT_EQ(plan(list_of(ops, 0, {2, 2, 2, 2, 2, 2})), (std::vector<PassStep>{{Kind::Layers, 4, 6, 0, 2}}));
  struct Case {
    std::uint8_t blend;
    std::uint32_t pipeline;
  };
  // Blend bytes 2, 6, 7 and 13 have pipelines of their own; 1 and 255 stand for the rest, which
  // fall back to pipeline 0.
  for (const Case c : {Case{0, 0}, Case{2, 1}, Case{6, 2}, Case{7, 3}, Case{13, 4}, Case{1, 0}, Case{255, 0}}) {
    EXPECT_EQ(layer_pipeline_index(c.blend), c.pipeline) << int(c.blend);
  }
}

TEST(DisplayListPass, ClipsAroundNothingDrawNoShapesAndSplitNoBatch) {
  const std::vector<PassStep> one{{Kind::Quads, 0, 4, 0}};
  // The empty clip leaves no push or pop behind, so both quad items sit next to each other at
  // reference 0 and become one draw of 0 to 4.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 2}, {DrawOp::PushClip, 0, 0}, {DrawOp::PopClip, 0, 0}, {DrawOp::Quads, 2, 4}})),
            one);
  // Emptiness has to be judged through the nesting: clip 0 holds two empty ranges and clip 1,
  // which is itself empty, so both clips go and the quads around them still merge.
  EXPECT_EQ(plan(list_of({{DrawOp::Quads, 0, 2},
                          {DrawOp::PushClip, 0, 0},
                          {DrawOp::Quads, 9, 9},
                          {DrawOp::Paths, 3, 3},
                          {DrawOp::PushClip, 1, 0},
                          {DrawOp::PopClip, 1, 0},
                          {DrawOp::PopClip, 0, 0},
                          {DrawOp::Quads, 2, 4}})),
            one);
  // A clip with content is drawn and its content drawn one level deeper.
  EXPECT_EQ(plan(list_of({{DrawOp::PushClip, 3, 0}, {DrawOp::Quads, 0, 1}, {DrawOp::PopClip, 3, 0}})),
            (std::vector<PassStep>{{Kind::PushClip, 3, 4, 0}, {Kind::Quads, 0, 1, 1}, {Kind::PopClip, 3, 4, 1}}));
  const DrawList nested = list_of({{DrawOp::PushClip, 0, 0},
                                   {DrawOp::PushClip, 1, 0},
                                   {DrawOp::Quads, 0, 1},
                                   {DrawOp::PopClip, 1, 0},
                                   {DrawOp::PushClip, 2, 0},
                                   {DrawOp::PopClip, 2, 0},
                                   {DrawOp::PopClip, 0, 0}});
  // `list_of` makes eight clips, so there are eight flags. Clip 0 counts as drawing through the
  // quad in clip 1, only clip 2 is empty, and ids 3 to 7 are never pushed and stay clear.
  EXPECT_EQ(empty_clip_flags(nested, {}), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(DisplayListPass, TextAndPathItemsDrawOnlyWhatTheirTablesHold) {
  // Run 1 is 4 to 4 and has no glyphs. Path 1 owns records 1 and 2, the first of which draws no
  // indices, and path 2 owns no records.
  const std::vector<std::array<std::uint32_t, 2>> runs{{0, 4}, {4, 4}, {4, 9}};
  const std::vector<std::array<std::uint64_t, 2>> paths{{0, 1}, {1, 3}, {3, 3}};
  const std::vector<std::uint32_t> counts{6, 0, 3};
  const ListTables tables{runs, paths, counts};
  // A text step counts in runs, not glyphs, so the empty run 1 stays inside the merged range 0 to
  // 3 without splitting it.
  EXPECT_EQ(plan(list_of({{DrawOp::Texts, 0, 2}, {DrawOp::Texts, 2, 3}}), tables),
            (std::vector<PassStep>{{Kind::Texts, 0, 3, 0}}));
  EXPECT_TRUE(plan(list_of({{DrawOp::Texts, 1, 2}}), tables).empty()) << "a run without glyphs";
  // Run 2 has glyphs, but the range asks for run 3 as well and the table ends at 3, so the whole
  // item is dropped.
  EXPECT_TRUE(plan(list_of({{DrawOp::Texts, 2, 4}}), tables).empty()) << "a run past the table";
  // The item counts paths while the step counts records: paths 0 and 1 own records 0 to 1 and 1 to
  // 3, which join to 0 to 3. Record 1 draws no indices but does not break the range.
  EXPECT_EQ(plan(list_of({{DrawOp::Paths, 0, 2}}), tables), (std::vector<PassStep>{{Kind::PathRecords, 0, 3, 0}}));
  EXPECT_TRUE(plan(list_of({{DrawOp::Paths, 2, 3}}), tables).empty()) << "a path without records";
  const std::vector<std::uint32_t> no_indices{0, 0, 0};
  // The records exist, yet none has an index to draw, so the item counts as empty.
  EXPECT_TRUE(plan(list_of({{DrawOp::Paths, 0, 2}}), {runs, paths, no_indices}).empty());
}

TEST(DisplayListPass, ClipsPastTheStencilDepthSuppressTheirContentWithOneWarning) {
  // 256 nested clips, each with content: quad i just inside clip i.
  std::vector<DrawOp> ops;
  // Quad i sits in i + 1 open clips, so its step must have reference i + 1. The differing
  // references also keep neighbouring quads from merging, which lets the checks below find each
  // quad by its own step.
  for (std::uint64_t i = 0; i < 256; ++i) {
    ops.push_back({DrawOp::PushClip, i, 0});
    ops.push_back({DrawOp::Quads, i, i + 1});
  }
  ops.push_back({DrawOp::Images, 0, 1});  // inside the 256th: left out
  ops.push_back({DrawOp::PopClip, 255, 0});
  ops.push_back({DrawOp::Quads, 300, 301});  // back at depth 255
  // Clip 255 is already closed above, so this closes 254 down to 0. The test decrements before the
  // body runs, which keeps the unsigned counter from being used after it wraps.
  for (std::uint64_t i = 255; i-- > 0;) ops.push_back({DrawOp::PopClip, i, 0});
  ops.push_back({DrawOp::Quads, 400, 401});

  testing::LogCapture log;
  const std::vector<PassStep> steps = plan(list_of(ops, 256));
  EXPECT_EQ(log.count(kOverflow), 1);
  EXPECT_EQ(log.count("max_depth=255"), 1);
  std::size_t pushes = 0;
  for (const PassStep& s : steps) pushes += s.kind == Kind::PushClip ? 1 : 0;
  EXPECT_EQ(pushes, 255u);
  // Finds the reference of the quad step that starts at `first`, and answers none when no step
  // starts there. A quad merged into an earlier step would not be found.
  const auto quad_at = [&](std::uint64_t first) -> std::optional<std::uint32_t> {
    for (const PassStep& s : steps) {
      if (s.kind == Kind::Quads && s.first == first) return s.reference;
    }
    return std::nullopt;
  };
  EXPECT_EQ(quad_at(0), 1u);
  EXPECT_EQ(quad_at(254), 255u);
  EXPECT_FALSE(quad_at(255).has_value()) << "inside the 256th clip";
  // Closing the 256th clip only ends the suppressed stretch. It must not lower the reference,
  // because that clip never raised the stencil.
  EXPECT_EQ(quad_at(300), 255u);
  EXPECT_EQ(quad_at(400), 0u);
  for (const PassStep& s : steps) EXPECT_NE(s.kind, Kind::Images);
  EXPECT_EQ(steps.back().kind, Kind::Quads);

  // 300 nested pushes still warn once; overflowing again after coming back
  // down warns again.
  std::vector<DrawOp> deep;
  // Nothing is closed here, and the same clip id is opened 300 times: the depth counts pushes, not
  // distinct clips.
  for (std::uint64_t i = 0; i < 300; ++i) deep.push_back({DrawOp::PushClip, 0, 0}), deep.push_back({DrawOp::Quads, 0, 1});
  testing::LogCapture again;
  plan(list_of(deep, 1));
  EXPECT_EQ(again.count(kOverflow), 1);
  // 300 - 45 = 255, the deepest level the stencil can hold. The push that follows is therefore a
  // 256th level again and starts a second overflowing stretch.
  for (std::uint64_t i = 0; i < 45; ++i) deep.push_back({DrawOp::PopClip, 0, 0});
  deep.push_back({DrawOp::PushClip, 0, 0});
  deep.push_back({DrawOp::Quads, 0, 1});
  testing::LogCapture twice;
  plan(list_of(deep, 1));
  EXPECT_EQ(twice.count(kOverflow), 2);
}

// A card of 180 × 130 with corners of 8, clipping what it holds, seen at
// `zoom` about its middle.
struct Card {
  scene_draw::QuadDraw clip;
  camera::Camera2d view;

  // The view looks at the card's middle, so a change of zoom leaves the card centred in the 400 by
  // 300 viewport. At zoom 1 the card's top left corner falls on pixel (110, 85).
  explicit Card(float zoom = 1.0F) : view{{90, 65}, {400, 300}, zoom} {
    clip.axes = {1, 0, 0, 1};
    clip.place = {0, 0, 180, 130};
    clip.radius = {8, 8, 8, 8};
    clip.color = {1, 1, 1, 1};
  }

  static scene_draw::QuadDraw box(float x, float y, float w, float h) {
    scene_draw::QuadDraw q;
    q.axes = {1, 0, 0, 1};
    q.place = {x, y, w, h};
    q.color = {0, 0, 1, 1};
    return q;
  }

  // The card's clip around `inside`, between two quads outside it.
  DrawList list(const std::function<void(DrawList&)>& inside) const {
    DrawList list;
    list.push_quad(box(0, 0, 180, 130));
    const std::uint64_t id = list.push_clip(clip);
    // Whatever `inside` pushes it has to pop again, since the card's clip is closed right after
    // it.
    inside(list);
    list.pop_clip(id);
    list.push_quad(box(200, 0, 10, 10));
    return list;
  }
};

// A glyph tile of `w` × `h` pixels at (x, y) of the view, unturned.
text::GlyphInstance glyph_at(float x, float y, float w, float h) {
  // Positions and sizes are the view's pixels and not scene units, so a caller has to work the
  // camera's zoom in beforehand.
  text::GlyphInstance g;
  g.placement = {x, y, 0, 0};
  g.shape = {w, h, 1, 0};
  return g;
}

TEST(DisplayListPass, AClipItsScopeLiesWellInsideDrawsNothingAndLetsTheDrawsAroundItMerge) {
  const Card card;
  // The card's quad, the scope's quad and the one after the card merge
  // into one draw at depth 0 once the clip is left out.
  const DrawList list = card.list([](DrawList& l) { l.push_quad(Card::box(8, 8, 164, 64)); });
  // The list holds only quads, so the run and path tables can stay empty; the view alone lets the
  // clip be judged.
  const ListTables seen{.view = card.view};
  // The scope's quad spans 8 to 172 across and 8 to 72 down, at least 8 pixels from each edge.
  // Dropping the clip puts all three quads at reference 0 with ranges that touch.
  EXPECT_EQ(plan(list, seen), (std::vector<PassStep>{{Kind::Quads, 0, 3, 0}}));
  EXPECT_EQ(inner_clip_flags(list, seen), (std::vector<std::uint8_t>{1}));
  // Without the view it was prepared with, the pass cannot tell.
  EXPECT_EQ(plan(list, {}), (std::vector<PassStep>{{Kind::Quads, 0, 1, 0},
                                                  {Kind::PushClip, 0, 1, 0},
                                                  {Kind::Quads, 1, 2, 1},
                                                  {Kind::PopClip, 0, 1, 1},
                                                  {Kind::Quads, 2, 3, 0}}));
}

TEST(DisplayListPass, AClipIsDrawnUnlessEverySampleOfItsScopeIsWellInsideIt) {
  const auto image = [](float x, float y, float w, float h, float turn = 0.0F) {
    return [=](DrawList& l) {
      scene_draw::ImageDraw i;
      // The two axes are followed by the origin, so the image turns about its own top left corner,
      // by radians. For the turned case, the bottom left corner lands near x = 8 - 64 × sin 0.5,
      // about -23, past the card's left edge at 0.
      i.transform = {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), x, y};
      i.size = {w, h};
      l.push_image(i);
    };
  };
  const auto quad = [](float x, float y, float w, float h) {
    return [=](DrawList& l) { l.push_quad(Card::box(x, y, w, h)); };
  };
  struct Case {
    const char* what;
    std::function<void(DrawList&)> inside;
    float zoom;
    bool left_out;
  };
  // The margin is measured in pixels, so zoom decides: 2.5 units are enough at zoom 1 but only
  // 0.625 pixels at a quarter, while 1 unit becomes 4 pixels at zoom 4. At the corner the arc's
  // centre is (8, 8) with radius 8: the point (1, 1) is about 9.9 away and outside, while (6, 6)
  // is about 2.8 away and well inside.
  const std::vector<Case> cases{
      {"a quad two and a half pixels inside the edge", quad(2.5F, 40, 175, 40), 1.0F, true},
      {"a quad one pixel inside the edge", quad(1, 40, 178, 40), 1.0F, false},
      {"a quad over the edge", quad(-1, 40, 20, 40), 1.0F, false},
      {"that quad seen at a quarter", quad(2.5F, 40, 175, 40), 0.25F, false},
      {"one unit inside, seen at four times", quad(1, 40, 178, 40), 4.0F, true},
      {"a quad inside the box across a rounded corner", quad(1, 1, 30, 30), 1.0F, false},
      {"a quad into the corner but inside its arc", quad(6, 6, 30, 30), 1.0F, true},
      {"an image inside", image(8, 8, 164, 64), 1.0F, true},
      {"an image turned out past the edge", image(8, 8, 164, 64, 0.5F), 1.0F, false},
      {"a path", [](DrawList& l) {
         // The path is left at its defaults, because its presence alone keeps the clip: the
         // planner has no bounds for paths.
         scene_draw::PathDraw p;
         l.paths.push_back(p);
         l.ops.push_back({DrawOp::Paths, 0, 1});
       }, 1.0F, false},
      {"an instance", [](DrawList& l) { l.ops.push_back({DrawOp::Instances, 0, 1}); }, 1.0F, false},
      {"a nested clip inside", [](DrawList& l) {
         const std::uint64_t inner = l.push_clip(Card::box(20, 20, 40, 40));
         l.push_quad(Card::box(30, 30, 10, 10));
         l.pop_clip(inner);
       }, 1.0F, true},
      {"a nested clip past the edge", [](DrawList& l) {
         // The quad itself is well inside the card. The clip is kept because of the nested shape,
         // which spans -20 to 20 and crosses the card's edge at 0, and that shape is drawn under
         // the card's stencil too.
         const std::uint64_t inner = l.push_clip(Card::box(-20, 20, 40, 40));
         l.push_quad(Card::box(30, 30, 10, 10));
         l.pop_clip(inner);
       }, 1.0F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Card card(c.zoom);
    const DrawList list = card.list(c.inside);
    const std::vector<std::array<std::uint32_t, 2>> no_runs;
    // The one path owns one record with three indices. Without them the path case would hold a
    // clip that draws nothing, and would not test the bounds at all.
    const std::vector<std::array<std::uint64_t, 2>> paths{{0, 1}};
    const std::vector<std::uint32_t> counts{3};
    const ListTables seen{no_runs, paths, counts, card.view, {}};
    ASSERT_FALSE(list.clips.empty());
    // The card pushes its clip before `inside` runs, so its id is 0 even when a nested clip
    // follows.
    EXPECT_EQ(inner_clip_flags(list, seen)[0] != 0, c.left_out);
  }
}

TEST(DisplayListPass, GlyphsHoldTheirClipByTheirGuardedTilesInTheViewsPixels) {
  // At zoom 2 about the card's middle, the card spans pixels 20 .. 380
  // across and 20 .. 280 down.
  const Card card(2.0F);
  const std::vector<std::array<std::uint32_t, 2>> runs{{0, 1}};
  const DrawList list = card.list([](DrawList& l) { l.ops.push_back({DrawOp::Texts, 0, 1}); });
  struct Case {
    const char* what;
    text::GlyphInstance glyph;
    bool left_out;
  };
  // The left edge is pixel 20, so a tile starting at 21 lies inside by one pixel, which its guard
  // uses up. A tile from 372, 12 wide, ends at 384, past the right edge at 380.
  const std::vector<Case> cases{
      {"well inside", glyph_at(60, 100, 12, 16), true},
      {"its tile inside, its guard over the edge", glyph_at(21, 100, 12, 16), false},
      {"past the right edge", glyph_at(372, 100, 12, 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<text::GlyphInstance> glyphs{c.glyph};
    const ListTables seen{runs, {}, {}, card.view, glyphs};
    EXPECT_EQ(inner_clip_flags(list, seen)[0] != 0, c.left_out);
  }
  // A run whose glyphs the renderer does not hold keeps the clip.
  EXPECT_EQ(inner_clip_flags(list, {runs, {}, {}, card.view, {}})[0], 0);
}

TEST(DisplayListPass, AStepJoinsTheLastOfItsKindWhenNoStepBetweenMayPaintWhereItDoes) {
  // At zoom 1 about (100, 50) the view's pixels are the scene's points.
  const camera::Camera2d view{{100, 50}, {200, 100}, 1.0F};
  const std::vector<std::array<std::uint32_t, 2>> runs{{0, 1}};
  // Its tile is 40 .. 50 across, drawn with a guard of a pixel.
  const std::vector<text::GlyphInstance> glyphs{glyph_at(40, 36, 10, 12)};
  const std::vector<std::array<std::uint64_t, 2>> paths{{0, 1}};
  const std::vector<std::uint32_t> counts{3};
  const ListTables seen{runs, paths, counts, view, glyphs};
  // A quad, one step of another kind, then a second quad at (x, 40).
  struct Case {
    const char* what;
    DrawOp between;
    Kind kind;
    float x;
    bool joins;
  };
  // The image spans 10 to 30 across. A quad at 31.5 does not touch it but is still kept in place,
  // since the bounds are widened before they are compared. The glyph's tile ends at 50 and its
  // guard at 51, and a quad at 52 is still too near. At 150 the quad is clear of everything.
  const std::vector<Case> cases{
      {"apart from an image", {DrawOp::Images, 0, 1}, Kind::Images, 150, true},
      {"over an image", {DrawOp::Images, 0, 1}, Kind::Images, 25, false},
      {"a pixel and a half past an image's edge", {DrawOp::Images, 0, 1}, Kind::Images, 31.5F, false},
      {"apart from a text run", {DrawOp::Texts, 0, 1}, Kind::Texts, 150, true},
      {"under a glyph's guard", {DrawOp::Texts, 0, 1}, Kind::Texts, 52, false},
      {"within three blur radii of a shadow", {DrawOp::Shadowed, 0, 1}, Kind::Shadow, 40, false},
      {"far from a shadow", {DrawOp::Shadowed, 0, 1}, Kind::Shadow, 150, true},
      {"after a path, which has no bounds here", {DrawOp::Paths, 0, 1}, Kind::PathRecords, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two quad ranges touch and share a reference, so the step between them is the only thing
    // that can keep them apart.
    DrawList list = list_of({{DrawOp::Quads, 0, 1}, c.between, {DrawOp::Quads, 1, 2}}, 0);
    list.quads = {Card::box(0, 0, 8, 8), Card::box(c.x, 40, 8, 8)};
    scene_draw::ImageDraw image;
    image.transform = base::Affine2::from_axes({1, 0}, {0, 1}, {10, 40});
    image.size = {20, 20};
    list.images = {image};
    scene_draw::ShadowDraw shadow;
    shadow.rect = {10, 40, 30, 60};
    shadow.shadows = {scene_draw::EffectRecord{scene_draw::EffectRecord::DropShadow, 1, 0, 2, 3, 0, {0, 0, 0, 1}}};
    list.shadows = {shadow};
    // Joining draws the second quad before the step that came ahead of it in the list. This gives
    // the same picture only when the two paint no common pixel.
    const std::vector<PassStep> joined{{Kind::Quads, 0, 2, 0}, {c.kind, 0, 1, 0}};
    const std::vector<PassStep> apart{{Kind::Quads, 0, 1, 0}, {c.kind, 0, 1, 0}, {Kind::Quads, 1, 2, 0}};
    EXPECT_EQ(plan(list, seen), c.joins ? joined : apart);
    // Without the view nothing can be bounded: every step keeps its place.
    EXPECT_EQ(plan(list, {runs, paths, counts, std::nullopt, glyphs}), apart);
  }

  // A clip kept in the stencil stays between what lies on either side of it.
  const Card card;
  // This quad reaches the card's edges and square corners, so the clip cannot be left out as it is
  // for content well inside.
  const DrawList clipped = card.list([](DrawList& l) { l.push_quad(Card::box(0, 0, 180, 130)); });
  EXPECT_EQ(plan(clipped, ListTables{.view = card.view}),
            (std::vector<PassStep>{{Kind::Quads, 0, 1, 0},
                                   {Kind::PushClip, 0, 1, 0},
                                   {Kind::Quads, 1, 2, 1},
                                   {Kind::PopClip, 0, 1, 1},
                                   {Kind::Quads, 2, 3, 0}}));
}

// A panel-like list seen at zoom 1 (scene units are pixels): a ground, an
// item at the top left, a clip holding a quad and a path, an item at the
// bottom right, a clip drawn from its mask and a path outside every clip.
TEST(DisplayListPass, AListDrawnWithinARectangleKeepsOnlyTheStepsThatReachIntoIt) {
  DrawList list;
  list.push_quad(Card::box(0, 0, 400, 300));
  list.push_quad(Card::box(10, 10, 20, 20));
  const std::uint64_t clip = list.push_clip(Card::box(50, 50, 100, 40));
  list.push_quad(Card::box(60, 55, 20, 20));
  list.paths.emplace_back();
  list.ops.push_back({DrawOp::Paths, 0, 1});
  list.pop_clip(clip);
  list.push_quad(Card::box(300, 200, 40, 40));
  const std::uint64_t masked = list.push_clip(Card::box(200, 10, 50, 50));
  // An entry under the clip's id is what marks it as drawn from a mask, even with default
  // contents. Its box then no longer decides whether its scope can be skipped.
  list.clip_masks[masked] = {};
  list.push_quad(Card::box(210, 20, 10, 10));
  list.pop_clip(masked);
  list.paths.emplace_back();
  list.ops.push_back({DrawOp::Paths, 1, 2});
  const std::vector<std::array<std::uint64_t, 2>> paths{{0, 1}, {1, 2}};
  const std::vector<std::uint32_t> counts{3, 3};
  // These tables have no view, so planning keeps both clips and the list's order. The view goes to
  // `steps_inside` separately.
  const ListTables tables{{}, paths, counts};
  const camera::Camera2d view{{200, 150}, {400, 300}, 1.0F};
  const std::vector<PassStep> all = plan(list, tables);
  // The cases name steps by their place here: 0 is the ground with the top left item, 1 to 4 the
  // clip and its scope, 5 the bottom right item, 6 to 8 the masked clip and its quad, 9 the last
  // path.
  ASSERT_EQ(all, (std::vector<PassStep>{{Kind::Quads, 0, 2, 0},
                                       {Kind::PushClip, 0, 1, 0},
                                       {Kind::Quads, 2, 3, 1},
                                       {Kind::PathRecords, 0, 1, 1},
                                       {Kind::PopClip, 0, 1, 1},
                                       {Kind::Quads, 3, 4, 0},
                                       {Kind::PushClip, 1, 2, 0},
                                       {Kind::Quads, 4, 5, 1},
                                       {Kind::PopClip, 1, 2, 1},
                                       {Kind::PathRecords, 1, 2, 0}}));
  struct Case {
    const char* what;
    ScissorRect within;
    std::vector<std::size_t> kept;  // indices into `all`
  };
  // Steps 0, 6, 8 and 9 are in every answer: the ground covers the view, a masked clip keeps its
  // push and pop, and a path has no bounds. The column at 20 misses the clip, 50 to 150 across, so
  // the path inside goes with it. The bottom right item ends at 340: pixel 341 still keeps it, by
  // the margin around its bounds, and 345 does not.
  const std::vector<Case> cases{
      {"a column through the top left item", {20, 0, 1, 300}, {0, 6, 8, 9}},
      {"inside the clip, beside its quad", {100, 60, 10, 10}, {0, 1, 3, 4, 6, 8, 9}},
      {"on the clip's quad", {70, 60, 4, 4}, {0, 1, 2, 3, 4, 6, 8, 9}},
      {"on the masked clip's quad", {212, 22, 2, 2}, {0, 6, 7, 8, 9}},
      {"the ground alone", {350, 10, 5, 5}, {0, 6, 8, 9}},
      {"a pixel beside the bottom right item", {341, 220, 1, 1}, {0, 5, 6, 8, 9}},
      {"well beside it", {345, 220, 1, 1}, {0, 6, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PassStep> want;
    for (const std::size_t i : c.kept) want.push_back(all[i]);
    EXPECT_EQ(steps_inside(all, list, tables, view, c.within), want);
  }
  // The view the items were placed with decides: seen 100 units further
  // left, the same column of pixels meets the clip.
  const camera::Camera2d moved{{100, 150}, {400, 300}, 1.0F};
  EXPECT_EQ(steps_inside(all, list, tables, view, {200, 0, 1, 300}).size(), 4U);
  // In this view pixel 200 shows scene x 100, which is inside the clip but beside its quad. Steps
  // 1, 3 and 4 join the four that stay: 7.
  EXPECT_EQ(steps_inside(all, list, tables, moved, {200, 0, 1, 300}).size(), 7U);
}

TEST(DisplayListPass, ClipsLeftOutStillCountTowardTheNestingBound) {
  // 256 nested clips, each holding the next well inside: the content of the
  // 256th is left out as it is when every clip is drawn, and nothing is
  // pushed.
  DrawList list;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 256; ++i) {
    // Each clip is inset by 3 units on all sides from the one around it, which at zoom 1 is more
    // than the margin an inner clip needs. The last starts at 765 and is 470 wide, so the quad at
    // 990 to 1010 is well inside all 256.
    scene_draw::QuadDraw shape = Card::box(float(i) * 3.0F, float(i) * 3.0F, 2000.0F - float(i) * 6.0F,
                                           2000.0F - float(i) * 6.0F);
    shape.radius = {1, 1, 1, 1};
    ids.push_back(list.push_clip(shape));
  }
  list.push_quad(Card::box(990, 990, 20, 20));
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) list.pop_clip(*id);
  list.push_quad(Card::box(0, 0, 10, 10));
  const ListTables seen{.view = camera::Camera2d{{1000, 1000}, {2000, 2000}, 1.0F}};
  testing::LogCapture log;
  const std::vector<PassStep> steps = plan(list, seen);
  EXPECT_EQ(log.count(kOverflow), 1);
  // Quad 0 is missing although no clip was pushed: its depth of 256 counts the clips that were
  // left out. Otherwise content could appear or vanish depending on whether a view is known.
  EXPECT_EQ(steps, (std::vector<PassStep>{{Kind::Quads, 1, 2, 0}}));
}

TEST(DisplayListPass, APopWithNoOpenClipDoesNothing) {
  // The stray pop must leave the depth at 0; lowering the unsigned reference would wrap it round.
  EXPECT_EQ(plan(list_of({{DrawOp::PopClip, 0, 0}, {DrawOp::Quads, 0, 1}})),
            (std::vector<PassStep>{{Kind::Quads, 0, 1, 0}}));
}

TEST(DisplayListPass, CompositesInstancesAndImagesDrawAtTheClipDepth) {
  // Composites and shadows name one record in `first` and leave the end 0, so their steps become
  // [first, first + 1). Only instances and images bring a range of their own.
  EXPECT_EQ(plan(list_of({{DrawOp::PushClip, 0, 0},
                          {DrawOp::Instances, 2, 4},
                          {DrawOp::LayerComposite, 1, 0},
                          {DrawOp::Shadowed, 0, 0},
                          {DrawOp::Images, 5, 7},
                          {DrawOp::PopClip, 0, 0}})),
            (std::vector<PassStep>{{Kind::PushClip, 0, 1, 0},
                                   {Kind::Instances, 2, 4, 1},
                                   {Kind::Crossfade, 1, 2, 1},
                                   {Kind::Shadow, 0, 1, 1},
                                   {Kind::Images, 5, 7, 1},
                                   {Kind::PopClip, 0, 1, 1}}));
}

// Records every step it is asked to draw.
struct StepLog : PassDrawer {
  std::vector<PassStep> drawn;
  // Issues no GPU commands, so whatever appears in the target comes from the pass's own load and
  // resolve.
  void draw_step(gpu::RenderPass&, const PassStep& step) override { drawn.push_back(step); }
};

class DisplayListPassGpu : public gpu::testing::GpuTest {};

TEST_F(DisplayListPassGpu, AnEmptyListClearsItsResolveTargetToTransparentBlack) {
  testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), 16, 16);
  gpu::CommandEncoder encoder = device().create_command_encoder("display list test");
  // Fills the resolve target with another colour first, so that zeros read back can only come from
  // the pass.
  clear_target(encoder, target.resolve_view, 0x0000FF);
  StepLog log;
  // The scissor covers only the top left 8 by 8 pixels. It limits draws but not the clear at the
  // start of the pass, so the whole target must still come out transparent.
  record_display_list_pass(encoder, target.colour_view, target.stencil_view, {}, log, ScissorRect{0, 0, 8, 8},
                           target.resolve_view);
  queue().submit({encoder.finish()});
  auto pixels = read_back_texture(device(), queue(), target.resolve);
  ASSERT_TRUE(pixels.has_value());
  // Pixel 0 lies inside the scissor and 15 outside it, so the four corners check both.
  for (std::uint32_t y : {0u, 15u}) {
    for (std::uint32_t x : {0u, 15u}) {
      const testing::Rgba p = testing::pixel_at(*pixels, 16, x, y);
      EXPECT_TRUE(testing::near(p, {0, 0, 0, 0})) << x << ", " << y << ": " << p.r << " " << p.a;
    }
  }
  // With no steps the drawer is not called, yet the pass still has to run for its clear and
  // resolve.
  EXPECT_TRUE(log.drawn.empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
