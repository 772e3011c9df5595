/*
 * Builds single inspector sections from hand-made selection models and checks the nodes, texts,
 * controls and layout that come out. A case starts from `SelectionModel::of_kind`, changes the
 * fields it is about and hands the model to a fresh `InspectorPanel` with a section name; the
 * shape case calls its row builder directly instead. Results are read back by role string: `entry`
 * for kind, name and state, `text` for what is shown, `on` and `intent_on` for what a click does,
 * `layout` for positions. Panels share nothing, so disclosures, scroll offsets and mixed or
 * omitted keys must be in place before the build they are meant to affect.
 */
#include "ui/bands/inspector/sections.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "ui/testing/inspector_panel.hpp"

namespace florn::ui::inspector {
namespace FLORN_UNIT {

using testing::InspectorPanel;

// Compared as exact UTF-8 text. Some mixed fields show this dash and others the word "Mixed", so
// an expectation has to name the right one for its field.
constexpr std::string_view kDash = "\u2014";

domain::Paint solid(float r, float g, float b, float a) {
  return domain::Paint{domain::Paint::Solid{domain::Rgba{r, g, b, a}, true}};
}

// ------------------------------------------------------------ geometry

TEST(InspectorGeometryRows, AlignButtonsFollowCountParentAndLayout) {
  struct Case {
    std::uint64_t count;
    bool nested;
    bool constraints_apply;
    bool blocked;
    bool align;
    bool distribute;
  };
  // The rows fix these rules: a lone layer aligns when nested, two layers align but do not
  // distribute, and three distribute even while alignment is blocked. A count of 0 enables
  // neither, although that row sets both nested and constraints.
  const std::vector<Case> cases = {
      {1, false, false, false, false, false}, {1, true, false, false, true, false},
      {1, false, true, true, false, false},   {2, false, false, false, true, false},
      {3, false, false, true, false, true},   {0, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("count {} nested {} constraints {} blocked {}", c.count, c.nested, c.constraints_apply,
                             c.blocked));
    InspectorPanel panel;
    SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
    model.common.count = c.count;
    model.common.nested = c.nested;
    model.common.constraints_apply = c.constraints_apply;
    model.common.align_blocked = c.blocked;
    panel.build(model, "transform");
    for (const char* name : {"left", "center", "right", "top", "middle", "bottom"}) {
      const std::string role = fmt::format("inspector/position/alignment/{}", name);
      EXPECT_EQ(panel.entry(role).disabled, !c.align) << name;
      // A button that cannot act has to say so in its tooltip; the tooltip of an enabled button is
      // left unchecked.
      if (!c.align) {
        EXPECT_EQ(panel.entry(role).tooltip, "Disabled");
      }
    }
    EXPECT_EQ(panel.entry("inspector/position/alignment/vertical").disabled, !c.distribute);
  }
}

TEST(InspectorGeometryRows, TextResizeDecidesEditableSize) {
  // Resize 0 makes both sides read-only, 1 frees the width alone and 2 frees both.
  struct Case {
    std::uint8_t resize;
    bool width_editable;
    bool height_editable;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
    // The cast matters for the trace: streamed as an 8-bit value, the number would print as a raw
    // character.
    SCOPED_TRACE(static_cast<int>(c.resize));
    InspectorPanel panel;
    SelectionModel model = SelectionModel::of_kind(SelectionKind::Text);
    model.text->resize = c.resize;
    model.common.width = 12.5F;
    panel.build(model, "transform");
    const auto layout = panel.layout();
    for (const auto& [role, editable] : {std::pair{"inspector/size/width", c.width_editable},
                                         std::pair{"inspector/size/height", c.height_editable}}) {
      // Editable is checked from two sides: the entry's kind, and whether the box has any control.
      // A field that looked like a number box but took no typing would fail the second check.
      EXPECT_EQ(panel.entry(role).kind == RoleKind::NumberField, editable) << role;
      EXPECT_EQ(panel.on(role).empty(), !editable) << role;
      // The width stays 116 in all three modes, so a read-only side takes the same room as an
      // editable one and the row does not shift when the resize mode changes.
      EXPECT_EQ(layout.get(role_id(role))->width, 116.0F) << role;
    }
    if (!c.width_editable) {
      EXPECT_EQ(panel.text("inspector/size/width/value"), "12.5");
    }
  }
  InspectorPanel fill;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  // A frame's width can be read-only too: sizing mode 1 leaves the width field without a control,
  // whatever the kind of node.
  model.common.sizing.width->mode = 1;
  fill.build(model, "transform");
  EXPECT_TRUE(fill.on("inspector/size/width").empty());
  EXPECT_EQ(fill.entry("inspector/position/rotation").name, "Rotation");
  // The visible label is just the angle sign, so the entry's name has to carry the word
  // "Rotation".
  EXPECT_EQ(fill.text("inspector/position/rotation/label"), "\u2220");
}

TEST(InspectorGeometryRows, ConstraintPickerSelection) {
  struct Case {
    std::uint8_t horizontal;
    std::uint8_t vertical;
    bool mixed;
    std::string selected;  // empty: none
  };
  // In the cell's role the first index is the horizontal constraint and the second the vertical
  // one: horizontal 2 with vertical 1 selects "2/1". The grid is three by three, so a 3 or 4 on
  // either axis has no cell and nothing is selected. One mixed axis is enough to clear the
  // selection, even where the stored values are 0 and 0.
  const std::vector<Case> cases = {
      {0, 0, false, "0/0"}, {2, 1, false, "2/1"}, {3, 0, false, ""}, {0, 4, false, ""}, {0, 0, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", c.horizontal, c.vertical, c.mixed));
    InspectorPanel panel;
    SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
    model.common.constraints = {c.horizontal, c.vertical};
    if (c.mixed) model.mixed = {"constraints/vertical"};
    panel.build(model, "constraints");
    const auto layout = panel.layout();
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col) {
        const std::string cell = fmt::format("inspector/constraints/point/{}/{}", r, col);
        // An empty `selected` equals none of the nine formatted names, so for such a case all the
        // cells are expected to be off with the small dot.
        const bool on = fmt::format("{}/{}", r, col) == c.selected;
        EXPECT_EQ(panel.entry(cell).active, tri(on)) << cell;
        EXPECT_EQ(layout.get(role_id(cell + "/dot"))->width, on ? 10.0F : 6.0F) << cell;
      }
    }
  }
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  model.common.constraints = {3, 0};
  panel.build(model, "constraints");
  // A value the grid cannot show still has its wording in the menu field, so horizontal 3 reads
  // "Stretch" there.
  EXPECT_EQ(panel.text("inspector/constraints/horizontal/value"), "Stretch");
  EXPECT_EQ(panel.entry("inspector/constraints/point/0/0").name, "Constraint: start / start");
}

TEST(InspectorGeometryRows, ShapeFieldsSplitTheRow) {
  struct Case {
    domain::Shape shape;
    std::size_t fields;
    float width;
  };
  // The widths follow from a 248 wide section with 10 between fields: three fields get (248 - 20)
  // / 3 = 76 and two get (248 - 10) / 2 = 119. A line has no fields of its own.
  const std::vector<Case> cases = {{domain::Shape{domain::Shape::Ellipse{}}, 3, 76.0F},
                                   {domain::Shape{domain::Shape::Polygon{}}, 2, 119.0F},
                                   {domain::Shape{domain::Shape::Star{}}, 2, 119.0F},
                                   {domain::Shape{domain::Shape::Line{}}, 0, 0.0F}};
  for (const Case& c : cases) {
    InspectorPanel panel;
    SelectionModel model = SelectionModel::of_kind(SelectionKind::Path);
    model.path->shape = c.shape;
    auto context = panel.context();
    shape_rows(context, model);
    const auto children = panel.child_roles("inspector/shape/fields");
    // Has to stop the test on a mismatch, because `front()` below needs at least one child; the
    // case with no fields leaves the loop before that.
    ASSERT_EQ(children.size(), c.fields);
    if (c.fields == 0) continue;
    EXPECT_EQ(panel.layout().get(role_id(children.front()))->width, c.width);
  }
}

// ------------------------------------------------------ layout and text

TEST(InspectorLayoutRows, PaddingsAndPicker) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  // The four paddings differ, so the summary field shows the dash while the fields per side keep
  // their own 8 and 0. Once all four are 8, the summary shows "8".
  model.auto_layout = AutoLayoutModel{{8, 0, 8, 0}, 4, 3, 1, 1, false};
  panel.build(model, "auto-layout");
  EXPECT_EQ(panel.text("inspector/auto-layout/padding/value"), kDash);
  EXPECT_EQ(panel.text("inspector/auto-layout/padding/0/value"), "8");
  EXPECT_EQ(panel.text("inspector/auto-layout/padding/1/value"), "0");
  EXPECT_EQ(panel.entry("inspector/auto-layout/enabled/tab/1").active, Tri::On);
  // Vertical layout: only the middle row is enabled; cross 1 is its centre.
  EXPECT_FALSE(panel.entry("inspector/auto-layout/point/1/0").disabled);
  EXPECT_TRUE(panel.entry("inspector/auto-layout/point/0/1").disabled);
  EXPECT_EQ(panel.entry("inspector/auto-layout/point/1/1").active, Tri::On);
  EXPECT_EQ(panel.entry("inspector/auto-layout/point/1/1").name, "Align center");
  EXPECT_EQ(panel.text("inspector/auto-layout/primary/value"), "Space between");

  InspectorPanel even;
  model.auto_layout->padding = {8, 8, 8, 8};
  even.build(model, "auto-layout");
  EXPECT_EQ(even.text("inspector/auto-layout/padding/value"), "8");

  InspectorPanel freeform;
  // Without an auto layout the section shrinks to its on/off switch, and tab 0 is the active one;
  // with a layout present it is tab 1.
  freeform.build(SelectionModel::of_kind(SelectionKind::Frame), "auto-layout");
  EXPECT_EQ(freeform.child_roles("inspector/auto-layout/content"),
            (std::vector<std::string>{"inspector/auto-layout/enabled"}));
  EXPECT_EQ(freeform.entry("inspector/auto-layout/enabled/tab/0").active, Tri::On);
}

TEST(InspectorTextRows, AutoLineHeightAndPairing) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Text);
  model.text->weight = 5;
  model.text->resize = 0;
  // Two mixed keys in one section with different wording: the family shows the dash, the style the
  // word "Mixed".
  model.mixed = {"text/family", "text/style"};
  panel.build(model, "text");
  EXPECT_FALSE(panel.has("inspector/text/line-height"));
  // While the line height is automatic there is no field for its value, so the mode shares its row
  // with letter spacing. Setting the mode to 1 below brings the value field back.
  EXPECT_EQ(panel.child_roles("inspector/text/line-letter"),
            (std::vector<std::string>{"inspector/text/line-height-mode", "inspector/text/letter-spacing"}));
  EXPECT_EQ(panel.child_roles("inspector/text/weight-size"),
            (std::vector<std::string>{"inspector/text/weight", "inspector/text/size"}));
  EXPECT_EQ(panel.text("inspector/text/family/value"), kDash);
  EXPECT_EQ(panel.text("inspector/text/weight/value"), "Semi bold");
  EXPECT_EQ(panel.text("inspector/text/style/value"), "Mixed");
  EXPECT_EQ(panel.text("inspector/text/resize/value"), "Auto width");
  const auto content = panel.child_roles("inspector/text/content");
  // The pair row must take the second place in the section, where its fields belong, and not be
  // appended after everything else.
  EXPECT_EQ(content[1], "inspector/text/weight-size");

  InspectorPanel multiple;
  model.text->line_height_mode = 1;
  multiple.build(model, "text");
  EXPECT_TRUE(multiple.has("inspector/text/line-height"));
}

// --------------------------------------------- paints, effects, export

TEST(InspectorPaintRows, StrokeAlignmentCapsAndDashes) {
  InspectorPanel rect;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  model.common.strokes->push_back(domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, 2.0F));
  rect.build(model, "stroke");
  // A frame's stroke offers its alignment as segments and has no cap row, unlike the open path
  // below.
  EXPECT_EQ(rect.entry("inspector/stroke/0/alignment").kind, RoleKind::TabList);
  EXPECT_FALSE(rect.has("inspector/stroke/0/cap"));
  EXPECT_EQ(rect.text("inspector/stroke/0/width/value"), "2");

  InspectorPanel open;
  SelectionModel path = SelectionModel::of_kind(SelectionKind::Path);
  domain::Stroke dashed = domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, 1.0F);
  // Dashes are shown as one text, joined by semicolons in their shortest form: 0.5 and 1.0 give
  // "0.5;1".
  dashed.dashes = {0.5F, 1.0F};
  path.common.strokes->push_back(dashed);
  path.path->closed = false;
  open.build(path, "stroke");
  EXPECT_EQ(open.text("inspector/stroke/0/dashes/value"), "0.5;1");
  EXPECT_TRUE(open.has("inspector/stroke/0/cap"));
  EXPECT_TRUE(open.has("inspector/stroke/0/dash-offset"));
  const auto menu = open.intent_on("inspector/stroke/0/alignment");
  ASSERT_TRUE(menu);
  const auto& options = menu->get_if<Intent::OpenChoiceMenu>()->options;
  // On an open path the alignment is a menu instead of segments, with "Center" as its one option.
  // The size must hold before the option is indexed, hence the assert.
  ASSERT_EQ(options.size(), 1U);
  EXPECT_EQ(options[0].label, "Center");
}

TEST(InspectorPaintRows, FillOpacityAndMixedKinds) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  model.common.fills = std::vector<domain::Paint>{solid(0, 0, 0, 0.25F), domain::Paint{domain::Paint::Image{}}};
  // The mixed key names one fill by its index. Fill 0 therefore loses the click on its paint and
  // swatch, while fill 1 keeps its own.
  model.mixed = {"fill/0/kind"};
  panel.build(model, "fill");
  EXPECT_EQ(panel.text("inspector/fill/0/alpha/value"), "25%");
  EXPECT_EQ(panel.text("inspector/fill/1/alpha/value"), "100%");
  // The image fill shows a fixed looking "100%" that cannot be edited. Both ways in are checked:
  // typing on the box and scrubbing on the label.
  EXPECT_TRUE(panel.entry("inspector/fill/1/alpha").disabled);
  EXPECT_TRUE(panel.on("inspector/fill/1/alpha").empty());
  EXPECT_TRUE(panel.on("inspector/fill/1/alpha/label").empty());
  EXPECT_EQ(panel.layout().get(role_id("inspector/fill/0/alpha"))->x, 138.0F);
  EXPECT_EQ(panel.text("inspector/fill/0/kind"), "Mixed");
  EXPECT_TRUE(panel.on("inspector/fill/0/paint").empty());
  EXPECT_TRUE(panel.on("inspector/fill/0/swatch").empty());
  EXPECT_FALSE(panel.on("inspector/fill/1/paint").empty());
}

TEST(InspectorPaintRows, EffectRows) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  // The pair covers both shapes of an effect row. The blur shows its radius in the row and has no
  // details, so its chevron is a plain icon without a control; the shadow's chevron toggles a
  // details block.
  model.common.effects =
      std::vector<domain::Effect>{domain::Effect{domain::Effect::LayerBlur{6.0F, true}}, default_drop_shadow()};
  panel.build(model, "effects");
  EXPECT_EQ(panel.entry("inspector/effects/0/radius").name, "Radius");
  EXPECT_EQ(panel.text("inspector/effects/0/radius/value"), "6");
  EXPECT_EQ(panel.entry("inspector/effects/0/disclosure").name, "chevron-right");
  EXPECT_EQ(panel.entry("inspector/effects/0/disclosure").kind, RoleKind::Icon);
  EXPECT_TRUE(panel.on("inspector/effects/0/disclosure").empty());
  EXPECT_FALSE(panel.has("inspector/effects/0/details/0"));
  EXPECT_EQ(panel.text("inspector/effects/0/kind/value"), "Layer blur");

  EXPECT_EQ(panel.intent_on("inspector/effects/1/disclosure"),
            Intent{Intent::ToggleDisclosure{role_id("inspector/effects/1/disclosure")}});
  EXPECT_EQ(panel.text("inspector/effects/1/color/kind"), "<none>");
  // The caption joins the hex colour and the alpha as a percentage: black at 0.25 gives "000000",
  // a middle dot and "25%".
  EXPECT_EQ(colour_caption(domain::Rgba{0, 0, 0, 0.25F}), "000000 \u00b7 25%");
  EXPECT_TRUE(panel.has("inspector/effects/1/details/1"));
  EXPECT_EQ(panel.text("inspector/effects/1/color/name"), "000000 \u00b7 25%");

  InspectorPanel collapsed;
  // The build reads the map, so the entry must be set first. No entry was set for the panel above,
  // which is why its shadow details were present.
  collapsed.disclosures[role_id("inspector/effects/1/disclosure")] = false;
  model.mixed = {"effects/0/kind"};
  collapsed.build(model, "effects");
  EXPECT_FALSE(collapsed.has("inspector/effects/1/details/0"));
  EXPECT_EQ(collapsed.text("inspector/effects/0/kind/value"), "Mixed");
}

TEST(InspectorPaintRows, ExportDestinations) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  model.common.exports.resize(1);
  panel.build(model, "export");
  EXPECT_TRUE(panel.entry("inspector/export/0/publish").disabled);
  EXPECT_TRUE(panel.on("inspector/export/0/publish").empty());
  // With no destinations at all the field shows its fallback text and opens nothing, and
  // publishing is disabled.
  EXPECT_EQ(panel.text("inspector/export/destination/value"), "No approved destination");
  EXPECT_TRUE(panel.on("inspector/export/destination").empty());
  EXPECT_TRUE(panel.on("inspector/export/0/scale/label").empty());
  EXPECT_FALSE(panel.has("inspector/export/status"));

  InspectorPanel empty;
  SelectionModel none = SelectionModel::of_kind(SelectionKind::Frame);
  none.common.destinations = {"Desk"};
  // The index 3 lies past the single destination, so the fallback text is shown again. This time
  // the field stays clickable, because there is a destination to choose.
  none.common.destination = 3;
  empty.build(none, "export");
  EXPECT_EQ(empty.text("inspector/export/empty/value"), "No export settings");
  EXPECT_EQ(empty.text("inspector/export/destination/value"), "No approved destination");
  EXPECT_FALSE(empty.on("inspector/export/destination").empty());
}

TEST(InspectorPaintRows, StyleRowsPerKind) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Text);
  model.common.style_name = "Heading";
  model.common.count = 2;
  panel.build(model, "styles");
  EXPECT_FALSE(panel.has("inspector/styles/color/apply"));
  EXPECT_TRUE(panel.has("inspector/styles/text/apply"));
  // Creating a style is disabled here with two layers selected; the frame below, where the count
  // is left as it was, does get a create intent.
  EXPECT_TRUE(panel.entry("inspector/styles/text/create").disabled);

  InspectorPanel frame;
  SelectionModel framed = SelectionModel::of_kind(SelectionKind::Frame);
  framed.common.effects.emplace();
  framed.common.style_name = "Card";
  // The first number picks the row a style belongs to: 2 goes to the effect row and 0 to the
  // colour row. The flag marks the applied one, so the effect row reads "Applied" and can be
  // detached, while the colour row shows the dash and cannot.
  framed.common.styles = {{2, "Soft", true}, {0, "Brand", false}};
  frame.build(framed, "styles");
  EXPECT_TRUE(frame.has("inspector/styles/color/apply"));
  EXPECT_FALSE(frame.has("inspector/styles/text/apply"));
  EXPECT_EQ(frame.text("inspector/styles/effect/apply/value"), "Applied");
  EXPECT_EQ(frame.text("inspector/styles/color/apply/value"), "\u2014");
  EXPECT_FALSE(frame.entry("inspector/styles/effect/detach").disabled);
  EXPECT_TRUE(frame.entry("inspector/styles/color/detach").disabled);
  EXPECT_EQ(frame.intent_on("inspector/styles/color/create"), (Intent{Intent::CreateStyle{"Card", 0}}));
  const auto menu = frame.intent_on("inspector/styles/color/apply");
  ASSERT_TRUE(menu);
  // The menu lists the styles of its own row, yet `ApplyStyle` carries the position in the model's
  // whole list. "Brand" is the first option here but second in `styles`, so its intent holds 1;
  // numbering the filtered options instead would apply "Soft".
  EXPECT_EQ(menu->get_if<Intent::OpenChoiceMenu>()->options,
            (std::vector<ChoiceOption>{{"Brand", Intent::ApplyStyle{1}}}));
}

TEST(InspectorPaintRows, TextFillIsItsColour) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Text);
  // The number given here comes back unchanged in the detach intent, so the row detaches the bound
  // style itself and not a list position.
  model.common.bound_styles = {{4, "Ink"}};
  panel.build(model, "fill");
  EXPECT_EQ(panel.entry("inspector/fill/text-color").name, "Colour");
  EXPECT_EQ(panel.intent_on("inspector/fill/text-color"), (Intent{Intent::OpenColourPicker{}}));
  EXPECT_EQ(panel.text("inspector/fill/text-style"), "Ink");
  EXPECT_EQ(panel.intent_on("inspector/fill/text-detach"), (Intent{Intent::DetachStyle{4}}));
  EXPECT_FALSE(panel.has("inspector/fill/0/kind-row"));
}

TEST(InspectorAppearanceRows, RadiiBlendMaskAndPairing) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  model.common.corner_radius = domain::CornerRadius{4, 4, 4, 8};
  model.common.blend = 1;
  model.common.opacity = 0.25F;
  model.mixed = {"appearance/mask"};
  panel.build(model, "appearance");
  EXPECT_EQ(panel.text("inspector/position/radius/value"), kDash);
  // Unequal corners make the combined radius mixed even though its key is not in `model.mixed`.
  // The typing control must carry that flag and start from 0, not from the first corner's 4.
  EXPECT_TRUE(std::get<ControlAction::TypeNumber>(panel.on("inspector/position/radius")[0].action.kind).property.mixed);
  EXPECT_EQ(std::get<ControlAction::TypeNumber>(panel.on("inspector/position/radius")[0].action.kind).shown, 0.0F);
  const std::vector<std::string> corners = {"4", "4", "4", "8"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(panel.text(fmt::format("inspector/position/corner/{}/value", i)), corners[i]);
  }
  EXPECT_EQ(panel.child_roles("inspector/position/corners/row/0").size(), 2U);
  // `model.mixed` holds just the mask key here; the blend reads "Mixed" because of its own value
  // 1.
  EXPECT_EQ(panel.text("inspector/appearance/blend/value"), "Mixed");
  // Opacity is scaled to 0–100 and shown without a percent sign, unlike the alpha of a fill.
  EXPECT_EQ(panel.text("inspector/appearance/opacity/value"), "25");
  EXPECT_EQ(panel.text("inspector/appearance/mask/value"), "Mixed");
  // A click on a mixed mask turns it on for the whole selection.
  EXPECT_EQ(panel.intent_on("inspector/appearance/mask"), Intent{Intent::SetMask{true}});
  EXPECT_EQ(panel.child_roles("inspector/appearance/opacity-blend").size(), 2U);
  EXPECT_EQ(panel.child_roles("inspector/appearance/visibility-lock").size(), 2U);

  InspectorPanel hidden;
  // Takes effect in the `alone` panel; `hidden` is built from a fresh text model, which has
  // neither a radius nor a mask row.
  model.omitted = {"appearance/locked"};
  hidden.build(SelectionModel::of_kind(SelectionKind::Text), "appearance");
  EXPECT_FALSE(hidden.has("inspector/position/radius"));
  EXPECT_FALSE(hidden.has("inspector/appearance/mask"));
  InspectorPanel alone;
  alone.build(model, "appearance");
  // With the lock field omitted there is nothing to pair, so no shared row is made and the
  // visibility field stays by itself.
  EXPECT_FALSE(alone.has("inspector/appearance/visibility-lock"));
  EXPECT_TRUE(alone.has("inspector/appearance/visible"));
}

TEST(InspectorComponentRows, OverridesWindow) {
  struct Case {
    std::size_t overrides;
    float offset;
    // The rows built run from `first` up to but not including `end`; `first_y` is measured from
    // the top of the list.
    std::size_t first;
    std::size_t end;
    float first_y;
    float list_height;
  };
  // Rows are 28 high with 8 between, a pitch of 36, in a list at most 160 high, and two extra rows
  // are built on either side. At 360 the view starts at row 360 / 36 = 10, so building starts at
  // 8, placed at 8 * 36 - 360 = -72; it ends at 520 / 36, rounded up to 15, plus 2 = 17. Five rows
  // are 172 high, so an offset of 100 is cut to 12. A negative or NaN offset counts as 0, and
  // `end` never passes the number of overrides.
  const std::vector<Case> cases = {
      {20, 360.0F, 8, 17, -72.0F, 160.0F},
      {1, 0.0F, 0, 1, 0.0F, 28.0F},
      {5, 100.0F, 0, 5, -12.0F, 160.0F},
      {5, -40.0F, 0, 5, 0.0F, 160.0F},
      {20, std::numeric_limits<float>::quiet_NaN(), 0, 7, 0.0F, 160.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} at {}", c.overrides, c.offset));
    InspectorPanel panel;
    SelectionModel model = SelectionModel::of_kind(SelectionKind::Instance);
    model.instance->main = "Button";
    for (std::size_t i = 0; i < c.overrides; ++i) {
      model.instance->overrides.push_back({fmt::format("Layer {}", i), "fill", "FF0000"});
    }
    ListOffsets offsets;
    offsets[role_id("inspector/component/overrides")] = c.offset;
    panel.build(model, "component", &offsets);
    const auto rows = panel.child_roles("inspector/component/overrides");
    ASSERT_EQ(rows.size(), c.end - c.first);
    EXPECT_EQ(rows.front(), fmt::format("inspector/component/overrides/row/{}", c.first));
    const auto layout = panel.layout();
    EXPECT_EQ(layout.get(role_id(rows.front()))->y, c.first_y);
    EXPECT_EQ(layout.get(role_id("inspector/component/overrides"))->height, c.list_height);
  }
  InspectorPanel spatial;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Instance);
  // A spatial instance gets no edit-scene button; the default one below does, with x 220 leaving
  // 28 of the 248 wide section.
  model.instance->spatial = true;
  spatial.build(model, "component");
  EXPECT_FALSE(spatial.has("inspector/component/edit-scene"));
  EXPECT_EQ(spatial.text("inspector/component/empty"), "No overrides");
  InspectorPanel linked;
  linked.build(SelectionModel::of_kind(SelectionKind::Instance), "component");
  EXPECT_EQ(linked.layout().get(role_id("inspector/component/edit-scene"))->x, 220.0F);
}

// ------------------------------------------------------------ prototype

TEST(InspectorPrototypeRows, Interactions) {
  InspectorPanel panel;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Path);
  model.common.prototype_names = {"Home", "Detail"};
  model.common.prototype.target_indices = {0, 1};
  InteractionModel push;
  push.target = 1;
  push.transition = domain::Transition{300, domain::Easing::EaseOut, domain::TransitionKind::Push,
                                       domain::TransitionDirection::Left};
  InteractionModel back;
  InteractionModel lost;
  // Index 5 has no entry among the two targets, so the field falls back to the dash instead of a
  // name.
  lost.target = 5;
  model.common.interactions = {push, back, lost};
  // Runs parallel to `interactions`: the flag at position 1 makes the second one read "Back", and
  // a back action has no target row.
  model.common.prototype.back = {false, true, false};
  panel.build(model, "prototype");
  EXPECT_EQ(panel.intent_on("inspector/prototype/interactions/add"),
            (Intent{Intent::EditInteraction{8, 0, 0, 3}}));
  EXPECT_EQ(panel.text("inspector/prototype/0/trigger/value"), "Click");
  EXPECT_EQ(panel.text("inspector/prototype/0/target/value"), "Detail");
  EXPECT_EQ(panel.text("inspector/prototype/0/kind/value"), "Push");
  EXPECT_EQ(panel.text("inspector/prototype/0/easing/value"), "Ease out");
  EXPECT_EQ(panel.text("inspector/prototype/0/duration/value"), "300");
  EXPECT_EQ(panel.entry("inspector/prototype/0/direction/0").active, Tri::On);
  EXPECT_EQ(panel.text("inspector/prototype/1/action/value"), "Back");
  EXPECT_FALSE(panel.has("inspector/prototype/1/target"));
  EXPECT_EQ(panel.text("inspector/prototype/2/target/value"), kDash);
  const auto transition = panel.intent_on("inspector/prototype/0/kind");
  ASSERT_TRUE(transition);
  // The popup intent carries the id of the field it was opened from.
  EXPECT_EQ(transition->get_if<Intent::OpenTransitionPopup>()->field, role_id("inspector/prototype/0/kind"));
  EXPECT_TRUE(panel.has("inspector/prototype/bottom"));

  InspectorPanel collapsed;
  // The model is the same as above, so the closed disclosure alone must remove the interaction
  // blocks and the section's bottom part.
  collapsed.disclosures[role_id("inspector/prototype/interactions/disclosure")] = false;
  collapsed.build(model, "prototype");
  EXPECT_FALSE(collapsed.has("inspector/prototype/bottom"));
  EXPECT_FALSE(collapsed.has("inspector/prototype/0/block"));
}

TEST(InspectorPrototypeRows, SceneDevice) {
  InspectorPanel panel;
  SelectionModel scene = SelectionModel::of_kind(SelectionKind::Other);
  scene.common.count = 0;
  panel.build(scene, "prototype");
  EXPECT_TRUE(panel.entry("inspector/prototype/flows/add").disabled);
  EXPECT_EQ(panel.text("inspector/prototype/device/model/value"), "Screen only");
  EXPECT_EQ(panel.text("inspector/prototype/device/finish/value"), "Black");
  // With no device model set there are no finish swatches, though the finish still has a text.
  EXPECT_FALSE(panel.has("inspector/prototype/device/finish/0"));
  EXPECT_EQ(panel.text("inspector/prototype/device/background/value"), "canvas");
  EXPECT_EQ(panel.entry("inspector/prototype/device/orientation/0").active, Tri::On);
  EXPECT_TRUE(panel.has("inspector/prototype/flows/bottom"));

  InspectorPanel phone;
  scene.common.prototype.device.model = "iphone-16-pro";
  scene.common.prototype.device.finish = "silver";
  scene.common.prototype.device.background = domain::Background{domain::Background::Color{{1.0F, 0.5F, 0.0F, 1.0F}}};
  phone.build(scene, "prototype");
  EXPECT_EQ(phone.text("inspector/prototype/device/model/value"), "iPhone 16 Pro");
  EXPECT_EQ(phone.text("inspector/prototype/device/finish/value"), "White / Silver");
  const auto layout = phone.layout();
  // The swatches sit 16 apart at 207 and 223. The value text beside them is cut to 139 wide from x
  // 60, so it ends at 199, 8 before the first swatch.
  EXPECT_EQ(layout.get(role_id("inspector/prototype/device/finish/0"))->x, 207.0F);
  EXPECT_EQ(layout.get(role_id("inspector/prototype/device/finish/1"))->x, 223.0F);
  EXPECT_EQ(phone.entry("inspector/prototype/device/finish/1").active, Tri::On);
  const auto value = layout.get(role_id("inspector/prototype/device/finish/value"));
  EXPECT_EQ(value->width, 139.0F);
  EXPECT_EQ(value->x, 60.0F);
  // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 becomes 128, hex 80. Truncating
  // would give 7F.
  EXPECT_EQ(phone.text("inspector/prototype/device/background/value"), "FF8000");
  EXPECT_EQ(colour_hex(domain::Rgba{1.0F, 0.5F, 0.0F, 1.0F}), "FF8000");
}

TEST(InspectorPrototypeRows, Scrolling) {
  InspectorPanel sticky;
  SelectionModel layer = SelectionModel::of_kind(SelectionKind::Path);
  layer.common.prototype.scroll_position = ScrollPositionModel{2, 1, 1, 12.0F};
  layer.common.prototype.frame_name = "Feed";
  sticky.build(layer, "prototype");
  EXPECT_EQ(sticky.text("inspector/prototype/position/value"), "Sticky");
  EXPECT_EQ(sticky.entry("inspector/prototype/edge/1").active, Tri::On);
  EXPECT_EQ(sticky.text("inspector/prototype/until/value"), "The frame ends");
  // The note is assembled from the chosen edge, here the bottom, and the name of the enclosing
  // frame.
  EXPECT_EQ(sticky.text("inspector/prototype/sticky-note"),
            "Stays at the bottom while Feed is on screen, then scrolls away with it.");

  InspectorPanel frame;
  SelectionModel model = SelectionModel::of_kind(SelectionKind::Frame);
  // This id belongs to none of the start choices, so the field shows the dash, yet its menu still
  // opens with "Top" first so that a valid start can be picked.
  model.common.prototype.behaviour.start = role_id("elsewhere");
  frame.build(model, "prototype");
  EXPECT_FALSE(frame.has("inspector/prototype/interactions/header"));
  EXPECT_EQ(frame.text("inspector/prototype/overflow/value"), "No scrolling");
  EXPECT_EQ(frame.text("inspector/prototype/start/value"), kDash);
  const auto menu = frame.intent_on("inspector/prototype/start");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->get_if<Intent::OpenChoiceMenu>()->options.front().label, "Top");
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::inspector
