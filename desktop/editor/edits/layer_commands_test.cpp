// Layer-row commands against the layer view a client was shown: rows
// resolved through the view's fingerprint, drops beside and into rows, the
// stale-view refusal and its one exception, disclosures and modified
// selection; each change one undo step, each refusal changing nothing.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/editor_areas.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/window_testing.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using C = protocol::Command;
using renderer::window::EditorWindow;
using renderer::window::testing::PageWindow;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

// The layer view a client is shown now: the "layers" event's stamp and its
// rows' nodes.
std::uint64_t view_of(EditorWindow& window) {
  return std::get<protocol::Event::Layers>(window.areas().layer_rows.event().value).view;
}
std::vector<domain::NodeId> rows_of(EditorWindow& window) {
  return window.areas().layer_rows.row_nodes(view_of(window));
}

// The node's row in the layer view as a client is shown it now.
std::uint64_t row_of(EditorWindow& window, const domain::NodeId& node) {
  const std::vector<domain::NodeId> rows = rows_of(window);
  const auto found = std::ranges::find(rows, node);
  EXPECT_NE(found, rows.end());
  return static_cast<std::uint64_t>(found - rows.begin());
}

// Frames A, B, C at the top level, then a path "P", an empty group "G" and
// a frame "F" holding "K".
struct LayeredPage : PageWindow {
  LayeredPage() {
    domain::Scene& scene = *staged_document(window->context().session).scene_mut(scenes.front());
    path = add(scene, scene.root(), "P", domain::NodeData{domain::Path{}});
    group = add(scene, scene.root(), "G", domain::NodeData{domain::Group{}});
    frame = add(scene, scene.root(), "F", domain::NodeData{domain::Frame::with_size(50, 50)});
    kid = add(scene, frame, "K", domain::NodeData{domain::Frame::with_size(5, 5)});
    (void)window->context().outbox.take();
  }
  domain::NodeId add(domain::Scene& scene, const domain::NodeId& parent, std::string name, domain::NodeData data) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(parent, std::move(node), kEnd));
    return id;
  }
  std::uint64_t row(const domain::NodeId& node) const { return row_of(*window, node); }
  std::vector<std::string> top_level() const {
    const domain::Scene& scene = *window->context().session.document().scene(scenes.front());
    std::vector<std::string> names;
    for (const domain::NodeId& id : scene.node(scene.root())->children) names.push_back(scene.node(id)->name);
    return names;
  }
  protocol::Reply run(C command) { return window->areas().request_dispatcher.control(protocol::Request{command}); }
  std::uint64_t view() const { return view_of(*window); }
  std::size_t layers_posted() {
    std::size_t count = 0;
    for (const protocol::Event& event : window->context().outbox.take()) {
      count += std::holds_alternative<protocol::Event::Layers>(event.value) ? 1 : 0;
    }
    return count;
  }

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
    EditorWindow& w = *page.window;
    const std::string before = page.text();
    const auto& a = page.nodes[static_cast<std::size_t>(c.dragged)];
    const auto& b = page.nodes[static_cast<std::size_t>(c.target)];
    EXPECT_EQ(refusal_of(page.run(C::ReorderLayer{page.view(), page.row(a), page.row(b), c.after})), "");
    if (c.order.empty()) {
      EXPECT_EQ(page.text(), before);
      EXPECT_TRUE(w.context().session.history().undo_entries().empty());
      continue;
    }
    EXPECT_EQ(page.top_level(), c.order);
    EXPECT_EQ(w.context().session.history().undo_entries().size(), 1U);
    w.areas().history_steps.undo();
    EXPECT_EQ(page.text(), before);
  }
}

TEST(LayerCommands, DropsIntoRowsAndRefusalsChangeNothing) {
  LayeredPage page;
  EditorWindow& w = *page.window;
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
    w.context().outbox.reset();
    const std::string text = page.text();
    const std::uint64_t revision = w.context().session.revision();
    EXPECT_EQ(refusal_of(page.run(c.command)), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(w.context().session.revision(), revision);
    EXPECT_TRUE(w.context().session.history().undo_entries().empty());
    EXPECT_TRUE(w.context().session.selection().empty());
    // A stale view is answered after the fresh rows are posted; a leaf's
    // disclosure posts nothing.
    const bool stale = std::string(c.text).starts_with("layer view is stale");
    EXPECT_EQ(page.layers_posted(), stale ? 1U : 0U);
  }

  // Into the empty group: its first child, one step.
  ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{page.view(), page.row(page.nodes[0]), page.row(page.group), true,
                                                 false})),
            "");
  const domain::Scene& scene = *w.context().session.document().scene(page.scenes.front());
  EXPECT_EQ(scene.node(page.group)->children, std::vector<domain::NodeId>{page.nodes[0]});
  EXPECT_EQ(w.context().session.history().undo_entries().size(), 1U);
  // Without a target: to the end of the top level.
  ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{page.view(), page.row(page.nodes[0]), std::nullopt, false, false})),
            "");
  EXPECT_EQ(page.top_level().back(), "A");
}

TEST(LayerCommands, AStampFromBeforeAnOrderKeepingEditPassesOnce) {
  LayeredPage page;
  EditorWindow& w = *page.window;
  w.areas().layer_rows.post_view();
  const std::uint64_t shown = page.view();
  // An opacity change keeps every row where it is, under a new stamp.
  w.areas().selection_operations.set_selection({page.nodes[1]});
  w.areas().layer_rows.post_view();
  const std::uint64_t selected = page.view();
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.5F}})), "");
  ASSERT_NE(page.view(), selected);
  (void)page.layers_posted();
  EXPECT_EQ(refusal_of(page.run(C::RenameLayer{selected, page.row(page.nodes[0]), "First"})), "");
  EXPECT_EQ(page.node(page.nodes[0]).name, "First");
  EXPECT_EQ(refusal_of(page.run(C::RenameLayer{selected, page.row(page.nodes[0]), "Again"})),
            "layer view is stale or row is outside the displayed model");
  EXPECT_EQ(page.node(page.nodes[0]).name, "First");
  EXPECT_GE(page.layers_posted(), 1U);
  EXPECT_EQ(refusal_of(page.run(C::RenameLayer{shown, page.row(page.nodes[0]), "Again"})),
            "layer view is stale or row is outside the displayed model");
}

// The rows' nodes move: the stamp they were shown under no longer passes,
// even though the rows were built from the same memo just before.
TEST(LayerCommands, AStampFromBeforeAnEditThatMovesRowsIsRefused) {
  LayeredPage page;
  EditorWindow& w = *page.window;
  w.areas().layer_rows.post_view();
  // A paint first, so the memo's rows go on under a new stamp once.
  w.areas().selection_operations.set_selection({page.frame});
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.5F}})), "");
  w.areas().layer_rows.post_view();
  const std::uint64_t before = page.view();
  // The path to the end of the top level: every row below it moves.
  ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{before, page.row(page.path), std::nullopt, false, false})), "");
  ASSERT_EQ(page.top_level().back(), "P");
  (void)page.layers_posted();
  EXPECT_EQ(refusal_of(page.run(C::RenameLayer{before, page.row(page.group), "Late"})),
            "layer view is stale or row is outside the displayed model");
  EXPECT_EQ(page.node(page.group).name, "G");
}

TEST(LayerCommands, AnUnchangedListGoesOutOnceAndAgainAfterTheOutboxIsEmptied) {
  LayeredPage page;
  EditorWindow& w = *page.window;
  w.areas().layer_rows.post_view();
  EXPECT_EQ(page.layers_posted(), 1U);
  w.areas().layer_rows.post_view();
  w.areas().layer_rows.post_view();
  EXPECT_EQ(page.layers_posted(), 0U);
  // Another selection's rows, then the first selection's again.
  w.areas().selection_operations.set_selection({page.nodes[1]});
  EXPECT_EQ(page.layers_posted(), 1U);
  w.areas().selection_operations.set_selection({});
  EXPECT_EQ(page.layers_posted(), 1U);
  // Leaving the settings screen empties the outbox: the same rows go out.
  w.areas().settings.open();
  ASSERT_TRUE(w.areas().screens.settings());
  w.areas().settings.close();
  EXPECT_EQ(page.layers_posted(), 1U);
  w.areas().layer_rows.post_view();
  EXPECT_EQ(page.layers_posted(), 0U);
}

// A status read shares the window's layer rows rather than copying them; what
// the window does next must never show through in a reply already given.
TEST(LayerCommands, AStatusReplyKeepsTheRowsItWasGiven) {
  LayeredPage page;
  EditorWindow& w = *page.window;
  const auto status_layers = [&]() {
    const protocol::Reply reply = w.areas().request_dispatcher.control(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}});
    const auto& state = std::get<protocol::Reply::State>(reply.value);
    for (const protocol::Event& event : state.events) {
      if (const auto* layers = std::get_if<protocol::Event::Layers>(&event.value)) return *layers;
    }
    ADD_FAILURE() << "no layers in the status reply";
    return protocol::Event::Layers{};
  };
  const protocol::Event::Layers first = status_layers();
  const std::vector<protocol::Layer> given = *first.rows;
  ASSERT_FALSE(given.empty());

  // The same rows under a new stamp: an edit that leaves the rows as they are.
  w.areas().selection_operations.set_selection({page.frame});
  const protocol::Event::Layers selected = status_layers();
  const std::vector<protocol::Layer> selected_rows = *selected.rows;
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.5F}})), "");
  const protocol::Event::Layers restamped = status_layers();
  EXPECT_NE(restamped.view, selected.view);
  EXPECT_EQ(*restamped.rows, selected_rows);
  EXPECT_EQ(*selected.rows, selected_rows);
  // Rows built afresh for another selection.
  w.areas().selection_operations.set_selection({});
  (void)status_layers();
  EXPECT_EQ(*first.rows, given);
  EXPECT_TRUE(std::ranges::none_of(*first.rows, [](const protocol::Layer& row) { return row.selected; }));
}

TEST(LayerCommands, DisclosuresAndModifiedSelectionFollowTheRows) {
  LayeredPage page;
  EditorWindow& w = *page.window;
  // Closing the frame's disclosure shows in the rows it posts.
  ASSERT_EQ(refusal_of(page.run(C::ExpandLayer{page.view(), page.row(page.frame), false})), "");
  bool closed = false;
  for (const protocol::Event& event : w.context().outbox.take()) {
    if (const auto* layers = std::get_if<protocol::Event::Layers>(&event.value)) {
      closed = layers->rows->at(page.row(page.frame)).expanded == std::optional<bool>(false);
    }
  }
  EXPECT_TRUE(closed);

  // The closed frame's child is no longer a row: A, B, C, P, G, F.
  const std::vector<domain::NodeId> shown = rows_of(w);
  ASSERT_EQ(shown, (std::vector<domain::NodeId>{page.nodes[0], page.nodes[1], page.nodes[2], page.path, page.group,
                                                page.frame}));

  // Rows 0 to 2 (A, B, C) by an anchor; additive keeps the earlier
  // selection; a single additive click on a selected row lets it go.
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), 2, 0, false})), "");
  std::vector<domain::NodeId> expected{page.nodes[0], page.nodes[1], page.nodes[2]};
  EXPECT_EQ(w.context().session.selection(), expected);
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), page.row(page.frame), std::nullopt, true})), "");
  expected.push_back(page.frame);
  EXPECT_EQ(w.context().session.selection(), expected);
  ASSERT_EQ(refusal_of(page.run(C::SelectLayerModified{page.view(), 1, std::nullopt, true})), "");
  std::erase(expected, page.nodes[1]);
  EXPECT_EQ(w.context().session.selection(), expected);
  EXPECT_TRUE(w.context().session.history().undo_entries().empty());
}


// A page whose layers sit under parents that move, turn and scale them:
// "Shape" (−179.98, 40) and "Box" (20, 30) at the top level; frames
// "Offset" at (−400, −350) and "Far" at (700, 0); "Outer" at (100, 100)
// holding "Inner" at (50, 20) holding "Deep" at (5, 5); "Turned" at
// (300, 300), a quarter turn and twice the size, holding "Spun" at (10, 0);
// "Squashed" at (0, 600) scaled (2, 0.5); "Flipped" at (40, 40) mirrored
// left to right; "Flow", an auto layout with 10 of padding at (500, 500),
// placing "Placed".
struct PlacedPage : PageWindow {
  PlacedPage() : PageWindow(0) {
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
    (void)window->context().outbox.take();
  }
  static domain::NodeData path() { return domain::NodeData{domain::Path{}}; }
  static domain::NodeData frame() { return domain::NodeData{domain::Frame::with_size(20, 20)}; }
  domain::Scene& scene_mut() { return *staged_document(window->context().session).scene_mut(scenes.front()); }
  const domain::Scene& scene() const { return *window->context().session.document().scene(scenes.front()); }
  domain::NodeId root() { return scene().root(); }
  domain::NodeId add(const domain::NodeId& parent, std::string name, domain::NodeData data, domain::Transform3 at) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    node.transform = at;
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene_mut().insert(parent, std::move(node), kEnd));
    return id;
  }
  std::uint64_t row(const domain::NodeId& node) const { return row_of(*window, node); }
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
  protocol::Reply run(C command) { return window->areas().request_dispatcher.control(protocol::Request{command}); }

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
    EditorWindow& w = *page.window;
    const domain::NodeId dragged = page.*c.dragged;
    const base::Affine2 before = page.drawn(dragged);
    const std::string text = page.text();
    const protocol::Reply reply =
        c.target == nullptr
            ? page.run(C::ReparentLayer{view_of(w), page.row(dragged), std::nullopt, false, false})
            : page.run(C::ReparentLayer{view_of(w), page.row(dragged), page.row(page.*c.target), c.into,
                                        true});
    ASSERT_EQ(refusal_of(reply), "");
    const domain::Node& moved = *page.scene().node(dragged);
    EXPECT_EQ(moved.parent, c.parent == nullptr ? page.scene().root() : page.*c.parent);
    expect_same_place(page.drawn(dragged), before);
    if (c.translation) {
      EXPECT_NEAR(moved.transform.translation.x, c.translation->x, 1e-3F);
      EXPECT_NEAR(moved.transform.translation.y, c.translation->y, 1e-3F);
    }
    EXPECT_EQ(w.context().session.history().undo_entries().size(), 1U)
        << "the reparent and the kept place are one step";
    w.areas().history_steps.undo();
    EXPECT_EQ(page.text(), text);
  }
}

TEST(LayerCommands, ARowDroppedIntoAnAutoLayoutIsPlacedByItAndAClientsAdoptionKeepsItsCoordinates) {
  // The auto layout places what is dropped into it: coordinates go, in the
  // same step.
  {
    PlacedPage page;
    EditorWindow& w = *page.window;
    ASSERT_EQ(refusal_of(page.run(C::ReparentLayer{view_of(w), page.row(page.box),
                                                   page.row(page.flow), true, true})),
              "");
    const domain::Node& moved = *page.scene().node(page.box);
    EXPECT_EQ(moved.parent, page.flow);
    EXPECT_EQ(moved.transform.translation.x, 0.0F);
    EXPECT_EQ(moved.transform.translation.y, 0.0F);
    EXPECT_EQ(w.context().session.history().undo_entries().size(), 1U);
  }
  // A client's adoption names coordinates in the new parent's space: they
  // are kept as given.
  {
    PlacedPage page;
    EditorWindow& w = *page.window;
    const std::optional<protocol::Reply> reply =
        w.areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::Adopt{page.box, page.far, 0}});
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
