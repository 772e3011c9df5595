// The band's measuring behaviours (the identity fit of the top bar, the
// caret of the popup's search field) against the real text engine.

#include <gtest/gtest.h>

#include "renderer/passes/text/measure.hpp"
#include "ui/band/band.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/text_fit.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

// Checks text fitting, wrapping and caret placement with the real shaper, where widths depend on
// the glyphs. Each test fills a model or popup, rebuilds the band, lays it out and then finds
// nodes by role to compare their text and boxes with fresh measurements from the same shaper.
// Rebuild has to come before layout, because the boxes belong to the nodes it made. Expected
// widths are measured instead of written down, so the checks do not depend on particular glyph
// sizes.
TEST(RealTextBand, IdentityFitKeepsTheLongestCutThatFits) {
  const std::string name = "A rather long project name for a narrow window";
  testing::SquareIcons icons;
  for (const float window : {560.0F, 600.0F, 700.0F}) {
    SCOPED_TRACE(window);
    Shaper shaper;
    Band band(BandKind::TopBar);
    band.set_top_bar_width(window);
    BandModel model;
    model.top_bar.project_name = name;
    band.rebuild(model, icons);
    band.layout(shaper);
    band.fit_top_bar_identity(shaper);
    // Repeats the width the fit allows the name: 60 for a window of 560, 80 for 600 and 130 for
    // 700. A change to the fit's own formula has to be made here too.
    const float budget = window * 0.5F - 220.0F;
    const NodeId value = role_id("top-bar/breadcrumb/value");
    const domain::Text& block = *payload_of<domain::Text>(band.scene, value);
    const std::string shown = block.content();
    const std::vector<std::string_view> chars = collect_chars(name);
    // One character of the shown text is the ellipsis, so it is not counted as kept.
    const std::size_t kept = collect_chars(shown).size() - 1;
    // Proves that the name was really cut, and that there is a next character for the longer cut
    // measured below.
    ASSERT_LT(kept, chars.size());
    EXPECT_EQ(shown, ellipsized(chars, kept));
    EXPECT_LE(measure_text_as(block, shown, shaper), budget);
    // Together with the check above this pins the longest cut: the shown one fits and one more
    // character would not.
    EXPECT_GT(measure_text_as(block, ellipsized(chars, kept + 1), shaper), budget);
    EXPECT_EQ(band.roles.get(value)->tooltip, name);
  }
}

// Every caption of the inspector, set in the editor's own fonts, is whole
// or shortened by whole words, never overlaps its value, and leaves the
// value room for its whole text.
TEST(RealTextBand, InspectorCaptionsAreNeverCutThroughAWord) {
  using inspector::SelectionKind;
  using inspector::SelectionModel;
  for (const SelectionKind kind : {SelectionKind::Frame, SelectionKind::Text, SelectionKind::Path}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Shaper shaper;
    testing::SquareIcons icons;
    Band band(BandKind::Inspector);
    band.viewport = {280.0F, 4000.0F};
    BandModel model;
    SelectionModel selection = SelectionModel::of_kind(kind);
    // Long fractions make wide values, which leave the captions beside them little room.
    selection.common.x = -376.92758F;
    selection.common.width = 341.39603F;
    selection.common.resolved_size = {341.39603F, 1234.5678F};
    selection.common.rotation = 15.114837F;
    model.selection = selection;
    band.rebuild(model, icons);
    band.layout(shaper);
    std::size_t fields = 0;
    for (const auto& [id, entry] : band.roles.entries()) {
      const domain::Node* node = band.scene.node(id);
      if (node == nullptr || !node->name.ends_with("/label")) continue;
      // Drops the six characters of "/label", so "inspector/position/x/label" leads to
      // "inspector/position/x/value".
      const std::string field = node->name.substr(0, node->name.size() - 6);
      const domain::Text* caption = payload_of<domain::Text>(band.scene, id);
      const domain::Text* value = payload_of<domain::Text>(band.scene, role_id(field + "/value"));
      const auto label_box = band.resolved.get(id);
      const auto value_box = band.resolved.get(role_id(field + "/value"));
      if (caption == nullptr || value == nullptr || !label_box || !value_box || value->content().empty()) continue;
      // Only visible captions whose value may itself be cut with an ellipsis are checked and
      // counted.
      if (value->truncate != domain::TextTruncate::Ellipsis || !band.scene.node(id)->visible) continue;
      ++fields;
      SCOPED_TRACE(field);
      const std::string shown = caption->content();
      // A shortened caption keeps its whole text as its tooltip.
      if (shown.ends_with("\u2026")) {
        ASSERT_TRUE(entry.tooltip.has_value()) << shown;
        const std::string& whole = *entry.tooltip;
        // The ellipsis takes three bytes in UTF-8, and size counts bytes.
        const std::string kept = shown.substr(0, shown.size() - 3);
        // The cut has to fall just before a space. Of "Corner radius", "Corner" passes and "Corn"
        // fails, since an "e" follows it. The size test comes first so that the index stays inside
        // the text.
        EXPECT_TRUE(whole.starts_with(kept) && whole.size() > kept.size() && whole[kept.size()] == ' ')
            << shown << " of " << whole;
      }
      // A caption on a line of its own above the value cannot run into it sideways, so only a pair
      // at the same height is compared.
      const bool beside = label_box->y == value_box->y;
      if (beside) {
        // Each box is relative to its origin, so the origins are added before the edges are
        // compared. The 0.01 absorbs float rounding.
        EXPECT_LE(label_box->origin.x + label_box->x + label_box->width, value_box->origin.x + value_box->x + 0.01F)
            << shown;
      }
      EXPECT_GE(value_box->width + 0.01F, measure_text_as(*value, value->content(), shaper)) << value->content();
    }
    // Guards against an empty pass: if the role names changed, the loop would skip everything and
    // check nothing.
    EXPECT_GT(fields, 5U);
  }
}

// The export section's status line shows the whole of a long refusal, set
// in the editor's own fonts: wrapped inside its field, which grows to hold
// it, with the rows after it below.
TEST(RealTextBand, TheExportStatusShowsAWholeRefusal) {
  const std::string refusal =
      "export path \"exports/Welcome.png\" is invalid: path must end in a lowercase .png, .jpeg, .webp or .pdf file name";
  Shaper shaper;
  testing::SquareIcons icons;
  Band band(BandKind::Inspector);
  band.viewport = {280.0F, 4000.0F};
  BandModel model;
  inspector::SelectionModel selection = inspector::SelectionModel::of_kind(inspector::SelectionKind::Frame);
  selection.common.exports.resize(1);
  selection.common.destinations = {"Projects"};
  selection.common.export_status = refusal;
  model.selection = selection;
  band.rebuild(model, icons);
  band.layout(shaper);
  const NodeId field = role_id("inspector/export/status");
  const NodeId value = role_id("inspector/export/status/value");
  // The stored text has to be the whole refusal, since the box checks below would also pass for a
  // shortened one.
  ASSERT_EQ(payload_of<domain::Text>(band.scene, value)->content(), refusal);
  const auto field_box = band.bounds(field);
  const auto value_box = band.bounds(value);
  const auto caption_box = band.bounds(role_id("inspector/export/status/label"));
  ASSERT_TRUE(field_box && value_box && caption_box);
  EXPECT_GE(value_box->y, caption_box->y + caption_box->height) << "the text starts below its caption";
  EXPECT_GT(value_box->height, 2 * 16.0F) << "on several lines";
  EXPECT_GE(field_box->y + field_box->height, value_box->y + value_box->height) << "inside its field";
  EXPECT_LE(value_box->x + value_box->width, field_box->x + field_box->width);
  const domain::Text& text = *payload_of<domain::Text>(band.scene, value);
  // Measures the text again at the width it was given; a box lower than that would hide its last
  // lines.
  EXPECT_GE(value_box->height + 0.01F, shaper.text(text, true, value_box->width).height) << "no line is cut off";
}

TEST(RealTextBand, SearchCaretFollowsTheTypedText) {
  Shaper shaper;
  testing::SquareIcons icons;
  // The band keeps a pointer to the session, so the session is declared first and destroyed after
  // it.
  TextSession session;
  Band band(BandKind::Floating);
  band.text_editing = &session;
  band.set_prototype_popup(PrototypePopup{PrototypePopup::Devices{{}, "", std::nullopt, 0.0F}});
  band.rebuild(BandModel{}, icons);
  band.layout(shaper);
  // Tab moves the focus into the search field; without it the typed letters would not reach the
  // search.
  band.key(KeyEvent::named(KeyName::Tab));
  band.key(KeyEvent::typed("i"));
  band.key(KeyEvent::typed("p"));
  // The typed text and the caret are read from the scene, so the band is rebuilt and laid out
  // again before the nodes are looked up.
  band.rebuild(BandModel{}, icons);
  band.layout(shaper);
  const NodeId value = role_id("prototype-popup/search/value");
  const domain::Text& text = *payload_of<domain::Text>(band.scene, value);
  EXPECT_EQ(text.content(), "ip");
  const domain::Node* caret = band.scene.node(role_id("prototype-popup/search/caret"));
  ASSERT_TRUE(caret->visible);
  // The caret stands 30 in plus the width of the typed text: if "ip" measured 9, it would be at
  // 39. Exact equality holds only while both sides measure with the same text style and shaper.
  EXPECT_EQ(caret->transform.translation.x, 30.0F + measure_text_as(text, "ip", shaper));
  EXPECT_EQ(caret->transform.translation.y, 6.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
