/*
 * Checks caret geometry, the nodes of a built field and the range of virtual rows, then caret
 * placement through a WindowSurface fed by a TextSession. The fixed-advance measure makes each
 * character half the font size wide, so expected positions can be worked out by hand. In the
 * surface tests order matters: the field is created and laid out first, and relayout_text_field
 * must run after each session change before the nodes are read.
 */
#include "ui/widgets/text_field.hpp"

#include <gtest/gtest.h>

#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

// Size 12: every character is 6 wide.
const domain::TextSpan kStyle = chrome_span("", "Inter", 12.0F, domain::Rgba{0, 0, 0, 1});

TEST(TextField, HitIndexSplitsEachCharacterInHalves) {
  FixedAdvanceMeasure measure;
  // Midpoints lie at 3, 9 and 15, and each is straddled by a pair of cases; -5 and 100 cover both
  // ends.
  const struct {
    float x;
    std::size_t index;
  } cases[] = {{-5, 0}, {2.9F, 0}, {3.1F, 1}, {8.9F, 1}, {9.1F, 2}, {14.9F, 2}, {15.1F, 3}, {100, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(TextField::hit_index("abc", kStyle, measure, false, c.x), c.index);
  }
  // Characters of several bytes answer byte offsets on their boundaries.
  EXPECT_EQ(TextField::hit_index("\u00e9\u00e9", kStyle, measure, false, 7), 2U);
  // A masked field stops measuring after 64 bullets.
  const std::string secret(100, 's');
  // x = 385 is past the 384 that 64 bullets take up, so the answer is the full length, 100, and
  // not 64.
  EXPECT_EQ(TextField::hit_index(secret, kStyle, measure, true, 64 * 6 + 1), 100U);
  // Byte 3 is inside the two-byte character, so the index drops to 2: two characters of 6.
  EXPECT_EQ(TextField::prefix_width("ab\u00e9c", kStyle, measure, 3), 12.0F);
}

TEST(TextField, BuildsBoxValueAndHiddenParts) {
  domain::Scene scene = new_chrome_scene("Chrome", 9);
  Roles roles;
  Builder builder(scene, roles, Palette::light());
  const NodeId id = TextField::build(builder, scene.root(), "search", "abc", 120);
  EXPECT_EQ(roles.get(id)->kind, RoleKind::TextField);
  EXPECT_EQ(roles.get(id)->tooltip, "abc");
  EXPECT_FALSE(scene.node(id)->data.get_if<domain::Frame>()->auto_layout);
  EXPECT_EQ(scene.node(role_id("search/value"))->transform.translation.x, 8.0F);
  EXPECT_FALSE(scene.node(role_id("search/caret"))->visible);
  EXPECT_EQ(roles.get(role_id("search/selection"))->kind, RoleKind::FieldPart);
}

TEST(VirtualList, BuildsTheRowsInViewAndAFewMore) {
  domain::Scene scene = new_chrome_scene("Chrome", 9);
  Roles roles;
  Builder builder(scene, roles, Palette::light());
  const auto rows = VirtualList::rows(builder, scene.root(), VirtualList{"list", 1000, 28, 280, 560});
  // 560 / 28 makes row 20 the first in view; one above it is 19, and 10 + 2 rows further on the
  // range ends before 31.
  ASSERT_EQ(rows.size(), 12U);
  EXPECT_EQ(rows.front().first, 19U);
  EXPECT_EQ(rows.back().first, 30U);
  EXPECT_EQ(scene.node(rows.front().second)->transform.translation.y, 19.0F * 28.0F - 560.0F);
  EXPECT_EQ(roles.get(rows.front().second)->name, "Row 19");
  EXPECT_EQ(roles.get(role_id("list"))->kind, RoleKind::ListViewport);
  // A zero-height viewport yields no rows, however many the list has.
  domain::Scene empty = new_chrome_scene("Chrome", 9);
  Builder other(empty, roles, Palette::light());
  EXPECT_TRUE(VirtualList::rows(other, empty.root(), VirtualList{"l", 1000, 28, 0, 0}).empty());
}

TEST(WindowSurfaceEditing, CaretStaysInsideThePaddedField) {
  WindowSurface s;
  s.reset(false);
  s.text_field(s.scene.root(), "f", "Name", "", false, 200, 32);
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  TextSession session;
  // Size 13: 6.5 per character; 190 / 6.5 is not whole, so use a text whose
  // caret lands past the padded width.
  session.begin(std::string(40, 'x'));  // caret at 260
  s.relayout_text_field("f", session, false, measure);
  const domain::Node* value = s.scene.node(role_id("f/value"));
  const domain::Node* caret = s.scene.node(role_id("f/caret"));
  // The padded width is 200 - 2 × 12 = 176, so a caret at 260 pulls the value 84 to the left and
  // itself stays at the right padding, 12 + 176 = 188.
  EXPECT_EQ(value->transform.translation.x, 12.0F - (260.0F - 176.0F));
  EXPECT_EQ(caret->transform.translation.x, 188.0F);
  EXPECT_TRUE(caret->visible);
  // Beginning a session selects the whole text, so the selection shows until the caret is placed
  // without extending.
  EXPECT_TRUE(s.scene.node(role_id("f/selection"))->visible);
  session.place_caret(0, false, false);
  s.relayout_text_field("f", session, false, measure);
  EXPECT_FALSE(s.scene.node(role_id("f/selection"))->visible);
  // With the caret back at 0 the value no longer needs to be shifted.
  EXPECT_EQ(s.scene.node(role_id("f/caret"))->transform.translation.x, 12.0F);

  // The surface's layout now holds the value where the caret needs it.
  s.relayout_text_field("f", session, false, measure);
  // Placing the caret from a click: x 12 + 3 × 6.5 lands after the third character.
  FixedAdvanceMeasure m2;
  // x is 20.5 into the value, between the midpoints of the third character (16.25) and the fourth
  // (22.75).
  EXPECT_TRUE(s.place_text("f", session, false, 12 + 19.5F + 1, 16, false, false, m2));
  EXPECT_EQ(session.caret(), 3U);
  // 500 is outside the 200-wide field, so the click is not taken.
  EXPECT_FALSE(s.place_text("f", session, false, 500, 16, false, false, m2));
}

TEST(WindowSurfaceEditing, MaskedCaretStopsAfter64Bullets) {
  WindowSurface s;
  s.reset(false);
  const std::string secret(100, 'k');
  // The field is wide enough for all 64 bullets, 384 in total, so no scrolling affects the caret
  // position.
  s.text_field(s.scene.root(), "key", "Key", secret, true, 2000, 32);
  FixedAdvanceMeasure measure;
  s.layout(measure);
  TextSession session;
  session.set_masked(true);
  session.begin(secret);
  s.relayout_text_field("key", session, true, measure);
  // Bullets in "JetBrains Mono" 12 are 6 wide.
  EXPECT_EQ(s.scene.node(role_id("key/caret"))->transform.translation.x, 10.0F + 64.0F * 6.0F);
}

}  // namespace
}  // namespace florn::ui
