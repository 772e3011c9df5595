/*
 * Builds the bar into a fresh scene with stand-alone icon and text-measuring helpers, then checks
 * the resolved positions, role entries and intents. A fixture seeds the state, runs the build and
 * resolves the layout, so most checks only read its members. The cases cover placement from the
 * bar width, the chosen shape, active marks with overrides, and the mapping from names to intents.
 */
#include "ui/band/top_bar.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui::top_bar {
namespace FLORN_UNIT {

// Icon resources that remember which names were asked for.
class RecordingIcons final : public Resources {
 public:
  // Notes the name before passing the request on, so a test can tell which icons the build looked
  // up.
  [[nodiscard]] std::optional<domain::Path> icon(std::string_view name) const override {
    asked.emplace_back(name);
    return squares.icon(name);
  }
  // Mutable because icon is const and still has to add to it.
  mutable std::vector<std::string> asked;
  testing::SquareIcons squares;
};

// Everything happens in the constructor; changes made to the state afterwards show only after
// another build.
struct Bar {
  explicit Bar(Model model, float width = 1280.0F, float shape = 0.0F) {
    state.numbers[role_id("top-bar/viewport-width")] = width;
    state.numbers[role_id("top-bar/chosen-shape")] = shape;
    // Seeded so that a test can see the build drop it.
    state.numbers[role_id("top-bar/identity-fit-width")] = 99.0F;
    // The light palette is only a start value; build replaces it from the model's dark flag.
    Builder builder(scene, roles, Palette::light());
    controls = build(builder, model, state, cache, icons);
    layout = domain::layout::resolve(scene, measure);
  }
  domain::Scene scene = new_chrome_scene("Native top bar", kTopBarSeed);
  Roles roles;
  State state;
  IconCache cache;
  RecordingIcons icons;
  Controls controls;
  testing::FixedAdvanceMeasure measure;
  domain::layout::Resolved layout;
};

// Points into the given list, so the result is valid only while that list is unchanged. Null means
// that no control has this role's id.
const Intent* intent_of(const Controls& controls, std::string_view role) {
  for (const Control& control : controls) {
    if (control.id == role_id(role)) return &control.intent;
  }
  return nullptr;
}

TEST(TopBar, GroupsArePlacedFromTheBarWidth) {
  Bar bar(Model{"Poster", std::nullopt, "", 0, 0, false});
  // Half of 1280 less 132. The breadcrumb's 420 is this 508 less the left padding of 88.
  EXPECT_EQ(bar.layout.get(role_id("top-bar/tools"))->x, 508.0F);
  EXPECT_EQ(bar.layout.get(role_id("top-bar/breadcrumb"))->width, 420.0F);
  EXPECT_EQ(bar.layout.get(role_id("top-bar/breadcrumb"))->x, 88.0F);
  EXPECT_EQ(bar.layout.get(role_id("top-bar/right"))->x, 1068.0F);
  EXPECT_EQ(bar.layout.get(role_id("top-bar/bottom-border"))->y, 47.0F);
  EXPECT_EQ(bar.scene.node(role_id("top-bar/breadcrumb-parent")), nullptr);
  EXPECT_EQ(bar.scene.node(role_id("top-bar/breadcrumb-component")), nullptr);
  EXPECT_FALSE(bar.state.numbers.contains(role_id("top-bar/identity-fit-width")));
  // Here 200 - 132 - 88 is -20, so the crumb's width must clamp to 0 while its text node still
  // exists.
  Bar narrow(Model{}, 400.0F);
  EXPECT_EQ(narrow.scene.node(role_id("top-bar/breadcrumb"))->data.get_if<domain::Frame>()->size.x, 0.0F);
  EXPECT_EQ(narrow.scene.node(role_id("top-bar/breadcrumb/value"))->data.get_if<domain::Text>()->content(),
            "Untitled");
}

TEST(TopBar, ChosenShapeDrivesTheShapeButton) {
  Bar bar(Model{}, 1280.0F, 3.0F);
  EXPECT_NE(std::find(bar.icons.asked.begin(), bar.icons.asked.end(), "star"), bar.icons.asked.end());
  // Star has no shortcut, so the tooltip ends with the separating space.
  EXPECT_EQ(bar.roles.get(role_id("top-bar/tool-rectangle"))->tooltip, "Star ");
  EXPECT_EQ(bar.roles.get(role_id("top-bar/tool-rectangle/chevron"))->tooltip, "Star alternatives");
  EXPECT_EQ(*intent_of(bar.controls, "top-bar/tool-rectangle"), Intent{Intent::SetShapeTool{3}});
  EXPECT_EQ(*intent_of(bar.controls, "top-bar/tool-rectangle/chevron"),
            Intent{Intent::ControlActivated{role_id("top-bar/tool-rectangle/chevron")}});
  EXPECT_EQ(bar.roles.get(role_id("top-bar/tool-select"))->tooltip, "Move V");
  EXPECT_EQ(bar.roles.get(role_id("top-bar/tool-image"))->tooltip, "Image ");
  // 9 lies outside the five shapes and falls back to the first.
  Bar odd(Model{}, 1280.0F, 9.0F);
  EXPECT_EQ(odd.roles.get(role_id("top-bar/tool-rectangle"))->tooltip, "Rectangle R");
}

TEST(TopBar, ActiveToolModeAndBreadcrumb) {
  // Tool 7 is the image tool, which must stay off although the model names it; the dark flag must
  // also reach the fill of the current mode.
  Bar bar(Model{"P", std::string("Page"), "Card", 7, 1, true});
  EXPECT_EQ(bar.roles.get(role_id("top-bar/tool-image"))->active, Tri::Off);
  EXPECT_EQ(bar.roles.get(role_id("top-bar/mode-prototype"))->active, Tri::On);
  EXPECT_EQ(bar.roles.get(role_id("top-bar/mode-design"))->active, Tri::Off);
  const Palette dark = Palette::dark();
  EXPECT_EQ(bar.scene.node(role_id("top-bar/mode-prototype"))->data.get_if<domain::Frame>()->fill,
            (std::vector{dark.solid(Token::Card)}));
  EXPECT_EQ(*intent_of(bar.controls, "top-bar/breadcrumb-parent"), Intent{Intent::OpenBreadcrumbParent{}});
  EXPECT_EQ(*intent_of(bar.controls, "top-bar/breadcrumb"), Intent{Intent::OpenProjectMenu{}});
  EXPECT_EQ(*intent_of(bar.controls, "top-bar/tool-image"), Intent{Intent::PlaceImage{}});
  EXPECT_EQ(bar.scene.node(role_id("top-bar/breadcrumb-component/value"))->data.get_if<domain::Text>()->content(),
            " / Card");
  // The component crumb is drawn but can't be pressed, so it has no control.
  EXPECT_EQ(intent_of(bar.controls, "top-bar/breadcrumb-component"), nullptr);

  Bar overridden(Model{}, 1280.0F);
  // The override is keyed by the button's id and read only during a build, hence the second build
  // below.
  overridden.state.tool_overrides[role_id("top-bar/tool-image")] = true;
  Builder builder(overridden.scene, overridden.roles, Palette::light());
  // Scene and roles start empty again, so the second build doesn't add the same ids on top of the
  // first.
  overridden.scene = new_chrome_scene("Native top bar", kTopBarSeed);
  overridden.roles.clear();
  build(builder, Model{}, overridden.state, overridden.cache, overridden.icons);
  EXPECT_EQ(overridden.roles.get(role_id("top-bar/tool-image"))->active, Tri::On);
  // An override touches its own button only: select stays on from the default tool 0, so two
  // buttons are active together.
  EXPECT_EQ(overridden.roles.get(role_id("top-bar/tool-select"))->active, Tri::On);
}

TEST(TopBar, RequestNamesItsIntents) {
  EXPECT_EQ(request("mode-design"), Intent{Intent::SetMode{0}});
  EXPECT_EQ(request("mode-prototype"), Intent{Intent::SetMode{1}});
  EXPECT_EQ(request("present"), Intent{Intent::ControlActivated{role_id("top-bar/present")}});
  // A capital letter is enough to miss the breadcrumb's own intent.
  EXPECT_EQ(request("Breadcrumb"), Intent{Intent::ControlActivated{role_id("top-bar/Breadcrumb")}});
}

}  // namespace
}  // namespace florn::ui::top_bar
