// The inspector's core and constraint builders: which edit each property
// makes on one node, which current values ride along, and when a node
// cannot take the change.

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using protocol::Edit;
using P = protocol::Property;
using renderer::window::constraint_edit;
using renderer::window::core_property_edit;
using renderer::window::PropertyGroup;
using renderer::window::SelectedNode;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// A page with: a plain frame (radii 1, 2, 3, 4; scale x -2), an auto-layout
// frame holding a flowing child and an absolute child, and a group.
struct Page {
  Page() : scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}})) {
    // The 2 to 1 shape gives the proportional resizing test a ratio to check: half the width, 50,
    // must bring the height to 25.
    domain::Frame plain_payload = domain::Frame::with_size(100, 50);
    // Four different radii show whether a single-corner edit carries the other three in place:
    // setting the top right to 8 must give 1, 8, 3, 4.
    plain_payload.corner_radius = {1, 2, 3, 4};
    plain = add(scene.root(), "Plain", domain::NodeData{plain_payload});
    (void)scene.edit_node(plain, [](domain::Node& n) {
      // A scale that is negative and not of size 1 separates three behaviours: setting the sign,
      // toggling it, and resetting the scale to 1 or -1.
      n.transform.scale.x = -2;
      // The two anchors differ, so a vertical edit that lost or swapped the horizontal one would
      // not match.
      n.constraints = {domain::Anchor::End, domain::Anchor::Start};
    });
    domain::Frame flow_payload = domain::Frame::with_size(300, 100);
    domain::AutoLayout layout;
    layout.gap = 7;
    layout.direction = domain::LayoutDirection::Vertical;
    flow_payload.auto_layout = layout;
    flow = add(scene.root(), "Flow", domain::NodeData{flow_payload});
    child = add(flow, "Child", domain::NodeData{domain::Frame::with_size(10, 10)});
    pinned = add(flow, "Pinned", domain::NodeData{domain::Frame::with_size(10, 10)});
    (void)scene.edit_node(pinned, [](domain::Node& n) { n.layout_position = domain::LayoutPosition::Absolute; });
    group = add(scene.root(), "Group", domain::NodeData{domain::Group{}});
    // The parent of this node has no auto layout, so a constraint edit on it is accepted.
    inner = add(plain, "Inner", domain::NodeData{domain::Frame::with_size(10, 10)});
  }

  domain::NodeId add(const domain::NodeId& parent, std::string name, domain::NodeData data) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    // The id is copied out before the node is moved into the scene; reading it afterwards would
    // read a moved-from node.
    const domain::NodeId id = node.id;
    // EXPECT is needed here because the ASSERT macros return without a value and would not compile
    // in a function that returns an id. A failed insert is recorded and the id is returned all the
    // same.
    EXPECT_TRUE(scene.insert(parent, std::move(node), kEnd));
    return id;
  }

  // Leaving out the world transform gives the builder an entry without one, which is also how the
  // proportional test covers 3D entries.
  std::optional<Edit> core(const domain::NodeId& id, P value, std::optional<base::Affine2> world = {}) const {
    return core_property_edit(SelectedNode{id, world}, std::move(value), scene);
  }
  std::optional<Edit> constraint(const domain::NodeId& id, P value) const {
    return constraint_edit(SelectedNode{id, std::nullopt}, std::move(value), scene);
  }

  domain::Scene scene;
  domain::NodeId plain, flow, child, pinned, group, inner;
};

// For effects, text, and paints with strokes, the two samples are the first and last kinds of the
// range, so a limit that is off by one shows up here.
TEST(InspectorBuilders, PropertyWordsFallIntoTheirGroupsByOrder) {
  struct Case {
    P value;
    PropertyGroup group;
  };
  const std::vector<Case> cases{
      {P::PlaceIcon{}, PropertyGroup::Action},           {P::ThemeExport{}, PropertyGroup::Action},
      {P::ConstraintHorizontal{}, PropertyGroup::Constraints}, {P::ConstraintPoint{}, PropertyGroup::Constraints},
      {P::EffectAdd{}, PropertyGroup::Effects},          {P::EffectRadius{}, PropertyGroup::Effects},
      {P::TextFamily{}, PropertyGroup::Text},            {P::TextTruncate{}, PropertyGroup::Text},
      {P::AutoLayout{}, PropertyGroup::NodeProperties},  {P::ProportionalHeight{}, PropertyGroup::NodeProperties},
      {P::PaintColor{}, PropertyGroup::PaintsAndStrokes}, {P::StrokeDashOffset{}, PropertyGroup::PaintsAndStrokes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value.index());
    EXPECT_EQ(renderer::window::property_group(c.value), c.group);
  }
}

// A property names one field, while the edit replaces a whole value such as the layout, sizing,
// scale or radii. The expected edits therefore spell out the untouched fields too: a padding of 12
// on the flow frame must still carry gap 7 and the vertical direction.
TEST(InspectorBuilders, CoreEditsCarryTheNodesOtherValues) {
  Page page;
  domain::AutoLayout padded;
  padded.gap = 7;
  padded.direction = domain::LayoutDirection::Vertical;
  padded.padding = {12, 12, 12, 12};
  domain::AutoLayout kept = padded;
  // With the padding cleared this equals the layout that Page gave the flow frame, so turning auto
  // layout on again must change nothing.
  kept.padding = {};
  domain::Sizing hug;
  hug.width.mode = domain::SizingMode::Hug;
  domain::Sizing bounded;
  bounded.height.max = 80;
  struct Case {
    const char* name;
    domain::NodeId node;
    P value;
    std::optional<Edit> expected;
  };
  // The flip rows pin down that a flip sets the sign and keeps the size. From x scale -2, on gives
  // -2 and off gives 2, while a vertical flip turns y from 1 to -1 and leaves x at -2. An empty
  // expectation means the builder must make no edit.
  const std::vector<Case> cases{
      {"auto layout on keeps the frame's layout", page.flow, P::AutoLayout{true}, Edit{Edit::AutoLayout{page.flow, kept}}},
      {"auto layout on gives a new default", page.plain, P::AutoLayout{true},
       Edit{Edit::AutoLayout{page.plain, domain::AutoLayout{}}}},
      {"auto layout off", page.flow, P::AutoLayout{false}, Edit{Edit::AutoLayout{page.flow, std::nullopt}}},
      {"auto layout on a group", page.group, P::AutoLayout{true}, std::nullopt},
      {"padding sets four sides", page.flow, P::LayoutPadding{12}, Edit{Edit::AutoLayout{page.flow, padded}}},
      {"gap without auto layout", page.plain, P::LayoutGap{4}, std::nullopt},
      {"opacity", page.group, P::Opacity{0.5F}, Edit{Edit::Opacity{page.group, 0.5F}}},
      {"rotation", page.group, P::Rotation{30}, Edit{Edit::Rotate{page.group, 30}}},
      {"hide", page.plain, P::Visible{false}, Edit{Edit::Visible{page.plain, false}}},
      {"lock", page.plain, P::Locked{true}, Edit{Edit::Locked{page.plain, true}}},
      {"flip on keeps a negative scale", page.plain, P::FlipHorizontal{true}, Edit{Edit::Scale{page.plain, -2, 1}}},
      {"flip off", page.plain, P::FlipHorizontal{false}, Edit{Edit::Scale{page.plain, 2, 1}}},
      {"flip vertical", page.plain, P::FlipVertical{true}, Edit{Edit::Scale{page.plain, -2, -1}}},
      {"width mode", page.plain, P::WidthMode{domain::SizingMode::Hug}, Edit{Edit::Sizing{page.plain, hug}}},
      {"max height", page.plain, P::MaxHeight{80.0F}, Edit{Edit::Sizing{page.plain, bounded}}},
      {"one corner", page.plain, P::RadiusTopRight{8},
       Edit{Edit::Radius{page.plain, domain::CornerRadius{1, 8, 3, 4}}}},
      {"one corner of a group", page.group, P::RadiusTopRight{8}, std::nullopt},
      {"missing node", domain::NodeId{}, P::FlipHorizontal{true}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The builders read the page through const methods and apply nothing, so the rows are
    // independent and their order does not matter.
    EXPECT_EQ(page.core(c.node, c.value), c.expected);
  }
}

// The requested size is the one seen after the world transform. Doubled in x, the 100 by 50 frame
// shows as 200 by 50, so a width of 200 stores 100 by 50 unchanged. A height of 100 is twice the
// shown 50, so both stored sides double to 200 by 100.
TEST(InspectorBuilders, ProportionalResizingFollowsTheVisibleSize) {
  Page page;
  const base::Affine2 doubled{2, 0, 0, 1, 0, 0};
  // The parentheses round the expected edit keep the commas inside its braces from splitting the
  // macro's arguments.
  EXPECT_EQ(page.core(page.plain, P::ProportionalWidth{200}, doubled), (Edit{Edit::Resize{page.plain, 100, 50}}));
  EXPECT_EQ(page.core(page.plain, P::ProportionalHeight{100}, doubled), (Edit{Edit::Resize{page.plain, 200, 100}}));
  EXPECT_EQ(page.core(page.plain, P::ProportionalWidth{50}), (Edit{Edit::Resize{page.plain, 50, 25}}))
      << "a 3D entry has no world transform";
  EXPECT_EQ(page.core(page.group, P::ProportionalWidth{50}), std::nullopt) << "a group stores no size";
}

TEST(InspectorBuilders, ConstraintsOnlyOutsideAutoLayoutFlow) {
  Page page;
  struct Case {
    const char* name;
    domain::NodeId node;
    P value;
    std::optional<domain::Constraints> expected;
  };
  // The pinned and the flowing child share a parent and differ in layout position alone, so these
  // two rows show that being placed by the flow, not having an auto-layout parent, is what refuses
  // the edit.
  const std::vector<Case> cases{
      {"vertical keeps horizontal", page.plain, P::ConstraintVertical{domain::Anchor::Center},
       domain::Constraints{domain::Anchor::End, domain::Anchor::Center}},
      {"point sets both", page.inner, P::ConstraintPoint{domain::Anchor::Scale, domain::Anchor::Stretch},
       domain::Constraints{domain::Anchor::Scale, domain::Anchor::Stretch}},
      {"absolute child of auto layout", page.pinned, P::ConstraintHorizontal{domain::Anchor::End},
       domain::Constraints{domain::Anchor::End, domain::Anchor::Start}},
      {"flowing child of auto layout", page.child, P::ConstraintHorizontal{domain::Anchor::End}, std::nullopt},
      {"the root", page.scene.root(), P::ConstraintHorizontal{domain::Anchor::End}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Edit> edit = page.constraint(c.node, c.value);
    // The rows without an expectation must leave the loop body here, since the comparison below
    // dereferences the expected constraints.
    if (!c.expected) {
      EXPECT_EQ(edit, std::nullopt);
      continue;
    }
    EXPECT_EQ(edit, (Edit{Edit::Constraints{c.node, *c.expected, std::nullopt}}));
  }
}

}  // namespace
}  // namespace FLORN_UNIT
