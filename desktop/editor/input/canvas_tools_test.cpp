// The canvas tools without a window: a small host holds a real document of
// three frames, the selection and a gesture flag, and counts the steps the
// tools record; each pointer event is handed to the tools as it would come.

#include "editor/input/canvas_tools.hpp"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/input/selection_entry.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
namespace fx = scene_draw::testing;

// The document and window as the tools see them. At zoom 1 with the view
// centred on (400, 300) of an 800 × 600 viewport, scene points and pixels
// coincide.
class Host final : public CanvasToolHost {
 public:
  Host() {
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
    b = fixture.add(fx::at(fx::frame(100, 100), 150, 150));
    c = fixture.add(fx::at(fx::frame(50, 50), 400, 100));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
  }

  [[nodiscard]] const domain::Document& tool_document() const override { return document; }
  [[nodiscard]] domain::Document& tool_preview_document() override { return document; }
  [[nodiscard]] std::optional<domain::SceneId> tool_open_scene() const override { return scene; }
  [[nodiscard]] const std::vector<domain::NodeId>& tool_selection() const override { return selection; }
  void tool_set_selection(std::vector<domain::NodeId> nodes) override { selection = std::move(nodes); }
  [[nodiscard]] std::expected<void, MutationError> tool_apply(domain::command::Command command) override {
    ++steps;
    auto applied = domain::command::Command::apply(std::move(command), document);
    if (!applied) return std::unexpected(MutationError{MutationErrorCases::Document{applied.error()}});
    return {};
  }
  [[nodiscard]] bool tool_gesture_open() const override { return gesture; }
  [[nodiscard]] bool tool_begin_gesture() override { return gesture = true; }
  [[nodiscard]] std::expected<void, MutationError> tool_commit_gesture() override {
    gesture = false;
    return {};
  }
  void tool_abandon_gesture() override { gesture = false; }
  [[nodiscard]] std::expected<void, MutationError> tool_restart_gesture_previews() override { return {}; }
  void tool_document_changed() override { ++refreshes; }
  [[nodiscard]] bool tool_save_committing() const override { return false; }
  [[nodiscard]] std::variant<protocol::Reply, domain::command::Command> tool_scale_command(
      const domain::SceneId&, const std::vector<domain::NodeId>&, float, float, base::Vec2) const override {
    return protocol::Reply{protocol::Reply::Refused{"not in this host"}};
  }
  void request_redraw() override { ++redraws; }
  [[nodiscard]] camera::Camera2d& tool_camera() override { return camera; }
  [[nodiscard]] camera::Camera3d* tool_orbit() override { return nullptr; }
  [[nodiscard]] double tool_scale_factor() const override { return 1.0; }
  [[nodiscard]] protocol::Tool tool_choice() const override { return protocol::Tool::Select; }
  // The top-level node under the point: the scene holds only frames there.
  [[nodiscard]] std::optional<NodeHandle> tool_canvas_hit(base::Vec2 p) const override {
    const domain::Scene& open = *document.scene(scene);
    const std::optional<hit::Hit> found = hit::hit_test(open, p.x, p.y);
    if (!found) return std::nullopt;
    return NodeHandle{found->node, hit_with_world_transform(open, found->node), std::nullopt};
  }
  void tool_double_click(base::Vec2 p) override { double_clicks.push_back(p); }
  [[nodiscard]] bool tool_path_editing() const override { return false; }
  [[nodiscard]] std::optional<pick::Pick> tool_pick_3d(base::Vec2) override { return std::nullopt; }
  [[nodiscard]] std::optional<TransformDrag> tool_grab_gizmo(base::Vec2) override { return std::nullopt; }
  void tool_drag_gizmo(TransformDrag&, base::Vec2) override {}
  void tool_gizmo_released() override {}

  [[nodiscard]] base::Vec3 place(const domain::NodeId& node) const {
    return document.scene(scene)->node(node)->transform.translation;
  }

  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId a, b, c;
  std::vector<domain::NodeId> selection;
  camera::Camera2d camera{{400, 300}, {800, 600}, 1.0F};
  bool gesture = false;
  int steps = 0;
  int refreshes = 0;
  int redraws = 0;
  std::vector<base::Vec2> double_clicks;
};

const Instant kStart = std::chrono::steady_clock::now();

PointerEvent at(float x, float y, shell::Modifiers modifiers = 0, Instant time = kStart, std::uint8_t clicks = 1) {
  return PointerEvent{{x, y}, {x, y}, modifiers, time, clicks};
}

// The window's six tools stood in for by calls that write down that they
// were asked and take the press only when told to.
struct Asked {
  std::vector<std::string> names;
  std::string taker;

  WindowToolCalls tool(std::string name) {
    WindowToolCalls calls;
    calls.press = [this, name](const PointerEvent&) {
      names.push_back(name);
      return name == taker;
    };
    return calls;
  }
  CanvasTools::WindowTools tools() {
    return {tool("prototype link"), tool("comment"), tool("mesh point"),
            tool("path edit"),      tool("text entry"), tool("create")};
  }
};

// ---------------------------------------------------------- press order

TEST(CanvasTools, APressIsOfferedInOrderAndStopsAtTheToolThatTakesIt) {
  const std::vector<std::string> order{"prototype link", "comment",    "mesh point",
                                       "path edit",      "text entry", "create"};
  for (std::size_t taker = 0; taker <= order.size(); ++taker) {
    Host host;
    Asked asked;
    if (taker < order.size()) asked.taker = order[taker];
    CanvasTools tools(host, asked.tools(), [] { return std::nullopt; });
    // On frame A: past the window's tools the transform tool takes it.
    EXPECT_TRUE(tools.press(at(120, 120), domain::SceneKind::TwoD));
    const std::size_t asked_count = taker < order.size() ? taker + 1 : order.size();
    EXPECT_EQ(asked.names, std::vector(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(asked_count)))
        << "taken by " << asked.taker;
    EXPECT_EQ(tools.transform().active(), taker == order.size()) << "taken by " << asked.taker;
    EXPECT_EQ(host.selection.empty(), taker < order.size()) << "a tool before the transform took it";
  }

  // Empty canvas: the transform tool declines and the marquee takes it.
  Host host;
  Asked asked;
  CanvasTools tools(host, asked.tools(), [] { return std::nullopt; });
  EXPECT_TRUE(tools.press(at(700, 500), domain::SceneKind::TwoD));
  EXPECT_EQ(asked.names, order);
  EXPECT_FALSE(tools.transform().active());
  EXPECT_TRUE(tools.marquee().active());

  // A 3D scene asks only the prototype links, the comments and the
  // transform tool, which takes every press.
  const std::vector<CanvasTool*> spatial = tools.press_order(domain::SceneKind::ThreeD);
  ASSERT_EQ(spatial.size(), 3U);
  EXPECT_EQ(spatial.back(), &tools.transform());
  const std::vector<CanvasTool*> flat = tools.press_order(domain::SceneKind::TwoD);
  ASSERT_EQ(flat.size(), 8U);
  EXPECT_EQ(flat[6], &tools.transform());
  EXPECT_EQ(flat[7], &tools.marquee());
}

// ---------------------------------------------------- a drag's lifetime

TEST(CanvasTools, AMoveDragPreviewsThenReleaseRecordsOneStepAndCancelRewinds) {
  for (const bool cancel : {false, true}) {
    Host host;
    CanvasTools tools(host, {}, [] { return std::nullopt; });
    tools.primary_held() = true;
    ASSERT_TRUE(tools.press(at(120, 120), domain::SceneKind::TwoD));
    EXPECT_EQ(host.selection, std::vector{host.a});
    ASSERT_TRUE(tools.transform().active());
    EXPECT_TRUE(tools.move(at(150, 130)));
    EXPECT_EQ(host.place(host.a), (base::Vec3{130, 110, 0})) << "the preview follows the pointer";
    EXPECT_EQ(host.steps, 0) << "previews are no steps";

    if (cancel) {
      tools.settle();
      EXPECT_EQ(host.place(host.a), (base::Vec3{100, 100, 0})) << "cancel puts the node back";
      EXPECT_EQ(host.steps, 0);
      EXPECT_EQ(host.refreshes, 1);
    } else {
      tools.release(at(150, 130));
      EXPECT_EQ(host.place(host.a), (base::Vec3{130, 110, 0}));
      EXPECT_EQ(host.steps, 1) << "the whole drag is one step";
    }
    EXPECT_FALSE(tools.transform().active());
    EXPECT_FALSE(tools.busy());
    // The drag is over: a later movement moves nothing.
    const int steps = host.steps;
    EXPECT_FALSE(tools.move(at(300, 300)));
    tools.release(at(300, 300));
    EXPECT_EQ(host.place(host.a), cancel ? (base::Vec3{100, 100, 0}) : (base::Vec3{130, 110, 0}));
    EXPECT_EQ(host.steps, steps);
  }
}

TEST(CanvasTools, AMarqueeSelectsWhatItEnclosesAndCancelGivesBackTheSelectionItStartedFrom) {
  for (const bool cancel : {false, true}) {
    Host host;
    host.selection = {host.c};
    CanvasTools tools(host, {}, [] { return std::nullopt; });
    // Shift keeps the selection the marquee starts from.
    ASSERT_TRUE(tools.press(at(90, 90, shell::Modifier::shift), domain::SceneKind::TwoD));
    ASSERT_TRUE(tools.marquee().active());
    EXPECT_TRUE(tools.move(at(210, 210)));
    EXPECT_EQ(host.selection, (std::vector{host.c, host.a})) << "A lies inside; B reaches past it";
    if (cancel) {
      tools.marquee().cancel();
      EXPECT_EQ(host.selection, std::vector{host.c});
    } else {
      tools.release(at(210, 210));
      EXPECT_EQ(host.selection, (std::vector{host.c, host.a}));
    }
    EXPECT_FALSE(tools.marquee().active());
    (void)tools.move(at(400, 400));
    EXPECT_EQ(host.selection, cancel ? std::vector{host.c} : (std::vector{host.c, host.a}))
        << "an ended marquee selects no more";
  }
}

TEST(CanvasTools, APanFollowsThePointerUntilItsOwnWayEnds) {
  Host host;
  CanvasTools tools(host, {}, [] { return std::nullopt; });
  ASSERT_TRUE(tools.pan().begin_middle({100, 100}));
  EXPECT_FALSE(tools.pan().begin_space({100, 100})) << "one pan at a time";
  tools.pan().move(at(130, 80));
  EXPECT_EQ(host.camera.center, (base::Vec2{370, 320}));
  tools.pan().release(at(130, 80));
  EXPECT_TRUE(tools.pan().active()) << "the primary button does not end a middle-button pan";
  EXPECT_FALSE(tools.pan().end_space());
  tools.pan().end_middle();
  EXPECT_FALSE(tools.pan().active());
  tools.pan().move(at(200, 200));
  EXPECT_EQ(host.camera.center, (base::Vec2{370, 320})) << "an ended pan moves the view no more";
}

// --------------------------------------------- the event as the argument

TEST(CanvasTools, APressReadsItsModifiersClickCountAndTimeFromTheEvent) {
  struct Case {
    const char* name;
    shell::Modifiers modifiers;
    std::uint8_t clicks;
    bool a_selected_first;
    std::vector<int> selection;  // 0 = A, 1 = B
    bool double_click;
    bool drags;
  };
  const std::vector<Case> cases{
      {"a plain press selects and drags", 0, 1, false, {0}, false, true},
      {"Shift adds without a drag", shell::Modifier::shift, 1, false, {1, 0}, false, false},
      {"Shift takes a selected node out", shell::Modifier::shift, 1, true, {}, false, false},
      {"a second click enters", 0, 2, true, {0}, true, false},
      {"Command picks the node itself", shell::Modifier::command, 1, false, {0}, false, true},
  };
  for (const Case& c : cases) {
    Host host;
    host.selection = c.a_selected_first ? std::vector{host.a} : std::vector{host.b};
    CanvasTools tools(host, {}, [] { return std::nullopt; });
    ASSERT_TRUE(tools.press(at(120, 125, c.modifiers, kStart, c.clicks), domain::SceneKind::TwoD)) << c.name;
    std::vector<domain::NodeId> expected;
    for (const int i : c.selection) expected.push_back(i == 0 ? host.a : host.b);
    EXPECT_EQ(host.selection, expected) << c.name;
    const std::vector<base::Vec2> entered =
        c.double_click ? std::vector<base::Vec2>{{120, 125}} : std::vector<base::Vec2>{};
    EXPECT_EQ(host.double_clicks, entered) << c.name;
    EXPECT_EQ(tools.transform().active(), c.drags) << c.name;
  }

  // A plain press records itself as the first of a double click: the next
  // press counts 2 within 0.5 s and 6 pixels of it, by the events' times.
  Host host;
  CanvasTools tools(host, {}, [] { return std::nullopt; });
  ASSERT_TRUE(tools.press(at(120, 120, 0, kStart), domain::SceneKind::TwoD));
  tools.release(at(120, 120, 0, kStart));
  EXPECT_EQ(tools.click_count(kStart + 400ms, {124, 120}), 2);
  EXPECT_EQ(tools.click_count(kStart + 600ms, {120, 120}), 1) << "too late";
  EXPECT_EQ(tools.click_count(kStart + 100ms, {130, 120}), 1) << "too far";
  // A marquee press forgets it.
  ASSERT_TRUE(tools.press(at(700, 500, 0, kStart + 100ms), domain::SceneKind::TwoD));
  tools.release(at(700, 500));
  EXPECT_EQ(tools.click_count(kStart + 200ms, {120, 120}), 1);
}

TEST(CanvasTools, ARotateDragTakesShiftFromEachMovementAndKeepsItsHandlesCursor) {
  Host host;
  host.selection = {host.c};
  CanvasTools tools(host, {}, [] { return std::nullopt; });
  tools.primary_held() = true;
  // Just outside C's top-left corner: the rotation zone.
  const std::optional<FrameHandle> zone = tools.transform().handle_at({394, 94});
  ASSERT_TRUE(zone.has_value());
  ASSERT_EQ(zone->kind, FrameHandle::Kind::Rotate);
  ASSERT_TRUE(tools.press(at(394, 94), domain::SceneKind::TwoD));
  ASSERT_TRUE(tools.cursor().has_value());
  EXPECT_EQ(tools.cursor()->kind, HandleHit::Kind::Rotate) << "the drag keeps the rotate cursor";

  // About C's centre (425, 125), a turn of about 20 degrees; Shift held in
  // the event rounds it to 15.
  const auto angle = [&] {
    const domain::Transform3& t = host.document.scene(host.scene)->node(host.c)->transform;
    return 2.0F * std::atan2(t.rotation.z, t.rotation.w) * 180.0F / std::numbers::pi_v<float>;
  };
  const base::Vec2 centre{425, 125};
  const base::Vec2 grab = base::Vec2{394, 94} - centre;
  const float turn = 20.0F * std::numbers::pi_v<float> / 180.0F;
  const base::Vec2 turned{grab.x * std::cos(turn) - grab.y * std::sin(turn),
                          grab.x * std::sin(turn) + grab.y * std::cos(turn)};
  const base::Vec2 to = centre + turned;
  (void)tools.move(at(to.x, to.y));
  EXPECT_NEAR(angle(), 20.0F, 0.01F);
  (void)tools.move(at(to.x, to.y, shell::Modifier::shift));
  EXPECT_NEAR(angle(), 15.0F, 0.01F);
  tools.release(at(to.x, to.y, shell::Modifier::shift));
  EXPECT_NEAR(angle(), 15.0F, 0.01F);
  EXPECT_EQ(host.steps, 1);
  EXPECT_FALSE(tools.cursor().has_value()) << "the cursor is the pointer's again";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
