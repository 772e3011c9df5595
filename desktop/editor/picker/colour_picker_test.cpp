// The editor window's colour picker on lavapipe: opened for a fill row and
// drawn beside the inspector, a drag on its field as one undo step (and
// aborted when the selection moves), screen samples applied or refused
// during a gesture, the image fill through a real image worker over a real
// project folder (a stale one dropped), and the panel kept inside the
// window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "application/raster/pure_png_decoder.hpp"
#include "base/text/format.hpp"
#include "editor/editor_areas.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"
#include "renderer/canvas/widgets/colour/colour_values.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Picker = PickerTesting;
using Images = ImageTesting;
namespace role = widgets::colour::role;
namespace lt = domain::layout::testing;

constexpr std::uint32_t kWidth = 900;
constexpr std::uint32_t kHeight = 700;
constexpr float kRowY = 100.0F;

domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

class ColourPickerWindow : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = lt::empty_scene();
    domain::Frame card = domain::Frame::with_size(100, 100);
    card.fill = {solid({1, 1, 1, 1}), domain::Paint{domain::Paint::Image{}}};
    card_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{card}, -300, -50));
    other_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Frame::with_size(40, 40)}, -300, 100));
    scene_ = document.add_scene(std::move(scene));
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Picker::set_size(*window, {kWidth, kHeight}, 1.0);
    window->areas().selection_operations.set_selection({card_});
  }

  const std::vector<domain::Paint>& fill() const {
    return window->context().session.document().scene(scene_)->node(card_)->data.get_if<domain::Frame>()->fill;
  }
  const widgets::colour::ColourPicker& picker() { return window->areas().pickers.colour_picker()->picker; }

  // The pointer at `role`'s region, `dx`, `dy` points into it.
  void move_to(std::string_view region, float dx, float dy) {
    const widgets::colour::RegionRect r = picker().region_rect(region);
    const base::Vec2 origin = picker().surface().origin;
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + dx, origin.y + r.y + dy});
  }
  void button(bool pressed) { Picker::input(*window, shell::events::MouseInput{pressed, shell::MouseButton::left}); }

  domain::SceneId scene_;
  domain::NodeId card_;
  domain::NodeId other_;
};

TEST_F(ColourPickerWindow, AFillRowOpensThePickerBesideTheInspectorAndAFieldDragIsOneUndoStep) {
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), fill()[0]);
  // Left of the inspector's swatch (it would cross the right edge), below the row.
  EXPECT_EQ(picker().surface().origin, (base::Vec2{900.0F - 280.0F + 16.0F - 320.0F, kRowY + 28.0F}));

  // The panel is drawn over the panels: the field's top right is the pure hue (red for white).
  CanvasFrame::FrameResult drawn;
  window->areas().canvas_frame.render_timed(drawn, capture);
  ASSERT_TRUE(drawn.has_value()) << drawn.error().message();
  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
  const widgets::colour::RegionRect field = picker().region_rect(role::saturation_value);
  const base::Vec2 origin = picker().surface().origin;
  const renderer::testing::Rgba corner = renderer::testing::pixel_at(
      *pixels, kWidth, static_cast<std::uint32_t>(origin.x + field.x + field.width - 4),
      static_cast<std::uint32_t>(origin.y + field.y + 3));
  EXPECT_GT(corner.r, 200);
  EXPECT_LT(corner.g, 60);
  EXPECT_LT(corner.b, 60);

  const std::size_t steps = window->context().session.history().undo_entries().size();
  move_to(role::saturation_value, 250, 150);
  button(true);
  ASSERT_TRUE(window->context().session.gesture().has_value());
  move_to(role::saturation_value, 280, 170);
  button(false);
  EXPECT_FALSE(window->context().session.gesture().has_value());
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value()) << "the picker stays open after its own step";
  const auto* dragged = std::get_if<domain::Paint::Solid>(&fill()[0].kind);
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(fill()[0], picker().paint());
  EXPECT_LT(dragged->color.green, 0.5F) << "saturated and darker than white";
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value()) << "the undo moved the document from under it";

  // Selecting another node mid-drag aborts the drag and closes the picker.
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  move_to(role::saturation_value, 250, 150);
  button(true);
  ASSERT_TRUE(window->context().session.gesture().has_value());
  EXPECT_NE(fill()[0], solid({1, 1, 1, 1}));
  window->areas().selection_operations.set_selection({other_});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  EXPECT_FALSE(window->context().session.gesture().has_value());
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps);
}

// With twenty colour styles the swatches hold three rows, two in view: the
// wheel over them brings the third up, and the swatch under the resting
// pointer is named by the control tooltip.
TEST_F(ColourPickerWindow, TheWheelScrollsTheSwatchesAndTheOneUnderThePointerIsNamed) {
  for (int i = 0; i < 20; ++i) {
    const std::string name = i == 19 ? "Newest" : fmt::format("Tone {}", i);
    // Ids made apart keep the table in the order made.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(window->context().session.apply_command(domain::command::Command{domain::command::InsertStyle{
        domain::Style{domain::StyleId::fresh(), name, domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 1, 0, 1})}}}}},
        SessionLocks{}).has_value());
  }
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  ASSERT_EQ(picker().styles().size(), 20u);
  move_to(role::styles, 32.0F + 12.0F, 24.0F + 12.0F);
  Picker::input(*window, shell::events::MouseWheelLines{0.0F, -2.0F});
  EXPECT_EQ(picker().styles_offset(), 40.0F) << "two lines down, held at the third row";
  move_to(role::styles, 32.0F + 12.0F, 24.0F + 12.0F);
  const std::optional<ui::Target> target = window->areas().tooltips.target();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->text, "Newest");
  EXPECT_TRUE(window->areas().tooltips.due_ms().has_value() || window->areas().tooltips.state().showing())
      << "the tooltip is on its way";
}

TEST_F(ColourPickerWindow, ARefusedGestureClosesThePickerAndLeavesTheOtherGestureAlone) {
  renderer::testing::LogCapture log;
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().document_changes.begin_gesture().has_value());  // someone else's drag
  move_to(role::saturation_value, 250, 150);
  button(true);
  EXPECT_EQ(log.count("colour picker gesture refused reason=a gesture is already open"), 1);
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  EXPECT_TRUE(window->context().session.gesture().has_value());
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
  ASSERT_TRUE(window->areas().document_changes.abort_gesture().has_value());
}

TEST_F(ColourPickerWindow, RowsThatSomeSelectedNodeLacksOpenNothingAndPaintRowIntentsOpenIt) {
  window->areas().selection_operations.set_selection({card_, other_});
  window->areas().pickers.open_colour_picker({1, -1, kRowY});  // the second node has one fill
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  window->areas().pickers.open_colour_picker({0, 0, kRowY});  // neither has a stroke
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  // The inspector's paint rows open it through their intent: the fill list,
  // or stroke `owner`.
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaint{1, 0, 0}});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaint{0, 0, 0}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().slot(), -1);
  EXPECT_EQ(picker().paint(), fill()[0]);
}

// While the pen draws a path nothing opens; once Escape drops the path
// the same row opens the picker.
TEST_F(ColourPickerWindow, NothingOpensWhileThePenDrawsAPath) {
  window->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Pen}});
  Picker::input(*window, shell::events::CursorMoved{450, 350});
  button(true);
  button(false);
  ASSERT_TRUE(window->areas().tools.create().drag().has_value()) << "the pen holds its first point";
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  Picker::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  Picker::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, false, false, 0});
  ASSERT_FALSE(window->areas().tools.create().drag().has_value());
  window->areas().selection_operations.set_selection({card_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_TRUE(window->areas().pickers.colour_picker().has_value());
}

TEST_F(ColourPickerWindow, AScreenSampleIsAppliedButRefusedWhileAGestureIsOpen) {
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  bool posted = false;
  // The sampler's own callback: it fills the cell and posts.
  auto answer = platform::deliver_sample(window->areas().pickers.colour_picker()->sample_slot, [&] { posted = true; });
  answer(domain::Rgba{0.0F, 0.0F, 1.0F, 1.0F});
  EXPECT_TRUE(posted);
  const std::size_t steps = window->context().session.history().undo_entries().size();
  window->areas().pickers.handle_colour_sampled();
  EXPECT_EQ(fill()[0], solid({0, 0, 1, 1}));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());

  ASSERT_TRUE(window->areas().document_changes.begin_gesture().has_value());
  answer = platform::deliver_sample(window->areas().pickers.colour_picker()->sample_slot, [] {});
  answer(domain::Rgba{1.0F, 0.0F, 0.0F, 1.0F});
  window->areas().pickers.handle_colour_sampled();
  EXPECT_EQ(fill()[0], solid({0, 0, 1, 1}));
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().error(), "ColourSamplerBusy: another gesture is active");
  EXPECT_TRUE(window->context().session.gesture().has_value()) << "the other gesture is left alone";
  ASSERT_TRUE(window->areas().document_changes.abort_gesture().has_value());
  // An empty cell (the event came twice) changes nothing.
  window->areas().pickers.handle_colour_sampled();
  EXPECT_EQ(fill()[0], solid({0, 0, 1, 1}));
}

TEST_F(ColourPickerWindow, TheImageFillArrivesFromTheImageWorkerAndAStaleOneIsDropped) {
  testing::TestFolder folder;
  testing::PostedEvents events;
  const std::filesystem::path project = folder.path() / "project";
  std::filesystem::create_directories(project);
  application::raster::testing::PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.samples.assign(3 * 2 * 4, 180);
  const auto bytes = application::raster::testing::write_png(spec);
  std::ofstream(project / "photo.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto store = infrastructure::storage::ScopedPackageStore::open({project});
  ASSERT_TRUE(store.has_value()) << store.error().message();
  window->set_document_store(*store);
  auto worker = ImageWorker::start([proxy = events.proxy(), store = *store](WorkerInbox<ImageJob> inbox) {
    image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<testing::PureDecoder>());
  });
  ASSERT_TRUE(worker.has_value()) << worker.error();
  window->areas().work.put_worker(std::move(*worker));
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder.path());
  ASSERT_TRUE(workspace.has_value());
  Images::begin_workspace_creation(*window);
  window->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{
      image_project_context(window->context().session.operation_context()), 1, *workspace});
  ASSERT_TRUE(window->areas().images.assets().has_value());
  Picker::set_proxy(*window, events.proxy());
  const std::string photo = (project / "photo.png").string();
  // The worker's next result (panel answers posted meanwhile are skipped).
  const auto deliver = [&] {
    for (;;) {
      auto event = events.next();
      ASSERT_TRUE(event.has_value());
      if (auto* image = std::get_if<ImageEvent>(&*event)) return window->areas().image_imports.handle_image_event(std::move(image->outcome));
    }
  };
  // Opens the picker on the image paint and presses its image button.
  const auto choose = [&]() -> std::uint64_t {
    window->areas().pickers.open_colour_picker({1, -1, kRowY});
    if (!window->areas().pickers.colour_picker()) return 0;
    move_to(role::choose_image, 10, 10);
    button(true);
    button(false);
    if (!window->areas().pickers.colour_picker() || !window->areas().pickers.colour_picker()->awaiting_image) return 0;
    return *window->areas().pickers.colour_picker()->awaiting_image;
  };

  // A fill whose selection moved on before the image arrived is dropped.
  const std::uint64_t first = choose();
  ASSERT_NE(first, 0U);
  EXPECT_TRUE(Picker::chooser(*window).has_value()) << "the approved-root panel is up";
  window->areas().image_imports.handle_image_file_chosen({photo, first});
  ASSERT_TRUE(window->areas().pickers.image_fill().has_value());
  window->areas().selection_operations.set_selection({other_});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  const std::uint64_t revision = window->context().session.revision();
  deliver();
  EXPECT_FALSE(window->areas().pickers.image_fill().has_value());
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(fill()[1], domain::Paint{domain::Paint::Image{}});

  window->areas().selection_operations.set_selection({card_});
  const std::uint64_t second = choose();
  ASSERT_GT(second, first);
  window->areas().image_imports.handle_image_file_chosen({photo, first});  // the older panel's answer
  EXPECT_FALSE(window->areas().pickers.image_fill().has_value());
  const std::size_t steps = window->context().session.history().undo_entries().size();
  window->areas().image_imports.handle_image_file_chosen({photo, second});
  ASSERT_TRUE(window->areas().pickers.image_fill().has_value());
  deliver();
  const auto* image = std::get_if<domain::Paint::Image>(&fill()[1].kind);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->asset.has_value());
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(
      window->areas().images.assets()->status(*image->asset).kind));
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), fill()[1]);
  EXPECT_FALSE(window->areas().pickers.colour_picker()->awaiting_image.has_value());
}

TEST_F(ColourPickerWindow, ThePanelStaysInsideASmallWindow) {
  // 600 × 400 pixels at scale 2: 300 × 200 points, narrower and shorter than the panel.
  Picker::set_size(*window, {600, 400}, 2.0);
  window->areas().pickers.open_colour_picker({0, -1, 150.0F});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().surface().origin, (base::Vec2{0.0F, 0.0F}));
  EXPECT_EQ(picker().surface().size, (base::Vec2{300.0F, 200.0F}));
}

// Shadow colours, the prototype background and text colours: the rows whose
// paint lives outside a fill or stroke list.
class PickerSlotsWindow : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = lt::empty_scene();
    using E = domain::Effect;
    domain::Node a = lt::make_node(domain::NodeData{domain::Frame::with_size(60, 60)}, -200, -50);
    a.effects = {E{E::DropShadow{{0, 2}, 3, 0, {1, 0, 0, 1}, true}}, E{E::LayerBlur{6, true}}};
    domain::Node b = lt::make_node(domain::NodeData{domain::Frame::with_size(60, 60)}, -100, -50);
    b.effects = {E{E::InnerShadow{{1, 1}, 2, 0, {0, 0, 1, 1}, true}}, E{E::DropShadow{}}};
    a_ = lt::add(scene, scene.root(), std::move(a));
    b_ = lt::add(scene, scene.root(), std::move(b));
    domain::TextSpan span;
    span.text = "Hi";
    span.style.family = "Inter";
    span.style.size = 16;
    span.style.color = {0, 0.5F, 0, 1};
    text_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Text::styled(span)}, 0, 100));
    span.style.color = {1, 1, 0, 1};
    other_text_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Text::styled(span)}, 0, 150));
    // A frame whose fill comes from the colour style "Brand".
    const domain::Style brand{domain::StyleId::fresh(), "Brand",
                              domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(kBrand)}}};
    brand_ = brand.id;
    domain::Frame branded = domain::Frame::with_size(60, 60);
    branded.fill = domain::Paint::one(kBrand);
    domain::Node styled = lt::make_node(domain::NodeData{branded}, 100, -50);
    (void)styled.styles.set(domain::StyleKind::Color, brand.id);
    styled_ = lt::add(scene, scene.root(), std::move(styled));
    scene_ = document.add_scene(std::move(scene));
    EXPECT_TRUE(document.insert_style(brand).has_value());
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Picker::set_size(*window, {kWidth, kHeight}, 1.0);
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(scene_)->node(id);
  }
  const widgets::colour::ColourPicker& picker() { return window->areas().pickers.colour_picker()->picker; }
  // A drag across the picker's saturation field: press, move, release.
  void drag_field() {
    const widgets::colour::RegionRect r = picker().region_rect(role::saturation_value);
    const base::Vec2 origin = picker().surface().origin;
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + 250, origin.y + r.y + 150});
    Picker::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + 280, origin.y + r.y + 170});
    Picker::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  }
  static std::optional<domain::Rgba> shadow_colour(const domain::Effect& effect) {
    if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) return drop->color;
    if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) return inner->color;
    return std::nullopt;
  }

  static constexpr domain::Rgba kBrand{0.1F, 0.2F, 0.3F, 1.0F};
  domain::SceneId scene_;
  domain::NodeId a_, b_, text_, other_text_, styled_;
  domain::StyleId brand_;
};

TEST_F(PickerSlotsWindow, ADragOnAStyledFillDetachesTheStyleAsEveryInspectorEditDoesInOneStep) {
  // The picker's paints take the inspector's road: the node lets go of the
  // style and keeps the dragged colour; the style itself stays as it was.
  window->areas().selection_operations.set_selection({styled_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().bound_style(), brand_);
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_FALSE(node(styled_).styles.get(domain::StyleKind::Color).has_value());
  ASSERT_EQ(node(styled_).data.get_if<domain::Frame>()->fill.size(), 1u);
  EXPECT_EQ(node(styled_).data.get_if<domain::Frame>()->fill[0], picker().paint());
  EXPECT_NE(picker().paint(), domain::Paint::one(kBrand).front());
  const domain::Style* style = window->context().session.document().styles().find(brand_);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(std::get<domain::StyleValue::Color>(style->value.kind).paints, domain::Paint::one(kBrand));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(node(styled_).styles.get(domain::StyleKind::Color), brand_) << "the undo links the style again";
}

TEST_F(PickerSlotsWindow, AShadowColourDragRecoloursThatShadowOnEverySelectedNodeAsOneUndoStep) {
  window->areas().selection_operations.set_selection({a_, b_});
  // Effect 1 is a blur on one node: no colour to edit.
  window->areas().pickers.open_colour_picker({1, -2, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());

  // The effect row's colour chip opens it on effect 0, a shadow on both.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{3, 0.0F, 0}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), solid({1, 0, 0, 1})) << "the first node's shadow colour";
  EXPECT_TRUE(picker().styles().empty());
  const std::vector<domain::Effect> before_a = node(a_).effects;
  const std::vector<domain::Effect> before_b = node(b_).effects;
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shadow_colour(node(a_).effects[0]), shown->color);
  EXPECT_EQ(shadow_colour(node(b_).effects[0]), shown->color);
  EXPECT_TRUE(std::holds_alternative<domain::Effect::InnerShadow>(node(b_).effects[0].kind)) << "kinds stay";
  EXPECT_EQ(node(a_).effects[1], before_a[1]) << "other effects stay";
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(node(a_).effects, before_a);
  EXPECT_EQ(node(b_).effects, before_b);
}

TEST_F(PickerSlotsWindow, ThePrototypeBackgroundStartsFromTheCanvasColourAndADragSetsIt) {
  window->areas().selection_operations.set_selection({});
  window->areas().panel_controller.apply_intents({ui::Intent::OpenBackgroundPicker{}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  // No background yet: the light palette's canvas colour, F0F0F0.
  EXPECT_EQ(picker().paint(), solid(widgets::colour::parse_hex("F0F0F0").value()));
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  const std::optional<domain::Background>& background =
      window->context().session.document().scene(scene_)->prototype_device().background;
  ASSERT_TRUE(background.has_value());
  ASSERT_TRUE(std::holds_alternative<domain::Background::Color>(background->kind));
  EXPECT_EQ(std::get<domain::Background::Color>(background->kind).color, shown->color);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_FALSE(window->context().session.document().scene(scene_)->prototype_device().background.has_value());
}

TEST_F(PickerSlotsWindow, TextNodesOpenTheirFirstSpanColourAndADragRecoloursTheirSpans) {
  window->areas().selection_operations.set_selection({text_, a_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value()) << "a frame without fills beside a text";
  window->areas().selection_operations.set_selection({text_, other_text_});
  window->areas().panel_controller.apply_intents({ui::Intent::OpenColourPicker{}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), solid({0, 0.5F, 0, 1}));
  drag_field();
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  for (const domain::NodeId& id : {text_, other_text_}) {
    EXPECT_EQ(node(id).data.get_if<domain::Text>()->spans.front().style.color, shown->color);
  }
}

TEST_F(PickerSlotsWindow, AnEffectKindChoiceAndAStrokeRowsEyeEditEverySelectedNode) {
  window->areas().selection_operations.set_selection({a_});
  const std::size_t steps = window->context().session.history().undo_entries().size();
  // The layer blur of radius 6 becomes a drop shadow.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 0.0F, 1}});
  const auto* shadow = std::get_if<domain::Effect::DropShadow>(&node(a_).effects[1].kind);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->offset, (base::Vec2{0, 4}));
  EXPECT_EQ(shadow->blur, 6.0F);
  EXPECT_EQ(shadow->spread, 0.0F);
  EXPECT_EQ(shadow->color, (domain::Rgba{0, 0, 0, 0.25F}));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  // A drop shadow made inner keeps its fields; back to a blur, its blur is the radius.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 1.0F, 0}});
  const auto* inner = std::get_if<domain::Effect::InnerShadow>(&node(a_).effects[0].kind);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->color, (domain::Rgba{1, 0, 0, 1}));
  EXPECT_EQ(inner->offset, (base::Vec2{0, 2}));
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 3.0F, 0}});
  EXPECT_EQ(node(a_).effects[0], (domain::Effect{domain::Effect::BackgroundBlur{3, true}}));
  EXPECT_FALSE(window->areas().panel_controller.effect_row_edit(0, 4, domain::Rgba{1, 1, 1, 1}).has_value()) << "a blur has no colour";

  // Strokes: the eye of stroke 1 needs stroke 1 on every selected node.
  using domain::Stroke;
  domain::Stroke red;
  red.paints = {solid({1, 0, 0, 1}), solid({0, 1, 0, 1})};
  domain::Stroke blue;
  blue.paints = {solid({0, 0, 1, 1})};
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::Strokes{a_, {red, blue}}}).has_value());
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::Strokes{b_, {red}}}).has_value());
  window->areas().selection_operations.set_selection({a_, b_});
  const std::size_t before = window->context().session.history().undo_entries().size();
  using ui::PaintListAction;
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaintList{1, PaintListAction::SetEnabled, false, 0.0F, 1, 0}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), before) << "the second node has one stroke";
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaintList{1, PaintListAction::SetEnabled, false, 0.0F, 0, 0}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), before + 1);
  for (const domain::NodeId& id : {a_, b_}) {
    for (const domain::Paint& paint : node(id).data.get_if<domain::Frame>()->strokes[0].paints) {
      EXPECT_FALSE(paint.enabled()) << "every paint of the stroke is hidden";
    }
  }
  EXPECT_TRUE(node(a_).data.get_if<domain::Frame>()->strokes[1].paints[0].enabled());
}

TEST(ColourPickerPlacement, BelowTheRowAboveItNearTheBottomAndClampedWhenNeitherFits) {
  struct Case {
    const char* what;
    float full_height, anchor_y, width, height;
    widgets::colour::RegionRect want;
  };
  for (const Case& c : {
           Case{"below, left of the swatch", 384, 100, 1200, 900, {616, 128, 320, 384}},
           Case{"above a row near the bottom", 384, 700, 1200, 900, {616, 316, 320, 384}},
           Case{"neither: the top edge", 384, 300, 1200, 500, {616, 0, 320, 384}},
           Case{"a window narrower than the panel", 384, 100, 250, 900, {0, 128, 250, 384}},
           Case{"an image paint's panel", 364, 100, 1200, 900, {616, 128, 320, 364}},
           Case{"no room at all", 384, 100, 0, 0, {0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colour_picker_rect(c.full_height, c.anchor_y, c.width, c.height), c.want);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
