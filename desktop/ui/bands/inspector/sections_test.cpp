/*
 * Checks how inspector sections and rows come out of a selection model: which roles appear, how
 * tall they are, what they show and which controls they register. Section tests set disclosure
 * state where it matters and then call build with a model and a section key, while row tests call
 * a row builder through the panel's context. Texts, entries and controls are then read back from
 * the panel by role. Geometry comes from panel.layout(), called once the rows it is to measure are
 * in place.
 */
#include "ui/bands/inspector/sections.hpp"

#include <gtest/gtest.h>

#include "ui/testing/inspector_panel.hpp"

namespace florn::ui::inspector {
namespace FLORN_UNIT {

using testing::InspectorPanel;

constexpr std::string_view kDash = "\u2014";

SelectionModel frame_model() { return SelectionModel::of_kind(SelectionKind::Frame); }

// A missing role gives -1, which matches no height expected below, so a section that was not built
// fails its comparison and the empty lookup is not dereferenced.
float height_of(const domain::layout::Resolved& layout, std::string_view role) {
  const auto frame = layout.get(role_id(role));
  return frame ? frame->height : -1.0F;
}

TEST(InspectorSections, ExpandedAndCollapsedSkeletons) {
  InspectorPanel panel;
  // Disclosure state is keyed by role id and has to be set before build. Stroke is left untouched
  // and comes out open.
  panel.disclosures[role_id("inspector/fill/disclosure")] = false;
  const SelectionModel model = frame_model();
  panel.build(model, "fill");
  panel.build(model, "stroke");
  const auto layout = panel.layout();
  // A collapsed section keeps its spacers and header but has no content child. The comparison
  // covers order as well as membership.
  EXPECT_EQ(panel.child_roles("inspector/fill"),
            (std::vector<std::string>{"inspector/fill/section-space", "inspector/fill/header-space",
                                      "inspector/fill/header", "inspector/fill/bottom-space"}));
  EXPECT_EQ(height_of(layout, "inspector/fill/section-space"), 1.0F);
  EXPECT_EQ(height_of(layout, "inspector/fill/header-space"), 9.0F);
  EXPECT_EQ(height_of(layout, "inspector/fill/header"), 16.0F);
  EXPECT_EQ(height_of(layout, "inspector/fill/bottom-space"), 18.0F);
  EXPECT_EQ(panel.entry("inspector/fill/chevron").name, "chevron-right");
  EXPECT_EQ(panel.entry("inspector/fill/disclosure").open, Tri::Off);

  EXPECT_EQ(height_of(layout, "inspector/stroke/header-space"), 33.0F);
  EXPECT_EQ(height_of(layout, "inspector/stroke/bottom-space"), 16.0F);
  EXPECT_TRUE(panel.has("inspector/stroke/content"));
  EXPECT_EQ(panel.entry("inspector/stroke/chevron").name, "chevron-down");
  // Both the title and the chevron toggle the section.
  const Intent toggle = Intent::ToggleDisclosure{role_id("inspector/stroke/disclosure")};
  EXPECT_EQ(panel.intent_on("inspector/stroke/disclosure"), toggle);
  EXPECT_EQ(panel.intent_on("inspector/stroke/chevron-slot"), toggle);
  // The header adds up to the section's width.
  EXPECT_EQ(layout.get(role_id("inspector/stroke/chevron-slot"))->x, 236.0F);
}

TEST(InspectorSections, CollapsedPositionKeepsItsAlignmentRow) {
  InspectorPanel panel;
  panel.disclosures[role_id("inspector/position/disclosure")] = false;
  // Key and role differ here: "transform" builds the roles under inspector/position, so a role
  // cannot be formed by pasting the key into a path.
  panel.build(frame_model(), "transform");
  const auto children = panel.child_roles("inspector/position");
  // Stops the test on a wrong count, since front() on an empty vector is undefined. The collapsed
  // fill section has four children, one fewer.
  ASSERT_EQ(children.size(), 5U);
  EXPECT_EQ(children.front(), "inspector/position/alignment");
}

TEST(InspectorSections, AddButtonsEnableByCount) {
  struct Case {
    std::string name;
    SelectionModel model;
    std::string key;
    std::string role;
    bool enabled;
  };
  SelectionModel strokes8 = frame_model();
  // The stroke and effect cases sit on both sides of a limit: eight strokes disable the button and
  // seven do not, as with sixteen and fifteen effects. The arrow access relies on frame_model
  // supplying a stroke list, whereas the effects are assigned whole.
  strokes8.common.strokes->assign(8, domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, 1.0F));
  SelectionModel strokes7 = strokes8;
  strokes7.common.strokes->pop_back();
  SelectionModel effects16 = frame_model();
  effects16.common.effects = std::vector<domain::Effect>(16, default_drop_shadow());
  SelectionModel effects15 = effects16;
  effects15.common.effects->pop_back();
  SelectionModel exports8 = frame_model();
  exports8.common.exports.resize(8);
  const std::vector<Case> cases = {
      {"eight strokes", strokes8, "stroke", "inspector/stroke/add", false},
      {"seven strokes", strokes7, "stroke", "inspector/stroke/add", true},
      {"sixteen effects", effects16, "effects", "inspector/effects/add", false},
      {"fifteen effects", effects15, "effects", "inspector/effects/add", true},
      {"eight exports", exports8, "export", "inspector/export/add", false},
      {"text fill", SelectionModel::of_kind(SelectionKind::Text), "fill", "inspector/fill/add", false},
      {"frame fill", frame_model(), "fill", "inspector/fill/add", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InspectorPanel panel;
    // section_role turns the key into its role prefix. The section is closed first, so these cases
    // also show that the add button is there in a collapsed header.
    panel.disclosures[role_id(section_role(c.key) + "/disclosure")] = false;
    panel.build(c.model, c.key);
    EXPECT_EQ(panel.entry(c.role).disabled, !c.enabled);
    // A disabled button registers no control at all, so its role has nothing to act on; an enabled
    // one registers exactly one.
    EXPECT_EQ(panel.on(c.role).size(), c.enabled ? 1U : 0U);
    if (!c.enabled) {
      EXPECT_EQ(panel.entry(c.role).tooltip, "Disabled");
    }
  }
  InspectorPanel panel;
  panel.build(strokes7, "stroke");
  // With seven strokes the intent carries 7, the position just past the last stroke when counting
  // from 0.
  EXPECT_EQ(panel.intent_on("inspector/stroke/add"), Intent{Intent::AddStroke{7}});
}

TEST(InspectorSections, DisplayLabels) {
  // Some keys have wording of their own, such as "hug" and "color"; others have their first letter
  // raised. Camel case is split, so "innerShadow" becomes "Inner shadow", and an empty key stays
  // empty. Raising works on characters, not bytes, and can lengthen the text, as the sharp s
  // shows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hug", "Hug contents"}, {"fill", "Fill container"}, {"color", "Colour"},  {"fixed", "Fixed"},
      {"Top", "Top"},          {"innerShadow", "Inner shadow"}, {"", ""},      {"space between", "Space between"},
      {"\u00dfeta", "SSeta"},  {"\u00e9tat", "\u00c9tat"}};
  for (const auto& [key, shown] : cases) EXPECT_EQ(display_label(key), shown) << key;
}

TEST(InspectorSections, NameBlockRegistersTheNameField) {
  InspectorPanel panel;
  SelectionModel model = frame_model();
  model.common.name = "Card";
  panel.build(model, "name");
  const auto controls = panel.on("inspector/name");
  ASSERT_EQ(controls.size(), 1U);
  EXPECT_EQ(controls[0].action, ControlAction{ControlAction::NameField{"Card"}});
  EXPECT_EQ(panel.text("inspector/name/value"), "Card");
  EXPECT_EQ(panel.entry("inspector/name/kind").name, "frame");

  InspectorPanel empty;
  SelectionModel scene = SelectionModel::of_kind(SelectionKind::Other);
  // With a count of 0 the name is still shown but no control is registered, so it can be read and
  // not edited.
  scene.common.count = 0;
  scene.common.name = "Page";
  empty.build(scene, "name");
  EXPECT_TRUE(empty.controls.empty());
  EXPECT_EQ(empty.text("inspector/name/value"), "Page");

  InspectorPanel instance;
  instance.build(SelectionModel::of_kind(SelectionKind::Instance), "name");
  EXPECT_EQ(instance.text("inspector/name/caption"), "COMPONENT \u00b7 1 INSTANCE");
  EXPECT_EQ(instance.entry("inspector/name/unlink").tooltip, "Disabled");
  EXPECT_TRUE(instance.on("inspector/name/unlink").empty());
}

TEST(InspectorRows, PairedRowsMixedFieldsAndBoxFields) {
  InspectorPanel panel;
  SelectionModel model = frame_model();
  // The set holds bare property keys, without the inspector/ prefix that the roles carry.
  model.mixed = {"a/2", "position/x"};
  auto context = panel.context();
  paired_number_row(context, model, "pairs",
                    {{"a/0", "One", 1.0F, numeric(7)}, {"a/1", "Two", 2.0F, numeric(7)},
                     {"a/2", "Three", 3.0F, numeric(7)}});
  // Items are dealt two to a row in order: a/0 and a/1 fill row 0, and a/2 stands alone in row 1.
  EXPECT_EQ(panel.child_roles("inspector/pairs/row/0").size(), 2U);
  EXPECT_EQ(panel.child_roles("inspector/pairs/row/1").size(), 1U);
  EXPECT_FALSE(panel.has("inspector/pairs/row/2"));
  EXPECT_EQ(panel.text("inspector/a/0/value"), "1");
  // A mixed field reads "—" and loses its scrub entry but keeps typing.
  EXPECT_EQ(panel.text("inspector/a/2/value"), kDash);
  EXPECT_TRUE(panel.on("inspector/a/2/label").empty());
  // Fatal because the next line indexes element 0. The std::get there throws if the action is not
  // a TypeNumber.
  ASSERT_EQ(panel.on("inspector/a/2").size(), 1U);
  EXPECT_TRUE(std::get<ControlAction::TypeNumber>(panel.on("inspector/a/2")[0].action.kind).property.mixed);
  EXPECT_EQ(panel.on("inspector/a/1/label").size(), 1U);
  EXPECT_FALSE(panel.on("inspector/a/1/label")[0].enabled);

  // This row marks a mixed value differently: the dash joins the label, the value 12 stays
  // readable and the label keeps its control.
  number_field_row(context, model, "position/x", "X", 12.0F, NumericField{1, 0, {}});
  EXPECT_EQ(panel.text("inspector/position/x/label"), "X \u2014");
  EXPECT_EQ(panel.entry("inspector/position/x/label").tooltip, "Mixed");
  EXPECT_EQ(panel.text("inspector/position/x/value"), "12");
  EXPECT_EQ(panel.on("inspector/position/x/label").size(), 1U);
}

TEST(InspectorRows, NumberFieldGeometryAndOmittedKeys) {
  InspectorPanel panel;
  SelectionModel model = frame_model();
  model.omitted = {"gone"};
  auto context = panel.context();
  number_field_row(context, model, "gap", "Gap", 4.0F, NumericField{7, 0, {}});
  number_field_row(context, model, "gone", "Gone", 4.0F, NumericField{7, 0, {}});
  choice_row(context, model, "gone", "Gone", "x", {{"x", Intent::Flip{}}});
  EXPECT_FALSE(panel.has("inspector/gone"));
  // The count covers the whole panel, so it would also rise if an omitted row registered a control
  // without building a node.
  EXPECT_EQ(panel.controls.size(), 2U);
  const auto layout = panel.layout();
  // The value takes the row beside its caption and a gap of 6, up to the
  // right padding of 9.
  const auto label = layout.get(role_id("inspector/gap/label"));
  const auto value = layout.get(role_id("inspector/gap/value"));
  ASSERT_TRUE(label && value);
  EXPECT_EQ(label->x, 9.0F);
  EXPECT_GT(label->width, 0.0F);
  EXPECT_EQ(value->x, label->x + label->width + 6.0F);
  // The value ends at 239 however wide the caption turns out.
  EXPECT_EQ(value->x + value->width, 248.0F - 9.0F);
  EXPECT_EQ(panel.text("inspector/gap/value"), "4");
  EXPECT_EQ(panel.entry("inspector/gap").name, "Gap");
  EXPECT_EQ(panel.entry("inspector/gap").tooltip, "4");
  EXPECT_EQ(panel.entry("inspector/gap").kind, RoleKind::NumberField);
}

TEST(InspectorRows, ChoiceRowsShowModesDestinationsAndSegments) {
  InspectorPanel panel;
  SelectionModel model = frame_model();
  model.mixed = {"size/height/mode"};
  auto context = panel.context();
  const std::vector<std::pair<std::string, std::string>> modes = {{"hug", "Hug"}, {"fill", "Fill"}, {"other", "Fixed"}};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    // The index gives the three rows distinct roles in one panel. An unlisted mode such as "other"
    // reads "Fixed", and the wording is shorter than display_label's, "Hug" against "Hug
    // contents".
    const std::string key = fmt::format("size/width{}/mode", i);
    choice_row(context, model, key, "Width", modes[i].first, {});
    EXPECT_EQ(panel.text("inspector/" + key + "/value"), modes[i].second);
  }
  choice_row(context, model, "size/height/mode", "Height", "hug", {});
  // Being in the mixed set wins over the mode passed in.
  EXPECT_EQ(panel.text("inspector/size/height/mode/value"), "Mixed");
  choice_row(context, model, "export/destination", "Destination", "my exports",
             {{"my exports", Intent::ChooseExportDestination{0}}});
  // The destination is shown letter for letter; display_label would have raised the first letter.
  EXPECT_EQ(panel.text("inspector/export/destination/value"), "my exports");
  const auto menu = panel.intent_on("inspector/export/destination");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->get_if<Intent::OpenChoiceMenu>()->options[0].label, "my exports");

  // The last argument picks the active tab counting from 0, so 1 selects "B", which also becomes
  // the tooltip.
  EXPECT_EQ(segmented_control(context, "inspector/seg", "Seg",
                              {{"A", Intent::Flip{}}, {"B", Intent::Flip{}}, {"C", Intent::Flip{}}}, true, 1),
            3U);
  const auto layout = panel.layout();
  EXPECT_EQ(layout.get(role_id("inspector/seg/tab/0"))->width, 80.0F);
  EXPECT_EQ(panel.entry("inspector/seg/tab/1").active, Tri::On);
  EXPECT_EQ(panel.entry("inspector/seg").tooltip, "B");
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::inspector
