// Layer-row commands against the layer view a client was shown: rows
// resolved through the view's fingerprint, drops beside and into rows, the
// stale-view refusal and its one exception, disclosures and modified
// selection; each change one undo step, each refusal changing nothing. The
// edit verbs without a window (edits/testing/edit_verbs_rig.hpp); the
// stamps that follow the panels' context and the window's refresh, and the
// status read's rows, are tested on the window (window_edits_test.cpp).

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/edits/testing/inspector_edits_rig.hpp"
#include "editor/edits/testing/layer_pages.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using C = protocol::Command;
using renderer::window::EditVerbsRig;
using renderer::window::FramePage;
using renderer::window::testing::rows_of;
using renderer::window::testing::view_of;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

// Frames A, B, C at the top level, then a path "P", an empty group "G" and
// a frame "F" holding "K" (edits/testing/layer_pages.hpp).
struct LayeredPage : FramePage {
  LayeredPage() {
    const auto added = renderer::window::testing::add_layered_nodes(*staged().scene_mut(scenes.front()));
    path = added.path;
    group = added.group;
    frame = added.frame;
    kid = added.kid;
    (void)verbs().base.outbox.take();
  }
  EditVerbsRig& verbs() { return rig.edits; }
  std::uint64_t row(const domain::NodeId& node) const {
    return renderer::window::testing::row_of(rig.edits.layer_rows, node);
  }
  std::vector<std::string> top_level() const { return renderer::window::testing::top_level_names(scene()); }
  protocol::Reply run(C command) { return rig.edits.verbs.apply_layer_command(command); }
  std::uint64_t view() const { return view_of(rig.edits.layer_rows); }
  std::size_t layers_posted() { return renderer::window::testing::layers_posted(verbs().base.outbox); }

  domain::NodeId path, group, frame, kid;
};

TEST(LayerCommands, DropsBesideARowLandAmongItsSiblingsAsOneStep) {
  struct Case {
    const char* name;
    int dragged, target;  // 0 A, 1 B, 2 C
    bool after;
    std::vector<std::string> order;  // none: no step
  };
  const std::vector<Case> cases{
      {"A after B", 0, 1, true, {"B", "A", "C", "P", "G", "F"}},
      {"A before B is where it is", 0, 1, false, {}},
      {"C before A", 2, 0, false, {"C", "A", "B", "P", "G", "F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredPage page;
    EditVerbsRig& w = page.verbs();
    const std::string before = page.text();
    const auto& a = page.nodes[static_cast<std::size_t>(c.dragged)];
    const auto& b = page.nodes[static_cast<std::size_t>(c.target)];
    EXPECT_EQ(refusal_of(page.run(C::ReorderLayer{page.view(), page.row(a), page.row(b), c.after})), "");
    if (c.order.empty()) {
      EXPECT_EQ(page.text(), before);
      EXPECT_TRUE(w.session().history().undo_entries().empty());
      continue;
    }
    EXPECT_EQ(page.top_level(), c.order);
    EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
    w.history.undo();
    EXPECT_EQ(page.text(), before);
  }
}

TEST(LayerCommands, DropsIntoRowsAndRefusalsChangeNothing) {
  LayeredPage page;
  EditVerbsRig& w = page.verbs();
  struct Case {
    const char* name;
    C command;
    const char* text;
  };
  const std::uint64_t v = page.view();
  const std::vector<Case> cases{
      {"into a path", C::ReparentLayer{v, page.row(page.nodes[0]), page.row(page.path), true, false},
       "drop target cannot contain layers"},
      {"a root child beside a frame's child", C::ReorderLayer{v, page.row(page.nodes[0]), page.row(page.kid), true},
       "reorder requires siblings"},
      {"a target past the rows", C::ReorderLayer{v, page.row(page.nodes[0]), 99, true},
       "drop target is outside the displayed prefix"},
      {"a stale view", C::LayerVisible{v + 1, 0, false},
       "layer view is stale or row is outside the displayed model"},
      {"a row past the view", C::LayerVisible{v, 99, false},
       "layer view is stale or row is outside the displayed model"},
      {"a leaf's disclosure", C::ExpandLayer{v, page.row(page.path), false}, "a leaf has no disclosure"},
      {"an anchor past the rows", C::SelectLayerModified{v, 0, 99, false}, "layer selection anchor is stale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outbox skips an event equal to the last one delivered: each case
    // reads as a freshly attached client.
    w.base.outbox.reset();
    const std::string text = page.text();
    const std::uint64_t revision = w.session().revision();
    EXPECT_EQ(refusal_of(page.run(c.command)), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(w.session().revision(), revision);
    EXPECT_TRUE(w.session().history().undo_entries().empty());
    EXPECT_TRUE(w.session().selection().empty());
    // A stale view is answered after the fresh rows are posted; a leaf's
    // disclosure posts nothing.
    const bool stale = std::string(c.text).starts_with("layer view is stale");
    EXPECT_EQ(page.layers_posted(), stale ? 1U : 0U);
  }

  // Into the empty group: its first child, one step.
  ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{page.view(), page.row(page.nodes[0]), page.row(page.group), true,
                                                 false})),
            "");
  const domain::Scene& scene = *w.session().document().scene(page.scenes.front());
  EXPECT_EQ(scene.node(page.group)->children, std::vector<domain::NodeId>{page.nodes[0]});
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  // Without a target: to the end of the top level.
  ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{page.view(), page.row(page.nodes[0]), std::nullopt, false, false})),
            "");
  EXPECT_EQ(page.top_level().back(), "A");
}

TEST(LayerCommands, DisclosuresAndModifiedSelectionFollowTheRows) {
  LayeredPage page;
  EditVerbsRig& w = page.verbs();
  // Closing the frame's disclosure shows in the rows it posts.
  ASSERT_EQ(refusal_of(page.run(C::ExpandLayer{page.view(), page.row(page.frame), false})), "");
  bool closed = false;
  for (const protocol::Event& event : w.base.outbox.take()) {
    if (const auto* layers = std::get_if<protocol::Event::Layers>(&event.value)) {
      closed = layers->rows->at(page.row(page.frame)).expanded == std::optional<bool>(false);
    }
  }
  EXPECT_TRUE(closed);

  // The closed frame's child is no longer a row: A, B, C, P, G, F.
  const std::vector<domain::NodeId> shown = rows_of(w.layer_rows);
  ASSERT_EQ(shown, (std::vector<domain::NodeId>{page.nodes[0], page.nodes[1], page.nodes[2], page.path, page.group,
                                                page.frame}));

  // Rows 0 to 2 (A, B, C) by an anchor; additive keeps the earlier
  // selection; a single additive click on a selected row lets it go.
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), 2, 0, false})), "");
  std::vector<domain::NodeId> expected{page.nodes[0], page.nodes[1], page.nodes[2]};
  EXPECT_EQ(w.session().selection(), expected);
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), page.row(page.frame), std::nullopt, true})), "");
  expected.push_back(page.frame);
  EXPECT_EQ(w.session().selection(), expected);
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), 1, std::nullopt, true})), "");
  std::erase(expected, page.nodes[1]);
  EXPECT_EQ(w.session().selection(), expected);
  EXPECT_TRUE(w.session().history().undo_entries().empty());
}


// A page whose layers sit under parents that move, turn and scale them:
// "Shape" (−179.98, 40) and "Box" (20, 30) at the top level; frames
// "Offset" at (−400, −350) and "Far" at (700, 0); "Outer" at (100, 100)
// holding "Inner" at (50, 20) holding "Deep" at (5, 5); "Turned" at
// (300, 300), a quarter turn and twice the size, holding "Spun" at (10, 0);
// "Squashed" at (0, 600) scaled (2, 0.5); "Flipped" at (40, 40) mirrored
// left to right; "Flow", an auto layout with 10 of padding at (500, 500),
// placing "Placed".
struct PlacedPage : FramePage {
  PlacedPage() : FramePage(0) {
    const auto quarter = base::Quat{0.0F, 0.0F, std::sin(0.7853982F), std::cos(0.7853982F)};
    shape = add(root(), "Shape", path(), {{-179.98F, 40.0F, 0.0F}, {}, {1, 1, 1}});
    box = add(root(), "Box", path(), {{20.0F, 30.0F, 0.0F}, {}, {1, 1, 1}});
    offset = add(root(), "Offset", frame(), {{-400.0F, -350.0F, 0.0F}, {}, {1, 1, 1}});
    far = add(root(), "Far", frame(), {{700.0F, 0.0F, 0.0F}, {}, {1, 1, 1}});
    outer = add(root(), "Outer", frame(), {{100.0F, 100.0F, 0.0F}, {}, {1, 1, 1}});
    inner = add(outer, "Inner", frame(), {{50.0F, 20.0F, 0.0F}, {}, {1, 1, 1}});
    deep = add(inner, "Deep", path(), {{5.0F, 5.0F, 0.0F}, {}, {1, 1, 1}});
    turned = add(root(), "Turned", frame(), {{300.0F, 300.0F, 0.0F}, quarter, {2, 2, 1}});
    spun = add(turned, "Spun", path(), {{10.0F, 0.0F, 0.0F}, {}, {1, 1, 1}});
    squashed = add(root(), "Squashed", frame(), {{0.0F, 600.0F, 0.0F}, {}, {2, 0.5F, 1}});
    flipped = add(root(), "Flipped", path(), {{40.0F, 40.0F, 0.0F}, {}, {-1, 1, 1}});
    domain::Frame flowing = domain::Frame::with_size(200, 200);
    flowing.auto_layout = domain::AutoLayout{};
    flowing.auto_layout->padding = {10, 10, 10, 10};
    flow = add(root(), "Flow", domain::NodeData{std::move(flowing)}, {{500.0F, 500.0F, 0.0F}, {}, {1, 1, 1}});
    placed = add(flow, "Placed", frame(), {});
    (void)rig.edits.base.outbox.take();
  }
  static domain::NodeData path() { return domain::NodeData{domain::Path{}}; }
  static domain::NodeData frame() { return domain::NodeData{domain::Frame::with_size(20, 20)}; }
  domain::Scene& scene_mut() { return *staged().scene_mut(scenes.front()); }
  domain::NodeId root() { return scene().root(); }
  domain::NodeId add(const domain::NodeId& parent, std::string name, domain::NodeData data, domain::Transform3 at) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    node.transform = at;
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene_mut().insert(parent, std::move(node), kEnd));
    return id;
  }
  std::uint64_t row(const domain::NodeId& node) const {
    return renderer::window::testing::row_of(rig.edits.layer_rows, node);
  }
  std::uint64_t view() const { return view_of(rig.edits.layer_rows); }
  // Where the node is drawn: its chain below the root at the places the
  // layout gives it.
  base::Affine2 drawn(const domain::NodeId& id) const {
    const auto resolved = renderer::layout::of(scene());
    base::Affine2 world;
    for (const domain::Node* at = scene().node(id); at != nullptr && at->id != scene().root();
         at = at->parent ? scene().node(*at->parent) : nullptr) {
      world = renderer::layout::local_of(resolved->get(at->id), *at) * world;
    }
    return world;
  }
  protocol::Reply run(C command) { return rig.edits.verbs.apply_layer_command(command); }

  domain::NodeId shape, box, offset, far, outer, inner, deep, turned, spun, squashed, flipped, flow, placed;
};

void expect_same_place(const base::Affine2& got, const base::Affine2& wanted) {
  constexpr float kPlace = 1e-3F;
  EXPECT_NEAR(got.a, wanted.a, kPlace);
  EXPECT_NEAR(got.b, wanted.b, kPlace);
  EXPECT_NEAR(got.c, wanted.c, kPlace);
  EXPECT_NEAR(got.d, wanted.d, kPlace);
  EXPECT_NEAR(got.e, wanted.e, kPlace);
  EXPECT_NEAR(got.f, wanted.f, kPlace);
}

TEST(LayerCommands, ARowDroppedUnderAnotherParentStaysWhereItIsDrawnInOneStep) {
  using Ids = domain::NodeId PlacedPage::*;
  struct Case {
    const char* name;
    Ids dragged;
    Ids target;  // none: to the end of the top level
    bool into;
    Ids parent;  // the parent it lands under
    std::optional<base::Vec2> translation;  // the stored translation, when the case pins it
  };
  const std::vector<Case> cases{
      {"into a frame up and to the left", &PlacedPage::shape, &PlacedPage::offset, true, &PlacedPage::offset,
       base::Vec2{220.02F, 390.0F}},
      {"into a frame to the right", &PlacedPage::box, &PlacedPage::far, true, &PlacedPage::far, base::Vec2{-680, 30}},
      {"into a nested frame", &PlacedPage::box, &PlacedPage::inner, true, &PlacedPage::inner, base::Vec2{-130, -90}},
      {"beside a row inside nested frames", &PlacedPage::box, &PlacedPage::deep, false, &PlacedPage::inner,
       base::Vec2{-130, -90}},
      {"out of nested frames to the top level", &PlacedPage::deep, nullptr, false, nullptr, base::Vec2{155, 125}},
      {"out of nested frames beside a top-level row", &PlacedPage::deep, &PlacedPage::box, false, nullptr,
       base::Vec2{155, 125}},
      {"from one frame into another", &PlacedPage::deep, &PlacedPage::far, true, &PlacedPage::far,
       base::Vec2{-545, 125}},
      {"into a turned and scaled frame", &PlacedPage::box, &PlacedPage::turned, true, &PlacedPage::turned,
       std::nullopt},
      {"out of a turned and scaled frame", &PlacedPage::spun, nullptr, false, nullptr, base::Vec2{300, 320}},
      {"from a turned frame into a plain one", &PlacedPage::spun, &PlacedPage::far, true, &PlacedPage::far,
       base::Vec2{-400, 320}},
      {"into a frame scaled unevenly", &PlacedPage::box, &PlacedPage::squashed, true, &PlacedPage::squashed,
       base::Vec2{10, -1140}},
      {"a mirrored node into a turned frame", &PlacedPage::flipped, &PlacedPage::turned, true, &PlacedPage::turned,
       std::nullopt},
      {"out of an auto layout to the top level", &PlacedPage::placed, nullptr, false, nullptr, base::Vec2{510, 510}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedPage page;
    EditVerbsRig& w = page.rig.edits;
    const domain::NodeId dragged = page.*c.dragged;
    const base::Affine2 before = page.drawn(dragged);
    const std::string text = page.text();
    const protocol::Reply reply =
        c.target == nullptr
            ? page.run(C::ReparentLayer{page.view(), page.row(dragged), std::nullopt, false, false})
            : page.run(C::ReparentLayer{page.view(), page.row(dragged), page.row(page.*c.target), c.into,
                                        true});
    ASSERT_EQ(refusal_of(reply), "");
    const domain::Node& moved = *page.scene().node(dragged);
    EXPECT_EQ(moved.parent, c.parent == nullptr ? page.scene().root() : page.*c.parent);
    expect_same_place(page.drawn(dragged), before);
    if (c.translation) {
      EXPECT_NEAR(moved.transform.translation.x, c.translation->x, 1e-3F);
      EXPECT_NEAR(moved.transform.translation.y, c.translation->y, 1e-3F);
    }
    EXPECT_EQ(w.session().history().undo_entries().size(), 1U)
        << "the reparent and the kept place are one step";
    w.history.undo();
    EXPECT_EQ(page.text(), text);
  }
}

TEST(LayerCommands, ARowDroppedIntoAnAutoLayoutIsPlacedByItAndAClientsAdoptionKeepsItsCoordinates) {
  // The auto layout places what is dropped into it: coordinates go, in the
  // same step.
  {
    PlacedPage page;
    EditVerbsRig& w = page.rig.edits;
    ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{page.view(), page.row(page.box),
                                                   page.row(page.flow), true, true})),
              "");
    const domain::Node& moved = *page.scene().node(page.box);
    EXPECT_EQ(moved.parent, page.flow);
    EXPECT_EQ(moved.transform.translation.x, 0.0F);
    EXPECT_EQ(moved.transform.translation.y, 0.0F);
    EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  }
  // A client's adoption names coordinates in the new parent's space: they
  // are kept as given.
  {
    PlacedPage page;
    EditVerbsRig& w = page.rig.edits;
    const std::optional<protocol::Reply> reply =
        w.verbs.apply_edit(protocol::Edit{protocol::Edit::Adopt{page.box, page.far, 0}});
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(refusal_of(*reply), "");
    const domain::Node& moved = *page.scene().node(page.box);
    EXPECT_EQ(moved.parent, page.far);
    EXPECT_EQ(moved.transform.translation.x, 20.0F);
    EXPECT_EQ(moved.transform.translation.y, 30.0F);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
