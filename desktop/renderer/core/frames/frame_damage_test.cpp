// Frame damage between two overlay stacks: what changed is bounded with its
// margin and nothing else is, unbounded changes damage everything, recorded
// lists damage their clip when their drawn state changed, and the merged
// rectangles never overlap. Which part of a frame target a frame resolves:
// what changed since the frame it last received, or all of it.

#include "renderer/core/frames/frame_damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "domain/geometry/path.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// The stacks, the cameras and the default history targets share this size, so a damage rectangle
// reaching x = 400 or y = 300 ends exactly at the window's edge.
constexpr std::uint32_t kWidth = 400;
constexpr std::uint32_t kHeight = 300;

// The viewport equals the target, so a scene point (x, y) lands on pixel (2x - 200, 2y - 150):
// (110, 125) becomes (20, 100). Lengths double, so one scene unit of movement is two pixels. The
// window shows scene x from 100 to 300 and y from 75 to 225.
camera::Camera2d camera() {
  camera::Camera2d c;
  c.center = {200, 150};
  c.viewport = {float(kWidth), float(kHeight)};
  c.zoom = 2.0F;
  return c;
}

// A baseline that meets every condition for an opaque cover: axes that neither turn nor stretch,
// alpha 1, and no stroke, radius or softness set. Tests spoil one property at a time, so changing
// a default here alters what the cover cases prove. `place` holds x, y, width and height in scene
// units.
scene_draw::QuadDraw quad(float x, float y, float w, float h) {
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, w, h};
  q.color = {1, 0, 0, 1};
  return q;
}

// The right and bottom edges are exclusive, as in a scissor: {300, 20, 40, 12} holds (339, 31) but
// not (340, 31). Many probes below sit on the last pixel inside or the first one outside, so a
// `<=` here would shift what they test.
bool covers(const std::vector<ScissorRect>& rects, std::uint32_t x, std::uint32_t y) {
  return std::ranges::any_of(rects, [&](const ScissorRect& r) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  });
}

// An empty list and no list are opposite answers: empty means that no pixel differs, while a
// missing value means that the change could not be bounded and the whole target counts as damaged.
// This accepts just the first.
bool none(const std::optional<std::vector<ScissorRect>>& d) { return d && d->empty(); }

// Takes both stacks first and then the optional data in before/after pairs, the reverse of how
// `overlay_damage` interleaves them. Leaving out the text rectangles says that no text's pixels
// are known, which is harmless for texts that did not change and makes the result unbounded for
// one that did.
std::optional<std::vector<ScissorRect>> damage(const selection::OverlayStack& a, const selection::OverlayStack& b,
                                               std::span<const RecordedListState> la = {},
                                               std::span<const RecordedListState> lb = {},
                                               std::span<const std::optional<ScissorRect>> ta = {},
                                               std::span<const std::optional<ScissorRect>> tb = {}) {
  return overlay_damage(a, la, ta, b, lb, tb, camera(), kWidth, kHeight);
}

TEST(OverlayDamage, OnlyWhatChangedIsDamagedWithItsMargin) {
  selection::OverlayStack before;
  // In pixels the three quads are 20 × 20 at (0, 50), 8 × 8 at (100, 90) and 10 × 10 at (160,
  // 170). They lie far enough apart that the margin round the middle one reaches neither of its
  // neighbours.
  before.layers[0].quads = {quad(100, 100, 10, 10), quad(150, 120, 4, 4), quad(180, 160, 5, 5)};
  EXPECT_TRUE(none(damage(before, before))) << "nothing changed";

  selection::OverlayStack after = before;
  after.layers[0].quads[1].place[0] += 5;  // the middle quad moved right
  const auto moved = damage(before, after);
  ASSERT_TRUE(moved.has_value());
  // Screen: x = (150 - 200) · 2 + 200 = 100, y = (120 - 150) · 2 + 150 = 90,
  // 8 × 8 pixels; moved by 10 pixels.
  for (const auto& [x, y] : {std::pair{98U, 88U}, std::pair{100U, 90U}, std::pair{117U, 97U}, std::pair{119U, 99U}}) {
    // The quad covers x 100 to 108 before and 110 to 118 after, y 90 to 98 in both. (98, 88) and
    // (119, 99) lie outside both places, so they are damaged only if the bounds carry their margin
    // for antialiasing.
    EXPECT_TRUE(covers(*moved, x, y)) << x << "," << y;
  }
  EXPECT_FALSE(covers(*moved, 50, 50)) << "the first quad did not change";
  EXPECT_FALSE(covers(*moved, 170, 175)) << "nor the last";
  // Both places with two pixels of margin fit in 22 × 12 = 264 pixels. The limit of 1600 leaves
  // the margin free to vary but catches damage that spreads towards the 120000 pixels of the
  // target.
  EXPECT_LT(area_of(*moved), 40U * 40U);

  selection::OverlayStack removed = before;
  removed.layers[5].paths.push_back(scene_draw::PathDraw::chrome(
      {}, domain::Path{.subpaths = {domain::Subpath::polyline(std::vector<base::Vec2>{{190, 140}, {210, 160}}, false)}}));
  // The path runs from pixel (180, 130) to (220, 170). The probe at (178, 128) is outside the
  // points themselves, so it fails if the bounds are taken from the path's geometry without its
  // stroke.
  removed.layers[5].paths.back().path.strokes = {domain::Stroke::solid({1, 1, 1, 1}, 4)};
  const auto added = damage(before, removed);
  ASSERT_TRUE(added.has_value());
  EXPECT_TRUE(covers(*added, 200, 150)) << "the path's middle";
  EXPECT_TRUE(covers(*added, 178, 128)) << "its stroke past the start";
  EXPECT_FALSE(covers(*added, 100, 100));

  selection::OverlayStack texts = before;
  texts.layers[2].texts.emplace_back();
  EXPECT_FALSE(damage(before, texts).has_value()) << "a text whose glyphs were not bounded";
  // One entry per text in stack order, already in target pixels, so the camera is not applied to
  // it. The last pixel it holds is (300 + 40 - 1, 20 + 12 - 1) = (339, 31).
  const std::vector<std::optional<ScissorRect>> glyphs{ScissorRect{300, 20, 40, 12}};
  const auto text_added = damage(before, texts, {}, {}, {}, glyphs);
  ASSERT_TRUE(text_added.has_value());
  EXPECT_TRUE(covers(*text_added, 339, 31)) << "inside its glyphs";
  EXPECT_FALSE(covers(*text_added, 299, 31));
  // No rectangles are passed here and the answer is still bounded: the pixels of a text are needed
  // only when that text differs between the stacks.
  EXPECT_TRUE(none(damage(texts, texts))) << "unchanged text is no damage";
  texts.layers[2].texts.back().layout = std::make_shared<const text::ShapeRequest>();
  // The two layouts are separate objects with equal contents, so texts must be compared by what
  // their layout holds. Comparing the pointers would damage each text whose layout was built
  // again, even when it draws the same.
  selection::OverlayStack remade = texts;
  remade.layers[2].texts.back().layout = std::make_shared<const text::ShapeRequest>();
  EXPECT_TRUE(none(damage(texts, remade))) << "an equal layout made again";

  selection::OverlayStack far = before;
  // The numbers stay finite as floats but are far beyond any integer pixel coordinate. Converting
  // such a float to an integer is undefined in C++, so the bounds have to be cut to the target
  // before they become a `ScissorRect`.
  far.layers[0].quads[0].place = {1e30F, 0, 1e30F, 1};
  EXPECT_TRUE(damage(before, far).has_value()) << "off screen is cut to the target";
  // A NaN fails every ordered comparison, so no clamp yields meaningful bounds for it. The answer
  // has to be the missing value, which damages the whole target, and not an empty or arbitrary
  // rectangle.
  far.layers[0].quads[0].place = {std::nanf(""), 0, 1, 1};
  EXPECT_FALSE(damage(before, far).has_value()) << "not finite";
}

// A row of ten quads, 10 × 10 pixels each 30 pixels apart on the screen
// (x = 20 + 30 k, y = 100).
std::vector<scene_draw::QuadDraw> quad_row() {
  // Twenty empty pixels separate neighbouring quads, so the margins of two damaged ones do not
  // meet and the quad between them is not swallowed when overlapping rectangles merge.
  std::vector<scene_draw::QuadDraw> row;
  for (int k = 0; k < 10; ++k) row.push_back(quad(110.0F + 15.0F * float(k), 125, 5, 5));
  return row;
}

// Each case changes items at several places in the sequence. Trimming the common start and end and
// damaging everything between would fail here: with the first and last quads moved, that middle
// would be the whole row. Unchanged items have to be matched between the two sequences in their
// order.
TEST(OverlayDamage, ItemsThatStayTheSameBetweenChangedOnesAreNoDamageWhileTheirOrderIsKept) {
  // The middle of the screen quad `k` of the row.
  const auto middle = [](int k) { return std::pair{25U + 30U * unsigned(k), 105U}; };
  struct Case {
    const char* what;
    // Edits the row of the new stack in place; the old stack keeps the untouched `quad_row()`. The
    // indices in `damaged` and `kept` refer to places in that original row, whatever index a quad
    // has after the edit.
    std::function<void(std::vector<scene_draw::QuadDraw>&)> change;
    std::vector<int> damaged;  // quads of the row the damage must cover
    std::vector<int> kept;     // and those it must not
  };
  const std::vector<Case> cases{
      {"the first and the last moved down",
       [](auto& row) {
         row.front().place[1] += 20;
         row.back().place[1] += 20;
       },
       {0, 9},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"one taken out and one put in further on",
       [](auto& row) {
         // After the removal, index 6 of the shortened row is the former quad 7, so the new quad
         // goes in between quads 6 and 7, at x 215 to 225. Quads 3 to 6 slide down one index:
         // comparing the stacks index by index would report them all as changed.
         row.erase(row.begin() + 2);
         row.insert(row.begin() + 6, quad(110.0F + 15.0F * 6.5F, 125, 5, 5));
       },
       {2},
       {0, 1, 3, 4, 5, 6, 7, 8, 9}},
      {"every second one recoloured",
       [](auto& row) {
         // Position and size stay the same here, so the colour alone has to make two quads differ.
         // Five separate changes must still leave the five quads between them out of the damage.
         for (std::size_t k = 0; k < row.size(); k += 2) row[k].color = {0, 1, 0, 1};
       },
       {0, 2, 4, 6, 8},
       {1, 3, 5, 7, 9}},
      {"two swapped",
       [](auto& row) { std::swap(row[3], row[4]); },
       {3},
       {0, 1, 2, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selection::OverlayStack before;
    before.layers[0].quads = quad_row();
    selection::OverlayStack after = before;
    c.change(after.layers[0].quads);
    const auto d = damage(before, after);
    ASSERT_TRUE(d.has_value());
    for (const int k : c.damaged) EXPECT_TRUE(covers(*d, middle(k).first, middle(k).second)) << "quad " << k;
    // For the swapped pair, quad 4 is in neither list. Keeping the order allows one of the two to
    // count as unchanged while the other is damaged, and the case settles on quad 3 as the damaged
    // one.
    for (const int k : c.kept) EXPECT_FALSE(covers(*d, middle(k).first, middle(k).second)) << "quad " << k;
  }

  // Two quads that overlap, drawn in the other order: where they overlap is
  // damaged, though both are drawn as they were.
  selection::OverlayStack crossing;
  // In pixels the first two cover x 100 to 120 and 110 to 130, both y 100 to 120, so they share x
  // 110 to 120. The third starts at x 180, clear of both.
  crossing.layers[0].quads = {quad(150, 125, 10, 10), quad(155, 125, 10, 10), quad(190, 125, 5, 5)};
  selection::OverlayStack swapped = crossing;
  // The later quad wins where the two overlap, so their order decides the pixels at (115, 105).
  // Treating the stack as an unordered set of items would find no change and leave a stale
  // overlap.
  std::swap(swapped.layers[0].quads[0], swapped.layers[0].quads[1]);
  const auto order = damage(crossing, swapped);
  ASSERT_TRUE(order.has_value());
  EXPECT_TRUE(covers(*order, 115, 105)) << "the overlap";
  EXPECT_FALSE(covers(*order, 185, 105)) << "the third quad";

  // Texts, by their glyphs: the first and the last moved, the middle one
  // stays.
  selection::OverlayStack texts;
  texts.layers[2].texts.resize(3);
  // The positions tell the three otherwise equal texts apart, so that each is matched with itself
  // in the other stack. Where the damage lies comes from the glyph rectangles below, not from
  // these values.
  for (std::size_t k = 0; k < 3; ++k) texts.layers[2].texts[k].position = {100.0F + 40.0F * float(k), 60};
  selection::OverlayStack moved_texts = texts;
  moved_texts.layers[2].texts.front().position.y += 30;
  moved_texts.layers[2].texts.back().position.y += 30;
  // Entry k belongs to text k of the stack. The first and the last rectangle differ between the
  // two lists, giving four damaged places, the old and the new of each; the middle entry is the
  // same in both and must add nothing.
  const std::vector<std::optional<ScissorRect>> glyphs_before{ScissorRect{0, 0, 60, 12}, ScissorRect{80, 0, 60, 12},
                                                              ScissorRect{160, 0, 60, 12}};
  const std::vector<std::optional<ScissorRect>> glyphs_after{ScissorRect{0, 60, 60, 12}, ScissorRect{80, 0, 60, 12},
                                                             ScissorRect{160, 60, 60, 12}};
  const auto text_damage = damage(texts, moved_texts, {}, {}, glyphs_before, glyphs_after);
  ASSERT_TRUE(text_damage.has_value());
  for (const auto& [x, y] : {std::pair{30U, 6U}, std::pair{30U, 66U}, std::pair{190U, 6U}, std::pair{190U, 66U}}) {
    EXPECT_TRUE(covers(*text_damage, x, y)) << x << "," << y;
  }
  EXPECT_FALSE(covers(*text_damage, 110, 6)) << "the middle text's glyphs";
}

TEST(OverlayDamage, RecordedListsDamageTheirOldAndNewClipWhenTheirDrawnStateChanged) {
  // Two lists with equal, empty contents but separate identities. Prepared lists are compared by
  // identity, so swapping one for the other counts as a change even though the contents match.
  const base::Shared<scene_draw::DrawList> list(scene_draw::DrawList{});
  const base::Shared<scene_draw::DrawList> other(scene_draw::DrawList{});
  // The panel is the left strip and the bar the bottom strip. The probes avoid the corner they
  // share, x 0 to 80 and y 280 to 300, where damage from one could be taken for damage from the
  // other.
  RecordedListState panel{list, 7, 3, camera(), ScissorRect{0, 0, 80, 300}};
  RecordedListState bar{list, 9, 3, camera(), ScissorRect{0, 280, 400, 20}};
  // With both stacks empty, the recorded lists are the sole source of damage in this test.
  const selection::OverlayStack stack;
  const std::vector<RecordedListState> before{panel, bar};
  EXPECT_TRUE(none(damage(stack, stack, before, before)));

  struct Case {
    const char* name;
    std::function<void(RecordedListState&)> change;
  };
  // Each case changes one field of `RecordedListState`, and every one must be enough by itself. A
  // field left out of `same_list_state` would show as its case giving no damage at (40, 150),
  // where the panel was drawn.
  const std::vector<Case> cases = {
      {"another prepared list", [&](RecordedListState& s) { s.processed = other; }},
      {"another digest", [](RecordedListState& s) { s.digest += 1; }},
      {"another layer", [](RecordedListState& s) { s.layer = 4; }},
      {"another camera", [](RecordedListState& s) { s.camera.center.y += 1; }},
      {"moved", [](RecordedListState& s) { s.scissor->x = 300; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecordedListState> after = before;
    c.change(after[0]);
    const auto d = damage(stack, stack, before, after);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(covers(*d, 40, 150));
    EXPECT_FALSE(covers(*d, 200, 290)) << "the unchanged bar";
    // Works in both directions: the moved panel now covers x 300 to 380, so (350, 150) has to be
    // damaged, and in the other four cases the same pixel has to stay untouched.
    EXPECT_EQ(covers(*d, 350, 150), after[0].scissor->x == 300) << "the new place";
  }
  // The lists need not be equally long. One that is missing from the new frame damages the clip it
  // had, since the pixels it left behind must be drawn over.
  const std::vector<RecordedListState> fewer{panel};
  const auto gone = damage(stack, stack, before, fewer);
  ASSERT_TRUE(gone.has_value());
  EXPECT_TRUE(covers(*gone, 200, 290)) << "a list no longer drawn";
  EXPECT_FALSE(covers(*gone, 40, 150));
}

TEST(OverlayDamage, WhereOverlaysDrawStaysInPiecesThatMergingWouldJoin) {
  // A panel, a top bar and a label over their corner: merged, they would
  // become the whole window; apart, the middle is drawn on by none.
  const base::Shared<scene_draw::DrawList> list(scene_draw::DrawList{});
  // The panel starts at y = 20, exactly where the bar ends, so the two share an edge but no pixel.
  // It takes the label, which overlaps both, to chain them together.
  const std::vector<RecordedListState> lists{{list, 1, 3, camera(), ScissorRect{0, 20, 80, 280}},
                                             {list, 2, 3, camera(), ScissorRect{0, 0, 400, 20}}};
  selection::OverlayStack stack;
  stack.layers[0].quads.push_back(quad(135, 82, 20, 5));  // pixels 70 .. 110 across, 14 .. 24 down
  // An empty old stack makes everything in the new one a change. Merging then goes in a chain:
  // label and panel become x 0 to about 110, which overlaps the bar, and the bounds of all three
  // reach from corner to corner, taking in the empty middle at (200, 150).
  const auto merged = overlay_damage(selection::OverlayStack{}, {}, {}, stack, lists, {}, camera(), kWidth, kHeight);
  ASSERT_TRUE(merged.has_value());
  EXPECT_TRUE(covers(*merged, 200, 150));
  const auto apart = overlay_pixels(stack, lists, {}, camera(), kWidth, kHeight);
  ASSERT_TRUE(apart.has_value());
  EXPECT_FALSE(covers(*apart, 200, 150));
  // One pixel from each source. (100, 22) is right of the panel and below the bar, so nothing but
  // the label's own rectangle can hold it.
  for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{40, 150}, {300, 10}, {100, 22}}) {
    EXPECT_TRUE(covers(*apart, x, y)) << x << ", " << y;
  }
  // Leaving the pieces unmerged does not change the rule for input that cannot be bounded: one NaN
  // makes the whole answer missing, including the lists whose clips are known.
  selection::OverlayStack unbounded = stack;
  unbounded.layers[0].quads[0].place[0] = std::nanf("");
  EXPECT_FALSE(overlay_pixels(unbounded, lists, {}, camera(), kWidth, kHeight).has_value());
}

// Rectangles that merely share an edge pass, because `intersect` gives none for them. This suits
// lists drawn once per rectangle, where a pixel covered twice would be blended twice.
bool none_overlap(const std::vector<ScissorRect>& rects) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      if (intersect(rects[i], rects[j])) return false;
    }
  }
  return true;
}

TEST(OverlayDamage, OnlyTheDamageOutsideTheFreshCanvasIsRestoredWhole) {
  // Two damage pieces; the canvas was drawn afresh in most of the first.
  const std::vector<ScissorRect> damage{{0, 0, 200, 300}, {220, 0, 180, 300}};
  // Leaves the top ten rows of the first piece and all of the second to be restored. The columns
  // from 200 to 220 belong to neither piece and must not appear in the result, even though they
  // are not fresh either.
  const std::vector<ScissorRect> fresh{{0, 10, 200, 290}};
  const std::vector<ScissorRect> restored = restored_damage(damage, fresh);
  struct Case {
    std::uint32_t x, y;
    bool restored;
    const char* what;
  };
  for (const Case& c : std::vector<Case>{{100, 5, true, "damage drawn before"},
                                         {300, 200, true, "the other piece"},
                                         {100, 200, false, "fresh"},
                                         {199, 299, false, "the fresh corner"},
                                         {210, 110, false, "outside the damage"}}) {
    EXPECT_EQ(covers(restored, c.x, c.y), c.restored) << c.what;
  }
  EXPECT_TRUE(none_overlap(restored));
  // Compares the lists whole, so with nothing to cut away the damage must come back with the same
  // rectangles in the same order.
  EXPECT_EQ(restored_damage(damage, {}), damage) << "nothing fresh restores all";
}

TEST(OverlayDamage, FreshPixelsUnderOutlinesAreTheirEdgesNotTheirBounds) {
  // Two outlines of four edges with a handle on each corner, as a selection
  // of many nodes draws them, two labels over each other, a label across
  // the edge of the fresh canvas, and a bar wholly outside it.
  std::vector<ScissorRect> overlays;
  for (const std::uint32_t x : {40U, 200U}) {
    const std::uint32_t y = 60;
    const std::uint32_t w = 120;
    const std::uint32_t h = 80;
    // Each edge is five pixels thick and overlaps its neighbours at the corners, and the 12 × 12
    // handles overlap the edges again. The input is therefore full of overlaps, which the result
    // has to resolve without filling the inside of the outline.
    overlays.push_back({x, y - 3, w, 5});
    overlays.push_back({x, y + h - 2, w, 5});
    overlays.push_back({x - 3, y - 3, 5, h + 5});
    overlays.push_back({x + w - 2, y - 3, 5, h + 5});
    for (const std::uint32_t cx : {x, x + w}) {
      for (const std::uint32_t cy : {y, y + h}) overlays.push_back({cx - 6, cy - 6, 12, 12});
    }
  }
  overlays.push_back({300, 200, 40, 20});
  // The two labels share 30 × 15 = 450 pixels, so they cover 800 + 800 - 450 = 1150 of the 1250
  // pixels in their bounds. That is dense enough for the bounds to stand in for both, which the
  // check on {300, 200, 50, 25} expects.
  overlays.push_back({310, 205, 40, 20});
  // This label reaches x = 430, past the fresh canvas at 400, and has to be cut there. The bar
  // after it starts at y = 290, below the fresh area's end at 280, and has to vanish altogether.
  overlays.push_back({370, 20, 60, 14});
  overlays.push_back({0, 290, 400, 10});
  const std::vector<ScissorRect> fresh{{0, 0, 400, 280}};
  const std::vector<ScissorRect> under = fresh_under_overlays(fresh, overlays);
  EXPECT_TRUE(none_overlap(under));
  // Checks both directions for every pixel: whatever is fresh and drawn on must be in the result,
  // and nothing outside the fresh canvas may be. Fresh pixels that no overlay touches are allowed,
  // because bounds may replace a dense group; the probes below limit how far that goes.
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      if (covers(fresh, x, y) && covers(overlays, x, y)) {
        ASSERT_TRUE(covers(under, x, y)) << x << ", " << y;
      }
      if (covers(under, x, y)) {
        ASSERT_TRUE(covers(fresh, x, y)) << x << ", " << y;
      }
    }
  }
  struct Case {
    std::uint32_t x, y;
    const char* what;
  };
  for (const Case& c : std::vector<Case>{{100, 100, "inside the first outline"},
                                         {260, 100, "inside the second"},
                                         {180, 100, "between them"},
                                         {390, 285, "under the bar, not fresh"}}) {
    EXPECT_FALSE(covers(under, c.x, c.y)) << c.what;
  }
  EXPECT_NE(std::ranges::find(under, ScissorRect{300, 200, 50, 25}), under.end())
      << "rectangles that cover most of their bounds go as those bounds";
  // Eight pieces for each outline (four edges and four handles), one for the joined labels and one
  // for the cut label. Splitting the handles round the edges instead would leave more fragments
  // and more passes to draw.
  EXPECT_LE(under.size(), 2U * 8U + 2U) << "a thin edge is cut short by the handles, not the handles by the edges";
  // Not knowing where the overlays draw, all of the fresh canvas.
  EXPECT_EQ(fresh_under_overlays(fresh, std::nullopt), fresh);
  // With nothing fresh there is nothing to take back, however much the overlays draw.
  EXPECT_TRUE(fresh_under_overlays({}, overlays).empty());
}

TEST(OverlayDamage, MergedRectanglesNeverOverlap) {
  // The first two merge to {0, 0, 15, 15}, which overlaps the strip at (14, 14), giving {0, 0, 34,
  // 16}. {40, 0, 5, 5} stays apart and the rectangle of zero width is dropped, so two remain.
  std::vector<ScissorRect> rects{{0, 0, 10, 10}, {5, 5, 10, 10}, {40, 0, 5, 5}, {14, 14, 20, 2}, {50, 50, 0, 4}};
  merge_overlapping(rects);
  ASSERT_EQ(rects.size(), 2U);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const ScissorRect& a = rects[i];
      const ScissorRect& b = rects[j];
      EXPECT_TRUE(a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height || b.y >= a.y + a.height);
    }
  }
  // The bounds run from x = 0 to 45 and down to y = 16. A height of 54 would mean that the empty
  // rectangle at (50, 50) had still been counted.
  const ScissorRect bounds = bounds_of(rects);
  EXPECT_EQ(bounds.x, 0U);
  EXPECT_EQ(bounds.width, 45U);
  EXPECT_EQ(bounds.height, 16U);
}

TEST(OverlayDamage, RectanglesThatTouchMergeUntilEveryTwoAreAPixelApart) {
  struct Case {
    const char* name;
    std::vector<ScissorRect> rects;
    std::vector<ScissorRect> want;
  };
  // Touching counts at an edge or a single corner, and a gap of one pixel ends it. In the chained
  // case, {0, 0, 10, 2} and {10, 0, 2, 20} give {0, 0, 12, 20}, whose lower edge now meets {5, 20,
  // 3, 3}; the result {0, 0, 12, 23} is still a pixel short of x = 13 and seven short of y = 30.
  const std::vector<Case> cases = {
      {"side by side", {{0, 0, 10, 10}, {10, 0, 5, 20}}, {{0, 0, 15, 20}}},
      {"one on top of the other", {{0, 0, 10, 10}, {2, 10, 4, 4}}, {{0, 0, 10, 14}}},
      {"corner to corner", {{0, 0, 10, 10}, {10, 10, 5, 5}}, {{0, 0, 15, 15}}},
      {"a pixel apart", {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 11, 3, 3}}, {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 11, 3, 3}}},
      {"a merge that comes to touch a third", {{0, 0, 10, 2}, {10, 0, 2, 20}, {5, 20, 3, 3}, {13, 30, 2, 2}},
       {{0, 0, 12, 23}, {13, 30, 2, 2}}},
      {"empty ones dropped", {{0, 0, 0, 10}, {5, 5, 2, 2}}, {{5, 5, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScissorRect> rects = c.rects;
    merge_touching(rects);
    ASSERT_EQ(rects.size(), c.want.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // The comparison goes index by index, so the order of the results is fixed along with their
      // sizes.
      EXPECT_EQ(rects[i].x, c.want[i].x);
      EXPECT_EQ(rects[i].y, c.want[i].y);
      EXPECT_EQ(rects[i].width, c.want[i].width);
      EXPECT_EQ(rects[i].height, c.want[i].height);
    }
  }
}

// Merging many rectangles (a selection outline round each of 48 cards, then
// a scatter of small ones over them): no two results meet, every rectangle
// lies inside one result, and each result is the bounds of the rectangles
// it holds. A rectangle grown by a merge is compared again with those it
// was compared with before.
TEST(OverlayDamage, MergingManyRectanglesLeavesNoTwoMeetingAndGrowsNoneBeyondWhatItHolds) {
  const auto overlapping = [](const ScissorRect& a, const ScissorRect& b) { return intersect(a, b).has_value(); };
  // The `<=` makes a shared edge or corner count as meeting, which is the stricter condition that
  // `merge_touching` has to remove. `overlapping` above needs at least one common pixel.
  const auto touching = [](const ScissorRect& a, const ScissorRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
  };
  const auto inside = [](const ScissorRect& outer, const ScissorRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  };
  std::vector<ScissorRect> outlines;
  for (std::uint32_t card = 0; card < 48; ++card) {
    // Twelve columns by four rows. With its handles a card spans 123 × 94 pixels, from (x - 6, y -
    // 6) to (x + 117, y + 88), so the steps of 130 and 100 leave gaps of 7 and 6 pixels. Each card
    // then merges into one rectangle and none touch, hence the 48 results under both rules.
    // Starting at 10 keeps the unsigned x - 6 from wrapping.
    const std::uint32_t x = 10 + (card % 12) * 130;
    const std::uint32_t y = 10 + (card / 12) * 100;
    for (const ScissorRect& r : std::vector<ScissorRect>{{x, y - 3, 112, 5},      {x, y + 80, 112, 5},
                                                         {x - 3, y - 3, 5, 88},    {x + 110, y - 3, 5, 88},
                                                         {x - 6, y - 6, 11, 11},   {x + 106, y - 6, 11, 11},
                                                         {x - 6, y + 77, 11, 11},  {x + 106, y + 77, 11, 11}}) {
      outlines.push_back(r);
    }
  }
  std::vector<ScissorRect> scattered = outlines;
  // A fixed seed gives the same scatter on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the shift drops the low bits, which repeat quickly in a
  // generator of this kind. The result is below `below`, not equal to it.
  std::uint32_t seed = 7;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1664525U + 1013904223U;
    return (seed >> 8) % below;
  };
  // The calls inside the braces run from left to right, which the language guarantees for a braced
  // list but not for function arguments. Sizes start at 1, so none of these rectangles is empty
  // and dropped by the merge.
  for (int i = 0; i < 300; ++i) scattered.push_back({next(1600), next(400), 1 + next(24), 1 + next(24)});
  struct Case {
    const char* name;
    std::vector<ScissorRect> rects;
    std::function<void(std::vector<ScissorRect>&)> merge;
    std::function<bool(const ScissorRect&, const ScissorRect&)> meet;
    // Absent for the scatter, whose number of results is not worked out in advance; those cases
    // are judged by the rules below alone.
    std::optional<std::size_t> count;
  };
  // In the last case the third rectangle misses the first, as it spans only y 0 to 1. It overlaps
  // the second and grows to {1, 0, 5, 3}, which does meet the first at (1, 2). A single pass that
  // does not go back to earlier rectangles would leave two results where one, {0, 0, 6, 4}, is
  // right.
  const std::vector<Case> cases = {
      {"outlines, overlapping", outlines, merge_overlapping, overlapping, 48},
      {"outlines, touching", outlines, merge_touching, touching, 48},
      {"outlines and a scatter, overlapping", scattered, merge_overlapping, overlapping, std::nullopt},
      {"outlines and a scatter, touching", scattered, merge_touching, touching, std::nullopt},
      {"one grown by a merge comes to meet one kept before it",
       {{0, 2, 2, 2}, {4, 0, 2, 3}, {1, 0, 4, 1}}, merge_overlapping, overlapping, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScissorRect> merged = c.rects;
    c.merge(merged);
    if (c.count) {
      EXPECT_EQ(merged.size(), *c.count);
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
      for (std::size_t j = i + 1; j < merged.size(); ++j) EXPECT_FALSE(c.meet(merged[i], merged[j])) << i << ", " << j;
    }
    std::vector<std::vector<ScissorRect>> held(merged.size());
    for (const ScissorRect& r : c.rects) {
      // Results do not overlap and no input here is empty, so at most one result can contain a
      // given input and the first match is the right one.
      const auto in = std::ranges::find_if(merged, [&](const ScissorRect& m) { return inside(m, r); });
      ASSERT_NE(in, merged.end()) << r.x << ", " << r.y;
      held[std::size_t(in - merged.begin())].push_back(r);
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
      // Rebuilds each result from the inputs found inside it. An oversized result fails this, and
      // so does one that holds no input, whose bounds come out as all zero.
      const ScissorRect b = bounds_of(held[i]);
      EXPECT_TRUE(b.x == merged[i].x && b.y == merged[i].y && b.width == merged[i].width &&
                  b.height == merged[i].height)
          << "result " << i << " is larger than what it holds";
    }
  }
}

TEST(OverlayDamage, ARectangleIsCoveredOnlyWhenNoPixelOfItIsLeft) {
  const ScissorRect r{10, 10, 20, 10};
  struct Case {
    const char* name;
    std::vector<ScissorRect> covers;
    bool covered;
  };
  // The rectangle spans x 10 to 30 and y 10 to 20. With the hole, row 14 is covered from 10 to 15
  // and from 16 to 30, leaving the single pixel (15, 14). The covers beside it meet its edges at x
  // = 10 and x = 30 without holding any of its pixels.
  const std::vector<Case> cases = {
      {"nothing", {}, false},
      {"itself", {r}, true},
      {"a larger one", {{0, 0, 100, 100}}, true},
      {"two halves", {{10, 10, 10, 10}, {20, 10, 10, 10}}, true},
      {"overlapping pieces", {{0, 0, 25, 15}, {15, 5, 40, 40}, {5, 12, 10, 10}}, true},
      {"one pixel short on the right", {{10, 10, 19, 10}}, false},
      {"a hole in the middle", {{10, 10, 20, 4}, {10, 15, 20, 5}, {10, 14, 5, 1}, {16, 14, 14, 1}}, false},
      {"covers beside it", {{0, 0, 10, 40}, {30, 0, 10, 40}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(covered(r, c.covers), c.covered) << c.name;
  }
  EXPECT_TRUE(covered({5, 5, 0, 3}, {})) << "an empty rectangle has nothing to cover";
}

// A list whose first item is `first`, drawn with the camera of a band at
// window scale 1 (scene units are target pixels).
RecordedListState opening_with(const scene_draw::QuadDraw& first, std::optional<ScissorRect> scissor,
                               bool clipped = false) {
  scene_draw::DrawList list;
  // The second quad shows that later items do not matter: a 10 × 10 opaque quad must neither
  // shrink the cover nor take the place of a first quad that was refused.
  list.quads = {first, quad(5, 5, 10, 10)};
  // The clip opens before the quads, so the first item of the list is no longer a quad, and no
  // cover may be claimed although the quad itself is opaque.
  if (clipped) list.ops.push_back({scene_draw::DrawOp::PushClip, 0, 0});
  list.ops.push_back({scene_draw::DrawOp::Quads, 0, 2});
  if (clipped) list.ops.push_back({scene_draw::DrawOp::PopClip, 0, 0});
  // Centre and viewport match the window at zoom 1, so pixel and scene coordinates coincide. Each
  // call wraps a new list, so two results with equal arguments still differ by identity, which the
  // test of covered damage relies on.
  return {base::Shared<scene_draw::DrawList>(std::move(list)), 0, 3, {{200, 150}, {400, 300}, 1.0F}, scissor};
}

TEST(OpaqueCover, OnlyASolidOpaqueUnturnedFirstQuadCoversAndOnlyItsWholePixels) {
  // Starts from the panel's opaque quad and changes one property, so a refused cover can be put
  // down to that property.
  const auto with = [](std::function<void(scene_draw::QuadDraw&)> change) {
    scene_draw::QuadDraw q = quad(0, 0, 80, 300);
    change(q);
    return q;
  };
  const ScissorRect panel{0, 0, 80, 300};
  struct Case {
    const char* name;
    RecordedListState list;
    std::optional<ScissorRect> cover;
  };
  // Rounding goes inward: 10.5 to 60.5 becomes 11 to 60, 49 pixels. One corner of radius 4 takes
  // all four sides in, leaving 80 - 8 = 72 by 292, and a softness of 5 takes in 5 a side. The
  // stretched quad is 150 × 2 = 300 high and is taken in by one pixel a side. An opaque claim that
  // reached too far would hide canvas that still shows, so doubtful pixels are left out.
  const std::vector<Case> cases = {
      {"an opaque panel", opening_with(quad(0, 0, 80, 300), panel), panel},
      {"reaching past its scissor", opening_with(quad(-10, -10, 200, 400), panel), panel},
      {"on half pixels", opening_with(quad(10.5F, 20.5F, 50, 50), panel), ScissorRect{11, 21, 49, 49}},
      {"rounded corners", opening_with(with([](auto& q) { q.radius = {4, 0, 0, 0}; }), panel),
       ScissorRect{4, 4, 72, 292}},
      // Drawn 5 wide about a line 2.5 in, the edge is whole 5 in.
      {"a soft edge", opening_with(with([](auto& q) { q.softness = 5; }), panel), ScissorRect{5, 5, 70, 290}},
      {"stretched", opening_with(with([](auto& q) { q.axes = {1, 0, 0, 2}; q.place[3] = 150; }), panel),
       ScissorRect{1, 1, 78, 298}},
      {"translucent", opening_with(with([](auto& q) { q.color[3] = 0.5F; }), panel), std::nullopt},
      {"stroked", opening_with(with([](auto& q) { q.stroke_width = 1; }), panel), std::nullopt},
      {"turned", opening_with(with([](auto& q) { q.axes = {0.8F, 0.6F, -0.6F, 0.8F}; }), panel), std::nullopt},
      {"a gradient", opening_with(with([](auto& q) { q.paint = {1, 0}; }), panel), std::nullopt},
      {"not drawn", opening_with(quad(0, 0, 80, 300), std::nullopt), std::nullopt},
      {"opening with a clip", opening_with(quad(0, 0, 80, 300), panel, true), std::nullopt},
      {"beside its scissor", opening_with(quad(100, 0, 80, 300), panel), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ScissorRect> got = opaque_cover(*c.list.processed, c.list.camera, c.list.scissor);
    ASSERT_EQ(got.has_value(), c.cover.has_value());
    // Both sides agree here that there is no cover, so no fields are left to compare.
    if (!got) continue;
    EXPECT_EQ(got->x, c.cover->x);
    EXPECT_EQ(got->y, c.cover->y);
    EXPECT_EQ(got->width, c.cover->width);
    EXPECT_EQ(got->height, c.cover->height);
  }
  // At zoom 2 the panel's scene rectangle covers twice the pixels.
  RecordedListState zoomed = opening_with(quad(0, 0, 40, 150), ScissorRect{0, 0, 400, 300});
  // With the centre at (100, 75) and zoom 2, a scene point (x, y) lands on pixel (2x, 2y). The 40
  // × 150 quad thus fills 80 × 300 pixels from the corner, all inside the scissor.
  zoomed.camera = {{100, 75}, {400, 300}, 2.0F};
  const std::optional<ScissorRect> got = opaque_cover(*zoomed.processed, zoomed.camera, zoomed.scissor);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->width, 80U);
  EXPECT_EQ(got->height, 300U);
}

// Every quad of a canvas list outside the clips that paints its pixels
// opaquely covers them, wherever it comes in the list; what a clip holds,
// however deep, and what is not opaque cover nothing. Each cover is cut to
// the rectangle asked about.
TEST(OpaqueCover, TheQuadsOfAListOutsideItsClipsCoverTheirWholePixelsWithinTheRectangle) {
  scene_draw::QuadDraw translucent = quad(300, 10, 50, 50);
  translucent.color[3] = 0.5F;
  scene_draw::DrawList list;
  list.quads = {quad(10, 10, 40, 40),   quad(60.5F, 10, 40, 40), quad(120, 10, 40, 40), quad(180, 10, 40, 40),
                quad(240, 10, 40, 40), translucent,              quad(10, 100, 500, 40)};
  // The quad ranges are half open: {Quads, 0, 2} draws quads 0 and 1. Quad 4 comes after the inner
  // clip closes but while the outer one is open, so the clips must be counted by depth; a flag
  // cleared by the first `PopClip` would wrongly accept it. Quads 5 and 6 are outside again.
  list.ops = {{scene_draw::DrawOp::Quads, 0, 2},    {scene_draw::DrawOp::PushClip, 0, 0},
              {scene_draw::DrawOp::Quads, 2, 3},    {scene_draw::DrawOp::PushClip, 1, 0},
              {scene_draw::DrawOp::Quads, 3, 4},    {scene_draw::DrawOp::PopClip, 1, 0},
              {scene_draw::DrawOp::Quads, 4, 5},    {scene_draw::DrawOp::PopClip, 0, 0},
              {scene_draw::DrawOp::Shadowed, 0, 0}, {scene_draw::DrawOp::Quads, 5, 7}};
  const camera::Camera2d camera{{200, 150}, {400, 300}, 1.0F};
  const std::vector<ScissorRect> got = opaque_quads(list, camera, ScissorRect{0, 0, 400, 300});
  // Quad 0 fits whole pixels, quad 1 shrinks from 60.5 to 100.5 down to 61 to 100, and quad 6 is
  // cut at x = 400, leaving 390 of its 500. Quad 5 is outside the clips too, but its alpha of 0.5
  // rules it out.
  const std::vector<ScissorRect> expected = {{10, 10, 40, 40}, {61, 10, 39, 40}, {10, 100, 390, 40}};
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].x, expected[i].x);
    EXPECT_EQ(got[i].y, expected[i].y);
    EXPECT_EQ(got[i].width, expected[i].width);
    EXPECT_EQ(got[i].height, expected[i].height);
  }
  // The region spans y 50 to 90. The upper quads end at 50 and the lowest begins at 100, so merely
  // meeting the edge of `within` must not produce an empty rectangle.
  EXPECT_TRUE(opaque_quads(list, camera, ScissorRect{100, 50, 50, 40}).empty()) << "between the quads";
}

TEST(OverlayDamage, WhatLiesOutsideCoversIsLeftInPiecesThatDoNotOverlap) {
  const ScissorRect window{0, 0, 400, 300};
  const std::vector<ScissorRect> panels{{0, 0, 400, 20}, {0, 20, 80, 280}, {320, 20, 80, 280}};
  const std::vector<ScissorRect> left = uncovered(window, panels);
  // The three panels leave one solid block, x 80 to 320 and y 20 to 300, and it has to come back
  // as one piece.
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0].x, 80U);
  EXPECT_EQ(left[0].y, 20U);
  EXPECT_EQ(left[0].width, 240U);
  EXPECT_EQ(left[0].height, 280U);
  const std::vector<ScissorRect> ring = uncovered(window, std::vector<ScissorRect>{{10, 10, 380, 280}});
  // The ring has 120000 - 106400 = 13600 pixels. Since `area_of` counts overlaps twice, the
  // matching area and the pairwise check that follows together show that no pixel is held twice.
  EXPECT_EQ(area_of(ring), 400U * 300U - 380U * 280U);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    for (std::size_t j = i + 1; j < ring.size(); ++j) EXPECT_FALSE(intersect(ring[i], ring[j]).has_value());
  }
  EXPECT_TRUE(uncovered(window, std::vector<ScissorRect>{window}).empty());
  // Covers clear of the rectangle, before and between those that cut it,
  // leave it as those alone do.
  const std::vector<ScissorRect> scattered =
      uncovered({100, 100, 100, 100}, std::vector<ScissorRect>{
                                          {0, 0, 50, 50}, {100, 100, 50, 100}, {300, 300, 10, 10}, {150, 100, 50, 50}});
  // The cover of the left half and the one of the upper right quarter leave the lower right
  // quarter. The two that lie clear of the rectangle must not split that remainder.
  ASSERT_EQ(scattered.size(), 1U);
  EXPECT_EQ(scattered[0], (ScissorRect{150, 150, 50, 50}));
}

// Against a bitmap of the pixels: many covers, crossing, nested, touching,
// stacked in columns and clear of the rectangle, leave exactly the pixels
// none of them holds, in rectangles that do not overlap; a column of equal
// gaps down a band of covers stays one rectangle.
TEST(OverlayDamage, WhatManyCoversLeaveIsExactlyThePixelsNoneHolds) {
  // Set away from the origin and well inside the 80 × 70 bitmap, so a piece that spills a little
  // past any side lands on a pixel that is checked and expected to be zero.
  const ScissorRect rect{5, 4, 60, 50};
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1664525U + 1013904223U;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<ScissorRect> covers;
    // Grows from 1 cover to 118, going from a nearly whole rectangle to a heavily cut one.
    const int count = 1 + round * 3;
    for (int i = 0; i < count; ++i) {
      // Thin strips and small boxes, some reaching past the rectangle.
      const bool strip = next(2) == 0;
      covers.push_back({next(75), next(65), strip ? 1 + next(40) : 1 + next(12), strip ? 1 + next(3) : 1 + next(12)});
    }
    const std::vector<ScissorRect> left = uncovered(rect, covers);
    // Counts how many pieces hold each pixel and does not just mark it, so overlapping pieces show
    // up as a 2 where 1 is expected.
    std::vector<int> hits(std::size_t{80} * 70, 0);
    for (const ScissorRect& r : left) {
      for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
        for (std::uint32_t x = r.x; x < r.x + r.width; ++x) hits[y * 80 + x] += 1;
      }
    }
    for (std::uint32_t y = 0; y < 70; ++y) {
      for (std::uint32_t x = 0; x < 80; ++x) {
        const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        const bool held = std::ranges::any_of(covers, [&](const ScissorRect& c) {
          return x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        });
        ASSERT_EQ(hits[y * 80 + x], inside && !held ? 1 : 0) << x << ", " << y;
      }
    }
    // `covered` and `uncovered` answer the same question in two ways, so they must agree on every
    // random layout.
    EXPECT_EQ(covered(rect, covers), left.empty());
  }
  // Covers of two columns, each cut into pieces at other heights.
  const std::vector<ScissorRect> columns{{0, 10, 30, 4}, {50, 10, 30, 2}, {0, 14, 30, 6}, {50, 12, 30, 8}};
  // The covers change at y = 12 on the right and at y = 14 on the left, which cuts the area into
  // three bands. The gap from x 30 to 50 is the same in each of them, so the bands have to be
  // joined again into one rectangle.
  const std::vector<ScissorRect> between = uncovered({0, 10, 80, 10}, columns);
  ASSERT_EQ(between.size(), 1U);
  EXPECT_EQ(between[0], (ScissorRect{30, 10, 20, 10}));
}

// An image moved by whole pixels holds no picture exactly where the source
// of a pixel lies outside the image or in a hole it had; the rectangles
// saying so do not overlap.
TEST(OverlayDamage, AShiftLeavesWithoutAPictureWhatCameFromOutsideOrFromAHole) {
  constexpr std::uint32_t kW = 40;
  constexpr std::uint32_t kH = 30;
  struct Case {
    const char* name;
    std::int32_t dx;
    std::int32_t dy;
    std::vector<ScissorRect> hidden;
  };
  // The hole {10, 10, 6, 4} moved by (2, 3) has to appear at {12, 13, 6, 4}. Moved 8 to the left,
  // the first 12 columns keep only 4 and the hole at x 36 goes to 28, next to the columns from 32
  // on that the shift uncovers. A shift of 45 exceeds the width of 40 and leaves no picture at
  // all.
  const std::vector<Case> cases = {
      {"right", 5, 0, {}},
      {"up and to the left", -3, -4, {}},
      {"a hole moves with the image", 2, 3, {{10, 10, 6, 4}}},
      {"a hole moved partly out of the image", -8, 0, {{0, 0, 12, 30}, {36, 5, 4, 4}}},
      {"no move keeps the holes", 0, 0, {{4, 4, 3, 3}}},
      {"beyond the image", 45, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ScissorRect> left = left_by_shift(kW, kH, c.dx, c.dy, c.hidden);
    for (std::size_t i = 0; i < left.size(); ++i) {
      for (std::size_t j = i + 1; j < left.size(); ++j) EXPECT_FALSE(intersect(left[i], left[j]).has_value());
    }
    std::size_t wrong = 0;
    for (std::int32_t y = 0; y < std::int32_t(kH); ++y) {
      for (std::int32_t x = 0; x < std::int32_t(kW); ++x) {
        // Works backwards from each destination pixel to where its content came from. The
        // arithmetic is signed because a source left of or above the image is negative, which an
        // unsigned value would turn into a huge coordinate.
        const std::int32_t sx = x - c.dx;
        const std::int32_t sy = y - c.dy;
        bool expected = sx < 0 || sy < 0 || sx >= std::int32_t(kW) || sy >= std::int32_t(kH);
        for (const ScissorRect& h : c.hidden) {
          expected = expected || (sx >= std::int32_t(h.x) && sx < std::int32_t(h.x + h.width) &&
                                  sy >= std::int32_t(h.y) && sy < std::int32_t(h.y + h.height));
        }
        // Counts the mismatches so that a wrong shift reports one failure per case, not one for
        // each of its 1200 pixels.
        if (covers(left, std::uint32_t(x), std::uint32_t(y)) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0U);
  }
}

// Around unchanged opaque lists the canvas was drawn again: the damage is
// that canvas and, over the covers, what the layers above draw in either
// frame (each with its camera) and the lists that changed; what lies under
// the covers is not damaged.
TEST(OverlayDamage, OverCoversOnlyWhatIsDrawnAfterThemOrChangedIsDamaged) {
  const ScissorRect canvas{80, 0, 320, 300};
  RecordedListState panel = opening_with(quad(0, 0, 80, 300), ScissorRect{0, 0, 80, 300});
  // Built by a second call, so it equals `panel` in everything but the identity of its list.
  const RecordedListState other = opening_with(quad(0, 0, 80, 300), ScissorRect{0, 0, 80, 300});
  camera::Camera2d before_camera = camera();
  camera::Camera2d now_camera = camera();
  // At zoom 2 this moves the overlay items 20 pixels to the left between the frames. The panel
  // carries its own camera in its recorded state, so it stays where it was and still counts as
  // unchanged.
  now_camera.center.x += 10;  // 20 pixels
  selection::OverlayStack before;
  before.layers[0].quads = {quad(110, 100, 10, 10)};  // under the panel: x 20 to 40, y 50 to 70
  before.layers[3].quads = {quad(110, 130, 10, 10)};  // drawn before the panel's list: y 110 to 130
  before.layers[4].quads = {quad(115, 200, 5, 5)};    // over it: x 30 to 40 before, 10 to 20 now
  // The items are the same in both frames, so all overlay movement comes from the two cameras.
  // Comparing the stacks without regard to the cameras would find no difference and miss the moved
  // quad of layer 4.
  const selection::OverlayStack now = before;
  const std::vector<RecordedListState> lists{panel};
  // The cover layer is 3, where the panel's list lies. Layers above it are damaged in both their
  // old and new places, while layer 3's own quads are drawn before the list and hidden by it, just
  // as layer 0's are.
  const auto d = covered_damage(std::span(&canvas, 1), 3, before, lists, {}, before_camera, now, lists, {},
                                now_camera, kWidth, kHeight);
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(covers(*d, 200, 150)) << "the canvas";
  EXPECT_TRUE(covers(*d, 35, 255)) << "the layer above, where it was";
  EXPECT_TRUE(covers(*d, 15, 255)) << "the layer above, where it is";
  EXPECT_FALSE(covers(*d, 30, 60)) << "a layer under the panel";
  EXPECT_FALSE(covers(*d, 30, 120)) << "the panel's own layer's items, drawn before it";
  EXPECT_FALSE(covers(*d, 40, 150)) << "the unchanged panel";
  // The new list would paint the same picture, but its identity differs, so its scissor must count
  // as damage in full.
  const std::vector<RecordedListState> changed{other};
  const auto c = covered_damage(std::span(&canvas, 1), 3, before, lists, {}, before_camera, now, changed, {},
                                now_camera, kWidth, kHeight);
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(covers(*c, 40, 150)) << "a panel that changed";
  selection::OverlayStack texted = now;
  // Layer 5 is above the cover, so this text shows, and no glyph rectangles are passed for it. One
  // such text is enough to make the whole result missing, even with the canvas damage known.
  texted.layers[5].texts.resize(1);
  EXPECT_FALSE(covered_damage(std::span(&canvas, 1), 3, before, lists, {}, before_camera, texted, lists, {},
                              now_camera, kWidth, kHeight)
                   .has_value())
      << "a text above whose pixels are not known";
}

class TargetHistoryTest : public gpu::testing::GpuTest {
 protected:
  static gpu::Texture target(std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    gpu::TextureDescriptor d;
    d.label = "history target";
    d.size = {width, height, 1};
    // `render_attachment` is needed because the test later clears one of these targets in a render
    // pass to stand for a foreign write.
    d.format = gpu::TextureFormat::rgba8unorm_srgb;
    d.usage = gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src;
    auto made = device().create_texture(d);
    // An `EXPECT` is used because gtest's fatal assertions return without a value and do not
    // compile in a function that returns a texture. On failure the caller gets an empty texture.
    EXPECT_TRUE(made.has_value());
    return made ? std::move(*made) : gpu::Texture{};
  }
};

using Rects = std::optional<std::vector<ScissorRect>>;

// Keeps "all" apart from an empty list, which prints as "{ }". Comparing these strings also checks
// the order of the rectangles and makes a failure readable.
std::string shown(const Rects& rects) {
  if (!rects) return "all";
  std::string out = "{";
  for (const ScissorRect& r : *rects) {
    out += " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  }
  return out + " }";
}

// Three targets taking turns as a swapchain's images do, a frame that
// cannot say what it changed, a target written by someone else, one left
// behind too long, one of another size and one dropped and made anew.
TEST_F(TargetHistoryTest, ATargetTakesWhatChangedSinceTheFrameItLastReceived) {
  TargetHistory history;
  const gpu::Texture a = target();
  const gpu::Texture b = target();
  gpu::Texture c = target();
  const ScissorRect r1{0, 0, 10, 10};
  const ScissorRect r2{100, 0, 10, 10};
  const ScissorRect r3{5, 5, 10, 10};  // overlaps r1
  const ScissorRect r4{200, 200, 4, 4};
  // One whole frame: ask what to resolve, then record that the target holds it. `resolved` has to
  // come second, since it refers to the frame that `begin_frame` last started; without it the
  // target would go on counting as left at its earlier frame.
  const auto frame = [&](Rects change, const gpu::Texture& to, std::uint32_t width = kWidth) {
    Rects out = history.begin_frame(std::move(change), to, width, kHeight);
    history.resolved(to);
    return shown(out);
  };
  const auto rects = [](std::vector<ScissorRect> r) { return Rects(std::move(r)); };
  EXPECT_EQ(frame(rects({r1}), a), "all") << "a target never seen";
  EXPECT_EQ(frame(rects({r2}), a), shown(rects({r2})));
  EXPECT_EQ(frame(rects({r3}), b), "all");
  EXPECT_EQ(frame(rects({r1}), c), "all");
  // `a` last received the second frame, so it is owed the changes of the third, fourth and fifth:
  // r3, r1 and this frame's own r4. r1 and r3 overlap and go as their bounds, {0, 0, 15, 15}.
  EXPECT_EQ(frame(rects({r4}), a), shown(rects({{0, 0, 15, 15}, r4}))) << "a missed r3 and r1, which merge";
  EXPECT_EQ(frame(rects({}), b), shown(rects({r1, r4}))) << "b missed r1 and r4";
  EXPECT_EQ(frame(rects({}), c), shown(rects({r4})));
  EXPECT_EQ(frame(rects({}), a), shown(rects({}))) << "nothing changed since a's frame";
  EXPECT_EQ(frame(std::nullopt, b), "all") << "a frame that cannot say what it changed";
  // A frame of unknown change stays in the history and spoils the sum for each target left behind
  // it. `c` knows of r1 now, but not of what happened two frames after its own.
  EXPECT_EQ(frame(rects({r1}), c), "all") << "c missed that frame";
  // `b` received the unknown frame itself, resolved in full, so it owes nothing to it and needs
  // just the two changes since.
  EXPECT_EQ(frame(rects({r2}), b), shown(rects({r1, r2})));

  // Written by another submission since its frame: all of it.
  gpu::CommandEncoder encoder = device().create_command_encoder("elsewhere");
  // Writes to `b` without telling the history. The texture's content version is the one sign of
  // it, and the next frame has to notice that and resolve everything, not just r3.
  clear_target(encoder, *b.create_view(), 0x102030);
  queue().submit({encoder.finish()});
  wait_idle();
  EXPECT_EQ(frame(rects({r3}), b), "all");
  EXPECT_EQ(frame(rects({}), b), shown(rects({}))) << "its own frames do not count as writes by others";

  // Left behind for more frames than are remembered.
  for (int i = 0; i < 10; ++i) frame(rects({}), a);
  EXPECT_EQ(frame(rects({}), b), "all");

  // Samples of another size.
  EXPECT_EQ(frame(rects({}), a, kWidth / 2), "all");
  EXPECT_EQ(frame(rects({}), a), "all") << "the size changed back";

  // A texture made after the one it replaces was dropped is another target.
  frame(rects({}), c);
  // The history holds its targets weakly, so it does not keep the old texture alive. The new one
  // has the same size and format but has received no frame, and must not inherit the entry of the
  // one it replaces.
  c = target();
  EXPECT_EQ(frame(rects({}), c), "all");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
