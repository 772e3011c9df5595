// The panel host. On `PanelController` alone (the real panels and document
// session, the desk's roles answered by recording stubs): the floating
// menus' placement and what their rows ask for, the prototype switch and the
// playback it stops, the proportional toggle, the refusals of intents that
// need a scene or a layer, and the outcomes the intent handlers give where a
// kind is carried out in part by the desk and in part by its command. On a
// window without a native window or GPU, with the real document, history and
// text engine: the docked panels' geometry, menus that cover the window and
// close as the pointer leaves it, the project menu's entries and their
// refusals, edits from the panels as one undo step that undo gives back byte
// for byte, component tiles dragged onto the canvas, and the library and
// project picks the band upkeep takes each frame.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "editor/editor_areas.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/testing/window_testing.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

struct PanelTesting {
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height) {
    size_window(w, width, height);
  }
  static void recents(EditorWindow& w, std::vector<application::welcome::RecentProject> recents) {
    w.areas().project_menu.set_recent_projects(std::move(recents));
  }
  static const canvas_chrome::Toast& toast(const EditorWindow& w) { return w.toast(); }
  // The selection as given, checked by nobody: ids the scene may not hold.
  static void select(EditorWindow& w, std::vector<domain::NodeId> ids) { w.context().session.put_selection(std::move(ids)); }
  static void dirty(EditorWindow& w) { (void)w.context().session.mark_dirty(); }
  static void set_store(EditorWindow& w, std::shared_ptr<const application::documents::DocumentStore> store) {
    w.set_document_store(std::move(store));
  }
  // The approved-root sheet over the editor, and an input event through the
  // window's routing.
  static const std::optional<platform::ChooserSheet>& sheet(EditorWindow& w) { return w.areas().image_imports.chooser(); }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  // An answer to a project request, as the control handling sends one.
  static void answer(EditorWindow& w, protocol::Reply reply) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    (void)sender.send(protocol::ControlOutcome{
        protocol::ControlOutcome::Versioned{std::move(reply), w.context().session.project_version()}});
    w.areas().persistence.await_project_reply(std::move(receiver));
  }
};

namespace FLORN_UNIT {
namespace {

using Testing = PanelTesting;
using I = ui::Intent;
using scene_draw::testing::SceneFixture;

struct Ids {
  domain::NodeId a, b;
  domain::SceneId page, card;
};

// "Page" with the frames "A" and "B"; "Card", a component with one frame.
domain::Document document_of(Ids& ids) {
  SceneFixture page;
  for (int i = 0; i < 2; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 30.0F * i, 0);
    node.name = i == 0 ? "A" : "B";
    (i == 0 ? ids.a : ids.b) = page.add(std::move(node));
  }
  page.scene.set_name("Page");
  SceneFixture card;
  card.add(scene_draw::testing::frame(120, 80, {0, 0, 1, 1}));
  card.scene.set_name("Card");
  domain::Document document = domain::Document::untitled();
  ids.page = document.add_scene(page.scene);
  ids.card = document.add_scene(card.scene);
  return document;
}

std::string text_of(const domain::Document& document) {
  auto value = infrastructure::format::document_to_json_value(document);
  EXPECT_TRUE(value.has_value());
  return value ? json::to_text(*value) : std::string();
}

class PanelHost : public ::testing::Test {
 protected:
  void SetUp() override {
    window = EditorWindow::create(WindowConfig{}, document_of(ids));
    Testing::size(*window, 1200, 800);
    window->areas().panel_controller.sync();
  }

  const domain::Node* node(const domain::NodeId& id) const {
    return window->context().session.document().scene(*window->context().session.open_scene())->node(id);
  }
  std::uint64_t scene_index() const { return *window->context().session.open_scene_index(); }

  // One panel edit: exactly one undo step; undo gives back the text before
  // byte for byte and redo the text after.
  void expect_one_step(const std::function<void()>& edit) {
    const std::string before = text_of(window->context().session.document());
    const std::size_t steps = window->context().session.history().undo_entries().size();
    edit();
    const std::string after = text_of(window->context().session.document());
    EXPECT_NE(after, before);
    ASSERT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
    window->areas().history_steps.undo();
    EXPECT_EQ(text_of(window->context().session.document()), before);
    window->areas().history_steps.redo();
    EXPECT_EQ(text_of(window->context().session.document()), after);
  }

  void click(float x, float y) {
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::press(x, y));
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::release(x, y));
  }

  Ids ids;
  std::unique_ptr<EditorWindow> window;
};

// The same document on `PanelController` alone (bands/testing/panel_controller_fixture.hpp):
// the real panels and session; what the desk hands the window and the
// other areas is recorded by the stubs.
class DeskIntents : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows the layer list shows "B" and "A" on, topmost first.
    fx.edits.rows = {{ids.b, 1}, {ids.a, 2}};
    fx.desk.sync();
  }

  std::uint64_t scene_index() const { return *fx.fixture.session.open_scene_index(); }
  const domain::Node* node(const domain::NodeId& id) const {
    return fx.fixture.session.document().scene(*fx.fixture.session.open_scene())->node(id);
  }

  Ids ids;
  PanelControllerFixture fx{document_of(ids)};
};

// ---------------------------------------------------------------- geometry

TEST(BandGeometry, ANarrowWindowSqueezesTheInspectorFirst) {
  struct Case {
    float width, height;
    bool left_shown;
    float top, left, inspector;
  };
  for (const Case c : {Case{1200, 800, true, 48, 280, 280}, Case{400, 800, true, 48, 280, 120},
                       Case{400, 800, false, 48, 0, 120}, Case{280, 800, true, 48, 280, 0},
                       Case{200, 30, false, 30, 0, 0}, Case{-5, -5, true, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " shown " << c.left_shown);
    const BandGeometry g = band_geometry(c.width, c.height, c.left_shown);
    EXPECT_EQ(g.top_bar, c.top);
    EXPECT_EQ(g.left, c.left);
    EXPECT_EQ(g.inspector, c.inspector);
  }
}

TEST(PlaceFloating, BesideTheAnchorAndInsideTheWindow) {
  struct Case {
    const char* name;
    ui::Rect anchor;
    float height;
    ui::Rect placed;
  };
  // Five items: 208 × (5 × 28 + 8).
  for (const Case& c : {Case{"below", {100, 100, 30, 20}, 148, {100, 120, 208, 148}},
                        Case{"point near the bottom right", {1150, 780, 0, 0}, 148, {942, 632, 208, 148}},
                        Case{"taller than the window", {100, 100, 30, 20}, 900, {100, 0, 208, 800}},
                        Case{"left of the window", {-50, 100, 0, 0}, 148, {0, 100, 208, 148}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place_floating(c.anchor, Bands::kMenuWidth, c.height, 1200, 800), c.placed);
  }
  EXPECT_EQ(Bands::kMenuRowHeight * 5 + Bands::kMenuPadding, 148.0F);
}

// ---------------------------------------------------------------- routing

TEST_F(DeskIntents, MenusHoldsAndCapturesCoverTheWholeWindow) {
  Bands& bands = fx.bands;
  EXPECT_FALSE(bands.covers(600, 400));
  bands.open_floating({{"Hide", I{I::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
  EXPECT_TRUE(bands.covers(600, 700));
  // A press outside closes it; its release reaches nothing, not the canvas.
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::press(900, 700)));
  EXPECT_FALSE(bands.floating_open());
  EXPECT_TRUE(bands.pointer_captured());
  EXPECT_TRUE(bands.covers(600, 400));
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::release(900, 700)));
  EXPECT_FALSE(bands.pointer_captured());
  EXPECT_FALSE(bands.covers(600, 400));
  EXPECT_FALSE(fx.desk.pointer(ui::PointerEvent::release(600, 400)));

  // A drag begun in the inspector stays there until its release.
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::press(1100, 300)));
  EXPECT_TRUE(bands.holds_pointer());
  EXPECT_TRUE(bands.covers(600, 400));
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::move(600, 400)));
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::release(600, 400)));
  EXPECT_FALSE(bands.holds_pointer());
  EXPECT_FALSE(fx.desk.pointer(ui::PointerEvent::press(600, 400)));

  // The project menu covers everything too: the intent asks the project
  // menu open, which opens it on the panels.
  fx.desk.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(fx.menus.project_menus_opened, 1);
  bands.open_project_menu(ui::top_bar::ProjectMenuModel{{}, true, false});
  ASSERT_TRUE(bands.project_menu_open());
  EXPECT_TRUE(bands.covers(600, 700));
  EXPECT_TRUE(bands.holds_keyboard());
}

TEST_F(DeskIntents, ADropdownStaysOpenAcrossFramesUntilTheContextChanges) {
  Bands& bands = fx.bands;
  fx.desk.apply_intents({I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}}},
                                             ui::role_id("inspector/nothing")}}});
  ASSERT_TRUE(bands.floating_open());
  // Not laid out: a 28-point square at the inspector's corner anchors it.
  EXPECT_EQ(bands.floating_rect()->x, 920.0F);
  EXPECT_EQ(bands.floating_rect()->y, 76.0F);
  fx.desk.sync();
  fx.desk.sync();
  EXPECT_TRUE(bands.floating_open());
  // Another theme closes it in that frame.
  fx.window.dark_palette = true;
  fx.desk.sync();
  EXPECT_FALSE(bands.floating_open());
  // So does another selection: the row's click asks the layer commands for
  // "A", which the session then holds.
  fx.desk.apply_intents({I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}}, ui::role_id("inspector/x")}}});
  const std::uint64_t view = fx.desk.context_fingerprint();
  fx.desk.apply_intents({I{I::SelectLayer{scene_index(), ids.a, 0}}});
  using C = protocol::Command;
  ASSERT_EQ(fx.edits.layer_commands, (std::vector<C>{C{C::SelectLayerModified{view, 2, std::nullopt, false}}}));
  fx.fixture.session.put_selection({ids.a});
  fx.desk.sync();
  EXPECT_FALSE(bands.floating_open());
}

// The pointer leaving the window closes an open dropdown or project menu
// and changes nothing else; the next press on the canvas is the canvas's.
TEST_F(PanelHost, ThePointerLeavingTheWindowClosesAnOpenMenu) {
  const Bands& bands = window->bands();
  Testing::select(*window, {ids.a});
  window->areas().panel_controller.sync();
  const std::string before = text_of(window->context().session.document());
  const std::vector<std::pair<std::string, std::function<void()>>> openers{
      {"a dropdown", [&] {
         window->areas().panel_controller.apply_intents(
             {I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}}},
                                  ui::role_id("inspector/nothing")}}});
       }},
      {"the project menu", [&] { window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}}); }},
  };
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    open();
    window->areas().panel_controller.sync();
    ASSERT_TRUE(bands.floating_open() || bands.project_menu_open());
    Testing::input(*window, shell::events::CursorMoved{600.0, 400.0});
    Testing::input(*window, shell::events::CursorLeft{});
    window->areas().panel_controller.sync();
    EXPECT_FALSE(bands.floating_open());
    EXPECT_FALSE(bands.project_menu_open());
    EXPECT_FALSE(bands.pointer_captured());
    EXPECT_FALSE(bands.covers(600, 400));
    EXPECT_EQ(text_of(window->context().session.document()), before);
    EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.a});
  }
}

// "toggleleftpanel" hiding the panel closes a menu left open and takes the
// keyboard from every band; showing it again leaves an open menu alone.
TEST_F(PanelHost, HidingTheLeftPanelClosesAnOpenMenuAndShowingItKeepsOne) {
  const Bands& bands = window->bands();
  const auto open_menu = [&] {
    window->areas().panel_controller.apply_intents(
        {I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}}},
                             ui::role_id("inspector/nothing")}}});
    window->areas().panel_controller.sync();
    ASSERT_TRUE(bands.floating_open());
    ASSERT_TRUE(bands.holds_keyboard());
  };
  const auto toggle = [&] {
    window->areas().commands.execute_command(protocol::Command{protocol::Command::ToggleLeftPanel{}});
    window->areas().panel_controller.sync();
  };
  open_menu();
  toggle();
  ASSERT_FALSE(bands.left_panel_shown());
  EXPECT_FALSE(bands.floating_open());
  EXPECT_FALSE(bands.holds_keyboard());
  EXPECT_FALSE(bands.covers(600, 400));

  open_menu();
  toggle();
  ASSERT_TRUE(bands.left_panel_shown());
  EXPECT_TRUE(bands.floating_open());
}

TEST_F(DeskIntents, AStackedRowsMenuOpensAsAFloatingMenuWhoseChoiceIsCarriedOut) {
  Bands& bands = fx.bands;
  fx.desk.apply_intents({I{I::ShowContextMenu{{{"Select all", I{I::SelectLayer{scene_index(), ids.a, 0}}}},
                                              ui::role_id("inspector/nothing")}}});
  ASSERT_TRUE(bands.floating_open());
  EXPECT_EQ(bands.floating_rect()->x, 920.0F);
  EXPECT_TRUE(bands.holds_keyboard());
  // Return on the first item, focused as the menu opened: the row of "A"
  // is selected alone through the layer commands.
  fx.desk.sync();
  const std::uint64_t view = fx.desk.context_fingerprint();
  EXPECT_TRUE(fx.desk.key(ui::KeyEvent::named(ui::KeyName::Enter)));
  EXPECT_FALSE(bands.floating_open());
  using C = protocol::Command;
  EXPECT_EQ(fx.edits.layer_commands, (std::vector<C>{C{C::SelectLayerModified{view, 2, std::nullopt, false}}}));
}

// ---------------------------------------------------------- project menu

TEST_F(PanelHost, ProjectMenuListsFiveRecentsByStemUnderTheBreadcrumb) {
  std::vector<application::welcome::RecentProject> recents;
  for (const char* name : {"/p/Site.final.florn", "/p/b.florn", "/p/c.florn", "/p/d.florn", "/p/e.florn", "/p/f.florn"}) {
    recents.push_back({name, true});
  }
  Testing::recents(*window, recents);
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  const Bands& bands = window->bands();
  ASSERT_TRUE(bands.project_menu_open());
  ASSERT_TRUE(bands.project_menu().model.has_value());
  EXPECT_EQ(bands.project_menu().model->recent_projects,
            (std::vector<std::string>{"Site.final", "b", "c", "d", "e"}));
  const auto crumb = bands.top_bar().bounds(ui::role_id("top-bar/breadcrumb"));
  ASSERT_TRUE(crumb.has_value());
  EXPECT_EQ(bands.project_menu_rect()->x, crumb->x);
  EXPECT_EQ(bands.project_menu_rect()->y, 52.0F);
  // A press outside closes it.
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::press(700, 600)));
  EXPECT_FALSE(bands.project_menu_open());
}

TEST_F(PanelHost, ProjectMenuEntriesRefuseWithTheirTexts) {
  const auto toast_after = [&](const std::function<void()>& act) {
    act();
    window->areas().panel_controller.sync();
    return Testing::toast(*window).display_text().value_or("<none>");
  };
  Testing::recents(*window, {{"/p/a.florn", true}, {"/p/gone.florn", false}});
  // Save without a package.
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::SaveProject{}}}); }),
            "Refused: Save requires a destination; the native Save as picker is unavailable");
  // A Recent row after an edit: the menu was made for another revision.
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetName{ids.page, ids.a, "Edited"}));
  EXPECT_EQ(toast_after([&] { window->areas().project_menu.action(ProjectMenu::Entry::Recent, 0); }),
            "Refused: Recent project menu is stale; reopen it");
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenRecent{1}}}); }),
            "Refused: Recent project is missing; choose its folder in Welcome");
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenRecent{5}}}); }),
            "Refused: Recent project row is unavailable");
  // Open… without roots, then with unsaved changes, before any chooser.
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenProject{}}}); }),
            "Refused: Open requires an approved project root; choose a folder in Welcome");
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-menu-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  Testing::dirty(*window);
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenProject{}}}); }),
            "Refused: The open project has unsaved changes; save it before opening another project");
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

TEST_F(PanelHost, ProjectMenuSettingsOpensTheSettingsScreenAndItCloses) {
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  window->areas().panel_controller.apply_intents({I{I::OpenSettings{}}});
  EXPECT_TRUE(window->areas().screens.settings().has_value());
  window->areas().panel_controller.apply_intents({I{I::CloseSettings{}}});
  EXPECT_FALSE(window->areas().screens.settings().has_value());
}

TEST_F(PanelHost, OnlyTheLaterOfTwoAnswersInOneFrameIsTheNotice) {
  Testing::answer(*window, protocol::Reply::refused("first"));
  Testing::answer(*window, protocol::Reply::refused("second"));
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: second");
  // A later answer that is no refusal shows nothing new.
  Testing::answer(*window, protocol::Reply::refused("third"));
  Testing::answer(*window, protocol::Reply{protocol::Reply::Ok{}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: second");
}

TEST_F(PanelHost, ProjectPicksFromAnotherRevisionAreDroppedSilently) {
  const ProjectMenu::Context made = window->areas().project_menu.current_context();
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetName{ids.page, ids.a, "Edited"}));
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    window->areas().project_menu.pick_queues()->projects.push_back({made, "/nowhere/x.florn"});
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), std::nullopt});
  }
  window->areas().panel_controller.sync();
  EXPECT_FALSE(Testing::toast(*window).text().has_value());
  // One from this revision outside every root is refused aloud.
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), "/nowhere/Poster.florn"});
  }
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: Project path is not approved or unavailable");
  // Inside a root, a file of another kind.
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-pick-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), pattern + "/Poster.FLORN"});
  }
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: Open accepts .florn and .zqv projects");
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

TEST_F(PanelHost, LibraryPicksOutsideTheRootsAreRefusedAndLogged) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-lib-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("picks", sink));
  for (const std::string& path : {pattern, pattern + "/../x.florn"}) {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    window->areas().project_menu.pick_queues()->libraries.push_back({window->context().session.project_id(), path});
  }
  const std::string before = text_of(window->context().session.document());
  window->areas().panel_controller.sync();
  spdlog::set_default_logger(previous);
  std::size_t refused = 0;
  for (const auto& line : sink->last_formatted()) {
    refused += line.find("band intent refused: choose a .florn file within an approved project root") !=
               std::string::npos;
  }
  EXPECT_EQ(refused, 2u);
  EXPECT_EQ(text_of(window->context().session.document()), before);
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

TEST_F(PanelHost, TheSheetOverTheEditorChoosesInsideTheRootsForOpenAndLibraries) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-sheet-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root(pattern);
  for (const char* name : {"Poster.florn", "icons.florn", "notes.txt"}) std::ofstream(root / name) << "x";
  auto store = infrastructure::storage::ScopedPackageStore::open({root});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  const auto roots = (*store)->roots();
  // A click on the sheet's first row, in window points.
  const auto click_first_row = [&] {
    ASSERT_TRUE(Testing::sheet(*window).has_value());
    const auto box = Testing::sheet(*window)->surface().bounds_of(ui::role_id("chooser/row0"));
    ASSERT_TRUE(box.has_value());
    Testing::input(*window, shell::events::CursorMoved{box->x + box->width / 2, box->y + box->height / 2});
    Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  };
  const auto type = [&](const std::string& text) {
    Testing::input(*window, shell::events::KeyboardInput{text, text, true, false, 0});
  };

  // Open…: only projects are listed; the sheet takes the keys a person
  // types (no tool changes), and the chosen file waits in the project queue
  // with the context it opened in.
  ASSERT_FALSE(window->areas().project_menu.open_project_chooser(roots).has_value());
  ASSERT_TRUE(Testing::sheet(*window).has_value());
  EXPECT_EQ(Testing::sheet(*window)->chooser().entries().size(), 2u);
  type("P");
  EXPECT_EQ(window->tool(), protocol::Tool::Select);
  EXPECT_EQ(Testing::sheet(*window)->chooser().filter(), "P");
  click_first_row();
  EXPECT_FALSE(Testing::sheet(*window).has_value()) << "the choice closes the sheet";
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    ASSERT_EQ(window->areas().project_menu.pick_queues()->projects.size(), 1u);
    EXPECT_EQ(window->areas().project_menu.pick_queues()->projects[0].path, (root / "Poster.florn").string());
    EXPECT_TRUE(window->areas().project_menu.pick_queues()->projects[0].context == window->areas().project_menu.current_context());
    window->areas().project_menu.pick_queues()->projects.clear();
  }

  // The library panel: a cancel queues nothing; a chosen file is attached
  // on the next frame.
  ASSERT_FALSE(window->areas().project_menu.open_library_chooser(roots).has_value());
  Testing::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  EXPECT_FALSE(Testing::sheet(*window).has_value());
  EXPECT_TRUE(window->areas().project_menu.pick_queues()->libraries.empty());
  ASSERT_FALSE(window->areas().project_menu.open_library_chooser(roots).has_value());
  type("i");
  click_first_row();
  ASSERT_EQ(window->areas().project_menu.pick_queues()->libraries.size(), 1u);
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->context().session.document().libraries().size(), 1u);
  EXPECT_EQ(window->context().session.document().libraries()[0].name, "icons");
  const auto* file =
      std::get_if<domain::LibrarySource::File>(&window->context().session.document().libraries()[0].source.kind);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, (root / "icons.florn").string());
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// ---------------------------------------------------------- panel edits

TEST_F(PanelHost, LayerEyeAndLockAreOneStepEach) {
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetLayerVisible{scene_index(), ids.a, false}}}); });
  EXPECT_FALSE(node(ids.a)->visible);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetLayerLocked{scene_index(), ids.b, true}}}); });
  EXPECT_TRUE(node(ids.b)->locked);
  // Another scene's row changes nothing, not even the revision.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::SetLayerVisible{scene_index() + 1, ids.b, false}}});
  EXPECT_EQ(window->context().session.revision(), revision);
}

TEST_F(PanelHost, FlippingTwoNodesNegatesBothScalesInOneStep) {
  window->areas().panel_controller.apply_intents(
      {I{I::SelectLayer{scene_index(), ids.a, 0}}, I{I::SelectLayer{scene_index(), ids.b, 0xFF}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::Flip{false}}}); });
  EXPECT_EQ(node(ids.a)->transform.scale.x, -1.0F);
  EXPECT_EQ(node(ids.b)->transform.scale.x, -1.0F);
  EXPECT_EQ(node(ids.b)->transform.scale.y, 1.0F);
}

TEST_F(PanelHost, PositionAndOpacityTakeTheFieldAndPropertyRoads) {
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene_index(), ids.b, 0}}});
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetPosition{std::nullopt, 12.0F}}}); });
  EXPECT_EQ(node(ids.b)->transform.translation.y, 12.0F);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetOpacity{0.5F}}}); });
  EXPECT_EQ(node(ids.b)->opacity, 0.5F);
}

// The keys of the inspector's sections as built.
std::vector<std::string> section_keys(const ui::Band& inspector) {
  std::vector<std::string> keys;
  for (const ui::SectionRecord& record : inspector.sections) keys.push_back(record.key);
  return keys;
}

bool has_key(const std::vector<std::string>& keys, std::string_view key) { return std::ranges::find(keys, key) != keys.end(); }

TEST_F(DeskIntents, ThePrototypeSwitchShowsThePrototypeSectionAndDesignEndsAPlayback) {
  using C = protocol::Command;
  fx.fixture.session.put_selection({ids.a});
  fx.desk.sync();
  const Bands& bands = fx.bands;
  EXPECT_FALSE(has_key(section_keys(bands.inspector()), "prototype"));
  EXPECT_TRUE(has_key(section_keys(bands.inspector()), "transform"));

  fx.desk.apply_intents({I{I::SetMode{1}}});
  fx.desk.sync();
  EXPECT_TRUE(bands.prototype_mode());
  EXPECT_EQ(section_keys(bands.inspector()), (std::vector<std::string>{"name", "prototype"}));
  EXPECT_EQ(bands.top_bar().roles.get(ui::role_id("top-bar/mode-prototype"))->active, ui::Tri::On);
  EXPECT_TRUE(fx.edits.commands.empty()) << "prototype mode alone plays nothing";

  // A switch pressed under another inspector view is dropped.
  fx.bands.set_inspector_key(bands.inspector_key() + 1);
  fx.desk.apply_intents({I{I::SetMode{0}}});
  EXPECT_TRUE(bands.prototype_mode());
  fx.desk.sync();
  fx.desk.apply_intents({I{I::SetMode{0}}});
  fx.desk.sync();
  EXPECT_FALSE(bands.prototype_mode());
  EXPECT_TRUE(has_key(section_keys(bands.inspector()), "transform"));
  EXPECT_EQ(bands.top_bar().roles.get(ui::role_id("top-bar/mode-design"))->active, ui::Tri::On);

  // While a prototype plays the inspector is in prototype mode; Design
  // asks the player to stop it, under the view it plays in.
  fx.window.playing.running = true;
  fx.desk.sync();
  EXPECT_TRUE(has_key(section_keys(bands.inspector()), "prototype"));
  const auto key = std::get<protocol::Event::PrototypeMode>(fx.desk.inspector_key().value);
  EXPECT_TRUE(key.running);
  fx.desk.apply_intents({I{I::SetMode{0}}});
  EXPECT_EQ(fx.edits.commands, (std::vector<C>{C{C::PrototypeMode{key.view, key.index, false}}}));
  // Once it stopped, the section goes.
  fx.window.playing.running = false;
  fx.desk.sync();
  EXPECT_FALSE(has_key(section_keys(bands.inspector()), "prototype"));
}

TEST_F(PanelHost, WithNothingSelectedPrototypeModeShowsTheScenesDeviceSettings) {
  const Bands& bands = window->bands();
  ASSERT_TRUE(window->context().session.selection().empty());
  EXPECT_FALSE(bands.inspector().model && bands.inspector().model->selection) << "no inspector in design mode";
  window->areas().panel_controller.apply_intents({I{I::SetMode{1}}});
  window->areas().panel_controller.sync();
  ASSERT_TRUE(bands.inspector().model && bands.inspector().model->selection);
  const ui::inspector::SelectionModel& shown = *bands.inspector().model->selection;
  EXPECT_EQ(shown.common.count, 0u);
  EXPECT_EQ(shown.common.name, "Page");
  EXPECT_EQ(section_keys(bands.inspector()), (std::vector<std::string>{"name", "prototype"}));
  EXPECT_TRUE(bands.inspector().bounds(ui::role_id("inspector/prototype/device/model")).has_value());

  // A device chosen there is the scene's, and the section shows it.
  const std::string model{domain::device_models().front().id};
  window->areas().panel_controller.apply_intents({I{I::ChooseDevice{model}}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->context().session.document().scene(ids.page)->prototype_device().model, model);
  ASSERT_TRUE(bands.inspector().model && bands.inspector().model->selection);
  EXPECT_EQ(bands.inspector().model->selection->common.prototype.device.model, model);
}

TEST_F(PanelHost, TheInspectorEntersTheSelectedInstanceAndTheBackButtonReturns) {
  ASSERT_TRUE(window->areas().component_drag.create_scene_instance(1, std::nullopt).has_value());
  ASSERT_EQ(window->context().session.selection().size(), 1u);
  const domain::NodeId instance = window->context().session.selection().front();
  window->areas().panel_controller.sync();
  const ui::Band& top_bar = window->bands().top_bar();
  EXPECT_FALSE(top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent")).has_value()) << "nothing entered yet";
  window->areas().panel_controller.apply_intents({I{I::OpenMainComponent{}}});
  EXPECT_EQ(window->context().session.open_scene(), ids.card);
  window->areas().panel_controller.sync();
  // The top bar pairs the scene left with the component shown; a click on
  // the scene left goes back to it.
  const std::optional<ui::Rect> parent = top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent"));
  ASSERT_TRUE(parent.has_value());
  const domain::Node* parent_text = top_bar.scene.node(ui::role_id("top-bar/breadcrumb-parent/value"));
  const domain::Node* component_text = top_bar.scene.node(ui::role_id("top-bar/breadcrumb-component/value"));
  ASSERT_TRUE(parent_text != nullptr && component_text != nullptr);
  EXPECT_EQ(parent_text->data.get_if<domain::Text>()->content(), " / Page");
  EXPECT_EQ(component_text->data.get_if<domain::Text>()->content(), " / Card");
  click(parent->x + parent->width / 2, parent->y + parent->height / 2);
  EXPECT_EQ(window->context().session.open_scene(), ids.page);
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{instance});
  window->areas().panel_controller.sync();
  EXPECT_FALSE(top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent")).has_value()) << "back where it started";
  // Nothing to go back to; and two selected layers enter nothing.
  window->areas().panel_controller.apply_intents({I{I::OpenBreadcrumbParent{}}});
  EXPECT_EQ(window->context().session.open_scene(), ids.page);
  ASSERT_TRUE(window->areas().selection_operations.select_by_ids({instance, ids.a}, false).has_value());
  window->areas().panel_controller.apply_intents({I{I::OpenMainComponent{}}});
  EXPECT_EQ(window->context().session.open_scene(), ids.page);
}

TEST_F(PanelHost, ExportRowsAreAddedChangedAndRemovedOneStepEach) {
  ASSERT_TRUE(window->areas().selection_operations.select_by_ids({ids.a}, false).has_value());
  window->areas().panel_controller.sync();
  const auto exports = [&] { return node(ids.a)->exports; };
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::AddExport{}}}); });
  ASSERT_EQ(exports().size(), 1u);
  struct Case {
    const char* name;
    I::EditExport edit;
    domain::ExportSetting after;
  };
  for (const Case& c : {Case{"format", {2, 1.0F, std::nullopt, 0}, {domain::ExportFormat::Jpeg, 1.0F, ""}},
                        Case{"scale", {3, 2.0F, std::nullopt, 0}, {domain::ExportFormat::Jpeg, 2.0F, ""}},
                        Case{"suffix", {3, 0.0F, "@2x", 0}, {domain::ExportFormat::Jpeg, 2.0F, "@2x"}}}) {
    SCOPED_TRACE(c.name);
    expect_one_step([&] { window->areas().panel_controller.apply_intents({I{c.edit}}); });
    ASSERT_EQ(exports().size(), 1u);
    EXPECT_EQ(exports().front(), c.after);
  }
  // A row past the list, or no format of the four, changes nothing.
  const std::string before = text_of(window->context().session.document());
  const std::size_t steps = window->context().session.history().undo_entries().size();
  for (const I::EditExport& edit : {I::EditExport{3, 4.0F, std::nullopt, 3}, I::EditExport{2, 4.0F, std::nullopt, 0},
                                    I::EditExport{2, 0.5F, std::nullopt, 0}}) {
    window->areas().panel_controller.apply_intents({I{edit}});
  }
  EXPECT_EQ(text_of(window->context().session.document()), before);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditExport{1, 0.0F, std::nullopt, 0}}}); });
  EXPECT_TRUE(exports().empty());
}

TEST_F(DeskIntents, TheProportionalToggleIsKeptForTheSizeRows) {
  fx.fixture.session.put_selection({ids.a});
  fx.desk.sync();
  const auto flag = [&] { return fx.bands.inspector().model->selection->common.editor_flag; };
  EXPECT_FALSE(flag());
  fx.desk.apply_intents({I{I::SetProportional{true}}});
  fx.desk.sync();
  EXPECT_TRUE(flag());
  fx.desk.apply_intents({I{I::SetProportional{false}}});
  fx.desk.sync();
  EXPECT_FALSE(flag());
}

TEST_F(PanelHost, ADeviceModelTakesItsFirstFinishInOneStep) {
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditPrototypeDevice{1, "silver", 0}}}); });
  EXPECT_EQ(window->context().session.document().scene(ids.page)->prototype_device().finish, "silver");
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::ChooseDevice{"iphone-16"}}}); });
  const domain::PrototypeDevice& device = window->context().session.document().scene(ids.page)->prototype_device();
  EXPECT_EQ(device.model, "iphone-16");
  EXPECT_EQ(device.finish, "black");
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::ChooseDevice{std::nullopt}}}); });
  EXPECT_FALSE(window->context().session.document().scene(ids.page)->prototype_device().model.has_value());
}

TEST(DeskWithoutAScene, SceneBoundIntentsAreRefusedAndTheNextStillRuns) {
  PanelControllerFixture fx;
  fx.desk.sync();
  ASSERT_FALSE(fx.fixture.session.open_scene().has_value());
  const std::uint64_t revision = fx.fixture.session.revision();
  fx.desk.apply_intents({I{I::ChooseDevice{"iphone-16"}}, I{I::SwitchLeftPanelTab{2}}});
  EXPECT_EQ(fx.fixture.session.revision(), revision);
  EXPECT_TRUE(fx.edits.edits.empty()) << "no device edit asked for";
  EXPECT_EQ(fx.window.refusals, std::vector<std::string>{"no active scene"});
  EXPECT_EQ(fx.desk.intents_left(), 0u);
  fx.desk.sync();
  EXPECT_EQ(fx.bands.left_panel_model()->tab, 2);
}

// ------------------------------------------------------ layer prototype

// The text of the newest refusal toast (a second one within its five
// seconds waits behind the first).
std::string newest_toast(const EditorWindow& window) {
  const canvas_chrome::Toast& toast = Testing::toast(window);
  return toast.held_text().value_or(toast.text().value_or("<none>"));
}

TEST_F(PanelHost, InteractionsAreAddedAndChangedOneStepEach) {
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene_index(), ids.a, 0}}});
  // A new interaction goes to the first other frame.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{8, 0, 0, 0}}}); });
  ASSERT_EQ(node(ids.a)->interactions.size(), 1u);
  const domain::Interaction& added = node(ids.a)->interactions.front();
  EXPECT_EQ(added.trigger, domain::Trigger{domain::Trigger::Click{}});
  EXPECT_EQ(added.action, (domain::Action{domain::Action::Navigate{
                              domain::InteractionTarget{domain::InteractionTarget::Artboard{ids.b}}}}));
  EXPECT_EQ(added.transition.kind, domain::TransitionKind::Dissolve);

  // The transition popup's kind, a direction, "Back", an overlay on the
  // same target: each one step in place.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetInteractionField{0, 5, 4}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().transition.kind, domain::TransitionKind::SlideIn);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{6, 2, 0, 0}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().transition.direction, domain::TransitionDirection::Up);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{1, 1, 0, 0}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().action, domain::Action{domain::Action::OpenOverlay{ids.b}});
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{7, 0, 0, 0}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().action,
            (domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
  ASSERT_EQ(node(ids.a)->interactions.size(), 1u);

  // An index past the list is stale; nothing changes.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{5, 1, 0, 1}}});
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(newest_toast(*window), "interaction index is stale");
}

TEST(PanelHostOneFrame, ANewInteractionOnTheScenesOnlyFrameNavigatesBack) {
  SceneFixture page;
  const domain::NodeId only = page.add(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}));
  domain::Document document = domain::Document::untitled();
  document.add_scene(page.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::size(*window, 1200, 800);
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), only, 0}}});
  const std::size_t steps = window->context().session.history().undo_entries().size();
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{8, 0, 0, 0}}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  const domain::Node* node =
      window->context().session.document().scene(*window->context().session.open_scene())->node(only);
  ASSERT_EQ(node->interactions.size(), 1u);
  EXPECT_EQ(node->interactions.front().action,
            (domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
  // Its action made "Navigate to" again has no frame to go to.
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{1, 0, 0, 0}}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
}

TEST_F(PanelHost, ScrollSettingsApplyToEverySelectedLayerInOneStep) {
  window->areas().panel_controller.apply_intents(
      {I{I::SelectLayer{scene_index(), ids.a, 0}}, I{I::SelectLayer{scene_index(), ids.b, 0xFF}}});
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetScrollOverflow{1}}}); });
  for (const auto& id : {ids.a, ids.b}) {
    EXPECT_EQ(node(id)->data.get_if<domain::Frame>()->scroll, domain::ScrollAxis::Vertical);
  }
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditScrollBehaviour{2, 1, {}}}}); });
  EXPECT_EQ(node(ids.b)->data.get_if<domain::Frame>()->snap, domain::ScrollSnap::Children);
  // A sticky setting needs a sticky layer; a sticky one takes it.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::EditScrollPosition{4, 12.0F}}});
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(newest_toast(*window), "sticky setting requires a sticky layer");
  expect_one_step([&] {
    window->areas().panel_controller.apply_intents({I{I::SetScrollPosition{domain::ScrollPosition{domain::ScrollPosition::Sticky{}}}}});
  });
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditScrollPosition{4, 12.0F}}}); });
  EXPECT_EQ(std::get<domain::ScrollPosition::Sticky>(node(ids.a)->scroll_position.kind).offset, 12.0F);
  EXPECT_EQ(std::get<domain::ScrollPosition::Sticky>(node(ids.b)->scroll_position.kind).offset, 12.0F);
}

TEST_F(DeskIntents, LayerPrototypeIntentsRefuseAsAWhole) {
  const std::uint64_t revision = fx.fixture.session.revision();
  fx.desk.apply_intents({I{I::SetScrollOverflow{1}}});
  ASSERT_FALSE(fx.window.refusals.empty());
  EXPECT_EQ(fx.window.refusals.back(), "select a layer");
  // The second selected layer is gone: nothing happens to the first.
  fx.fixture.session.put_selection({ids.a, domain::NodeId::fresh()});
  fx.desk.apply_intents({I{I::SetScrollOverflow{1}}});
  EXPECT_EQ(fx.window.refusals.back(), "selection vanished");
  EXPECT_TRUE(fx.edits.prototype_edits.edits.empty()) << "no edit asked for";
  EXPECT_FALSE(node(ids.a)->data.get_if<domain::Frame>()->scroll.has_value());
  EXPECT_EQ(fx.fixture.session.revision(), revision);
}

// ------------------------------------------------------------ components

TEST_F(PanelHost, AComponentTileDraggedOntoTheCanvasPlacesOneInstance) {
  window->areas().panel_controller.apply_intents({I{I::SwitchLeftPanelTab{1}}});
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->bands().left_panel_model()->tab, 1);
  ASSERT_EQ(window->bands().left_panel_model()->components.size(), 2u);
  const auto tile = window->bands().left_panel().bounds("left-panel/components/tile/1");
  ASSERT_TRUE(tile.has_value());
  const float x = tile->x + tile->width / 2;
  const float y = tile->y + tile->height / 2 + 48.0F;
  const auto press_and_move = [&](float dx) {
    ASSERT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::press(x, y)));
    ASSERT_TRUE(window->areas().component_drag.state().has_value());
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::move(x + dx, y));
  };
  // Four points start nothing; a little more does.
  press_and_move(4.0F);
  EXPECT_FALSE(window->areas().component_drag.state()->started);
  (void)window->areas().panel_controller.pointer(ui::PointerEvent::move(x + 4.01F, y));
  EXPECT_TRUE(window->areas().component_drag.state()->started);
  // A drop on a panel places nothing.
  const std::string before = text_of(window->context().session.document());
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(100, 400)));
  EXPECT_FALSE(window->areas().component_drag.state().has_value());
  EXPECT_EQ(text_of(window->context().session.document()), before);

  // On the canvas: a selected instance of "Card" there, one undo step.
  expect_one_step([&] {
    press_and_move(200.0F);
    EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::move(600, 400)));
    EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(600, 400)));
    ASSERT_EQ(window->context().session.selection().size(), 1u);
  });
  const domain::Scene& page = *window->context().session.document().scene(ids.page);
  const domain::Node& root = *page.node(page.root());
  ASSERT_EQ(root.children.size(), 3u);
  const domain::Node& placed = *page.node(root.children.back());
  const auto* instance = placed.data.get_if<domain::SceneInstance>();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->scene, ids.card);
  const base::Vec2 at = window->context().view.camera.screen_to_scene({600, 400});
  EXPECT_EQ(placed.transform.translation.x, at.x);
  EXPECT_EQ(placed.transform.translation.y, at.y);

  // The panels changed under a started drag (the palette turned dark): the
  // drop places nothing.
  const std::string placed_once = text_of(window->context().session.document());
  press_and_move(200.0F);
  const application::ThemeChoice dark{application::ThemeChoice::Value::Dark};
  window->areas().commands.execute_command(protocol::Command{protocol::Command::SetTheme{dark}});
  ASSERT_TRUE(is_dark(window->palette()));
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::move(600, 400)));
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(600, 400)));
  EXPECT_FALSE(window->areas().component_drag.state().has_value());
  EXPECT_EQ(text_of(window->context().session.document()), placed_once);
}

TEST_F(PanelHost, PlacingAComponentChecksItsTileAndItsScene) {
  EXPECT_EQ(window->areas().component_drag.create_scene_instance(5, std::nullopt).error(), "no component at that tile");
  // The open scene itself would hold itself.
  EXPECT_FALSE(window->areas().component_drag.create_scene_instance(0, base::Vec2{0, 0}).has_value());
  const std::string before = text_of(window->context().session.document());
  ASSERT_TRUE(window->areas().component_drag.create_scene_instance(1, std::nullopt).has_value());
  EXPECT_NE(text_of(window->context().session.document()), before);
}

// Dragging one of several selected layer rows carries every selected layer
// in the order the list shows them, as one undo step; an unselected row
// carries itself alone.
TEST(PanelHostLayerDrag, ASelectedRowCarriesTheWholeSelectionInItsOrder) {
  // The root's children back to front: the frame "F", then "A", "B", "C";
  // the list shows C, B, A, F.
  SceneFixture page;
  std::vector<domain::NodeId> made;
  for (const char* name : {"F", "A", "B", "C"}) {
    domain::Node node =
        scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 30.0F * made.size(), 0);
    node.name = name;
    made.push_back(page.add(std::move(node)));
  }
  const auto [f, a, b, c] = std::array{made[0], made[1], made[2], made[3]};
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene_id = document.add_scene(page.scene);
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::size(*window, 1200, 800);
  window->areas().panel_controller.sync();
  const std::uint64_t scene = *window->context().session.open_scene_index();
  const auto children = [&](const domain::NodeId& parent) {
    return window->context().session.document().scene(scene_id)->node(parent)->children;
  };
  const domain::NodeId root = window->context().session.document().scene(scene_id)->root();
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene, a, 0}}, I{I::SelectLayer{scene, c, 0xFF}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  const auto drag = [&](I::MoveLayer move) {
    const std::size_t steps = window->context().session.history().undo_entries().size();
    window->areas().panel_controller.apply_intents({I{I::BeginGesture{}}, I{std::move(move)}, I{I::CommitGesture{}}});
    EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  };

  struct Case {
    const char* what;
    I::MoveLayer move;
    std::vector<domain::NodeId> root_after, f_after;
  };
  const std::vector<Case> cases{
      // Into F: both go on top of its children, C still above A.
      {"A dragged into F", I::MoveLayer{0, {}, true, f, scene, a}, {f, b}, {a, c}},
      // Above F: right above it, C above A, B still on top.
      {"C dragged above F", I::MoveLayer{1, f, false, {}, scene, c}, {f, a, c, b}, {}},
      // To the bottom of the list's end: the top level's front, in order.
      {"A dragged past the last row", I::MoveLayer{0, {}, false, {}, scene, a}, {f, b, a, c}, {}},
      // An unselected row moves alone.
      {"B dragged above F", I::MoveLayer{1, f, false, {}, scene, b}, {f, b, a, c}, {}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    drag(one.move);
    EXPECT_EQ(children(root), one.root_after);
    EXPECT_EQ(children(f), one.f_after);
    EXPECT_EQ(window->context().session.selection().size(), 2u);
    window->areas().history_steps.undo();
    EXPECT_EQ(children(root), (std::vector{f, a, b, c}));
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// ------------------------------------------------------- style and shape rows

domain::Style colour_style(std::string name, domain::Rgba colour) {
  return domain::Style{domain::StyleId::fresh(), std::move(name),
                       domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(colour)}}};
}

// "Page" with the frame "A" and an ellipse path "E"; the styles "Brand"
// (colour), "Soft" (effect) and "Ink" (colour).
class StyleAndShapeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneFixture page;
    domain::Node frame = scene_draw::testing::frame(40, 40, {1, 0, 0, 1});
    frame.name = "A";
    a = page.add(std::move(frame));
    domain::Path path;
    path.shape = domain::Shape{domain::Shape::Ellipse{}};
    path.shape_size = base::Vec2{50, 50};
    path.subpaths = path.shape->subpaths({50, 50});
    path.fill = domain::Paint::one({0, 0, 1, 1});
    domain::Node ellipse = scene_draw::new_node_owned_name("E", domain::NodeData{std::move(path)});
    e = page.add(scene_draw::testing::at(std::move(ellipse), 100, 0));
    page.scene.set_name("Page");
    domain::Document document = domain::Document::untitled();
    document.add_scene(page.scene);
    EXPECT_TRUE(document.insert_style(colour_style("Brand", {0.1F, 0.2F, 0.3F, 1})).has_value());
    EXPECT_TRUE(document
                    .insert_style(domain::Style{domain::StyleId::fresh(), "Soft",
                                                domain::StyleValue{domain::StyleValue::Effect{}}})
                    .has_value());
    EXPECT_TRUE(document.insert_style(colour_style("Ink", {0, 0, 0, 1})).has_value());
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::size(*window, 1200, 2400);
    window->areas().panel_controller.sync();
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(*window->context().session.open_scene())->node(id);
  }
  void select(const domain::NodeId& id) {
    window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), id, 0}}});
    window->areas().panel_controller.sync();
  }
  domain::StyleId id_of(const std::string& name) const {
    for (const auto& [id, style] : window->context().session.document().styles()) {
      if (style.name == name) return id;
    }
    return {};
  }
  // The middle of an inspector control, in window points.
  std::optional<std::pair<float, float>> inspector_point(std::string_view role) const {
    const ui::Rect origin = window->bands().inspector_rect();
    const std::optional<ui::Rect> box = window->bands().inspector().bounds(ui::role_id(role));
    if (!box) return std::nullopt;
    return std::pair{origin.x + box->x + box->width / 2, origin.y + box->y + box->height / 2};
  }
  void click(std::pair<float, float> at) {
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::press(at.first, at.second));
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::release(at.first, at.second));
    window->areas().panel_controller.sync();
  }
  // The status text the style library posted last.
  std::optional<std::string> last_style_status() {
    std::optional<std::string> status;
    for (const protocol::Event& event : window->context().outbox.take()) {
      if (const auto* refused = std::get_if<protocol::Event::StyleRefused>(&event.value)) status = refused->text;
    }
    return status;
  }

  void expect_one_step(const std::function<void()>& edit) {
    const std::string before = text_of(window->context().session.document());
    const std::size_t steps = window->context().session.history().undo_entries().size();
    edit();
    const std::string after = text_of(window->context().session.document());
    EXPECT_NE(after, before);
    ASSERT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
    window->areas().history_steps.undo();
    EXPECT_EQ(text_of(window->context().session.document()), before);
    window->areas().history_steps.redo();
    EXPECT_EQ(text_of(window->context().session.document()), after);
  }

  domain::NodeId a, e;
  std::unique_ptr<EditorWindow> window;
};

TEST_F(StyleAndShapeRows, AColourStyleChosenFromItsRowLinksTheFrameInOneStep) {
  select(a);
  const auto apply = inspector_point("inspector/styles/color/apply");
  ASSERT_TRUE(apply.has_value());
  click(*apply);
  ASSERT_TRUE(window->bands().floating_open());
  // The menu lists the colour styles only, in the table's order; the
  // chosen one is named by its place in the whole table.
  std::vector<std::string> colours;
  for (const auto& [id, style] : window->context().session.document().styles()) {
    if (style.value.value_kind() == domain::StyleKind::Color) colours.push_back(style.name);
  }
  const std::size_t ink = static_cast<std::size_t>(std::ranges::find(colours, "Ink") - colours.begin());
  const ui::Rect menu = *window->bands().floating_rect();
  const auto item = window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", ink)));
  ASSERT_TRUE(item.has_value());
  expect_one_step([&] { click({menu.x + item->x + item->width / 2, menu.y + item->y + item->height / 2}); });
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), id_of("Ink"));
  EXPECT_EQ(last_style_status(), "");

  // Detach clears the reference in one step; the row shows it applied.
  ASSERT_TRUE(inspector_point("inspector/styles/color/detach").has_value());
  expect_one_step([&] { click(*inspector_point("inspector/styles/color/detach")); });
  EXPECT_FALSE(node(a).styles.get(domain::StyleKind::Color).has_value());
}

TEST_F(StyleAndShapeRows, AnEffectStyleChosenFromItsRowLinksTheFrameInOneStep) {
  select(a);
  // The frame's effects show, and with them the effect style row.
  ASSERT_TRUE(inspector_point("inspector/styles/effect/apply").has_value());
  click(*inspector_point("inspector/styles/effect/apply"));
  ASSERT_TRUE(window->bands().floating_open());
  const ui::Rect menu = *window->bands().floating_rect();
  const auto item = window->bands().floating().bounds(ui::role_id("menu/item/0"));
  ASSERT_TRUE(item.has_value());
  expect_one_step([&] { click({menu.x + item->x + item->width / 2, menu.y + item->y + item->height / 2}); });
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Effect), id_of("Soft"));
}

TEST_F(StyleAndShapeRows, StyleRowsRefuseWhatDoesNotFitAndChangeNothing) {
  select(a);
  const std::uint64_t revision = window->context().session.revision();
  (void)window->context().outbox.take();
  // Past the end of the table, then the text colour kind, which a frame
  // does not carry.
  window->areas().panel_controller.apply_intents({I{I::ApplyStyle{3}}});
  EXPECT_EQ(last_style_status(), "style row is outside the current library");
  window->areas().panel_controller.apply_intents({I{I::DetachStyle{4}}});
  EXPECT_EQ(last_style_status(), "this style kind does not fit every selected node");
  // "From selection" with two nodes selected.
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), e, 0xFF}}});
  window->areas().panel_controller.apply_intents({I{I::CreateStyle{"Two", 0}}});
  EXPECT_EQ(last_style_status(), "select one compatible node with a uniform current value");
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(window->context().session.document().styles().size(), 3u);
}

TEST_F(StyleAndShapeRows, TheTypedNameMakesAStyleFromTheSelectionInOneStep) {
  select(a);
  window->areas().panel_controller.apply_intents({I{I::SetStyleName{"Signal", 0}}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().style_name(), "Signal");
  const auto create = inspector_point("inspector/styles/color/create");
  ASSERT_TRUE(create.has_value());
  expect_one_step([&] { click(*create); });
  const domain::StyleId made = id_of("Signal");
  const domain::Style* style = window->context().session.document().style(made);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->value, (domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({1, 0, 0, 1})}}));
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), made);
}

// A name the table holds already is not given to a second style: each
// press of "From selection" with "Signal" typed makes the next free name.
TEST_F(StyleAndShapeRows, FromSelectionWithATakenNameMakesTheNextFreeName) {
  select(a);
  window->areas().panel_controller.apply_intents({I{I::SetStyleName{"Signal", 0}}});
  window->areas().panel_controller.sync();
  const auto create = inspector_point("inspector/styles/color/create");
  ASSERT_TRUE(create.has_value());
  const std::size_t before = window->context().session.document().styles().size();
  for (int i = 0; i < 3; ++i) expect_one_step([&] { click(*create); });
  std::vector<std::string> names;
  for (const auto& [id, style] : window->context().session.document().styles()) {
    if (style.name.starts_with("Signal")) names.push_back(style.name);
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Signal", "Signal 2", "Signal 3"}));
  EXPECT_EQ(window->context().session.document().styles().size(), before + 3);
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), id_of("Signal 3")) << "the node takes the style made last";
}

TEST_F(StyleAndShapeRows, AShapeFieldSetsTheEllipsesSweepInOneStep) {
  select(e);
  ASSERT_TRUE(inspector_point("inspector/shape/sweep").has_value());
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetShapeField{180.0F, ui::ShapeField::Sweep}}}); });
  const auto* path = node(e).data.get_if<domain::Path>();
  ASSERT_TRUE(path != nullptr && path->shape.has_value());
  EXPECT_EQ(std::get<domain::Shape::Ellipse>(path->shape->kind).sweep, 180.0F);

  // Refused without a change: a field the shape lacks, a value that is not
  // finite, two selected nodes, a frame.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{5.0F, ui::ShapeField::Count}}});
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{std::numeric_limits<float>::infinity(), ui::ShapeField::Start}}});
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), a, 0xFF}}});
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{90.0F, ui::ShapeField::Sweep}}});
  select(a);
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{90.0F, ui::ShapeField::Sweep}}});
  EXPECT_EQ(window->context().session.revision(), revision);
}

// One 2D scene holding one frame, selected, on `PanelController` alone.
class BandIntentOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_draw::testing::SceneFixture fixture;
    frame = fixture.add(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    desk_fixture = std::make_unique<PanelControllerFixture>(std::move(document));
    desk_fixture->desk.sync();
    desk_fixture->fixture.session.put_selection({frame});
    ASSERT_EQ(desk_fixture->fixture.session.selection().size(), 1u);
  }

  domain::NodeId frame;
  std::unique_ptr<PanelControllerFixture> desk_fixture;
};

TEST_F(BandIntentOutcomes, WhatNoHandlerNorCommandCarriesOutIsCountedAndTheListGoesOn) {
  struct Case {
    const char* name;
    I intent;
    bool counted;
  };
  const std::vector<Case> cases = {
      {"the image button asks for its panel", I::SetTool{1}, true},
      {"a tool button", I::SetTool{0}, false},
      {"an inert menu row", I::Unavailable{}, true},
      {"an action no context allows", I::ContextActionDisabled{}, false},
      {"a device field with no setting of its own", I::EditPrototypeDevice{0, "", 0}, true},
      {"a device finish", I::EditPrototypeDevice{1, "silver", 0}, false},
      {"an effect row's switch is its command", I::EditEffect{1, 0.0F, 0}, false},
      {"a fill row's eye is its command", I::EditPaintList{0, ui::PaintListAction::SetEnabled, false, 0.0F, 0, 0},
       false},
      {"an interaction's trigger is its command", I::EditInteraction{0, 1, 0, 0}, false},
      {"an interaction's direction out of range is dropped", I::EditInteraction{6, 9, 0, 0}, false},
      {"a welcome intent with the welcome screen gone", I::OfferGrant{}, true},
      {"a menu closed", I::CloseMenu{}, false},
      {"a band gesture", I::BeginGesture{}, false},
      {"its end", I::AbortGesture{}, false},
  };
  std::uint8_t tab = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelController& desk = desk_fixture->desk;
    const std::uint64_t before = desk.intents_left();
    // Each case is followed by a tab switch: the list goes on after it.
    tab = tab == 1 ? 2 : 1;
    desk.apply_intents({c.intent, I{I::SwitchLeftPanelTab{tab}}});
    EXPECT_EQ(desk.intents_left() - before, c.counted ? 1u : 0u);
    EXPECT_EQ(desk_fixture->bands.left_panel_tab(), tab);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
