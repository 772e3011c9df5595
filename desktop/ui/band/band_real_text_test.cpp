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
    const float budget = window * 0.5F - 220.0F;
    const NodeId value = role_id("top-bar/breadcrumb/value");
    const domain::Text& block = *payload_of<domain::Text>(band.scene, value);
    const std::string shown = block.content();
    const std::vector<std::string_view> chars = collect_chars(name);
    const std::size_t kept = collect_chars(shown).size() - 1;
    ASSERT_LT(kept, chars.size());
    EXPECT_EQ(shown, ellipsized(chars, kept));
    EXPECT_LE(measure_text_as(block, shown, shaper), budget);
    EXPECT_GT(measure_text_as(block, ellipsized(chars, kept + 1), shaper), budget);
    EXPECT_EQ(band.roles.get(value)->tooltip, name);
  }
}

TEST(RealTextBand, SearchCaretFollowsTheTypedText) {
  Shaper shaper;
  testing::SquareIcons icons;
  TextSession session;
  Band band(BandKind::Floating);
  band.text_editing = &session;
  band.set_prototype_popup(PrototypePopup{PrototypePopup::Devices{{}, "", std::nullopt, 0.0F}});
  band.rebuild(BandModel{}, icons);
  band.layout(shaper);
  band.key(KeyEvent::named(KeyName::Tab));
  band.key(KeyEvent::typed("i"));
  band.key(KeyEvent::typed("p"));
  band.rebuild(BandModel{}, icons);
  band.layout(shaper);
  const NodeId value = role_id("prototype-popup/search/value");
  const domain::Text& text = *payload_of<domain::Text>(band.scene, value);
  EXPECT_EQ(text.content(), "ip");
  const domain::Node* caret = band.scene.node(role_id("prototype-popup/search/caret"));
  ASSERT_TRUE(caret->visible);
  EXPECT_EQ(caret->transform.translation.x, 30.0F + measure_text_as(text, "ip", shaper));
  EXPECT_EQ(caret->transform.translation.y, 6.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
