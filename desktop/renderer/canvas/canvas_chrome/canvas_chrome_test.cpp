/*
 * Checks the canvas chrome by exact values: toast timing and wording, placement and hit regions of
 * the bottom controls, the agent pointer's motion, frame labels and how toasts are drawn. Tests
 * pass in instants counted from a zero start instead of reading a clock, so an expiry can be
 * checked to the millisecond. Overlay tests pass a text measure with a fixed width per byte, which
 * turns expected positions into plain arithmetic that depends on no font. With zoom and scale at
 * 1, scene positions in an overlay equal device pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer::canvas_chrome {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

// One notice at most waits behind a refusal, and it is the latest: "second" takes the place of
// "first", which is never displayed.
TEST(Toast, ARefusalHoldsLaterNoticesUntilItExpires) {
  Toast toast;
  const Toast::Instant t0{};
  // The first flag marks a refusal and the third argument drops the prefix, so "second" later
  // reads bare while "b" reads "Agent did: b".
  toast.show(true, "no", false, t0);
  toast.show(false, "first", false, t0 + 1s);
  toast.show(false, "second", true, t0 + 2s);
  EXPECT_EQ(toast.display_text(), "Refused: no");
  // The end instant itself counts as expired: 4999 ms is too early, 5 s exactly is enough.
  EXPECT_FALSE(toast.expire(t0 + 4999ms));
  EXPECT_TRUE(toast.expire(t0 + 5s));
  EXPECT_EQ(toast.display_text(), "second");
  // A held notice gets its full time from when it appears: it arrived at 2 s, is displayed at 5 s
  // and ends at 5 + 5 = 10 s, not at 7 s.
  EXPECT_EQ(toast.expires_at(), t0 + 10s);
  EXPECT_FALSE(toast.held_text().has_value());
  EXPECT_TRUE(toast.expire(t0 + 10s));
  EXPECT_FALSE(toast.text().has_value());

  // With no refusal up, a new notice replaces the current one at once and brings its own time: 3 +
  // 5 = 8 s.
  toast.show(false, "a", false, t0);
  toast.show(false, "b", false, t0 + 3s);
  EXPECT_EQ(toast.display_text(), "Agent did: b");
  EXPECT_EQ(toast.expires_at(), t0 + 8s);
  // A refusal never waits: it replaces a running notice, and a second refusal replaces the first
  // even at the same instant.
  toast.show(true, "x", false, t0 + 4s);
  toast.show(true, "y", false, t0 + 4s);
  EXPECT_EQ(toast.display_text(), "Refused: y");
}

TEST(Toast, AWarningLastsBehindTimedToastsUntilCleared) {
  Toast toast;
  const Toast::Instant t0{};
  // The result tells whether the warning changed, so repeating the same text gives false and the
  // different text further down gives true.
  EXPECT_TRUE(toast.warn("Unsaved work at risk: disk full"));
  EXPECT_FALSE(toast.warn("Unsaved work at risk: disk full"));
  EXPECT_TRUE(toast.shows_warning());
  EXPECT_EQ(toast.display_text(), "Unsaved work at risk: disk full");
  // A warning carries no end time, so even an hour later there is nothing to expire.
  EXPECT_FALSE(toast.expire(t0 + 1h));
  EXPECT_EQ(toast.display_text(), "Unsaved work at risk: disk full");

  // A timed toast is drawn over it for its 5 seconds, then the warning again.
  toast.show(true, "no", false, t0);
  EXPECT_FALSE(toast.shows_warning());
  EXPECT_EQ(toast.display_text(), "Refused: no");
  // Expiring reports the end of the timed toast, although the warning behind it leaves a text on
  // display.
  EXPECT_TRUE(toast.expire(t0 + 5s));
  EXPECT_TRUE(toast.shows_warning());
  EXPECT_TRUE(toast.warn("Unsaved work at risk: Permission denied"));
  EXPECT_EQ(toast.display_text(), "Unsaved work at risk: Permission denied");

  // Clearing also reports a change, so the second call, with nothing left to clear, gives false.
  EXPECT_TRUE(toast.clear_warning());
  EXPECT_FALSE(toast.clear_warning());
  EXPECT_FALSE(toast.display_text().has_value());
}

TEST(Toast, ValidateCountsCharactersAndRefusesControlAndDirectionMarks) {
  std::string long_text;
  // Each "é" takes two bytes in UTF-8, so the text has 512 bytes but 256 characters. It passes and
  // a 257th character fails, which pins the limit to characters.
  for (int i = 0; i < 256; ++i) long_text += "é";
  EXPECT_TRUE(Toast::validate(long_text));
  EXPECT_FALSE(Toast::validate(long_text + "é"));
  EXPECT_FALSE(Toast::validate(""));
  // U+200F is a right-to-left mark and U+2066 below opens a left-to-right isolate; both are
  // invisible but change the order in which text is displayed.
  EXPECT_FALSE(Toast::validate("left\u200Fright"));
  EXPECT_FALSE(Toast::validate("two\nlines"));
  EXPECT_FALSE(Toast::validate("\u2066isolate"));
  // A lone lead byte of a two-byte sequence is malformed UTF-8.
  EXPECT_FALSE(Toast::validate("\xC3"));
  EXPECT_TRUE(Toast::validate("Imported logo.png"));

  Toast toast;
  // An imported name is tidied rather than refused: the tab is dropped and the rest cut to 200
  // characters, here "ab" and 198 of the 300 n's.
  std::string name = "a\tb";
  for (int i = 0; i < 300; ++i) name += "n";
  toast.imported(name, 3, {});
  const std::string shown = *toast.display_text();
  EXPECT_EQ(shown, "Imported ab" + std::string(198, 'n') + ": 3 notes");
}

TEST(CanvasControls, StripPlacementFollowsTheSpaceBetweenThePanels) {
  struct Case {
    float between;
    float left_offset;  // points from the left panel
    float width;
    float above_bottom;
  };
  // The cases take the three branches of prompt_strip. At 900 the centred strip starts at (900 -
  // 560) / 2 = 170. At 800 centring gives 120, under 136, so it centres in the 648 points right of
  // the zoom control: 136 + 44 = 180. At 500 only 348 points remain there, so it moves up and
  // becomes 500 - 32 = 468 wide.
  for (const Case& c : {Case{900, 170, 560, 72}, Case{800, 180, 560, 72}, Case{500, 16, 468, 126}}) {
    SCOPED_TRACE(c.between);
    // Window sizes are device pixels but panel widths are points, so at scale 2 the first case is
    // (200 + 900 + 100) * 2 = 2400 wide, and the checks below divide by 2.
    const ChromeLayout layout{(200 + c.between + 100) * 2, 1600, 2, 200, 100};
    const auto strip = prompt_strip(layout);
    ASSERT_TRUE(strip.has_value());
    EXPECT_FLOAT_EQ(strip->x / 2 - 200, c.left_offset);
    EXPECT_FLOAT_EQ(strip->w / 2, c.width);
    EXPECT_FLOAT_EQ((1600 - strip->y) / 2, c.above_bottom);
  }
  // 600 - 120 leaves 480 points, 4 short of the strip's minimum, while the zoom control needs only
  // 16 + 108 = 124. The point tested by covers lies above that control's top at 734.
  const ChromeLayout narrow{600, 800, 1, 0, 120};
  EXPECT_FALSE(prompt_strip(narrow).has_value());
  EXPECT_TRUE(zoom_control(narrow).has_value());
  EXPECT_FALSE(covers({300, 700}, narrow));
}

TEST(CanvasControls, HitRegions) {
  const ChromeLayout layout{1200, 800, 1, 0, 0};
  // At scale 1 without panels the zoom control starts at x 16, y 800 - 66 = 734, and the strip
  // below at x 320, y 728.
  const ChromeRect zoom = *zoom_control(layout);
  const float mid = zoom.y + 10;
  EXPECT_EQ(hit({zoom.x + 5, mid}, layout), ChromeHit::ZoomOut);
  // The button ends at 30 and the percentage starts at 32, so 31 falls in the gap.
  EXPECT_EQ(hit({zoom.x + 31, mid}, layout), ChromeHit::Nothing);
  EXPECT_EQ(hit({zoom.x + 40, mid}, layout), ChromeHit::ZoomPercentage);
  EXPECT_EQ(hit({zoom.x + 100, mid}, layout), ChromeHit::ZoomIn);
  const ChromeRect strip = *prompt_strip(layout);
  EXPECT_EQ(hit({strip.x + 20, strip.y + 20}, layout), ChromeHit::Assist);
  // The send button spans from 56 to 16 points before the strip's right edge: 30 lands on it, 5
  // lies past it on the bare strip.
  EXPECT_EQ(hit({strip.x + strip.w - 30, strip.y + 20}, layout), ChromeHit::Nothing);
  EXPECT_EQ(hit({strip.x + strip.w - 5, strip.y + 20}, layout), ChromeHit::Strip);
  // The chip is 40 + 30 = 70 wide and starts at 880 - 64 - 70 = 746. Plain hit knows no label
  // width, so the same point is just the strip to it.
  const ChromeRect chip = model_chip(strip, 1, 40);
  EXPECT_EQ(hit_model({chip.x + 1, chip.y + 1}, layout, 40), ChromeHit::ModelChip);
  EXPECT_EQ(hit({chip.x + 1, chip.y + 1}, layout), ChromeHit::Strip);
  // Rectangles include their left and top edges, so the corner itself is covered.
  EXPECT_TRUE(covers({strip.x, strip.y}, layout));
}

TEST(CanvasControls, ZoomPercentageRoundsHalvesAway) {
  // 0.125 is exact in binary, so this is a true half: 12.5 becomes 13, where rounding to even
  // would give 12.
  EXPECT_EQ(zoom_percentage(0.125F, 1), "13%");
  EXPECT_EQ(zoom_percentage(2, 2), "100%");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::canvas_chrome

#include "renderer/canvas/canvas_chrome/agent_pointer.hpp"

namespace florn::renderer::canvas_chrome {
namespace FLORN_UNIT {

TEST(AgentPointer, TimesAndPositionsAcrossTheMotion) {
  // Travel time has a floor of 0.09 s for no distance and a ceiling of 0.42 s; a distance of 900
  // already reaches the ceiling.
  EXPECT_DOUBLE_EQ(pointer_travel_time(0).count(), 0.09);
  EXPECT_DOUBLE_EQ(pointer_travel_time(10000).count(), 0.42);
  EXPECT_NEAR(pointer_travel_time(900).count(), 0.42, 1e-9);

  const Toast::Instant t0{};
  const PointerMotion click = PointerMotion::start({PointerAction::Click{{100, 0}}}, {0, 0}, t0);
  EXPECT_NEAR(pointer_motion_length(click).count(), click.travel.count() + 0.25, 1e-9);
  // Samples the motion every 7 ms. The pointer may run up to 1.4 past the target at x 100 and
  // stray 0.7 sideways, and a click does not report a press at any sample.
  for (int ms = 0; ms < 600; ms += 7) {
    const PointerPlace p = pointer_at(click, t0 + std::chrono::milliseconds(ms));
    EXPECT_FALSE(p.pressed);
    EXPECT_LE(p.position.x, 101.4F);
    EXPECT_LE(std::abs(p.position.y), 0.7F + 1e-4F);
  }
  // Long after the end the position must equal the target exactly, with no remainder of the
  // overshoot.
  EXPECT_EQ(pointer_at(click, t0 + std::chrono::seconds(2)).position, (base::Vec2{100, 0}));

  // A drag that starts and ends under the pointer has zero drag time but still presses: down at
  // 100 ms, just after the 90 ms of travel, and up again by 150 ms.
  const PointerMotion still = PointerMotion::start({PointerAction::Drag{{5, 5}, {5, 5}}}, {5, 5}, t0);
  EXPECT_EQ(still.drag.count(), 0.0);
  EXPECT_NEAR(pointer_motion_length(still).count(), 0.09 + 0.11 + 0.25, 1e-9);
  EXPECT_TRUE(pointer_at(still, t0 + std::chrono::milliseconds(100)).pressed);
  EXPECT_FALSE(pointer_at(still, t0 + std::chrono::milliseconds(150)).pressed);

  // The node id is newly made, so the checks are that equal input gives an equal point and that it
  // stays in a range: 4 to 12 right of the centre (50, 25) and 2 to 6 above it.
  const domain::NodeId node = domain::NodeId::fresh();
  const base::Vec2 spot = pointer_click_point({0, 0}, {100, 50}, {}, node);
  EXPECT_EQ(spot, pointer_click_point({0, 0}, {100, 50}, {}, node));
  EXPECT_GE(spot.x, 54.0F);
  EXPECT_LE(spot.x, 62.0F);
  EXPECT_GE(spot.y, 19.0F);
  EXPECT_LE(spot.y, 23.0F);

  AgentPresence presence;
  // Fills the queue and sets a motion first, so that the checks after the reset prove both were
  // dropped.
  presence.queue.push_back({PointerAction::Click{{1, 1}}});
  presence.motion = click;
  reset_presence(presence, "");
  EXPECT_FALSE(presence.caption.has_value());
  EXPECT_TRUE(presence.queue.empty());
  EXPECT_EQ(presence.motion.kind, PointerMotion::Kind::Idle);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::canvas_chrome

#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::canvas_chrome {
namespace FLORN_UNIT {

TEST(FrameLabels, SingleLineBlanksControlsAndCapsAt256) {
  // U+2028 is a line separator, so it becomes a space just like the newline.
  EXPECT_EQ(single_line("a\nb\u2028c"), "a b c");
  EXPECT_EQ(single_line(std::string(256, 'x')), std::string(256, 'x'));
  // The ellipsis counts towards the limit: 255 + 1 = 256 characters. A text of exactly 256 stays
  // whole.
  EXPECT_EQ(single_line(std::string(300, 'x')), std::string(255, 'x') + "\u2026");
}

TEST(FrameLabels, LabelsOfTopLevelFramesNeverOverlap) {
  scene_draw::testing::SceneFixture fixture;
  const auto named = [](std::string name, float x, float y) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(50, 50), x, y);
    node.name = std::move(name);
    return node;
  };
  fixture.add(named("Left", 0, 0));
  fixture.add(named("Overlapping", 20, 0));
  fixture.add(named("Right", 300, 0));
  fixture.add(named("   ", 600, 0));
  fixture.add(named("Far", 90000, 0));
  fixture.add(scene_draw::testing::group());
  const auto labels = frame_labels(fixture.scene);
  // The five frames give labels and the group gives none. Overlap, blank names and distance are
  // not considered yet; label_overlay sorts those out.
  ASSERT_EQ(labels.size(), 5U);
  EXPECT_EQ(labels[1].anchor, (base::Vec2{20, 0}));
  ChromePalette palette{};
  palette[6] = {0.5F, 0.5F, 0.5F, 1};
  // Centred on (500, 300) with a 1000 by 600 viewport, this view puts the scene origin at the top
  // left of the screen.
  const camera::Camera2d view{{500, 300}, {1000, 600}, 1.0F};
  const auto fixed = [](std::string_view text, std::string_view, float size) {
    return static_cast<float>(text.size()) * size * 0.5F;
  };
  const selection::Overlay overlay = label_overlay(labels, view, 1, palette, fixed);
  // "Left" is 4 * 6 = 24 wide and reaches past x 20, so "Overlapping" is dropped. The blank name
  // draws nothing and "Far" lies outside the viewport, which leaves "Left" and "Right".
  ASSERT_EQ(overlay.texts.size(), 2U);
  EXPECT_EQ(overlay.texts[0].position, (base::Vec2{0, 0}));
  EXPECT_EQ(overlay.texts[1].position, (base::Vec2{300, 0}));
  EXPECT_EQ(overlay.texts[0].span_colors[0], palette[6]);
  // The one check here that uses the real text measure; it asks only for a positive width, so it
  // does not depend on font details.
  EXPECT_GT(measure_text("Label", "Inter", 12), 0.0F);
}

TEST(FrameLabels, DenseLabelsPlaceLeftmostFirstAcrossTheWholeViewport) {
  // Labels on a jittered grid over and around the viewport, of four widths:
  // every label shown meets no other shown one, and every label left out
  // meets one shown before it (further left, or as far left and earlier).
  const std::array<std::string, 4> names{"A", "Bb", "Ccccc", "Dddddddddd"};
  std::vector<FrameLabel> labels;
  std::uint32_t seed = 7;
  const auto next = [&] {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // shift drops the low bits, which repeat quickly in such a generator.
    seed = seed * 1664525U + 1013904223U;
    return static_cast<float>((seed >> 8) % 32U) / 4.0F;  // quarters keep every sum exact
  };
  for (int row = 0; row < 70; ++row) {
    for (int column = 0; column < 60; ++column) {
      // Braced initialisers are evaluated left to right, so x takes its jitter before y with every
      // compiler and the grid stays the same.
      labels.push_back({names[static_cast<std::size_t>(row * 7 + column) % names.size()],
                        {-80.0F + 18.0F * static_cast<float>(column) + next(),
                         -30.0F + 9.5F * static_cast<float>(row) + next() * 0.75F}});
    }
  }
  const camera::Camera2d view{{500, 300}, {1000, 600}, 1.0F};
  const auto fixed = [](std::string_view text, std::string_view, float size) {
    return static_cast<float>(text.size()) * size * 0.5F;
  };
  const selection::Overlay overlay = label_overlay(labels, view, 1, ChromePalette{}, fixed);
  // Repeats the space a label takes at size 12: 6 pixels a byte and 15 high. It must match what
  // label_overlay reserves, or the checks below compare the wrong boxes.
  const auto rect_of = [&](base::Vec2 at, std::string_view text) {
    return scene_draw::Rect{at.x, at.y, at.x + static_cast<float>(text.size()) * 6.0F, at.y + 15.0F};
  };
  // Touching edges count as meeting, so shown labels must have a real gap between them.
  const auto meet = [](const scene_draw::Rect& a, const scene_draw::Rect& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
  };
  std::vector<scene_draw::Rect> shown;
  for (const scene_draw::TextDraw& text : overlay.texts) {
    shown.push_back(rect_of(view.scene_to_screen(text.position), text.layout->runs.at(0).text));
  }
  // Guards against a hollow pass: with few labels shown, the pair check below would prove little.
  ASSERT_GT(shown.size(), 100U);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) ASSERT_FALSE(meet(shown[i], shown[j])) << i << " " << j;
  }
  const scene_draw::Rect viewport{0, 0, 1000, 600};
  std::size_t left_out = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const scene_draw::Rect r = rect_of(labels[i].anchor, labels[i].name);
    // Labels wholly outside the viewport are left out for that reason alone and need no blocker.
    if (r.min_x > 1000 || r.min_y > 600 || r.max_y < 0 || !meet(r, viewport)) continue;
    // Exact comparison works because the coordinates carry no rounding. A label with the same box
    // as a shown one counts as shown.
    if (std::ranges::find(shown, r) != shown.end()) continue;
    ++left_out;
    const bool beaten = std::ranges::any_of(shown, [&](const scene_draw::Rect& s) {
      if (!meet(s, r)) return false;
      // A blocker must come first in the placement order: further left, or at the same x with an
      // earlier index, which the loop looks up by its box.
      if (s.min_x != r.min_x) return s.min_x < r.min_x;
      for (std::size_t k = 0; k < i; ++k) {
        if (rect_of(labels[k].anchor, labels[k].name) == s) return true;
      }
      return false;
    });
    EXPECT_TRUE(beaten) << "label " << i << " left out with nothing shown before it in its way";
  }
  // Makes sure the blocker check ran on many labels and not on a handful.
  EXPECT_GT(left_out, 100U);
}

TEST(FrameLabels, CachedOverlayFollowsEachEditOfALargeScene) {
  scene_draw::testing::SceneFixture fixture;
  std::vector<domain::NodeId> ids;
  // 35 columns by 20 rows, 40 apart, reach x 1360 and y 760, so part of the grid lies outside the
  // viewport.
  for (int i = 0; i < 700; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(30, 30), float(i % 35) * 40.0F,
                                                float(i / 35) * 40.0F);
    node.name = i % 2 == 0 ? "Even" : "Odd";
    ids.push_back(fixture.add(std::move(node)));
  }
  const camera::Camera2d view{{500, 300}, {1000, 600}, 1.0F};
  const ChromeLayout layout{1000, 600, 1.0F, 0, 0};
  const ChromePalette palette{};
  const auto fixed = [](std::string_view text, std::string_view, float size) {
    return static_cast<float>(text.size()) * size * 0.5F;
  };
  struct Edit {
    const char* name;
    std::function<void(domain::Scene&)> apply;
  };
  const auto change = [&](std::size_t i, std::function<void(domain::Node&)> edit) {
    // Takes a copy of the edit, since the parameter is gone when the lambda runs. The lambda
    // returns nothing because a fatal gtest assertion may only stand in a void function.
    return [i, edit, &ids](domain::Scene& scene) { ASSERT_TRUE(scene.edit_node(ids[i], edit)); };
  };
  const std::vector<Edit> edits{
      {"a frame moves", change(40, [](domain::Node& n) { n.transform.translation.x += 13; })},
      {"a frame is renamed", change(41, [](domain::Node& n) { n.name = "Renamed"; })},
      {"a frame is hidden", change(0, [](domain::Node& n) { n.visible = false; })},
      {"a hidden frame shows again", change(0, [](domain::Node& n) { n.visible = true; })},
      {"a frame turns into a group", change(2, [](domain::Node& n) { n.data = domain::NodeData{domain::Group{}}; })},
      {"a frame gets a child",
       [&](domain::Scene& scene) {
         // The child is not a top-level frame, so the scene changes while the labels should not.
         ASSERT_TRUE(scene.insert(ids[5], scene_draw::testing::frame(4, 4), 0));
       }},
      {"two frames move",
       [&](domain::Scene& scene) {
         ASSERT_TRUE(scene.edit_node(ids[70], [](domain::Node& n) { n.transform.translation.y -= 21; }));
         ASSERT_TRUE(scene.edit_node(ids[71], [](domain::Node& n) { n.transform.translation.y += 3; }));
       }},
  };
  (void)cached_label_overlay(fixture.scene, view, layout, palette, fixed);
  // The call above fills the cache, so even the first edit meets an older result. Edits add up, as
  // the scene is not restored in between. A rename can affect a neighbour too: "Renamed" is 42
  // wide from x 240 and pushes out the label at 280.
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    edit.apply(fixture.scene);
    const auto cached = cached_label_overlay(fixture.scene, view, layout, palette, fixed);
    // The uncached path is the reference: it collects and places the labels from scratch after
    // each edit.
    const selection::Overlay fresh = label_overlay(frame_labels(fixture.scene), view, 1.0F, palette, fixed);
    const auto shown = [](const selection::Overlay& overlay) {
      std::vector<std::pair<std::string, base::Vec2>> out;
      for (const scene_draw::TextDraw& text : overlay.texts) out.emplace_back(text.layout->runs.at(0).text, text.position);
      return out;
    };
    EXPECT_EQ(shown(*cached), shown(fresh));
  }
}

// 7 device pixels a byte.
float toast_bytes_wide(std::string_view text, std::string_view, float) {
  // Ignores the font size, so widths follow from the byte count alone; an ellipsis counts as 3
  // bytes.
  return 7.0F * static_cast<float>(text.size());
}

TEST(ToastOverlay, SitsAboveTheStripOnADarkPanel) {
  const ChromeLayout layout{1200, 800, 1.0F, 0, 0};
  const camera::Camera2d view{{600, 400}, {1200, 800}, 1.0F};  // scene units are pixels
  const ChromePalette palette{};
  Toast toast;
  // With nothing to display the overlay is empty, without even a panel.
  EXPECT_TRUE(toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide).empty());
  toast.show(false, "hello", false, Toast::Instant{});

  // The strip's top is 72 above the bottom; the toast 12 above that, 32 high.
  const auto drawn = toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide);
  ASSERT_EQ(drawn.texts.size(), 1U);
  EXPECT_EQ(drawn.texts[0].layout->runs.at(0).text, "Agent did: hello");
  EXPECT_EQ(drawn.texts[0].position, (base::Vec2{436.5F + 34, 684 + 8.5F}));
  // The palette passed in is all zeros, so this colour and the dark one below come from the toast
  // and not from the palette.
  EXPECT_EQ(drawn.texts[0].span_colors.front(), (std::array<float, 4>{0.9559735F, 0.9559735F, 0.9559735F, 1}));
  EXPECT_EQ(drawn.paths.size(), 1U) << "the check icon";
  ASSERT_GE(drawn.quads.size(), 2U);
  const std::array<float, 4> dark{0.00856812F, 0.00856812F, 0.00856812F, 1};
  EXPECT_EQ(drawn.quads.back().color, dark);
  // The border is the quad just before the fill. Its place is x, y, width and height: 600 - 327 /
  // 2 = 436.5 across and 800 - 72 - 12 - 32 = 684 down.
  const auto& border = drawn.quads[drawn.quads.size() - 2];
  EXPECT_EQ(border.color, dark);
  EXPECT_EQ(border.place, (std::array<float, 4>{436.5F, 684, 327, 32}));

  // A raised strip grows 36 points upwards, and the toast moves up by the same amount.
  const auto raised = toast.overlay_with_context(view, layout, true, palette, toast_bytes_wide);
  EXPECT_EQ(raised.texts[0].position.y, 684 - 36 + 8.5F);

  // A long text ends in an ellipsis within the 281 points it may use.
  toast.show(true, std::string(300, 'x'), false, Toast::Instant{});
  const auto cut = toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide);
  const std::string& shown = cut.texts[0].layout->runs.at(0).text;
  // 9 bytes of prefix, 28 x's and 3 bytes of ellipsis make 40 * 7 = 280; one more x would make
  // 287, over 281.
  EXPECT_EQ(shown, "Refused: " + std::string(28, 'x') + "\u2026");
  EXPECT_LE(toast_bytes_wide(shown, "", 12), 281.0F);
}

TEST(ToastOverlay, AWarningIsDrawnWithTheWarningIcon) {
  const ChromeLayout layout{1200, 800, 1.0F, 0, 0};
  const camera::Camera2d view{{600, 400}, {1200, 800}, 1.0F};
  const ChromePalette palette{};
  Toast toast;
  toast.show(false, "done", true, Toast::Instant{});
  const auto checked = toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide);
  toast.warn("Unsaved work at risk: disk full");
  // The timed toast keeps its check icon while it lasts.
  EXPECT_EQ(toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide).paths, checked.paths);
  // Passing exactly the duration is enough to end the timed toast and bring out the warning.
  toast.expire(Toast::Instant{} + Toast::duration);
  const auto warned = toast.overlay_with_context(view, layout, false, palette, toast_bytes_wide);
  ASSERT_EQ(warned.texts.size(), 1U);
  EXPECT_EQ(warned.texts[0].layout->runs.at(0).text, "Unsaved work at risk: disk full");
  ASSERT_EQ(warned.paths.size(), 1U);
  ASSERT_EQ(checked.paths.size(), 1U);
  EXPECT_NE(warned.paths[0].path, checked.paths[0].path) << "the warning icon, not the check";
  // An empty path would also differ from the check icon, so this makes sure the warning icon has a
  // shape.
  EXPECT_FALSE(warned.paths[0].path.subpaths.empty());
}

TEST(ToastOverlay, NoRoomMeansNoToast) {
  Toast toast;
  toast.show(false, "hello", true, Toast::Instant{});
  // The first case leaves 1200 - 600 - 510 = 90 points between the panels. In the second the
  // strip's top is at 150 - 72 = 78, which would put the toast at 78 - 12 - 32 = 34.
  const struct {
    const char* name;
    ChromeLayout layout;
    float zoom;
  } cases[] = {
      {"under 100 points between the panels", {1200, 800, 1.0F, 600, 510}, 1.0F},
      {"the toast would rise above 48 points", {1200, 150, 1.0F, 0, 0}, 1.0F},
      {"no scale", {1200, 800, 0.0F, 0, 0}, 1.0F},
      {"no zoom", {1200, 800, 1.0F, 0, 0}, 0.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const camera::Camera2d view{{600, 400}, {1200, 800}, c.zoom};
    EXPECT_TRUE(toast.overlay_with_context(view, c.layout, false, ChromePalette{}, toast_bytes_wide).empty());
  }
  // Without a strip the toast stands 42 + 30 points above the bottom.
  const ChromeLayout narrow{400, 800, 1.0F, 0, 0};
  const auto drawn = toast.overlay_with_context({{200, 400}, {400, 800}, 1.0F}, narrow, false, ChromePalette{},
                                                toast_bytes_wide);
  ASSERT_EQ(drawn.texts.size(), 1U);
  EXPECT_EQ(drawn.texts[0].layout->runs.at(0).text, "hello") << "plain: no prefix";
  EXPECT_EQ(drawn.texts[0].position.y, 800 - 30 - 42 - 12 - 32 + 8.5F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::canvas_chrome
