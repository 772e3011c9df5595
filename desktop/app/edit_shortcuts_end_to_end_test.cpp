// Selection edits as a person makes them in the real `Florn` under Xvfb:
// layer rows clicked and shift-clicked in the left panel, then Ctrl+G,
// Ctrl+Shift+G, Ctrl+D and Alt+A. After each the package saved with Ctrl+S
// holds the change; Ctrl+Z and Ctrl+S give back the earlier scene file byte
// for byte, and Ctrl+Shift+Z and Ctrl+S the changed one.

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/cursorfont.h>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/input/camera_fit.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/passes/text/measure.hpp"
#include "shell/standard_cursor.hpp"
#include "shell/testing/xvfb.hpp"
#include "ui/bands/left_panel/left_panel.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr char kPackage[] = "layers.florn";
constexpr char kSaved[] = "document saved locator=1/layers.florn";

struct Prepared {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId a, b;
};

// One 2D scene "Layers": frames "A" 80 × 60 at (100, 100) and "B" at
// (300, 200).
Prepared prepared_document() {
  Prepared p;
  domain::Scene scene = domain::Scene::new_with_root("Layers", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto frame = [&](const char* name, float x, float y) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(80, 60)});
    node.transform.translation = {x, y, 0};
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd).has_value());
    return id;
  };
  p.a = frame("A", 100, 100);
  p.b = frame("B", 300, 200);
  p.scene = p.document.add_scene(std::move(scene));
  return p;
}

class EditShortcutsEndToEnd : public LiveEditor {
 protected:
  // The saved package's document and its one scene file, read back with
  // the storage reader.
  struct Saved {
    domain::Document document = domain::Document::untitled();
    std::string scene_file;
  };

  Saved read_saved() const {
    Saved saved;
    auto opened = store()->open(at(kPackage));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    if (opened) saved.document = std::move(opened->document);
    auto package = store()->open_package(at(kPackage));
    EXPECT_TRUE(package);
    if (!package) return saved;
    auto container = package->open_container();
    EXPECT_TRUE(container);
    if (!container) return saved;
    const std::vector<std::string> scenes = (*container)->list("scenes/");
    EXPECT_EQ(scenes.size(), 1U);
    if (scenes.size() != 1) return saved;
    auto bytes = (*container)->read(scenes.front());
    EXPECT_TRUE(bytes);
    if (bytes) saved.scene_file = std::move(*bytes);
    return saved;
  }

  // Presses `chords`, then Ctrl+S, and waits for the save to be logged.
  Saved press_and_save(const EditorProcess& editor, std::uint64_t window, std::vector<std::string> chords) {
    const std::size_t saves = count(editor.output(), kSaved);
    chords.emplace_back("ctrl+s");
    keys(window, chords);
    const auto deadline = Clock::now() + kPatience;
    while (count(editor.output(), kSaved) <= saves && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(count(editor.output(), kSaved), saves) << "no save was logged\n" << editor.output();
    return read_saved();
  }

  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
  }

  // Where the left panel shows layer row `row` of `document`, in window
  // points: the panel laid out as the window lays it out, under the 48-point
  // top bar.
  static ui::Rect row_box(const domain::Document& document, const domain::SceneId& scene, std::size_t row) {
    renderer::window::BandIcons icons;
    ui::left_panel::LeftPanel panel(720.0F - renderer::window::Bands::kTopBarHeight);
    EXPECT_TRUE(panel.rebuild(renderer::window::left_panel_model_of(document, scene, {}), icons));
    renderer::layout::Shaper measure;
    (void)panel.layout(measure);
    const std::optional<ui::Rect> box = panel.bounds(fmt::format("left-panel/row/{}", row));
    EXPECT_TRUE(box.has_value()) << "no row " << row;
    ui::Rect at = box.value_or(ui::Rect{});
    at.y += renderer::window::Bands::kTopBarHeight;
    return at;
  }

  // Clicks the first row and shift-clicks the last of `rows` (a range).
  void select_rows(std::uint64_t window, const domain::Document& document, const domain::SceneId& scene,
                   std::size_t first, std::optional<std::size_t> last = std::nullopt) {
    const ui::Rect from = row_box(document, scene, first);
    click(window, from.x + from.width * 0.45F, from.y + from.height / 2);
    if (!last) return;
    const ui::Rect to = row_box(document, scene, *last);
    click(window, to.x + to.width * 0.45F, to.y + to.height / 2, {"shift"});
  }

  // Waits until the box shows more than a plain fill: the row is drawn.
  bool drawn(std::uint64_t window, const ui::Rect& box) const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (auto shot = screenshot(window)) {
        const auto first = shot->at(static_cast<std::uint32_t>(box.x + 2), static_cast<std::uint32_t>(box.y + 2));
        for (float x = box.x + 2; x < box.x + box.width - 2; x += 1) {
          for (float y = box.y + 2; y < box.y + box.height - 2; y += 1) {
            if (shot->at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) != first) return true;
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
};

const domain::Node* node_of(const domain::Document& document, const domain::SceneId& scene, const domain::NodeId& id) {
  const domain::Scene* s = document.scene(scene);
  return s != nullptr ? s->node(id) : nullptr;
}

std::vector<domain::NodeId> top_level(const domain::Document& document, const domain::SceneId& scene) {
  const domain::Scene* s = document.scene(scene);
  if (s == nullptr || s->node(s->root()) == nullptr) return {};
  return s->node(s->root())->children;
}

TEST_F(EditShortcutsEndToEnd, GroupUngroupDuplicateAndAlignFromLayerRowsUndoToTheSavedBytes) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at(kPackage), p.document, nullptr));
  auto editor = launch("edit-shortcuts");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U) << editor->output();
  Control control(port(), token());
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at(kPackage).root, kPackage}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor->output();
  ASSERT_TRUE(drawn(window, row_box(p.document, p.scene, 1))) << "the layer rows are not drawn";

  // The first save writes the package as the editor writes it.
  Saved before = press_and_save(*editor, window, {});
  ASSERT_FALSE(before.scene_file.empty());

  struct Step {
    const char* name;
    std::vector<std::string> chords;
  };
  // Each step: rows selected from the state saved before it, the shortcut,
  // a check of the saved document, then undo and redo.
  const auto step = [&](const Step& s, const auto& select, const auto& check) {
    SCOPED_TRACE(s.name);
    select(before.document);
    const Saved after = press_and_save(*editor, window, s.chords);
    EXPECT_NE(after.scene_file, before.scene_file) << "the shortcut changed nothing";
    check(before.document, after.document);
    EXPECT_EQ(press_and_save(*editor, window, {"ctrl+z"}).scene_file, before.scene_file);
    EXPECT_EQ(press_and_save(*editor, window, {"ctrl+shift+z"}).scene_file, after.scene_file);
    before = after;
  };

  // Rows list the topmost node first: B (row 0), then A.
  step({"group", {"ctrl+g"}}, [&](const domain::Document& d) { select_rows(window, d, p.scene, 0, 1); },
       [&](const domain::Document&, const domain::Document& d) {
         const auto top = top_level(d, p.scene);
         ASSERT_EQ(top.size(), 1U);
         const domain::Node* group = node_of(d, p.scene, top[0]);
         ASSERT_NE(group, nullptr);
         EXPECT_NE(group->data.get_if<domain::Group>(), nullptr);
         EXPECT_EQ(group->children, (std::vector<domain::NodeId>{p.a, p.b}));
       });

  // The group is row 0.
  step({"ungroup", {"ctrl+shift+g"}}, [&](const domain::Document& d) { select_rows(window, d, p.scene, 0); },
       [&](const domain::Document&, const domain::Document& d) {
         EXPECT_EQ(top_level(d, p.scene), (std::vector<domain::NodeId>{p.a, p.b}));
         ASSERT_NE(node_of(d, p.scene, p.a), nullptr);
         EXPECT_EQ(node_of(d, p.scene, p.a)->transform.translation.x, 100.0F);
         EXPECT_EQ(node_of(d, p.scene, p.b)->transform.translation.y, 200.0F);
       });

  step({"duplicate", {"ctrl+d"}}, [&](const domain::Document& d) { select_rows(window, d, p.scene, 0, 1); },
       [&](const domain::Document&, const domain::Document& d) {
         const auto top = top_level(d, p.scene);
         ASSERT_EQ(top.size(), 4U);
         std::vector<std::string> names;
         for (const domain::NodeId& id : top) names.push_back(node_of(d, p.scene, id)->name);
         std::ranges::sort(names);
         EXPECT_EQ(names, (std::vector<std::string>{"A", "A", "B", "B"}));
         EXPECT_NE(std::ranges::find(top, p.a), top.end());
         EXPECT_NE(std::ranges::find(top, p.b), top.end());
       });

  // Two neighbouring rows whose nodes stand at different x.
  std::vector<domain::NodeId> aligned;
  step({"align left", {"alt+a"}},
       [&](const domain::Document& d) {
         const auto model = renderer::window::left_panel_model_of(d, p.scene, {});
         for (std::size_t i = 0; i + 1 < model.rows.size(); ++i) {
           const float x0 = node_of(d, p.scene, model.rows[i].node)->transform.translation.x;
           const float x1 = node_of(d, p.scene, model.rows[i + 1].node)->transform.translation.x;
           if (x0 == x1) continue;
           aligned = {model.rows[i].node, model.rows[i + 1].node};
           select_rows(window, d, p.scene, i, i + 1);
           return;
         }
         ADD_FAILURE() << "no neighbouring rows at different x";
       },
       [&](const domain::Document& was, const domain::Document& d) {
         ASSERT_EQ(aligned.size(), 2U);
         const float left = std::min(node_of(was, p.scene, aligned[0])->transform.translation.x,
                                     node_of(was, p.scene, aligned[1])->transform.translation.x);
         for (const domain::NodeId& id : aligned) {
           ASSERT_NE(node_of(d, p.scene, id), nullptr);
           EXPECT_EQ(node_of(d, p.scene, id)->transform.translation.x, left);
         }
       });
}

// Rows A and B grouped with Ctrl+G: the group is selected and outlined
// round what it holds (the outline crosses the gap between the frames),
// with its resize handle at the bottom-right corner showing the diagonal
// double arrow; Ctrl+Z and Ctrl+Shift+Z take the group back and repeat it.
TEST_F(EditShortcutsEndToEnd, AGroupIsOutlinedRoundWhatItHoldsAndItsCornerShowsTheDiagonalArrow) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at(kPackage), p.document, nullptr));
  // The core font's corner mark, read before the editor shows anything.
  const auto corner_mark = shell::testing::font_cursor(server_->display(), XC_top_left_corner);
  ASSERT_TRUE(corner_mark) << corner_mark.error();
  auto editor = launch("group-outline");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U) << editor->output();
  Control control(port(), token());
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at(kPackage).root, kPackage}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor->output();
  ASSERT_TRUE(drawn(window, row_box(p.document, p.scene, 1))) << "the layer rows are not drawn";

  // The view the editor's fit puts the frames in (scale 1, left panel shown).
  const auto [width, height] = window_size(window);
  ASSERT_GT(width, 0U);
  const domain::Bounds frames{100, 100, 380, 260};
  const renderer::camera::Camera2d view = renderer::window::fitted_camera(
      renderer::camera::Camera2d{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}, 1.0F}, frames,
      shell::PhysicalSize{width, height}, 1.0, true);
  const auto on_screen = [&](float x, float y) {
    const base::Vec2 at = view.scene_to_screen({x, y});
    return std::pair<float, float>{std::round(at.x), std::round(at.y)};
  };
  // Strips just above the frames' common top edge (A's name hangs below
  // it): over A, and in the gap between A and B.
  const auto [over_a_x, top_y] = on_screen(140, 100);
  const float gap_x = on_screen(240, 100).first;
  const ui::Rect gap{gap_x - 20, top_y - 3, 40, 3};
  const ui::Rect over_a{over_a_x - 20, top_y - 3, 40, 3};
  keys(window, {"shift+1"});
  settle(window, gap);
  const auto empty_gap = look(window, gap);
  ASSERT_FALSE(empty_gap.empty());
  const auto bare_a = look(window, over_a);

  select_rows(window, p.document, p.scene, 0, 1);
  ASSERT_TRUE(changes(window, over_a, bare_a)) << "A's outline is drawn";
  settle(window, over_a);
  EXPECT_EQ(look(window, gap), empty_gap) << "two frames are outlined one by one";
  const auto outlined_a = look(window, over_a);

  Saved grouped = press_and_save(*editor, window, {"ctrl+g"});
  const auto top = top_level(grouped.document, p.scene);
  ASSERT_EQ(top.size(), 1U);
  const domain::NodeId group = top.front();
  EXPECT_EQ(control.selected(), std::vector<domain::NodeId>{group});
  ASSERT_TRUE(changes(window, gap, empty_gap)) << "the group's outline crosses the gap";
  settle(window, gap);
  // The group's top edge lies where A's was: a whole row of the gap takes
  // the colour A's outline brought.
  std::vector<std::array<std::uint8_t, 3>> outline_colours;
  for (const auto& pixel : outlined_a) {
    if (std::ranges::find(bare_a, pixel) == bare_a.end()) outline_colours.push_back(pixel);
  }
  ASSERT_FALSE(outline_colours.empty());
  const auto crossing = look(window, gap);
  const auto outlined = std::ranges::count_if(
      crossing, [&](const auto& pixel) { return std::ranges::find(outline_colours, pixel) != outline_colours.end(); });
  EXPECT_GE(outlined, 40) << "a row of outline across the gap";

  // Its bottom-right handle shows the north-west/south-east arrow.
  const auto [corner_x, corner_y] = on_screen(380, 260);
  move(window, corner_x, corner_y);
  const shell::CursorImage arrow = shell::diagonal_resize_image(shell::StandardCursor::ResizeNorthWestSouthEast);
  const auto shows_arrow = [&](const shell::testing::CursorImage& shown) {
    if (shown.width != arrow.width || shown.height != arrow.height || shown.hot_x != arrow.hot_x) return false;
    for (std::size_t i = 0; i < shown.argb.size(); ++i) {
      if ((shown.argb[i] >> 24U) != arrow.rgba[i * 4 + 3]) return false;
    }
    return true;
  };
  bool shown = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(30); !shown && Clock::now() < deadline;) {
    const auto now = shell::testing::pointer_cursor(server_->display());
    shown = now && shows_arrow(*now);
    EXPECT_FALSE(now && *now == *corner_mark) << "the corner mark of the core font";
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << "the bottom-right handle shows the diagonal double arrow";

  // Undo takes the group away, and redo brings it back.
  EXPECT_EQ(top_level(press_and_save(*editor, window, {"ctrl+z"}).document, p.scene),
            (std::vector<domain::NodeId>{p.a, p.b}));
  EXPECT_EQ(press_and_save(*editor, window, {"ctrl+shift+z"}).scene_file, grouped.scene_file);
}

}  // namespace
}  // namespace FLORN_UNIT
