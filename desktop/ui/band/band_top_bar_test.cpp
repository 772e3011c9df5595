/*
 * Checks the top bar band by its stored numbers, role entries, frame sizes and shown text. Each
 * test drives a `TopBar`, which hands a model and a width to a `Band`, then rebuilds, lays out and
 * fits the identity in that order. The setters are tested for what they store and for when they
 * ask for a rebuild. The last two tests follow how the identity budget is shared between the
 * project name and the breadcrumb parts, with widths worked out from a fixed 6.5 per character.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/band/band.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

top_bar::Model named(std::string name) {
  top_bar::Model model;
  model.project_name = std::move(name);
  return model;
}

// A top bar band built from `model`, laid out, with the identity fitted.
struct TopBar {
  // The width goes in before the first rebuild, so the first fit already works with it. Without
  // one the band keeps its default, which the budget test expects to act like 1680.
  explicit TopBar(top_bar::Model bar = {}, std::optional<float> width = std::nullopt) {
    if (width) band.set_top_bar_width(*width);
    model.top_bar = std::move(bar);
    refresh();
  }
  void refresh() {
    band.rebuild(model, icons);
    band.layout(measure);
    band.fit_top_bar_identity(measure);
  }
  [[nodiscard]] std::string shown(std::string_view role) const {
    return payload_of<domain::Text>(band.scene, role_id(role))->content();
  }
  // The band keeps plain numbers in `scroll_offsets` under role ids; the empty optional tells a
  // number that was not stored from a stored 0.
  [[nodiscard]] std::optional<float> number(std::string_view role) const {
    const auto found = band.scroll_offsets.find(role_id(role));
    if (found == band.scroll_offsets.end()) return std::nullopt;
    return found->second;
  }
  [[nodiscard]] base::Vec2 frame_size(std::string_view role) const {
    return payload_of<domain::Frame>(band.scene, role_id(role))->size;
  }

  Band band{BandKind::TopBar};
  BandModel model;
  testing::SquareIcons icons;
  testing::FixedAdvanceMeasure measure;  // 6.5 a character in the bar's 13-point text
};

TEST(TopBarBand, IdentityBudgetFollowsTheWindowWidth) {
  struct Case {
    std::optional<float> width;
    float budget;
  };
  // The budget is width / 2 − 220, held at 0 from below: 1680 gives 840 − 220 = 620, 1000 gives
  // 500 − 220 = 280, and 400 would give −20.
  for (const Case c : {Case{std::nullopt, 620.0F}, Case{1680.0F, 620.0F}, Case{1000.0F, 280.0F}, Case{400.0F, 0.0F}}) {
    SCOPED_TRACE(c.width.value_or(-1.0F));
    TopBar bar(named("Poster"), c.width);
    EXPECT_EQ(bar.number("top-bar/identity-fit-width"), c.budget);
  }
  // The stored budget makes the next fit free until the bar is rebuilt.
  TopBar bar(named("Poster"), 1000.0F);
  const std::size_t calls = bar.measure.calls;
  bar.band.fit_top_bar_identity(bar.measure);
  EXPECT_EQ(bar.measure.calls, calls);
  bar.band.set_top_bar_width(1200.0F);
  bar.band.rebuild(bar.model, bar.icons);
  // A rebuild has to drop the stored budget. If the 280 for the old width stayed, the next fit
  // would count as done and the name would keep a cut made for another window.
  EXPECT_EQ(bar.number("top-bar/identity-fit-width"), std::nullopt);
}

TEST(TopBarBand, ToolSetterMarksOneButtonAndRebuildsOnlyOnChange) {
  struct Case {
    std::string_view tool;
    std::string_view active;  // empty: none
  };
  const std::array<std::string_view, 7> buttons = {"select", "frame", "rectangle", "pen", "text", "image", "comment"};
  // The rectangle button stands for the shape tools and the select button for scale, so these
  // names mark a button other than their own; an unknown tool marks none.
  for (const Case c : {Case{"ellipse", "rectangle"}, Case{"star", "rectangle"}, Case{"scale", "select"},
                       Case{"pen", "pen"}, Case{"lasso", ""}}) {
    SCOPED_TRACE(c.tool);
    TopBar bar;
    bar.band.set_top_bar_tool(c.tool);
    EXPECT_TRUE(bar.band.needs_rebuild);
    bar.refresh();
    for (std::string_view button : buttons) {
      const NodeId id = role_id(fmt::format("top-bar/tool-{}", button));
      // The mark is kept twice, in `disclosures` and in the role entry, and both must agree. `at`
      // throws on a missing key, so unmarked buttons need an entry too.
      EXPECT_EQ(bar.band.disclosures.at(id), button == c.active) << button;
      EXPECT_EQ(bar.band.roles.get(id)->active, tri(button == c.active)) << button;
    }
    bar.band.set_top_bar_tool(c.tool);
    EXPECT_FALSE(bar.band.needs_rebuild);
  }
}

TEST(TopBarBand, ShapeAndWidthSettersStoreTheirValue) {
  TopBar bar;
  struct Case {
    std::uint8_t shape;
    float stored;
  };
  for (const Case c : {Case{7, 4.0F}, Case{3, 3.0F}, Case{0, 0.0F}, Case{255, 4.0F}}) {
    bar.band.set_top_bar_shape(c.shape);
    EXPECT_EQ(bar.number("top-bar/chosen-shape"), c.stored);
    bar.refresh();
    // The raw value goes in again. For 7 the setter has to compare the clamped 4 with the stored
    // 4; comparing 7 would ask for a rebuild on every call.
    bar.band.set_top_bar_shape(c.shape);
    EXPECT_FALSE(bar.band.needs_rebuild) << int{c.shape};
  }
  bar.band.set_top_bar_shape(1);
  bar.refresh();
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/tool-rectangle"))->tooltip, "Ellipse O");

  bar.band.scroll_offsets[role_id("top-bar/viewport-width")] = NAN;
  bar.band.set_top_bar_width(NAN);  // a stored NaN never counts as equal
  EXPECT_EQ(bar.number("top-bar/viewport-width"), 0.0F);
  EXPECT_TRUE(bar.band.needs_rebuild);
  bar.refresh();
  // −20 is clamped to the 0 already stored, so nothing has changed.
  bar.band.set_top_bar_width(-20.0F);
  EXPECT_FALSE(bar.band.needs_rebuild);
}

TEST(TopBarBand, OpenMarksChangeOnlyTheRoleEntries) {
  TopBar bar;
  bar.band.set_tool_flyout_open("rectangle", true);
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/tool-rectangle/chevron"))->open, Tri::On);
  bar.band.set_tool_flyout_open("pen", true);  // no chevron: nothing happens
  bar.band.set_tool_flyout_open("rectangle", false);
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/tool-rectangle/chevron"))->open, Tri::Off);

  bar.band.set_project_menu_open(true);
  EXPECT_EQ(bar.band.menu_owner, role_id("top-bar/breadcrumb"));
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/breadcrumb"))->open, Tri::On);
  EXPECT_FALSE(bar.band.needs_rebuild);
  bar.band.set_project_menu_open(false);
  EXPECT_EQ(bar.band.menu_owner, std::nullopt);
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/breadcrumb"))->open, Tri::Off);
}

TEST(TopBarBand, ProjectNameIsCutInTheMiddleToTheBudget) {
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz0123456789WXYZ";  // 40 characters
  struct Case {
    std::string name;
    float width;  // budget width / 2 − 220
    std::string shown;
  };
  // 726 leaves 143: a cut of 21 characters and "…" (22 × 6.5) fits, 22 do not.
  const std::vector<Case> cases = {
      {"Poster", 1680.0F, "Poster"},
      {"", 1680.0F, "Untitled"},
      {long_name, 726.0F, long_name.substr(0, 11) + "\u2026" + long_name.substr(30)},
      {long_name, 440.0F, ""},  // budget 0: not even "…"
      // Budget 26: three characters and "…", counted as characters, not bytes.
      {"\u00e9t\u00e9 \u00e0 la plage", 492.0F, "\u00e9t\u2026e"},
  };
  // When an odd number of characters is kept, the front gets the extra one: 21 splits into 11 and
  // 10, 3 into 2 and 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopBar bar(named(c.name), c.width);
    EXPECT_EQ(bar.shown("top-bar/breadcrumb/value"), c.shown);
    EXPECT_EQ(bar.band.roles.get(role_id("top-bar/breadcrumb/value"))->tooltip,
              c.name.empty() ? "Untitled" : c.name);
    // The fit runs after the layout pass in `refresh`, so the band asks for another pass, even for
    // a name that was not cut.
    EXPECT_TRUE(bar.band.needs_layout);
  }
}

TEST(TopBarBand, BreadcrumbPartsTakeTheirWidthFirst) {
  const std::string parent(46, 'p');  // " / " and 46 characters: 318.5 wide
  TopBar bar(top_bar::Model{"Poster", parent, "Card"}, 1680.0F);
  // The parent part is held to 160 and its text cut to 23 characters.
  EXPECT_EQ(bar.frame_size("top-bar/breadcrumb-parent"), (base::Vec2{160.0F, 32.0F}));
  // 24 characters take 156 of the 160, and 25 would need 162.5. The "…" uses one; the other 23
  // split into 12 in front, " / " included, and 11 behind.
  EXPECT_EQ(bar.shown("top-bar/breadcrumb-parent/value"), " / " + std::string(9, 'p') + "\u2026" + std::string(11, 'p'));
  EXPECT_EQ(bar.band.roles.get(role_id("top-bar/breadcrumb-parent/value"))->tooltip, " / " + parent);
  // " / Card" is 45.5 wide; the name button shrinks to the name.
  EXPECT_EQ(bar.frame_size("top-bar/breadcrumb-component"), (base::Vec2{45.5F, 32.0F}));
  // 620 − 160 − 45.5 leaves 414.5 for the name, which needs only 6 × 6.5 = 39.
  EXPECT_EQ(bar.frame_size("top-bar/breadcrumb"), (base::Vec2{39.0F, 32.0F}));
  EXPECT_EQ(bar.shown("top-bar/breadcrumb/value"), "Poster");

  // A narrow window leaves the name nothing once the parts took theirs.
  TopBar narrow(top_bar::Model{"Poster", parent, "Card"}, 800.0F);  // budget 180
  // 180 − 160 − 45.5 is below zero, so the name's width is held at 0.
  EXPECT_EQ(narrow.frame_size("top-bar/breadcrumb"), (base::Vec2{0.0F, 32.0F}));
  EXPECT_EQ(narrow.shown("top-bar/breadcrumb/value"), "");
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
