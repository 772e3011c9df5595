// The inspector's model of one node and of a selection, built from a real
// document: the box a 2D scene shows (world transform, scaled bounds), the
// text section from the spans, the placement flags, the component rows'
// value texts, the prototype rows' targets and what a 3D scene leaves out.

#include "editor/panels/node_inspector_model.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "ui/testing/inspector_panel.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace sd = scene_draw::testing;
using sd::SceneFixture;
using ui::inspector::SelectionModel;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

base::Quat turn_z(float degrees) {
  const float half = degrees * std::numbers::pi_v<float> / 360.0F;
  return base::Quat{0.0F, 0.0F, std::sin(half), std::cos(half)};
}

// The model of `node` in the only scene of `document`, as the band host
// builds it.
SelectionModel model_of(const domain::Document& document, const domain::NodeId& node,
                        const InspectorWindowInputs& window = {}) {
  const domain::SceneId scene = document.scenes().front().id();
  std::optional<SelectionModel> model = selection_model_of(document, scene, std::vector{node}, window);
  EXPECT_TRUE(model.has_value());
  return model ? std::move(*model) : SelectionModel{};
}

domain::Document document_of(const domain::Scene& scene) {
  domain::Document document = domain::Document::untitled();
  document.add_scene(scene);
  return document;
}

domain::Scene three_d_copy(const domain::Scene& flat) {
  const domain::SceneCamera camera{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}};
  return domain::Scene(flat.id(), flat.name(), domain::SceneKind::ThreeD, camera, domain::PrototypeDevice{},
                       flat.root(), flat.nodes());
}

TEST(NodeInspectorModel, TheBoxIsWhatTheCanvasShowsOfTheNode) {
  struct Case {
    const char* name;
    float x, y, width, height, rotation;
  };
  SceneFixture fixture;
  domain::Node turned = sd::at(sd::frame(100, 50), 10, 20);
  turned.transform.rotation = turn_z(30.0F);
  const domain::NodeId turned_id = fixture.add(std::move(turned));

  domain::Node group = sd::at(sd::group(), 100, 0);
  group.transform.scale = base::Vec3{2.0F, 2.0F, 1.0F};
  const domain::NodeId group_id = fixture.add(std::move(group));
  const domain::NodeId inner = fixture.add(sd::at(sd::frame(40, 20), 5, 5), group_id);
  // A pen path keeps its points where they were pressed, under a transform
  // that has not moved: its box, not its origin, is where it sits.
  const auto pen_path = [](float x, float y) {
    domain::Path path;
    const std::array<base::Vec2, 3> anchors{base::Vec2{-370, -100}, base::Vec2{-300, -40}, base::Vec2{-250, -100}};
    path.subpaths.push_back(domain::Subpath::polyline(anchors, false));
    return sd::at(scene_draw::new_node_owned_name("Path", domain::NodeData{std::move(path)}), x, y);
  };
  const domain::NodeId pen = fixture.add(pen_path(0, 0));
  const domain::NodeId moved_pen = fixture.add(pen_path(20, 10));
  const domain::NodeId grouped_pen = fixture.add(pen_path(0, 0), group_id);
  const domain::Document document = document_of(fixture.scene);

  const std::vector<std::pair<domain::NodeId, Case>> cases = {
      {turned_id, {"rotated 30 degrees", 10, 20, 100, 50, 30}},
      {inner, {"inside a group scaled by 2", 110, 10, 80, 40, 0}},
      {pen, {"a pen path at its drawn points", -370, -100, 120, 60, 0}},
      {moved_pen, {"a pen path moved by (20, 10)", -350, -90, 120, 60, 0}},
      {grouped_pen, {"a pen path inside a group scaled by 2", 100 - 740, -200, 240, 120, 0}},
  };
  for (const auto& [id, c] : cases) {
    SCOPED_TRACE(c.name);
    const SelectionModel model = model_of(document, id);
    EXPECT_NEAR(model.common.x, c.x, 1e-3);
    EXPECT_NEAR(model.common.y, c.y, 1e-3);
    EXPECT_NEAR(model.common.width, c.width, 1e-3);
    EXPECT_NEAR(model.common.height, c.height, 1e-3);
    EXPECT_NEAR(model.common.rotation, c.rotation, 1e-3);
  }
  // The stored size stays the node's own whatever the canvas shows.
  const SelectionModel scaled = model_of(document, inner);
  ASSERT_TRUE(scaled.common.stored_size.has_value());
  EXPECT_EQ(scaled.common.stored_size->width, 40.0F);
  EXPECT_EQ(scaled.common.resolved_size.width, 40.0F);
  EXPECT_TRUE(scaled.common.nested);

  // A side handle dragged scales the node itself: its resolved size is the
  // one it now has in its parent, its stored size its own.
  SceneFixture resized_page;
  domain::Node resized = sd::at(sd::frame(100, 50), 0, 0);
  resized.transform.scale = base::Vec3{-1.0F, 1.4F, 1.0F};
  const domain::NodeId resized_id = resized_page.add(std::move(resized));
  const SelectionModel handled = model_of(document_of(resized_page.scene), resized_id);
  EXPECT_EQ(handled.common.resolved_size.width, 100.0F) << "a mirrored axis keeps its length";
  EXPECT_NEAR(handled.common.resolved_size.height, 70.0F, 1e-4);
  ASSERT_TRUE(handled.common.stored_size.has_value());
  EXPECT_EQ(handled.common.stored_size->height, 50.0F);
}

TEST(NodeInspectorModel, AThreeDSceneKeepsTheTransformAndLeavesEffectsOut) {
  SceneFixture fixture;
  domain::Node box = sd::at(sd::frame(30, 40), 3, 4);
  box.transform.rotation = turn_z(45.0F);
  box.effects = {sd::drop_shadow({1, 1}, 2, 0)};
  const domain::NodeId id = fixture.add(std::move(box));
  const domain::Document document = document_of(three_d_copy(fixture.scene));
  const domain::Scene& scene = document.scenes().front();

  const SelectionModel model = model_of(document, id);
  EXPECT_FALSE(model.common.effects.has_value());
  EXPECT_NEAR(model.common.rotation, 45.0F, 1e-3);
  EXPECT_EQ(model.common.x, 3.0F);
  EXPECT_EQ(model.common.width, 30.0F);

  // A layout that never placed the node shows no size at all.
  const InspectorWindowInputs window;
  const InspectorPending pending;
  const NodeInspectorInputs inputs{document, scene, scene, nullptr, {}, window, pending};
  const std::optional<SelectionModel> unplaced = node_inspector_model(inputs, id);
  ASSERT_TRUE(unplaced.has_value());
  EXPECT_EQ(unplaced->common.width, 0.0F);
  EXPECT_EQ(unplaced->common.height, 0.0F);
  EXPECT_EQ(unplaced->common.resolved_size, (ui::inspector::SizePair{0.0F, 0.0F}));
  EXPECT_FALSE(node_inspector_model(inputs, domain::NodeId::fresh()).has_value());

  // The same node in a 2D scene lists its effects.
  const SelectionModel flat = model_of(document_of(fixture.scene), id);
  ASSERT_TRUE(flat.common.effects.has_value());
  EXPECT_EQ(flat.common.effects->size(), 1u);
}

domain::TextSpan span(std::string family, float size, domain::FontWeight weight = domain::FontWeight::Regular) {
  domain::TextSpan out;
  out.text = "ab";
  out.style.family = std::move(family);
  out.style.size = size;
  out.style.weight = weight;
  out.style.color = domain::Rgba{0.2F, 0.3F, 0.4F, 1.0F};
  return out;
}

TEST(NodeInspectorModel, TheTextSectionReadsTheFirstSpanAndMarksSpansThatDiffer) {
  struct Case {
    const char* name;
    std::vector<domain::TextSpan> spans;
    std::string family;
    float size;
    std::uint8_t weight;
    domain::Rgba color;
    std::vector<std::string> mixed;
  };
  const domain::Rgba span_colour{0.2F, 0.3F, 0.4F, 1.0F};
  const std::vector<Case> cases = {
      {"one span", {span("Georgia", 20)}, "Georgia", 20, 3, span_colour, {}},
      {"sizes differ", {span("Georgia", 20), span("Georgia", 12)}, "Georgia", 20, 3, span_colour, {"text/size"}},
      {"family and weight differ",
       {span("Georgia", 20), span("Inter", 20, domain::FontWeight::Bold)},
       "Georgia",
       20,
       3,
       span_colour,
       {"text/family", "text/weight"}},
      {"no span", {}, "Inter", 16, 3, domain::Rgba{0, 0, 0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture fixture;
    domain::Node node = sd::text("ab", 10);
    domain::Text& text = *node.data.get_if<domain::Text>();
    text.spans = c.spans;
    text.align = domain::TextAlign::Center;
    text.line_height = domain::LineHeight{domain::LineHeight::Multiple{1.5F}};
    const domain::NodeId id = fixture.add(std::move(node));
    const SelectionModel model = model_of(document_of(fixture.scene), id);
    ASSERT_TRUE(model.text.has_value());
    EXPECT_EQ(model.text->family, c.family);
    EXPECT_EQ(model.text->size, c.size);
    EXPECT_EQ(model.text->weight, c.weight);
    EXPECT_EQ(model.text->style, 0);
    EXPECT_EQ(model.text->letter_spacing, 0.0F);
    EXPECT_EQ(model.text->color, c.color);
    EXPECT_EQ(model.text->align, 1);
    EXPECT_EQ(model.text->line_height_mode, 1);
    EXPECT_EQ(model.text->line_height, 1.5F);
    EXPECT_EQ(model.mixed, c.mixed);
    EXPECT_FALSE(model.common.fills.has_value());
  }
}

TEST(NodeInspectorModel, ConstraintsApplyOnlyOutsideAnAutoLayoutFlowUnderAFrame) {
  SceneFixture fixture;
  domain::Node flow = sd::frame(200, 200);
  flow.data.get_if<domain::Frame>()->auto_layout = domain::AutoLayout{};
  const domain::NodeId flow_id = fixture.add(std::move(flow));
  const domain::NodeId plain_id = fixture.add(sd::at(sd::frame(200, 200), 300, 0));
  const domain::NodeId group_id = fixture.add(sd::group());

  const domain::NodeId in_flow = fixture.add(sd::frame(10, 10), flow_id);
  domain::Node pinned = sd::frame(10, 10);
  pinned.layout_position = domain::LayoutPosition::Absolute;
  pinned.constraints = domain::Constraints{domain::Anchor::Center, domain::Anchor::Scale};
  const domain::NodeId absolute = fixture.add(std::move(pinned), flow_id);
  const domain::NodeId in_plain = fixture.add(sd::frame(10, 10), plain_id);
  const domain::NodeId in_group = fixture.add(sd::frame(10, 10), group_id);
  const domain::NodeId at_root = fixture.add(sd::frame(10, 10));
  const domain::Document document = document_of(fixture.scene);

  const struct {
    const char* name;
    domain::NodeId id;
    bool applies;
    bool nested;
  } cases[] = {
      {"child of an auto-layout frame", in_flow, false, true},
      {"absolute child of an auto-layout frame", absolute, true, true},
      {"child of a frame without auto layout", in_plain, true, true},
      {"child of a group", in_group, false, true},
      {"child of the scene root", at_root, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SelectionModel model = model_of(document, c.id);
    EXPECT_EQ(model.common.constraints_apply, c.applies);
    EXPECT_EQ(model.common.nested, c.nested);
  }
  const SelectionModel model = model_of(document, absolute);
  EXPECT_EQ(model.common.constraints.horizontal, 2);
  EXPECT_EQ(model.common.constraints.vertical, 4);
  const SelectionModel frame = model_of(document, flow_id);
  ASSERT_TRUE(frame.auto_layout.has_value());
  EXPECT_EQ(frame.clips_content, true);
}

domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

TEST(NodeInspectorModel, OverrideValuesReadAsTheComponentRowsShowThem) {
  using V = domain::OverrideValue;
  domain::Gradient ramp;
  ramp.stops = {domain::GradientStop{domain::Rgba{0, 0, 0, 1}, 0.0F}, domain::GradientStop{domain::Rgba{1, 1, 1, 1}, 1.0F}};
  const struct {
    const char* name;
    V value;
    std::string text;
  } cases[] = {
      {"text", V{V::Text{"Hello"}}, "Hello"},
      {"opacity rounds to a percentage", V{V::Opacity{0.456F}}, "46%"},
      {"opacity half way rounds up", V{V::Opacity{0.125F}}, "13%"},
      {"four equal radii", V{V::CornerRadius{{4, 4, 4, 4}}}, "4"},
      {"radii differ", V{V::CornerRadius{{4, 8, 4, 8}}}, "4 8 4 8"},
      {"fractional radius", V{V::CornerRadius{{2.5F, 2.5F, 2.5F, 2.5F}}}, "2.5"},
      {"hidden", V{V::Visible{false}}, "Off"},
      {"shown", V{V::Visible{true}}, "On"},
      {"white and a gradient",
       V{V::Fill{{solid({1, 1, 1, 1}), domain::Paint{domain::Paint::Gradient{ramp, true}}}}},
       "#FFFFFFFF, gradient"},
      {"half grey, channels × 255", V{V::Fill{{solid({0.5F, 0.5F, 0.5F, 0.5F})}}}, "#80808080"},
      {"#3366FF as stored", V{V::Fill{{solid({0.2F, 0.4F, 1.0F, 1.0F})}}}, "#3366FFFF"},
      {"no paints", V{V::Fill{}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(override_value_text(c.value), c.text);
  }
}

struct Components {
  domain::Document document;
  domain::NodeId instance;
  domain::SceneId main;
};

// A page with one instance of the scene "Card" carrying an opacity and a
// visibility override; `lose_main` makes "Card" a variant of a scene the
// document does not hold.
Components components(bool lose_main) {
  SceneFixture card;
  card.scene.set_name("Card");
  const domain::NodeId inside = card.add(sd::frame(10, 10));
  if (lose_main) {
    domain::OrderedNodes nodes = card.scene.nodes();
    domain::Node root = *nodes.get(card.scene.root());
    root.source = {{"ref", "lib"}, {"main", domain::SceneId::fresh().to_string()}};
    nodes.insert(root.id, root);
    card.scene = domain::Scene(card.scene.id(), "Card", card.scene.kind(), card.scene.camera(),
                               card.scene.prototype_device(), card.scene.root(), nodes);
  }
  SceneFixture page;
  domain::SceneInstance payload;
  payload.scene = card.scene.id();
  payload.size = {50, 50};
  payload.overrides.set({inside}, domain::OverrideValue{domain::OverrideValue::Opacity{0.456F}});
  payload.overrides.set({inside}, domain::OverrideValue{domain::OverrideValue::Visible{false}});
  const domain::NodeId instance =
      page.add(scene_draw::new_node_owned_name("Instance", domain::NodeData{std::move(payload)}));
  domain::Document document = domain::Document::untitled();
  document.add_scene(page.scene);
  document.add_scene(card.scene);
  return {std::move(document), instance, card.scene.id()};
}

TEST(NodeInspectorModel, AnInstanceShowsItsMainTheScenesItCanShowAndItsOverrideRows) {
  Components made = components(false);
  InspectorWindowInputs window;
  window.placeable = {made.document.scenes().front().id(), made.main};
  // One row fewer than the node has overrides: only the rows both have.
  window.component.overrides = {{"Frame", domain::OverrideKey::Visible}};
  const SelectionModel model = model_of(made.document, made.instance, window);
  ASSERT_TRUE(model.instance.has_value());
  EXPECT_EQ(model.instance->main, "Card");
  EXPECT_EQ(model.instance->choices, (std::vector<std::string>{"Page", "Card"}));
  EXPECT_EQ(model.instance->selected, 1u);
  EXPECT_FALSE(model.instance->spatial);
  ASSERT_EQ(model.instance->overrides.size(), 1u);
  // Overrides come in table order: visible before opacity.
  EXPECT_EQ(model.instance->overrides[0], (ui::inspector::OverrideModel{"Frame", "visible", "Off"}));
  EXPECT_TRUE(model.common.strokes.has_value());
  EXPECT_FALSE(model.common.fills.has_value());

  window.component.overrides.push_back({"Frame", domain::OverrideKey::Opacity});
  const SelectionModel both = model_of(made.document, made.instance, window);
  ASSERT_EQ(both.instance->overrides.size(), 2u);
  EXPECT_EQ(both.instance->overrides[1], (ui::inspector::OverrideModel{"Frame", "opacity", "46%"}));

  const Components lost = components(true);
  const SelectionModel missing = model_of(lost.document, lost.instance, window);
  ASSERT_TRUE(missing.instance.has_value());
  EXPECT_EQ(missing.instance->main, "Missing main");
  EXPECT_EQ(missing.instance->selected, 0u);
}

TEST(NodeInspectorModel, InteractionRowsPointAtTheirTargetsPositions) {
  SceneFixture fixture;
  domain::Node start = sd::frame(100, 100);
  start.name = "Start";
  domain::Frame& scrolling = *start.data.get_if<domain::Frame>();
  scrolling.scroll = domain::ScrollAxis::Vertical;
  scrolling.bounce = false;
  const domain::NodeId start_id = start.id;
  domain::Node next = sd::at(sd::frame(100, 100), 200, 0);
  next.name = "Next";
  const domain::NodeId next_id = next.id;
  const auto go = [](domain::InteractionTarget::Kind to) {
    return domain::Action{domain::Action::Navigate{domain::InteractionTarget{std::move(to)}}};
  };
  start.interactions = {
      {domain::Trigger{domain::Trigger::Click{}}, go(domain::InteractionTarget::Artboard{next_id}), {}},
      {domain::Trigger{domain::Trigger::Hover{}}, go(domain::InteractionTarget::Back{}), {}},
      {domain::Trigger{domain::Trigger::Click{}}, domain::Action{domain::Action::CloseOverlay{}}, {}},
      {domain::Trigger{domain::Trigger::Press{}}, domain::Action{domain::Action::OpenOverlay{next_id}}, {}},
      {domain::Trigger{domain::Trigger::Click{}}, go(domain::InteractionTarget::Artboard{domain::NodeId::fresh()}), {}},
  };
  fixture.add(std::move(start));
  fixture.add(std::move(next));
  domain::Node child = sd::frame(10, 10);
  child.name = "Child";
  child.scroll_position = domain::ScrollPosition{domain::ScrollPosition::Sticky{domain::StickyEdge::Bottom, 8.0F,
                                                                              domain::StickyUntil::FrameEnds}};
  const domain::NodeId child_id = fixture.add(std::move(child), start_id);
  const domain::Document document = document_of(fixture.scene);

  InspectorWindowInputs window;
  window.targets = {{"Back", domain::InteractionTarget{domain::InteractionTarget::Back{}}},
                    {"Page", domain::InteractionTarget{domain::InteractionTarget::Scene{fixture.scene.id()}}},
                    {"Start", domain::InteractionTarget{domain::InteractionTarget::Artboard{start_id}}},
                    {"Next", domain::InteractionTarget{domain::InteractionTarget::Artboard{next_id}}}};
  const SelectionModel model = model_of(document, start_id, window);
  const auto& rows = model.common.interactions;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].target, std::optional<std::uint64_t>{3});
  EXPECT_EQ(rows[0].action, 0);
  EXPECT_EQ(rows[1].target, std::optional<std::uint64_t>{0});
  EXPECT_EQ(rows[1].trigger, 1);
  EXPECT_EQ(rows[2].target, std::nullopt);
  EXPECT_EQ(rows[2].action, 2);
  EXPECT_EQ(rows[3].target, std::optional<std::uint64_t>{3});
  EXPECT_EQ(rows[3].trigger, 2);
  EXPECT_EQ(rows[4].target, std::nullopt);
  EXPECT_EQ(model.common.prototype.back, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(model.common.prototype.target_indices, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(model.common.prototype_names, (std::vector<std::string>{"Back", "Page", "Start", "Next"}));
  EXPECT_EQ(model.common.prototype.scroll_axis, std::optional<std::uint8_t>{1});
  EXPECT_FALSE(model.common.prototype.behaviour.bounce);
  ASSERT_EQ(model.common.prototype.starts.size(), 1u);
  EXPECT_EQ(model.common.prototype.starts[0], (ui::inspector::StartEntry{child_id, "Child"}));
  EXPECT_FALSE(model.common.prototype.scroll_position.has_value());

  // The child of the scrolling frame carries its own scroll position.
  const SelectionModel inner = model_of(document, child_id, window);
  ASSERT_TRUE(inner.common.prototype.scroll_position.has_value());
  EXPECT_EQ(*inner.common.prototype.scroll_position, (ui::inspector::ScrollPositionModel{2, 1, 1, 8.0F}));
  EXPECT_EQ(inner.common.prototype.parent_name, "Start");
  EXPECT_EQ(inner.common.prototype.frame_name, "Start");

  // A selection of several nodes, the first of them missing from the
  // scene, offers the same targets as one node does.
  const std::optional<SelectionModel> both = selection_model_of(
      document, fixture.scene.id(), std::vector{domain::NodeId::fresh(), next_id, start_id}, window);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->common.count, 2u);
  EXPECT_EQ(both->common.prototype_names, model.common.prototype_names);
  EXPECT_EQ(both->common.prototype.target_indices, model.common.prototype.target_indices);
}

TEST(NodeInspectorModel, MergedNodesShareWhatAgreesAndMarkTheRestMixed) {
  SceneFixture fixture;
  domain::Node a = sd::frame(10, 10);
  a.blend_mode = domain::BlendMode::Multiply;
  a.sizing.width = domain::AxisSizing{domain::SizingMode::Fill, 5.0F, std::nullopt};
  domain::Node b = sd::at(sd::frame(10, 10), 50, 0);
  b.blend_mode = domain::BlendMode::Screen;
  b.sizing.width = a.sizing.width;
  const domain::NodeId a_id = fixture.add(std::move(a));
  const domain::NodeId b_id = fixture.add(std::move(b));
  const domain::Document document = document_of(fixture.scene);

  const SelectionModel one = model_of(document, a_id);
  EXPECT_EQ(one.common.blend, 2);
  ASSERT_TRUE(one.common.sizing.width.has_value());
  EXPECT_EQ(one.common.sizing.width->mode, 1);
  EXPECT_EQ(one.common.sizing.width->min, std::optional<float>{5.0F});

  const InspectorPending pending{true, sd::drop_shadow({2, 2}, 3, 1)};
  const std::optional<SelectionModel> both =
      selection_model_of(document, fixture.scene.id(), std::vector{a_id, b_id}, {}, pending);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->common.count, 2u);
  EXPECT_TRUE(both->is_mixed("appearance/blend"));
  EXPECT_FALSE(both->is_mixed("size/width/mode"));
  EXPECT_TRUE(both->common.editor_flag);
  EXPECT_EQ(both->common.effect_value, pending.effect);
  EXPECT_FALSE(selection_model_of(document, fixture.scene.id(), {}).has_value());
  EXPECT_FALSE(selection_model_of(document, std::nullopt, std::vector{a_id}).has_value());
}

// The rows a selection shows without letting them be edited: W and H
// unless one node of a kind with its own size is fixed on that axis, and
// the style rows of every kind that does not fit each selected node. The
// inspector then shows such a size as a plain field and leaves such a
// style row out.
TEST(NodeInspectorModel, ReadOnlyRowsFollowTheSelectionsSizeAndStyleKinds) {
  SceneFixture fixture;
  const domain::NodeId fixed = fixture.add(sd::frame(40, 30));
  domain::Node hugging = sd::at(sd::frame(40, 30), 60, 0);
  hugging.sizing.width = domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, std::nullopt};
  const domain::NodeId hug = fixture.add(std::move(hugging));
  const domain::NodeId other = fixture.add(sd::at(sd::frame(40, 30), 120, 0));
  domain::Node filling = sd::frame(10, 10);
  filling.sizing.height = domain::AxisSizing{domain::SizingMode::Fill, std::nullopt, std::nullopt};
  const domain::NodeId fill = fixture.add(std::move(filling), fixed);
  domain::Node label = sd::text("Hi", 12);
  label.data.get_if<domain::Text>()->resize = domain::TextResize::Fixed;
  const domain::NodeId text = fixture.add(sd::at(std::move(label), 0, 60));
  const domain::NodeId group = fixture.add(sd::group());
  const domain::NodeId in_group = fixture.add(sd::frame(5, 5), group);
  const domain::Document document = document_of(fixture.scene);
  const std::string w = "size/width";
  const std::string h = "size/height";
  const auto style = [](const char* kind) { return fmt::format("styles/{}/apply", kind); };
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selection;
    std::vector<std::string> read_only;
  };
  const std::vector<Case> cases = {
      {"one fixed frame", {fixed}, {style("text"), style("textColor")}},
      {"a frame that hugs its width", {hug}, {w, style("text"), style("textColor")}},
      {"a frame that fills its height", {fill}, {h, style("text"), style("textColor")}},
      {"two fixed frames", {fixed, other}, {w, h, style("text"), style("textColor")}},
      {"a fixed text box", {text}, {style("strokeColor")}},
      {"a frame and a text", {fixed, text}, {w, h, style("text"), style("strokeColor"), style("textColor")}},
      {"a group", {group}, {w, h, style("color"), style("text"), style("strokeColor"), style("textColor")}},
      {"a group and its frame", {group, in_group},
       {w, h, style("color"), style("text"), style("strokeColor"), style("textColor")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SelectionModel> model = selection_model_of(document, fixture.scene.id(), c.selection);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->omitted, c.read_only);
    ui::testing::InspectorPanel panel;
    panel.build(*model, "transform");
    panel.build(*model, "styles");
    for (const std::string& axis : {w, h}) {
      const bool editable = std::ranges::find(c.read_only, axis) == c.read_only.end();
      EXPECT_EQ(panel.entry("inspector/" + axis).kind == ui::RoleKind::NumberField, editable) << axis;
    }
    for (const char* kind : {"color", "text", "effect"}) {
      // A kind that fits keeps its row wherever the section shows it.
      if (std::ranges::find(c.read_only, style(kind)) != c.read_only.end()) {
        EXPECT_FALSE(panel.has("inspector/" + style(kind))) << kind;
      }
    }
  }
  // A frame's colour row shows while the colour fits it.
  const std::optional<SelectionModel> frame = selection_model_of(document, fixture.scene.id(), std::vector{fixed});
  ui::testing::InspectorPanel panel;
  panel.build(*frame, "styles");
  EXPECT_TRUE(panel.has("inspector/" + style("color")));
  EXPECT_TRUE(panel.has("inspector/" + style("effect")));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
