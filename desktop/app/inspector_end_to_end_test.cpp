// The inspector and the layer panel of the real `Florn` under Xvfb on
// lavapipe, as a person uses them with mouse and keys: two frames chosen in
// the layer panel take one typed opacity, and the saved scene shows both;
// one Ctrl+Z and Ctrl+S save the earlier scene file byte for byte; a row
// dragged in the layer panel saves the new order; the font picker opened
// from a text's family row sets the saved family; the family row shows the
// selected text's own family; a frame's fractional X shows rounded; Enter
// in a field gives the keys back to the canvas and a click right after
// typing acts; the inspector keeps its place through a commit and shows
// its top with nothing selected; each node exports under its own path; a
// read-only W takes no digit, and Enter on a field left as it was gives the
// keys back as well; Escape on a clicked layer row gives R back to the
// canvas; a pen path's X and Y show where it sits; a second export row
// writes its own format; a reopened frame's rotation shows its angle sign;
// another node chosen shows its inspector from the top; a click in the X
// field being edited puts the caret where it lands.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/band/shape_flyout.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/text_field.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
const std::string kSaved = "document saved locator=1/layers.florn";

struct Prepared {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId a, b, c;
};

// One 2D scene holding the frames A, B and C, in that stacking order; A at
// x `a_x`, the others 160 apart from the origin.
Prepared prepared_document(float a_x = 0.0F) {
  Prepared p;
  domain::Scene scene = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::NodeId* ids[] = {&p.a, &p.b, &p.c};
  for (int i = 0; i < 3; ++i) {
    domain::Node frame = renderer::scene_draw::new_node_owned_name(
        std::string(1, static_cast<char>('A' + i)), domain::NodeData{domain::Frame::with_size(120, 80)});
    frame.transform.translation = {i == 0 ? a_x : 160.0F * static_cast<float>(i), 0, 0};
    *ids[i] = frame.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), kEnd).has_value());
  }
  p.scene = p.document.add_scene(std::move(scene));
  return p;
}

// What the window lays its panels out from with the select tool, in a
// window of `size` points; `selection` must outlive it.
renderer::window::BandsSource panels_source(const domain::Document& document, const domain::SceneId& scene,
                                            std::span<const domain::NodeId> selection,
                                            std::pair<float, float> size) {
  renderer::window::BandsSource source;
  source.document = &document;
  source.open_scene = scene;
  source.selection = selection;
  source.tool = "select";
  source.width = size.first;
  source.height = size.second;
  return source;
}

class InspectorEndToEnd : public LiveEditor {
 protected:
  // The window's size in points once it has grown into the editor (the
  // welcome window is 720 × 480); none when it never does.
  static std::optional<std::pair<float, float>> editor_size(std::uint64_t window) {
    const auto deadline = Clock::now() + kPatience;
    std::optional<std::pair<float, float>> last;
    while (Clock::now() < deadline) {
      const std::string shell = capture(fmt::format("xdotool getwindowgeometry --shell {}", window));
      std::smatch w, h;
      if (std::regex_search(shell, w, std::regex("WIDTH=([0-9]+)")) &&
          std::regex_search(shell, h, std::regex("HEIGHT=([0-9]+)"))) {
        const std::pair<float, float> now{std::stof(w[1]), std::stof(h[1])};
        if (now.first > 720 && last == now) return now;
        last = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return std::nullopt;
  }

  // A run with "layers.florn" opened over the control port and its window
  // grown into the editor; `window` is 0 when it never got that far.
  struct Opened {
    std::unique_ptr<EditorProcess> editor;
    std::unique_ptr<Control> control;
    std::uint64_t window = 0;
    std::optional<std::pair<float, float>> size;
  };
  Opened open_layers(const std::string& tag) const {
    Opened run;
    run.editor = launch(tag);
    if (!run.editor->wait_for_log("control surface open")) return run;
    run.control = std::make_unique<Control>(port(), token());
    const protocol::Request open{
        protocol::Project{protocol::Project::Open{false, at("layers.florn").root, "layers.florn"}}};
    const protocol::Reply opened = run.control->ask_until_served(open);
    if (!std::holds_alternative<protocol::Reply::Project>(opened.value) ||
        !run.editor->wait_for_log("document opened locator=1/layers.florn")) {
      return run;
    }
    const std::uint64_t window = run.editor->window();
    if (window == 0) return run;
    // The welcome window first grows into the editor.
    run.size = editor_size(window);
    if (run.size) run.window = window;
    return run;
  }

  // `document` saved as "layers.florn", then opened as `open_layers` does.
  Opened open_saved(const domain::Document& document, const std::string& tag) const {
    EXPECT_TRUE(store()->save(at("layers.florn"), document, nullptr));
    return open_layers(tag);
  }

  // The panels laid out as the window lays them out for this document and
  // selection.
  struct Places {
    std::vector<ui::Rect> rows;  // every layer row, top to bottom
    std::optional<ui::Rect> opacity;
    ui::Rect column;  // the inspector
  };
  // `notches` wheel steps down over the inspector's middle come first.
  static Places places(const domain::Document& document, const domain::SceneId& scene,
                       const std::vector<domain::NodeId>& selection, std::pair<float, float> size,
                       int notches = 0) {
    renderer::window::Bands bands;
    renderer::window::BandsSource source = panels_source(document, scene, selection, size);
    (void)bands.sync(source);
    const ui::Rect column = bands.inspector_rect();
    for (int i = 0; i < notches; ++i) {
      (void)bands.pointer(ui::PointerEvent::scroll(28.0F, mid_x(column), mid_y(column)));
      (void)bands.sync(source);
    }
    Places out;
    const ui::Rect left = bands.left_panel_rect();
    for (int i = 0;; ++i) {
      auto row = bands.left_panel().bounds(fmt::format("left-panel/row/{}", i));
      if (!row) break;
      out.rows.push_back(ui::Rect{row->x + left.x, row->y + left.y, row->width, row->height});
    }
    const ui::Rect right = bands.inspector_rect();
    out.column = right;
    if (auto field = bands.inspector().bounds(ui::role_id("inspector/appearance/opacity"))) {
      out.opacity = ui::Rect{field->x + right.x, field->y + right.y, field->width, field->height};
    }
    return out;
  }

  // How often the editor has logged a save of the package.
  static std::size_t saves(const EditorProcess& editor) {
    const std::string log = editor.output();
    std::size_t count = 0;
    for (std::size_t at = log.find(kSaved); at != std::string::npos; at = log.find(kSaved, at + 1)) ++count;
    return count;
  }

  // Ctrl+S once; whether one more save is then logged.
  static bool save(EditorProcess& editor, std::uint64_t window) {
    const std::size_t before = saves(editor);
    keys(window, {"ctrl+s"});
    return editor.wait_for_log_count(kSaved, before + 1);
  }

  // The scene's file as stored in the package.
  std::string scene_file(const domain::SceneId& scene) const {
    const fs::path package = root() / "layers.florn";
    const std::string entry = fmt::format("scenes/{}.json", scene.to_string());
    if (fs::is_directory(package)) return slurp(package / entry);
    return capture(fmt::format("unzip -p '{}' '{}'", package.string(), entry));
  }

  domain::Document saved() const {
    auto opened = store()->open(at("layers.florn"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? opened->document : domain::Document::untitled();
  }
};

TEST_F(InspectorEndToEnd, TwoFramesTakeOneTypedOpacityUndoneByteForByteThenARowDraggedAfterAnother) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));
  const std::string original = scene_file(p.scene);
  ASSERT_FALSE(original.empty());

  Opened run = open_layers("inspector");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const std::optional<std::pair<float, float>> size = run.size;

  // The list shows the topmost layer first: C, B, A.
  const Places shown = places(p.document, p.scene, {}, *size);
  ASSERT_EQ(shown.rows.size(), 3u);
  const ui::Rect row_c = shown.rows[0], row_b = shown.rows[1], row_a = shown.rows[2];

  // A, then B with Shift: both selected; the inspector's opacity field of
  // the two is typed into.
  click(window, mid_x(row_a), mid_y(row_a));
  click(window, mid_x(row_b), mid_y(row_b), {"shift"});
  const auto picked_by = Clock::now() + kPatience;
  while (control.selected().size() < 2 && Clock::now() < picked_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), (std::vector<domain::NodeId>{p.a, p.b})) << editor->output();
  // The inspector of two frames runs below a 720-point window: three wheel
  // steps over it bring the opacity field into view.
  constexpr int kNotches = 3;
  const Places selected = places(p.document, p.scene, {p.a, p.b}, *size, kNotches);
  ASSERT_TRUE(selected.opacity.has_value()) << "no opacity field for two frames";
  ASSERT_LE(selected.opacity->y + selected.opacity->height, size->second) << "the field is still out of view";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const ui::Rect column = places(p.document, p.scene, {p.a, p.b}, *size).column;
  wheel(window, mid_x(column), mid_y(column), kNotches);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  click(window, mid_x(*selected.opacity), mid_y(*selected.opacity));
  // Whatever the field shows goes, wherever the caret landed.
  keys(window, {"ctrl+a", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "Delete", "Delete", "Delete", "Delete"});
  type(window, "50");
  keys(window, {"Return"});

  // Both frames saved at half opacity, C untouched.
  ASSERT_TRUE(save(*editor, window)) << editor->output();
  {
    const domain::Document document = saved();
    const domain::Scene* scene = document.scene(p.scene);
    ASSERT_NE(scene, nullptr);
    const bool halved = scene->node(p.a)->opacity == 0.5F && scene->node(p.b)->opacity == 0.5F;
    EXPECT_EQ(scene->node(p.c)->opacity, 1.0F);
    ASSERT_TRUE(halved) << editor->output();
  }

  // One Ctrl+Z takes both back: the scene's file is the earlier one.
  // A click on the empty canvas first gives the keyboard back to it.
  click(window, renderer::window::Bands::kPanelWidth + 30, renderer::window::Bands::kTopBarHeight + 30);
  keys(window, {"ctrl+z"});
  ASSERT_TRUE(save(*editor, window)) << editor->output();
  EXPECT_EQ(scene_file(p.scene), original);

  // A alone, then dragged into the upper part of B's row (between C and
  // B): A lands after B among the frames, [B, A, C].
  click(window, mid_x(row_a), mid_y(row_a));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  drag(window, {mid_x(row_a), mid_y(row_a)}, {mid_x(row_b), row_b.y + row_b.height * 0.15F}, 6);
  ASSERT_TRUE(save(*editor, window)) << editor->output();
  {
    const domain::Document document = saved();
    const domain::Scene* scene = document.scene(p.scene);
    ASSERT_NE(scene, nullptr);
    const bool reordered = scene->node(scene->root())->children == std::vector<domain::NodeId>{p.b, p.a, p.c};
    EXPECT_TRUE(reordered) << editor->output();
  }
  (void)row_c;
  editor->kill(SIGTERM);
}


// A frame stored at x -376.92758 (as a drag at 81% zoom leaves it without
// snap to pixel) shows its X rounded: the window draws "-376.93" at the
// right of the field, and where the stored value's further digits would
// reach, the field stays blank.
TEST_F(InspectorEndToEnd, AFramesFractionalXShowsRoundedInItsXField) {
  const Prepared p = prepared_document(-376.92758F);
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));
  Opened run = open_layers("rounded-x");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  const std::uint64_t window = run.window;
  const Places shown = places(p.document, p.scene, {}, *run.size);
  ASSERT_EQ(shown.rows.size(), 3u);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(shown.rows[2]), mid_y(shown.rows[2])}, {p.a}))
      << run.editor->output();

  const std::vector<domain::NodeId> selection{p.a};
  const renderer::window::BandsSource source = panels_source(p.document, p.scene, selection, *run.size);
  const std::optional<ui::Rect> field = wheel_inspector_to(window, source, "inspector/position/x");
  ASSERT_TRUE(field.has_value()) << "no X field in view";
  // The field's text as the window's own inspector builds it.
  renderer::window::Bands bands;
  (void)bands.sync(source);
  const domain::Node* value = bands.inspector().scene.node(ui::role_id("inspector/position/x/value"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->data.get_if<domain::Text>()->content(), "-376.93");

  // The value is right-aligned 9 points inside the field: "-376.93" (7
  // monospaced characters of 7.2 points) inks the last 51 points, and the
  // 17 points before them, where "-376.92758" would go on, stay blank.
  const float right = field->x + field->width - 9.0F;
  const ui::Rect digits{right - 50.0F, field->y + 7.0F, 50.0F, 14.0F};
  ASSERT_TRUE(shows_ink(window, digits)) << "the X field shows no value";
  const auto beyond = look(window, {right - 70.0F, field->y + 7.0F, 16.0F, 14.0F});
  ASSERT_FALSE(beyond.empty());
  std::size_t inked = 0;
  for (const auto& pixel : beyond) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(pixel[c]) - static_cast<int>(beyond.front()[c])) > 24) {
        ++inked;
        break;
      }
    }
  }
  EXPECT_EQ(inked, 0u) << "the X field shows more digits than two decimals";
  run.editor->kill(SIGTERM);
}

// The inspector's style row of one frame, scrolled into view as far as
// `notches` wheel steps take it, and the colour style menu it opens; the
// menu row of `style` (a colour style), in window points.
struct StyleRow {
  ui::Rect field;
  ui::Rect item;
};
std::optional<StyleRow> style_row(const domain::Document& document, const domain::SceneId& scene,
                                  const domain::NodeId& frame, std::pair<float, float> size, int notches,
                                  const std::string& style) {
  renderer::window::Bands bands;
  renderer::window::BandsSource source;
  source.document = &document;
  source.open_scene = scene;
  const std::vector<domain::NodeId> selection{frame};
  source.selection = selection;
  source.tool = "select";
  source.width = size.first;
  source.height = size.second;
  (void)bands.sync(source);
  const ui::Rect column = bands.inspector_rect();
  for (int i = 0; i < notches; ++i) {
    (void)bands.pointer(ui::PointerEvent::scroll(28.0F, mid_x(column), mid_y(column)));
    (void)bands.sync(source);
  }
  const auto box = bands.inspector().bounds(ui::role_id("inspector/styles/color/apply"));
  if (!box) return std::nullopt;
  const ui::Rect field{box->x + column.x, box->y + column.y, box->width, box->height};
  if (field.y < column.y || field.y + field.height > size.second) return std::nullopt;
  // The window opens the row's menu below the row, as here.
  auto routed = bands.pointer(ui::PointerEvent::press(mid_x(field), mid_y(field)));
  auto released = bands.pointer(ui::PointerEvent::release(mid_x(field), mid_y(field)));
  std::optional<ui::Intent> opened;
  for (auto* intents : {&routed.intents, &released.intents}) {
    for (ui::Intent& intent : *intents) {
      if (intent.is<ui::Intent::OpenChoiceMenu>()) opened = std::move(intent);
    }
  }
  if (!opened) return std::nullopt;
  const auto& menu = *opened->get_if<ui::Intent::OpenChoiceMenu>();
  std::vector<ui::MenuItem> items;
  std::optional<std::size_t> wanted;
  for (const ui::ChoiceOption& option : menu.options) {
    if (option.label == style) wanted = items.size();
    items.push_back({option.label, option.intent.clone()});
  }
  if (!wanted) return std::nullopt;
  bands.open_floating(std::move(items), field);
  const auto row = bands.floating().bounds(ui::role_id(fmt::format("menu/item/{}", *wanted)));
  if (!row || !bands.floating_rect()) return std::nullopt;
  const ui::Rect& placed = *bands.floating_rect();
  return StyleRow{field, ui::Rect{placed.x + row->x, placed.y + row->y, row->width, row->height}};
}

TEST_F(InspectorEndToEnd, AColourStyleChosenFromTheInspectorsStyleRowIsSavedOnTheFrame) {
  Prepared p = prepared_document();
  const domain::Style ink{domain::StyleId::fresh(), "Ink",
                          domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0.1F, 0.1F, 0.2F, 1})}}};
  ASSERT_TRUE(p.document.insert_style(ink).has_value());
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));

  Opened run = open_layers("styles");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const std::optional<std::pair<float, float>> size = run.size;

  // B chosen in the layer panel (the rows read C, B, A).
  const Places shown = places(p.document, p.scene, {}, *size);
  ASSERT_EQ(shown.rows.size(), 3u);
  (void)click_still_selects(control, window, {mid_x(shown.rows[1]), mid_y(shown.rows[1])}, {p.b});
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{p.b}) << editor->output();

  // The style rows close the inspector: wheel steps over it until the
  // colour row shows whole.
  int notches = 0;
  std::optional<StyleRow> row;
  for (; notches <= 60 && !row; ++notches) row = style_row(p.document, p.scene, p.b, *size, notches, "Ink");
  ASSERT_TRUE(row.has_value()) << "the colour style row never shows";
  --notches;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const ui::Rect column = places(p.document, p.scene, {p.b}, *size).column;
  wheel(window, mid_x(column), mid_y(column), notches);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  click(window, mid_x(row->field), mid_y(row->field));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  click(window, mid_x(row->item), mid_y(row->item));

  ASSERT_TRUE(save(*editor, window)) << editor->output();
  {
    const domain::Document document = saved();
    const domain::Scene* scene = document.scene(p.scene);
    ASSERT_NE(scene, nullptr);
    const bool linked = scene->node(p.b)->styles.get(domain::StyleKind::Color) == ink.id;
    EXPECT_FALSE(scene->node(p.a)->styles.get(domain::StyleKind::Color).has_value());
    EXPECT_TRUE(linked) << editor->output();
  }
  editor->kill(SIGTERM);
}

// Tab, as a person walks the panels with it: from the layer row just
// clicked through the left panel into the inspector's name field, where
// typing renames the frame. The number of Tabs comes from the panels' own
// layout of the same document and selection.
TEST_F(InspectorEndToEnd, TabWalksIntoTheInspectorsNameFieldWhereTypingRenamesTheFrame) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));

  Opened run = open_layers("tab");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const std::optional<std::pair<float, float>> size = run.size;

  // B chosen in the layer panel (the rows read C, B, A).
  const Places shown = places(p.document, p.scene, {}, *size);
  ASSERT_EQ(shown.rows.size(), 3u);
  const ui::Rect row_b = shown.rows[1];
  click(window, mid_x(row_b), mid_y(row_b));
  const auto picked_by = Clock::now() + kPatience;
  while (control.selected() != std::vector<domain::NodeId>{p.b} && Clock::now() < picked_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{p.b}) << editor->output();

  // How many Tabs take the focus from that row to the name field.
  int tabs = 0;
  {
    renderer::window::Bands bands;
    const std::vector<domain::NodeId> selection{p.b};
    renderer::window::BandsSource source = panels_source(p.document, p.scene, selection, *size);
    (void)bands.sync(source);
    (void)bands.pointer(ui::PointerEvent::press(mid_x(row_b), mid_y(row_b)));
    (void)bands.pointer(ui::PointerEvent::release(mid_x(row_b), mid_y(row_b)));
    (void)bands.sync(source);
    const ui::NodeId name = ui::role_id("inspector/name");
    while (tabs < 100 && !(bands.inspector().editing && bands.inspector().focused == name)) {
      (void)bands.key(ui::KeyEvent::named(ui::KeyName::Tab));
      (void)bands.sync(source);
      ++tabs;
    }
    ASSERT_LT(tabs, 100) << "Tab never reaches the name field";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < tabs; ++i) keys(window, {"Tab"});
  // The field holds the name; all of it is replaced.
  keys(window, {"ctrl+a", "BackSpace"});
  type(window, "Hero");
  keys(window, {"Return"});

  ASSERT_TRUE(save(*editor, window)) << editor->output();
  {
    const domain::Document document = saved();
    const domain::Scene* scene = document.scene(p.scene);
    ASSERT_NE(scene, nullptr);
    const bool renamed = scene->node(p.b)->name == "Hero";
    EXPECT_EQ(scene->node(p.a)->name, "A");
    EXPECT_EQ(scene->node(p.c)->name, "C");
    EXPECT_TRUE(renamed) << editor->output();
  }
  editor->kill(SIGTERM);
}

// A press held on the rectangle tool opens its list of shapes below it;
// dragged down into the list and let go on "Ellipse", that is the tool.
TEST_F(InspectorEndToEnd, HoldingTheRectangleToolOpensItsShapesWhereEllipseIsPicked) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));

  Opened run = open_layers("flyout");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  const std::uint64_t window = run.window;
  const std::optional<std::pair<float, float>> size = run.size;

  renderer::window::Bands bands;
  renderer::window::BandsSource source;
  source.document = &p.document;
  source.open_scene = p.scene;
  source.tool = "select";
  source.width = size->first;
  source.height = size->second;
  (void)bands.sync(source);
  const std::optional<ui::Rect> button = bands.top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  ASSERT_TRUE(button.has_value());

  // Press the button and hold it: the list opens under it while the press
  // lasts; the pointer then goes down through the gap onto its second row,
  // "Ellipse" (rows 34 points apart from 4 into the list), and lets go there.
  const ui::Rect list{button->x, ui::top_bar::ShapeFlyout::kListTop, 168.0F, 176.0F};
  settle(window, list);
  const auto closed = look(window, list);
  ASSERT_FALSE(closed.empty());
  const float x = button->x + 10.0F;
  const float row_x = button->x + 84.0F;
  bool opened = false;
  drag(window, {x, button->y + 10.0F}, {x, button->y + 10.0F}, 1, [&] {
    opened = changes(window, list, closed);
    for (const float y : {button->y + 30.0F, 60.0F, 80.0F, 106.0F}) {
      move(window, std::min(row_x, x + (row_x - x) * (y - button->y) / (106.0F - button->y)), y);
      // Each move reaches the editor as its own motion, as a hand's does.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  });
  EXPECT_TRUE(opened) << "holding the rectangle button opened no list";
  const bool picked = editor->wait_for_log("tool changed tool=ellipse");
  EXPECT_TRUE(picked) << editor->output();
  editor->kill(SIGTERM);
}

// A text chosen in the layer panel; its family row opens the font picker,
// whose filter takes "dejavu serif" and whose first row is clicked: the
// saved text is in that family, and one Ctrl+Z saves it back in Inter.
// While open, the picker is a surface of a client's capture.
TEST_F(InspectorEndToEnd, TheFontPickerFilteredFromTheFamilyRowSetsTheSavedFamilyAndCtrlZRestoresIt) {
  Prepared p;
  domain::Scene page = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::TextSpan span;
  span.text = "Headline";
  span.style.family = "Inter";
  span.style.size = 24;
  span.style.color = {0, 0, 0, 1};
  domain::Node title =
      renderer::scene_draw::new_node_owned_name("Title", domain::NodeData{domain::Text::styled(std::move(span))});
  title.transform.translation = {40, 40, 0};
  const domain::NodeId text = title.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(title), kEnd).has_value());
  p.scene = p.document.add_scene(std::move(page));
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));
  const auto family = [&] {
    const domain::Document document = saved();
    const domain::Scene* scene = document.scene(p.scene);
    const domain::Node* node = scene != nullptr ? scene->node(text) : nullptr;
    const auto* payload = node != nullptr ? node->data.get_if<domain::Text>() : nullptr;
    return payload != nullptr && !payload->spans.empty() ? payload->spans.front().style.family : std::string();
  };

  Opened run = open_layers("fonts");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;

  renderer::window::Bands bands;
  renderer::window::BandsSource source;
  source.document = &p.document;
  source.open_scene = p.scene;
  source.tool = "select";
  source.width = size.first;
  source.height = size.second;
  (void)bands.sync(source);
  const auto row = bands.left_panel().bounds("left-panel/row/0");
  ASSERT_TRUE(row.has_value());
  const ui::Rect left = bands.left_panel_rect();
  click(window, left.x + mid_x(*row), left.y + mid_y(*row));
  const auto picked_by = Clock::now() + kPatience;
  while (control.selected() != std::vector<domain::NodeId>{text} && Clock::now() < picked_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{text}) << editor->output();

  // The family row, wheeled into view when the window is short.
  const std::vector<domain::NodeId> selection{text};
  source.selection = selection;
  const std::optional<ui::Rect> field = wheel_inspector_to(window, source, "inspector/text/family");
  ASSERT_TRUE(field.has_value()) << "the family row never shows";
  click(window, mid_x(*field), mid_y(*field));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type(window, "dejavu serif");

  // The picker's first list row, under the family row; the list fills once
  // the fonts are loaded, and the row is clicked when it shows.
  const auto picker = renderer::window::font_picker_rect(field->y, size.first, size.second);
  const float row_x = picker.origin.x + 60.0F;
  const float row_y = picker.origin.y + 52.0F + 14.0F;
  ASSERT_TRUE(shows_ink(window, {row_x - 48.0F, row_y - 8.0F, 160.0F, 16.0F})) << "the list shows no row";
  // A client's capture lists the open picker where the window placed it.
  const std::optional<protocol::CapturedSurface> listed = surface_of(control, protocol::SurfaceKind::FontPicker);
  ASSERT_TRUE(listed.has_value()) << "the capture lists no font picker";
  EXPECT_EQ(listed->rect, (std::array<float, 4>{picker.origin.x, picker.origin.y, picker.size.x, picker.size.y}));
  click(window, row_x, row_y);
  ASSERT_TRUE(save(*editor, window)) << editor->output();
  EXPECT_FALSE(surface_of(control, protocol::SurfaceKind::FontPicker).has_value()) << "a pick closes the picker";
  const bool chosen = family() == "DejaVu Serif";
  ASSERT_TRUE(chosen) << "saved family: " << family() << "\n" << editor->output();

  // One Ctrl+Z, from the canvas, takes the family back.
  click(window, renderer::window::Bands::kPanelWidth + 30, renderer::window::Bands::kTopBarHeight + 300);
  keys(window, {"ctrl+z"});
  ASSERT_TRUE(save(*editor, window)) << editor->output();
  EXPECT_EQ(family(), "Inter") << editor->output();
  editor->kill(SIGTERM);
}

// Two texts alike but for their family: choosing one after the other in the
// layer panel changes what the inspector's family row shows, and choosing
// the first again shows it as before.
TEST_F(InspectorEndToEnd, TheFamilyRowShowsTheSelectedTextsOwnFamily) {
  Prepared p;
  domain::Scene page = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto add_text = [&](const std::string& name, const std::string& family, float y) {
    domain::TextSpan span;
    span.text = "Headline";
    span.style.family = family;
    span.style.size = 24;
    span.style.color = {0, 0, 0, 1};
    domain::Node node =
        renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Text::styled(std::move(span))});
    node.transform.translation = {40, y, 0};
    const domain::NodeId id = node.id;
    EXPECT_TRUE(page.insert(page.root(), std::move(node), kEnd).has_value());
    return id;
  };
  const domain::NodeId plain = add_text("Plain", "Inter", 40);
  const domain::NodeId serif = add_text("Serif", "DejaVu Serif", 140);
  p.scene = p.document.add_scene(std::move(page));
  ASSERT_TRUE(store()->save(at("layers.florn"), p.document, nullptr));

  Opened run = open_layers("families");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  std::unique_ptr<EditorProcess>& editor = run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;

  renderer::window::Bands bands;
  renderer::window::BandsSource source;
  source.document = &p.document;
  source.open_scene = p.scene;
  source.tool = "select";
  source.width = size.first;
  source.height = size.second;
  (void)bands.sync(source);
  const ui::Rect left = bands.left_panel_rect();
  const auto row_of = [&](const domain::NodeId& id) -> std::optional<ui::Rect> {
    const auto* model = bands.left_panel_model();
    if (model == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < model->rows.size(); ++i) {
      if (model->rows[i].node != id) continue;
      const auto row = bands.left_panel().bounds(fmt::format("left-panel/row/{}", i));
      if (row) return ui::Rect{left.x + row->x, left.y + row->y, row->width, row->height};
    }
    return std::nullopt;
  };
  const std::optional<ui::Rect> plain_row = row_of(plain);
  const std::optional<ui::Rect> serif_row = row_of(serif);
  ASSERT_TRUE(plain_row && serif_row);
  const auto choose = [&](const ui::Rect& row, const domain::NodeId& id) {
    click(window, mid_x(row), mid_y(row));
    const auto by = Clock::now() + kPatience;
    while (control.selected() != std::vector<domain::NodeId>{id} && Clock::now() < by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return control.selected() == std::vector<domain::NodeId>{id};
  };
  ASSERT_TRUE(choose(*plain_row, plain)) << editor->output();

  // The family row's value, wheeled into view when the window is short.
  const std::vector<domain::NodeId> selection{plain};
  source.selection = selection;
  const std::optional<ui::Rect> field = wheel_inspector_to(window, source, "inspector/text/family");
  ASSERT_TRUE(field.has_value()) << "the family row never shows";
  // The pointer rests on the canvas's empty corner, away from every row.
  move(window, renderer::window::Bands::kPanelWidth + 30, size.second - 30);
  settle(window, *field);
  const auto inter = look(window, *field);
  ASSERT_FALSE(inter.empty());

  ASSERT_TRUE(choose(*serif_row, serif)) << editor->output();
  move(window, renderer::window::Bands::kPanelWidth + 30, size.second - 30);
  EXPECT_TRUE(changes(window, *field, inter)) << "the family row shows the same family for both texts";

  ASSERT_TRUE(choose(*plain_row, plain)) << editor->output();
  move(window, renderer::window::Bands::kPanelWidth + 30, size.second - 30);
  settle(window, *field);
  EXPECT_EQ(look(window, *field), inter) << "the first text's family row reads differently the second time";
  editor->kill(SIGTERM);
}


// ------------------------------------------- where keys and clicks go

// Enter in the X field puts the typed place into the document and gives
// the keys back to the canvas: F then picks the frame tool and a drag on
// the canvas draws a frame. A click on "From selection" right after typing
// a style's name, without Enter, makes that style.
TEST_F(InspectorEndToEnd, EnterInTheXFieldLeavesFAndADragToTheCanvasAndAClickAfterTypingAStyleNameActs) {
  const Prepared p = prepared_document();
  Opened run = open_saved(p.document, "keys");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;

  const Places shown = places(p.document, p.scene, {}, size);
  ASSERT_EQ(shown.rows.size(), 3u);
  const ui::Rect row_b = shown.rows[1];
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_b), mid_y(row_b)}, {p.b})) << editor.output();
  renderer::window::BandsSource source = window_bands_source(p.document, window);
  const std::vector<domain::NodeId> b_alone{p.b};
  source.selection = b_alone;
  const std::optional<ui::Rect> x_field = wheel_inspector_to(window, source, "inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  retype(window, *x_field, "10");
  ASSERT_TRUE(editor.wait_for_log("field edited field=x value=10")) << editor.output();

  keys(window, {"f"});
  ASSERT_TRUE(editor.wait_for_log("tool changed tool=frame")) << editor.output();
  // Left of the frames, clear of every panel and of the omnibar.
  const float left = renderer::window::Bands::kPanelWidth + 40.0F;
  drag(window, {left, size.second - 280.0F}, {left + 90.0F, size.second - 200.0F}, 6);
  const auto drawn_by = Clock::now() + kPatience;
  std::vector<domain::NodeId> drawn;
  while (Clock::now() < drawn_by) {
    drawn = run.control->selected();
    if (drawn.size() == 1 && drawn.front() != p.b) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(drawn.size(), 1u) << editor.output();
  ASSERT_NE(drawn.front(), p.b) << "the drag drew a frame, which is selected" << editor.output();

  // B again, its row found among the rows of the document as saved now;
  // its style name typed, then one click on "From selection".
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document with_frame = saved();
  const std::vector<domain::NodeId>& stack = with_frame.scene(p.scene)->node(with_frame.scene(p.scene)->root())->children;
  ASSERT_EQ(stack.size(), 4u) << "A, B, C and the frame drawn";
  const Places rows = places(with_frame, p.scene, {}, size);
  // The rows list the topmost first.
  const auto b_index = static_cast<std::size_t>(std::find(stack.begin(), stack.end(), p.b) - stack.begin());
  ASSERT_EQ(rows.rows.size(), stack.size());
  const ui::Rect row_b_now = rows.rows[stack.size() - 1 - b_index];
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_b_now), mid_y(row_b_now)}, {p.b})) << editor.output();
  int notches = 0;
  const std::optional<ui::Rect> create = wheel_inspector_to(window, source, "inspector/styles/color/create", &notches);
  ASSERT_TRUE(create.has_value());
  const std::optional<ui::Rect> name = inspector_box(source, notches, "inspector/styles/name");
  ASSERT_TRUE(name.has_value());
  click(window, mid_x(*name), mid_y(*name));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  type(window, "Brand");
  click(window, mid_x(*create), mid_y(*create));
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document document = saved();
  const domain::Scene* scene = document.scene(p.scene);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->node(p.b)->transform.translation.x, 10.0F);
  bool made = false;
  for (const auto& [id, style] : document.styles()) made = made || style.name == "Brand";
  EXPECT_TRUE(made) << "one click made the style" << editor.output();
  editor.kill(SIGTERM);
}

// A text that grows with what it holds ("Auto width") and a drawn path
// show their W as a read-only field: a click on it opens no caret and "5"
// typed next changes nothing and picks no tool. Enter on the X field left
// as it was gives the keys back all the same: F picks the frame tool and a
// drag draws one.
TEST_F(InspectorEndToEnd, AReadOnlyWTakesNoDigitAndEnterOnAnUnchangedXGivesFBack) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node note = renderer::scene_draw::new_node_owned_name(
      "Note", renderer::scene_draw::single_span_text("Note", "Inter", 24));
  ASSERT_EQ(note.data.get_if<domain::Text>()->resize, domain::TextResize::AutoWidth);
  const domain::NodeId text = note.id;
  domain::Path outline;
  const std::vector<base::Vec2> corners{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  outline.subpaths.push_back(domain::Subpath::polyline(corners, true));
  outline.fill = domain::Paint::one(domain::Rgba{0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{std::move(outline)});
  box.transform.translation = {0, 60, 0};
  const domain::NodeId path = box.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(note), kEnd).has_value());
  ASSERT_TRUE(page.insert(page.root(), std::move(box), kEnd).has_value());
  const domain::SceneId scene = document.add_scene(std::move(page));
  Opened run = open_saved(document, "read-only");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;
  const auto revision_now = [&]() -> std::optional<std::uint64_t> {
    (void)run.control->ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    if (!run.control->version()) return std::nullopt;
    return run.control->version()->revision;
  };

  const Places shown = places(document, scene, {}, size);
  ASSERT_EQ(shown.rows.size(), 2u);
  renderer::window::BandsSource source = window_bands_source(document, window);
  std::vector<domain::NodeId> alone;
  // The rows list the topmost first: the path, then the text.
  for (const auto& [node, row] : {std::pair{text, shown.rows[1]}, std::pair{path, shown.rows[0]}}) {
    SCOPED_TRACE(node == text ? "an auto-width text" : "a path");
    ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row), mid_y(row)}, {node})) << editor.output();
    alone = {node};
    source.selection = alone;
    {
      // The panels as the window lays them out: W is a labelled value, X
      // a number field.
      renderer::window::Bands mirror;
      (void)mirror.sync(source);
      const ui::RoleEntry* w = mirror.inspector().roles.get(ui::role_id("inspector/size/width"));
      const ui::RoleEntry* x = mirror.inspector().roles.get(ui::role_id("inspector/position/x"));
      ASSERT_NE(w, nullptr);
      ASSERT_NE(x, nullptr);
      EXPECT_EQ(w->kind, ui::RoleKind::Text) << "W is read-only";
      EXPECT_EQ(x->kind, ui::RoleKind::NumberField);
    }
    const std::optional<ui::Rect> width = wheel_inspector_to(window, source, "inspector/size/width");
    ASSERT_TRUE(width.has_value());
    settle(window, *width);
    const auto resting = look(window, *width);
    const std::size_t tools = editor.log_count("tool changed");
    const std::optional<std::uint64_t> revision = revision_now();
    ASSERT_TRUE(revision.has_value());
    click(window, mid_x(*width), mid_y(*width));
    type(window, "5");
    // Away from the field, so that nothing drawn for the pointer covers it.
    move(window, renderer::window::Bands::kPanelWidth + 40.0F, size.second - 300.0F);
    settle(window, *width);
    EXPECT_EQ(look(window, *width), resting) << "W shows a caret or a typed digit";
    EXPECT_EQ(editor.log_count("field edited"), 0u) << editor.output();
    EXPECT_EQ(editor.log_count("tool changed"), tools) << editor.output();
    EXPECT_EQ(run.control->selected(), alone) << editor.output();
    EXPECT_EQ(revision_now(), revision) << "the document changed";
  }

  // X opened and left as it was, then Enter.
  const std::optional<ui::Rect> x_field = wheel_inspector_to(window, source, "inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  settle(window, *x_field);
  ASSERT_TRUE(click_changes(window, mid_x(*x_field), mid_y(*x_field), *x_field)) << "X opens no caret";
  keys(window, {"Return"});
  keys(window, {"f"});
  ASSERT_TRUE(editor.wait_for_log("tool changed tool=frame")) << editor.output();
  const float left = renderer::window::Bands::kPanelWidth + 40.0F;
  drag(window, {left, size.second - 280.0F}, {left + 90.0F, size.second - 200.0F}, 6);
  const auto drawn_by = Clock::now() + kPatience;
  std::vector<domain::NodeId> drawn;
  while (Clock::now() < drawn_by) {
    drawn = run.control->selected();
    if (drawn.size() == 1 && drawn.front() != path) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(drawn.size(), 1u) << editor.output();
  EXPECT_NE(drawn.front(), path) << "the drag drew a frame, which is selected" << editor.output();
  EXPECT_EQ(editor.log_count("field edited"), 0u) << "Enter on an unchanged X edits nothing" << editor.output();
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document after = saved();
  EXPECT_EQ(after.scene(scene)->node(after.scene(scene)->root())->children.size(), 3u)
      << "the text, the path and the frame";
  editor.kill(SIGTERM);
}

// An inspector field being edited takes the caret where it is clicked: X
// opened by a double click, a click between its first two digits and a
// digit typed there put the digit between them.
TEST_F(InspectorEndToEnd, AClickInTheXFieldBeingEditedPutsTheTypedDigitWhereItLands) {
  const Prepared p = prepared_document();
  Opened run = open_saved(p.document, "caret");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;

  const Places shown = places(p.document, p.scene, {}, size);
  ASSERT_EQ(shown.rows.size(), 3u);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(shown.rows[1]), mid_y(shown.rows[1])}, {p.b}))
      << editor.output();
  renderer::window::BandsSource source = window_bands_source(p.document, window);
  const std::vector<domain::NodeId> b_alone{p.b};
  source.selection = b_alone;
  int notches = 0;
  const std::optional<ui::Rect> x_field = wheel_inspector_to(window, source, "inspector/position/x", &notches);
  ASSERT_TRUE(x_field.has_value());
  // Where the field's text "160" begins and the font it is set in, from a
  // mirror of the panels.
  const std::optional<ui::Rect> value = inspector_box(source, notches, "inspector/position/x/value");
  ASSERT_TRUE(value.has_value());
  renderer::window::Bands mirror;
  (void)mirror.sync(source);
  const domain::Node* shown_value = mirror.inspector().scene.node(ui::role_id("inspector/position/x/value"));
  ASSERT_NE(shown_value, nullptr);
  const auto* text = shown_value->data.get_if<domain::Text>();
  ASSERT_TRUE(text != nullptr && !text->spans.empty());
  ASSERT_EQ(text->content(), "160");
  renderer::layout::Shaper measure;
  const float between = value->x + ui::TextField::prefix_width("160", text->spans.front(), measure, 1);

  settle(window, *x_field);
  const auto resting = look(window, *x_field);
  double_click(window, mid_x(*x_field), mid_y(*x_field));
  ASSERT_TRUE(changes(window, *x_field, resting)) << "X opens no caret" << editor.output();
  settle(window, *x_field);
  const auto chosen = look(window, *x_field);
  click(window, between, mid_y(*value));
  ASSERT_TRUE(changes(window, *x_field, chosen)) << "the click left the field as it was" << editor.output();
  type(window, "2");
  keys(window, {"Return"});
  ASSERT_TRUE(editor.wait_for_log("field edited field=x value=1260")) << editor.output();
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document document = saved();
  EXPECT_EQ(document.scene(p.scene)->node(p.b)->transform.translation.x, 1260.0F)
      << "the digit goes where the click put the caret";
  editor.kill(SIGTERM);
}

// A clicked layer row holds the keyboard, so the R typed next is the
// row's, which has no use for it; Escape gives the keys back to the canvas,
// where R picks the rectangle tool and a drag draws a rectangle that shows
// and is saved.
TEST_F(InspectorEndToEnd, EscapeOnAClickedLayerRowGivesRBackToTheCanvasWhereADragDrawsARectangle) {
  const Prepared p = prepared_document();
  Opened run = open_saved(p.document, "row-keys");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;

  const Places shown = places(p.document, p.scene, {}, size);
  ASSERT_EQ(shown.rows.size(), 3u);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(shown.rows[1]), mid_y(shown.rows[1])}, {p.b}))
      << editor.output();
  const std::string rectangle_tool = "tool changed tool=rectangle";
  const std::size_t picked = editor.log_count(rectangle_tool);
  keys(window, {"r", "Escape", "r"});
  ASSERT_TRUE(editor.wait_for_log_count(rectangle_tool, picked + 1)) << editor.output();
  // The row's Escape only let go of the keys; the canvas's would have
  // dropped the selection.
  EXPECT_EQ(run.control->selected(), std::vector<domain::NodeId>{p.b}) << editor.output();

  const float left = renderer::window::Bands::kPanelWidth + 40.0F;
  const ui::Rect area{left, size.second - 280.0F, 90.0F, 80.0F};
  settle(window, area);
  const auto before = look(window, area);
  drag(window, {area.x, area.y}, {area.x + area.width, area.y + area.height}, 6);
  ASSERT_TRUE(changes(window, area, before)) << "no rectangle shows";
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document document = saved();
  const domain::Scene* scene = document.scene(p.scene);
  ASSERT_NE(scene, nullptr);
  const std::vector<domain::NodeId>& stack = scene->node(scene->root())->children;
  ASSERT_EQ(stack.size(), 4u) << "A, B, C and the rectangle drawn";
  EXPECT_EQ(scene->node(stack.back())->data.get_if<domain::Frame>(), nullptr) << "a rectangle, not a frame";
  EXPECT_EQ(run.control->selected(), std::vector<domain::NodeId>{stack.back()});
  editor.kill(SIGTERM);
}

// ----------------------------------------------- the inspector's place

// "Welcome", stroked and exported as PDF, and "Settings", exported as
// PNG: frames with a long inspector.
struct Exporting {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId welcome, settings;
};

Exporting exporting_document() {
  Exporting e;
  domain::Scene scene = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (const bool first : {true, false}) {
    domain::Frame box = domain::Frame::with_size(120, 80);
    box.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
    box.strokes = {domain::Stroke::solid({0.0F, 0.0F, 0.0F, 1.0F}, 1.0F)};
    domain::Node frame = renderer::scene_draw::new_node_owned_name(first ? "Welcome" : "Settings", domain::NodeData{box});
    frame.transform.translation = {first ? 0.0F : 200.0F, 0, 0};
    frame.exports = {domain::ExportSetting{first ? domain::ExportFormat::Pdf : domain::ExportFormat::Png, 1.0F, ""}};
    (first ? e.welcome : e.settings) = frame.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), kEnd).has_value());
  }
  e.scene = e.document.add_scene(std::move(scene));
  return e;
}

// Wheeled down a long inspector, a committed stroke weight leaves it where
// it was; each node's Export writes the path that node shows (its own
// name, its own format), and a refusal shows whole in the Status row; and
// with nothing selected the document section shows from the top.
TEST_F(InspectorEndToEnd, TheInspectorKeepsItsPlaceThroughACommitShowsEachNodesOwnExportPathAndItsTopWhenEmpty) {
  const Exporting e = exporting_document();
  Opened run = open_saved(e.document, "place");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const std::pair<float, float> size = *run.size;
  // The layer rows read Settings, Welcome.
  const Places shown = places(e.document, e.scene, {}, size);
  ASSERT_EQ(shown.rows.size(), 2u);
  const ui::Rect row_settings = shown.rows[0], row_welcome = shown.rows[1];
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_welcome), mid_y(row_welcome)}, {e.welcome}))
      << editor.output();

  renderer::window::BandsSource source = window_bands_source(e.document, window);
  std::vector<domain::NodeId> selection{e.welcome};
  source.selection = selection;
  const auto section = [](domain::ExportFormat format, std::string path, std::string status = "") {
    return renderer::window::BandExportSection{{domain::ExportSetting{format, 1.0F, ""}}, {"Projects"}, 0,
                                               std::move(path), false, std::move(status)};
  };
  source.export_section = section(domain::ExportFormat::Pdf, "exports/Welcome.pdf");

  // The weight field wheeled into view; the rows above it as they look.
  int notches = 0;
  const std::optional<ui::Rect> weight = wheel_inspector_to(window, source, "inspector/stroke/0/width", &notches);
  ASSERT_TRUE(weight.has_value());
  ASSERT_GT(notches, 0);
  const ui::Rect column = shown.column;
  const ui::Rect above{column.x, column.y, column.width, std::max(weight->y - 8.0F - column.y, 8.0F)};
  settle(window, above);
  const auto before = look(window, above);
  retype(window, *weight, "4");
  ASSERT_TRUE(save(editor, window)) << editor.output();
  EXPECT_EQ(saved().scene(e.scene)->node(e.welcome)->data.get_if<domain::Frame>()->strokes.front().width, 4.0F);
  settle(window, above);
  EXPECT_EQ(look(window, above), before) << "the inspector stayed where it was wheeled to";

  // Welcome's Export writes its own name as PDF.
  const std::optional<ui::Rect> publish = wheel_inspector_to(window, source, "inspector/export/0/publish");
  ASSERT_TRUE(publish.has_value());
  click(window, mid_x(*publish), mid_y(*publish));
  ASSERT_TRUE(editor.wait_for_log("inspector export answered status=Exported exports/Welcome.pdf")) << editor.output();
  EXPECT_TRUE(fs::exists(root() / "exports" / "Welcome.pdf"));

  // Still wheeled down there, a click on the empty canvas leaves nothing
  // selected: the document section shows from its top.
  renderer::window::BandsSource empty = window_bands_source(e.document, window);
  const std::optional<ui::Rect> header = inspector_box(empty, 0, "inspector/document/header");
  ASSERT_TRUE(header.has_value());
  ASSERT_TRUE(click_selects(*run.control, window,
                            {renderer::window::Bands::kPanelWidth + 40.0F, size.second - 280.0F}, {}))
      << editor.output();
  EXPECT_TRUE(shows_ink(window, *header)) << "\"Document\" shows at the top";

  // Settings' Export writes Settings as PNG, not Welcome's path.
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_settings), mid_y(row_settings)}, {e.settings}))
      << editor.output();
  selection = {e.settings};
  source.selection = selection;
  source.export_section = section(domain::ExportFormat::Png, "exports/Settings.png");
  const std::optional<ui::Rect> own = wheel_inspector_to(window, source, "inspector/export/0/publish");
  ASSERT_TRUE(own.has_value());
  click(window, mid_x(*own), mid_y(*own));
  ASSERT_TRUE(editor.wait_for_log("inspector export answered status=Exported exports/Settings.png"))
      << editor.output();
  EXPECT_TRUE(fs::exists(root() / "exports" / "Settings.png"));

  // A path that is no picture's: the refusal shows whole in the Status
  // row, down to its last line.
  source.export_section->status = "Exported exports/Settings.png";
  const std::optional<ui::Rect> path = wheel_inspector_to(window, source, "inspector/export/path");
  ASSERT_TRUE(path.has_value());
  retype(window, *path, "exports/Settings.txt");
  source.export_section->path = "exports/Settings.txt";
  const std::optional<ui::Rect> again = wheel_inspector_to(window, source, "inspector/export/0/publish");
  ASSERT_TRUE(again.has_value());
  const std::string refused = "inspector export refused reason=";
  click(window, mid_x(*again), mid_y(*again));
  ASSERT_TRUE(editor.wait_for_log(refused)) << editor.output();
  const std::string log = editor.output();
  const std::size_t from = log.find(refused) + refused.size();
  source.export_section->status = log.substr(from, log.find('\n', from) - from);
  ASSERT_GT(source.export_section->status.size(), 60u) << "a refusal longer than a line";
  int down = 0;
  ASSERT_TRUE(wheel_inspector_to(window, source, "inspector/export/status", &down).has_value());
  const std::optional<ui::Rect> said = inspector_box(source, down, "inspector/export/status/value");
  ASSERT_TRUE(said.has_value());
  ASSERT_GT(said->height, 32.0F) << "the mirror wraps it onto three lines or more";
  const ui::Rect last_line{said->x, said->y + said->height - 14.0F, said->width, 12.0F};
  EXPECT_TRUE(shows_ink(window, last_line, 8)) << "the refusal's last line shows";
  editor.kill(SIGTERM);
}

// A path drawn with the pen (P, three clicks on the canvas, Enter) shows in
// its X and Y fields where its outline sits, not the origin its points are
// kept under: the panel copy's X is the saved path's left edge, and the
// window inks its X field as wide as that number.
TEST_F(InspectorEndToEnd, APenPathShowsWhereItSitsInItsXAndYFields) {
  const Prepared p = prepared_document();
  Opened run = open_saved(p.document, "pen-xy");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto [width, height] = *run.size;
  // Three points in the canvas's lower left, clear of the panels.
  const float left = renderer::window::Bands::kPanelWidth;
  const std::vector<std::pair<float, float>> anchors{
      {std::round(left + 60.0F), std::round(height - 220.0F)},
      {std::round(left + 140.0F), std::round(height - 120.0F)},
      {std::round(left + 220.0F), std::round(height - 200.0F)}};
  const std::size_t pens = editor.log_count("tool changed tool=pen");
  keys(window, {"p"});
  ASSERT_TRUE(editor.wait_for_log_count("tool changed tool=pen", pens + 1)) << editor.output();
  const std::size_t selects = editor.log_count("tool changed tool=select");
  for (const auto& [x, y] : anchors) click(window, x, y);
  keys(window, {"Return"});
  ASSERT_TRUE(editor.wait_for_log_count("tool changed tool=select", selects + 1)) << editor.output();
  const auto picked_by = Clock::now() + kPatience;
  while (run.control->selected().size() != 1 && Clock::now() < picked_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::vector<domain::NodeId> selection = run.control->selected();
  ASSERT_EQ(selection.size(), 1u) << "the finished path is selected";
  ASSERT_TRUE(save(editor, window)) << editor.output();
  const domain::Document document = saved();
  const domain::Scene* scene = document.scene(p.scene);
  ASSERT_NE(scene, nullptr);
  const domain::Node* pen = scene->node(selection.front());
  ASSERT_NE(pen, nullptr);
  const auto* path = pen->data.get_if<domain::Path>();
  ASSERT_NE(path, nullptr) << pen->name;
  ASSERT_EQ(path->subpaths.size(), 1u);
  // The pressed points, as the path keeps them: three corners, two lines.
  base::Vec2 corner = path->subpaths.front().start;
  for (const domain::Segment& segment : path->subpaths.front().segments) {
    const auto* line = std::get_if<domain::Segment::Line>(&segment.kind);
    ASSERT_NE(line, nullptr);
    corner = {std::min(corner.x, line->to.x), std::min(corner.y, line->to.y)};
  }
  corner = {corner.x + pen->transform.translation.x, corner.y + pen->transform.translation.y};
  ASSERT_GT(std::abs(corner.x - pen->transform.translation.x), 1.0F) << "the points lie away from the origin";

  // The window's own inspector, built for the saved path, shows its box.
  const renderer::window::BandsSource source = panels_source(document, p.scene, selection, {width, height});
  renderer::window::Bands bands;
  (void)bands.sync(source);
  const auto shown = [&](const char* role) {
    const domain::Node* value = bands.inspector().scene.node(ui::role_id(role));
    return value != nullptr && value->data.get_if<domain::Text>() != nullptr
               ? value->data.get_if<domain::Text>()->content()
               : std::string();
  };
  const std::string x_text = shown("inspector/position/x/value");
  const std::string y_text = shown("inspector/position/y/value");
  ASSERT_FALSE(x_text.empty());
  ASSERT_FALSE(y_text.empty());
  EXPECT_NEAR(std::stof(x_text), corner.x, 0.01F) << x_text;
  EXPECT_NEAR(std::stof(y_text), corner.y, 0.01F) << y_text;

  // On screen the X field's value is right-aligned 9 points inside it, 7.2
  // points a character: its first character is inked where a lone "0"
  // would leave the field blank.
  ASSERT_GE(x_text.size(), 2u) << x_text;
  const std::optional<ui::Rect> field = wheel_inspector_to(window, source, "inspector/position/x");
  ASSERT_TRUE(field.has_value()) << "no X field in view";
  const float right = field->x + field->width - 9.0F;
  const float first = right - 7.2F * static_cast<float>(x_text.size());
  EXPECT_TRUE(shows_ink(window, {first, field->y + 7.0F, 7.2F * (static_cast<float>(x_text.size()) - 1.0F), 14.0F}, 8))
      << "the X field does not show " << x_text;
  editor.kill(SIGTERM);
}

// A frame exported as PDF and as PNG at 2× with the suffix "@2x": the two
// rows share the node's one path, and the second row's Export writes a PNG
// under it, twice the frame's size, and no PDF of that name.
TEST_F(InspectorEndToEnd, ASecondExportRowPublishesItsOwnFormatUnderTheNodesPath) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame box = domain::Frame::with_size(120, 80);
  box.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node frame = renderer::scene_draw::new_node_owned_name("Welcome", domain::NodeData{box});
  const std::vector<domain::ExportSetting> rows{domain::ExportSetting{domain::ExportFormat::Pdf, 1.0F, ""},
                                                domain::ExportSetting{domain::ExportFormat::Png, 2.0F, "@2x"}};
  frame.exports = rows;
  const domain::NodeId welcome = frame.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(frame), kEnd).has_value());
  const domain::SceneId scene = document.add_scene(std::move(page));
  Opened run = open_saved(document, "export-rows");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const Places shown = places(document, scene, {}, *run.size);
  ASSERT_EQ(shown.rows.size(), 1u);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(shown.rows[0]), mid_y(shown.rows[0])}, {welcome}))
      << editor.output();

  renderer::window::BandsSource source = window_bands_source(document, window);
  const std::vector<domain::NodeId> selection{welcome};
  source.selection = selection;
  source.export_section = renderer::window::BandExportSection{rows, {"Projects"}, 0, "exports/Welcome.pdf", false, ""};
  const std::optional<ui::Rect> second = wheel_inspector_to(window, source, "inspector/export/1/publish");
  ASSERT_TRUE(second.has_value()) << "no Export button on the second row";
  click(window, mid_x(*second), mid_y(*second));
  ASSERT_TRUE(editor.wait_for_log("inspector export answered status=Exported exports/Welcome@2x.png"))
      << editor.output();
  // The file is a PNG (its signature, then the header's width and height).
  const std::string bytes = slurp(root() / "exports" / "Welcome@2x.png");
  ASSERT_GE(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(word(16), 240u);
  EXPECT_EQ(word(20), 160u);
  EXPECT_FALSE(fs::exists(root() / "exports" / "Welcome@2x.pdf"));
  EXPECT_FALSE(fs::exists(root() / "exports" / "Welcome.pdf")) << "the first row was not the one published";
  editor.kill(SIGTERM);
}

// A package opened afresh, a frame turned by 30 degrees selected: the
// rotation field shows its angle sign "∠" beside the value.
TEST_F(InspectorEndToEnd, AReopenedFramesRotationFieldShowsItsAngleSign) {
  Prepared p = prepared_document();
  {
    domain::Scene scene = *p.document.scene(p.scene);
    ASSERT_TRUE(scene.edit_node(p.a, [](domain::Node& n) {
      n.transform.rotation = base::Quat{0.0F, 0.0F, std::sin(0.2617994F), std::cos(0.2617994F)};
    }));
    p.document = domain::Document::untitled();
    p.scene = p.document.add_scene(std::move(scene));
  }
  Opened run = open_saved(p.document, "angle-sign");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const Places shown = places(p.document, p.scene, {}, *run.size);
  ASSERT_EQ(shown.rows.size(), 3u);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(shown.rows[2]), mid_y(shown.rows[2])}, {p.a}))
      << editor.output();
  const std::vector<domain::NodeId> selection{p.a};
  const renderer::window::BandsSource source = panels_source(p.document, p.scene, selection, *run.size);
  renderer::window::Bands bands;
  (void)bands.sync(source);
  const domain::Node* label = bands.inspector().scene.node(ui::role_id("inspector/position/rotation/label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->data.get_if<domain::Text>()->content(), "\u2220");
  const std::optional<ui::Rect> sign = wheel_inspector_to(window, source, "inspector/position/rotation/label");
  ASSERT_TRUE(sign.has_value()) << "no rotation label in view";
  EXPECT_TRUE(shows_ink(window, *sign, 6)) << "the rotation field shows no angle sign";
  editor.kill(SIGTERM);
}

// Wheeled down Welcome's long inspector, a click on Settings' row shows
// Settings' inspector from its top, as it looks when chosen first.
TEST_F(InspectorEndToEnd, AnotherNodeChosenShowsItsInspectorFromTheTop) {
  const Exporting e = exporting_document();
  Opened run = open_saved(e.document, "top-again");
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const Places shown = places(e.document, e.scene, {}, *run.size);
  ASSERT_EQ(shown.rows.size(), 2u);
  const ui::Rect row_settings = shown.rows[0], row_welcome = shown.rows[1];
  const ui::Rect column = shown.column;
  const ui::Rect top{column.x, column.y, column.width, 160.0F};

  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_settings), mid_y(row_settings)}, {e.settings}))
      << editor.output();
  settle(window, top);
  const auto fresh = look(window, top);
  ASSERT_FALSE(fresh.empty());

  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_welcome), mid_y(row_welcome)}, {e.welcome}))
      << editor.output();
  settle(window, top);
  const auto welcome_top = look(window, top);
  wheel(window, mid_x(column), mid_y(column), 6);
  ASSERT_TRUE(changes(window, top, welcome_top)) << "the wheel moved Welcome's inspector";

  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row_settings), mid_y(row_settings)}, {e.settings}))
      << editor.output();
  settle(window, top);
  EXPECT_EQ(look(window, top), fresh) << "Settings' inspector shows from its top";
  editor.kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
