#include <gtest/gtest.h>

#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::canvas_chrome {
namespace FLORN_UNIT {

// 7 device pixels a byte, so characters and bytes tell apart.
float seven_a_byte(std::string_view text, std::string_view, float) { return 7.0F * static_cast<float>(text.size()); }

ChromePalette palette() {
  ChromePalette p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {static_cast<float>(i + 1) / 10.0F, 0, 0, 1};
  return p;
}

// Scene units equal device pixels in this view.
camera::Camera2d view_of(const ChromeLayout& layout, float zoom = 1.0F) {
  return {{layout.width / 2.0F, layout.height / 2.0F}, {layout.width, layout.height}, zoom};
}

std::vector<std::string> texts_of(const selection::Overlay& overlay) {
  std::vector<std::string> texts;
  for (const auto& t : overlay.texts) texts.push_back(t.layout->runs.at(0).text);
  return texts;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(CanvasControlsOverlay, DrawsTheZoomControlAndTheStripInOrder) {
  const ChromeLayout layout{1200, 800, 1.0F, 0, 0};
  PromptStripState strip;
  strip.prompt = "a\u00e9bcd";  // the second character takes two bytes
  strip.caret = 3;
  strip.focused = true;
  strip.caret_visible = true;
  const auto overlay = canvas_controls_overlay(layout, strip, palette(), view_of(layout), seven_a_byte);

  // Zoom control: shadow, border, fill inset by one device pixel.
  ASSERT_GE(overlay.quads.size(), 3U);
  const ChromeRect zoom = *zoom_control(layout);
  EXPECT_EQ(overlay.quads[0].place, (std::array<float, 4>{zoom.x - 6, zoom.y + 2, zoom.w + 12, zoom.h + 12}));
  EXPECT_EQ(overlay.quads[0].softness, 24.0F);
  EXPECT_EQ(overlay.quads[0].color, (std::array<float, 4>{0, 0, 0, 38.0F / 255.0F}));
  EXPECT_EQ(overlay.quads[1].color, palette()[1]);
  EXPECT_EQ(overlay.quads[2].place, (std::array<float, 4>{zoom.x + 1, zoom.y + 1, zoom.w - 2, zoom.h - 2}));

  // An empty label shows "Agent"; the placeholder stands in for no prompt
  // only when the prompt is empty; the percentage comes last.
  EXPECT_EQ(texts_of(overlay), (std::vector<std::string>{"Agent", "a\u00e9bcd", "100%"}));
  const text::ShapeRequest& prompt = *overlay.texts[1].layout;
  EXPECT_EQ(prompt.max_lines, 1U);
  EXPECT_EQ(prompt.truncate, text::TextTruncate::Ellipsis);

  // The caret follows the first three characters (four bytes).
  const ChromeRect placed = *prompt_strip(layout);
  const scene_draw::QuadDraw& caret = overlay.quads.back();
  EXPECT_EQ(caret.place, (std::array<float, 4>{placed.x + 44 + 28, placed.y + 18, 1, 12}));

  // Icons: send arrow, chevron, sparkles, minus, plus.
  EXPECT_EQ(overlay.paths.size(), 5U);
}

TEST(CanvasControlsOverlay, ZoomPercentageChipAndRaisedStrip) {
  const ChromeLayout layout{1200, 800, 1.0F, 0, 0};
  PromptStripState strip;
  strip.model_label = "Big model";
  const auto at_eighth = canvas_controls_overlay(layout, strip, palette(), view_of(layout, 0.125F), seven_a_byte);
  EXPECT_EQ(texts_of(at_eighth).back(), "13%");
  EXPECT_EQ(texts_of(at_eighth).at(1), std::string(prompt_placeholder));
  // Texts are sized for the zoom, so they stay 12 points on screen.
  EXPECT_EQ(at_eighth.texts.back().layout->runs.at(0).size, 12.0F / 0.125F);

  const auto flat = canvas_controls_overlay(layout, strip, palette(), view_of(layout), seven_a_byte);
  strip.raised = true;
  const auto raised = canvas_controls_overlay(layout, strip, palette(), view_of(layout), seven_a_byte);
  // The strip's border quad grows 36 points upwards; its contents stay.
  EXPECT_EQ(raised.quads[4].place[1], flat.quads[4].place[1] - 36.0F);
  EXPECT_EQ(raised.quads[4].place[3], flat.quads[4].place[3] + 36.0F);
  EXPECT_EQ(raised.texts[0].position, flat.texts[0].position);
  EXPECT_EQ(raised.paths.size(), flat.paths.size());
}

TEST(CanvasControlsOverlay, NothingOrOnlyTheZoomControlWhenSpaceRunsOut) {
  PromptStripState strip;
  const struct {
    const char* name;
    ChromeLayout layout;
    float zoom;
    std::size_t texts;
  } cases[] = {
      {"narrow panels leave no strip", {800, 800, 1.0F, 200, 200}, 1.0F, 1},
      {"the zoom control does not fit", {100, 800, 1.0F, 0, 0}, 1.0F, 0},
      {"no zoom", {1200, 800, 1.0F, 0, 0}, 0.0F, 0},
      {"no scale", {1200, 800, 0.0F, 0, 0}, 1.0F, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto overlay = canvas_controls_overlay(c.layout, strip, palette(), view_of(c.layout, c.zoom), seven_a_byte);
    EXPECT_EQ(overlay.texts.size(), c.texts);
    if (c.texts == 0) {
      EXPECT_TRUE(overlay.empty());
    }
  }
}

}  // namespace
}  // namespace florn::renderer::canvas_chrome
