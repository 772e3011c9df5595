// The inspector's text, effect, paint and stroke changes over a real
// document and history: which edits each builder makes, that the whole
// change is one undo step whose undo gives back the document's text byte
// for byte, and that a refusal changes nothing.

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/edits/testing/inspector_edits_rig.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using protocol::Edit;
using P = protocol::Property;
using renderer::window::FramePage;
using renderer::window::InspectorEditsRig;
using renderer::window::SelectedNode;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

domain::TextSpan span_of(std::string text, float size) {
  domain::TextSpan span;
  span.text = std::move(text);
  span.style.family = "Inter";
  span.style.size = size;
  span.style.color = {0, 0, 0, 1};
  return span;
}

// Frames A, B, C (A solid red, B a gradient fill), a text "T" of three
// spans (12, 20, 14), a text "Empty" without spans, a frame "Styled" whose
// fill follows the colour style "Brand", and a frame "Shadowed" with 16
// effects; the inspector's edits over it without a window
// (inspector_edits_rig.hpp).
struct StyledPage : FramePage {
  StyledPage() {
    domain::Document& document = staged();
    domain::Scene& scene = *document.scene_mut(scenes.front());
    (void)scene.edit_node(nodes[0], [](domain::Node& n) {
      n.data.get_if<domain::Frame>()->fill = domain::Paint::one({1, 0, 0, 1});
    });
    (void)scene.edit_node(nodes[1], [](domain::Node& n) {
      domain::Gradient ramp;
      ramp.stops = {domain::GradientStop{{0, 0, 0, 1}, 0}, domain::GradientStop{{1, 1, 1, 1}, 1}};
      n.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Gradient{ramp, true}}};
    });
    domain::Text three = domain::Text::styled(span_of("one ", 12));
    three.spans.push_back(span_of("two ", 20));
    three.spans.push_back(span_of("three", 14));
    label = add(scene, "T", domain::NodeData{three});
    domain::Text none = domain::Text::styled(span_of("", 16));
    none.spans.clear();
    empty = add(scene, "Empty", domain::NodeData{none});
    brand = domain::StyleId::fresh();
    EXPECT_TRUE(document.insert_style(domain::Style{
        brand, "Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 0, 1, 1})}}}));
    styled = add(scene, "Styled", domain::NodeData{domain::Frame::with_size(40, 40)});
    EXPECT_TRUE(document.set_node_style_at(scenes.front(), styled, brand, domain::StyleKind::Color));
    shadowed = add(scene, "Shadowed", domain::NodeData{domain::Frame::with_size(40, 40)});
    (void)document.scene_mut(scenes.front())->edit_node(shadowed, [](domain::Node& n) {
      n.effects.assign(16, domain::Effect{domain::Effect::LayerBlur{2, true}});
    });
  }

  domain::NodeId add(domain::Scene& scene, std::string name, domain::NodeData data) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd));
    return id;
  }

  domain::NodeId label, empty, styled, shadowed;
  domain::StyleId brand;
};

// Applies the change to the selection: one new undo entry, undo gives back
// the earlier text byte for byte and redo the later.
void expect_one_step(StyledPage& page, const std::vector<domain::NodeId>& selection, P value) {
  InspectorEditsRig& w = page.rig;
  w.selection().set_selection(selection);
  const std::string before = page.text();
  const std::size_t entries = w.session().history().undo_entries().size();
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(std::move(value))), "");
  const std::string after = page.text();
  EXPECT_NE(after, before);
  EXPECT_EQ(w.session().history().undo_entries().size(), entries + 1);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), before);
  w.edits.history.redo();
  EXPECT_EQ(page.text(), after);
}

TEST(InspectorStyleEdits, EachChangeIsOneUndoStepOverTheWholeSelection) {
  struct Case {
    const char* name;
    int selection;  // 0: the text; 1: A and the text; 2: A; 3: the styled frame
    P value;
  };
  const std::vector<Case> cases{
      {"text size over three spans", 0, P::TextSize{18}},
      {"text weight", 0, P::TextWeight{domain::FontWeight::Bold}},
      {"line height mode absolute", 0, P::TextLineHeightMode{protocol::LineHeightMode::Absolute}},
      {"paint opacity on a solid fill", 2, P::PaintOpacity{-1, 0, 0.5F}},
      {"a fill under a colour style", 3, P::PaintColor{-1, 0, 0, 1, 0, 1}},
      {"paint colour over a frame and a text", 1, P::PaintColor{-1, 0, 0, 1, 0, 1}},
      {"a drop shadow added to two nodes", 1, P::EffectAdd{protocol::EffectKind::DropShadow}},
      {"a stroke added", 2, P::StrokeAdd{2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyledPage page;
    const std::vector<std::vector<domain::NodeId>> selections{
        {page.label}, {page.nodes[0], page.label}, {page.nodes[0]}, {page.styled}};
    expect_one_step(page, selections[static_cast<std::size_t>(c.selection)], c.value);
  }
}

TEST(InspectorStyleEdits, RefusalsNameTheirGroupAndChangeNothing) {
  StyledPage page;
  InspectorEditsRig& w = page.rig;
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selection;
    P value;
    const char* text;
  };
  const std::string text_refusal = "text properties require a text selection and a valid value";
  const std::string effect_refusal = "effect position, parameter or kind is unsupported";
  const std::string paint_refusal = "paint stack position or kind is unsupported by the selection";
  const std::vector<Case> cases{
      {"a family with a tab", {page.label}, P::TextFamily{"In\tter"}, text_refusal.c_str()},
      {"a text property on a frame", {page.label, page.nodes[0]}, P::TextSize{18}, text_refusal.c_str()},
      {"a line height value under auto", {page.label}, P::TextLineHeightValue{1.5F}, text_refusal.c_str()},
      {"a seventeenth effect", {page.shadowed}, P::EffectAdd{protocol::EffectKind::LayerBlur}, effect_refusal.c_str()},
      {"a radius on a missing effect", {page.nodes[0]}, P::EffectRadius{0, 4}, effect_refusal.c_str()},
      {"paint opacity on a gradient", {page.nodes[1]}, P::PaintOpacity{-1, 0, 0.5F}, paint_refusal.c_str()},
      {"a second fill of a text", {page.label}, P::PaintColor{-1, 1, 1, 0, 0, 1}, paint_refusal.c_str()},
      {"a stack below the fills", {page.nodes[0]}, P::PaintAdd{-2}, paint_refusal.c_str()},
      {"a dash count of 17", {page.nodes[0]}, P::StrokeDashCount{0, 17}, paint_refusal.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.selection().set_selection(c.selection);
    const std::string text = page.text();
    const std::uint64_t revision = w.session().revision();
    const std::size_t entries = w.session().history().undo_entries().size();
    EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{c.value})), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(w.session().revision(), revision);
    EXPECT_EQ(w.session().history().undo_entries().size(), entries);
    EXPECT_EQ(w.session().selection(), c.selection);
  }
  // Blur 300 is out of range once the stack holds a shadow; 256 is not.
  w.selection().set_selection({page.nodes[0]});
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::EffectAdd{protocol::EffectKind::DropShadow}})), "");
  const std::string text = page.text();
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::EffectBlur{0, 300}})), effect_refusal);
  EXPECT_EQ(page.text(), text);
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::EffectBlur{0, 256}})), "");
}

TEST(InspectorStyleBuilders, EditsComeInTheirOrderWithTheNodesValues) {
  StyledPage page;
  const domain::Document& document = page.rig.session().document();
  const domain::Scene& scene = page.scene();
  const auto text_edits = [&](const domain::NodeId& node, P value, std::optional<base::Vec2> box) {
    return renderer::window::text_property_edits(SelectedNode{node, std::nullopt}, std::move(value), scene,
                                                 document, box);
  };

  // Every span takes the size, in one "textspans".
  const auto sized = text_edits(page.label, P::TextSize{18}, std::nullopt);
  ASSERT_TRUE(sized.has_value());
  ASSERT_EQ(sized->size(), 1U);
  const auto& spans = std::get<Edit::TextSpans>(sized->front().value).spans;
  ASSERT_EQ(spans.size(), 3U);
  for (const auto& span : spans) EXPECT_EQ(span.style.size, 18.0F);

  // Absolute line height: 1.25 × the largest span (20).
  const auto absolute = text_edits(page.label, P::TextLineHeightMode{protocol::LineHeightMode::Absolute}, std::nullopt);
  ASSERT_TRUE(absolute.has_value());
  const auto& block = std::get<Edit::TextStyle>(absolute->front().value).paragraph;
  EXPECT_EQ(std::get<domain::LineHeight::Absolute>(block.line_height.kind).value, 25.0F);

  // A fixed box keeps the size it is drawn at: "resize", then "textstyle";
  // without a box it is refused, and auto width never needs one.
  const auto fixed = text_edits(page.label, P::TextResize{domain::TextResize::Fixed}, base::Vec2{120, 30});
  ASSERT_TRUE(fixed.has_value());
  ASSERT_EQ(fixed->size(), 2U);
  EXPECT_EQ(fixed->at(0), Edit(Edit::Resize{page.label, 120, 30}));
  EXPECT_EQ(std::get<Edit::TextStyle>(fixed->at(1).value).paragraph.resize, domain::TextResize::Fixed);
  EXPECT_FALSE(text_edits(page.label, P::TextResize{domain::TextResize::Fixed}, std::nullopt).has_value());
  EXPECT_TRUE(text_edits(page.label, P::TextResize{domain::TextResize::AutoWidth}, std::nullopt).has_value());

  // A text without spans takes a span change as an empty list.
  const auto none = text_edits(page.empty, P::TextSize{18}, std::nullopt);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->front(), Edit(Edit::TextSpans{page.empty, {}}));

  // A fill under a colour style starts from the style's paints and detaches
  // the style first.
  const auto styled = renderer::window::paint_property_edits(
      SelectedNode{page.styled, std::nullopt}, P{P::PaintOpacity{-1, 0, 0.5F}}, scene, document);
  ASSERT_TRUE(styled.has_value());
  ASSERT_EQ(styled->size(), 2U);
  EXPECT_EQ(styled->at(0), Edit(Edit::ClearNodeStyle{page.styled, domain::StyleKind::Color}));
  EXPECT_EQ(styled->at(1), Edit(Edit::Paints{page.styled, domain::Paint::one({0, 0, 1, 0.5F})}));

  // Opacity on a solid red fill is its alpha.
  const auto red = renderer::window::paint_property_edits(
      SelectedNode{page.nodes[0], std::nullopt}, P{P::PaintOpacity{-1, 0, 0.5F}}, scene, document);
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ(red->front(), Edit(Edit::Paints{page.nodes[0], domain::Paint::one({1, 0, 0, 0.5F})}));

  // A dash count lengthens with dashes of 1.
  domain::Scene with_stroke = scene;
  (void)with_stroke.edit_node(page.nodes[0], [](domain::Node& n) {
    n.data.get_if<domain::Frame>()->strokes = {domain::Stroke::solid({0, 0, 0, 1}, 1)};
  });
  const auto dashed = renderer::window::paint_property_edits(
      SelectedNode{page.nodes[0], std::nullopt}, P{P::StrokeDashCount{0, 3}}, with_stroke, document);
  ASSERT_TRUE(dashed.has_value());
  EXPECT_EQ(std::get<Edit::Strokes>(dashed->front().value).strokes.at(0).dashes, (std::vector<float>{1, 1, 1}));

  // A new drop shadow: (0, 4), blur 4, spread 0, black at a quarter.
  const auto shadow = renderer::window::effect_property_edits(
      SelectedNode{page.nodes[0], std::nullopt}, P{P::EffectAdd{protocol::EffectKind::DropShadow}}, scene, document);
  ASSERT_TRUE(shadow.has_value());
  EXPECT_EQ(shadow->front(),
            Edit(Edit::Effects{page.nodes[0], {domain::Effect{domain::Effect::DropShadow{
                                                   {0, 4}, 4, 0, domain::Rgba{0, 0, 0, 0.25F}, true}}}}));
}

}  // namespace
}  // namespace FLORN_UNIT
