// The edits' tests that stay on the window, because their subject is the
// routing across its areas rather than one component's decision: the
// comment mirror the window composes from the document road's fan-out; the
// appearance a command sets reaching no new shape's defaults; the point
// editing of the canvas tools inside the document road's gestures, its
// session settled by a change's fan-out, and a reorder through the edit
// verbs; the inspector's export rows, which the exports edit through the
// edit verbs as undo steps; and the layer view's stamps, which follow the
// panels' context and the window's refresh of the rows, with the rows a
// status read shares. The rest of the edits are tested on their
// components (edits/testing/).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"
#include "editor/editor_areas.hpp"
#include "editor/edits/testing/layer_pages.hpp"
#include "editor/edits/testing/verbs_page.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

}  // namespace
}  // namespace FLORN_UNIT

// The comment mirror (from gesture_refresh_test.cpp): the window composes
// it from the document road's fan-out (the changed contents) over
// `AgentState`, and the second test follows it across the comment threads,
// the inspector and the history.
namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::EditorWindow;
using renderer::window::testing::PageWindow;

domain::CommentMessage message(std::string author, std::string text, std::optional<std::string> turn = std::nullopt) {
  domain::CommentMessage m;
  m.author = std::move(author);
  m.text = std::move(text);
  m.turn = std::move(turn);
  return m;
}

// Adds a comment note numbered `number` with `thread` to the first page,
// pointing at the page's first node.
void add_comment(PageWindow& page, std::uint32_t number, std::vector<domain::CommentMessage> thread) {
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = number;
  note.thread = std::move(thread);
  note.target = domain::CommentTarget{page.nodes.front(), {0, 0}};
  domain::Node node = renderer::scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
  const domain::Scene* scene = page.window->context().session.document().scene(page.scenes.front());
  ASSERT_TRUE(page.window->areas().document_changes.apply_command(domain::command::InsertNode{
      page.scenes.front(), scene->root(), std::numeric_limits<std::uint64_t>::max(), std::move(node)}));
}

TEST(Refresh, ClientCommentRepliesAreMirroredOnceWithThePersonsPrompt) {
  PageWindow page(1);
  add_comment(page, 7,
              {message("person", "make it blue"), message("agent", "done", "mcp-comment-x"),
               message("person", "thanks"), message("agent", "not mine", "mcp-comment")});
  add_comment(page, 3, {message("agent", "first", "mcp-comment-y")});
  EditorWindow& w = *page.window;
  w.areas().document_changes.document_changed();
  w.areas().document_changes.document_changed();
  const auto& items = w.areas().agent_state.composer().mirrored_comments;
  ASSERT_EQ(items.size(), 2U) << "replaced on every refresh, never duplicated";
  std::vector<renderer::window::MirroredComment> expected{
      {"mcp-comment-x", "make it blue", {"A"}, {"done"}},
      {"mcp-comment-y", "Comment #3", {"A"}, {"first"}},
  };
  // Notes come in the scene's node order (by id), so only membership is fixed.
  for (const auto& item : expected) {
    SCOPED_TRACE(item.id);
    EXPECT_NE(std::find(items.begin(), items.end(), item), items.end());
  }
}

// The first page's comment note, when it holds one.
std::optional<domain::NodeId> comment_of(const PageWindow& page) {
  for (const auto& entry : page.window->context().session.document().scene(page.scenes.front())->nodes()) {
    if (entry.node->data.get_if<domain::Note>() != nullptr) return entry.id;
  }
  return std::nullopt;
}

TEST(Refresh, MirroredRepliesFollowEveryChangeThatCanReachThemAcrossOpacityAndMoveEdits) {
  PageWindow page(1);
  add_comment(page, 4, {message("person", "darker please")});
  EditorWindow& w = *page.window;
  const domain::SceneId scene = page.scenes.front();
  const domain::NodeId target = page.nodes.front();
  ASSERT_TRUE(comment_of(page));
  const domain::NodeId note = *comment_of(page);
  w.areas().request_dispatcher.set_client_name("helper");
  const auto items = [&] { return w.areas().agent_state.composer().mirrored_comments; };
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& item : items()) out.push_back(item.prompt + "|" + item.context.front() + "|" + item.lines.back());
    return out;
  };
  ASSERT_TRUE(w.areas().document_changes.apply_command(domain::command::SetOpacity{scene, target, 0.5F}));
  EXPECT_TRUE(items().empty());
  // A reply a control client writes after edits that kept the outline.
  ASSERT_EQ(w.areas().comment_threads.append_comment_reply(note.uuid(), "made it darker", {}),
            protocol::Reply{protocol::Reply::Ok{}});
  EXPECT_EQ(texts(), std::vector<std::string>{"darker please|A|made it darker"});
  // A move of the target and an opacity change over the selection keep it.
  domain::Transform3 place = page.node(target).transform;
  place.translation.x += 40.0F;
  ASSERT_TRUE(w.areas().document_changes.apply_command(domain::command::SetTransform{scene, target, place}));
  w.areas().selection_operations.set_selection({target});
  ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(
      w.areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.25F}}).value));
  EXPECT_EQ(texts(), std::vector<std::string>{"darker please|A|made it darker"});
  // Renaming the target, a second reply, and undoing back past the reply
  // all reach the mirror.
  ASSERT_TRUE(w.areas().document_changes.apply_command(
      domain::command::SetName{page.scenes.front(), page.nodes[0], "Target"}));
  EXPECT_EQ(texts(), std::vector<std::string>{"darker please|Target|made it darker"});
  ASSERT_EQ(w.areas().comment_threads.append_comment_reply(note.uuid(), "and again", {}),
            protocol::Reply{protocol::Reply::Ok{}});
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"darker please|Target|made it darker", "darker please|Target|and again"}));
  ASSERT_TRUE(w.areas().history_steps.apply_undo());  // the second reply
  ASSERT_TRUE(w.areas().history_steps.apply_undo());  // the rename
  EXPECT_EQ(texts(), std::vector<std::string>{"darker please|A|made it darker"});
  ASSERT_TRUE(w.areas().history_steps.apply_undo());  // the inspector's opacity
  ASSERT_TRUE(w.areas().history_steps.apply_undo());  // the move
  ASSERT_TRUE(w.areas().history_steps.apply_undo());  // the first reply
  EXPECT_TRUE(items().empty());
}

}  // namespace
}  // namespace FLORN_UNIT

// The edit verbs' defaults under the window's appearance.
namespace FLORN_UNIT {
namespace {

using protocol::Edit;
using protocol::Reply;
using renderer::window::EditorWindow;

// A window over the edit verbs' document (edits/testing/verbs_page.hpp).
struct WindowFixture : renderer::window::testing::VerbsPage {
  WindowFixture() : window(EditorWindow::create(renderer::window::WindowConfig{}, std::move(staged))) {}

  const domain::Node* node(const domain::NodeId& id) const {
    return window->context().session.document().scene(page)->node(id);
  }
  Reply apply(Edit edit) { return *window->areas().edit_verbs.apply_edit(std::move(edit)); }
  Reply attach_lucide() {
    return apply(Edit::AttachLibrary{domain::LibraryRef{"Lucide", domain::LibrarySource{
                                                                      domain::LibrarySource::BuiltIn{"lucide"}}}});
  }

  std::unique_ptr<EditorWindow> window;
};

// The node a creation verb made, read from its reply.
domain::NodeId made_by(const Reply& reply) {
  const std::vector<domain::NodeId> made = renderer::window::reported_nodes(reply);
  EXPECT_EQ(made.size(), 1U) << refusal_of(reply);
  return made.empty() ? domain::NodeId{} : made.front();
}

// Kept on the window (from edit_verbs_test.cpp): the appearance is set by
// the command runner and held by the window's palette, which the verbs are
// not handed; the test shows that neither reaches the defaults.
TEST(EditVerbs, NewShapesAndIconsTakeTheirDefaults) {
  // Every shape a client or a drawing tool asks for without a colour: a
  // closed one filled #D9D9D9 with no stroke, a line stroked 1 point of
  // #000000 with no fill, whichever appearance the editor shows.
  const domain::Rgba grey{217.0F / 255.0F, 217.0F / 255.0F, 217.0F / 255.0F, 1.0F};
  struct Case {
    const char* name;
    domain::Shape shape;
    base::Vec2 box;
  };
  const std::vector<Case> cases{
      {"Ellipse", domain::Shape{domain::Shape::Ellipse{}}, {100, 100}},
      {"Polygon", domain::Shape{domain::Shape::Polygon{3}}, {100, 100}},
      {"Star", domain::Shape{domain::Shape::Star{5, 0.382F}}, {100, 100}},
      {"Line", domain::Shape{domain::Shape::Line{}}, {100, 0}},
  };
  for (const bool dark : {false, true}) {
    WindowFixture f;
    const application::ThemeChoice theme{dark ? application::ThemeChoice::Value::Dark
                                              : application::ThemeChoice::Value::Light};
    f.window->areas().commands.execute_command(protocol::Command{protocol::Command::SetTheme{theme}});
    ASSERT_EQ(florn::renderer::window::is_dark(f.window->palette()), dark);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (dark ? ", dark" : ", light"));
      const domain::NodeId made = made_by(f.apply(Edit::NewShape{std::nullopt, c.shape, 0, 0, 0, 0, ""}));
      ASSERT_NE(f.node(made), nullptr);
      EXPECT_EQ(f.node(made)->name, c.name);
      const auto* path = f.node(made)->data.get_if<domain::Path>();
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(path->shape_size, c.box);
      if (std::string_view(c.name) == "Line") {
        EXPECT_TRUE(path->fill.empty());
        ASSERT_EQ(path->strokes.size(), 1U);
        EXPECT_EQ(path->strokes[0], domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, 1.0F));
      } else {
        EXPECT_EQ(path->fill, domain::Paint::one(grey));
        EXPECT_TRUE(path->strokes.empty());
      }
    }
  }

  WindowFixture f;
  ASSERT_EQ(refusal_of(f.attach_lucide()), "");
  Edit::NewIcon icon;
  icon.icon = "house";
  icon.size = 48;
  const Reply made = f.apply(icon);
  ASSERT_EQ(refusal_of(made), "");
  const std::vector<domain::NodeId> icons = renderer::window::reported_nodes(made);
  ASSERT_EQ(icons.size(), 1U);
  const domain::Node* drawn = f.node(icons.front());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->name, "house");
  ASSERT_EQ(drawn->data.get_if<domain::Path>()->strokes.size(), 1U);
  EXPECT_EQ(drawn->data.get_if<domain::Path>()->strokes[0].width, 3.5F);
}

}  // namespace
}  // namespace FLORN_UNIT

// Point editing on the canvas inside the document road's gestures (from
// edits/window_editing_test.cpp).
namespace FLORN_UNIT {
namespace {

using renderer::window::EditorWindow;
using renderer::window::path_edit::PathEditPress;
using renderer::window::path_edit::PointRef;

std::vector<domain::Subpath> zigzag() {
  const std::vector<base::Vec2> points = {{0, 0}, {10, 0}, {20, 10}, {30, 0}};
  return {domain::Subpath::polyline(points, false)};
}

// A window over one page: a group at (100, 50) holding a path and a note
// frame after it.
struct EditingWindow {
  EditingWindow() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node group = renderer::scene_draw::new_node_owned_name("Group", domain::NodeData{domain::Group{}});
    group.transform.translation = {100, 50, 0};
    parent = group.id;
    (void)scene.insert(scene.root(), std::move(group), kEnd);
    domain::Path payload;
    payload.subpaths = zigzag();
    domain::Node path_node = renderer::scene_draw::new_node_owned_name("Path", domain::NodeData{payload});
    path = path_node.id;
    (void)scene.insert(parent, std::move(path_node), kEnd);
    domain::Node other_node =
        renderer::scene_draw::new_node_owned_name("Card", domain::NodeData{domain::Frame::with_size(20, 20)});
    other = other_node.id;
    (void)scene.insert(parent, std::move(other_node), kEnd);
    page = scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(scene));
    window = EditorWindow::create(renderer::window::WindowConfig{}, std::move(document));
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(page)->node(id);
  }
  std::vector<domain::Subpath> subpaths() const { return node(path).data.get_if<domain::Path>()->subpaths; }
  // The pointer over scene point `scene` (the view is centred on 0, 0 at
  // zoom 1), as the canvas tools are handed it.
  static renderer::window::PointerEvent at(base::Vec2 scene) {
    return renderer::window::PointerEvent{scene + base::Vec2{840, 525}, scene};
  }
  const renderer::window::PathEditTool& points() const { return window->areas().tools.path_edit(); }
  renderer::window::CanvasTools& tools() { return window->areas().tools; }
  // The point editing session with its pending press set to `pending`.
  void press_points(PathEditPress pending) {
    renderer::window::path_edit::PathEditSession session = *points().session();
    session.pending = std::move(pending);
    tools().put_path_edit_session(std::move(session));
  }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId page;
  domain::NodeId parent;
  domain::NodeId path;
  domain::NodeId other;
};

TEST(WindowEditing, StillDoubleClickOnAnAnchorIsOneKindChange) {
  EditingWindow w;
  ASSERT_TRUE(w.tools().enter_path_edit(w.path));
  ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
  const base::Vec2 anchor{120, 60};
  w.tools().select_path_points({PointRef{0, 2}});
  w.press_points(PathEditPress{PathEditPress::MoveAnchors{PointRef{0, 2}, false}, anchor,
                               PathEditPress::PointKindClick{PointRef{0, 2}, true}, w.subpaths()});
  (void)w.window->areas().tools.move(w.at({125, 70}));
  EXPECT_NE(w.subpaths(), zigzag());
  w.window->areas().tools.release(w.at(anchor));

  EXPECT_FALSE(w.window->context().session.gesture().has_value());
  EXPECT_EQ(w.subpaths(), *domain::path_edit::set_point_kind(zigzag(), 0, 2, true));
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), 1U);
}

TEST(WindowEditing, RemovalWaitsForTheDragAndReorderIsOneStep) {
  EditingWindow w;
  ASSERT_TRUE(w.tools().enter_path_edit(w.path));
  w.tools().select_path_points({PointRef{0, 1}});
  ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
  EXPECT_EQ(w.tools().remove_selected_points().error().text, "finish the point drag before removing points");
  w.window->areas().document_changes.abandon_gesture();
  ASSERT_TRUE(w.tools().remove_selected_points());
  EXPECT_EQ(w.subpaths().front().segments.size(), 2U);

  const std::size_t steps = w.window->context().session.history().undo_entries().size();
  w.window->areas().edit_verbs.reorder_selection(0);
  EXPECT_EQ(w.node(w.parent).children, (std::vector<domain::NodeId>{w.other, w.path}));
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), steps + 1);
  // Already in front: nothing changes.
  w.window->areas().edit_verbs.reorder_selection(2);
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), steps + 1);
  // The session survived the move: the path is still the one selected node.
  EXPECT_TRUE(w.tools().path_edit_target().has_value());
}

TEST(WindowEditing, ADocumentChangeSettlesThePointEditingSession) {
  // A change that keeps the path drops the selected points it removed.
  {
    EditingWindow w;
    ASSERT_TRUE(w.tools().enter_path_edit(w.path));
    w.tools().select_path_points({PointRef{0, 1}, PointRef{0, 3}});
    const std::vector<base::Vec2> two = {{0, 0}, {10, 0}};
    std::vector<domain::Subpath> shorter = {domain::Subpath::polyline(two, false)};
    ASSERT_TRUE(w.window->areas().document_changes.apply_command(domain::command::SetPathGeometry{w.page, w.path, shorter}));
    ASSERT_TRUE(w.points().session().has_value());
    EXPECT_EQ(w.points().session()->selected, (std::vector<PointRef>{PointRef{0, 1}}));
  }
  // A path removed under a point drag ends the session and the drag's
  // gesture, which puts the path back.
  {
    EditingWindow w;
    ASSERT_TRUE(w.tools().enter_path_edit(w.path));
    ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
    w.press_points(
        PathEditPress{PathEditPress::MoveAnchors{PointRef{0, 1}, false}, {110, 50}, std::nullopt, w.subpaths()});
    ASSERT_TRUE(w.window->areas().document_changes.apply_command(domain::command::RemoveNode{w.page, w.path}));
    EXPECT_FALSE(w.points().session().has_value());
    EXPECT_FALSE(w.window->context().session.gesture().has_value());
    EXPECT_NE(w.window->context().session.document().scene(w.page)->node(w.path), nullptr);
    EXPECT_TRUE(w.window->context().session.history().undo_entries().empty());
  }
}

}  // namespace
}  // namespace FLORN_UNIT

// The inspector's export rows, edited by the exports through the edit verbs
// (from edits/theme_component_test.cpp).
namespace FLORN_UNIT {
namespace {

using P = protocol::Property;
using renderer::window::EditorWindow;
using renderer::window::testing::PageWindow;

const std::string kExportRange = "export setting index or value is outside the supported range";

TEST(ExportRows, RangesAreCheckedAndEachChangeIsOneStep) {
  PageWindow page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.nodes[0]});
  const auto key = [&] { return w.areas().exports.export_context_fingerprint(); };
  const auto status = [&] { return w.areas().exports.inspector_export_rows().value().status; };

  // Two settings, then the range refusals with the status line.
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportAdd{key(), 0}})), "");
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportAdd{key(), 1}})), "");
  EXPECT_EQ(w.context().session.history().undo_entries().size(), 2U);
  struct Case {
    const char* name;
    P value;
  };
  const std::vector<Case> cases{
      {"add past the end", P::ExportAdd{0, 3}},
      {"scale 16.5", P::ExportSetting{0, 0, domain::ExportFormat::Png, 16.5F, ""}},
      {"scale 0", P::ExportSetting{0, 0, domain::ExportFormat::Png, 0.0F, ""}},
      {"scale NaN", P::ExportSetting{0, 0, domain::ExportFormat::Png, std::nanf(""), ""}},
      {"a setting past the list", P::ExportSetting{0, 2, domain::ExportFormat::Png, 2.0F, ""}},
      {"remove past the list", P::ExportRemove{0, 2}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    std::visit(
        [&](auto& p) {
          if constexpr (requires { p.view; }) p.view = key();
        },
        c.value.value);
    const std::string text = page.text();
    EXPECT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(c.value)), kExportRange);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(status(), kExportRange);
    EXPECT_EQ(w.context().session.history().undo_entries().size(), 2U);
  }
  EXPECT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportAdd{key() + 1, 2}})),
            "export view is stale; retry with the refreshed settings");

  // Scale 16 is one step; removing the first of two keeps the second.
  const std::string before = page.text();
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportSetting{key(), 1, domain::ExportFormat::Jpeg, 16.0F, "x16"}})),
            "");
  EXPECT_EQ(status(), "");
  EXPECT_EQ(w.context().session.history().undo_entries().size(), 3U);
  ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportRemove{key(), 0}})), "");
  ASSERT_EQ(page.node(page.nodes[0]).exports.size(), 1U);
  EXPECT_EQ(page.node(page.nodes[0]).exports[0], (domain::ExportSetting{domain::ExportFormat::Jpeg, 16.0F, "x16"}));
  w.areas().history_steps.undo();
  w.areas().history_steps.undo();
  EXPECT_EQ(page.text(), before);

  // Eight settings at most: index 8 of 8 is refused.
  for (std::uint64_t i = 2; i < 8; ++i) ASSERT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportAdd{key(), i}})), "");
  EXPECT_EQ(refusal_of(w.areas().inspector_edits.apply_inspector_edit(P{P::ExportAdd{key(), 8}})), kExportRange);
}

}  // namespace
}  // namespace FLORN_UNIT

// The layer view's stamps and the rows a status read shares (from
// edits/layer_commands_test.cpp).
namespace FLORN_UNIT {
namespace {

using C = protocol::Command;
using renderer::window::EditorWindow;
using renderer::window::testing::PageWindow;

// Frames A, B, C at the top level, then a path "P", an empty group "G" and
// a frame "F" holding "K" (edits/testing/layer_pages.hpp).
struct LayeredPage : PageWindow {
  LayeredPage() {
    const auto added = renderer::window::testing::add_layered_nodes(
        *staged_document(window->context().session).scene_mut(scenes.front()));
    path = added.path;
    group = added.group;
    frame = added.frame;
    kid = added.kid;
    (void)window->context().outbox.take();
  }
  std::uint64_t row(const domain::NodeId& node) const {
    return renderer::window::testing::row_of(window->areas().layer_rows, node);
  }
  std::vector<std::string> top_level() const {
    return renderer::window::testing::top_level_names(*window->context().session.document().scene(scenes.front()));
  }
  protocol::Reply run(C command) { return window->areas().request_dispatcher.control(protocol::Request{command}); }
  std::uint64_t view() const { return renderer::window::testing::view_of(window->areas().layer_rows); }
  std::size_t layers_posted() { return renderer::window::testing::layers_posted(window->context().outbox); }

  domain::NodeId path, group, frame, kid;
};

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

}  // namespace
}  // namespace FLORN_UNIT
