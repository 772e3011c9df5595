// The window's chrome in the real `Florn` under Xvfb on lavapipe, used as a
// person uses it with the mouse and keys: the rectangle button's chevron
// opening the shape list on its own panel without changing the tool, Star
// chosen from it and dragged out on the canvas, the project menu drawn on
// its own panel, the inspector's captions and values side by side, the
// pen's path in progress showing its anchors and the segment to the
// pointer, and the text menu's rows carrying their key legends as this
// platform names the keys; then the welcome form's empty name field showing
// its placeholder, a frame and an image selected together showing what
// they share in the inspector, and a new project after a save leaving no
// outline of the old nodes; a frame and its image chosen in the layer
// panel showing what they share, and the Effects "+" adding an effect and
// drawn as the same plus idle, hovered, pressed and after use; the zoom
// control's plus and minus zooming the canvas about its centre. Every place
// comes from the panels' own layout of the same document.

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "app/testing/omnibar_point.hpp"
#include "app/testing/text_menu_point.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "editor/input/text_menu.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/band/shape_flyout.hpp"
#include "ui/bands/welcome/welcome.hpp"
#include "ui/roles.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using Rgb = std::array<std::uint8_t, 3>;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

bool near(const Rgb& a, const Rgb& b, int tolerance = 2) {
  return std::ranges::all_of(std::array{0, 1, 2}, [&](int c) { return std::abs(int(a[c]) - int(b[c])) <= tolerance; });
}

// The columns of `box` holding a pixel unlike `paper` by more than 40 in a
// channel: where something is drawn on it.
std::vector<bool> inked_columns(const shell::testing::Screenshot& shot, const ui::Rect& box, const Rgb& paper) {
  const auto x0 = static_cast<std::uint32_t>(std::max(box.x, 0.0F));
  const auto y0 = static_cast<std::uint32_t>(std::max(box.y, 0.0F));
  const auto width = static_cast<std::uint32_t>(std::max(box.width, 0.0F));
  const auto height = static_cast<std::uint32_t>(std::max(box.height, 0.0F));
  std::vector<bool> out(width, false);
  for (std::uint32_t dx = 0; dx < width; ++dx) {
    for (std::uint32_t dy = 0; dy < height && !out[dx]; ++dy) {
      const Rgb seen = shot.at(x0 + dx, y0 + dy);
      out[dx] = !near(seen, paper, 40);
    }
  }
  return out;
}

// A 4 × 4 red PNG.
std::vector<std::uint8_t> red_png() {
  application::raster::testing::PngSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.color_type = 2;
  for (int i = 0; i < 16; ++i) spec.samples.insert(spec.samples.end(), {200, 40, 40});
  return application::raster::testing::write_png(spec);
}

class WindowChromeEndToEnd : public LiveEditor {
 protected:
  // The fixture's "Box" package; its document.
  domain::Document prepare(const std::string& name) {
    domain::Document document = save_box_package(name);
    const domain::Scene& scene = document.scenes().front();
    box_ = scene.node(scene.root())->children.front();
    return document;
  }

  // The panels as the window lays them out for `document` with `selection`.
  struct Panels {
    Panels(const domain::Document& document, const std::vector<domain::NodeId>& selection, float width, float height,
           const std::string& title)
        : selected(selection) {
      source.document = &document;
      source.open_scene = document.scenes().front().id();
      source.selection = selected;
      source.project_name = title;
      source.tool = "select";
      source.width = width;
      source.height = height;
      (void)bands.sync(source);
    }
    [[nodiscard]] std::optional<ui::Rect> top_bar(const std::string& role) const {
      return bands.top_bar().bounds(ui::role_id(role));
    }
    [[nodiscard]] std::optional<ui::Rect> inspector(const std::string& role) const {
      const auto box = bands.inspector().bounds(ui::role_id(role));
      if (!box) return std::nullopt;
      const ui::Rect column = bands.inspector_rect();
      return ui::Rect{box->x + column.x, box->y + column.y, box->width, box->height};
    }
    std::vector<domain::NodeId> selected;
    renderer::window::BandsSource source;
    renderer::window::Bands bands;
  };

  domain::NodeId box_;
};

TEST_F(WindowChromeEndToEnd, ChevronFlyoutProjectMenuInspectorFieldsAndTextMenuLegends) {
  const domain::Document document = prepare("chrome.florn");
  auto editor = launch("chrome");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "chrome.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  const auto [pixels_wide, pixels_high] = window_size(window);
  const auto width = static_cast<float>(pixels_wide);
  const auto height = static_cast<float>(pixels_high);
  const std::string title = renderer::window::bands::band_title(store()->roots().front().display_name, "chrome.florn");
  Panels plain(document, {}, width, height, title);

  // ---------------------------------------------- the rectangle's chevron
  const auto rectangle = plain.top_bar("top-bar/tool-rectangle");
  const auto chevron = plain.top_bar("top-bar/tool-rectangle/chevron");
  ASSERT_TRUE(rectangle && chevron);
  const ui::Rect list{rectangle->x, ui::top_bar::ShapeFlyout::kListTop, 168.0F, 176.0F};
  settle(window, list);
  const auto closed = look(window, list);
  ASSERT_FALSE(closed.empty());
  // The rectangle button's own face, left of its chevron: it changes when
  // the button becomes the chosen tool.
  const ui::Rect face{rectangle->x + 2.0F, rectangle->y + 2.0F, 4.0F, 4.0F};
  const auto idle_face = look(window, face);
  ASSERT_TRUE(click_changes(window, mid_x(*chevron), mid_y(*chevron), list)) << editor->output();
  settle(window, list);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    // The list on a panel of its own, over whatever was below it.
    EXPECT_EQ(menu_panel_missing(*shot, list), "");
  }
  // Opening the list chose nothing: the button does not look chosen.
  EXPECT_EQ(look(window, face), idle_face) << "the chevron changed the tool";

  // Star (the fourth row), then a drag on the empty canvas left of Box.
  click(window, list.x + 60.0F, list.y + 34.0F * 3.0F + 20.0F);
  const float canvas_x = plain.bands.left_panel_rect().x + plain.bands.left_panel_rect().width + 40.0F;
  const ui::Rect drawn{canvas_x, 160.0F, 120.0F, 120.0F};
  settle(window, drawn);
  const auto before = look(window, drawn);
  drag(window, {drawn.x, drawn.y}, {drawn.x + drawn.width, drawn.y + drawn.height}, 8);
  EXPECT_TRUE(changes(window, drawn, before)) << "no star drawn where it was dragged out";
  ASSERT_TRUE(save_with_keys(window, *editor, "chrome.florn")) << editor->output();
  {
    auto reopened = store()->open(at("chrome.florn"));
    ASSERT_TRUE(reopened) << reopened.error().message();
    bool star = false;
    for (const auto& entry : reopened->document.scenes().front().nodes()) {
      const auto* path = entry.node->data.get_if<domain::Path>();
      star = star || (path != nullptr && path->shape && std::holds_alternative<domain::Shape::Star>(path->shape->kind));
    }
    EXPECT_TRUE(star) << "the saved scene holds no star";
  }
  keys(window, {"Escape"});

  // ------------------------------------------------------ the project menu
  const auto crumb = plain.top_bar("top-bar/breadcrumb");
  ASSERT_TRUE(crumb.has_value());
  plain.bands.open_project_menu(ui::top_bar::ProjectMenuModel{{}, true, false});
  const auto menu = plain.bands.project_menu_rect();
  ASSERT_TRUE(menu.has_value());
  settle(window, *menu);
  ASSERT_TRUE(click_changes(window, crumb->x + 12.0F, mid_y(*crumb), *menu)) << editor->output();
  settle(window, *menu);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(menu_panel_missing(*shot, *menu), "");
  }
  keys(window, {"Escape"});

  // ---------------------------------- the inspector's resolved width field
  const ui::Rect box_on_screen{(-100.0F - view.target[0]) * view.zoom + view.viewport[0] * 0.5F,
                               (-100.0F - view.target[1]) * view.zoom + view.viewport[1] * 0.5F, 200.0F * view.zoom,
                               200.0F * view.zoom};
  (void)click_still_selects(control, window, {mid_x(box_on_screen), mid_y(box_on_screen)}, {box_});
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{box_}) << editor->output();
  Panels chosen(document, {box_}, width, height, title);
  const auto field = chosen.inspector("inspector/size/width/resolved");
  const auto caption = chosen.inspector("inspector/size/width/resolved/label");
  const auto value = chosen.inspector("inspector/size/width/resolved/value");
  ASSERT_TRUE(field && caption && value);
  ASSERT_LE(field->y + field->height, height) << "the field lies below the window";
  // The value has its own box beside the caption.
  EXPECT_GE(value->x, caption->x + caption->width);
  settle(window, *field);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const Rgb paper = shot->at(static_cast<std::uint32_t>(field->x + 3.0F), static_cast<std::uint32_t>(mid_y(*field)));
    const ui::Rect inner{field->x + 2.0F, field->y + 4.0F, field->width - 4.0F, field->height - 8.0F};
    const std::vector<bool> ink = inked_columns(*shot, inner, paper);
    const auto column_of = [&](float x) { return static_cast<std::size_t>(std::max(x - inner.x, 0.0F)); };
    const auto any = [&](std::size_t from, std::size_t to) {
      return std::any_of(ink.begin() + static_cast<std::ptrdiff_t>(std::min(from, ink.size())),
                         ink.begin() + static_cast<std::ptrdiff_t>(std::min(to, ink.size())), [](bool b) { return b; });
    };
    // The caption's ink, then blank columns, then the value's ink at the
    // right end: two words, not one run over the other.
    EXPECT_TRUE(any(column_of(caption->x), column_of(caption->x + caption->width))) << "no caption drawn";
    EXPECT_TRUE(any(column_of(value->x + value->width - 12.0F), column_of(value->x + value->width)))
        << "no value drawn at the field's right";
    const std::size_t gap_from = column_of(caption->x + caption->width + 1.0F);
    std::size_t blank = 0;
    for (std::size_t c = gap_from; c < ink.size() && !ink[c]; ++c) ++blank;
    EXPECT_GE(blank, 5U) << "the caption runs into the value";
  }

  // ------------------------------------------- the pen's path in progress
  // Two anchors clicked on the empty canvas left of Box, then the pointer
  // moved on: the anchors and the segment to the pointer show before the
  // path is finished.
  const auto pen = plain.top_bar("top-bar/tool-pen");
  ASSERT_TRUE(pen.has_value());
  click(window, mid_x(*pen), mid_y(*pen));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const float left = plain.bands.left_panel_rect().x + plain.bands.left_panel_rect().width;
  const std::pair<float, float> a{left + 60.0F, 380.0F};
  const std::pair<float, float> b{left + 60.0F, 470.0F};
  const std::pair<float, float> c{left + 160.0F, 470.0F};
  const ui::Rect pen_area{left + 40.0F, 360.0F, 140.0F, 130.0F};
  settle(window, pen_area);
  const auto before_pen = look(window, pen_area);
  click(window, a.first, a.second);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  click(window, b.first, b.second);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  move(window, c.first, c.second);
  ASSERT_TRUE(changes(window, pen_area, before_pen)) << editor->output();
  settle(window, pen_area);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const Rgb canvas = shot->at(static_cast<std::uint32_t>(left + 150.0F), 400U);
    const auto inked = [&](float x, float y, float half) {
      const std::vector<bool> ink = inked_columns(*shot, ui::Rect{x - half, y - half, 2 * half, 2 * half}, canvas);
      return std::ranges::count(ink, true) > 0;
    };
    EXPECT_TRUE(inked(a.first, a.second, 3.0F)) << "no mark on the first anchor";
    EXPECT_TRUE(inked(b.first, b.second, 3.0F)) << "no mark on the second anchor";
    EXPECT_TRUE(inked((b.first + c.first) / 2.0F, b.second, 2.0F)) << "no segment to the pointer";
    // Nothing is drawn beyond the pointer.
    EXPECT_FALSE(inked(c.first + 12.0F, c.second, 2.0F));
  }
  keys(window, {"Escape"});

  // --------------------------------------- the text menu's legends (Ctrl)
  const auto omnibar = omnibar_field(view);
  ASSERT_TRUE(omnibar.has_value()) << "the window is too narrow for the omnibar";
  const float y = omnibar->top + 24.0F;
  click(window, omnibar->x + 200.0F, y);
  type(window, "hello");
  const float on_word = omnibar->text_left + 8.0F;
  double_click(window, on_word, y);
  renderer::window::Bands laid;
  laid.open_text_menu(renderer::window::text_menu_rows(true), text_menu_box(on_word, y, width, height));
  const ui::Rect placed = laid.floating_rect().value_or(ui::Rect{});
  const auto key = laid.floating().bounds(ui::role_id("menu/item/0/key"));
  ASSERT_TRUE(key.has_value()) << "the Cut row has no legend of its own";
  const ui::Rect cut_key{placed.x + key->x, placed.y + key->y, key->width, key->height};
  settle(window, placed);
  const auto closed_menu = look(window, placed);
  click(window, on_word, y, 3);
  ASSERT_TRUE(changes(window, placed, closed_menu)) << editor->output();
  settle(window, placed);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const Rgb paper = shot->at(static_cast<std::uint32_t>(mid_x(placed)), static_cast<std::uint32_t>(placed.y + placed.height - 3.0F));
    const std::vector<bool> ink = inked_columns(*shot, cut_key, paper);
    const auto first = std::ranges::find(ink, true);
    ASSERT_NE(first, ink.end()) << "no legend drawn on the Cut row";
    const auto last = std::ranges::find(ink.rbegin(), ink.rend(), true);
    // "Ctrl+X" is about 36 points at the menu's size, "⌘X" under 22.
    const auto inked = static_cast<std::size_t>(ink.rend() - last) - static_cast<std::size_t>(first - ink.begin());
    EXPECT_GE(inked, 28U) << "the legend does not read Ctrl+X";
    // Right-aligned to the row's end.
    EXPECT_GE(static_cast<float>(ink.rend() - last), cut_key.width - 6.0F);
  }
  keys(window, {"Escape"});
  editor->kill(SIGTERM);
}


TEST_F(WindowChromeEndToEnd, WelcomePlaceholderThenAFrameAndAnImageTogetherThenANewProject) {
  // "mixed.florn": the blue frame "Box" and the image "Pic" side by side.
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_);
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
  const auto asset = (*workspace)->insert(red_png());
  ASSERT_TRUE(asset.has_value());
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame frame = domain::Frame::with_size(200, 200);
  frame.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{frame});
  box.transform.translation = {-250.0F, -100.0F, 0.0F};
  const domain::NodeId box_id = box.id;
  domain::Node picture = renderer::scene_draw::new_node_owned_name(
      "Pic", domain::NodeData{domain::Image{*asset, {200.0F, 200.0F}, std::nullopt, {}, {}}});
  picture.transform.translation = {50.0F, -100.0F, 0.0F};
  const domain::NodeId picture_id = picture.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(box), kEnd).has_value());
  EXPECT_TRUE(scene.insert(scene.root(), std::move(picture), kEnd).has_value());
  document.add_scene(std::move(scene));
  ASSERT_TRUE(store()->save(at("mixed.florn"), document, *workspace));

  auto editor = launch("mixed");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  const std::uint64_t welcome = editor->window();
  ASSERT_NE(welcome, 0u);

  // ---------------------------------- the welcome form's empty name field
  ui::Welcome band;
  band.rebuild(ui::WelcomeModel{});
  const ui::Rect new_project = role_box(band.surface, "welcome/new");
  ui::WelcomeModel creating;
  creating.creating = true;
  band.rebuild(creating);
  const ui::Rect value = role_box(band.surface, "welcome/name/value");
  ASSERT_TRUE(click_changes(welcome, mid_x(new_project), mid_y(new_project), value)) << editor->output();
  settle(welcome, value);
  {
    const auto shot = screenshot(welcome);
    ASSERT_TRUE(shot) << shot.error();
    const Rgb paper = shot->at(static_cast<std::uint32_t>(value.x + value.width - 4.0F),
                               static_cast<std::uint32_t>(mid_y(value)));
    const std::vector<bool> ink = inked_columns(*shot, value, paper);
    // "Project name" at 13 points is about 80 wide.
    EXPECT_GE(std::ranges::count(ink, true), 40) << "the empty name field shows no placeholder";
  }

  // ------------------------------ a frame and an image selected together
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "mixed.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  const auto sx = [&](float x) { return (x - view.target[0]) * view.zoom + view.viewport[0] * 0.5F; };
  const auto sy = [&](float y) { return (y - view.target[1]) * view.zoom + view.viewport[1] * 0.5F; };
  (void)click_still_selects(control, window, {sx(-150.0F), sy(0.0F)}, {box_id});
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{box_id}) << editor->output();
  // Far enough in time from the first click not to make a double click.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  click(window, sx(150.0F), sy(0.0F), {"shift"});
  const auto both_by = Clock::now() + kPatience;
  while (control.selected().size() != 2 && Clock::now() < both_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), (std::vector<domain::NodeId>{box_id, picture_id})) << editor->output();
  const auto [pixels_wide, pixels_high] = window_size(window);
  const std::string title = renderer::window::bands::band_title(store()->roots().front().display_name, "mixed.florn");
  Panels both(document, {box_id, picture_id}, static_cast<float>(pixels_wide), static_cast<float>(pixels_high), title);
  // What both share: the appearance section's Opacity among the rest.
  const auto opacity = both.inspector("inspector/appearance/opacity/label");
  ASSERT_TRUE(opacity.has_value()) << "the shared sections are not laid out";
  settle(window, *opacity);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const Rgb paper = shot->at(static_cast<std::uint32_t>(opacity->x - 4.0F), static_cast<std::uint32_t>(mid_y(*opacity)));
    const std::vector<bool> ink = inked_columns(*shot, *opacity, paper);
    EXPECT_GE(std::ranges::count(ink, true), 10) << "the inspector shows nothing for the two";
  }

  // --------------------------- saved, then a new project over the pointer
  ASSERT_TRUE(save_with_keys(window, *editor, "mixed.florn")) << editor->output();
  // The pointer still rests on the image, whose outline is drawn.
  const ui::Rect picture_box{sx(50.0F) - 3.0F, sy(-100.0F) - 3.0F, 200.0F * view.zoom + 6.0F, 200.0F * view.zoom + 6.0F};
  const auto saved_look = look(window, picture_box);
  keys(window, {"ctrl+n"});
  ASSERT_TRUE(changes(window, picture_box, saved_look)) << editor->output();
  settle(window, picture_box);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    // The new project's canvas is empty there: no outline of the old nodes.
    const Rgb canvas = shot->at(static_cast<std::uint32_t>(mid_x(picture_box)), static_cast<std::uint32_t>(mid_y(picture_box)));
    const std::vector<bool> ink = inked_columns(*shot, picture_box, canvas);
    EXPECT_EQ(std::ranges::count(ink, true), 0) << "an outline of the old document stays on the new canvas";
  }
  editor->kill(SIGTERM);
}

// The ink of `box` in a screenshot, row by row.
std::vector<bool> ink_of(const shell::testing::Screenshot& shot, const ui::Rect& box, const Rgb& paper) {
  // A pixel is ink when it lies nearer the box's strongest ink than the
  // paper (and unlike the paper by more than 40): an edge pixel counts by
  // its coverage, whatever colour the glyph is drawn in.
  const auto distance = [&](const Rgb& seen) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(seen[c]) - int(paper[c])));
    return most;
  };
  const auto pixels = pixels_of(shot, box);
  int strongest = 0;
  for (const Rgb& seen : pixels) strongest = std::max(strongest, distance(seen));
  std::vector<bool> out;
  for (const Rgb& seen : pixels) out.push_back(distance(seen) > std::max(40, strongest / 2));
  return out;
}

TEST_F(WindowChromeEndToEnd, AFrameAndItsImageFromTheLayersShowWhatTheyShareAndEffectsPlusStaysAPlusAfterUse) {
  // "shared.florn": the frame "Card" holding the image "Pic", and the
  // rectangle "Shape" beside it.
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_);
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
  const auto asset = (*workspace)->insert(red_png());
  ASSERT_TRUE(asset.has_value());
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame frame = domain::Frame::with_size(240, 200);
  frame.fill = domain::Paint::one({0.9F, 0.9F, 0.9F, 1.0F});
  domain::Node card = renderer::scene_draw::new_node_owned_name("Card", domain::NodeData{frame});
  card.transform.translation = {-300.0F, -100.0F, 0.0F};
  const domain::NodeId card_id = card.id;
  domain::Node picture = renderer::scene_draw::new_node_owned_name(
      "Pic", domain::NodeData{domain::Image{*asset, {120.0F, 120.0F}, std::nullopt, {}, {}}});
  picture.transform.translation = {60.0F, 40.0F, 0.0F};
  const domain::NodeId picture_id = picture.id;
  domain::Path outline;
  const std::vector<base::Vec2> corners{{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  outline.subpaths.push_back(domain::Subpath::polyline(corners, true));
  outline.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node shape = renderer::scene_draw::new_node_owned_name("Shape", domain::NodeData{std::move(outline)});
  shape.transform.translation = {100.0F, -100.0F, 0.0F};
  const domain::NodeId shape_id = shape.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(card), kEnd).has_value());
  EXPECT_TRUE(scene.insert(card_id, std::move(picture), kEnd).has_value());
  EXPECT_TRUE(scene.insert(scene.root(), std::move(shape), kEnd).has_value());
  document.add_scene(std::move(scene));
  ASSERT_TRUE(store()->save(at("shared.florn"), document, *workspace));

  auto editor = launch("shared");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "shared.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  const auto [pixels_wide, pixels_high] = window_size(window);
  const auto w = static_cast<float>(pixels_wide);
  const auto h = static_cast<float>(pixels_high);
  const std::string title = renderer::window::bands::band_title(store()->roots().front().display_name, "shared.florn");

  // ------------------- the frame's layer row, then the image's with Shift
  const Panels none(document, {}, w, h, title);
  const auto* listed = none.bands.left_panel_model();
  ASSERT_NE(listed, nullptr);
  const auto row_of = [&](const domain::NodeId& node) -> std::optional<ui::Rect> {
    for (std::size_t i = 0; i < listed->rows.size(); ++i) {
      if (listed->rows[i].node != node) continue;
      const auto box = none.bands.left_panel().bounds(fmt::format("left-panel/row/{}", i));
      if (!box) return std::nullopt;
      const ui::Rect panel = none.bands.left_panel_rect();
      return ui::Rect{box->x + panel.x, box->y + panel.y, box->width, box->height};
    }
    return std::nullopt;
  };
  const auto card_row = row_of(card_id);
  const auto picture_row = row_of(picture_id);
  ASSERT_TRUE(card_row && picture_row) << "the layer panel lists the frame and its image";
  ASSERT_TRUE(click_selects(control, window, {mid_x(*card_row), mid_y(*card_row)}, {card_id}))
      << editor->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  click(window, mid_x(*picture_row), mid_y(*picture_row), {"shift"});
  const auto both_by = Clock::now() + kPatience;
  while (control.selected().size() != 2 && Clock::now() < both_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), (std::vector<domain::NodeId>{card_id, picture_id})) << editor->output();
  // The inspector draws what both have where its own layout puts it: the
  // Appearance section's title, its Opacity caption and value.
  const Panels both(document, {card_id, picture_id}, w, h, title);
  const auto header = both.inspector("inspector/appearance/disclosure/label");
  const auto opacity = both.inspector("inspector/appearance/opacity/label");
  const auto value = both.inspector("inspector/appearance/opacity/value");
  ASSERT_TRUE(header && opacity && value) << "the shared sections are not laid out";
  settle(window, *opacity);
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const ui::Rect column = both.bands.inspector_rect();
    const Rgb paper = shot->at(static_cast<std::uint32_t>(column.x + column.width - 6.0F),
                               static_cast<std::uint32_t>(mid_y(*opacity)));
    for (const auto& [what, box] : {std::pair{"Appearance", *header}, std::pair{"Opacity", *opacity},
                                    std::pair{"its value", *value}}) {
      EXPECT_GE(std::ranges::count(inked_columns(*shot, box, paper), true), 5)
          << what << " is not drawn for the frame and its image";
    }
  }

  // ------------------------------ the rectangle's Effects "+", by the mouse
  const auto sx = [&](float x) { return (x - view.target[0]) * view.zoom + view.viewport[0] * 0.5F; };
  const auto sy = [&](float y) { return (y - view.target[1]) * view.zoom + view.viewport[1] * 0.5F; };
  const std::pair<float, float> on_shape{sx(200.0F), sy(0.0F)};
  // A click on the canvas picks the rectangle alone.
  ASSERT_TRUE(click_selects(control, window, on_shape, {shape_id})) << editor->output();
  const Panels alone(document, {shape_id}, w, h, title);
  const auto plus = wheel_inspector_to(window, alone.source, "inspector/effects/add");
  ASSERT_TRUE(plus.has_value()) << "no Effects + in view";
  // Off the button, over a part of the canvas that holds nothing.
  const std::pair<float, float> away{sx(-20.0F), sy(150.0F)};
  move(window, away.first, away.second);
  settle(window, *plus);
  const auto first = screenshot(window);
  ASSERT_TRUE(first) << first.error();
  // The inspector's paper at the button's corner, before any state drew
  // over it.
  const Rgb paper = first->at(static_cast<std::uint32_t>(plus->x + 1.0F), static_cast<std::uint32_t>(plus->y + 1.0F));
  const std::vector<bool> drawn = ink_of(*first, *plus, paper);
  ASSERT_GE(std::ranges::count(drawn, true), 12) << "no plus is drawn";
  // Each look of the button: the plus's own ink within a few edge pixels
  // of its first drawing (only the glyph's colour follows the state), and
  // nothing along the button's edges.
  const auto same_plus = [&](const std::string& state) {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    const std::vector<bool> now = ink_of(*shot, *plus, paper);
    ASSERT_EQ(now.size(), drawn.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < now.size(); ++i) moved += now[i] != drawn[i] ? 1 : 0;
    EXPECT_LE(moved, 6u) << state << ": the + is not drawn as it first was";
    // Nothing new along the button's edges, where a box round it would be.
    std::size_t framed = 0;
    // The box's pixels as `pixels_of` lists them.
    const auto x0 = static_cast<std::uint32_t>(plus->x);
    const auto y0 = static_cast<std::uint32_t>(plus->y);
    const std::uint32_t wide = static_cast<std::uint32_t>(plus->x + plus->width) - x0;
    const std::uint32_t high = static_cast<std::uint32_t>(plus->y + plus->height) - y0;
    for (std::uint32_t dy = 0; dy < high; ++dy) {
      for (std::uint32_t dx = 0; dx < wide; ++dx) {
        const bool edge = dx < 2 || dy < 2 || dx + 2 >= wide || dy + 2 >= high;
        const std::size_t i = std::size_t{dy} * wide + dx;
        if (edge && i < now.size() && now[i] && !drawn[i]) ++framed;
      }
    }
    EXPECT_LE(framed, 2u) << state << ": a box is drawn round the +";
  };
  const auto idle = look(window, *plus);
  move(window, mid_x(*plus), mid_y(*plus));
  ASSERT_TRUE(changes(window, *plus, idle)) << "the + shows no hover";
  settle(window, *plus);
  same_plus("hovered");
  // Pressed, then let go: a drop shadow row appears under the header.
  const ui::Rect below{plus->x - 200.0F, plus->y + plus->height + 4.0F, 220.0F, 60.0F};
  const auto no_row = look(window, below);
  run({"xdotool", "mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  settle(window, *plus);
  same_plus("pressed");
  run({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(changes(window, below, no_row)) << "no effect row appears";
  settle(window, *plus);
  same_plus("hovered after use");
  const auto used = look(window, *plus);
  move(window, away.first, away.second);
  EXPECT_TRUE(changes(window, *plus, used)) << "the + keeps its hover";
  settle(window, *plus);
  same_plus("after use");

  ASSERT_TRUE(save_with_keys(window, *editor, "shared.florn")) << editor->output();
  auto saved = store()->open(at("shared.florn"));
  ASSERT_TRUE(saved) << saved.error().message();
  const domain::Node* kept = saved->document.scenes().front().node(shape_id);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->effects.size(), 1u) << "one click, one effect";
  editor->kill(SIGTERM);
}

TEST_F(WindowChromeEndToEnd, TheZoomControlsPlusAndMinusZoomTheCanvasAboutItsCentreAndLeaveTheSelection) {
  (void)prepare("zoom.florn");
  auto editor = launch("zoom");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "zoom.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  const auto [pixels_wide, pixels_high] = window_size(window);
  const auto zoom = renderer::canvas_chrome::zoom_control(renderer::canvas_chrome::ChromeLayout{
      static_cast<float>(pixels_wide), static_cast<float>(pixels_high), 1.0F, 280.0F, 280.0F});
  ASSERT_TRUE(zoom.has_value());
  // Box (200 x 200 about the scene's origin) chosen first: a press that
  // reached the canvas below the control would empty the selection.
  const auto sx = [&](const protocol::Status& at, float x) {
    return (x - at.target[0]) * at.zoom + at.viewport[0] * 0.5F;
  };
  const auto sy = [&](const protocol::Status& at, float y) {
    return (y - at.target[1]) * at.zoom + at.viewport[1] * 0.5F;
  };
  (void)click_still_selects(control, window, {sx(view, 0.0F), sy(view, 0.0F)}, {box_});
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{box_}) << editor->output();
  // Right of Box's right edge, clear of its selection handles: the
  // canvas's paper until Box grows past it.
  ASSERT_GT(100.0F * view.zoom * 0.25F, 24.0F) << "Box too small to see it grow";
  const ui::Rect beside{sx(view, 100.0F) + 14.0F, sy(view, 0.0F) - 2.0F, 4.0F, 4.0F};
  const ui::Rect inside{sx(view, 0.0F) - 2.0F, sy(view, 0.0F) - 2.0F, 4.0F, 4.0F};
  settle(window, beside);
  const auto paper = look(window, beside);
  ASSERT_NE(paper, look(window, inside)) << "Box is not drawn where its place says";

  const auto zoom_after = [&](float x, float expected) {
    click(window, zoom->x + x, zoom->y + zoom->h / 2.0F);
    protocol::Status now = status_of(control);
    const auto by = Clock::now() + kPatience;
    while (std::abs(now.zoom - expected) > 1e-4F * expected && Clock::now() < by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = status_of(control);
    }
    return now;
  };
  const protocol::Status in = zoom_after(91.0F, view.zoom * 1.25F);
  EXPECT_NEAR(in.zoom, view.zoom * 1.25F, 1e-4F * view.zoom) << editor->output();
  EXPECT_NEAR(in.target[0], view.target[0], 0.01F) << "the canvas's centre stays in place";
  EXPECT_NEAR(in.target[1], view.target[1], 0.01F);
  EXPECT_TRUE(changes(window, beside, paper)) << "Box does not grow past where its edge was";
  EXPECT_EQ(control.selected(), std::vector<domain::NodeId>{box_}) << "the press reached the canvas";

  const protocol::Status out = zoom_after(17.0F, view.zoom);
  EXPECT_NEAR(out.zoom, view.zoom, 1e-4F * view.zoom) << editor->output();
  settle(window, beside);
  EXPECT_EQ(look(window, beside), paper) << "Box is not back within its edge";
  EXPECT_EQ(control.selected(), std::vector<domain::NodeId>{box_}) << "the press reached the canvas";
}

}  // namespace
}  // namespace FLORN_UNIT
