// The numeric geometry fields over a real document: typed world values land
// as local translations and authored sizes through the parents' transforms,
// one undo step each; refusals are logged and change nothing. The
// inspector's edits without a window (edits/testing/inspector_edits_rig.hpp).

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/edits/testing/inspector_edits_rig.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::testing::LogCapture;
using renderer::window::InspectorEditsRig;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// A group at (40, 0) holding F at (10, 0); a group scaled 2× holding K; a
// frame H hugging its width; frames P at (10, 5) and Q at (60, 30).
struct FieldPage {
  // Ids are copied out as nodes are added, because each node is moved into the scene and the scene
  // into the document before the rig is built.
  FieldPage() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    const auto add = [&](const domain::NodeId& parent, const char* name, domain::NodeData data, base::Vec3 at,
                         base::Vec3 scale = {1, 1, 1}) {
      domain::Node node = renderer::scene_draw::new_node_owned_name(name, std::move(data));
      node.transform.translation = at;
      node.transform.scale = scale;
      const domain::NodeId id = node.id;
      EXPECT_TRUE(scene.insert(parent, std::move(node), kEnd));
      return id;
    };
    // The 100 by 50 size matters to the tests: the height of 50 must survive a W edit.
    const auto frame = [] { return domain::NodeData{domain::Frame::with_size(100, 50)}; };
    const domain::NodeId group = add(scene.root(), "G", domain::NodeData{domain::Group{}}, {40, 0, 0});
    f = add(group, "F", frame(), {10, 0, 0});
    // Only x is scaled, so a typed width or X is halved on its way to K while y values pass
    // through unchanged. K at the group's origin starts at world x 0.
    const domain::NodeId scaled = add(scene.root(), "S", domain::NodeData{domain::Group{}}, {0, 300, 0}, {2, 1, 1});
    k = add(scaled, "K", frame(), {0, 0, 0});
    // H is built without add because its width mode has to be set before the node is moved into
    // the scene.
    domain::Node hugging = renderer::scene_draw::new_node_owned_name("H", frame());
    hugging.sizing.width.mode = domain::SizingMode::Hug;
    h = hugging.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(hugging), kEnd));
    p = add(scene.root(), "P", frame(), {10, 5, 0});
    q = add(scene.root(), "Q", frame(), {60, 30, 0});
    // The id is read while the scene is still here; the move into the document follows.
    page = scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(scene));
    rig = std::make_unique<InspectorEditsRig>(std::move(document));
  }
  // Looks the node up in the session's document on every call, so a test reads the state after its
  // last edit. The id must belong to the page, as the pointer is dereferenced directly.
  const domain::Node& node(const domain::NodeId& id) const {
    return *rig->session().document().scene(page)->node(id);
  }
  // The whole document as text lets a test compare everything before and after an edit, not just
  // the field it typed into.
  std::string text() const {
    auto value = infrastructure::format::document_to_json_value(rig->session().document());
    return value ? json::to_text(*value) : std::string();
  }

  // Held by pointer so that a test can swap in a rig over another document, as the pen path test
  // does.
  std::unique_ptr<InspectorEditsRig> rig;
  domain::SceneId page;
  domain::NodeId f, k, h, p, q;
};

TEST(FieldEdit, OneNodeTakesTheTypedWorldValueThroughItsParent) {
  FieldPage page;
  InspectorEditsRig& w = *page.rig;
  w.selection().set_selection({page.f});
  w.inspector.edit_field(0, 100);
  // F's corner is its origin, so the typed 100 less the group's 40 is the local x.
  EXPECT_EQ(page.node(page.f).transform.translation.x, 60.0F) << "X 100 inside a group at (40, 0)";
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);

  w.selection().set_selection({page.k});
  w.inspector.edit_field(2, 200);
  const auto* frame = page.node(page.k).data.get_if<domain::Frame>();
  // The world scale of K's x axis is 2, so 200 / 2 = 100 is stored.
  EXPECT_EQ(frame->size.x, 100.0F) << "W 200 under a parent scaled 2×";
  EXPECT_EQ(frame->size.y, 50.0F);
  EXPECT_EQ(w.session().history().undo_entries().size(), 2U);
}

// X and Y show a pen path's box, whose corner lies away from the node's
// origin: a typed X or Y puts that corner there.
TEST(FieldEdit, APenPathsBoxCornerTakesTheTypedPlace) {
  FieldPage page;
  InspectorEditsRig& w = *page.rig;
  domain::Path drawn;
  // The least x is -370 and the least y is -100, while the node's origin stays at (0, 0).
  const std::array<base::Vec2, 3> anchors{base::Vec2{-370, -100}, base::Vec2{-300, -40}, base::Vec2{-250, -100}};
  drawn.subpaths.push_back(domain::Subpath::polyline(anchors, false));
  domain::Node pen = renderer::scene_draw::new_node_owned_name("Path", domain::NodeData{std::move(drawn)});
  const domain::NodeId id = pen.id;
  // The scene is copied so the path can be inserted, and the copy is then looked up under the same
  // page id.
  domain::Scene scene = *w.session().document().scene(page.page);
  ASSERT_TRUE(scene.insert(scene.root(), std::move(pen), kEnd));
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  // This destroys the first rig, which w still refers to, so everything below goes through v.
  page.rig = std::make_unique<InspectorEditsRig>(std::move(document));
  InspectorEditsRig& v = *page.rig;
  v.selection().set_selection({id});
  v.inspector.edit_field(0, 10);
  v.inspector.edit_field(1, -20);
  const domain::Node& moved = page.node(id);
  // The corner lies 370 left of the origin, so the origin goes to 10 + 370; for y it is -20 + 100
  // = 80. The Y edit must also leave the x from the first edit in place.
  EXPECT_EQ(moved.transform.translation.x, 380.0F) << "X 10 puts the left end at 10";
  EXPECT_EQ(moved.transform.translation.y, 80.0F) << "Y -20 puts the top at -20";
  EXPECT_EQ(v.session().history().undo_entries().size(), 2U);
}

TEST(FieldEdit, RefusalsAreLoggedAndChangeNothing) {
  FieldPage page;
  InspectorEditsRig& w = *page.rig;
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selection;
    std::uint8_t field;
    float value;
    const char* line;  // the start of the one message logged; none: nothing
  };
  // In the last case P starts at 10, F at 40 + 10 = 50 and Q at 60, so the union starts at 10 and
  // typing 10 gives a zero offset: no log line and no step.
  const std::vector<Case> cases{
      {"W on a hugging width", {page.h}, 2, 80, "set derived sizing to fixed before editing its authored number field=w"},
      {"nothing selected", {}, 0, 5, "no 2D selection to edit field=x"},
      {"W over two nodes", {page.p, page.q}, 2, 80,
       "a set has no width to set: resizing several nodes at once waits on milestone 10 item 10 field=w "
       "value=80 selected=2"},
      {"X where the union already starts", {page.p, page.q, page.f}, 0, 10, nullptr},
  };
  // The cases share one page, which works only because none of them may change it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.selection().set_selection(c.selection);
    const std::string text = page.text();
    // The capture is made anew for each case, after the selection is set and just before the edit.
    LogCapture log;
    w.inspector.edit_field(c.field, c.value);
    const std::vector<std::string> lines = log.messages();
    if (c.line == nullptr) {
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      // An ASSERT, so that lines[0] is read only when there is a line.
      ASSERT_EQ(lines.size(), 1U);
      EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
    }
    EXPECT_EQ(page.text(), text);
    // The history is shared by the cases too, so a step left by any earlier one would also fail
    // here.
    EXPECT_TRUE(w.session().history().undo_entries().empty());
  }
}

TEST(FieldEdit, XAcrossASelectionMovesEveryNodeByOneWorldOffsetInOneStep) {
  FieldPage page;
  InspectorEditsRig& w = *page.rig;
  w.selection().set_selection({page.p, page.k});
  // K sits at world x 0, so the union starts there: X 30 moves both 30
  // world units to the right.
  w.inspector.edit_field(0, 30);
  // P starts at 10 and has an unscaled parent, so it takes the full 30.
  EXPECT_EQ(page.node(page.p).transform.translation.x, 40.0F);
  EXPECT_EQ(page.node(page.k).transform.translation.x, 15.0F) << "30 world units are 15 under a 2× parent";
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  // A single undo has to bring both nodes back, which shows that the moves were applied as one
  // batch.
  w.edits.history.undo();
  EXPECT_EQ(page.node(page.p).transform.translation.x, 10.0F);
  EXPECT_EQ(page.node(page.k).transform.translation.x, 0.0F);
}

}  // namespace
}  // namespace FLORN_UNIT
