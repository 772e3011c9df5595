// The panel host on `PanelController` alone (the real panels and document
// session, the desk's roles answered by recording stubs): the floating
// menus' placement and what their rows ask for, the prototype switch and the
// playback it stops, the scene's device settings, entering an instance and
// the breadcrumb back, the proportional toggle, the refusals of intents that
// need a scene or a layer, and the outcomes the intent handlers give where a
// kind is carried out in part by the desk and in part by its command; the
// docked panels' geometry. What crosses the window's areas (menus closing as
// the pointer leaves the window, the project menu's entries and their
// refusals, edits from the panels as one undo step, component tiles dragged
// onto the canvas, the library and project picks the band upkeep takes each
// frame, the style and shape rows) is in `window_panels_test.cpp`.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/prototype/device_catalogue.hpp"
#include "editor/bands/testing/page_and_card.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using I = ui::Intent;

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

// With nothing selected, prototype mode shows the open scene's device
// settings. A device chosen there asks the edits for the scene's new device
// (the document changing is theirs, done here by the scene's command as
// they do it); the section then shows the device the scene holds.
TEST_F(DeskIntents, WithNothingSelectedPrototypeModeShowsTheScenesDeviceSettings) {
  const Bands& bands = fx.bands;
  ASSERT_TRUE(fx.fixture.session.selection().empty());
  EXPECT_FALSE(bands.inspector().model && bands.inspector().model->selection) << "no inspector in design mode";
  fx.desk.apply_intents({I{I::SetMode{1}}});
  fx.desk.sync();
  ASSERT_TRUE(bands.inspector().model && bands.inspector().model->selection);
  const ui::inspector::SelectionModel& shown = *bands.inspector().model->selection;
  EXPECT_EQ(shown.common.count, 0u);
  EXPECT_EQ(shown.common.name, "Page");
  EXPECT_EQ(section_keys(bands.inspector()), (std::vector<std::string>{"name", "prototype"}));
  EXPECT_TRUE(bands.inspector().bounds(ui::role_id("inspector/prototype/device/model")).has_value());

  const std::string model{domain::device_models().front().id};
  fx.desk.apply_intents({I{I::ChooseDevice{model}}});
  ASSERT_EQ(fx.edits.edits.size(), 1u);
  const auto* settings = std::get_if<protocol::Edit::PrototypeSettings>(&fx.edits.edits[0].value);
  ASSERT_NE(settings, nullptr);
  const auto* device = std::get_if<protocol::PrototypeEdit::PrototypeDevice>(&settings->change.value);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->device.model, model);
  ASSERT_TRUE(fx.fixture.session
                  .apply_command(domain::command::SetPrototypeDevice{ids.page, device->device}, SessionLocks{})
                  .has_value());
  fx.desk.sync();
  EXPECT_EQ(fx.fixture.session.document().scene(ids.page)->prototype_device().model, model);
  ASSERT_TRUE(bands.inspector().model && bands.inspector().model->selection);
  EXPECT_EQ(bands.inspector().model->selection->common.prototype.device.model, model);
}

// The inspector's main component asks the scene navigation to enter the one
// selected layer; two selected ask nothing (which layer is an instance, the
// scene it opens, the selection it gives back are the navigation's, tested
// with it in input/scene_navigation_test.cpp). While the component is shown
// with a scene left, the top bar pairs the two in its breadcrumb, and a
// click on the scene left asks to go back.
TEST_F(DeskIntents, TheInspectorEntersTheSelectedInstanceAndTheBackButtonReturns) {
  DocumentSession& session = fx.fixture.session;
  session.put_selection({ids.a});
  fx.desk.sync();
  const ui::Band& top_bar = fx.bands.top_bar();
  EXPECT_FALSE(top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent")).has_value()) << "nothing entered yet";
  fx.desk.apply_intents({I{I::OpenMainComponent{}}});
  EXPECT_EQ(fx.menus.entered, std::vector<domain::NodeId>{ids.a});
  // Entered as the navigation enters: the component open, the page left.
  open_listed_scene(session, ids.card);
  fx.menus.left_scene = ids.page;
  fx.desk.sync();
  const std::optional<ui::Rect> parent = top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent"));
  ASSERT_TRUE(parent.has_value());
  const domain::Node* parent_text = top_bar.scene.node(ui::role_id("top-bar/breadcrumb-parent/value"));
  const domain::Node* component_text = top_bar.scene.node(ui::role_id("top-bar/breadcrumb-component/value"));
  ASSERT_TRUE(parent_text != nullptr && component_text != nullptr);
  EXPECT_EQ(parent_text->data.get_if<domain::Text>()->content(), " / Page");
  EXPECT_EQ(component_text->data.get_if<domain::Text>()->content(), " / Card");
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::press(parent->x + parent->width / 2, parent->y + parent->height / 2)));
  EXPECT_TRUE(fx.desk.pointer(ui::PointerEvent::release(parent->x + parent->width / 2, parent->y + parent->height / 2)));
  EXPECT_EQ(fx.menus.scenes_back, 1);
  // Back as the navigation goes back: the page open, nothing left.
  open_listed_scene(session, ids.page);
  fx.menus.left_scene.reset();
  fx.desk.sync();
  EXPECT_FALSE(top_bar.bounds(ui::role_id("top-bar/breadcrumb-parent")).has_value()) << "back where it started";
  session.put_selection({ids.a, ids.b});
  fx.desk.apply_intents({I{I::OpenMainComponent{}}});
  EXPECT_EQ(fx.menus.entered, std::vector<domain::NodeId>{ids.a}) << "two selected layers enter nothing";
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

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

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
