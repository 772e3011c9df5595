// The band host's intent table: one row for every intent code, each naming
// its code, and the outcomes its handlers give where a kind is carried out
// in part by the window and in part by its command.

#include "editor/bands/band_intents.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_window.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using I = ui::Intent;

TEST(BandIntentRoutes, EveryCodeHasOneRowAndItsNameLeadsBackToIt) {
  const std::span<const BandIntentRoute> routes = band_intent_routes();
  ASSERT_EQ(routes.size(), ui::kIntentCodeCount);
  std::map<std::string, ui::IntentCode, std::less<>> by_name;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const auto code = static_cast<ui::IntentCode>(i);
    SCOPED_TRACE(ui::intent_name(code));
    EXPECT_EQ(routes[i].code, code);
    EXPECT_NE(routes[i].handle, nullptr);
    EXPECT_EQ(&band_intent_route(code), &routes[i]);
    EXPECT_TRUE(by_name.emplace(std::string(ui::intent_name(code)), code).second);
  }
  for (const auto& [name, code] : by_name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(band_intent_route(code).code, code);
    EXPECT_EQ(ui::intent_name(band_intent_route(code).code), name);
  }
}

// One 2D scene holding one frame, selected.
class BandIntentOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_draw::testing::SceneFixture fixture;
    frame = fixture.add(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    window->band_desk().sync();
    window->band_desk().apply_intents({I{I::SelectLayer{*window->open_scene_index(), frame, 0}}});
    ASSERT_EQ(window->selection().size(), 1u);
  }

  domain::NodeId frame;
  std::unique_ptr<EditorWindow> window;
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
    const std::uint64_t before = window->band_desk().intents_left();
    // Each case is followed by a tab switch: the list goes on after it.
    tab = tab == 1 ? 2 : 1;
    window->band_desk().apply_intents({c.intent, I{I::SwitchLeftPanelTab{tab}}});
    EXPECT_EQ(window->band_desk().intents_left() - before, c.counted ? 1u : 0u);
    EXPECT_EQ(window->bands().left_panel_tab(), tab);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
