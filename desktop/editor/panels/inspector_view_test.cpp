// The inspector's view of the selection over real documents: the empty
// selection and an unresolved one, the probe table's keys, and a table of
// mixed selections (which probes apply, which values are shared, the
// stacks side by side, sizes, opacity, radii and the common flags).

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/panels/inspector_view.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using P = protocol::Property;
using renderer::window::inspector_probe_properties;
using renderer::window::inspector_view;
using renderer::window::InspectorView;
using renderer::window::property_kind;

// The insert index `add` passes for every node: the largest there is, so no test has to count the
// children already under the parent.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// Sets the text, family, size and an opaque black; the rest of the style stays at its defaults.
// Two spans built here therefore differ only in what the caller passes, which the text cases below
// lean on.
domain::TextSpan span_of(std::string text, float size, std::string family = "Inter") {
  domain::TextSpan span;
  span.text = std::move(text);
  span.style.family = std::move(family);
  span.style.size = size;
  span.style.color = {0, 0, 0, 1};
  return span;
}

// One 2D page; nodes go under the root (or a parent) as the test adds them.
struct Page {
  // `scene` is moved into the document at the end, so its root is read first. The page keeps ids
  // rather than a pointer to the scene, and every later change looks the scene up again by
  // `scene_id`.
  Page() : document(domain::Document::untitled()) {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    root = scene.root();
    scene_id = document.add_scene(std::move(scene));
  }

  // Without a parent the node goes under the page's root. The id is copied out before the node is
  // moved away. A refused insert is reported but does not stop the test: the id still comes back,
  // and a selection naming it then reads as the empty view.
  domain::NodeId add(domain::NodeData data, std::optional<domain::NodeId> parent = std::nullopt) {
    domain::Node node = renderer::scene_draw::new_node_owned_name("N", std::move(data));
    const domain::NodeId id = node.id;
    EXPECT_TRUE(document.scene_mut(scene_id)->insert(parent.value_or(root), std::move(node), kEnd));
    return id;
  }
  // The default size matters to the cases: `frame()` beside `frame(100, 80)` agrees on the width
  // and differs in height, 50 against 80.
  domain::NodeId frame(float width = 100, float height = 50) {
    return add(domain::NodeData{domain::Frame::with_size(width, height)});
  }
  // The outcome of the edit is dropped here, so an edit that did not take shows up only through
  // the expectations of the case that made it.
  template <typename F>
  void edit(const domain::NodeId& id, F&& change) {
    (void)document.scene_mut(scene_id)->edit_node(id, std::forward<F>(change));
  }
  // Reads the selection in the page's own scene, in the order given. No export rows are handed in,
  // so they play no part in these tests.
  [[nodiscard]] InspectorView view(const std::vector<domain::NodeId>& selection) const {
    return inspector_view(document, scene_id, selection, std::nullopt);
  }

  domain::Document document;
  domain::SceneId scene_id;
  domain::NodeId root;
};

// Looks the probe up by its kind alone; the payload it carries is not compared here.
template <typename T>
bool applies(const InspectorView& view) {
  return view.applies(property_kind<T>);
}

// None has two meanings, mixed or not applicable, so cases that must tell them apart also ask
// `applies`. `std::get` relies on the found property being of the kind asked for. The value is
// copied out and does not depend on the view's lifetime.
template <typename T>
std::optional<T> shared(const InspectorView& view) {
  const P* found = view.uniform_value(property_kind<T>);
  if (found == nullptr) return std::nullopt;
  return std::get<T>(found->value);
}

// Selecting nothing is a resolved selection, not a failed one: the stacks tell it apart from
// `InspectorView::empty()`.
TEST(InspectorView, AnEmptySelectionHasEmptyListsAndPresentEmptyStacks) {
  const Page page;
  const InspectorView view = page.view({});
  EXPECT_TRUE(view.applicable.empty());
  EXPECT_TRUE(view.uniform.empty());
  // Present with zero lists: there is one list per selected node, and no node was found lacking a
  // stack.
  ASSERT_TRUE(view.fills.has_value());
  EXPECT_TRUE(view.fills->empty());
  ASSERT_TRUE(view.strokes.has_value());
  EXPECT_TRUE(view.strokes->empty());
  // Effects differ from fills and strokes here: with nothing selected they are absent, not an
  // empty list.
  EXPECT_FALSE(view.effects.has_value());
  // No node means no size to share, so neither the stored nor the resolved size is present.
  EXPECT_FALSE(view.stored_width.present);
  EXPECT_FALSE(view.resolved_height.present);
  // With no node to answer for them, the flags stay at 2 and the blend mode at 18, the values that
  // otherwise mean the nodes differ.
  EXPECT_EQ(view.visible, 2);
  EXPECT_EQ(view.locked, 2);
  EXPECT_EQ(view.clips_content, 2);
  EXPECT_EQ(view.blend_mode, 18);
}

TEST(InspectorView, ASelectionNamingAMissingNodeOrNoOpenSceneIsTheEmptyView) {
  Page page;
  const domain::NodeId a = page.frame();
  // One id that is not in the scene empties the whole view; the frame `a`, which does resolve,
  // contributes nothing.
  EXPECT_EQ(page.view({a, domain::NodeId::fresh()}), InspectorView::empty());
  // The same frame exists in the document, but without an open scene there is nowhere to look it
  // up.
  EXPECT_EQ(inspector_view(page.document, std::nullopt, std::vector{a}, std::nullopt), InspectorView::empty());
  // This is what separates the unresolved view from the empty selection above, whose fills and
  // strokes are present.
  EXPECT_FALSE(InspectorView::empty().fills.has_value());
  EXPECT_FALSE(InspectorView::empty().strokes.has_value());
}

TEST(InspectorView, TheProbeTableHoldsEightyFourKeysEndingWithPlaceIcon) {
  const auto probes = inspector_probe_properties();
  ASSERT_EQ(probes.size(), 84U);
  EXPECT_EQ(probes.front().wire(), "agent activity");
  // The last two of the 84 sit at indices 82 and 83: "place icon" comes after the stroke probes
  // instead of in its usual place.
  EXPECT_EQ(probes[82].wire(), "stroke dash offset");
  EXPECT_EQ(probes.back().wire(), "place icon");
  // Finds a probe by its variant index and returns the whole property, so the comparisons below
  // check the payload as well as the kind.
  const auto find = [&](std::size_t kind) {
    return *std::ranges::find_if(probes, [&](const P& p) { return p.value.index() == kind; });
  };
  EXPECT_FALSE(std::ranges::any_of(probes, [](const P& p) {
    return p.value.index() == property_kind<P::PaintValue> || p.value.index() == property_kind<P::PaintStyle>;
  }));
  // These payloads are part of the table's contract: `applicable` hands the probes out with them,
  // so a changed default here changes what readers of the view receive.
  EXPECT_EQ(find(property_kind<P::TextWeight>), P{P::TextWeight{domain::FontWeight::Regular}});
  EXPECT_EQ(find(property_kind<P::TextSize>), P{P::TextSize{16}});
  EXPECT_EQ(find(property_kind<P::EffectBlur>), (P{P::EffectBlur{0, 4}}));
  EXPECT_EQ(find(property_kind<P::PaintColor>), (P{P::PaintColor{-1, 0, 0, 0, 0, 1}}));
  EXPECT_EQ(find(property_kind<P::PaintMove>), (P{P::PaintMove{-1, 0, 0}}));
  EXPECT_EQ(find(property_kind<P::EffectEnabled>), (P{P::EffectEnabled{0, false}}));
  EXPECT_EQ(find(property_kind<P::StrokeDash>), (P{P::StrokeDash{0, 0, 1}}));
}

// Each case runs on a page of its own: `build` fills it and answers the selection, then `check`
// sees only the resulting view. Both are plain function pointers, so their lambdas cannot capture
// anything; whatever a check needs must be readable from the view.
TEST(InspectorView, MixedSelectionsShareOnlyWhatEveryNodeHas) {
  struct Case {
    const char* name;
    // Builds the page and answers the selection.
    std::vector<domain::NodeId> (*build)(Page&);
    void (*check)(const InspectorView&);
  };
  const std::vector<Case> cases = {
      {"a frame and a text",
       [](Page& p) {
         return std::vector{p.frame(), p.add(domain::NodeData{domain::Text::styled(span_of("hi", 12))})};
       },
       [](const InspectorView& v) {
         // A frame clips by default, as the equal frames below show with 1, but a text has no such
         // flag. The answer is therefore 2 and not the frame's own value.
         EXPECT_EQ(v.clips_content, 2);
         EXPECT_FALSE(applies<P::ClipsContent>(v));
         EXPECT_FALSE(applies<P::TextFamily>(v));
         EXPECT_TRUE(applies<P::Opacity>(v));
         // No colour style on the text: no fills side by side, yet its
         // colour is still a paint the inspector edits.
         EXPECT_FALSE(v.fills.has_value());
         EXPECT_TRUE(applies<P::PaintColor>(v));
         EXPECT_FALSE(applies<P::PaintOpacity>(v));
         EXPECT_FALSE(v.strokes.has_value());
         // Both nodes have an effect stack, so the effects stand side by side although fills and
         // strokes do not. The three stacks are decided independently.
         EXPECT_TRUE(v.effects.has_value());
       }},
      {"a frame and a path",
       [](Page& p) {
         return std::vector{p.frame(), p.add(domain::NodeData{domain::Path{}})};
       },
       [](const InspectorView& v) {
         EXPECT_EQ(v.clips_content, 2);
         EXPECT_FALSE(applies<P::StrokeCap>(v));
         // Stroke probes are settled one by one: the width is offered for a frame with a path
         // while the cap is not.
         EXPECT_TRUE(applies<P::StrokeWidth>(v));
         ASSERT_TRUE(v.strokes.has_value());
         EXPECT_EQ(v.strokes->size(), 2U);
         EXPECT_FALSE(v.radii_uniform);
       }},
      {"two frames of equal opacity, radii and blend",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         const domain::NodeId b = p.frame(100, 80);
         // Both frames get the same edit, which leaves their heights as the one thing they were
         // given differently.
         for (const domain::NodeId& id : {a, b}) {
           p.edit(id, [](domain::Node& n) {
             n.opacity = 0.5F;
             n.blend_mode = domain::BlendMode::Multiply;
             n.data.get_if<domain::Frame>()->corner_radius = {4, 4, 8, 8};
           });
         }
         return std::vector{a, b};
       },
       [](const InspectorView& v) {
         EXPECT_TRUE(v.opacity_uniform);
         EXPECT_EQ(v.opacity, 0.5F);
         // The same opacity is reported twice, as the view's own field and among the uniform
         // values, and the two must agree.
         EXPECT_EQ(shared<P::Opacity>(v), P::Opacity{0.5F});
         EXPECT_TRUE(v.radii_uniform);
         EXPECT_EQ(v.radii, (std::array<float, 4>{4, 4, 8, 8}));
         EXPECT_EQ(shared<P::CornerRadius>(v), (P::CornerRadius{4, 4, 8, 8}));
         EXPECT_EQ(v.blend_mode, static_cast<std::uint8_t>(domain::BlendMode::Multiply));
         EXPECT_EQ(v.clips_content, 1);
         EXPECT_EQ(v.visible, 1);
         EXPECT_EQ(v.locked, 0);
         // Widths agree, heights do not.
         EXPECT_TRUE(v.stored_width.present);
         EXPECT_EQ(v.stored_width.value, 100.0F);
         EXPECT_FALSE(v.stored_height.present);
         // The resolved sizes come from the computed layout instead of the nodes. These frames sit
         // directly under the root without auto layout, so they resolve to what they store: widths
         // 100 and 100, heights 50 and 80.
         EXPECT_TRUE(v.resolved_width.present);
         EXPECT_EQ(v.resolved_width.value, 100.0F);
         EXPECT_FALSE(v.resolved_height.present);
       }},
      {"two frames of different opacity, radii, blend and lock",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         const domain::NodeId b = p.frame();
         p.edit(a, [](domain::Node& n) { n.opacity = 0.5F; });
         p.edit(b, [](domain::Node& n) {
           n.locked = true;
           n.blend_mode = domain::BlendMode::Screen;
           n.data.get_if<domain::Frame>()->corner_radius = {2, 0, 0, 0};
         });
         return std::vector{a, b};
       },
       [](const InspectorView& v) {
         EXPECT_FALSE(v.opacity_uniform);
         // The field still holds the first node's 0.5 while the flag is false, so a reader has to
         // check `opacity_uniform` before using the number.
         EXPECT_EQ(v.opacity, 0.5F);
         EXPECT_FALSE(shared<P::Opacity>(v).has_value());
         EXPECT_TRUE(applies<P::Opacity>(v));
         EXPECT_FALSE(v.radii_uniform);
         EXPECT_FALSE(shared<P::CornerRadius>(v).has_value());
         // Corners are also compared one at a time: the edited frame's {2, 0, 0, 0} breaks the
         // radii as a whole and the top left corner, yet the top right is 0 on both.
         EXPECT_EQ(shared<P::RadiusTopRight>(v), P::RadiusTopRight{0});
         EXPECT_EQ(v.blend_mode, 18);
         EXPECT_EQ(v.locked, 2);
       }},
      {"a not-a-number opacity agrees with nothing",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         p.edit(a, [](domain::Node& n) { n.opacity = std::numeric_limits<float>::quiet_NaN(); });
         // The same node is listed twice on purpose. Not-a-number is unequal even to itself, so
         // agreement must come from comparing values; a shortcut by node id would wrongly report a
         // shared opacity.
         return std::vector{a, a};
       },
       [](const InspectorView& v) {
         EXPECT_FALSE(v.opacity_uniform);
         EXPECT_FALSE(shared<P::Opacity>(v).has_value());
       }},
      {"a fill bound to a colour style shows the style's paints",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         const domain::StyleId brand = domain::StyleId::fresh();
         // The style has to be in the document before the frame can be bound to it by id.
         EXPECT_TRUE(p.document.insert_style(domain::Style{
             brand, "Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 0, 1, 1})}}}));
         EXPECT_TRUE(p.document.set_node_style_at(p.scene_id, a, brand, domain::StyleKind::Color));
         // The plain frame is created after `a` but selected before it, so the checks below also
         // show that the lists follow the selection's order, not the order of creation.
         return std::vector{p.frame(), a};
       },
       [](const InspectorView& v) {
         ASSERT_TRUE(v.fills.has_value());
         ASSERT_EQ(v.fills->size(), 2U);
         // The frame without a style shows its own default fill. Comparing with a frame of another
         // size works because that default does not depend on the size.
         EXPECT_EQ((*v.fills)[0], domain::Frame::with_size(1, 1).fill);
         EXPECT_EQ((*v.fills)[1], domain::Paint::one({0, 0, 1, 1}));
       }},
      {"auto-layout frames with four equal paddings share the padding",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         const domain::NodeId b = p.frame();
         for (const domain::NodeId& id : {a, b}) {
           p.edit(id, [](domain::Node& n) {
             domain::AutoLayout layout;
             layout.padding = {8, 8, 8, 8};
             layout.gap = 4;
             n.data.get_if<domain::Frame>()->auto_layout = layout;
           });
         }
         return std::vector{a, b};
       },
       [](const InspectorView& v) {
         // Four sides of 8 collapse into the one padding value 8.
         EXPECT_EQ(shared<P::LayoutPadding>(v), P::LayoutPadding{8});
         EXPECT_EQ(shared<P::LayoutGap>(v), P::LayoutGap{4});
         EXPECT_EQ(shared<P::AutoLayout>(v), P::AutoLayout{true});
       }},
      {"unequal paddings share their sides, never the padding",
       [](Page& p) {
         const domain::NodeId a = p.frame();
         const domain::NodeId b = p.frame();
         for (const domain::NodeId& id : {a, b}) {
           p.edit(id, [](domain::Node& n) {
             domain::AutoLayout layout;
             layout.padding = {8, 4, 8, 4};
             n.data.get_if<domain::Frame>()->auto_layout = layout;
           });
         }
         return std::vector{a, b};
       },
       [](const InspectorView& v) {
         // The two frames have identical paddings, yet 8 and 4 cannot be told as one number. The
         // padding field still applies and reads as mixed, while the single sides keep their
         // shared values.
         EXPECT_TRUE(applies<P::LayoutPadding>(v));
         EXPECT_FALSE(shared<P::LayoutPadding>(v).has_value());
         EXPECT_EQ(shared<P::PaddingTop>(v), P::PaddingTop{8});
         EXPECT_EQ(shared<P::PaddingRight>(v), P::PaddingRight{4});
       }},
      {"a frame without auto layout takes no layout field",
       [](Page& p) { return std::vector{p.frame()}; },
       [](const InspectorView& v) {
         // The switch itself applies to a frame that has auto layout off, since that is how it
         // gets turned on; the fields that depend on it do not.
         EXPECT_TRUE(applies<P::AutoLayout>(v));
         EXPECT_FALSE(applies<P::LayoutGap>(v));
         EXPECT_FALSE(applies<P::LayoutPadding>(v));
       }},
      {"constraints apply outside auto layout only",
       [](Page& p) {
         const domain::NodeId row = p.frame();
         p.edit(row, [](domain::Node& n) { n.data.get_if<domain::Frame>()->auto_layout = domain::AutoLayout{}; });
         // The child is placed by its parent's auto layout, so it takes no constraints. The row
         // sits under the root and would take them alone, but a probe must apply to every selected
         // node.
         const domain::NodeId child = p.add(domain::NodeData{domain::Frame::with_size(10, 10)}, row);
         return std::vector{row, child};
       },
       [](const InspectorView& v) {
         EXPECT_FALSE(applies<P::ConstraintHorizontal>(v));
         EXPECT_FALSE(applies<P::ConstraintPoint>(v));
       }},
      {"constraints of root children",
       [](Page& p) { return std::vector{p.frame(), p.frame()}; },
       [](const InspectorView& v) {
         // New frames under the root are anchored at the start on both axes, so untouched frames
         // already share a constraint point.
         EXPECT_EQ(shared<P::ConstraintPoint>(v), (P::ConstraintPoint{domain::Anchor::Start, domain::Anchor::Start}));
         EXPECT_FALSE(applies<P::ProportionalWidth>(v));
         EXPECT_FALSE(applies<P::PlaceIcon>(v));
         // Neither frame was given an effect here: an effect probe answers itself for a node that
         // can have effects, whatever its stack holds.
         EXPECT_TRUE(applies<P::EffectBlur>(v));
       }},
      {"texts whose later spans differ in size",
       [](Page& p) {
         domain::Text one = domain::Text::styled(span_of("a", 12));
         // The first spans agree on 12; the 20 is hidden in the second span of one text. Comparing
         // first spans alone would report a shared size.
         one.spans.push_back(span_of("b", 20));
         domain::Text two = domain::Text::styled(span_of("c", 12));
         return std::vector{p.add(domain::NodeData{one}), p.add(domain::NodeData{two})};
       },
       [](const InspectorView& v) {
         EXPECT_TRUE(applies<P::TextSize>(v));
         EXPECT_FALSE(shared<P::TextSize>(v).has_value());
         EXPECT_EQ(shared<P::TextFamily>(v), P::TextFamily{"Inter"});
         // The spans keep the automatic line height, under which there is no line height value to
         // edit.
         EXPECT_FALSE(applies<P::TextLineHeightValue>(v));
         EXPECT_FALSE(v.fills.has_value());
       }},
      {"texts of two families",
       [](Page& p) {
         return std::vector{p.add(domain::NodeData{domain::Text::styled(span_of("a", 12, "Inter"))}),
                            p.add(domain::NodeData{domain::Text::styled(span_of("b", 12, "DejaVu Sans"))})};
       },
       [](const InspectorView& v) {
         EXPECT_TRUE(applies<P::TextFamily>(v));
         EXPECT_FALSE(shared<P::TextFamily>(v).has_value());
         EXPECT_EQ(shared<P::TextSize>(v), P::TextSize{12});
       }},
      {"a text that names a text style reads the style",
       [](Page& p) {
         const domain::NodeId t = p.add(domain::NodeData{domain::Text::styled(span_of("a", 12, "Inter"))});
         const domain::StyleId heading = domain::StyleId::fresh();
         // `span_of` serves only to build a style here; the span's text is thrown away. Family and
         // size both differ from the node's own Inter at 12, so the checks can tell which source
         // was read.
         domain::TextStyle style = span_of("", 30, "Noto Serif").style;
         EXPECT_TRUE(p.document.insert_style(
             domain::Style{heading, "Heading", domain::StyleValue{domain::StyleValue::Text{style}}}));
         EXPECT_TRUE(p.document.set_node_style_at(p.scene_id, t, heading, domain::StyleKind::Text));
         return std::vector{t};
       },
       [](const InspectorView& v) {
         EXPECT_EQ(shared<P::TextFamily>(v), P::TextFamily{"Noto Serif"});
         EXPECT_EQ(shared<P::TextSize>(v), P::TextSize{30});
       }},
      {"a text without any span reads the text defaults",
       [](Page& p) {
         domain::Text none = domain::Text::styled(span_of("", 12));
         // The removed span had size 12, so the 16 expected below can only come from the defaults
         // for a text without spans.
         none.spans.clear();
         return std::vector{p.add(domain::NodeData{none})};
       },
       [](const InspectorView& v) {
         EXPECT_EQ(shared<P::TextFamily>(v), P::TextFamily{"Inter"});
         EXPECT_EQ(shared<P::TextSize>(v), P::TextSize{16});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    const std::vector<domain::NodeId> selection = c.build(page);
    const InspectorView view = page.view(selection);
    // A failed `ASSERT` inside a check returns from that lambda alone, so the order check below
    // still runs for the case.
    c.check(view);
    // Applicable probes keep the table's payloads and order.
    const auto probes = inspector_probe_properties();
    // `at` only moves forward through the table. An applicable probe that is out of order, or
    // whose payload was replaced by the node's value, finds no equal entry ahead, runs `at` to the
    // end and fails.
    std::size_t at = 0;
    for (const P& probe : view.applicable) {
      while (at < probes.size() && probes[at] != probe) ++at;
      EXPECT_LT(at, probes.size()) << probe.wire();
    }
  }
}

TEST(InspectorView, InAThreeDSceneEffectsNeitherApplyNorShow) {
  const domain::SceneCamera camera{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}};
  // This scene is only a source of parts: its id, root and nodes are carried into a second scene
  // built with the 3D kind. The box must be inserted before that, or the nodes handed over would
  // lack it.
  domain::Scene flat = domain::Scene::new_with_root("Space", camera);
  domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{domain::Frame::with_size(1, 1)});
  const domain::NodeId id = box.id;
  ASSERT_TRUE(flat.insert(flat.root(), std::move(box), kEnd));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene(flat.id(), "Space", domain::SceneKind::ThreeD, camera, domain::PrototypeDevice{}, flat.root(),
                    flat.nodes()));
  const InspectorView view = inspector_view(document, scene, std::vector{id}, std::nullopt);
  EXPECT_FALSE(view.effects.has_value());
  EXPECT_FALSE(applies<P::EffectAdd>(view));
  // The box sits directly under the root, where a frame in a 2D page does take constraints; the
  // scene's kind is what rules them out.
  EXPECT_FALSE(applies<P::ConstraintHorizontal>(view));
  // Shows that the box was resolved. Without this, the absent effects and constraints above would
  // also fit the empty view.
  EXPECT_TRUE(applies<P::Opacity>(view));
}

}  // namespace
}  // namespace FLORN_UNIT
