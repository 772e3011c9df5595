// The panels of the real `Florn` under Xvfb on lavapipe, driven with the
// mouse and keys only: a folder package in the approved root opened from
// the welcome screen's recent list, then the project menu's "Settings…"
// opening the settings screen (Escape closes it), a layer row's eye hiding
// its node, Save in the breadcrumb's project menu, Ctrl+Z and Ctrl+S giving
// back the earlier file byte for byte, a component tile dragged onto the
// canvas adding an instance (the tile half opaque under the pointer while
// it is dragged), Hide from an unselected layer row's context
// menu hiding that layer, the top bar's Prototype switch showing the
// inspector's prototype section, whose Overflow menu opens on its first
// choice, Shift+Tab from the top bar reaching the omnibar's context row,
// whose focused chip Enter drops, and a client hiding a layer row under the
// stamp a status read gave it after an edit, which the row's eye shows, and
// two selected layer rows dragged by one of them into a frame's row going in
// together, a row closed by its disclosure staying closed after a drawing
// adds a row above it, and a layer's name being edited in its row taking
// the caret where a click puts it and a double click choosing one word,
// and a component's tile in the Components tab showing its live picture, and
// the tab listing the component of a library file attached to the project.
// Every position comes from the
// panels' own layout of the same document, and every result is read from
// the saved package (or, for the context row, from the screen).

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/text_field.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
const std::string kPackage = "Panels.florn";
const std::string kSaved = "document saved locator=1/Panels.florn";

// "Page" holding the frames "Hero" and "Footer"; "Badge", a component.
domain::Document prepared_document() {
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (const char* name : {"Hero", "Footer"}) {
    domain::Node node =
        renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(200, 120)});
    EXPECT_TRUE(page.insert(page.root(), std::move(node), kEnd).has_value());
  }
  document.add_scene(std::move(page));
  domain::Scene badge = domain::Scene::new_with_root("Badge", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  EXPECT_TRUE(badge
                  .insert(badge.root(),
                          renderer::scene_draw::new_node_owned_name("Pill", domain::NodeData{domain::Frame::with_size(80, 24)}),
                          kEnd)
                  .has_value());
  document.add_scene(std::move(badge));
  return document;
}


class PanelsEndToEnd : public LiveEditor {
 protected:
  // The panels as the editor lays them out for `document` in a window of
  // `size` points, its first scene open and nothing selected.
  struct Layout {
    explicit Layout(const domain::Document& document, std::pair<std::uint32_t, std::uint32_t> size, const std::string& title) {
      source.document = &document;
      source.open_scene = document.scenes().front().id();
      source.project_name = title;
      source.tool = "select";
      source.width = static_cast<float>(size.first);
      source.height = static_cast<float>(size.second);
      bands.sync(source);
    }
    // The panels laid out again with the left panel's tab `tab` shown.
    void show_tab(std::uint8_t tab) {
      (void)bands.take_host_intent(ui::Intent::SwitchLeftPanelTab{tab});
      bands.sync(source);
    }
    // The index of the left panel's row named `name` (the last one).
    [[nodiscard]] std::optional<std::size_t> row_named(std::string_view name) const {
      const auto* model = bands.left_panel_model();
      EXPECT_NE(model, nullptr);
      std::optional<std::size_t> found;
      for (std::size_t i = 0; model != nullptr && i < model->rows.size(); ++i) {
        if (model->rows[i].name == name) found = i;
      }
      return found;
    }
    // A point on the row named `name`, in window points, clear of its
    // disclosure and its eye and lock buttons.
    [[nodiscard]] std::optional<std::pair<float, float>> row_point(std::string_view name) const {
      const std::optional<std::size_t> index = row_named(name);
      if (!index) return std::nullopt;
      const auto row = bands.left_panel().bounds(fmt::format("left-panel/row/{}", *index));
      if (!row) return std::nullopt;
      return std::pair{bands.left_panel_rect().x + row->x + 60.0F, renderer::window::Bands::kTopBarHeight + mid_y(*row)};
    }
    renderer::window::BandsSource source;
    renderer::window::Bands bands;
  };

  // The package's document file as it is on disk now.
  [[nodiscard]] std::string document_file() const { return slurp(root() / kPackage / "document.json"); }

  [[nodiscard]] domain::Document saved() const {
    auto opened = store()->open(at(kPackage));
    EXPECT_TRUE(opened) << opened.error().message();
    return opened ? opened->document : domain::Document::untitled();
  }

  // The title the top bar shows for the package.
  [[nodiscard]] std::string title() const {
    return renderer::window::bands::band_title(store()->roots().front().display_name, kPackage);
  }
};

const domain::Node* named(const domain::Scene& scene, std::string_view name) {
  for (const auto& entry : scene.nodes()) {
    if (entry.node->name == name) return &*entry.node;
  }
  return nullptr;
}

TEST_F(PanelsEndToEnd, SettingsFromTheProjectMenuOpensTheSettingsScreenAndItCloses) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  auto [editor, window] = open_from_recents("settings", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const auto crumb = layout.bands.top_bar().bounds(ui::role_id("top-bar/breadcrumb"));
  ASSERT_TRUE(crumb.has_value());

  // The breadcrumb opens the menu; its "Settings…" row sits below the one
  // recent project.
  layout.bands.open_project_menu(ui::top_bar::ProjectMenuModel{{"Panels"}, true, false});
  const ui::Rect menu = *layout.bands.project_menu_rect();
  const auto settings_row = layout.bands.project_menu().surface.bounds_of(ui::role_id("project-menu/item/6"));
  ASSERT_TRUE(settings_row.has_value());
  const ui::Rect settings_on_screen{menu.x + settings_row->x, menu.y + settings_row->y, settings_row->width,
                                    settings_row->height};
  ASSERT_TRUE(click_changes(window, crumb->x + 12, mid_y(*crumb), settings_on_screen)) << "no project menu";
  settle(window, settings_on_screen);
  click(window, mid_x(settings_on_screen), mid_y(settings_on_screen));
  ASSERT_TRUE(editor->wait_for_log("settings screen opened")) << editor->output();
  keys(window, {"Escape"});
  EXPECT_TRUE(editor->wait_for_log("settings screen closed")) << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(PanelsEndToEnd, EyeSaveUndoAndAComponentDroppedOntoTheCanvas) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  const std::string original = document_file();
  ASSERT_FALSE(original.empty());
  auto [editor, window] = open_from_recents("eye", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const std::optional<std::size_t> hero = layout.row_named("Hero");
  ASSERT_TRUE(hero.has_value());
  const auto eye = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}/eye", *hero));
  ASSERT_TRUE(eye.has_value());
  const float top = renderer::window::Bands::kTopBarHeight;

  // The eye hides "Hero".
  const auto save_from_menu = [&](std::size_t saves) {
    const auto crumb = layout.bands.top_bar().bounds(ui::role_id("top-bar/breadcrumb"));
    layout.bands.open_project_menu(ui::top_bar::ProjectMenuModel{{"Panels"}, true, false});
    const ui::Rect menu = *layout.bands.project_menu_rect();
    const auto save = layout.bands.project_menu().surface.bounds_of(ui::role_id("project-menu/item/2"));
    layout.bands.close_floating();
    ASSERT_TRUE(crumb && save);
    const ui::Rect save_on_screen{menu.x + save->x, menu.y + save->y, save->width, save->height};
    ASSERT_TRUE(click_changes(window, crumb->x + 12, mid_y(*crumb), save_on_screen)) << "no project menu";
    settle(window, save_on_screen);
    click(window, mid_x(save_on_screen), mid_y(save_on_screen));
    ASSERT_TRUE(editor->wait_for_log_count(kSaved, saves)) << editor->output();
  };
  click(window, mid_x(*eye), top + mid_y(*eye));
  // Saved from the breadcrumb's project menu: the file shows it hidden.
  std::size_t saves = 0;
  save_from_menu(++saves);
  if (HasFatalFailure()) return;
  {
    const domain::Document now = saved();
    const domain::Node* node = named(now.scenes().front(), "Hero");
    ASSERT_NE(node, nullptr);
    const bool hidden = !node->visible;
    ASSERT_TRUE(hidden) << editor->output();
  }

  // Ctrl+Z, Ctrl+S: the earlier file, byte for byte.
  keys(window, {"ctrl+z"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keys(window, {"ctrl+s"});
  ASSERT_TRUE(editor->wait_for_log_count(kSaved, ++saves)) << editor->output();
  EXPECT_EQ(document_file(), original);

  // A component tile dragged onto the canvas adds an instance of "Badge".
  const auto tab = layout.bands.left_panel().bounds("left-panel/tabs/tab/1");
  ASSERT_TRUE(tab.has_value());
  click(window, mid_x(*tab), top + mid_y(*tab));
  layout.show_tab(1);
  const auto [w, h] = window_size(window);
  const auto tile = layout.bands.left_panel().bounds("left-panel/components/tile/1");
  ASSERT_TRUE(tile.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Mid-drag the tile follows the pointer, half opaque: its corner lies at
  // the pointer less where the tile was grabbed, and each of its pixels
  // lies between the tile's own and the canvas's under it.
  const std::pair<float, float> from{mid_x(*tile), top + mid_y(*tile)};
  const std::pair<float, float> to{static_cast<float>(w) / 2, static_cast<float>(h) / 2};
  const ui::Rect on_panel{tile->x, top + tile->y, tile->width, tile->height};
  const ui::Rect ghost{to.first - (from.first - on_panel.x), to.second - (from.second - on_panel.y), 116.0F, 72.0F};
  const ui::Rect beside{ghost.x + ghost.width + 24.0F, ghost.y, ghost.width, ghost.height};
  settle(window, on_panel);
  const auto tile_pixels = look(window, on_panel);
  const auto canvas_pixels = look(window, ghost);
  const auto beside_pixels = look(window, beside);
  ASSERT_EQ(tile_pixels.size(), canvas_pixels.size());
  std::size_t ink = 0;
  std::size_t blended = 0;
  bool shown = false;
  std::vector<std::array<std::uint8_t, 3>> mid_drag;
  drag(window, from, to, 12, [&] {
    // The first picture that differs may show the ghost on its way: the
    // moves come faster than frames. The one it holds still at is the one
    // under the pointer.
    shown = changes(window, ghost, canvas_pixels);
    settle(window, ghost);
    mid_drag = look(window, ghost);
    EXPECT_EQ(look(window, beside), beside_pixels) << "the canvas beside the ghost changed";
  });
  ASSERT_TRUE(shown) << "nothing under the pointer mid-drag" << editor->output();
  ASSERT_EQ(mid_drag.size(), canvas_pixels.size());
  for (std::size_t i = 0; i < mid_drag.size(); ++i) {
    bool far = false;
    bool between = true;
    for (std::size_t c = 0; c < 3; ++c) {
      const int t = tile_pixels[i][c];
      const int b = canvas_pixels[i][c];
      const int g = mid_drag[i][c];
      far = far || std::abs(t - b) >= 96;
      // Half the way, give or take the blend's curve and the edges' ink.
      between = between && std::abs(2 * g - t - b) <= std::abs(t - b) * 3 / 5 + 16;
    }
    if (!far) continue;
    ++ink;
    if (between) ++blended;
  }
  ASSERT_GE(ink, 20u) << "the tile shows too little ink to compare";
  EXPECT_GE(blended * 5, ink * 4) << blended << " of " << ink << " pixels of the tile's ink show half opaque";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keys(window, {"ctrl+s"});
  ASSERT_TRUE(editor->wait_for_log_count(kSaved, ++saves)) << editor->output();
  const domain::Document placed = saved();
  const domain::Scene& page = placed.scenes().front();
  std::size_t instances = 0;
  for (const auto& entry : page.nodes()) {
    const auto* instance = entry.node->data.get_if<domain::SceneInstance>();
    if (instance != nullptr && instance->scene == placed.scenes()[1].id()) ++instances;
  }
  EXPECT_EQ(instances, 1u) << editor->output();
  editor->kill(SIGTERM);
}


TEST_F(PanelsEndToEnd, TheComponentsTabsTileShowsItsComponentLive) {
  // "Page", a white frame; "Swatch", a component holding one red frame.
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  ASSERT_TRUE(page.insert(page.root(),
                          renderer::scene_draw::new_node_owned_name("Hero", domain::NodeData{domain::Frame::with_size(200, 120)}),
                          kEnd));
  document.add_scene(std::move(page));
  domain::Scene swatch = domain::Scene::new_with_root("Swatch", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame red = domain::Frame::with_size(80, 24);
  red.fill = {domain::Paint{domain::Paint::Solid{domain::Rgba{0.86F, 0.16F, 0.16F, 1.0F}}}};
  ASSERT_TRUE(swatch.insert(swatch.root(), renderer::scene_draw::new_node_owned_name("Red", domain::NodeData{red}), kEnd));
  document.add_scene(std::move(swatch));
  ASSERT_TRUE(store()->save(at(kPackage), document, nullptr));
  auto [editor, window] = open_from_recents("tile", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document opened = saved();
  Layout layout(opened, window_size(window), title());
  const float top = renderer::window::Bands::kTopBarHeight;
  const float left = layout.bands.left_panel_rect().x;
  const auto tab = layout.bands.left_panel().bounds("left-panel/tabs/tab/1");
  ASSERT_TRUE(tab.has_value());
  layout.show_tab(1);
  const auto image = layout.bands.left_panel().bounds("left-panel/components/tile/1/preview/image");
  ASSERT_TRUE(image.has_value()) << "the tile has no preview image";
  // The red frame fitted into the image's box fills its middle.
  const ui::Rect middle{left + image->x + 20.0F, top + image->y + 12.0F, image->width - 40.0F, image->height - 24.0F};
  const auto before = look(window, middle);
  click(window, left + mid_x(*tab), top + mid_y(*tab));
  ASSERT_TRUE(changes(window, middle, before)) << "the Components tab did not open" << editor->output();
  // The live picture comes up once the component's preview is drawn, which
  // on a busy machine is a few frames after the tab: waited for as a person
  // waits for a picture (the red is the tile's alone).
  const std::size_t area = static_cast<std::size_t>(middle.width) * static_cast<std::size_t>(middle.height);
  EXPECT_TRUE(shows_colour(window, {219, 41, 41}, area * 9 / 10, 24)) << "the preview never came up";
  settle(window, middle);
  const auto pixels = look(window, middle);
  ASSERT_FALSE(pixels.empty());
  const auto is_red = [](const std::array<std::uint8_t, 3>& p) {
    return std::abs(p[0] - 219) <= 24 && std::abs(p[1] - 41) <= 24 && std::abs(p[2] - 41) <= 24;
  };
  const auto reds = static_cast<std::size_t>(std::ranges::count_if(pixels, is_red));
  EXPECT_GE(reds * 10, pixels.size() * 9) << reds << " of " << pixels.size() << " pixels red; the first is "
                                          << int{pixels[0][0]} << "," << int{pixels[0][1]} << "," << int{pixels[0][2]};
  editor->kill(SIGTERM);
}

TEST_F(PanelsEndToEnd, TheComponentsTabListsTheComponentsOfAnAttachedLibraryFile) {
  // "Kit.florn", a library package beside the project, holding the
  // component "Chip"; the project "Page" with the library file attached.
  domain::Document kit = domain::Document::untitled();
  domain::Scene chip = domain::Scene::new_with_root("Chip", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  ASSERT_TRUE(chip.insert(chip.root(),
                          renderer::scene_draw::new_node_owned_name("Face", domain::NodeData{domain::Frame::with_size(40, 40)}),
                          kEnd));
  kit.add_scene(std::move(chip));
  ASSERT_TRUE(store()->save(at("Kit.florn"), kit, nullptr));
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  ASSERT_TRUE(page.insert(page.root(),
                          renderer::scene_draw::new_node_owned_name("Hero", domain::NodeData{domain::Frame::with_size(200, 120)}),
                          kEnd));
  document.add_scene(std::move(page));
  const std::string kit_path = (store()->roots().front().display_path / "Kit.florn").string();
  ASSERT_TRUE(document.attach_library(0, domain::LibraryRef{"Kit", {domain::LibrarySource::File{kit_path}}}));
  ASSERT_TRUE(store()->save(at(kPackage), document, nullptr));
  auto [editor, window] = open_from_recents("library", kPackage);
  ASSERT_NE(window, 0u) << editor->output();

  // The panels laid out with the library read: "Page" is the document's
  // tile 0, "Chip" the library's tile 1 under the group label "Kit".
  const domain::Document opened = saved();
  Layout layout(opened, window_size(window), title());
  auto read_kit = store()->open(at("Kit.florn"));
  ASSERT_TRUE(read_kit) << read_kit.error().message();
  layout.source.libraries = {renderer::window::AttachedLibrary{
      "Kit", std::make_shared<const domain::Document>(std::move(read_kit->document))}};
  const float top = renderer::window::Bands::kTopBarHeight;
  const float left = layout.bands.left_panel_rect().x;
  const auto tab = layout.bands.left_panel().bounds("left-panel/tabs/tab/1");
  ASSERT_TRUE(tab.has_value());
  layout.show_tab(1);
  ASSERT_TRUE(layout.bands.left_panel().bounds("left-panel/components/library/0").has_value());
  ASSERT_FALSE(layout.bands.left_panel().bounds("left-panel/components/empty").has_value());
  const auto name = layout.bands.left_panel().bounds("left-panel/components/tile/1/name");
  ASSERT_TRUE(name.has_value()) << "the library's component has no tile";
  const ui::Rect box{left + name->x, top + name->y, name->width, name->height};
  const auto before = look(window, box);
  click(window, left + mid_x(*tab), top + mid_y(*tab));
  ASSERT_TRUE(changes(window, box, before)) << "the Components tab did not open" << editor->output();
  settle(window, box);
  // The tile's name is written where the library's tile stands: without the
  // library the tab shows "Nothing attached yet" above this place and
  // nothing here.
  const auto pixels = look(window, box);
  ASSERT_FALSE(pixels.empty());
  const auto inked = static_cast<std::size_t>(std::ranges::count_if(pixels, [](const std::array<std::uint8_t, 3>& p) {
    return p[0] < 110 && p[1] < 110 && p[2] < 110;
  }));
  EXPECT_GE(inked, 12U) << "no name on the library's tile: " << inked << " of " << pixels.size() << " pixels dark";
  editor->kill(SIGTERM);
}

TEST_F(PanelsEndToEnd, HideFromAnUnselectedLayerRowsContextMenuHidesThatLayer) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  auto [editor, window] = open_from_recents("row-menu", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const std::optional<std::size_t> footer = layout.row_named("Footer");
  ASSERT_TRUE(footer.has_value());
  const auto row = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}", *footer));
  ASSERT_TRUE(row.has_value());
  const float top = renderer::window::Bands::kTopBarHeight;
  const float x = layout.bands.left_panel_rect().x + row->x + 60.0F;
  const float y = top + mid_y(*row);

  // A secondary press on the row selects its layer and opens the menu for
  // it, placed for that pointer in the whole window: Copy, the editing and
  // arranging rows, Lock and Hide; no Paste, Group or Ungroup.
  namespace menu = renderer::widgets::context_menu;
  menu::Enabled enabled{};
  enabled.fill(true);
  enabled[1] = enabled[4] = enabled[5] = false;
  const auto [width, height] = window_size(window);
  const menu::ContextMenu opened =
      menu::ContextMenu::open(enabled, {x, y}, {static_cast<float>(width), static_cast<float>(height)});
  const auto& placed = opened.surface;
  renderer::window::Bands bands;
  bands.open_floating_at(menu::menu_rows(enabled, {}),
                         ui::Rect{placed.origin.x, placed.origin.y, placed.size.x, placed.size.y});
  const auto hide = bands.floating().bounds(ui::role_id(fmt::format("menu/item/{}", static_cast<int>(menu::Action::Hide))));
  ASSERT_TRUE(hide.has_value());

  // The menu opens on the secondary click; its Hide row is clicked once it
  // shows.
  const ui::Rect hide_on_screen{placed.origin.x + hide->x, placed.origin.y + hide->y, hide->width, hide->height};
  settle(window, {x - 16.0F, y - 8.0F, 32.0F, 16.0F});
  const auto without_menu = look(window, hide_on_screen);
  click(window, x, y, 3);
  ASSERT_TRUE(changes(window, hide_on_screen, without_menu)) << "no context menu" << editor->output();
  settle(window, hide_on_screen);
  click(window, mid_x(hide_on_screen), mid_y(hide_on_screen));
  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  const domain::Document now = saved();
  const domain::Node* node = named(now.scenes().front(), "Footer");
  ASSERT_NE(node, nullptr);
  const bool hidden = !node->visible;
  // Only the row's own layer.
  EXPECT_TRUE(named(now.scenes().front(), "Hero")->visible);
  EXPECT_TRUE(hidden) << editor->output();
  editor->kill(SIGTERM);
}

// A client's edit that leaves the layer rows as they are (an opacity)
// gives the list a new stamp without listing its rows again. The client
// then reads the rows and their stamp from a status read and hides Hero's
// row quoting them: the command is taken, the person sees the row's eye
// show it hidden, and the file the person saves holds both edits.
TEST_F(PanelsEndToEnd, AClientHidesALayerRowUnderTheStampAStatusReadGaveAfterAnEdit) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  auto [editor, window] = open_from_recents("row-stamp", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  ASSERT_TRUE(wait_for_token()) << editor->output();
  Control control(port(), token());
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const domain::Node* hero = named(document.scenes().front(), "Hero");
  ASSERT_NE(hero, nullptr);
  const std::optional<std::size_t> index = layout.row_named("Hero");
  ASSERT_TRUE(index.has_value());
  const auto eye = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}/eye", *index));
  ASSERT_TRUE(eye.has_value());
  const ui::Rect eye_box{eye->x, renderer::window::Bands::kTopBarHeight + eye->y, eye->width, eye->height};
  settle(window, eye_box);
  const auto shown = look(window, eye_box);

  const protocol::Reply edited =
      control.ask_until_served(protocol::Request{protocol::Edit{protocol::Edit::Opacity{hero->id, 0.5F}}});
  ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(edited.value)) << refusal_of(edited);
  const protocol::Reply status =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}}, false);
  const auto* state = std::get_if<protocol::Reply::State>(&status.value);
  ASSERT_NE(state, nullptr) << refusal_of(status);
  std::optional<protocol::Event::Layers> layers;
  for (const protocol::Event& event : state->events) {
    if (const auto* list = std::get_if<protocol::Event::Layers>(&event.value)) layers = *list;
  }
  ASSERT_TRUE(layers.has_value());
  const auto row = std::ranges::find(*layers->rows, std::string("Hero"), &protocol::Layer::name);
  ASSERT_NE(row, layers->rows->end());
  const auto at = static_cast<std::uint64_t>(row - layers->rows->begin());
  const protocol::Reply hidden = control.ask_until_served(
      protocol::Request{protocol::Command{protocol::Command::LayerVisible{layers->view, at, false}}});
  ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(hidden.value)) << refusal_of(hidden);
  EXPECT_TRUE(changes(window, eye_box, shown)) << "the row's eye shows Hero hidden" << editor->output();

  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  const domain::Document now = saved();
  const domain::Node* saved_hero = named(now.scenes().front(), "Hero");
  ASSERT_NE(saved_hero, nullptr);
  EXPECT_FALSE(saved_hero->visible) << editor->output();
  EXPECT_EQ(saved_hero->opacity, 0.5F);
  EXPECT_TRUE(named(now.scenes().front(), "Footer")->visible);
  editor->kill(SIGTERM);
}

// A click on a layer row selects its layer as a client would: a hidden
// layer's row selects nothing. The Libraries tab offers the built-in
// icons; its Attach attaches them to the saved document.
TEST_F(PanelsEndToEnd, LayerRowClicksSelectWhatCanBeSelectedAndTheLibrariesTabAttachesIcons) {
  domain::Document prepared = prepared_document();
  domain::Node ghost =
      renderer::scene_draw::new_node_owned_name("Ghost", domain::NodeData{domain::Frame::with_size(60, 60)});
  ghost.visible = false;
  const domain::NodeId ghost_id = ghost.id;
  domain::Scene& page = *prepared.scene_mut(prepared.scenes().front().id());
  ASSERT_TRUE(page.insert(page.root(), std::move(ghost), kEnd).has_value());
  ASSERT_TRUE(store()->save(at(kPackage), prepared, nullptr));
  auto [editor, window] = open_from_recents("rows", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  ASSERT_TRUE(wait_for_token()) << editor->output();
  Control control(port(), token());
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const float top = renderer::window::Bands::kTopBarHeight;
  const auto hero = layout.row_point("Hero");
  const auto hidden = layout.row_point("Ghost");
  ASSERT_TRUE(hero && hidden);
  const domain::NodeId hero_id = named(document.scenes().front(), "Hero")->id;

  // Hero's row selects Hero; the hidden layer's row then selects nothing.
  ASSERT_TRUE(click_selects(control, window, *hero, {hero_id})) << editor->output();
  click(window, hidden->first, hidden->second);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(control.selected().empty()) << "Ghost is hidden: its row selects nothing";
  EXPECT_NE(control.selected(), std::vector{ghost_id});

  // The Libraries tab, and Attach on the built-in icons' row.
  const auto tab = layout.bands.left_panel().bounds("left-panel/tabs/tab/2");
  ASSERT_TRUE(tab.has_value());
  layout.show_tab(2);
  const auto attach = layout.bands.left_panel().bounds("left-panel/libraries/available/0/action");
  ASSERT_TRUE(attach.has_value()) << "the Libraries tab offers the built-in icons";
  const ui::Rect attach_on_screen{layout.bands.left_panel_rect().x + attach->x, top + attach->y, attach->width,
                                  attach->height};
  // The tab shows its libraries; the first one's action is clicked once it
  // has come up.
  ASSERT_TRUE(click_changes(window, mid_x(*tab), top + mid_y(*tab), attach_on_screen)) << editor->output();
  settle(window, attach_on_screen);
  click(window, mid_x(attach_on_screen), mid_y(attach_on_screen));
  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  const domain::Document now = saved();
  const bool attached = std::ranges::any_of(now.libraries(), [](const domain::LibraryRef& library) {
    const auto* built_in = std::get_if<domain::LibrarySource::BuiltIn>(&library.source.kind);
    return built_in != nullptr && built_in->name == "lucide";
  });
  EXPECT_TRUE(attached) << editor->output();
  editor->kill(SIGTERM);
}

// Two selected layer rows dragged by one of them into a frame's row both
// move into that frame, in the order the list showed them, and the list
// shows them one step in; a frame's row closed by its disclosure stays
// closed after `r` and a drag draw a rectangle, which adds a row above it.
TEST_F(PanelsEndToEnd, TwoSelectedRowsDragIntoAFrameTogetherAndAClosedRowStaysClosedAfterADrawing) {
  // "Page": the frames Hero (holding Logo), Footer, Card and Chip; the list
  // shows Chip, Card, Footer, Hero and Logo under it.
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto add = [&](const char* name, domain::NodeId parent, float x, float y, float width, float height) {
    domain::Node node =
        renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(width, height)});
    node.transform.translation = {x, y, 0};
    const domain::NodeId id = node.id;
    EXPECT_TRUE(page.insert(parent, std::move(node), kEnd).has_value());
    return id;
  };
  const domain::NodeId hero = add("Hero", page.root(), 0, 0, 200, 120);
  const domain::NodeId logo = add("Logo", hero, 10, 10, 40, 40);
  const domain::NodeId footer = add("Footer", page.root(), 0, 160, 200, 80);
  const domain::NodeId card = add("Card", page.root(), 240, 0, 80, 60);
  const domain::NodeId chip = add("Chip", page.root(), 240, 100, 60, 30);
  prepared.add_scene(std::move(page));
  ASSERT_TRUE(store()->save(at(kPackage), prepared, nullptr));
  auto [editor, window] = open_from_recents("carry", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  ASSERT_TRUE(wait_for_token()) << editor->output();
  Control control(port(), token());
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const float top = renderer::window::Bands::kTopBarHeight;
  const float panel = layout.bands.left_panel_rect().x;
  const auto chip_row = layout.row_named("Chip");
  const auto hero_row = layout.row_named("Hero");
  ASSERT_TRUE(chip_row && hero_row);
  const auto first = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}", *chip_row));
  const auto icon = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}/icon", *chip_row));
  const auto disclosure = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}/disclosure", *hero_row));
  ASSERT_TRUE(first && icon && disclosure);
  // The list's rows by their place on screen, from the top: the whole
  // row, where a top-level row's icon is, its name's first letters, and a
  // point on it clear of its controls.
  const auto row_top = [&](std::size_t place) { return top + first->y + 28.0F * static_cast<float>(place); };
  const auto top_level_icon = [&](std::size_t place) {
    return ui::Rect{panel + icon->x, row_top(place) + 9.0F, icon->width, icon->height};
  };
  const auto name_area = [&](std::size_t place) {
    return ui::Rect{panel + first->x + 40.0F, row_top(place) + 4.0F, 120.0F, 20.0F};
  };
  const auto on_row = [&](std::size_t place) {
    return std::pair{panel + first->x + 60.0F, row_top(place) + 14.0F};
  };
  // How many pixels of `box` stand apart from its commonest colour.
  const auto ink = [&](const ui::Rect& box) {
    const auto pixels = look(window, box);
    std::map<std::array<std::uint8_t, 3>, std::size_t> counts;
    for (const auto& pixel : pixels) ++counts[pixel];
    if (counts.empty()) return std::size_t{0};
    const auto common = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    return static_cast<std::size_t>(std::ranges::count_if(pixels, [&](const auto& pixel) {
      for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(int{pixel[c]} - int{common[c]}) > 40) return true;
      }
      return false;
    }));
  };

  // Chip, then Card with Ctrl: both selected.
  ASSERT_TRUE(click_still_selects(control, window, on_row(0), {chip})) << editor->output();
  click(window, on_row(1).first, on_row(1).second, {"ctrl"});
  const auto chosen = Clock::now() + kPatience;
  while (control.selected().size() < 2 && Clock::now() < chosen) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(control.selected().size(), 2u) << editor->output();
  ASSERT_GT(ink(top_level_icon(1)), 0u) << "Card's icon shows at the top level";

  // Chip's row dragged onto the middle of Footer's row: Footer holds both,
  // Chip still above Card, and their rows show one step in.
  const auto before_drop = look(window, top_level_icon(1));
  drag(window, on_row(0), on_row(2), 12);
  ASSERT_TRUE(changes(window, top_level_icon(1), before_drop)) << "the rows did not move" << editor->output();
  settle(window, top_level_icon(2));
  EXPECT_EQ(ink(top_level_icon(1)), 0u) << "Chip's row is inside Footer's";
  EXPECT_EQ(ink(top_level_icon(2)), 0u) << "Card's row is inside Footer's";
  EXPECT_GT(ink(top_level_icon(3)), 0u) << "Hero's row stays at the top level";
  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  {
    const domain::Document now = saved();
    const domain::Scene& scene = now.scenes().front();
    EXPECT_EQ(scene.node(scene.root())->children, (std::vector{hero, footer})) << editor->output();
    EXPECT_EQ(scene.node(footer)->children, (std::vector{card, chip})) << "Chip stays in front of Card";
  }

  // Hero's disclosure (Hero is the fourth row now) closes it: Logo's row goes.
  ASSERT_GT(ink(name_area(4)), 0u) << "Logo's row shows under Hero's";
  const auto open_logo = look(window, name_area(4));
  click(window, panel + mid_x(*disclosure), row_top(3) + 14.0F);
  ASSERT_TRUE(changes(window, name_area(4), open_logo)) << editor->output();
  settle(window, name_area(4));
  ASSERT_EQ(ink(name_area(4)), 0u) << "Hero's row closed";

  // Escape hands the keys back, `r` and a drag draw a rectangle on the
  // canvas, whose row comes first: Hero's row is the fifth, still closed.
  const std::string rectangle_tool = "tool changed tool=rectangle";
  const std::size_t picked = editor->log_count(rectangle_tool);
  keys(window, {"Escape", "r"});
  ASSERT_TRUE(editor->wait_for_log_count(rectangle_tool, picked + 1)) << editor->output();
  const float height = static_cast<float>(window_size(window).second);
  const ui::Rect area{renderer::window::Bands::kPanelWidth + 40.0F, height - 280.0F, 90.0F, 80.0F};
  settle(window, area);
  const auto empty = look(window, area);
  const auto closed_list = look(window, name_area(4));
  drag(window, {area.x, area.y}, {area.x + area.width, area.y + area.height}, 6);
  ASSERT_TRUE(changes(window, area, empty)) << "no rectangle shows";
  ASSERT_TRUE(changes(window, name_area(4), closed_list)) << "the list did not take the new row" << editor->output();
  settle(window, name_area(5));
  EXPECT_GT(ink(name_area(4)), 0u) << "Hero's row";
  EXPECT_EQ(ink(name_area(5)), 0u) << "Hero's row opened again after the drawing";
  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  {
    const domain::Document now = saved();
    const domain::Scene& scene = now.scenes().front();
    const std::vector<domain::NodeId>& stack = scene.node(scene.root())->children;
    ASSERT_EQ(stack.size(), 3u) << editor->output();
    EXPECT_EQ(stack[0], hero);
    EXPECT_EQ(stack[1], footer);
    EXPECT_EQ(scene.node(hero)->children, std::vector{logo});
  }
  editor->kill(SIGTERM);
}

// A layer's name being edited in its row takes the caret where it is
// clicked, so a letter typed there goes in at that place, and a double
// click on one of its words selects that word, which typing replaces.
TEST_F(PanelsEndToEnd, AClickInALayerNameBeingEditedPutsTheCaretThereAndADoubleClickSelectsAWord) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  std::vector<domain::NodeId> ids;
  for (const char* name : {"Hero", "Site footer"}) {
    domain::Node node =
        renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(200, 120)});
    ids.push_back(node.id);
    ASSERT_TRUE(page.insert(page.root(), std::move(node), kEnd).has_value());
  }
  prepared.add_scene(std::move(page));
  ASSERT_TRUE(store()->save(at(kPackage), prepared, nullptr));
  auto [editor, window] = open_from_recents("rename", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const float top = renderer::window::Bands::kTopBarHeight;
  const float panel = layout.bands.left_panel_rect().x;
  const auto hero_row = layout.row_named("Hero");
  const auto footer_row = layout.row_named("Site footer");
  ASSERT_TRUE(hero_row && footer_row);
  // A row's name area in window points.
  const auto name_box = [&](std::size_t row) {
    const auto box = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}/name", row));
    EXPECT_TRUE(box.has_value());
    return box ? ui::Rect{panel + box->x, top + box->y, box->width, box->height} : ui::Rect{};
  };
  // The edited text's font: where a byte of the name begins in the field.
  renderer::layout::Shaper measure;
  const domain::TextSpan style = ui::chrome_span("Site footer", "Inter", 12.5F, domain::Rgba{0, 0, 0, 1});
  const auto offset_of = [&](std::size_t index) {
    return ui::TextField::prefix_width("Site footer", style, measure, index);
  };

  // Hero's name: a double click begins its rename with the whole name
  // chosen; a click before its first letter puts the caret there.
  const ui::Rect hero = name_box(*hero_row);
  settle(window, hero);
  const auto resting = look(window, hero);
  double_click(window, hero.x + 12.0F, mid_y(hero));
  ASSERT_TRUE(changes(window, hero, resting)) << "no rename field" << editor->output();
  settle(window, hero);
  const auto chosen = look(window, hero);
  click(window, hero.x + 1.0F, mid_y(hero));
  ASSERT_TRUE(changes(window, hero, chosen)) << "the click left the name as it was" << editor->output();
  type(window, "X");
  keys(window, {"Return"});

  // The footer's name: a double click on "footer" inside the field being
  // edited chooses that word, which the typed one replaces.
  const ui::Rect footer = name_box(*footer_row);
  settle(window, footer);
  const auto before_rename = look(window, footer);
  double_click(window, footer.x + 8.0F, mid_y(footer));
  ASSERT_TRUE(changes(window, footer, before_rename)) << "no rename field" << editor->output();
  settle(window, footer);
  const auto whole = look(window, footer);
  double_click(window, footer.x + 0.5F * (offset_of(5) + offset_of(11)), mid_y(footer));
  ASSERT_TRUE(changes(window, footer, whole)) << "the double click left the name as it was" << editor->output();
  settle(window, footer);
  type(window, "bar");
  keys(window, {"Return"});
  settle(window, footer);

  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  const domain::Document now = saved();
  const domain::Scene& scene = now.scenes().front();
  ASSERT_TRUE(scene.node(ids[0]) && scene.node(ids[1]));
  EXPECT_EQ(scene.node(ids[0])->name, "XHero") << "the letter goes where the click put the caret";
  EXPECT_EQ(scene.node(ids[1])->name, "Site bar") << "the double click chose the one word";
  editor->kill(SIGTERM);
}

TEST_F(PanelsEndToEnd, ThePrototypeSwitchShowsThePrototypeSectionWhoseMenuOpensOnItsFirstChoice) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  auto [editor, window] = open_from_recents("mode", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  const domain::Node* hero_node = named(document.scenes().front(), "Hero");
  ASSERT_NE(hero_node, nullptr);
  const domain::NodeId hero_id = hero_node->id;
  Layout layout(document, window_size(window), title());
  const std::optional<std::size_t> hero = layout.row_named("Hero");
  ASSERT_TRUE(hero.has_value());
  const auto row = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}", *hero));
  const auto prototype = layout.bands.top_bar().bounds(ui::role_id("top-bar/mode-prototype"));
  ASSERT_TRUE(row && prototype);
  const float top = renderer::window::Bands::kTopBarHeight;

  // The inspector as it shows "Hero" in prototype mode: the frame's
  // Overflow choice, which design mode does not show.
  renderer::window::BandsSource source;
  source.document = &document;
  source.open_scene = document.scenes().front().id();
  source.selection = std::span<const domain::NodeId>(&hero_id, 1);
  source.project_name = title();
  source.tool = "select";
  const auto [w, h] = window_size(window);
  source.width = static_cast<float>(w);
  source.height = static_cast<float>(h);
  const ui::NodeId overflow_role = ui::role_id("inspector/prototype/overflow/value");
  layout.bands.sync(source);
  EXPECT_FALSE(layout.bands.inspector().bounds(overflow_role).has_value());
  source.prototype_mode = true;
  layout.bands.sync(source);
  const auto overflow = layout.bands.inspector().bounds(overflow_role);
  ASSERT_TRUE(overflow.has_value());
  const ui::Rect inspector = layout.bands.inspector_rect();

  // The menu opens with "No scrolling", its first choice, focused: one
  // Down and Return choose "Vertical".
  // Hero's row selects it (the inspector shows it), the switch shows the
  // prototype section, and the Overflow field opens its menu.
  ASSERT_TRUE(click_changes(window, layout.bands.left_panel_rect().x + row->x + 60.0F, top + mid_y(*row), inspector))
      << "the inspector does not show Hero" << editor->output();
  const ui::Rect field{inspector.x + overflow->x, inspector.y + overflow->y, overflow->width, overflow->height};
  ASSERT_TRUE(click_changes(window, mid_x(*prototype), mid_y(*prototype), field))
      << "no prototype section" << editor->output();
  settle(window, field);
  const ui::Rect whole{0.0F, 0.0F, source.width, source.height};
  const auto before_menu = look(window, whole);
  click(window, mid_x(field), mid_y(field));
  ASSERT_TRUE(changes(window, whole, before_menu)) << "no overflow menu" << editor->output();
  settle(window, whole);
  keys(window, {"Down"});
  keys(window, {"Return"});
  ASSERT_TRUE(save_with_keys(window, *editor, kPackage)) << editor->output();
  std::optional<domain::ScrollAxis> axis;
  {
    const domain::Document now_saved = saved();
    const domain::Node* now = named(now_saved.scenes().front(), "Hero");
    ASSERT_NE(now, nullptr);
    const auto* frame = now->data.get_if<domain::Frame>();
    ASSERT_NE(frame, nullptr);
    axis = frame->scroll;
  }
  ASSERT_TRUE(axis.has_value()) << editor->output();
  EXPECT_EQ(*axis, domain::ScrollAxis::Vertical);
  editor->kill(SIGTERM);
}

TEST_F(PanelsEndToEnd, ShiftTabFromTheTopBarReachesTheContextRowWhoseEnterDropsTheChip) {
  ASSERT_TRUE(store()->save(at(kPackage), prepared_document(), nullptr));
  auto [editor, window] = open_from_recents("context-row", kPackage);
  ASSERT_NE(window, 0u) << editor->output();
  const domain::Document document = saved();
  Layout layout(document, window_size(window), title());
  const std::optional<std::size_t> hero = layout.row_named("Hero");
  ASSERT_TRUE(hero.has_value());
  const auto row = layout.bands.left_panel().bounds(fmt::format("left-panel/row/{}", *hero));
  ASSERT_TRUE(row.has_value());
  const float top = renderer::window::Bands::kTopBarHeight;
  const auto [w, h] = window_size(window);
  // A place on the top bar that is no control, to take the keyboard from
  // the left panel without choosing anything.
  std::optional<float> empty;
  for (float x = static_cast<float>(w) / 2; x < static_cast<float>(w) && !empty; x += 4.0F) {
    if (!layout.bands.top_bar().control_at(x, 24.0F) && !layout.bands.top_bar().control_at(x - 12.0F, 24.0F) &&
        !layout.bands.top_bar().control_at(x + 12.0F, 24.0F)) {
      empty = x;
    }
  }
  ASSERT_TRUE(empty.has_value());
  // The omnibar and its context row lie at the bottom of the canvas.
  const ui::Rect bottom{280.0F, static_cast<float>(h) - 160.0F, static_cast<float>(w) - 560.0F, 130.0F};

  // "Hero" selected from its row shows as a chip on the context row: the
  // row clicked once, the editor's selection read back.
  Control control(port(), token());
  const std::vector<domain::NodeId> wanted{named(document.scenes().front(), "Hero")->id};
  ASSERT_TRUE(click_selects(control, window, {layout.bands.left_panel_rect().x + row->x + 60.0F, top + mid_y(*row)},
                                   wanted))
      << editor->output();
  settle(window, bottom);
  click(window, *empty, 24.0F);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // Tab onto the top bar's first stop, Shift+Tab back onto the row's last
  // control: the chip's clear button, which Enter uses.
  keys(window, {"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  keys(window, {"shift+Tab"});
  settle(window, bottom);
  const auto before = look(window, bottom);
  ASSERT_FALSE(before.empty());
  keys(window, {"Return"});
  EXPECT_TRUE(changes(window, bottom, before)) << editor->output();
  // The layer stays selected: only the prompt's context lost it.
  EXPECT_EQ(control.selected(), wanted);
  editor->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
