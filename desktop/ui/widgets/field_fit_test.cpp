/*
 * Checks the word cut by itself, then whole fields built by the real builder, fitted and laid out.
 * The fixed advance turns widths into character counts, so the expected captions and heights can
 * be worked out by hand. The table covers both outcomes, a shortened caption on one line and a
 * field of two lines, and runs the fit twice per case to show that the second run is idle. The
 * last test covers the field that is being edited.
 */
#include "ui/widgets/field_fit.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "ui/testing/chrome_surface.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/text_fit.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

// Every 12-point character is 6 wide here, captions and values alike.
std::string text_of(const domain::Scene& scene, std::string_view role) {
  // `role` must name a text node that exists in the scene.
  return scene.node(role_id(role))->data.get_if<domain::Text>()->content();
}

// The caption is its leading whole words, followed by "…" when some went.
bool whole_words_of(const std::string& shown, const std::string& caption) {
  if (shown == caption) return true;
  constexpr std::string_view kEllipsis = "\u2026";
  if (!shown.ends_with(kEllipsis)) return false;
  // The ellipsis is taken off by its length in bytes, as `substr` counts bytes.
  const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
  // The next character of the caption must be a space: "Line" passes for "Line height", "Line hei"
  // does not. A complete caption with an ellipsis added fails too, as no space follows it.
  return !kept.empty() && caption.starts_with(kept) && caption[kept.size()] == ' ';
}

TEST(FieldFit, WordCutKeepsWholeLeadingWords) {
  const auto within = [](std::size_t chars) {
    // Counts characters, not bytes, so the ellipsis is one.
    return [chars](const std::string& text) { return collect_chars(text).size() <= chars; };
  };
  EXPECT_EQ(word_cut("Line height mode", within(16)), "Line height mode");
  // The full text has 16 characters; "Line height…" has 12, so it fits in 15 and fails at 11,
  // where "Line…" with 5 remains.
  EXPECT_EQ(word_cut("Line height mode", within(15)), "Line height\u2026");
  EXPECT_EQ(word_cut("Line height mode", within(11)), "Line\u2026");
  EXPECT_EQ(word_cut("Line height mode", within(4)), std::nullopt);
  EXPECT_EQ(word_cut("Weight", within(5)), std::nullopt);
  // The double space inside the kept part survives, and counts: "a  b…" is exactly 5.
  EXPECT_EQ(word_cut("a  b c", within(5)), "a  b\u2026");
  // A leading space does not make an empty first word; a bare ellipsis would fit in 3 characters
  // but is not offered.
  EXPECT_EQ(word_cut(" lead", within(3)), std::nullopt);
}

TEST(FieldFit, CaptionsGiveWayToTheirValuesByWholeWordsOrTheFieldGrows) {
  struct Case {
    std::string caption;
    std::string value;
    float width;
    bool chevron;
    std::string shown;  // the caption shown
    float height;       // the field's height
  };
  // "Line height mode" beside "Auto" goes down to "Line…": 30 + 6 + 24 = 60 fits in 83, while
  // "Line height…" needs 102. Beside "Intrinsic" even "Line…" needs 90, so the field grows, and
  // alone on its line "Line height…" with 72 fits again.
  const std::vector<Case> cases = {
      // 116 wide with the chevron: 83 inside, 6 between caption and value.
      {"Weight", "Bold", 116.0F, true, "Weight", 28.0F},
      {"Weight", "Regular", 116.0F, true, "Weight", kTwoLineFieldHeight},
      {"Line height mode", "Auto", 116.0F, true, "Line\u2026", 28.0F},
      {"Line height mode", "Intrinsic", 116.0F, true, "Line height\u2026", kTwoLineFieldHeight},
      {"Horizontal", "Stretch", 128.0F, true, "Horizontal", kTwoLineFieldHeight},
      // 116 wide without: 98 inside.
      {"Resolved", "341.4", 116.0F, false, "Resolved", 28.0F},
      {"Resolved", "341.39603", 116.0F, false, "Resolved", kTwoLineFieldHeight},
      // Alone on its line a caption wider than the box loses words too.
      {"Radius top left corner", "123456789012", 116.0F, false, "Radius top left\u2026", kTwoLineFieldHeight},
      {"Status", "Exported 3 files to the chosen folder", 248.0F, false, "Status", kTwoLineFieldHeight},
      {"Status", "Exported", 248.0F, false, "Status", 28.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + " / " + c.value);
    testing::ChromeSurface s;
    // The row starts as high as the field, so any growth seen below comes from the fit.
    const NodeId row =
        s.builder.frame(s.scene.root(), "row", domain::LayoutDirection::Horizontal, 248.0F, 28.0F, 0.0F);
    s.builder.labelled_field(row, "row/field", c.caption, c.width, c.value, c.chevron);
    FixedAdvanceMeasure measure;
    const bool changed = fit_captioned_fields(s.scene, s.roles, measure, std::nullopt);
    const std::string shown = text_of(s.scene, "row/field/label");
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(whole_words_of(shown, c.caption));
    EXPECT_EQ(text_of(s.scene, "row/field/value"), c.value);
    // The result must be true exactly when the caption or the height differs from what was built.
    EXPECT_EQ(changed, shown != c.caption || c.height != 28.0F);
    if (shown != c.caption) {
      EXPECT_EQ(s.roles.get(role_id("row/field/label"))->tooltip, c.caption);
    }

    // Sizes are read from a real layout pass, which shows that the edited sizing holds there and
    // not just in the node data.
    const domain::layout::Resolved laid = domain::layout::resolve(s.scene, measure);
    const auto field = laid.get(role_id("row/field"));
    const auto label = laid.get(role_id("row/field/label"));
    const auto value = laid.get(role_id("row/field/value"));
    ASSERT_TRUE(field && label && value);
    EXPECT_EQ(field->height, c.height);
    // The row grows with its field.
    EXPECT_EQ(laid.get(row)->height, c.height);
    // The value is never cut: its box holds its whole text.
    EXPECT_GE(value->width + 0.01F, FixedAdvanceMeasure::width_of(
                                        *s.scene.node(role_id("row/field/value"))->data.get_if<domain::Text>()));
    if (c.height == 28.0F) {
      // The tolerance matches the slack the fit allows when it measures.
      EXPECT_LE(label->x + label->width, value->x + 0.01F) << "caption and value overlap";
    } else {
      EXPECT_LE(label->y + label->height, value->y + 0.01F) << "the value is not below the caption";
    }

    // Fitting again changes nothing.
    const domain::Scene fitted = s.scene;
    EXPECT_FALSE(fit_captioned_fields(s.scene, s.roles, measure, std::nullopt));
    EXPECT_EQ(s.scene.node(role_id("row/field"))->data, fitted.node(role_id("row/field"))->data);
    EXPECT_EQ(s.scene.node(row)->data, fitted.node(row)->data);
  }
}

TEST(FieldFit, TheFieldBeingTypedIntoKeepsItsShape) {
  testing::ChromeSurface s;
  // "Weight" and "Semi bold" need 36 + 6 + 54 = 96 of the 83 inside, so this field would grow at
  // once if it were not being edited.
  const NodeId field = s.builder.labelled_field(s.scene.root(), "f", "Weight", 116.0F, "Semi bold", true);
  FixedAdvanceMeasure measure;
  EXPECT_FALSE(fit_captioned_fields(s.scene, s.roles, measure, field));
  EXPECT_EQ(s.scene.node(field)->data.get_if<domain::Frame>()->size.y, 28.0F);
  // Once editing ends the same call without an excluded field makes up for the skipped fit.
  EXPECT_TRUE(fit_captioned_fields(s.scene, s.roles, measure, std::nullopt));
  EXPECT_EQ(s.scene.node(field)->data.get_if<domain::Frame>()->size.y, kTwoLineFieldHeight);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
