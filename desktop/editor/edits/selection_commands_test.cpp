// The selection-wide inspector commands over a real document and history:
// a paint, a fit, a dash list or an interaction of every selected node as
// one undo step, every node checked before anything changes; the
// inspector's edits without a window (edits/testing/inspector_edits_rig.hpp).

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/edits/testing/inspector_edits_rig.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using C = protocol::Command;
using renderer::window::FramePage;
using renderer::window::InspectorEditsRig;

// Drives the selection-wide commands through a windowless inspector and judges them by their
// reply, the document's JSON text, its revision and the undo list. `WidePage` stages its nodes
// straight into the document, which leaves the history empty, so the undo entries a test counts
// come from the commands it ran. A test sets the selection, sends a command through `run`, then
// reads the document back. The first test expects refusals that leave no trace, the second changes
// that a single undo reverses, and the third patches that build on one another.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// Gives an empty string for a reply that is not a refusal, so comparing the result with "" asserts
// that the command was served, and a failing check prints the refusal's own words.
std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

// The transition is left at its default, so an expected value built here also pins the transition
// of the interaction it is compared with.
domain::Interaction interaction(domain::Trigger trigger, domain::Action action) {
  return domain::Interaction{std::move(trigger), std::move(action), domain::Transition{}};
}

// Frames A, B, C (A red, following the colour style "Brand"), a text "T"
// and a path "P" without strokes. A carries an after-delay interaction,
// B a close-overlay one.
struct WidePage : FramePage {
  WidePage() {
    domain::Document& document = staged();
    domain::Scene& scene = *document.scene_mut(scenes.front());
    domain::Node text_node = renderer::scene_draw::new_node_owned_name(
        "T", domain::NodeData{domain::Text::styled(domain::TextSpan{"t", {}, std::nullopt})});
    // The id has to be copied before the node is moved into the scene, since the moved-from node
    // must not be read afterwards.
    label = text_node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(text_node), kEnd));
    domain::Node path_node = renderer::scene_draw::new_node_owned_name("P", domain::NodeData{domain::Path{}});
    path = path_node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(path_node), kEnd));
    (void)scene.edit_node(nodes[0], [](domain::Node& n) {
      n.data.get_if<domain::Frame>()->fill = domain::Paint::one({1, 0, 0, 1});
      n.interactions.push_back(
          interaction(domain::Trigger{domain::Trigger::AfterDelay{800}},
                      domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
    });
    (void)scene.edit_node(nodes[1], [](domain::Node& n) {
      n.interactions.push_back(
          interaction(domain::Trigger{domain::Trigger::Click{}}, domain::Action{domain::Action::CloseOverlay{}}));
    });
    brand = domain::StyleId::fresh();
    EXPECT_TRUE(document.insert_style(domain::Style{
        brand, "Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({1, 0, 0, 1})}}}));
    // The style's colour is the same red as A's own fill, so the reference and the fill agree
    // before a command runs.
    EXPECT_TRUE(document.set_node_style_at(scenes.front(), nodes[0], brand, domain::StyleKind::Color));
  }
  protocol::Reply run(C command) { return rig.inspector.execute_inspector_command(command); }
  const domain::Node& at(const domain::NodeId& id) const { return node(id); }

  domain::NodeId label, path;
  domain::StyleId brand;
};

// Differs from A's red fill, so a paint that is let through shows up in the document's text.
const domain::Paint kBlue = domain::Paint{domain::Paint::Solid{{0, 0, 1, 1}, true}};

// The cases share one page and depend on each other's refusals: a command that did change
// something would fail its own checks and could shift the starting point of the cases after it.
TEST(SelectionCommands, RefusalsComeBeforeAnyNodeChanges) {
  WidePage page;
  InspectorEditsRig& w = page.rig;
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selection;
    C command;
    const char* text;
  };
  protocol::InteractionPatch none;
  protocol::InteractionPatch two;
  // Easing and duration are both set, one field more than a patch may carry; `none` stays empty to
  // cover the other side of the rule.
  two.easing = domain::Easing::EaseIn;
  two.duration = 300;
  protocol::InteractionPatch overlay;
  overlay.action = domain::ActionKind::OpenOverlay;
  // In the paint commands target -1 means the fills and the next number is the index in that list.
  // A has one fill, so index 0 exists and index 1 is already stale. Two cases select a node that
  // could take the change followed by one that cannot: A has an interaction at index 0 but C has
  // none, so removing index 0 must refuse without touching A.
  const std::vector<Case> cases{
      {"nothing selected", {}, C::SelectionPaint{-1, 0, kBlue}, "no selection"},
      {"fills of a frame and a text", {page.nodes[0], page.label}, C::SelectionPaint{-1, 0, kBlue},
       "unsupported paint target"},
      {"a target below the fills", {page.nodes[0]}, C::SelectionPaint{-2, 0, kBlue}, "unsupported paint target"},
      {"a paint past the list", {page.nodes[0]}, C::SelectionPaint{-1, 1, kBlue}, "paint index is stale"},
      {"a fit of a solid paint", {page.nodes[0]}, C::SelectionPaintFit{-1, 0, domain::ImageFit::Fit},
       "fit requires an image paint"},
      {"dashes of a frame", {page.nodes[0]}, C::SelectionDashes{0, {2, 2}}, "dash lists require paths"},
      {"dashes of a path without strokes", {page.path}, C::SelectionDashes{0, {2, 2}}, "stroke index is stale"},
      {"no patch field", {page.nodes[0]}, C::SelectionInteraction{0, none}, "patch exactly one interaction field"},
      {"two patch fields", {page.nodes[0]}, C::SelectionInteraction{0, two}, "patch exactly one interaction field"},
      {"an interaction past the list", {page.nodes[0], page.nodes[2]}, C::SelectionInteractionRemove{0},
       "interaction index is stale"},
      {"close overlay to open overlay", {page.nodes[1]}, C::SelectionInteraction{0, overlay},
       "choose a frame target first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.selection().set_selection(c.selection);
    const std::string text = page.text();
    // Text and revision are read after the selection is set, so only the command itself can
    // account for a difference.
    const std::uint64_t revision = w.session().revision();
    EXPECT_EQ(refusal_of(page.run(c.command)), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(w.session().revision(), revision);
    EXPECT_TRUE(w.session().history().undo_entries().empty());
    // A refusal must also leave the selection as it was, so the user can correct the request and
    // repeat it on the same nodes.
    EXPECT_EQ(w.session().selection(), c.selection);
  }
}

// Both halves use the same page. The first is undone before the second starts, which is why each
// finds exactly one undo entry after its command.
TEST(SelectionCommands, EachChangeIsOneStepThatUndoesByteForByte) {
  WidePage page;
  InspectorEditsRig& w = page.rig;

  // A fill under a colour style: the style is detached first; one undo
  // brings back both the reference and the old fill.
  w.selection().set_selection({page.nodes[0]});
  const std::string styled = page.text();
  // Detaching the style and setting the fill have to land in one step; as two steps, the single
  // undo below would restore the fill but not the style reference, or the reverse.
  ASSERT_EQ(refusal_of(page.run(C::SelectionPaint{-1, 0, kBlue})), "");
  EXPECT_FALSE(page.at(page.nodes[0]).styles.get(domain::StyleKind::Color).has_value());
  EXPECT_EQ(page.at(page.nodes[0]).data.get_if<domain::Frame>()->fill, std::vector<domain::Paint>{kBlue});
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), styled);

  // One interaction added to two nodes: one step, the reply names both.
  w.selection().set_selection({page.nodes[0], page.nodes[2]});
  const std::string before = page.text();
  const protocol::Reply added = page.run(C::SelectionInteractionAdd{});
  ASSERT_EQ(refusal_of(added), "");
  EXPECT_EQ(added, (protocol::Reply{protocol::Reply::Batched{{page.nodes[0], page.nodes[2]}}}));
  // A already had its after-delay interaction, so the addition makes two, while C goes from none
  // to one. The new one starts as a click that navigates back.
  EXPECT_EQ(page.at(page.nodes[0]).interactions.size(), 2U);
  ASSERT_EQ(page.at(page.nodes[2]).interactions.size(), 1U);
  EXPECT_EQ(page.at(page.nodes[2]).interactions[0],
            interaction(domain::Trigger{domain::Trigger::Click{}},
                        domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), before);
}

// The patches build up on the same page without any undo, so their order matters: each one starts
// from what the previous patch to that node left.
TEST(SelectionCommands, PatchesChangeOneFieldOfTheInteraction) {
  WidePage page;
  InspectorEditsRig& w = page.rig;
  // After delay to hover: the delay goes, the phase begins.
  w.selection().set_selection({page.nodes[0]});
  protocol::InteractionPatch hover;
  hover.trigger = domain::TriggerKind::Hover;
  ASSERT_EQ(refusal_of(page.run(C::SelectionInteraction{0, hover})), "");
  EXPECT_EQ(page.at(page.nodes[0]).interactions.at(0).trigger,
            domain::Trigger{domain::Trigger::Hover{domain::PointerPhase::Begin}});
  protocol::InteractionPatch delay;
  delay.trigger = domain::TriggerKind::AfterDelay;
  // The delay comes back as 0 and not as the 800 A started with, because the hover trigger in
  // between has no place to keep it.
  ASSERT_EQ(refusal_of(page.run(C::SelectionInteraction{0, delay})), "");
  EXPECT_EQ(page.at(page.nodes[0]).interactions.at(0).trigger, domain::Trigger{domain::Trigger::AfterDelay{0}});

  // Close overlay to navigate: back.
  w.selection().set_selection({page.nodes[1]});
  protocol::InteractionPatch navigate;
  navigate.action = domain::ActionKind::Navigate;
  ASSERT_EQ(refusal_of(page.run(C::SelectionInteraction{0, navigate})), "");
  EXPECT_EQ(page.at(page.nodes[1]).interactions.at(0).action,
            domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}});
  // A target row: "Back", the scene, then the frames A, B, C.
  protocol::InteractionPatch to_c;
  // Rows count from 0: "Back" is 0, the scene 1, A 2, B 3 and C 4. The patch relies on the one
  // before it, which gave B's interaction an action that has a target.
  to_c.target = 4;
  ASSERT_EQ(refusal_of(page.run(C::SelectionInteraction{0, to_c})), "");
  EXPECT_EQ(page.at(page.nodes[1]).interactions.at(0).action,
            domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{page.nodes[2]}}}});
  protocol::InteractionPatch far;
  far.target = 9;
  EXPECT_EQ(refusal_of(page.run(C::SelectionInteraction{0, far})), "target index is stale");
  // Hover, delay, navigate and the target C make four steps; the refused row 9 adds none.
  EXPECT_EQ(w.session().history().undo_entries().size(), 4U);
}

}  // namespace
}  // namespace FLORN_UNIT
