// Inspector property edits over a real document session, edit verbs and
// selection without a window (edits/testing/inspector_edits_rig.hpp): the
// selection checks and group refusals come before anything changes, and a
// refusal leaves text, history, revision and selection as they were.

#include <algorithm>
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
using P = protocol::Property;
using renderer::window::FramePage;
using renderer::window::InspectorEditsRig;

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string("(not refused)");
}

// Frames A, B, C on one page; B has auto layout and holds a flowing child D;
// C hugs its width.
struct InspectedPage : FramePage {
  InspectedPage() {
    domain::Document& document = staged();
    domain::Scene& scene = *document.scene_mut(scenes.front());
    (void)scene.edit_node(nodes[1], [](domain::Node& n) { n.data.get_if<domain::Frame>()->auto_layout.emplace(); });
    (void)scene.edit_node(nodes[2], [](domain::Node& n) { n.sizing.width.mode = domain::SizingMode::Hug; });
    domain::Node child = renderer::scene_draw::new_node_owned_name("D", domain::NodeData{domain::Frame::with_size(5, 5)});
    nested = child.id;
    EXPECT_TRUE(scene.insert(nodes[1], std::move(child), std::numeric_limits<std::uint64_t>::max()));
  }
  domain::NodeId nested;
};

TEST(InspectorEdit, SelectionAndGroupChecksRefuseWithNothingChanged) {
  InspectedPage page;
  InspectorEditsRig& w = page.rig;
  const domain::NodeId root = w.session().document().scene(page.scenes.front())->root();
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selection;
    P value;
    const char* text;
  };
  const std::vector<Case> cases{
      {"nothing selected", {}, P::Opacity{0.5F}, "no current selection to edit"},
      {"the root selected", {page.nodes[0], root}, P::Opacity{0.5F}, "no current selection to edit"},
      {"gap where one frame has no auto layout", {page.nodes[1], page.nodes[0]}, P::LayoutGap{4},
       "selection no longer supports the correction"},
      {"proportional width on a hugging width", {page.nodes[2]}, P::ProportionalWidth{200},
       "proportional resizing requires a nonzero fixed-size box"},
      {"constraint on an auto-layout child", {page.nested}, P::ConstraintHorizontal{domain::Anchor::End},
       "constraints require children outside auto layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.selection().set_selection(c.selection);
    const std::string text = page.text();
    const std::uint64_t revision = w.session().revision();
    const std::vector<domain::NodeId> selection = w.session().selection();
    EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{c.value})), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(w.session().revision(), revision);
    EXPECT_TRUE(w.session().history().undo_entries().empty());
    EXPECT_EQ(w.session().selection(), selection);
  }
}

TEST(InspectorEdit, OpacityOverTheSelectionIsOneStepAndHidingLetsGoOfTheNodes) {
  InspectedPage page;
  InspectorEditsRig& w = page.rig;
  w.selection().set_selection({page.nodes[0], page.nodes[1], page.nodes[2]});
  const std::string before = page.text();
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::Opacity{0.25F}})), "(not refused)");
  for (const domain::NodeId& id : {page.nodes[0], page.nodes[1], page.nodes[2]}) {
    EXPECT_EQ(w.session().document().scene(page.scenes.front())->node(id)->opacity, 0.25F);
  }
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), before);

  // Hidden nodes leave the selection; the node kept visible stays. The
  // container entered in B is let go of with B, as when the same edit comes
  // on its own: the verbs ask the selection to leave it (the entered
  // container is the selection's, which lets go of it when asked).
  w.selection().set_selection({page.nodes[0], page.nodes[1]});
  w.edits.entered = page.nodes[1];
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::Visible{false}})), "(not refused)");
  EXPECT_TRUE(w.session().selection().empty());
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  EXPECT_EQ(w.edits.selection.left, std::vector<domain::NodeId>{page.nodes[1]});
  EXPECT_FALSE(w.edits.entered.has_value());

  // Locking C lets go of the container entered in it; an edit that
  // conceals nothing keeps it.
  w.selection().set_selection({page.nodes[2]});
  w.edits.entered = page.nodes[2];
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::Opacity{0.5F}})), "(not refused)");
  EXPECT_EQ(w.edits.entered, std::optional(page.nodes[2]));
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::Locked{true}})), "(not refused)");
  EXPECT_TRUE(w.session().selection().empty());
  EXPECT_EQ(w.edits.selection.left, (std::vector<domain::NodeId>{page.nodes[1], page.nodes[2]}));
  EXPECT_FALSE(w.edits.entered.has_value());
}

TEST(InspectorEdit, ASelectionPastAClientsBatchLimitIsEditedInOneStep) {
  FramePage page(300);
  InspectorEditsRig& w = page.rig;
  w.selection().set_selection(page.nodes);
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::Opacity{0.5F}})), "(not refused)");
  EXPECT_TRUE(std::ranges::all_of(page.nodes, [&](const auto& id) { return page.node(id).opacity == 0.5F; }));
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  // A client's batch of the same size is still refused.
  std::vector<protocol::Edit> edits;
  for (const domain::NodeId& id : page.nodes) edits.push_back(protocol::Edit{protocol::Edit::Opacity{id, 1.0F}});
  const std::optional<protocol::Reply> batch = w.edits.verbs.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
  ASSERT_TRUE(batch.has_value());
  EXPECT_EQ(refusal_of(*batch), "a batch may carry at most 256 edits");
}

// "place icon" quotes the style library's view and a catalog index: a
// stale view or an index past the catalog is refused; otherwise the icon
// lands in the middle of the view, 24 units, selected. It needs the icon
// set attached, as every icon does.
TEST(InspectorEdit, PlaceIconPlacesTheCatalogsIconInTheViewAndSelectsIt) {
  InspectedPage page;
  InspectorEditsRig& w = page.rig;
  const std::uint64_t view = w.context_fingerprint();
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::PlaceIcon{view + 1, 0}})), "icon library view is stale");
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::PlaceIcon{view, 1903}})), "no icon at catalog index 1903");
  const domain::LibraryRef icons{"Lucide icons", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}};
  const std::optional<protocol::Reply> attached = w.edits.verbs.apply_edit(protocol::Edit{protocol::Edit::AttachLibrary{icons}});
  ASSERT_TRUE(!attached || refusal_of(*attached) == "(not refused)");
  const std::size_t steps = w.session().history().undo_entries().size();
  w.edits.base.camera.center = {100, 60};
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::PlaceIcon{w.context_fingerprint(), 1902}})), "(not refused)");
  ASSERT_EQ(w.session().selection().size(), 1U);
  const domain::Node* placed =
      w.session().document().scene(page.scenes.front())->node(w.session().selection().front());
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->transform.translation.x, 88.0F);
  EXPECT_EQ(placed->transform.translation.y, 48.0F);
  EXPECT_EQ(w.session().history().undo_entries().size(), steps + 1) << "the icon is one step";
}

// The agent's activity is handed to the control handling, which shows it
// as a toast (the window's, so the test reads the one request the
// inspector hands the control road): no edit.
TEST(InspectorEdit, AgentActivityShowsAToastAndEditsNothing) {
  InspectedPage page;
  InspectorEditsRig& w = page.rig;
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::AgentActivity{true, "Reading the page"}})), "(not refused)");
  ASSERT_EQ(w.requests.requests.size(), 1U);
  const auto* command = std::get_if<protocol::Command>(&w.requests.requests.front().value);
  ASSERT_NE(command, nullptr);
  const auto* set = std::get_if<protocol::Command::SetProperty>(&command->value);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->property, (P{P::AgentActivity{true, "Reading the page"}}));
  EXPECT_TRUE(w.session().history().undo_entries().empty());
}

TEST(InspectorEdit, WithoutAnOpenSceneNothingIsEdited) {
  FramePage page(domain::Document::untitled());
  EXPECT_EQ(refusal_of(page.rig.inspector.apply_inspector_edit(P{P::Opacity{0.5F}})), "no scene is open");
}

}  // namespace
}  // namespace FLORN_UNIT
